#pragma once
// The headless backend as tests drive it: a virtual screen and clock, input injected in screen
// coordinates through the same routing as real input, running the queue, and screenshots.
//
// Injected input is scripted: each event happens at the scripted time, which is the current virtual
// time unless Delay moved it later. A message loop that would wait with nothing queued moves the clock
// to the next due timer or scripted event; when there is none it raises EHeadlessIdle naming what the
// loop waited for, instead of hanging. Worker threads sleep on the same clock (Sleep); one that does so
// calls AttachThreadToServer first, so the clock waits for it while it runs.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Keys.h"
#include "platform/win/Types.h"

ZV_EXCEPTION(EHeadlessIdle, Exception)

class THeadless {
 public:
  // Modifier flags for KeyPress and Click.
  enum : UINT { Shift = 1, Ctrl = 2, Alt = 4 };

  // Back to a fresh server: every window destroyed, no timers, hooks, queued messages or scripted input,
  // the clock at its start, the default 1024x768x32 screen, classic metrics and colours, an empty
  // clipboard, no recorded sounds. Window classes stay registered.
  static void Reset();
  // Resizes the virtual screen (the work area follows) and broadcasts WM_DISPLAYCHANGE.
  static void SetScreenSize(int Width, int Height, int BitsPerPixel = 32);
  static void SetWorkArea(const TRect& Area);

  // The user switches to another program: the active window is lost and every top-level window hears
  // WM_ACTIVATEAPP FALSE, as when another program's window takes the keyboard under X11.
  static void ActivateOtherApplication();
  // The user comes back by activating Wnd (its top-level window) and bringing it to the top; a disabled
  // window passes the activation to the enabled window it owns (a modal dialog), if any.
  static void ActivateWindow(HWND Wnd);

  // The virtual clock in milliseconds (what GetTickCount answers), read without stepping it.
  static DWORD Now();
  // Each GetTickCount read first moves the virtual clock this far (0: off), for code that waits by
  // reading the clock; timers due meanwhile fire at the next dispatch.
  static void SetTickStep(DWORD Milliseconds);
  // Moves the clock forward, delivering timers and scripted input in time order as it goes.
  static void RunFor(DWORD Milliseconds);
  // Retrieves, translates and dispatches every message due at the current time.
  static void ProcessMessages();
  // True while scripted input is still waiting for its time or for a loop to take it.
  static bool InputPending();

  // Input. Buttons are VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
  static void MouseMove(int X, int Y);
  static void MouseDown(UINT Button = VK_LBUTTON);
  static void MouseUp(UINT Button = VK_LBUTTON);
  static void Click(int X, int Y, UINT Button = VK_LBUTTON, UINT Modifiers = 0);
  static void DoubleClick(int X, int Y, UINT Button = VK_LBUTTON);
  static void Wheel(int Delta);
  // A key held down repeats as virtual time passes, as the keyboard settings say (SPI_GETKEYBOARDDELAY,
  // SPI_GETKEYBOARDSPEED): WM_KEYDOWN with the previous-state bit set, and its characters. Only the last
  // key pressed repeats; SetKeyRepeat(false) turns repeating off until Reset.
  static void KeyDown(UINT VirtKey);
  static void KeyUp(UINT VirtKey);
  static void SetKeyRepeat(bool On);
  // Presses the modifiers, the key, and releases them in reverse order.
  static void KeyPress(UINT VirtKey, UINT Modifiers = 0);
  // Types UTF-8 text with the US layout; characters without a key arrive as WM_CHAR alone.
  static void TypeText(const std::string& Text);
  // Later input happens this much later than input scripted so far.
  static void Delay(DWORD Milliseconds);

  // The composed screen, and one window's pixels (its frame included) as it drew them.
  static std::unique_ptr<TSurface> Screenshot();
  static std::unique_ptr<TSurface> WindowScreenshot(HWND Wnd);
  // The same into a surface of the caller's, whose buffer is kept when its size already fits; false (and
  // Into unchanged) for an unknown window.
  static bool WindowScreenshot(HWND Wnd, TSurface& Into);
  static bool SaveScreenshot(const std::string& FileName);
  static bool SaveWindowScreenshot(HWND Wnd, const std::string& FileName);

  // Another program takes the clipboard and offers Data as MIME type ("image/png", "image/bmp"): what
  // we held is dropped and the clipboard's listeners are told.
  static void SetForeignClipboard(const std::string& MimeType, const std::vector<BYTE>& Data);

  // Runs as if the platform had no mouse-leave tracking (TrackMouseEvent fails).
  static void SetMouseTrackingAvailable(bool Available);
  // How much virtual time a waiting loop may let pass with only timers firing before it counts as
  // stuck (default ten minutes).
  static void SetIdleLimit(DWORD Milliseconds);

  // Sounds asked for since Reset: "Beep:<type>" for MessageBeep, the alias for PlaySound.
  static std::vector<std::string> Sounds();
  static void ClearSounds();

  // Names what a modal loop waits for, for the EHeadlessIdle message, while it lives.
  class TIdleContext {
   public:
    explicit TIdleContext(std::string What);
    ~TIdleContext();
    TIdleContext(const TIdleContext&) = delete;
    TIdleContext& operator=(const TIdleContext&) = delete;
  };
};

// Chooses the backend: the X11 backend on the given display (nullptr: $DISPLAY), false and headless kept
// when the display cannot be opened. Call before creating windows.
bool UseX11Backend(const char* Display = nullptr);
// Called on the thread that found the display connection gone (the X server went away), just before
// the process ends with status 1; nothing can be shown any more.
void SetDisplayLostHandler(void (*Handler)());
void UseHeadlessBackend();
bool IsHeadless();
