#pragma once
// Internal to the window server: the window records, thread queues, the server state and the helpers
// the implementation files share. Not for other layers.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Windows.h"

namespace zv::win {

class TBackend;
struct TWindowRole;
struct TQueue;

// ---- The server lock --------------------------------------------------------------------------------
// One lock guards the window tree, input state and surfaces. Each call takes it (recursively); waits
// for messages release it completely, so other threads (a worker drawing through a DC, posting or
// sending) get their turn whenever the window thread waits.
class TServerLock {
 public:
  TServerLock();
  ~TServerLock();
  TServerLock(const TServerLock&) = delete;
  TServerLock& operator=(const TServerLock&) = delete;
};
// Releases every level this thread holds for the life of the object.
class TLockReleased {
 public:
  TLockReleased();
  ~TLockReleased();
  TLockReleased(const TLockReleased&) = delete;
  TLockReleased& operator=(const TLockReleased&) = delete;

 private:
  int FDepth;
};
// Takes or drops one level without a scope (a worker's DC holds the lock until ReleaseDC).
void LockServer();
void UnlockServer();
// Takes one level if that needs no wait (this thread holds the lock, or nobody does).
bool TryLockServer();

// ---- Windows ------------------------------------------------------------------------------------------
struct TClassRec {
  std::string Name;
  ATOM Atom = 0;
  UINT Style = 0;
  WNDPROC Proc = nullptr;
  int ClsExtra = 0;
  int WndExtra = 0;
  HINSTANCE Instance = nullptr;
  HICON Icon = nullptr;
  HICON IconSm = nullptr;
  HCURSOR Cursor = nullptr;
  HBRUSH Background = nullptr;
  std::string MenuName;
  std::vector<BYTE> Extra;
  int Windows = 0;  // live windows of the class
};

struct TScrollBar {
  int Min = 0;
  int Max = 100;
  int Page = 0;
  int Pos = 0;
  int TrackPos = 0;
  UINT Arrows = ESB_ENABLE_BOTH;  // ESB_DISABLE_* bits
  bool Tracking = false;
  int PressedPart = 0;  // a TScrollPart while the mouse holds it down
};

struct TWnd {
  HWND Handle = nullptr;
  std::shared_ptr<TClassRec> Class;
  WNDPROC Proc = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  TWnd* Parent = nullptr;  // nullptr for a top-level window
  TWnd* Owner = nullptr;   // top-level windows only
  std::vector<TWnd*> Children;  // top of the z-order first
  TRect Rect{};    // in the parent's client coordinates (screen for top-level windows)
  TRect Client{};  // relative to the window's top-left corner
  std::string Text;
  LONG_PTR UserData = 0;
  LONG_PTR Id = 0;
  HINSTANCE Instance = nullptr;
  std::vector<BYTE> Extra;
  std::shared_ptr<TQueue> Queue;

  bool Dead = false;
  bool Destroying = false;
  bool RedrawOff = false;  // WM_SETREDRAW FALSE: not visible to painting, still shown on screen
  bool SizeMoveSent = false;

  // Painting (client coordinates).
  TRegionData Update;
  std::uint64_t Validations = 0;  // GetValidateCount: times Update was validated or moved
  bool Erase = false;
  bool NcDirty = false;
  bool InternalPaint = false;
  bool InPaint = false;

  TRect NormalRect{};  // restored position while minimized or maximized
  bool RestoreMaximized = false;  // minimized from maximized: SW_RESTORE maximizes again
  TScrollBar Bars[2];  // SB_HORZ, SB_VERT
  std::optional<TRegionData> WindowRgn;  // window coordinates
  std::vector<std::pair<std::uint32_t, HANDLE>> Props;  // by interned name (PropName)
  TSurfacePtr Surface;  // top-level windows only
  HICON IconBig = nullptr;
  HICON IconSmall = nullptr;
  HWND LastActivePopup = nullptr;
  bool Active = false;  // caption drawn active (WM_NCACTIVATE)
  bool ShownNoActivate = false;  // shown without activation and not activated since
  int CaptionPressed = 0;  // HTCLOSE/HTMINBUTTON/HTMAXBUTTON drawn pushed

