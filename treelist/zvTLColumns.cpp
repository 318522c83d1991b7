// Columns of the column-based tree list: assigned-or-default values, their place in the band layout,
// their sort state and their streaming as children of the tree list.

#include "platform/base/Filer.h"
#include "platform/base/Guards.h"
#include "treelist/zvTLControl.h"

namespace {
// Bits of FAssigned: a set bit means the matching value was set explicitly; a clear bit means its
// getter returns the default or the control's value.
constexpr uint8_t AssignedAlignment = 1, AssignedCaption = 2, AssignedReadOnly = 4, AssignedWidth = 8,
                  AssignedColor = 16, AssignedFont = 32;
}

TzvTreeListColumn::TzvTreeListColumn(TComponent* AOwner) : TComponent(AOwner) {}

TzvTreeListColumn::~TzvTreeListColumn() {
  // The font and the header glyph are created on first use, so either may still be null here.
  if (FFont) FFont->Free();
  if (FHeaderGlyph) FHeaderGlyph->Free();
}

void TzvTreeListColumn::BeforeDestruction() {
  if (FTreeList) {
    // Cell data is dropped only while the control lives on; when the control itself is being
    // destroyed its nodes go with it.
    if (!FTreeList->ComponentState().Contains(csDestroying) && !FTreeList->FTearingDown) {
      // The index is taken before RemoveColumn, after which GetIndex returns -1 because FTreeList
      // has been cleared.
      int Index = GetIndex();
      for (TzvTreeListNode* Root : FTreeList->RootNodes()) FTreeList->DeleteColumnData(Root, Index);
    }
    FTreeList->RemoveColumn(this);
  }
  TComponent::BeforeDestruction();
}

void TzvTreeListColumn::Publish(TPropertyList& L) {
  using C = TzvTreeListColumn;
  // The Stored predicates write a value only when it was assigned and differs from its default, so
  // unassigned values keep following their defaults after loading.
  L.Property("Alignment", &C::Alignment, &C::SetAlignment).Stored(&C::IsAlignmentStored);
  L.Property("Caption", &C::Caption, &C::SetCaption).Stored(&C::IsCaptionStored);
  L.Property("Color", &C::Color, &C::SetColor).Idents("TColor").Stored(&C::IsColorStored);
  L.Property("DisableCaption", &C::DisableCaption, &C::SetDisableCaption, false);
  L.Property("DisableCustomizing", &C::DisableCustomizing, &C::SetDisableCustomizing, false);
  L.Property("DisableDragging", &C::DisableDragging, &C::SetDisableDragging, false);
  L.Property("DisableEditor", &C::DisableEditor, &C::SetDisableEditor, false);
  L.Property("Font", &C::Font, &C::SetFont).Stored(&C::IsFontStored);
  L.Property("HeaderAlignment", &C::HeaderAlignment, &C::SetHeaderAlignment, taLeftJustify);
  L.Property("HeaderGlyph", &C::HeaderGlyph, &C::SetHeaderGlyph);
  L.Property("MinWidth", &C::MinWidth, &C::SetMinWidth, 20);
  L.Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Stored(&C::IsReadOnlyStored);
  L.Property("Sizing", &C::Sizing, &C::SetSizing, true);
  L.Property("Sorted", &C::Sorted, &C::SetSorted, csNone);
  L.Property("TabStop", &C::TabStop, &C::SetTabStop, true);
  L.Property("Visible", &C::Visible, &C::SetVisible, true);
  L.Property("Width", &C::Width, &C::SetWidth).Stored(&C::IsWidthStored);
  L.Property("BandIndex", &C::BandIndex, &C::SetBandIndex);
  L.Property("RowIndex", &C::RowIndex, &C::SetRowIndex);
  // ColIndex is derived from list order, band and row, so it is never written; the order of the
  // streamed children carries the list order.
  L.Property("ColIndex", &C::ColIndex, &C::SetColIndex).Stored(false);
  L.Property("HeaderMaxLineCount", &C::HeaderMaxLineCount, &C::SetHeaderMaxLineCount, 1);
  L.Property("OnCustomDrawCell", &C::OnCustomDrawCell);
  L.Property("OnCustomDrawColumnHeader", &C::OnCustomDrawColumnHeader);
}

