// The tree list's drawing routines on plain device contexts, and the shared indicator images.

#include <algorithm>

#include "editors/zvHalftone.h"
#include "platform/base/Guards.h"
#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/ImgList.h"
#include "treelist/zvTLPaint.h"

namespace {

// The shared indicator list. CreateTreeListIndicatorImages builds it once,
// FreeTreeListIndicatorImages frees it, and DrawIndicatorCell draws from it.
TImageList* IndicatorImages = nullptr;

// Bytes of the first Length characters of Text (all of it for a negative Length).
int PrefixBytes(const std::string& Text, int Length) {
  // Otherwise the first Length characters are copied and their byte size is counted. For example,
  // Length 2 over a text whose first character takes two bytes gives 3.
  if (Length < 0) return int(Text.size());
  return int(Utf8Copy(Text, 1, size_t(Length)).size());
}

// R is taken by value, so the caller's rectangle, including a temporary built in the call, is
// never passed to DrawEdge itself.
void Edge(HDC DC, TRect R, UINT Kind, UINT Sides) { DrawEdge(DC, &R, Kind, Sides); }

void FillSys(HDC DC, const TRect& R, int Index) { FillRect(DC, &R, GetSysColorBrush(Index)); }

// Selects the font and text colour of From into To for one composition in a work bitmap.
struct TFontCopy {
  HDC To;
  HGDIOBJ OldFont;
  COLORREF OldText;
  // The work DC's own font and text colour are kept, and the destructor puts them back. The
  // borrowed font is therefore selected out again when the scope ends.
  TFontCopy(HDC From, HDC ToDC)
      : To(ToDC),
        OldFont(SelectObject(ToDC, GetCurrentObject(From, OBJ_FONT))),
        OldText(SetTextColor(ToDC, GetTextColor(From))) {}
  ~TFontCopy() {
    SelectObject(To, OldFont);
    SetTextColor(To, OldText);
  }
};

// Grows the work bitmap in one step (an empty bitmap does not take one dimension at a time).
HDC WorkDC(TBitmap* Bitmap, int Width, int Height) {
  // The bitmap only grows and never shrinks, so one bitmap serves cells of every size in a paint.
  // For example, a 100x20 bitmap asked for 40x30 becomes 100x30. The minimum of 1 keeps a zero
  // request from setting a zero dimension.
  if (Bitmap->Width() < Width || Bitmap->Height() < Height)
    Bitmap->SetSize(std::max({Bitmap->Width(), Width, 1}), std::max({Bitmap->Height(), Height, 1}));
  return Bitmap->Canvas()->Handle();
}

void CopyPart(HDC DC, const TRect& Rect, const TRect& ClipRect, HDC Work) {
  TRect C;
  // Nothing is copied when the cell lies wholly outside the clip.
  if (!IntersectRect(&C, &Rect, &ClipRect)) return;
  // The cell was composed at the work bitmap's origin, so the source point is the clipped area's
  // offset inside the cell. For example, with Rect.Left 50 and the clip starting at 60, copying
  // starts at x 10 of the bitmap.
  BitBlt(DC, C.Left, C.Top, C.Width(), C.Height(), Work, C.Left - Rect.Left, C.Top - Rect.Top, SRCCOPY);
}

// Half of V rounded down: a button or image half scrolled off the left edge keeps its place, as the
// pixels a scroll moves keep theirs (a division rounding toward zero would shift it by one).
constexpr int FloorHalf(int V) { return V >= 0 ? V / 2 : -((1 - V) / 2); }

}  // namespace

// Any alignment other than right or centre, taLeftJustify included, maps to DT_LEFT.
UINT TLAlignmentFormat(TAlignment Alignment) {
  switch (Alignment) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
  }
}