  bool IsChild() const noexcept { return Parent != nullptr; }
  bool NeedsPaint() const noexcept { return !Update.IsEmpty() || NcDirty || InternalPaint; }
};
using TWndRef = std::shared_ptr<TWnd>;

// ---- Queues ---------------------------------------------------------------------------------------------
struct TTimer {
  HWND Wnd = nullptr;
  UINT_PTR Id = 0;
  UINT Elapse = 0;
  TIMERPROC Proc = nullptr;
  std::int64_t Due = 0;
  bool System = false;   // WM_SYSTIMER for the server's own loops
  bool Passive = false;  // never a reason for an idle loop to move the clock (the caret blink)
};

struct THookRec {
  HHOOK Handle = nullptr;
  int Kind = 0;
  HOOKPROC Proc = nullptr;
  bool Removed = false;
};
// The live hooks of one kind, newest first. Never changed once made: installing or removing a hook makes
// a new one, so a call under way walks the chain it started with, and no call copies a list. A chain
// replaced while hooks run is kept until the outermost call returns.
struct THookChain {
  std::vector<std::shared_ptr<THookRec>> Recs;
};
constexpr int HookKinds = 16;  // every supported WH_ value is below this

struct TSentMessage {
  HWND Wnd = nullptr;
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
  bool Done = false;
  bool Abandoned = false;
  std::shared_ptr<TQueue> Sender;
};

struct TQueue {
  std::thread::id Thread;
  DWORD ThreadId = 0;

  // Shared with other threads: under Lock.
  std::mutex Lock;
  std::condition_variable Cond;
  std::deque<MSG> Posted;
  std::deque<std::shared_ptr<TSentMessage>> Sent;
  bool Quit = false;
  int QuitCode = 0;
  UINT NewBits = 0;  // QS_ kinds added since GetQueueStatus last looked
  std::atomic<bool> Waiting{false};
  std::atomic<bool> Alive{true};
  std::atomic<bool> OwnsWindows{false};  // made a window: its Sleep moves the virtual clock
  std::atomic<std::int64_t> WakeAt{-1};  // a headless Sleep's wake time

  // The thread's own.
  std::vector<TTimer> Timers;
  UINT_PTR NextThreadTimer = 1;
  std::vector<std::shared_ptr<THookRec>> Hooks;  // newest first
  std::array<std::unique_ptr<const THookChain>, HookKinds> HookChains;  // by kind; null when none
  std::vector<std::unique_ptr<const THookChain>> RetiredHookChains;      // replaced while hooks ran
  std::vector<TSentMessage*> Servicing;
  DWORD LastTime = 0;
  TPoint LastPos{};
  LPARAM LastExtra = 0;

  void Notify();  // wakes the thread (condition and backend)
};
using TQueueRef = std::shared_ptr<TQueue>;

// The calling thread's queue, made on first use.
TQueue& MyQueue();
TQueueRef MyQueueRef();
// Every live queue (the registry keeps weak references).
std::vector<TQueueRef> AllQueues();

// ---- Input ------------------------------------------------------------------------------------------
// CancelMode: another program took the input for a while (an X grab); the active window gets
// WM_CANCELMODE when the queue reaches it, in turn with the input around it.
// KeyState: key Vk went Down or up while another program had the keyboard; the device state follows at
// once, the thread's key state when the queue reaches it, and no message goes out.
enum class TInputKind { Move, Down, Up, Wheel, KeyDown, KeyUp, Char, CancelMode, KeyState };

struct TInputEvent {
  TInputKind Kind = TInputKind::Move;
  std::int64_t Time = 0;
  TPoint Pt{};
  UINT Button = 0;  // VK_LBUTTON, VK_RBUTTON, VK_MBUTTON
  int Delta = 0;
  UINT Vk = 0;
  UINT Scan = 0;
  bool Extended = false;
  UINT Char = 0;  // Unicode code point for Char events
  bool Promoted = false;  // applied to the device state (async keys, cursor)
  bool Routing = false;
  // Device state right after the event: MK_ flags, and whether the key was down before it.
  WPARAM Mk = 0;
  bool Alt = false;
  bool Ctrl = false;
  bool PrevDown = false;
  bool Down = false;  // KeyState: where the key is now
  bool Repeat = false;  // made by the headless key auto-repeat, not scripted
  std::uint64_t Seq = 0;
  // Routing, done once when a retrieval first looks at the event.
  bool Routed = false;
  bool Dropped = false;
  MSG Cooked{};
  int Hit = HTNOWHERE;
};

struct TClick {
  HWND Wnd = nullptr;
  UINT Button = 0;
  std::int64_t Time = -1000000;
  TPoint Pt{};
  int Hit = HTNOWHERE;
  bool NonClient = false;
};

struct TOpenDC {
  HDC DC = nullptr;
  HWND Wnd = nullptr;  // nullptr for the screen
  DWORD Flags = 0;     // DCX_ flags; DCX_WINDOW for window DCs
  std::optional<TRegionData> Clip;  // DCX_INTERSECTRGN / DCX_EXCLUDERGN region, screen coordinates
  bool Intersect = true;
  std::optional<TRegionData> Paint;  // BeginPaint's update region, client coordinates
  bool HoldsLock = false;
};

struct TCaret {
  HWND Wnd = nullptr;
  HBITMAP Bitmap = nullptr;
  int Width = 0;
  int Height = 0;
  TPoint Pos{};
  int HideCount = 1;  // created hidden
  bool Drawn = false;  // inverted pixels are on the window now
  bool BlinkOn = false;
  UINT BlinkTime = 530;
};

// ---- The server ---------------------------------------------------------------------------------------
struct TServer {
  // Windows; changed under both locks, read under either: other threads posting messages take TableLock.
  std::mutex TableLock;
  // By slot. A destroyed window's slot is used again under a new generation, so the table stays as large
  // as the most windows alive at once and a dead handle never finds its slot's next window. Every message
  // looks windows up here, several times: a vector, so a lookup is one indexed load. It grows only with
  // the most windows alive at once, so its doubling is rare and small.
  struct TWndSlot {
    TWndRef Wnd;
    std::uint32_t Generation = 0;
  };
  std::vector<TWndSlot> Table;
  std::vector<std::uint32_t> FreeSlots;
  std::vector<TWnd*> TopLevels;  // top of the z-order first
  std::vector<std::shared_ptr<TClassRec>> Classes;
  ATOM NextAtom = 0xC000;

