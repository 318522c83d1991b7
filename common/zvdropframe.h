#pragma once
// The band of a resizable drop-down window: a strip along the edge away from the control that opened
// it, with a size grip in the corner away from the control and a flat close button at the other end.
// These routines compute and draw the band, and DropDownBandMessage answers the window's messages for
// it (room, painting, the grip, the close button), so that any drop-down window can carry the band.

#include <cstdint>
#include <functional>

#include "platform/gdi/Types.h"
#include "platform/win/Types.h"

class TControl;
class TWinControl;


// The corner of the drop-down that holds the size grip. "Right" corners are 1 and 3, "bottom" ones 2 and 3.
enum TzvGripCorner : uint8_t { gcTopLeft = 0, gcTopRight = 1, gcBottomLeft = 2, gcBottomRight = 3 };

inline constexpr bool IsRightGripCorner(TzvGripCorner Corner) noexcept { return (Corner & 1) != 0; }
inline constexpr bool IsBottomGripCorner(TzvGripCorner Corner) noexcept { return (Corner & 2) != 0; }

// The height of the band.
int DropDownBandHeight();
// The grip corner of a drop-down at DropDownRect opened by a control at ControlRect (same coordinates).
TzvGripCorner CalcGripCorner(const TRect& ControlRect, const TRect& DropDownRect);
// The WM_NCHITTEST code that sizes the window from Corner.
int GripCornerHitTest(TzvGripCorner Corner);
// Draws the close button in the band rectangle Rect; Rect becomes the button's rectangle.
void DrawBandCloseButton(HDC DC, TRect& Rect, bool Hot, bool Pressed, TzvGripCorner Corner);
// Draws the size grip in Corner of the band rectangle Rect; Rect becomes the grip's rectangle.
void DrawCornerSizeGrip(HDC DC, TRect& Rect, TzvGripCorner Corner);

// The band of one drop-down window: where the close button and the grip were last painted (screen
// coordinates), the close button's state and the corner of the grip.
struct TzvDropDownBand {
  TRect CloseRect{};
  TRect GripRect{};
  bool Pressed = false;
  bool Hot = false;
  TzvGripCorner GripCorner = gcBottomRight;
};

// What the band asks of the drop-down window that carries it.
struct TzvDropDownBandHost {
  TWinControl* Window = nullptr;  // the drop-down window
  TControl* Control = nullptr;    // the control that opened it: the grip goes to the corner away from it
  bool Open = false;              // the band shows only while the window is dropped down (Control is set)
  std::function<void(TMessage&)> Inherited;  // the window's own handling
  std::function<void()> Close;               // the close button was clicked
};

// The band's part of a drop-down window's message handling: the room taken from the client area on the
// grip's side, painting the band, hit testing the grip and the close button, sizing from the grip, and
// pressing, tracking and releasing the close button (a second press soon after the first is a press all
// the same). True when the message is done; false passes it on to the window.
bool DropDownBandMessage(TzvDropDownBand& Band, const TzvDropDownBandHost& Host, TMessage& M);