void TzvTreeListColumn::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvTreeListColumn*>(Source);
  if (!Other) {
    TComponent::Assign(Source);
    return;
  }
  // The update scope around the whole copy brackets the many Changed calls the setters make.
  TCustomzvTreeListControl* Tree = FTreeList;
  TUpdateScope Update(Tree);
  // Starting from defaults means a value the source merely follows stays unassigned here too and
  // follows this column's own default.
  RestoreDefaults();
  if (Other->FAssigned & AssignedAlignment) SetAlignment(Other->FAlignment);
  if (Other->FAssigned & AssignedCaption) SetCaption(Other->FCaption);
  if (Other->FAssigned & AssignedReadOnly) SetReadOnly(Other->FReadOnly);
  if (Other->FAssigned & AssignedWidth) SetWidth(Other->FWidth);
  if (Other->FAssigned & AssignedColor) SetColor(Other->FColor);
  // Font() on the source returns its font object, which SetFont copies into this column's font and
  // marks as assigned.
  if (Other->FAssigned & AssignedFont) SetFont(Other->Font());
  SetDisableCaption(Other->FDisableCaption);
  SetDisableCustomizing(Other->FDisableCustomizing);
  SetDisableEditor(Other->FDisableEditor);
  SetHeaderAlignment(Other->FHeaderAlignment);
  // A source without a glyph leaves this column's glyph as it was.
  if (Other->FHeaderGlyph) SetHeaderGlyph(Other->FHeaderGlyph);
  SetMinWidth(Other->FMinWidth);
  SetSizing(Other->FSizing);
  SetSorted(Other->FSorted);
  SetVisible(Other->FVisible);
  SetTabStop(Other->FTabStop);
  // Band and row are set before ColIndex, since ColIndex is a position within that band and row.
  SetBandIndex(Other->FBandIndex);
  SetRowIndex(Other->RowIndex());
  SetColIndex(Other->ColIndex());
  SetHeaderMaxLineCount(Other->FHeaderMaxLineCount);
}

void TzvTreeListColumn::SetTreeList(TCustomzvTreeListControl* Value) {
  // AddColumn on the new control sets FTreeList; RemoveColumn on the old one clears it.
  if (FTreeList == Value) return;
  if (FTreeList) FTreeList->RemoveColumn(this);
  if (Value) Value->AddColumn(this);
}

void TzvTreeListColumn::Changed(bool AllColumns) {
  // Null tells the control the change touches all columns; passing this column also makes the
  // control re-apply its default width.
  if (FTreeList) FTreeList->ColumnChanged(AllColumns ? nullptr : this);
}

void TzvTreeListColumn::SyncFont() {
  // Nothing to sync until the font exists, and an assigned font keeps its own settings.
  if (!FFont || (FAssigned & AssignedFont)) return;
  // The flag keeps FontChanged from taking this copy for a user edit and marking the font
  // assigned; it is reset on both the normal and the exception path.
  FFontSyncing = true;
  try {
    if (FTreeList) {
      FFont->Assign(FTreeList->TCustomzvTreeList::Font());
      // The control font's handle is remembered so Font() can tell when the control's font has
      // changed since this copy.
      FFontSource = FTreeList->TCustomzvTreeList::Font()->Handle();
    }
  } catch (...) {
    FFontSyncing = false;
    throw;
  }
  FFontSyncing = false;
}

void TzvTreeListColumn::ApplyDefaultWidth() {
  // Example: a default width of 40 with a MinWidth of 50 gives 50; an assigned width is left
  // alone.
  if (!(FAssigned & AssignedWidth)) FWidth = std::max(GetDefaultWidth(), FMinWidth);
}

int TzvTreeListColumn::GetSortedOrder() const {
  return FTreeList ? FTreeList->SortedColumnListIndex(this) : -1;
}

void TzvTreeListColumn::DrawCellBorders(HDC DC, TRect& Rect, bool LeftLine, bool RightLine, HBRUSH Brush) {
  // Draws one-pixel lines and shrinks Rect to what lies between them: a 0,0,100,20 rect with both
  // side lines becomes 1,1,99,19.
  TRect Line{Rect.Left, Rect.Top, Rect.Right, Rect.Top + 1};
  FillRect(DC, &Line, Brush);
  Line = {Rect.Left, Rect.Bottom - 1, Rect.Right, Rect.Bottom};
  FillRect(DC, &Line, Brush);
  // Top and bottom shrink before the side lines are drawn, so those run only between the
  // horizontal ones.
  ++Rect.Top;
  --Rect.Bottom;
  if (LeftLine) {
    Line = {Rect.Left, Rect.Top, Rect.Left + 1, Rect.Bottom};
    FillRect(DC, &Line, Brush);
    ++Rect.Left;
  }
  if (RightLine) {
    Line = {Rect.Right - 1, Rect.Top, Rect.Right, Rect.Bottom};
    FillRect(DC, &Line, Brush);
    --Rect.Right;
  }
}