  // Input state.
  HWND Active = nullptr;
  HWND Focus = nullptr;
  HWND Capture = nullptr;
  bool AppActive = false;
  TPoint CursorPos{};
  BYTE AsyncKeys[256] = {};
  BYTE Keys[256] = {};
  std::deque<TInputEvent> Input;
  std::int64_t ScriptTime = 0;
  TPoint ScriptCursor{};  // where scripted input leaves the mouse
  std::uint64_t InputSeq = 0;
  TClick LastClick;
  HWND MouseWnd = nullptr;  // window under the mouse at the last move, for leave tracking
  HWND Tracked = nullptr;   // TME_LEAVE
  bool TrackNonClient = false;
  bool TrackingAvailable = true;
  UINT DoubleClickTime = 500;
  bool SwapButtons = false;
  std::optional<TRect> ClipCursor;
  HCURSOR Cursor = nullptr;
  int CursorCount = 0;
  TCaret Caret;

  // The screen.
  int ScreenWidth = 1024;
  int ScreenHeight = 768;
  int BitsPerPixel = 32;
  TRect WorkArea{0, 0, 1024, 768};
  TSurfacePtr Screen;
  TRegionData ScreenDirty;   // screen areas whose composition is out of date
  TRegionData PresentDirty;  // composed but not yet handed to the backend
  std::vector<TOpenDC> DCs;

  // The clock.
  std::atomic<std::int64_t> VirtualNow{0};
  std::int64_t IdleLimit = 600000;
  std::int64_t TickStep = 0;  // each GetTickCount read moves the virtual clock this far
  bool KeyRepeat = true;      // a held key repeats on the virtual clock
  UINT RepeatVk = 0;          // the key that repeats now
  std::int64_t LastActivity = 0;  // virtual time of the last message that was not a timer
  std::vector<std::string> IdleContexts;

  std::unique_ptr<TBackend> Backend;
  std::mutex SoundLock;
  std::vector<std::string> Sounds;
};
TServer& Srv();

constexpr std::int64_t ClockStart = 10000;

// ---- Helpers shared by the implementation files --------------------------------------------------
// Live window of a handle, nullptr for dead or unknown handles (under the server lock).
TWnd* Find(HWND Wnd);
TWndRef FindRef(HWND Wnd);
// For the life of the object, Find on this thread answers for W without the table: its procedure and the
// hooks around it look their own window up several times per message. The caller keeps W alive.
class TSendingTo {
 public:
  explicit TSendingTo(TWnd* W);
  ~TSendingTo();
  TSendingTo(const TSendingTo&) = delete;
  TSendingTo& operator=(const TSendingTo&) = delete;