void DrawTreeButton(TCanvas* Canvas, const TRect& Rect, int MidY, bool Collapsed) {
  HDC DC = Canvas->Handle();
  // The button is 9 pixels square, centred across Rect and running from MidY-4 to MidY+4. For
  // example, Rect 0..20 gives X = FloorHalf(11) = 5, so the frame spans 5..14. With Rect -10..0,
  // FloorHalf(-19) is -10 where -19/2 would give -9.
  const int X = FloorHalf(Rect.Left + Rect.Right - 9), Top = MidY - 4, Bottom = MidY + 5;
  TRect Frame{X, Top, X + 9, Bottom};
  FrameRect(DC, &Frame, GetSysColorBrush(COLOR_GRAYTEXT));
  // The minus bar is 5 pixels long, on the frame's middle row.
  FillSys(DC, {X + 2, Top + 4, X + 9 - 2, Top + 5}, COLOR_WINDOWTEXT);
  // A collapsed node adds the vertical bar on the middle column, which turns the minus into a
  // plus.
  if (Collapsed) FillSys(DC, {X + 4, Top + 2, X + 5, Bottom - 2}, COLOR_WINDOWTEXT);
}

void DrawExpandGlyph12(TCanvas* Canvas, const TRect& Rect, bool Collapsed) {
  DrawCenteredBitmap(Canvas, Rect, TCustomzvTreeList::ExpandGlyph(Collapsed));
}

void DrawSortMark(HDC DC, const TRect& Rect, bool Up) {
  // The mark spans rows CY-3 to CY+4 around the centre of Rect.
  const int CX = (Rect.Left + Rect.Right) / 2, CY = (Rect.Top + Rect.Bottom) / 2;
  HPEN Shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN Light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ Old = SelectObject(DC, Shadow);
  auto Line = [DC](int X1, int Y1, int X2, int Y2) {
    MoveToEx(DC, X1, Y1, nullptr);
    LineTo(DC, X2, Y2);
  };
  // The left sides are drawn in the shadow colour and the right and base sides in the highlight
  // colour, so the triangle looks embossed. Each slanted side is drawn twice, one pixel apart, to
  // make it two pixels thick.
  if (Up) {
    Line(CX, CY - 3, CX - 4, CY + 4);
    Line(CX - 1, CY - 3, CX - 5, CY + 4);
    SelectObject(DC, Light);
    Line(CX - 4, CY + 4, CX + 4, CY + 4);
    Line(CX, CY - 3, CX + 4, CY + 4);
    Line(CX + 1, CY - 3, CX + 5, CY + 4);
  } else {
    Line(CX - 4, CY - 3, CX + 4, CY - 3);
    Line(CX - 4, CY - 3, CX, CY + 4);
    Line(CX - 3, CY - 3, CX + 1, CY + 4);
    SelectObject(DC, Light);
    Line(CX + 4, CY - 3, CX, CY + 4);
    Line(CX + 3, CY - 3, CX - 1, CY + 4);
  }
  // The DC's own pen is put back before the two pens are deleted, because a pen still selected
  // into a DC must not be deleted.
  SelectObject(DC, Old);
  DeleteObject(Shadow);
  DeleteObject(Light);
}

// In the 3D look, a raised outer edge is drawn on the bottom and right, and Rect gives up one
// pixel there. A pressed cell then gets a sunken top-left edge and loses one pixel on the top and
// left. An unpressed cell gets a raised inner edge all round and loses one pixel on every side.
// For example, 0,0,50,20 unpressed ends as 1,1,48,18.
void DrawLookFrame(HDC DC, TRect& Rect, HBRUSH Brush, int EdgeKind, bool Pressed, bool Flat) {
  if (!Flat) {
    Edge(DC, Rect, BDR_RAISEDOUTER, BF_BOTTOMRIGHT);
    --Rect.Right;
    --Rect.Bottom;
    if (Pressed) {
      Edge(DC, Rect, BDR_SUNKENOUTER, BF_TOPLEFT);
      ++Rect.Left;
      ++Rect.Top;
    } else {
      Edge(DC, Rect, BDR_RAISEDINNER, BF_RECT);
      InflateRect(&Rect, -1, -1);
    }
    FillRect(DC, &Rect, Brush);
    return;
  }
  if (EdgeKind == 0) {
    // A flat single cell is framed by one raised line and filled. The area it returns is then
    // narrowed by one more pixel on the left and right, after the fill.
    Edge(DC, Rect, BDR_RAISEDINNER, BF_RECT);
    InflateRect(&Rect, -1, -1);
    FillRect(DC, &Rect, Brush);
    ++Rect.Left;
    --Rect.Right;
    return;
  }
  const TRect& R = Rect;
  // A flat cell in a row is filled whole first, and then its top and bottom lines are drawn over
  // the fill.
  FillRect(DC, &R, Brush);
  Edge(DC, R, BDR_RAISEDINNER, BF_TOP);
  Edge(DC, R, BDR_RAISEDINNER, BF_BOTTOM);
  // The outer ends of a row of cells run taller than the separators between them.
  if (EdgeKind == 2)
    Edge(DC, {R.Left, R.Top + 1, R.Right, R.Bottom - 1}, BDR_RAISEDINNER, BF_LEFT);
  else
    Edge(DC, {R.Left, R.Top + 2, R.Right, R.Bottom - 2}, BDR_RAISEDINNER, BF_LEFT);
  // Only the last cell's right edge runs nearly the full height. Every other right edge is a
  // shorter separator, inset 2 pixels at the top and bottom.
  if (EdgeKind == 1)
    Edge(DC, {R.Left, R.Top, R.Right, R.Bottom - 1}, BDR_RAISEDINNER, BF_RIGHT);
  else
    Edge(DC, {R.Left, R.Top + 2, R.Right, R.Bottom - 2}, BDR_RAISEDINNER, BF_RIGHT);
  // The area returned for a flat cell in a row is 2 pixels in from the left and right and 1 pixel
  // in from the top and bottom.
  InflateRect(&Rect, -2, -1);
}

