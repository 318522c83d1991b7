#pragma once
// The panel: a container with a caption, framed by classic bevels; Frame3D, which draws such bevels on
// any canvas; and the bevel, a windowless box, frame or line.

#include "platform/base/Alignment.h"
#include "platform/vcl/Controls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
ZV_ENUM_NAMES(TBevelCut, "bvNone", "bvLowered", "bvRaised", "bvSpace")
using TBevelWidth = int;
using TBorderWidth = int;

// Draws Width rings inside Rect: top and left in TopColor, bottom and right in BottomColor; Rect
// shrinks by Width.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width);

class TCustomPanel : public TCustomControl {
  ZV_CLASS(TCustomPanel, TCustomControl)
  explicit TCustomPanel(TComponent* AOwner);

  TAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TBevelCut BevelInner() const noexcept { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const noexcept { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  TBevelWidth BevelWidth() const noexcept { return FBevelWidth; }
  void SetBevelWidth(TBevelWidth Value);
  // Space between the outer and the inner bevel, in the panel's colour.
  TBorderWidth BorderWidth() const noexcept { return FBorderWidth; }
  void SetBorderWidth(TBorderWidth Value);
  // bsSingle adds a frame around the whole panel.
  TBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  // Children lie inside the bevels and the border.
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;

 private:
  void BordersChanged();

  TAlignment FAlignment = taCenter;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  TBevelWidth FBevelWidth = 1;
  TBorderWidth FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
};

class TPanel : public TCustomPanel {
  ZV_CLASS(TPanel, TCustomPanel)
  using TCustomPanel::TCustomPanel;
  static void Publish(TPropertyList& L);
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
ZV_ENUM_NAMES(TBevelShape, "bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer")
enum TBevelStyle { bsLowered, bsRaised };
ZV_ENUM_NAMES(TBevelStyle, "bsLowered", "bsRaised")

// One-pixel lines in the button shadow colour with the highlight beside them (lowered: shadow first);
// a frame is two such rectangles; a spacer shows only while designing.
class TBevel : public TGraphicControl {
  ZV_CLASS(TBevel, TGraphicControl)
  explicit TBevel(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  TBevelShape Shape() const noexcept { return FShape; }
  void SetShape(TBevelShape Value);
  TBevelStyle Style() const noexcept { return FStyle; }
  void SetStyle(TBevelStyle Value);

 protected:
  void Paint() override;

 private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};
