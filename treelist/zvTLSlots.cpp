// The engine's answers to the cell, drag, editing and custom-draw queries: a tree list without bands or
// columns. Descendants answer them from their bands and columns.

#include "editors/zvEditor.h"
#include "platform/win/Input.h"
#include "treelist/zvTL.h"

// Footer alignment defers to this result.
TAlignment TCustomzvTreeList::GetCellAlignment(TzvTreeListNode*, int) { return taLeftJustify; }

// GetNodeDragText passes this empty text on.
std::string TCustomzvTreeList::GetCellText(TzvTreeListNode*, int) { return {}; }

int TCustomzvTreeList::GetColumnRowHeight(TCanvas* Canvas, int ColumnIndex) {
  // A column without its own font reports 0 and so adds nothing to GetMaxColumnRowHeight.
  if (!IsColumnFontAssigned(ColumnIndex)) return 0;
  // The canvas keeps this font after the call. "Wg" measures the height with both a tall letter
  // and a descender, and 3 is added to it.
  Canvas->Font()->Assign(GetColumnFont(ColumnIndex));
  return Canvas->TextHeight("Wg") + 3;
}

uint8_t TCustomzvTreeList::GetIndicatorKind(TzvTreeListNode*, bool) { return 0; }

bool TCustomzvTreeList::DoCalcRowLineHeight(TzvTreeListNode*, int, const std::string&, int, int, int, bool, bool,
                                            int&, int&) {
  // False means no line height was worked out; the output parameters are left untouched.
  return false;
}

int TCustomzvTreeList::GetMaxColumnRowHeight(TCanvas* Canvas) {
  int Result = 0;
  // Takes the largest height over the shown columns, and is 0 when none of them has its own font.
  for (int C = 0, N = GetTotalColumnCount(); C < N; ++C)
    if (IsColumnShown(C)) Result = std::max(Result, GetColumnRowHeight(Canvas, C));
  return Result;
}

TAlignment TCustomzvTreeList::GetFooterCellAlignment(TzvTreeListNode* Node, int ColumnIndex, int) {
  // The footer cell uses the same alignment as the column's cell; the third argument is ignored.
  return GetCellAlignment(Node, ColumnIndex);
}

std::string TCustomzvTreeList::GetFooterCellText(TzvTreeListNode*, int, int) { return {}; }

bool TCustomzvTreeList::HasRowFooterCell(TzvTreeListNode*, int, int) { return false; }

void TCustomzvTreeList::ScaleHiddenColumns(int, int, int) {}

// ---- drag and drop ----

void TCustomzvTreeList::GetNodeDragText(TzvTreeListNode* Node, int ColumnIndex, std::string& Text) {
  // A descendant that overrides GetCellText changes the drag text too.
  Text = GetCellText(Node, ColumnIndex);
}

void TCustomzvTreeList::DoDragOverBand(TPoint, int, bool&) {}

void TCustomzvTreeList::DoDragEndBand(TPoint, int, int, int&, bool&) {}

void TCustomzvTreeList::DoDragOverHeader(TPoint, int, bool&) {}

void TCustomzvTreeList::DoDragEndHeader(TPoint, int, TzvHeaderPosInfo&, bool&) {}

void TCustomzvTreeList::MoveHeader(int, int, int, int) {}

void TCustomzvTreeList::ShowHeader(int, int, int, int) {}

void TCustomzvTreeList::DoBeginDragNode(TzvTreeListNode* Node) {
  if (OnBeginDragNode) OnBeginDragNode(this, Node);
}

// ---- rows ----

bool TCustomzvTreeList::IsLastNode(TzvTreeListNode* Node) { return Node && Node == GetLastVisibleNode(); }

void TCustomzvTreeList::GetVertScrollInfo(int& Min, int& Max, int& Pos, int& Page, UINT& Mask) {
  (void)Mask;
  Min = 0;
  Page = FPageRowCount;
  int Count = GetVisibleNodeCount();
  // For example, with Page 10 and 25 visible rows Max is 24. With 8 rows everything fits, Max is 0
  // and there is no scroll range.
  Max = Page < Count ? Count - 1 : 0;
  Pos = TopVisibleIndex();
}

// ---- editing ----

bool TCustomzvTreeList::CanShowEditor() {
  // The editor may show only in the editing state, outside design time, with no lock held and a
  // window handle allocated.
  return FState == tlsEditing && !ComponentState().Contains(csDesigning) && FLockCount == 0 && HandleAllocated();
}

// The column index is ignored, and a text editor is created for every column.
TzvInplaceEdit* TCustomzvTreeList::CreateEditor(int) { return New<TzvInplaceTextEdit>(this); }

void TCustomzvTreeList::GetEditorText(std::string& Text) {
  // Outside editing, or with no editor, the text comes back empty.
  if (FState == tlsEditing && FInplaceEditor)
    FInplaceEditor->GetEditValue(Text);
  else
    Text.clear();
}

void TCustomzvTreeList::SetEditorText(const std::string& Text) {
  if (FState == tlsEditing && FInplaceEditor) FInplaceEditor->SetEditValue(Text);
}

// The text is discarded, and only DoEdited is notified.
void TCustomzvTreeList::ApplyEditText(TzvTreeListNode* Node, int, const std::string&) { DoEdited(Node); }

// GetKeyState is negative while Ctrl is down, so Ctrl+Tab is not wanted even when tloTabs is set.
bool TCustomzvTreeList::IsTabKeyWanted() { return (FTLOptions & tloTabs) && GetKeyState(VK_CONTROL) >= 0; }

// ---- custom draw ----

bool TCustomzvTreeList::IsCustomDrawFooter(TzvTreeListNode*, int, int) { return false; }

void TCustomzvTreeList::DoCustomDrawBand(int, TCanvas*, const TRect&, const TRect&, std::string&, TColor&, TFont*,
                                         TAlignment&, bool&) {}

void TCustomzvTreeList::DoCustomDrawCell(TCanvas*, TRect&, TzvTreeListNode*, int, bool, bool, bool, bool,
                                         bool, HBRUSH, std::string&, TColor&, TFont*, TAlignment&, bool&) {}

void TCustomzvTreeList::DoCustomDrawFooter(TCanvas*, const TRect&, TzvTreeListNode*, int, int, std::string&,
                                           TColor&, TFont*, TAlignment&, bool&) {}

void TCustomzvTreeList::DoCustomDrawHeader(int, TCanvas*, const TRect&, const TRect&, std::string&, TColor&, TFont*,
                                           TAlignment&, TzvTreeListColumnSort&, bool&) {}

void TCustomzvTreeList::DoCustomDrawPreview(TCanvas*, const TRect&, TzvTreeListNode*, bool, std::string&, TColor&,
                                            TColor&, TFont*, bool&) {}

void TCustomzvTreeList::DrawTopPanel(TCanvas*, const TRect&, HBRUSH) {}