void DrawCornerButton(HDC DC, const TRect& Rect, HBRUSH Brush, bool Pressed, bool Flat) {
  TRect R = Rect;
  DrawLookFrame(DC, R, Brush, 0, Pressed, Flat);
  // The flat look has no sunken edge, so a pressed flat button shows by inverting the whole
  // rectangle.
  if (Pressed && Flat) InvertRect(DC, &Rect);
}

void DrawHeaderCellDirect(HDC DC, const TRect& Rect, HBRUSH Brush, int EdgeKind, TBitmap* Glyph, int Sorted,
                          TAlignment Alignment, bool MultiLine, bool Pressed, bool Flat, const std::string& Text) {
  TRect R = Rect;
  DrawLookFrame(DC, R, Brush, EdgeKind, Pressed, Flat);
  // Only a pressed 3D cell sinks. Its text box starts 3 pixels inside the frame instead of 1, so
  // the caption moves down and to the right by 2 pixels.
  const bool Sunk = Pressed && !Flat;
  TRect T = R;
  InflateRect(&T, -1, -1);
  if (Sunk) {
    T.Left = R.Left + 3;
    T.Top = R.Top + 3;
  }
  T.Bottom = R.Bottom - 1;
  // A sort mark takes the right 16 pixels, and only when the text box is wider than 15 pixels. A
  // narrower cell shows no mark.
  if (Sorted != 0 && T.Width() > 15) {
    DrawSortMark(DC, {T.Right - 16, T.Top, T.Right, T.Bottom}, Sorted == 2);
    T.Right -= 16;
  }
  if (Glyph && !Glyph->Empty() && T.Width() > 0) {
    // The glyph box starts one pixel up and left of the text box and is its glyph's width plus
    // one. It is cut at the text box's right edge plus a margin that depends on the look, and the
    // text then starts where the glyph ends.
    TRect G{T.Left - 1, T.Top - 1, T.Left + Glyph->Width(), T.Bottom + (Sunk ? 1 : 2)};
    if (Flat) OffsetRect(&G, -1, 0);
    G.Right = std::min(G.Right, T.Right + (Flat ? 2 : Sunk ? 0 : 1));
    DrawTransparentBitmap(DC, Brush, G, Glyph);
    T.Left = G.Right;
  }
  if (Text.empty() || T.Width() <= 0) return;
  int OldMode = SetBkMode(DC, TRANSPARENT);
  DrawText(DC, Text.data(), int(Text.size()), &T,
           (MultiLine ? TLMultiLine : TLHeaderSingleLine) | TLAlignmentFormat(Alignment));
  SetBkMode(DC, OldMode);
}

