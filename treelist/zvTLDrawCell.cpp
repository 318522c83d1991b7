// Drawing one cell or one preview: texts and colours from the engine's queries, offered to the
// custom-draw hooks first; the incremental-search match and the cell's focus mark on top.

#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "treelist/zvTLPaint.h"

namespace {
// Puts the canvas font into the context again after it was changed (by us or by a handler).
void SelectCanvasFont(TCanvas* Canvas) {
  HDC DC = Canvas->Handle();
  SelectObject(DC, Canvas->Font()->Handle());
  SetTextColor(DC, ColorToRGB(Canvas->Font()->Color()));
}
}  // namespace

void TCustomzvTreeList::DrawCell(TCanvas* Canvas, const TRect& CellRect, TBitmap* Bitmap, TzvTreeListNode* Node,
                                 int ColumnIndex, int FooterIndex, bool Selected, bool Focused, TColor Color,
                                 HBRUSH Brush, bool MultiLine, int CellKind, bool FirstColumn, bool LastColumn) {
  // A column that paints a button at the cell's end narrows this for the text that follows.
  TRect Rect = CellRect;
  if (Node) BeginReadNode(Node);
  TScopeExit End([this, Node] {
    if (Node) EndReadNode(Node);
  });
  std::string Text;
  TAlignment Alignment = taLeftJustify;
  switch (CellKind) {
    case 1:
      Text = GetFooterCellText(Node, ColumnIndex, FooterIndex);
      Alignment = GetFooterCellAlignment(Node, ColumnIndex, FooterIndex);
      break;
    case 2:
      Text = GetNewItemRowText(ColumnIndex);
      Alignment = GetCellAlignment(Node, ColumnIndex);
      break;
    default:
      Text = GetCellText(Node, ColumnIndex);
      Alignment = GetCellAlignment(Node, ColumnIndex);
      break;
  }
  const bool ColumnFont = (CellKind == 0 || CellKind == 2) && IsColumnFontAssigned(ColumnIndex);
  const bool CustomDraw =
      CellKind == 1 ? IsCustomDrawFooter(Node, ColumnIndex, FooterIndex) : IsCustomDrawCell(Node, ColumnIndex);
  TColor CellColor = Color;
  bool Done = false;
  HDC DC = Canvas->Handle();
  bool FontSaved = false;
  TFont* CanvasFont = Canvas->Font();
  auto SaveFont = [&] {
    CanvasFont->SetColor(TColor(GetTextColor(DC)));
    FWorkFont->Assign(CanvasFont);
    FontSaved = true;
  };
  const COLORREF OldBk = GetBkColor(DC);
  bool ColorChanged = false;
  // The font and the background colour go back on every path, a failing handler's included.
  TScopeExit Restore([&] {
    if (FontSaved) {
      CanvasFont->Assign(FWorkFont);
      SelectCanvasFont(Canvas);
    }
    if (ColorChanged) SetBkColor(Canvas->Handle(), OldBk);
  });
  if (CustomDraw || ColumnFont) {
    SaveFont();
    if (ColumnFont) {
      CanvasFont->Assign(GetColumnFont(ColumnIndex));
      // A selected cell keeps the selection's text colour.
      if (Selected) CanvasFont->SetColor(FWorkFont->Color());
    }
    SelectCanvasFont(Canvas);
  }
  if (CellKind == 1)
    DoCustomDrawFooter(Canvas, Rect, Node, ColumnIndex, FooterIndex, Text, CellColor, CanvasFont, Alignment, Done);
  else
    DoCustomDrawCell(Canvas, Rect, Node, ColumnIndex, Selected, Focused, CellKind == 2, FirstColumn, LastColumn,
                     Brush, Text, CellColor, CanvasFont, Alignment, Done);
  if (Done) return;
  if (CustomDraw) SelectCanvasFont(Canvas);
  DC = Canvas->Handle();
  if (ColorToRGB(CellColor) != ColorToRGB(Color)) {
    Canvas->Brush()->SetColor(CellColor);
    Brush = Canvas->Brush()->Handle();
    SetBkColor(DC, ColorToRGB(CellColor));
    ColorChanged = true;
  }
  DrawCellTextFast(DC, Rect, Brush, ColorToRGB(CellColor), Bitmap, Text, -1, MultiLine, IsDrawEndEllipsis(),
                   Alignment, IsUseBitmap(), CellKind != 1 && IsInvertSelect(), false);
  if (Focused && FSearching && CellKind == 0 && ColumnIndex == FSearchColumn && !FSearchText.empty()) {
    const COLORREF FontColor = GetTextColor(DC);
    if (!FontSaved) {
      // Saving touches the font's colour, which makes its handle anew: select it again before drawing, or the
      // match would be drawn in the device context's fallback font.
      SaveFont();
      SelectCanvasFont(Canvas);
      DC = Canvas->Handle();
    }
    const COLORREF Back = FAutoSearchColor == clNone ? ColorToRGB(CellColor) ^ 0xFFFFFFu : ColorToRGB(FAutoSearchColor);
    const COLORREF Fore = FAutoSearchTextColor == clNone ? FontColor ^ 0xFFFFFFu : ColorToRGB(FAutoSearchTextColor);
    const COLORREF SavedBk = SetBkColor(DC, Back);
    SetTextColor(DC, Fore);
    DrawCellTextFast(DC, Rect, Brush, Back, Bitmap, Text, int(Utf8Length(FSearchText)), MultiLine,
                     IsDrawEndEllipsis(), Alignment, IsUseBitmap(), IsInvertSelect(), true);
    SetBkColor(DC, SavedBk);
    SetTextColor(DC, FontColor);
  }
  // The cell's own focus mark belongs to cell mode; the row modes mark the whole row instead.
  if (CellKind == 0 && !IsRowSelect() && !IsInvertSelect() && Node && Node == FFocusedNode &&
      ColumnIndex == GetFocusedAbsoluteIndex() && !IsNewItemRowActive()) {
    TRect M = Rect;
    InflateRect(&M, -1, -1);
    DrawFocusMarkByRule(DC, M);
  }
}

void TCustomzvTreeList::DrawPreview(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap, TzvTreeListNode* Node,
                                    TColor Color, TColor TextColor, HBRUSH Brush, bool Selected) {
  std::string Text = GetPreviewText(Node);
  if (ColorToRGB(Color) != ColorToRGB(FHighlightColor)) TextColor = FPreviewFont->Color();
  TFont* CanvasFont = Canvas->Font();
  FWorkFont->Assign(CanvasFont);
  CanvasFont->Assign(FPreviewFont);
  HDC DC = Canvas->Handle();
  const COLORREF OldBk = GetBkColor(DC);
  TColor CellColor = Color;
  bool ColorChanged = false;
  TScopeExit Restore([&] {
    CanvasFont->Assign(FWorkFont);
    SelectCanvasFont(Canvas);
    if (ColorChanged) SetBkColor(Canvas->Handle(), OldBk);
  });
  bool Done = false;
  DoCustomDrawPreview(Canvas, Rect, Node, Selected, Text, CellColor, TextColor, CanvasFont, Done);
  if (Done) return;
  DC = Canvas->Handle();
  if (ColorToRGB(CellColor) != ColorToRGB(Color)) {
    Canvas->Brush()->SetColor(CellColor);
    Brush = Canvas->Brush()->Handle();
    SetBkColor(DC, ColorToRGB(CellColor));
    ColorChanged = true;
  }
  DrawPreviewText(DC, Rect, Brush, FIndentDesc, Text, TextColor, CanvasFont, Bitmap, IsUseBitmap());
}
