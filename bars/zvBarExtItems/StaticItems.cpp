// The static text item and the large button: their items and the controls that measure and paint them.

#include <algorithm>

#include "bars/zvBarExtItems.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Windows.h"

namespace {

// Returns the pixel width of S in the font currently selected into DC; Size starts zeroed, so a
// failed call gives 0.
int TextWidthOf(HDC DC, const std::string& S) {
  TSize Size{};
  GetTextExtentPoint32(DC, S.c_str(), int(S.size()), &Size);
  return Size.cx;
}

// Removes the accelerator markers through StripAccelChars, so that measuring and drawing both use
// the text exactly as it is shown.
std::string WithoutAccel(const std::string& Caption) {
  std::string S;
  StripAccelChars(Caption, S);
  return S;
}

// GetKeyState sets the high bit, which makes the result negative, while the key is down. It
// reports the state at the time of the current message, not the live hardware state.
bool LeftButtonHeld() { return GetKeyState(VK_LBUTTON) < 0; }

}  // namespace

// ---- static text ----

void TzvBarStatic::Publish(TPropertyList& L) { (void)L; }

// Width of the shown text plus padding: two item heights in a menu, half an item height elsewhere.
// Example: text 40 and ItemHeight 22 give 40+44=84 in a menu and 40+11=51 on a bar.
int TzvBarStaticControl::TextExtent() const {
  int W = TextWidthOf(CanvasHandle(), WithoutAccel(GetCaption()));
  return W + (InMenu() ? 2 * FParent->ItemHeight() : FParent->ItemHeight() / 2);
}

// On a rotated bar the text runs along the bar, so the text extent becomes the height and the item
// height becomes the width; GetWidth is the mirror case. Without a parent both sizes are 0.
int TzvBarStaticControl::GetHeight() const {
  if (!FParent) return 0;
  return IsRotatedBar(FParent) ? TextExtent() : FParent->ItemHeight();
}

int TzvBarStaticControl::GetWidth() const {
  if (!FParent) return 0;
  return IsRotatedBar(FParent) ? FParent->ItemHeight() : TextExtent();
}

void TzvBarStaticControl::Draw(const TRect& ARect, int AKind) {
  // A zero-width rectangle or a missing parent paints nothing.
  if (ARect.Width() == 0 || !FParent) return;
  HDC DC = CanvasHandle();
  SetTextColor(DC, GetSysColor(COLOR_BTNTEXT));
  // Uses the parent's item brush if it has one, otherwise the system button-face brush. The fill
  // erases the old content, which the transparent text would otherwise leave visible.
  HBRUSH Back = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
  FillRect(DC, &ARect, Back);
  SetBkMode(DC, TRANSPARENT);
  // The text shows as measured: no accelerator, "&&" as one "&".
  DrawBarText(DC, WithoutAccel(GetCaption()), ARect, 1 | DT_NOPREFIX, GetEnabled(), false, AKind == 2);
}

// ---- large button ----

TzvBarLargeButton::TzvBarLargeButton(TComponent* AOwner) : TzvBarButton(AOwner) {
  // Both bitmaps are owned by the item. Their OnChange handlers notify the linked controls, so
  // editing a bitmap in place refreshes them just as the setters do.
  FHotGlyph = New<TBitmap>();
  FHotGlyph->OnChange = [this](TObject*) { HotImageChanged(); };
  FLargeGlyph = New<TBitmap>();
  FLargeGlyph->OnChange = [this](TObject*) { LargeImageChanged(); };
}

TzvBarLargeButton::~TzvBarLargeButton() {
  FreeAndNil(FHotGlyph);
  FreeAndNil(FLargeGlyph);
}

