// Painting of the tree-view control: the rows in the update region with dotted lines, plus/minus
// buttons, state images and images, labels with the selection or drop highlight and the focus rectangle,
// and the custom draw notifications around them.

#include <algorithm>

#include "platform/vcl/native/TreeViewCtlImpl.h"

namespace zv::detail {

// Paint walks from the top item to the first row of the update region, then paints each row in it
// with PaintRow, and fills rows past the last item with the background. PaintRow picks the text
// and back colors from selection, drop target, enabled state and hot tracking, and offers them to
// the parent through CustomDraw. It then takes the item's rectangles from Geometry and draws
// lines, button, state image, image, label and focus rectangle, in that order. A notification
// handler may destroy the control or delete the item, so after each such call the code checks
// Alive() and finds the item again by its handle, stopping when it is gone. BoldFont keeps one
// bold font, built from whatever Font() currently returns.
void FillColor(HDC DC, const TRect& R, COLORREF Color) {
  HBRUSH B = CreateSolidBrush(Color);
  FillRect(DC, &R, B);
  DeleteObject(B);
}

// CLR_NONE means no color was set, so the system color is read on every call and follows system
// changes.
COLORREF TTreeViewCtl::BackColor() const noexcept {
  return FBkColor == CLR_NONE ? GetSysColor(COLOR_WINDOW) : FBkColor;
}

COLORREF TTreeViewCtl::TextColor() const noexcept {
  return FTextColor == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : FTextColor;
}

// The stock font is not owned by the control and is never deleted here.
HFONT TTreeViewCtl::Font() const noexcept {
  return FFont ? FFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// FBoldFor remembers which base font the bold one was built from, so after a font change the next
// call deletes the old bold font and builds a new one; the control keeps ownership of the returned
// font.
HFONT TTreeViewCtl::BoldFont() {
  HFONT Base = Font();
  if (FBoldFont && FBoldFor == Base) return FBoldFont;
  if (FBoldFont) DeleteObject(FBoldFont);
  LOGFONT LF;
  GetObject(Base, sizeof(LF), &LF);
  LF.lfWeight = FW_BOLD;
  FBoldFont = CreateFontIndirect(&LF);
  FBoldFor = Base;
  return FBoldFont;
}

LRESULT TTreeViewCtl::CustomDraw(HDC DC, DWORD Stage, const TRect& R, TIndex I, UINT ItemState, COLORREF& Text,
                                 COLORREF& Back) {
  NMTVCUSTOMDRAW CD;
  CD.nmcd.dwDrawStage = Stage;
  CD.nmcd.hdc = DC;
  CD.nmcd.rc = R;
  CD.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(HandleOf(I));
  CD.nmcd.uItemState = ItemState;
  CD.nmcd.lItemlParam = I != None ? FItems[I].Param : 0;
  CD.clrText = Text;
  CD.clrTextBk = Back;
  CD.iLevel = I != None ? int(FItems.Level(I)) : 0;
  const LRESULT Result = Notify(CD.nmcd.hdr, NM_CUSTOMDRAW);
  Text = CD.clrText;
  Back = CD.clrTextBk;
  return Result;
}

void TTreeViewCtl::Paint(HDC DC, const TRect& Update) {
  TRect C;
  GetClientRect(FWnd, &C);
  COLORREF Text = TextColor(), Back = BackColor();
  // Pre is kept because its CDRF_NOTIFYITEMDRAW and CDRF_NOTIFYPOSTPAINT bits decide the per-item
  // and post-paint notifications.
  const LRESULT Pre = CustomDraw(DC, CDDS_PREPAINT, C, None, 0, Text, Back);
  if (!Alive() || (Pre & CDRF_SKIPDEFAULT)) return;
  const int H = FItemHeight;
  // With H = 16 and an update region from 20 to 50, First = 20 / 16 = 1 and Last = 49 / 16 = 3, so
  // rows 1 to 3 are painted; PartialRows caps Last at the last row that shows.
  const int First = std::max(0, Update.Top / H);
  const int Last = std::min(PartialRows() - 1, (Update.Bottom - 1) / H);
  TIndex J = FTop;
  // Row 0 holds FTop, so First steps of NextVisible reach the item of row First, or None when the
  // items end sooner.
  for (int R = 0; R < First && J != None; ++R) J = FItems.NextVisible(J);
  for (int R = First; R <= Last; ++R) {
    if (J == None) {
      FillColor(DC, RowRect(R), BackColor());
      continue;
    }
    const HTREEITEM Handle = HandleOf(J);
    PaintRow(DC, J, R, Pre);
    if (!Alive()) return;
    // The handle is taken before PaintRow because a handler may delete J; Find then gives None,
    // the next item can no longer be known, and a full repaint takes over.
    if ((J = FItems.Find(Handle)) == None) {  // a handler deleted it: paint again later
      InvalidateAll();
      return;
    }
    J = FItems.NextVisible(J);
  }
  if (Pre & CDRF_NOTIFYPOSTPAINT) CustomDraw(DC, CDDS_POSTPAINT, C, None, 0, Text, Back);
}

void TTreeViewCtl::PaintRow(HDC DC, TIndex I, int Row, LRESULT PrePaint) {
  const DWORD Style = DWORD(GetWindowLong(FWnd, GWL_STYLE));
  const HTREEITEM Handle = HandleOf(I);
  const TRect RowR = RowRect(Row);
  FillColor(DC, RowR, BackColor());

  const UINT State = FItems[I].State;
  const bool Selected = State & TVIS_SELECTED;
  const bool Drop = I == FDropHilite;
  // The selection shows while focused or under TVS_SHOWSELALWAYS, and not while another item is
  // the drop target, so during a drag only the drop highlight shows.
  const bool ShowSelection =
      Selected && (FFocused || (Style & TVS_SHOWSELALWAYS)) && (FDropHilite == None || Drop);
  COLORREF Text = TextColor(), Back = BackColor();
  // The first matching case wins: a drop target or a focused selection gets the highlight colors,
  // an unfocused selection gets the button face, a disabled control gets gray text, and a hot item
  // under TVS_TRACKSELECT gets the hot-light text.
  if (Drop || (ShowSelection && FFocused)) {
    Text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    Back = GetSysColor(COLOR_HIGHLIGHT);
  } else if (ShowSelection) {
    Text = GetSysColor(COLOR_BTNTEXT);
    Back = GetSysColor(COLOR_BTNFACE);
  } else if (!IsWindowEnabled(FWnd)) {
    Text = GetSysColor(COLOR_GRAYTEXT);
  } else if (FHot == I && (Style & TVS_TRACKSELECT)) {
    Text = GetSysColor(COLOR_HOTLIGHT);
  }
  UINT ItemState = 0;
  if (Selected) ItemState |= CDIS_SELECTED;
  if (I == FCaret && FFocused) ItemState |= CDIS_FOCUS;
  if (I == FHot) ItemState |= CDIS_HOT;
  if (Drop) ItemState |= CDIS_CHECKED;

  // The font is selected before the item notification so the handler sees it, and selected again
  // afterwards unless the handler answered CDRF_NEWFONT to keep its own.
  HFONT ItemFont = (State & TVIS_BOLD) ? BoldFont() : Font();
  SelectObject(DC, ItemFont);
  LRESULT Result = CDRF_DODEFAULT;
  if (PrePaint & CDRF_NOTIFYITEMDRAW) {
    Result = CustomDraw(DC, CDDS_ITEMPREPAINT, RowR, I, ItemState, Text, Back);
    if (!Alive() || (I = FItems.Find(Handle)) == None || (Result & CDRF_SKIPDEFAULT)) return;
    if (!(Result & CDRF_NEWFONT)) SelectObject(DC, ItemFont);
  }
  const TItemGeometry G = Geometry(I, Row, (Result & CDRF_NEWFONT) ? DC : nullptr);
  if (!Alive() || (I = FItems.Find(Handle)) == None) return;

  PaintLines(DC, I, G);
  PaintButton(DC, I, G);
  if (!Alive() || (I = FItems.Find(Handle)) == None) return;
  // The state image index is bits 12 to 15 of State, and 0 means none.
  const UINT StateIndex = (FItems[I].State & TVIS_STATEIMAGEMASK) >> 12;
  if (FStateImages && StateIndex > 0)
    ImageList_Draw(FStateImages, int(StateIndex), DC, G.StateImage.Left, G.StateImage.Top, ILD_TRANSPARENT);
  if (FImages) {
    const int Image = ItemImage(I, Selected);
    if (!Alive() || (I = FItems.Find(Handle)) == None) return;
    // The overlay index is bits 8 to 11 of State; drop targets and cut items are drawn blended at
    // half strength.
    const UINT Overlay = (FItems[I].State & TVIS_OVERLAYMASK) >> 8;
    const bool Cut = FItems[I].State & TVIS_CUT;
    UINT Draw = ILD_TRANSPARENT | INDEXTOOVERLAYMASK(Overlay);
    if (Drop || Cut) Draw |= ILD_BLEND50;
    if (Image >= 0)
      ImageList_DrawEx(FImages, Image, DC, G.Image.Left, G.Image.Top, 0, 0, CLR_NONE,
                       Drop ? CLR_DEFAULT : BackColor(), Draw);
  }

  TRect Label = G.Label;
  // With full-row selection and no lines, the fill reaches the row's right edge, while the text
  // still starts at the label's left.
  if ((Style & TVS_FULLROWSELECT) && !(Style & TVS_HASLINES)) Label.Right = std::max(Label.Right, RowR.Right);
  FillColor(DC, Label, Back);
  SetTextColor(DC, Text);
  SetBkMode(DC, TRANSPARENT);
  TRect TextR = G.Label;
  TextR.Left += 2;
  // DT_NOPREFIX draws an ampersand as itself instead of underlining the next character.
  DrawText(DC, G.Text.data(), int(G.Text.size()), &TextR, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
  // The focus rectangle shows only on the caret item, while focused and while no edit is open;
  // DrawFocusRect draws with the DC's text and back colors, so both are first set back to the
  // window colors.
  if (I == FCaret && FFocused && !FEdit) {
    SetTextColor(DC, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(DC, GetSysColor(COLOR_WINDOW));
    DrawFocusRect(DC, &Label);
  }
  if (Result & CDRF_NOTIFYPOSTPAINT) CustomDraw(DC, CDDS_ITEMPOSTPAINT, RowR, I, ItemState, Text, Back);
  if (!Alive()) return;
  // Adding FScrollX gives content coordinates, so a label wider than any painted before widens the
  // scroll range.
  const int Right = G.Label.Right + FScrollX;
  if (Right > FMaxWidth) {
    FMaxWidth = Right;
    ScheduleScrollBars();
  }
}

// PaintLines draws a stub from the button center to the state image and a vertical line through
// the row, which stops at the middle for the first root and for a last sibling. It adds one line
// in each ancestor's column whose ancestor has a later sibling.
void TTreeViewCtl::PaintLines(HDC DC, TIndex I, const TItemGeometry& G) {
  const DWORD Style = DWORD(GetWindowLong(FWnd, GWL_STYLE));
  if (!(Style & TVS_HASLINES)) return;
  const bool RootColumn = (Style & TVS_LINESATROOT) != 0;
  const TTreeItems::TItem& Item = FItems[I];
  if (Item.Parent == None && !RootColumn) return;
  const int H = FItemHeight;
  const int X = G.ButtonCenter;
  const int Y = G.Row.Top + H / 2;
  // Dots sit on even content coordinates, so they join across rows and survive scrolling.
  const long long OriginY = (long long)FTopRow * H;
  // This aligns the 8-pixel dot pattern to content coordinates: with FScrollX = 13 the x origin is
  // (8 - 5) % 8 = 3, which is content x 16.
  SetBrushOrgEx(DC, int((8 - FScrollX % 8) % 8), int((8 - OriginY % 8) % 8), nullptr);
  SetTextColor(DC, GetSysColor(COLOR_GRAYTEXT));
  SetBkColor(DC, BackColor());
  HGDIOBJ Old = SelectObject(DC, FDotBrush);
  PatBlt(DC, X, Y, std::max(0, G.StateImage.Left - X), 1, PATCOPY);
  // Only the first root item has nothing above it to join, so its vertical line starts at the
  // row's middle.
  const int Top = (Item.Prev != None || Item.Parent != None) ? G.Row.Top : Y;
  const int Bottom = Item.Next != None ? G.Row.Bottom : Y + 1;
  PatBlt(DC, X, Top, 1, Bottom - Top, PATCOPY);
  int AX = X;
  for (TIndex P = Item.Parent; P != None; P = FItems[P].Parent) {
    AX -= FIndent;
    if (FItems[P].Parent == None && !RootColumn) break;
    if (FItems[P].Next != None) PatBlt(DC, AX, G.Row.Top, 1, H, PATCOPY);
  }
  SelectObject(DC, Old);
}

void TTreeViewCtl::PaintButton(HDC DC, TIndex I, const TItemGeometry& G) {
  const DWORD Style = DWORD(GetWindowLong(FWnd, GWL_STYLE));
  if (!(Style & TVS_HASBUTTONS)) return;
  const bool RootColumn = (Style & TVS_LINESATROOT) != 0;
  if (FItems[I].Parent == None && !RootColumn) return;
  const HTREEITEM Handle = HandleOf(I);
  // HasChildren is followed by the same alive and lookup check as the notifications.
  if (!HasChildren(I) || !Alive() || (I = FItems.Find(Handle)) == None) return;
  const int X = G.ButtonCenter;
  const int Y = G.Row.Top + FItemHeight / 2;
  // The box spans X - 4 to X + 5 with the right edge excluded, so it is 9 pixels wide and centered
  // on X; the vertical bar that turns the minus into a plus is added only when the item is
  // collapsed.
  const TRect Box{X - 4, Y - 4, X + 5, Y + 5};
  FillColor(DC, Box, BackColor());
  FrameRect(DC, &Box, GetSysColorBrush(COLOR_GRAYTEXT));
  const COLORREF Sign = GetSysColor(COLOR_WINDOWTEXT);
  FillColor(DC, {X - 2, Y, X + 3, Y + 1}, Sign);
  if (!FItems.Expanded(I)) FillColor(DC, {X, Y - 2, X + 1, Y + 3}, Sign);
}

}  // namespace zv::detail
