#pragma once
// Messages and queues: sending and posting, retrieving with filters, translation of keys to characters,
// dispatching, waits that wake on messages, timers, hooks, the platform clock and kernel-style events.
//
// Each thread has its own queue. Retrieval order: messages sent from other threads are serviced first,
// then posted messages, then input, then WM_QUIT, then WM_PAINT for windows with an update region,
// then WM_TIMER.

#include "platform/win/Messages.h"
#include "platform/win/Types.h"

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// Waits at most Timeout milliseconds for a window of another thread; FALSE (and *Result 0) on timeout.
inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_BLOCK = 0x0001;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
LRESULT SendMessageTimeout(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT Flags, UINT Timeout,
                           DWORD_PTR* Result);
BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
BOOL PostThreadMessage(DWORD ThreadId, UINT Msg, WPARAM WParam, LPARAM LParam);
void PostQuitMessage(int ExitCode);
// True while the current thread handles a message sent by another thread.
BOOL InSendMessage();
BOOL ReplyMessage(LRESULT Result);

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;
// Filter window: nullptr for any message of the thread, HWND(-1) for thread messages only, else the
// window and its children. FilterMin = FilterMax = 0 means every message.
BOOL GetMessage(MSG* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax);
BOOL PeekMessage(MSG* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax, UINT RemoveMsg);
BOOL TranslateMessage(const MSG* Msg);
LRESULT DispatchMessage(const MSG* Msg);
DWORD GetMessageTime();
DWORD GetMessagePos();  // MAKELONG(x, y) in screen coordinates
LPARAM GetMessageExtraInfo();
BOOL WaitMessage();

// Queue status and message-aware waits.
inline constexpr UINT QS_KEY = 0x0001;
inline constexpr UINT QS_MOUSEMOVE = 0x0002;
inline constexpr UINT QS_MOUSEBUTTON = 0x0004;
inline constexpr UINT QS_POSTMESSAGE = 0x0008;
inline constexpr UINT QS_TIMER = 0x0010;
inline constexpr UINT QS_PAINT = 0x0020;
inline constexpr UINT QS_SENDMESSAGE = 0x0040;
inline constexpr UINT QS_HOTKEY = 0x0080;
inline constexpr UINT QS_ALLPOSTMESSAGE = 0x0100;
inline constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
inline constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY;
inline constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
inline constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;
// HIWORD: kinds of messages now in the queue; LOWORD: kinds added since the last call.
DWORD GetQueueStatus(UINT Flags);
BOOL GetInputState();

constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED = 0x80;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr DWORD MWMO_WAITALL = 0x0001;
inline constexpr DWORD MWMO_ALERTABLE = 0x0002;
inline constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004;

// Events: manual-reset stay signalled until reset, auto-reset wake one waiter.
HANDLE CreateEvent(void* Security, BOOL ManualReset, BOOL InitialState, LPCSTR Name);
BOOL SetEvent(HANDLE Event);
BOOL ResetEvent(HANDLE Event);
BOOL CloseHandle(HANDLE Object);
DWORD WaitForSingleObject(HANDLE Object, DWORD Timeout);
DWORD WaitForMultipleObjects(DWORD Count, const HANDLE* Objects, BOOL WaitAll, DWORD Timeout);
// WAIT_OBJECT_0 + i when object i is signalled, WAIT_OBJECT_0 + Count when a message of WakeMask arrived
// (messages sent from other threads are serviced while waiting), WAIT_TIMEOUT after Timeout.
DWORD MsgWaitForMultipleObjects(DWORD Count, const HANDLE* Objects, BOOL WaitAll, DWORD Timeout, DWORD WakeMask);
DWORD MsgWaitForMultipleObjectsEx(DWORD Count, const HANDLE* Objects, DWORD Timeout, DWORD WakeMask, DWORD Flags);

// The platform clock: real time with the X11 backend, virtual time with the headless one.
DWORD GetTickCount();
// Milliseconds; on the headless clock a sleeping thread wakes when the virtual clock reaches its time.
void Sleep(DWORD Milliseconds);
DWORD GetCurrentThreadId();
// Makes the calling thread known to the server. A worker that sleeps or waits on the headless clock calls
// it first thing, so the window thread's clock waits for it instead of running past it.
void AttachThreadToServer();

// Timers. Elapse below USER_TIMER_MINIMUM is raised to it. A window timer with the same id replaces the
// old one; a thread timer (no window) gets a fresh id. With a procedure, DispatchMessage calls it
// instead of the window procedure.
constexpr UINT USER_TIMER_MINIMUM = 10;
UINT_PTR SetTimer(HWND Wnd, UINT_PTR Id, UINT Elapse, TIMERPROC Proc);
BOOL KillTimer(HWND Wnd, UINT_PTR Id);

// Thread hooks.
inline constexpr int WH_MSGFILTER = -1;
inline constexpr int WH_JOURNALRECORD = 0;
inline constexpr int WH_JOURNALPLAYBACK = 1;
inline constexpr int WH_KEYBOARD = 2;
inline constexpr int WH_GETMESSAGE = 3;
inline constexpr int WH_CALLWNDPROC = 4;
inline constexpr int WH_CBT = 5;
inline constexpr int WH_SYSMSGFILTER = 6;
inline constexpr int WH_MOUSE = 7;
inline constexpr int WH_DEBUG = 9;
inline constexpr int WH_SHELL = 10;
inline constexpr int WH_FOREGROUNDIDLE = 11;
inline constexpr int WH_CALLWNDPROCRET = 12;
inline constexpr int WH_KEYBOARD_LL = 13;
inline constexpr int WH_MOUSE_LL = 14;
inline constexpr int HC_ACTION = 0;
inline constexpr int HC_GETNEXT = 1;
inline constexpr int HC_SKIP = 2;
inline constexpr int HC_NOREMOVE = 3;

struct CWPSTRUCT {
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  UINT message = 0;
  HWND hwnd = nullptr;
};
struct CWPRETSTRUCT {
  LRESULT lResult = 0;
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  UINT message = 0;
  HWND hwnd = nullptr;
};
struct MOUSEHOOKSTRUCT {
  TPoint pt;
  HWND hwnd = nullptr;
  UINT wHitTestCode = 0;
  ULONG_PTR dwExtraInfo = 0;
};

// WH_KEYBOARD, WH_MOUSE, WH_GETMESSAGE, WH_CALLWNDPROC and WH_CALLWNDPROCRET for the current thread
// (ThreadId 0 or the current thread's id). A keyboard or mouse hook that returns non-zero swallows the
// message. Hooks may be installed and removed from inside hook procedures.
HHOOK SetWindowsHookEx(int HookId, HOOKPROC Proc, HINSTANCE Instance, DWORD ThreadId);
BOOL UnhookWindowsHookEx(HHOOK Hook);
LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam);