void TzvTreeListColumn::DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode,
                                         bool ASelected, bool AFocused, bool ANewItemRow, bool FirstColumn,
                                         bool LastColumn, HBRUSH Brush, std::string& AText, TColor& AColor,
                                         TFont* AFont, TAlignment& AAlignment, bool& ADone) {
  (void)FirstColumn, (void)LastColumn, (void)Brush;
  // The column is passed both as sender and as column; FirstColumn, LastColumn and Brush are not
  // forwarded.
  if (OnCustomDrawCell)
    OnCustomDrawCell(this, ACanvas, ARect, ANode, this, ASelected, AFocused, ANewItemRow, AText, AColor, AFont,
                     AAlignment, ADone);
}

TClass TzvTreeListColumn::GetEditorClass() { return TzvInplaceTextEdit::StaticClass(); }

int TzvTreeListColumn::GetIndex() const {
  if (!FTreeList) return -1;
  const auto& L = FTreeList->FColumns;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : int(It - L.begin());
}

void TzvTreeListColumn::SetIndex(int Value) {
  int Old = GetIndex();
  if (Old < 0) return;
  auto& L = FTreeList->FColumns;
  // The target is clamped into the list, which holds at least this column.
  Value = std::clamp(Value, 0, int(L.size()) - 1);
  if (Value == Old) return;
  // Node texts are moved first, while Old still names this column's slot, so each node's cell text
  // follows the column.
  FTreeList->MoveNodeTexts(Old, Value);
  // Example: with five columns, moving index 1 to 3 removes it, then inserts it at 3 of the
  // shortened list, so the former columns 2 and 3 each move down one.
  L.erase(L.begin() + Old);
  L.insert(L.begin() + Value, this);
  Changed(true);
}

int TzvTreeListColumn::GetTextWidth(TCanvas* Canvas, const std::string& Text) { return Canvas->TextWidth(Text); }

void TzvTreeListColumn::GetDisplayText(TzvTreeListNode* Node, const Variant& Value, std::string& Text) {
  (void)Node;
  Text = Value.AsString();
}

void TzvTreeListColumn::RestoreDefaults() {
  // Clearing every assigned bit first makes SyncFont copy the control's font again and returns the
  // other getters to their defaults.
  FAssigned = 0;
  SyncFont();
  FWidth = GetDefaultWidth();
  FDisableEditor = FDisableCaption = FDisableCustomizing = false;
  FHeaderAlignment = taLeftJustify;
  FMinWidth = 20;
  FSizing = true;
  // Stored only: dropping the column from the sorted list would reorder the remaining sort priority.
  FSorted = csNone;
  FTabStop = true;
}

// ---- values that follow a default until assigned ----

TAlignment TzvTreeListColumn::Alignment() { return FAssigned & AssignedAlignment ? FAlignment : GetDefaultAlignment(); }

void TzvTreeListColumn::SetAlignment(TAlignment Value) {
  // Setting a value while unassigned always goes through, so assigning a value equal to the
  // default still marks it assigned.
  if ((FAssigned & AssignedAlignment) && FAlignment == Value) return;
  FAlignment = Value;
  SetAssigned(AssignedAlignment);
  Changed(false);
}

std::string TzvTreeListColumn::Caption() { return FAssigned & AssignedCaption ? FCaption : GetDefaultCaption(); }

void TzvTreeListColumn::SetCaption(const std::string& Value) {
  if ((FAssigned & AssignedCaption) && FCaption == Value) return;
  FCaption = Value;
  SetAssigned(AssignedCaption);
  // An unassigned width is recomputed from GetDefaultWidth after the caption changes.
  ApplyDefaultWidth();
  Changed(false);
}

bool TzvTreeListColumn::IsCaptionStored() const {
  // The const_cast lets this const check call the non-const GetDefaultCaption.
  return (FAssigned & AssignedCaption) && FCaption != const_cast<TzvTreeListColumn*>(this)->GetDefaultCaption();
}

TColor TzvTreeListColumn::Color() {
  if (FAssigned & AssignedColor) return FColor;
  // An unassigned color follows the control's color; a detached column reports clWindow.
  return FTreeList ? FTreeList->TCustomzvTreeList::Color() : clWindow;
}