// A Height or Width of 0 means the size is computed from the glyph and caption in GetDefaultHeight
// and GetDefaultWidth. An image index of -1 selects no list image.
void TzvBarLargeButton::Publish(TPropertyList& L) {
  using B = TzvBarLargeButton;
  L.Property("AutoGrayScale", &B::AutoGrayScale, &B::SetAutoGrayScale, true);
  L.Property("GlyphLayout", &B::GlyphLayout, &B::SetGlyphLayout, glTop);
  L.Property("Height", &B::Height, &B::SetHeight, 0);
  L.Property("HotGlyph", &B::HotGlyph, &B::SetHotGlyph);
  L.Property("HotImageIndex", &B::HotImageIndex, &B::SetHotImageIndex, -1);
  L.Property("LargeGlyph", &B::LargeGlyph, &B::SetLargeGlyph);
  L.Property("LargeImageIndex", &B::LargeImageIndex, &B::SetLargeImageIndex, -1);
  L.Property("ShowCaption", &B::ShowCaption, &B::SetShowCaption, true);
  L.Property("Width", &B::Width, &B::SetWidth, 0);
}

// Each setter returns early when the value is unchanged, so assigning the same value causes no
// repaint or notification.
void TzvBarLargeButton::SetAutoGrayScale(bool Value) {
  if (FAutoGrayScale == Value) return;
  FAutoGrayScale = Value;
  RepaintControls();
}

void TzvBarLargeButton::SetGlyphLayout(TzvBarGlyphLayout Value) {
  if (FGlyphLayout == Value) return;
  FGlyphLayout = Value;
  GlyphLayoutChanged();
}

// Negative values are ignored silently; 0 is accepted and switches back to automatic sizing.
void TzvBarLargeButton::SetHeight(int Value) {
  if (Value < 0 || FHeight == Value) return;
  FHeight = Value;
  HeightChanged();
}

// The item keeps its own bitmap and assigns Value into it, so the field pointer never changes; the
// bitmap's OnChange then sends HotImageChanged.
void TzvBarLargeButton::SetHotGlyph(TBitmap* Value) { FHotGlyph->Assign(Value); }

void TzvBarLargeButton::SetHotImageIndex(int Value) {
  if (FHotImageIndex == Value) return;
  FHotImageIndex = Value;
  HotImageChanged();
}

void TzvBarLargeButton::SetLargeGlyph(TBitmap* Value) { FLargeGlyph->Assign(Value); }

void TzvBarLargeButton::SetLargeImageIndex(int Value) {
  if (FLargeImageIndex == Value) return;
  FLargeImageIndex = Value;
  LargeImageChanged();
}

void TzvBarLargeButton::SetShowCaption(bool Value) {
  if (FShowCaption == Value) return;
  FShowCaption = Value;
  ShowCaptionChanged();
}

void TzvBarLargeButton::SetWidth(int Value) {
  if (Value < 0 || FWidth == Value) return;
  FWidth = Value;
  WidthChanged();
}

namespace {

// Visits each link of Item and calls Proc only where the link's control is a
// TzvBarLargeButtonControl; a null control or a control of another type is skipped.
template <class F>
void ForEachLargeControl(const TzvBarItem* Item, F Proc) {
  for (int I = 0; I < Item->LinkCount(); ++I)
    if (auto* C = dynamic_cast<TzvBarLargeButtonControl*>(Item->Links(I)->Control())) Proc(C);
}

}  // namespace

void TzvBarLargeButton::GlyphLayoutChanged() {
  ForEachLargeControl(this, [](TzvBarLargeButtonControl* C) { C->GlyphLayoutChanged(); });
}
void TzvBarLargeButton::HeightChanged() {
  ForEachLargeControl(this, [](TzvBarLargeButtonControl* C) { C->HeightChanged(); });
}
void TzvBarLargeButton::ShowCaptionChanged() {
  ForEachLargeControl(this, [](TzvBarLargeButtonControl* C) { C->ShowCaptionChanged(); });
}
void TzvBarLargeButton::WidthChanged() {
  ForEachLargeControl(this, [](TzvBarLargeButtonControl* C) { C->WidthChanged(); });
}
void TzvBarLargeButton::HotImageChanged() {
  ForEachLargeControl(this, [](TzvBarLargeButtonControl* C) { C->HotImageChanged(); });
}
void TzvBarLargeButton::LargeImageChanged() {
  ForEachLargeControl(this, [](TzvBarLargeButtonControl* C) { C->LargeImageChanged(); });
}