 private:
  TWnd* FOuter;
};
// The same, for any thread (takes the table lock).
TWndRef FindShared(HWND Wnd);
HWND HandleOfSerial(std::size_t Serial);
// A new window's entry in the table (under the table lock); its handle names slot and generation.
HWND AddToTable(const TWndRef& W);
// Frees W's slot for the next window (under the table lock).
void RemoveFromTable(const TWnd* W);
// The desktop's pseudo handle: the whole screen, parent of the top-level windows.
HWND DesktopHandle();

std::int64_t NowMs();  // the platform clock
bool VirtualClock();
void SetVirtualNow(std::int64_t Now);

// Geometry.
TWnd* TopLevelOf(TWnd* W);
TPoint ClientOriginScreen(TWnd* W);  // screen position of client (0,0)
TRect WindowScreenRect(TWnd* W);
TRect ClientScreenRect(TWnd* W);
TPoint SurfaceOrigin(TWnd* W);  // window's top-left in its top-level surface
bool IsVisibleChain(TWnd* W);
bool IsEnabledWnd(TWnd* W);
bool IsDescendant(TWnd* Ancestor, TWnd* W);

// Messages.
// The retrieval filter: nullptr any, HWND(-1) thread messages only, else the window and its children.
bool WindowMatches(HWND Msg, HWND Filter);
LRESULT Send(TWnd* W, UINT Msg, WPARAM WParam, LPARAM LParam);
LRESULT SendTo(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
void PostTo(TWnd* W, UINT Msg, WPARAM WParam, LPARAM LParam);
// Services messages sent by other threads; true when it did any.
bool ServiceSentMessages();
// The core of GetMessage/PeekMessage without WH_GETMESSAGE; also used by the server's loops.
bool RetrieveMessage(MSG* Msg, HWND Filter, UINT Min, UINT Max, UINT Remove);
// True when a retrieval would find something now.
bool QueueHasWork();
// Processes a retrieved input message (hooks, activation, WM_SETCURSOR); false when it was swallowed.
bool TakeInput(MSG& Msg, const TInputEvent& Ev);
bool InputMatches(const TInputEvent& Ev);
std::string DescribeIdle(const char* Where);
// Blocks until something may be retrievable; on the headless clock moves time or raises EHeadlessIdle.
void WaitForWork(const char* Where);
// A modal loop of the server (moving, sizing, scroll bars): GetMessage with WM_QUIT re-posted.
bool LoopGetMessage(MSG* Msg, const char* Where);

// Hooks.
bool CallHooks(int Kind, int Code, WPARAM WParam, LPARAM LParam, LRESULT* Result = nullptr);
bool HasHooks(int Kind);
// Makes the queue's chains anew from its hooks, after Hooks changed.
void RebuildHookChains(TQueue& Q);

// Timers.
UINT_PTR AddTimer(HWND Wnd, UINT_PTR Id, UINT Elapse, TIMERPROC Proc, bool System, bool Passive = false);
void RemoveTimer(HWND Wnd, UINT_PTR Id, bool System);
void KillWindowTimers(HWND Wnd);
// Earliest due time of an active (not passive) timer of this thread, -1 for none.
std::int64_t NextTimerDue();
bool FindDueTimer(HWND Filter, bool System, MSG* Msg, bool Remove);
void RunPassiveTimers();

// Input.
bool RouteInput(TInputEvent& Ev);
void PromoteDueInput();
bool HasDueInput();
std::int64_t NextScriptedInput();
void OnWindowGone(TWnd* W);
// Adds raw input (screen coordinates) at Ev.Time; the same path for headless and X11 input.
void InjectInput(TInputEvent Ev);
// The display server reports key Vk Down or up: where the device state holds it otherwise, it follows
// (KeyState input), without a message.
void KeyStateReported(UINT Vk, bool Down);
// After the key event at Index took effect: the held key's next repeat is scheduled, or repeating stops.
void KeyRepeatAfter(std::size_t Index);
// The window under a screen point by geometry alone (no messages), for mouse-leave tracking.
HWND WindowAtPoint(TPoint Screen, bool* InClient);
void ActivateWindow(TWnd* W, WORD How, bool BringToTop);
// The window that takes an activation the user or the window manager meant for the top-level window
// Top: Top itself while it is enabled; while it is disabled, the enabled window it owns (a modal dialog),
// or nullptr when there is none.
TWnd* ActivationTarget(TWnd* Top);
void ActivateOther(TWnd* Leaving);
// Another program took the keyboard: our active window and the application lose activation.
void DeactivateApp();
void SetFocusWnd(HWND Wnd);
void SetCaptureWnd(HWND Wnd);
HWND HitTestScreen(TPoint Screen, int* Hit);
void UpdateKeyState(UINT Msg, WPARAM WParam);

// Window positions.
void WindowPosChanged(TWnd* W, const WINDOWPOS* Pos);
bool SetWindowPosImpl(TWnd* W, HWND InsertAfter, int X, int Y, int Cx, int Cy, UINT Flags);
void RecalcClient(TWnd* W, bool Send);
void ZOrderInsert(TWnd* W, HWND After);
// Marks on the screen the windows whose place in the z-order changed since Before (owned windows lifted
// with their owner cover others now, outside the owner's place too), leaving Moved to the caller.
void MarkRestacked(std::vector<TWnd*> Before, TWnd* Moved);
void ZOrderRemove(TWnd* W);

// Painting and surfaces.
void InvalidateWnd(TWnd* W, const TRegionData* Rgn, UINT Flags);  // Rgn in client coordinates
void InvalidateWhole(TWnd* W);  // frame and client, erase, children too
void InvalidateParentArea(TWnd* W, const TRect& InParentClient);
TRegionData VisibleRegion(TWnd* W, bool Client, bool ClipChildren, bool ClipSiblings);  // surface coords
void UpdateOpenDCs();
void ReleaseWindowDCs(HWND Wnd);
void EnsureSurface(TWnd* W);
void MarkScreenDirty(const TRect& ScreenRect);
void ComposeScreen();  // brings the screen surface up to date
void Present();        // composes and hands the changes to the backend
TWnd* FindPaintWindow(HWND Filter);
void EnsureScreen();
void PaintNow(TWnd* W, bool EraseOnly, bool Children);
void SendNcPaint(TWnd* W);

// Non-client areas.
void DefaultNcCalcSize(TWnd* W, TRect* R);
int DefaultNcHitTest(TWnd* W, TPoint Screen);
void DrawFrame(TWnd* W, HDC DC, bool Active);
// The icons a window shows, its own before its class's: the one for its caption (the small one when it
// has one), and every distinct one, largest first, for a window manager.
HICON CaptionIcon(const TWnd* W);
std::vector<HICON> WindowIcons(const TWnd* W);
void NcLButtonDown(TWnd* W, int Hit, TPoint Screen);
LRESULT DefSysCommand(TWnd* W, WPARAM Cmd, LPARAM LParam);
TSystemMenuHandler& SystemMenuHandler();
void GetMinMax(TWnd* W, MINMAXINFO* Info);

// Scroll bars.
TRect ScrollBarRect(TWnd* W, int Bar);  // window coordinates, empty when not shown
void DrawScrollBars(TWnd* W, HDC WindowDC);
void TrackScrollBar(TWnd* W, int Bar, TPoint Screen);
void RedrawScrollBar(TWnd* W, int Bar);

// Caret and cursors.
struct TCursorRec {
  int ShapeId = 0;  // a standard shape, 0 for one made from pixels
  int Width = 0;
  int Height = 0;
  std::vector<DWORD> Pixels;  // 0x00RRGGBB
  std::vector<BYTE> Mask;     // non-zero: transparent
  TPoint Hot{};
  bool Shared = false;
};
const TCursorRec* CursorInfo(HCURSOR Cursor);
void CaretHideForPaint(TWnd* W);
void CaretShowAfterPaint(TWnd* W);
void CaretWindowGone(HWND Wnd);
void ResetCaret();
void ResetCursors();
HCURSOR StandardCursor(int Id);

// Metrics.
void ResetMetrics();
void ResetClipboard();
void RecordSound(std::string Sound);

// Keyboard layout (US).
struct TKeyInfo {
  UINT Vk = 0;
  bool Shift = false;
};
std::optional<TKeyInfo> KeyForChar(UINT Ch);
UINT CharForKey(UINT Vk, bool Shift, bool Ctrl, bool CapsLock);
UINT ScanCodeOf(UINT Vk, bool* Extended);

// Handles of hooks, events and the like: serial numbers that are never reused.
std::uintptr_t NextSerial();

// The backend in use, nullptr for headless.
TBackend* Backend();
// How a shown top-level window meets a window manager.
TWindowRole WindowRoleOf(const TWnd* W);
// Tells the backend the z-order of the shown top-level windows.
void NotifyRestack();

}  // namespace zv::win