void TzvTreeListColumn::SetColor(TColor Value) {
  if ((FAssigned & AssignedColor) && FColor == Value) return;
  FColor = Value;
  SetAssigned(AssignedColor);
  Changed(false);
}

bool TzvTreeListColumn::IsColorStored() const {
  // An assigned color equal to the control's color is not written; a detached column writes any
  // assigned color.
  return (FAssigned & AssignedColor) && !(FTreeList && FColor == FTreeList->TCustomzvTreeList::Color());
}

bool TzvTreeListColumn::ReadOnly() {
  bool Own = FAssigned & AssignedReadOnly ? FReadOnly : GetDefaultReadOnly();
  // The control's edit read-only state wins over a column that is not read-only itself.
  return Own || (FTreeList && FTreeList->IsEditReadOnly());
}

void TzvTreeListColumn::SetReadOnly(bool Value) {
  if ((FAssigned & AssignedReadOnly) && FReadOnly == Value) return;
  FReadOnly = Value;
  SetAssigned(AssignedReadOnly);
  Changed(false);
}

bool TzvTreeListColumn::IsReadOnlyStored() const {
  return (FAssigned & AssignedReadOnly) && FReadOnly != const_cast<TzvTreeListColumn*>(this)->GetDefaultReadOnly();
}

TFont* TzvTreeListColumn::Font() {
  if (!FFont) {
    // A new font starts with no known source, so SyncFont copies the control's font at once; the
    // change handler is hooked up after that copy.
    FFont = New<TFont>();
    FFontSource = nullptr;
    SyncFont();
    FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  } else if (!(FAssigned & AssignedFont) && FTreeList &&
             FTreeList->TCustomzvTreeList::Font()->Handle() != FFontSource) {
    // An unassigned font is refreshed on read whenever the control's font handle differs from the
    // one last copied.
    SyncFont();
  }
  return FFont;
}

void TzvTreeListColumn::SetFont(TFont* Value) {
  // Font() makes sure the font exists before it is overwritten.
  TFont* Own = Font();
  // The flag silences FontChanged during the copy; the assigned bit and a single Changed(true)
  // follow explicitly.
  FFontSyncing = true;
  try {
    Own->Assign(Value);
  } catch (...) {
    FFontSyncing = false;
    throw;
  }
  FFontSyncing = false;
  SetAssigned(AssignedFont);
  Changed(true);
}

void TzvTreeListColumn::FontChanged(TObject* Sender) {
  (void)Sender;
  // Changes caused by syncing or by SetFont are ignored; any other change to the font object marks
  // it assigned.
  if (FFontSyncing) return;
  SetAssigned(AssignedFont);
  Changed(true);
}

void TzvTreeListColumn::SetWidth(int Value) {
  Value = std::max(Value, FMinWidth);
  // A value equal to the default while unassigned is stored without setting the bit: with a
  // default of 80, SetWidth(80) keeps following the default, while SetWidth(100) assigns 100.
  if ((FAssigned & AssignedWidth) || Value != GetDefaultWidth()) {
    if ((FAssigned & AssignedWidth) && FWidth == Value) return;
    FWidth = Value;
    SetAssigned(AssignedWidth);
    Changed(false);
  } else if (FWidth != Value) {
    FWidth = Value;
    Changed(false);
  }
}

void TzvTreeListColumn::SetMinWidth(int Value) {
  Value = std::max(Value, 0);
  if (FMinWidth == Value) return;
  FMinWidth = Value;
  // Re-applies the width so a raised minimum lifts it; if that moves an unassigned width away from
  // its default, the width becomes assigned.
  SetWidth(FWidth);
}

void TzvTreeListColumn::SetDisableCaption(bool Value) {
  if (FDisableCaption == Value) return;
  FDisableCaption = Value;
  Changed(true);
}

void TzvTreeListColumn::SetDisableCustomizing(bool Value) {
  if (FDisableCustomizing == Value) return;
  FDisableCustomizing = Value;
  Changed(true);
}

void TzvTreeListColumn::SetHeaderAlignment(TAlignment Value) {
  if (FHeaderAlignment == Value) return;
  FHeaderAlignment = Value;
  Changed(true);
}

void TzvTreeListColumn::SetHeaderMaxLineCount(int Value) {
  // Negative counts become 0.
  Value = std::max(Value, 0);
  if (FHeaderMaxLineCount == Value) return;
  FHeaderMaxLineCount = Value;
  Changed(true);
}