// On a bar whose link list is owned by a TzvBar and whose caption is hidden, there is no
// accelerator because no text is shown. In every other case the base rule applies.
bool TzvBarLargeButton::HasAccel(TzvBarItemLink* ALink) const {
  bool OnToolbar = ALink && ALink->Links() && dynamic_cast<TzvBar*>(ALink->Links()->Owner()) != nullptr;
  if (OnToolbar && !FShowCaption) return false;
  return inherited::HasAccel(ALink);
}

// ---- large button control ----

TzvBarLargeButton* TzvBarLargeButtonControl::LargeButton() const { return dynamic_cast<TzvBarLargeButton*>(Item()); }

// A bitmap takes precedence over an image list, and an image list gives its common cell size. With
// neither the size is 0x0.
TSize TzvBarLargeButtonControl::TGlyphSource::Size() const {
  if (Glyph) return {Glyph->Width(), Glyph->Height()};
  if (Images) return {Images->Width(), Images->Height()};
  return {0, 0};
}

// Priority order: a non-empty LargeGlyph bitmap, then the manager's LargeImages entry when
// LargeImageIndex lies in [0, Count), otherwise an empty source. Example: index 5 in a list of 5
// images is out of range, so the source is empty.
TzvBarLargeButtonControl::TGlyphSource TzvBarLargeButtonControl::LargeSource() const {
  TzvBarLargeButton* B = LargeButton();
  TzvBarManager* M = BarManager();
  if (!B) return {};
  if (!B->LargeGlyph()->Empty()) return {B->LargeGlyph(), nullptr, -1};
  TCustomImageList* L = M ? M->LargeImages() : nullptr;
  if (L && B->LargeImageIndex() >= 0 && B->LargeImageIndex() < L->Count()) return {nullptr, L, B->LargeImageIndex()};
  return {};
}

TzvBarLargeButtonControl::TGlyphSource TzvBarLargeButtonControl::HotSource() const {
  TzvBarLargeButton* B = LargeButton();
  TzvBarManager* M = BarManager();
  if (!B) return {};
  if (!B->HotGlyph()->Empty()) return {B->HotGlyph(), nullptr, -1};
  TCustomImageList* L = M ? M->HotImages() : nullptr;
  if (L && B->HotImageIndex() >= 0 && B->HotImageIndex() < L->Count()) return {nullptr, L, B->HotImageIndex()};
  return {};
}

// Sizing uses the large image and falls back to the hot image only when no large image exists, so
// the measured size does not change when the button is hovered.
TzvBarLargeButtonControl::TGlyphSource TzvBarLargeButtonControl::SizingSource() const {
  TGlyphSource S = LargeSource();
  return S.Empty() ? HotSource() : S;
}

// The large-button sizing and drawing rules apply only when the parent is not a menu; inside a
// menu every method defers to the base button.
bool TzvBarLargeButtonControl::OnToolbar() const { return FParent && !InMenu(); }

// When the bar is rotated and the caption is shown, the whole button turns a quarter, so the glyph
// axes swap and height and width swap.
bool TzvBarLargeButtonControl::RotatedWithCaption() const {
  return IsRotatedBar(FParent) && LargeButton() && LargeButton()->ShowCaption();
}

void TzvBarLargeButtonControl::RebuildOnToolbar() {
  if (FParent && Is<TzvBarControl>(FParent)) FParent->Rebuild();
}

// The arrow width comes from the manager; without a manager it is 14.
int TzvBarLargeButtonControl::GetArrowWidth() const {
  if (!OnToolbar()) return inherited::GetArrowWidth();
  TzvBarManager* M = BarManager();
  return M ? M->LargeButtonArrowWidth() : 14;
}

