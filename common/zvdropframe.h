#pragma once
// The band of a resizable drop-down window: a strip along the edge away from the control that opened
// it, with a size grip in the corner away from the control and a flat close button at the other end.
// These routines compute and draw the band; the windows place it, track the mouse and answer the
// non-client messages. No state is kept here.

#include <cstdint>

#include "platform/gdi/Types.h"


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