TBitmap* TzvTreeListColumn::HeaderGlyph() {
  // Created on first read, so reading the property never returns null.
  if (!FHeaderGlyph) FHeaderGlyph = New<TBitmap>();
  return FHeaderGlyph;
}

void TzvTreeListColumn::SetHeaderGlyph(TBitmap* Value) {
  // Null frees the glyph; any other bitmap is copied into this column's own glyph rather than
  // shared.
  if (!Value) {
    if (!FHeaderGlyph) return;
    FHeaderGlyph->Free();
    FHeaderGlyph = nullptr;
  } else if (Value != FHeaderGlyph) {
    HeaderGlyph()->Assign(Value);
  }
  // Changed(true) runs even when Value is this column's own glyph.
  Changed(true);
}

void TzvTreeListColumn::SetSizing(bool Value) {
  if (FSizing == Value) return;
  FSizing = Value;
  Changed(false);
}

void TzvTreeListColumn::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed(false);
}

void TzvTreeListColumn::SetSorted(TzvTreeListColumnSort Value) {
  if (FSorted == Value) return;
  // A detached or loading column only stores the state; Loaded rebuilds the sorted list from the
  // stored values.
  if (!FTreeList || FTreeList->ComponentState().Contains(csLoading)) {
    FSorted = Value;
    Changed(false);
    return;
  }
  TCustomzvTreeListControl* Tree = FTreeList;
  // Turning sorting on is bracketed by ColumnSortChanging and ColumnSortChanged, and the latter
  // adds the column to the sorted list.
  if (Value != csNone) {
    TUpdateScope Update(Tree);
    Tree->ColumnSortChanging(this);
    FSorted = Value;
    Tree->ColumnSortChanged(this);
    return;
  }
  // Turning it off removes the column from the sorted list inside a sort update, so SortingChanged
  // fires when the outermost EndSortUpdate runs; the catch closes the update on failure too.
  Tree->BeginSortUpdate();
  try {
    FSorted = csNone;
    std::erase(Tree->FSortedColumns, this);
    Changed(false);
  } catch (...) {
    Tree->EndSortUpdate();
    throw;
  }
  Tree->EndSortUpdate();
}

// ---- place in the band layout ----

void TzvTreeListColumn::SetBandIndex(int Value) {
  Value = std::max(Value, -1);
  // -1 means no band; an attached column is also held to the last band: with three bands, 7
  // becomes 2, and with no bands any value becomes -1.
  if (FTreeList) Value = std::min(Value, FTreeList->Bands()->Count() - 1);
  if (FBandIndex == Value) return;
  FBandIndex = Value;
  Changed(false);
}

int TzvTreeListColumn::RowIndex() const {
  if (!FTreeList) return FRowIndex;
  // FWantedRow is the row asked for; reading clamps it to the panel's rows, so a wish for row 4
  // shows as row 1 under two panel rows while the wish itself stays stored.
  return std::clamp(FWantedRow, 0, std::max(FTreeList->HeaderPanelRowCount() - 1, 0));
}

void TzvTreeListColumn::SetRowIndex(int Value) {
  Value = std::max(Value, 0);
  // An attached column is also held below the panel's row count.
  if (FTreeList) Value = std::min(Value, FTreeList->HeaderPanelRowCount() - 1);
  // Compares with the effective row, not the stored one.
  if (Value == RowIndex()) return;
  FRowIndex = FWantedRow = Value;
  Changed(false);
}

int TzvTreeListColumn::ColIndex() const {
  if (!FTreeList) return -1;
  // Position counts the visible columns of the same band and row that come before this one in the
  // column list.
  int Row = RowIndex(), Position = 0;
  for (TzvTreeListColumn* C : FTreeList->FColumns) {
    if (C == this && FVisible) return Position;
    if (C->FVisible && C->FBandIndex == FBandIndex && C->RowIndex() == Row) ++Position;
  }
  // A hidden column never meets the first test, so it gets the number of matching visible columns
  // minus one, -1 when there are none.
  return Position - 1;
}

void TzvTreeListColumn::SetColIndex(int Value) {
  // Needs a band; asking for the current position does nothing.
  if (!FTreeList || FBandIndex < 0 || Value == ColIndex()) return;
  TzvTreeListBands* Bands = FTreeList->Bands();
  if (FBandIndex >= Bands->Count()) return;
  TzvTreeListBand* Band = Bands->Items(FBandIndex);
  int Count = Band->GetRowColumnCount(RowIndex());
  if (Count <= 0) return;
  // Example: a row holding A, B, C (positions 0 to 2) with a target of 7 clamps to 2 and puts the
  // column after C's list index; a smaller target takes the list index of the column now at that
  // position.
  Value = std::clamp(Value, 0, Count - 1);
  TzvTreeListColumn* At = Band->GetRowColumn(RowIndex(), Value);
  if (!At) return;
  SetIndex(Value == Count - 1 ? At->GetIndex() + 1 : At->GetIndex());
}