// An explicit Height wins. Otherwise H is the glyph height + 6 (the glyph width when rotated with
// caption), or 26 with no glyph. A caption adds the "Qq" line height T: stacked for
// glTop/glBottom, as a minimum beside the glyph for glLeft/glRight. Example: 32px glyph, T=13:
// glTop gives 38+14=52, glLeft gives max(38,19)=38.
int TzvBarLargeButtonControl::GetDefaultHeight() const {
  TzvBarLargeButton* B = LargeButton();
  if (!OnToolbar() || !B) return inherited::GetDefaultHeight();
  if (B->Height() != 0) return B->Height();
  TGlyphSource S = SizingSource();
  TSize G = S.Size();
  int H = S.Empty() ? 26 : (RotatedWithCaption() ? G.cx : G.cy) + 6;
  if (B->ShowCaption()) {
    int T = 0;
    TSize Size{};
    GetTextExtentPoint32(CanvasHandle(), "Qq", 2, &Size);
    T = Size.cy;
    if (B->GlyphLayout() == glTop || B->GlyphLayout() == glBottom)
      H += T + 1;
    else
      H = std::max(H, T + 6);
  }
  return H;
}

// An explicit Width wins. Otherwise W is the glyph width + 10, or 30 with no glyph. A caption of
// width C gives max(W, C+16) for glTop/glBottom and W+C+6 beside the glyph. Example: 32px glyph,
// C=50: glTop gives max(42,66)=66, glLeft gives 42+56=98.
int TzvBarLargeButtonControl::GetDefaultWidth() const {
  TzvBarLargeButton* B = LargeButton();
  if (!OnToolbar() || !B) return inherited::GetDefaultWidth();
  if (B->Width() != 0) return B->Width();
  TGlyphSource S = SizingSource();
  TSize G = S.Size();
  int W = S.Empty() ? 30 : (RotatedWithCaption() ? G.cy : G.cx) + 10;
  if (B->ShowCaption()) {
    int C = TextWidthOf(CanvasHandle(), WithoutAccel(GetCaption()));
    if (B->GlyphLayout() == glTop || B->GlyphLayout() == glBottom)
      W = std::max(W, C + 16);
    else
      W += C + 6;
  }
  return W;
}

int TzvBarLargeButtonControl::GetHeight() const {
  if (!OnToolbar()) return inherited::GetHeight();
  return RotatedWithCaption() ? GetDefaultWidth() : GetDefaultHeight();
}

// The drop-down arrow strip is added after any rotation swap, so the strip always lies along the
// painted width.
int TzvBarLargeButtonControl::GetWidth() const {
  if (!OnToolbar()) return inherited::GetWidth();
  int W = RotatedWithCaption() ? GetDefaultHeight() : GetDefaultWidth();
  if (ButtonStyle() == bsDropDown) W += GetArrowWidth();
  return W;
}