void DrawHeaderCell(HDC DC, const TRect& Rect, const TRect& ClipRect, int EdgeKind, TBitmap* Glyph, int Sorted,
                    TAlignment Alignment, bool MultiLine, bool Pressed, bool Flat, const std::string& Text,
                    TBitmap* WorkBitmap, HBRUSH Brush) {
  // Without a work bitmap the cell is drawn straight onto DC, and ClipRect plays no part.
  if (!WorkBitmap) {
    DrawHeaderCellDirect(DC, Rect, Brush, EdgeKind, Glyph, Sorted, Alignment, MultiLine, Pressed, Flat, Text);
    if (Pressed && Flat) InvertRect(DC, &Rect);
    return;
  }
  // The cell is composed at the work bitmap's origin in DC's font and text colour, then copied
  // back through CopyPart, limited to ClipRect.
  HDC Work = WorkDC(WorkBitmap, Rect.Width(), Rect.Height());
  TFontCopy Font(DC, Work);
  TRect R{0, 0, Rect.Width(), Rect.Height()};
  DrawHeaderCellDirect(Work, R, Brush, EdgeKind, Glyph, Sorted, Alignment, MultiLine, Pressed, Flat, Text);
  if (Pressed && Flat) InvertRect(Work, &R);
CopyPart(DC, Rect, ClipRect, Work);
}

void DrawIndicatorCell(HDC DC, const TRect& Rect, const TRect& ClipRect, int Kind, bool Flat, TBitmap* WorkBitmap,
                       HBRUSH Brush) {
  HDC Work = WorkDC(WorkBitmap, Rect.Width(), Rect.Height());
  TRect R{0, 0, Rect.Width(), Rect.Height()};
  DrawLookFrame(Work, R, Brush, 0, false, Flat);
  // Kinds 1 to 5 select images 0 to 4 in the list's order. Any other kind draws only the frame.
  if (Kind >= 1 && Kind <= 5) DrawCenteredImage(WorkBitmap->Canvas(), R, IndicatorImages, Kind - 1);
  CopyPart(DC, Rect, ClipRect, Work);
}

void DrawCellText(HDC DC, const TRect& Rect, HBRUSH Brush, int V, TAlignment Alignment, bool MultiLine,
                  bool EndEllipsis, int Length, const std::string& Text) {
  // The background is filled even when there is no text, so empty cells are cleared too.
  FillRect(DC, &Rect, Brush);
  int Bytes = PrefixBytes(Text, Length);
  if (Bytes == 0) return;
  int OldMode = SetBkMode(DC, TRANSPARENT);
  TRect T = Rect;
  // The text sits 2 pixels in from the left and right and V pixels in from the top and bottom.
  InflateRect(&T, -2, -V);
  UINT Format = (MultiLine ? TLMultiLine : TLCellSingleLine) | (EndEllipsis ? UINT(DT_END_ELLIPSIS) : 0u) |
                TLAlignmentFormat(Alignment);
  DrawText(DC, Text.data(), Bytes, &T, Format);
  SetBkMode(DC, OldMode);
}