// ---- streaming ----

void TzvTreeListColumn::SetName(const TComponentName& Value) {
  TComponent::SetName(Value);
  // Listeners hear of each rename once the base rename has succeeded.
  if (OnNameChanged) OnNameChanged(this);
}

TComponent* TzvTreeListColumn::GetParentComponent() const { return FTreeList; }

void TzvTreeListColumn::SetParentComponent(TComponent* Value) {
  // While loading, ReadState attaches the column instead.
  if (ComponentState().Contains(csLoading)) return;
  if (!Value) {
    SetTreeList(nullptr);
    return;
  }
  auto* Tree = dynamic_cast<TCustomzvTreeListControl*>(Value);
  // Only a tree-list control can be a column's parent.
  if (!Tree) throw EInvalidCast("Invalid class typecast");
  SetTreeList(Tree);
}

void TzvTreeListColumn::ReadState(TReader* Reader) {
  TComponent::ReadState(Reader);
  // Attaches to the reader's parent once the column's own properties are read, when that parent is
  // a tree list.
  if (auto* Tree = dynamic_cast<TCustomzvTreeListControl*>(Reader->Parent())) SetTreeList(Tree);
}

void TzvTreeListColumn::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // The sort order is written only when it matters: multi-sort with more than one sorted column,
  // and this column sorted.
  bool WriteOrder = FTreeList && FTreeList->IsMultiSort() && FTreeList->GetSortedColumnCount() > 1 &&
                    FSorted != csNone;
  // The order read back is kept in FLoadedSortOrder, which RebuildSortedColumns uses to order the
  // list after loading.
  Filer->DefineProperty(
      "SortedOrder", [this](TReader* R) { FLoadedSortOrder = R->ReadInteger(); },
      [this](TWriter* W) { W->WriteInteger(GetSortedOrder()); }, WriteOrder);
  // A negative stored row reads as 0, and row 0 is not written at all.
  Filer->DefineProperty(
      "StoredRowIndex", [this](TReader* R) { FWantedRow = std::max(R->ReadInteger(), 0); },
      [this](TWriter* W) { W->WriteInteger(FWantedRow); }, FWantedRow != 0);
}

// ---- mask column and its editor ----

void TzvTreeListMaskColumn::Publish(TPropertyList& L) {
  L.Property("EditMask", &TzvTreeListMaskColumn::EditMask, &TzvTreeListMaskColumn::SetEditMask);
}

void TzvTreeListMaskColumn::Assign(TPersistent* Source) {
  TCustomzvTreeListControl* Tree = TreeList();
  TUpdateScope Update(Tree);
  // The base Assign calls RestoreDefaults, which clears the mask, so the mask is copied after it.
  TzvTreeListColumn::Assign(Source);
  // A plain column as source leaves the mask cleared.
  if (auto* Other = dynamic_cast<TzvTreeListMaskColumn*>(Source)) FEditMask = Other->FEditMask;
}

TClass TzvTreeListMaskColumn::GetEditorClass() { return TzvInplaceTreeListMaskEdit::StaticClass(); }

void TzvTreeListMaskColumn::RestoreDefaults() {
  TzvTreeListColumn::RestoreDefaults();
  FEditMask.clear();
}

void TzvInplaceTreeListMaskEdit::GetEditMask(std::string& Mask) {
  TzvInplaceMaskEdit::GetEditMask(Mask);
  auto* Tree = dynamic_cast<TCustomzvTreeListControl*>(Container());
  if (!Tree) return;
  int Visible = Tree->EditingColumn();
  // The editing column is a visible index and is mapped to an absolute one before lookup; an empty
  // column mask keeps the base mask.
  if (Visible < 0) return;
  int Absolute = Tree->GetAbsoluteColumnIndex(Visible);
  if (Absolute < 0 || Absolute >= Tree->ColumnCount()) return;
  if (auto* Column = dynamic_cast<TzvTreeListMaskColumn*>(Tree->Columns(Absolute)))
    if (!Column->EditMask().empty()) Mask = Column->EditMask();
}