void TzvBarLargeButtonControl::Draw(const TRect& ARect, int AKind) {
  TzvBarLargeButton* B = LargeButton();
  // Kind 1, a missing item or a missing parent all fall back to the base button drawing.
  if (AKind == 1 || !B || !FParent) {
    inherited::Draw(ARect, AKind);
    return;
  }
  if (ARect.Width() == 0) return;
  HDC DC = CanvasHandle();
  TzvBarManager* M = BarManager();
  TRect R = ARect;
  TRect Arrow{};
  bool DropDownStyle = ButtonStyle() == bsDropDown;
  // The arrow strip is taken from the right end of the rectangle; R then covers only the button
  // face.
  if (DropDownStyle) {
    Arrow = R;
    Arrow.Left = R.Right - GetArrowWidth();
    R.Right = Arrow.Left;
  }
  bool Selected = IsSelected();
  // The pressed look appears while the left button is held over the hot item of an active bar, but
  // not over the arrow and not while dropped down. It also appears for any pressed button that is
  // not a check button.
  bool PressedLook = (Selected && FParent->Active() && LeftButtonHeld() && !MouseOnArrow() && !DroppedDown()) ||
                     (Pressed() && ButtonStyle() != bsChecked);
  bool Enabled = GetEnabled();

  TGlyphSource Large = LargeSource(), Hot = HotSource();
  // A hot button prefers the hot image and falls back to the large one; otherwise the large image
  // comes first and the hot one second.
  TGlyphSource Glyph = Selected ? (Hot.Empty() ? Large : Hot) : (Large.Empty() ? Hot : Large);

  HBRUSH ItemBrush = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
  // The checker brush marks a checked button that is enabled and not hot, when such a brush
  // exists.
  HBRUSH Brush = Down() && !Selected && Enabled && CheckerBrush ? CheckerBrush : ItemBrush;

  // A hot or checked button gets a sunken edge when down or pressed and a raised edge otherwise; a
  // plain button is framed with the fill brush, which clears any edge left from before.
  if (Selected || Down()) {
    TRect E = R;
    DrawEdge(DC, &E, Down() || PressedLook ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else {
    FrameRect(DC, &R, Brush);
  }
  // Fill keeps the unshifted inner area for the background. R then moves 1px for down and 1px more
  // for pressed, so glyph and text can shift by up to 2px.
  InflateRect(&R, -1, -1);
  TRect Fill = R;
  if (Down()) OffsetRect(&R, 1, 1);
  if (PressedLook) OffsetRect(&R, 1, 1);

  // With no glyph, a 20x20 box still fixes where the caption is cut.
  TSize Size = Glyph.Empty() ? TSize{20, 20} : Glyph.Size();
  auto CentreX = [&] { return (R.Left + R.Right - Size.cx) / 2; };
  auto CentreY = [&] { return (R.Top + R.Bottom - Size.cy) / 2; };
  TPoint At{};
  TzvBarGlyphLayout Layout = B->GlyphLayout();
  // Without a caption the glyph sits at (4,2) from the top-left. Kind 2 uses the normal placement
  // turned a quarter: glLeft puts the glyph at the top, glTop at the right, glBottom at the left.
  if (!B->ShowCaption()) {
    At = {R.Left + 4, R.Top + 2};
  } else if (AKind == 2) {
    switch (Layout) {
      case glLeft: At = {CentreX(), R.Top + 4}; break;
      case glRight: At = {CentreX(), R.Bottom - Size.cy - 4}; break;
      case glTop: At = {R.Right - Size.cx - 2, CentreY()}; break;
      case glBottom: At = {R.Left + 2, CentreY()}; break;
    }
  } else {
    switch (Layout) {
      case glLeft: At = {R.Left + 4, CentreY()}; break;
      case glRight: At = {R.Right - Size.cx - 4, CentreY()}; break;
      case glTop: At = {CentreX(), R.Top + 2}; break;
      case glBottom: At = {CentreX(), R.Bottom - Size.cy - 2}; break;
    }
  }
  TRect G{At.X, At.Y, At.X + Size.cx, At.Y + Size.cy};

  // Grayscale is requested only when the button is not hot and AutoGrayScale is set; without a
  // manager the image-list background is clNone. With no glyph the face is simply filled.
  if (!Glyph.Empty())
    DrawGlyph(DC, Brush, Fill, G, Glyph.Glyph, Glyph.Images, Glyph.Index, Enabled, !Selected && B->AutoGrayScale(),
              M ? M->ImageListBkColor() : clNone);
  else
    FillRect(DC, &Fill, Brush);

  // The caption area is R cut at the glyph's edge, with a 3px gap for the side layouts. Format
  // uses the DrawText alignments: 0 left, 1 centre, 2 right.
  if (B->ShowCaption()) {
    TRect T = R;
    UINT Format = 1;
    if (AKind == 2) {
      switch (Layout) {
        case glLeft: T.Top = G.Bottom + 3; Format = 0; break;
        case glRight: T.Bottom = G.Top - 3; Format = 2; break;
        case glTop: T.Right = G.Left; break;
        case glBottom: T.Left = G.Right; break;
      }
    } else {
      switch (Layout) {
        case glLeft: T.Left = G.Right + 3; Format = 0; break;
        case glRight: T.Right = G.Left - 3; Format = 2; break;
        case glTop: T.Top = G.Bottom; break;
        case glBottom: T.Bottom = G.Top; break;
      }
    }
    SetBkMode(DC, TRANSPARENT);
    DrawBarText(DC, GetCaption(), T, Format, Enabled, false, AKind == 2);
  }
  // The arrow is drawn last, into the strip that was taken from the rectangle at the start.
  if (DropDownStyle) DrawArrowPart(Arrow, false, Selected);
}
