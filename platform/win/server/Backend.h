#pragma once
// What a presenting backend does for the server: shows top-level windows, presents pixels of the
// composed screen, delivers raw input (through the same injection path as headless input), and waits
// for events. The server calls these under the server lock.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Types.h"

namespace zv::win {

// How a top-level window meets a window manager. Captioned windows are managed: the window manager
// stacks them, an owned one above its owner. Caption-less popups (menus, drop-downs, hints) are not:
// they show where they are, above the rest.
struct TWindowRole {
  enum TKind { Normal, Dialog, Utility };
  bool Managed = true;
  TKind Kind = Normal;
  HWND Owner = nullptr;  // the owner's top-level window, if it has one

  bool operator==(const TWindowRole&) const = default;
};

class TBackend {
 public:
  virtual ~TBackend() = default;

  // Real milliseconds since some start.
  virtual std::int64_t Now() = 0;
  virtual TSize ScreenSize() = 0;
  // The colour depth programs are told (GetDeviceCaps BITSPIXEL).
  virtual int BitsPerPixel() { return 32; }

  // Top-level windows (screen rectangles).
  virtual void WindowShown(HWND Wnd, const TRect& Rect, const TWindowRole& Role, const std::string& Title) = 0;
  virtual void WindowHidden(HWND Wnd) = 0;
  virtual void WindowMoved(HWND Wnd, const TRect& Rect) = 0;
  virtual void WindowDestroyed(HWND Wnd) = 0;
  virtual void WindowTitle(HWND Wnd, const std::string& Title) = 0;
  // The window's icons changed (WindowIcons).
  virtual void WindowIconsChanged(HWND Wnd) = 0;
  // A shown top-level window became another kind (its popup bit, caption or owner changed, as when a
  // toolbar is floated or docked): shown anew as that kind, in its place, with what it showed.
  virtual void WindowRoleChanged(HWND Wnd, const TWindowRole& Role) = 0;
  // The window became the active one: it takes the keyboard.
  virtual void Activated(HWND Wnd) = 0;
  // A top-level window enters (On) or leaves the minimized state. Entering, true when a window manager
  // took the window as an icon; false leaves the server to arrange it as a minimized bar itself.
  virtual bool Iconify(HWND Wnd, bool On) = 0;
  // A top-level window enters (On) or leaves the maximized state. A window manager is asked to hold it
  // so, as it holds an icon; where it places the window then, the server follows.
  virtual void Maximize(HWND Wnd, bool On) = 0;
  // Top-level windows that are shown, top of the z-order first.
  virtual void Restack(const std::vector<HWND>& TopFirst) = 0;

  // The composed screen changed inside Dirty (screen coordinates).
  virtual void Present(const TSurface& Screen, const TRegionData& Dirty) = 0;

  // Reads pending events into the injection path; waits at most TimeoutMs (-1 forever, 0 not at all)
  // for one to arrive or for Wake. Called with the server lock released.
  virtual void Wait(int TimeoutMs) = 0;
  // Ends a Wait from any thread.
  virtual void Wake() = 0;

  virtual void SetCursor(HCURSOR Cursor) = 0;
  virtual void SetCursorPos(TPoint Point) = 0;
  // Pointer grab while a window has capture.
  virtual void Grab(bool On) = 0;
  virtual void Beep() = 0;
  virtual void SetClipboardText(const std::string& Text) = 0;
  // False when another client does not own the selection or did not answer.
  virtual bool GetClipboardText(std::string& Text) = 0;
  // Whether another client owns the selection and offers that MIME type; its bytes.
  virtual bool ClipboardOffers(const std::string& MimeType) { (void)MimeType; return false; }
  virtual bool GetClipboardData(const std::string& MimeType, std::vector<BYTE>& Data) {
    (void)MimeType, (void)Data;
    return false;
  }
};

}  // namespace zv::win