void DrawCellTextFast(HDC DC, const TRect& Rect, HBRUSH Brush, COLORREF BkColor, TBitmap* WorkBitmap,
                      const std::string& Text, int Length, bool MultiLine, bool EndEllipsis, TAlignment Alignment,
                      bool UseBitmap, bool InvertSelect, bool OverDraw) {
  // V is the text's distance from the cell's top edge: 2 when InvertSelect is set, otherwise 1.
  const int V = InvertSelect ? 2 : 1;
  // The direct ExtTextOut path is used for OverDraw, or for single-line text without ellipsis when
  // GetNearestColor maps BkColor to itself on this device.
  if (OverDraw || (!MultiLine && !EndEllipsis && GetNearestColor(DC, BkColor) == BkColor)) {
    TRect T = Rect;
    T.Right -= 2;
    if (Alignment != taLeftJustify) T.Left += 2;
    const int Bytes = PrefixBytes(Text, Length);
    // Left-aligned text needs no measuring, and measuring costs as much as a layout of the text.
    TSize Size{};
    if (Bytes > 0 && Alignment != taLeftJustify) GetTextExtentPoint32(DC, Text.data(), Bytes, &Size);
    // For a right-aligned text 30 wide in Rect 0..100, T.Right is 98 and X is 68. Centred, T runs
    // 2..98, so X = 2 + 48 - 15 = 35.
    int X = Rect.Left + 2;
    if (Alignment == taRightJustify)
      X = T.Right - Size.cx;
    else if (Alignment == taCenter)
      X = T.Left + T.Width() / 2 - Size.cx / 2;
    if (OverDraw) {
      // OverDraw draws the text with its background over the clipped text box only. There is no
      // ETO_OPAQUE fill and the margins are left as they are.
      int OldMode = SetBkMode(DC, OPAQUE);
      ExtTextOut(DC, X, Rect.Top + V, ETO_CLIPPED, &T, Text.data(), UINT(Bytes), nullptr);
      SetBkMode(DC, OldMode);
      return;
    }
    // ETO_OPAQUE fills the text box in the DC's background colour along with the text.
    if (T.Right > T.Left)
      ExtTextOut(DC, X, Rect.Top + V, ETO_CLIPPED | ETO_OPAQUE, &T, Text.data(), UINT(Bytes), nullptr);
    // The margins the text rectangle leaves out.
    TRect Margin{std::max(T.Right, Rect.Left), Rect.Top, Rect.Right, Rect.Bottom};
    // The right margin runs from T.Right, but never left of Rect.Left, to the cell's right edge.
    FillRect(DC, &Margin, Brush);
    // A left margin exists only for centred or right-aligned text, where T.Left was moved in by 2.
    if (T.Left > Rect.Left) {
      Margin = {Rect.Left, Rect.Top, std::min(T.Left, Rect.Right), Rect.Bottom};
      FillRect(DC, &Margin, Brush);
    }
    return;
  }
  // The cell is composed whole in the work bitmap and copied in one BitBlt. The inner block ends
  // the font borrowing before the copy and the return.
  if (UseBitmap && WorkBitmap && !IsRectEmpty(&Rect)) {
    HDC Work = WorkDC(WorkBitmap, Rect.Width(), Rect.Height());
    {
      TFontCopy Font(DC, Work);
      DrawCellText(Work, {0, 0, Rect.Width(), Rect.Height()}, Brush, V, Alignment, MultiLine, EndEllipsis, Length,
                   Text);
    }
    BitBlt(DC, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Work, 0, 0, SRCCOPY);
    return;
  }
  // With no usable work bitmap, or an empty rectangle, the text is drawn straight onto DC.
  DrawCellText(DC, Rect, Brush, V, Alignment, MultiLine, EndEllipsis, Length, Text);
}

void DrawPreviewText(HDC DC, const TRect& Rect, HBRUSH Brush, int Indent, const std::string& Text,
                     TColor TextColor, TFont* Font, TBitmap* WorkBitmap, bool UseBitmap) {
  // The lambda fills R, insets it by 1 and applies Indent. It then draws in Font and TextColor
  // with a transparent background and restores the mode, colour and font in reverse order.
  auto Draw = [&](HDC To, TRect R) {
    FillRect(To, &R, Brush);
    InflateRect(&R, -1, -1);
    R.Left += Indent;
    if (Text.empty() || R.Right <= R.Left) return;
    HGDIOBJ OldFont = SelectObject(To, Font->Handle());
    COLORREF OldText = SetTextColor(To, ColorToRGB(TextColor));
    int OldMode = SetBkMode(To, TRANSPARENT);
    DrawText(To, Text.data(), int(Text.size()), &R, TLPreviewFormat);
    SetBkMode(To, OldMode);
    SetTextColor(To, OldText);
    SelectObject(To, OldFont);
  };
  // This uses the same whole-cell composition as DrawCellTextFast. The preview sets its own font,
  // so no TFontCopy is needed.
  if (UseBitmap && WorkBitmap && !IsRectEmpty(&Rect)) {
    HDC Work = WorkDC(WorkBitmap, Rect.Width(), Rect.Height());
    Draw(Work, {0, 0, Rect.Width(), Rect.Height()});
    BitBlt(DC, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Work, 0, 0, SRCCOPY);
    return;
  }
  Draw(DC, Rect);
}

void DrawFocusMark(HDC DC, const TRect& Rect) {
  // Black and white, so that the dotted frame shows on any background.
  COLORREF OldBk = SetBkColor(DC, RGB(0, 0, 0));
  COLORREF OldText = SetTextColor(DC, RGB(255, 255, 255));
  DrawFocusRect(DC, &Rect);
  SetBkColor(DC, OldBk);
  SetTextColor(DC, OldText);
}

void DrawInvertedFrame(HDC DC, const TRect& Rect) {
  // A frame less than 2 pixels wide or tall is inverted whole.
  if (Rect.Width() < 2 || Rect.Height() < 2) {
    InvertRect(DC, &Rect);
    return;
  }
  // The four strips share no pixel, because each corner belongs to exactly one strip. This matters
  // because inverting a pixel twice would undo it.
  const TRect Parts[] = {{Rect.Left, Rect.Top, Rect.Right, Rect.Top + 1},
                         {Rect.Right - 1, Rect.Top + 1, Rect.Right, Rect.Bottom},
                         {Rect.Left, Rect.Top + 1, Rect.Left + 1, Rect.Bottom},
                         {Rect.Left + 1, Rect.Bottom - 1, Rect.Right - 1, Rect.Bottom}};
  for (const TRect& P : Parts) InvertRect(DC, &P);
}

void DrawCenteredImage(TCanvas* Canvas, const TRect& Rect, TCustomImageList* ImageList, int Index) {
  // Nothing is drawn without a list or for an index outside it.
  if (!ImageList || Index < 0 || Index >= ImageList->Count()) return;
  // Adding 1 before halving puts an odd spare pixel on the left or top. For example, a 16-pixel
  // image in Rect 0..21 gives FloorHalf(6) = 3, so there are 3 pixels on the left and 2 on the
  // right.
  ImageList->Draw(Canvas, FloorHalf(Rect.Left + Rect.Right - ImageList->Width() + 1),
                  FloorHalf(Rect.Top + Rect.Bottom - ImageList->Height() + 1), Index);
}

void DrawCenteredBitmap(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap) {
  if (!Bitmap || Bitmap->Empty()) return;
  Canvas->Draw(FloorHalf(Rect.Left + Rect.Right - Bitmap->Width() + 1),
               FloorHalf(Rect.Top + Rect.Bottom - Bitmap->Height() + 1), Bitmap);
}

// ---- the shared indicator images ----

TImageList* TreeListIndicatorImages() { return IndicatorImages; }

void CreateTreeListIndicatorImages() {
  // Calling this again while the list exists does nothing.
  if (IndicatorImages) return;
  static const char* const Names[] = {"ZVGRID_ARROW", "ZVGRID_EDIT", "ZVGRID_INSERT", "ZVGRID_MULTIDOT",
                                      "ZVGRID_MULTIARROW"};
  IndicatorImages = New<TImageList>(nullptr);
  // The list's size comes from the first picture that loads with content.
  bool Sized = false;
  for (const char* Name : Names) {
    // When a resource is missing, Bytes stays empty and the bitmap stays empty.
    auto Bytes = FindResource(Name, "BMP");
    auto* Bitmap = New<TBitmap>();
    TScopeExit FreeBitmap([Bitmap] { Bitmap->Free(); });
    if (Bytes) {
      auto* Stream = New<TMemoryStream>();
      TScopeExit FreeStream([Stream] { Stream->Free(); });
      Stream->WriteBuffer(Bytes->data(), int64_t(Bytes->size()));
      Stream->SetPosition(0);
      Bitmap->LoadFromStream(Stream);
    }
    if (!Sized && !Bitmap->Empty()) {
      IndicatorImages->SetWidth(Bitmap->Width());
      IndicatorImages->SetHeight(Bitmap->Height());
      Sized = true;
    }
    // A missing picture keeps its place as an empty image, so the kinds keep their numbers.
    if (Bitmap->Empty()) Bitmap->SetSize(IndicatorImages->Width(), IndicatorImages->Height());
    // White pixels become transparent.
    IndicatorImages->AddMasked(Bitmap, clWhite);
  }
}

void FreeTreeListIndicatorImages() {
  // The pointer is reset, so a later CreateTreeListIndicatorImages builds the list afresh.
  if (IndicatorImages) IndicatorImages->Free();
  IndicatorImages = nullptr;
}
