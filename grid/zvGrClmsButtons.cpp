// The button column, the drop-down column base of every drop-down kind, and the lookup and pick columns,
// with their editors.

#include "grid/zvGrClms.h"

#include "platform/base/Guards.h"
#include "platform/gdi/Classic.h"
#include "platform/win/System.h"

namespace {

// The rule both button kinds share: a button shows only with the grid's show-always option, on the
// focused row or everywhere with sbAlways.
bool ButtonVisible(TzvDBTreeListColumn* Column, TzvShowButtonStyle Style, TzvTreeListNode* Node) {
  // The control owning the column supplies both the show-always option and the focused node; a
  // column with no control never shows a button.
  TCustomzvTreeListControl* Tree = Column->TreeList();
  if (Style == sbNone || !Tree || !Tree->IsShowButtonAlways()) return false;
  // With the option on, any style but sbNone shows on the focused row, and only sbAlways also
  // shows on every other row. For example, sbDefault on an unfocused row gives false.
  return Node == Tree->FocusedNode() || Style == sbAlways;
}

// The editor rectangle of the focused cell, cut to its button unless Whole.
bool EditButtonHit(TzvDBTreeListColumn* Column, TzvShowButtonStyle Style, bool Whole, int X, int Y, bool Focused) {
  TCustomzvTreeListControl* Tree = Column->TreeList();
  if (!Tree) return false;
  TRect R;
  // The rectangle comes from the focused node and the control's focused column, not from Column
  // itself.
  Tree->GetEditorRect(Tree->FocusedNode(), Tree->FocusedColumn(), R);
  // Only the right strip, as wide as a vertical scroll bar, counts as the button. For example,
  // with R spanning 100 to 150 and a 17-pixel bar, Left becomes 133. The max keeps a cell narrower
  // than the bar whole, so 100 to 110 stays 100 to 110.
  if (!Whole) R.Left = std::max(R.Left, R.Right - GetSystemMetrics(SM_CXVSCROLL));
  TPoint P{X, Y};
  // A point outside the rectangle, a column whose editor is disabled, or the sbNone style never
  // counts as a hit.
  if (!PtInRect(&R, P) || Column->DisableEditor() || Style == sbNone) return false;
  // sbAlways hits whatever Focused says; every other style needs Focused to be true.
  return Style == sbAlways || Focused;
}

// The button's rectangle at the cell's right end filled with the cell brush, framed under invert-select.
TRect PaintButtonBackground(TzvDBTreeListColumn* Column, HDC DC, const TRect& Cell, int Width, bool LastColumn,
                            HBRUSH Brush) {
  // The button rectangle spans the cell's full height and lies flush with its right edge.
  TRect Button{Cell.Right - Width, Cell.Top, Cell.Right, Cell.Bottom};
  // The button area is filled with the cell brush first, so the cell's own background shows around
  // the button face drawn over it.
  FillRect(DC, &Button, Brush);
  if (Column->TreeList()->IsInvertSelect()) TzvTreeListColumn::DrawCellBorders(DC, Button, false, LastColumn, Brush);
  // The rectangle is returned so the caller can draw the button face inside it.
  return Button;
}

}  // namespace

// ==== the button column ====

TzvDBTreeListButtonColumn::TzvDBTreeListButtonColumn(TComponent* AOwner) : TzvDBTreeListColumn(AOwner) {
  // The column owns the glyph bitmap, and the destructor frees it.
  FGlyph = New<TBitmap>();
}

TzvDBTreeListButtonColumn::~TzvDBTreeListButtonColumn() { FreeAndNil(FGlyph); }

// Each published default here matches the value RestoreDefaults sets, so a column left at its
// defaults writes none of these properties.
void TzvDBTreeListButtonColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListButtonColumn;
  L.Property("ButtonOnly", &C::ButtonOnly, &C::SetButtonOnly, false);
  L.Property("EditButtonStyle", &C::EditButtonStyle, &C::SetEditButtonStyle, ebsEllipsis);
  L.Property("ClickKey", &C::ClickKey, &C::SetClickKey, TShortCut(16397));
  L.Property("Glyph", &C::Glyph, &C::SetGlyph);
  L.Property("HideEditCursor", &C::HideEditCursor, &C::SetHideEditCursor, false);
  L.Property("ShowButtonStyle", &C::ShowButtonStyle, &C::SetShowButtonStyle, sbDefault);
  L.Property("OnEditButtonClick", &C::OnEditButtonClick);
}

// This setter does not compare the new value with the old one, so every call reports a change
// through Changed(false).
void TzvDBTreeListButtonColumn::SetButtonOnly(bool Value) {
  FButtonOnly = Value;
  Changed(false);
}

// The bitmap's content is copied into the glyph the column already owns, so the column never keeps
// the caller's pointer.
void TzvDBTreeListButtonColumn::SetGlyph(TBitmap* Value) { FGlyph->Assign(Value); }

void TzvDBTreeListButtonColumn::SetShowButtonStyle(TzvShowButtonStyle Value) {
  FShowButtonStyle = Value;
  Changed(false);
}

bool TzvDBTreeListButtonColumn::IsButtonVisible(TzvTreeListNode* Node) {
  return ButtonVisible(this, FShowButtonStyle, Node);
}

void TzvDBTreeListButtonColumn::DoEditButtonClick(TObject* Sender) {
  // The handler runs only when one is assigned; otherwise the click does nothing.
  if (OnEditButtonClick) OnEditButtonClick(Sender);
}

void TzvDBTreeListButtonColumn::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBTreeListButtonColumn*>(Source);
  // A source of another column kind is left to the base Assign, which copies only the shared
  // column properties.
  if (!Other) {
    TzvDBTreeListColumn::Assign(Source);
    return;
  }
  // The update scope stays open for the whole copy, covering the Changed calls that the setters
  // below make one after another.
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  // Base properties are copied first, then the button properties.
  TzvDBTreeListColumn::Assign(Source);
  SetButtonOnly(Other->FButtonOnly);
  FEditButtonStyle = Other->FEditButtonStyle;
  FClickKey = Other->FClickKey;
  SetGlyph(Other->FGlyph);
  FHideEditCursor = Other->FHideEditCursor;
  SetShowButtonStyle(Other->FShowButtonStyle);
}

// The base defaults are restored first, then each button property is reset to the value its
// published default names.
void TzvDBTreeListButtonColumn::RestoreDefaults() {
  TzvDBTreeListColumn::RestoreDefaults();
  FButtonOnly = false;
  FEditButtonStyle = ebsEllipsis;
  FClickKey = 16397;
  // Dropping the handle and zeroing both sizes leaves an empty glyph without freeing the bitmap
  // object that the column owns.
  FGlyph->SetHandle(nullptr);
  FGlyph->SetWidth(0);
  FGlyph->SetHeight(0);
  FHideEditCursor = false;
  FShowButtonStyle = sbDefault;
}

TClass TzvDBTreeListButtonColumn::GetEditorClass() { return TzvInplaceDBTreeListButtonEdit::StaticClass(); }

// ButtonOnly is passed as Whole, so a button-only column treats its whole editor rectangle as the
// button.
bool TzvDBTreeListButtonColumn::IsEditButtonHit(int X, int Y, bool Focused) {
  return EditButtonHit(this, FShowButtonStyle, FButtonOnly, X, Y, Focused);
}

void TzvDBTreeListButtonColumn::DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode,
                                                 bool ASelected, bool AFocused, bool ANewItemRow, bool FirstColumn,
                                                 bool LastColumn, HBRUSH Brush, std::string& AText, TColor& AColor,
                                                 TFont* AFont, TAlignment& AAlignment, bool& ADone) {
  // Nothing is drawn here for the ebsSimple style, so the base draws across the whole cell.
  if (IsButtonVisible(ANode) && FEditButtonStyle != ebsSimple) {
    // A button-only column gives the whole cell to the button; otherwise the button takes one
    // scroll-bar width. For example, in an 80-pixel cell with a 17-pixel bar the button is 17 wide
    // and 63 pixels remain for text; with ButtonOnly it is 80 wide and 0 remain.
    const int Width = FButtonOnly ? ARect.Width() : GetSystemMetrics(SM_CXVSCROLL);
    // A cell narrower than the button gets no button and keeps its full width for text.
    if (ARect.Width() >= Width) {
      HDC DC = ACanvas->Handle();
      TRect Button = PaintButtonBackground(this, DC, ARect, Width, LastColumn, Brush);
      DrawEditButton(DC, Button, FEditButtonStyle, false, FGlyph);
      // Narrowing ARect makes the base draw the text only to the left of the button.
      ARect.Right -= Width;
    }
  }
  // The base drawing always runs, on the rectangle that may have been narrowed.
  TzvDBTreeListColumn::DoCustomDrawCell(ACanvas, ARect, ANode, ASelected, AFocused, ANewItemRow, FirstColumn,
                                        LastColumn, Brush, AText, AColor, AFont, AAlignment, ADone);
}

// ==== the drop-down base ====

TzvDBTreeListDropDownColumn::TzvDBTreeListDropDownColumn(TComponent* AOwner) : TzvDBTreeListColumn(AOwner) {}

// Only these two properties are shared by every drop-down kind; each subclass adds the rest
// through the Publish helpers, in its own order and with its own defaults.
void TzvDBTreeListDropDownColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListDropDownColumn;
  L.Property("ShowButtonStyle", &C::ShowButtonStyle, &C::SetShowButtonStyle, sbDefault);
  L.Property("OnEditButtonClick", &C::OnEditButtonClick);
}

void TzvDBTreeListDropDownColumn::PublishDropDownRows(TPropertyList& L) {
  using C = TzvDBTreeListDropDownColumn;
  // The default of 7 matches the value RestoreDefaults sets.
  L.Property<C>("DropDownRows", &C::DropDownRows, &C::SetDropDownRows, 7u);
}

void TzvDBTreeListDropDownColumn::PublishImmediateDropDown(TPropertyList& L) {
  using C = TzvDBTreeListDropDownColumn;
  // Default false; the pick column publishes the same property again with true.
  L.Property<C>("ImmediateDropDown", &C::ImmediateDropDown, &C::SetImmediateDropDown, false);
}

void TzvDBTreeListDropDownColumn::PublishPopupBorder(TPropertyList& L) {
  using C = TzvDBTreeListDropDownColumn;
  L.Property<C>("PopupBorder", &C::PopupBorder, &C::SetPopupBorder, pbDefault);
}

void TzvDBTreeListDropDownColumn::SetShowButtonStyle(TzvShowButtonStyle Value) {
  // As in the button column, every call reports a change, even when the value is unchanged.
  FShowButtonStyle = Value;
  Changed(false);
}

bool TzvDBTreeListDropDownColumn::IsButtonVisible(TzvTreeListNode* Node) {
  return ButtonVisible(this, FShowButtonStyle, Node);
}

void TzvDBTreeListDropDownColumn::DoEditButtonClick(TObject* Sender) {
  if (OnEditButtonClick) OnEditButtonClick(Sender);
}

void TzvDBTreeListDropDownColumn::Assign(TPersistent* Source) {
  // Sources of other kinds fall back to the plain column Assign.
  auto* Other = dynamic_cast<TzvDBTreeListDropDownColumn*>(Source);
  if (!Other) {
    TzvDBTreeListColumn::Assign(Source);
    return;
  }
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListColumn::Assign(Source);
  // Rows, immediate drop-down and popup border are copied straight into their fields; only the
  // button style goes through its setter, which calls Changed.
  FDropDownRows = Other->FDropDownRows;
  FImmediateDropDown = Other->FImmediateDropDown;
  FPopupBorder = Other->FPopupBorder;
  SetShowButtonStyle(Other->FShowButtonStyle);
}

void TzvDBTreeListDropDownColumn::RestoreDefaults() {
  TzvDBTreeListColumn::RestoreDefaults();
  FDropDownRows = 7;
  FPopupBorder = pbDefault;
  FShowButtonStyle = sbDefault;
  FImmediateDropDown = false;
}

TClass TzvDBTreeListDropDownColumn::GetEditorClass() { return TzvInplaceDropDownEdit::StaticClass(); }

bool TzvDBTreeListDropDownColumn::IsEditButtonHit(int X, int Y, bool Focused) {
  // Whole is always false here, so only the button strip at the right end counts as a hit.
  return EditButtonHit(this, FShowButtonStyle, false, X, Y, Focused);
}

void TzvDBTreeListDropDownColumn::DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode,
                                                   bool ASelected, bool AFocused, bool ANewItemRow, bool FirstColumn,
                                                   bool LastColumn, HBRUSH Brush, std::string& AText, TColor& AColor,
                                                   TFont* AFont, TAlignment& AAlignment, bool& ADone) {
  const int ScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  // The fit test uses the plain scroll-bar width, before the extra pixel is added below.
  if (IsButtonVisible(ANode) && ARect.Width() >= ScrollWidth) {
    // Under invert-select the last column's button is one pixel wider. For example, with a
    // 17-pixel bar it becomes 18 wide.
    const int Width = ScrollWidth + (TreeList()->IsInvertSelect() && LastColumn ? 1 : 0);
    HDC DC = ACanvas->Handle();
    TRect Button = PaintButtonBackground(this, DC, ARect, Width, LastColumn, Brush);
    // The system combo-box arrow is drawn as the button face.
    DrawFrameControl(DC, &Button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    // The text area is narrowed by the button's full width, including any extra pixel.
    ARect.Right -= Width;
  }
  TzvDBTreeListColumn::DoCustomDrawCell(ACanvas, ARect, ANode, ASelected, AFocused, ANewItemRow, FirstColumn,
                                        LastColumn, Brush, AText, AColor, AFont, AAlignment, ADone);
}

// ==== the lookup column ====

void TzvDBTreeListLookupColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListLookupColumn;
  // A ClearKey of 0 is the default, matching RestoreDefaults.
  L.Property("ClearKey", &C::ClearKey, &C::SetClearKey, TShortCut(0));
  PublishDropDownRows(L);
  L.Property("ListFieldName", &C::ListFieldName, &C::SetListFieldName, std::string());
  L.Property("ListFieldIndex", &C::ListFieldIndex, &C::SetListFieldIndex, 0);
  L.Property("ListWidth", &C::ListWidth, &C::SetListWidth, 0);
  PublishImmediateDropDown(L);
  PublishPopupBorder(L);
  L.Property("OnCloseUp", &C::OnCloseUp);
}

void TzvDBTreeListLookupColumn::Assign(TPersistent* Source) {
  // Sources that are not lookup columns still get the shared drop-down properties through the base
  // Assign.
  auto* Other = dynamic_cast<TzvDBTreeListLookupColumn*>(Source);
  if (!Other) {
    TzvDBTreeListDropDownColumn::Assign(Source);
    return;
  }
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListDropDownColumn::Assign(Source);
  // The four lookup fields are copied directly; none of them calls Changed.
  FClearKey = Other->FClearKey;
  FListFieldName = Other->FListFieldName;
  FListFieldIndex = Other->FListFieldIndex;
  FListWidth = Other->FListWidth;
}

void TzvDBTreeListLookupColumn::RestoreDefaults() {
  // The drop-down defaults are restored first, and the lookup fields are cleared after them.
  TzvDBTreeListDropDownColumn::RestoreDefaults();
  FListFieldName.clear();
  FListFieldIndex = 0;
  FListWidth = 0;
  FClearKey = 0;
}

TClass TzvDBTreeListLookupColumn::GetEditorClass() { return TzvInplaceDBTreeListLookupEdit::StaticClass(); }

// ==== the pick column ====

TzvDBTreeListPickColumn::TzvDBTreeListPickColumn(TComponent* AOwner) : TzvDBTreeListDropDownColumn(AOwner) {
  // The column owns the items list, and the destructor frees it.
  FItems = New<TStringList>();
  // Immediate drop-down starts on for this kind, unlike the false default of the drop-down base.
  SetImmediateDropDown(true);
}

TzvDBTreeListPickColumn::~TzvDBTreeListPickColumn() { FreeAndNil(FItems); }

void TzvDBTreeListPickColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListPickColumn;
  L.Property("Items", &C::Items, &C::SetItems);
  PublishDropDownRows(L);
  // The base property is published again with a default of true, so the default streaming skips
  // matches what the constructor sets.
  L.Property<TzvDBTreeListDropDownColumn>("ImmediateDropDown", &TzvDBTreeListDropDownColumn::ImmediateDropDown,
                                          &TzvDBTreeListDropDownColumn::SetImmediateDropDown, true);
  PublishPopupBorder(L);
  L.Property("DropDownListStyle", &C::DropDownListStyle, &C::SetDropDownListStyle, false);
  L.Property("OnCloseUp", &C::OnCloseUp);
}

void TzvDBTreeListPickColumn::SetItems(TStrings* Value) {
  // The strings are copied into the owned list, so the column never keeps the caller's list.
  FItems->Assign(Value);
  Changed(false);
}

void TzvDBTreeListPickColumn::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBTreeListPickColumn*>(Source);
  if (!Other) {
    TzvDBTreeListDropDownColumn::Assign(Source);
    return;
  }
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListDropDownColumn::Assign(Source);
  // Items are copied through the setter, which copies the strings into the owned list.
  SetItems(Other->FItems);
  FDropDownListStyle = Other->FDropDownListStyle;
}

void TzvDBTreeListPickColumn::RestoreDefaults() {
  // The base RestoreDefaults turns immediate drop-down off, so the SetImmediateDropDown(true)
  // below must come after it to restore this kind's default.
  TzvDBTreeListDropDownColumn::RestoreDefaults();
  FDropDownListStyle = false;
  SetImmediateDropDown(true);
}

TClass TzvDBTreeListPickColumn::GetEditorClass() { return TzvInplaceDBTreeListPickEdit::StaticClass(); }

// ==== the editors ====

// The button editor.
TShortCut TzvInplaceDBTreeListButtonEdit::GetClickKey() {
  // Each getter in these editors reads the setting from its column, and falls back to the base
  // editor's own value only when the editor has no column.
  auto* C = GetColumn();
  return C ? C->ClickKey() : TzvInplaceButtonEdit::GetClickKey();
}
TzvEditButtonStyle TzvInplaceDBTreeListButtonEdit::GetEditButtonStyle() {
  auto* C = GetColumn();
  return C ? C->EditButtonStyle() : TzvInplaceButtonEdit::GetEditButtonStyle();
}
TBitmap* TzvInplaceDBTreeListButtonEdit::GetGlyph() {
  auto* C = GetColumn();
  return C ? C->Glyph() : TzvInplaceButtonEdit::GetGlyph();
}
void TzvInplaceDBTreeListButtonEdit::DoEditButtonClick() {
  // The column is passed as the Sender, so handlers see the column rather than the editor; with no
  // column the click is dropped.
  if (auto* C = GetColumn()) C->DoEditButtonClick(C);
}
bool TzvInplaceDBTreeListButtonEdit::GetHideEditCursor() {
  auto* C = GetColumn();
  return C ? C->HideEditCursor() : TzvInplaceButtonEdit::GetHideEditCursor();
}
bool TzvInplaceDBTreeListButtonEdit::GetButtonOnly() {
  auto* C = GetColumn();
  return C ? C->ButtonOnly() : TzvInplaceButtonEdit::GetButtonOnly();
}
bool TzvInplaceDBTreeListButtonEdit::GetReadOnly() {
  // An editor is read-only when the base editor says so, or when its column is read-only; with no
  // column and a writable base it is editable.
  if (TzvInplaceButtonEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}

// The lookup editor.
void TzvInplaceDBTreeListLookupEdit::DoCloseUp(Variant& Value, bool& Accept) {
  auto* C = GetColumn();
  // Value and Accept are passed by reference, so the handler can replace the chosen value or
  // refuse it.
  if (C && C->OnCloseUp) C->OnCloseUp(C, Value, Accept);
}
TShortCut TzvInplaceDBTreeListLookupEdit::GetClearKey() {
  auto* C = GetColumn();
  return C ? C->ClearKey() : TzvInplaceLookupEdit::GetClearKey();
}
TField* TzvInplaceDBTreeListLookupEdit::GetField() {
  auto* C = GetColumn();
  // The field comes from the column, so the lookup edits the column's field.
  return C ? C->GetField() : TzvInplaceLookupEdit::GetField();
}
bool TzvInplaceDBTreeListLookupEdit::GetImmediateDropDown() {
  auto* C = GetColumn();
  return C ? C->ImmediateDropDown() : TzvInplaceLookupEdit::GetImmediateDropDown();
}
int TzvInplaceDBTreeListLookupEdit::GetListWidth() {
  auto* C = GetColumn();
  return C ? C->ListWidth() : TzvInplaceLookupEdit::GetListWidth();
}
int TzvInplaceDBTreeListLookupEdit::GetDropDownRows() {
  auto* C = GetColumn();
  // The column stores the row count unsigned; it is converted for the editor's int interface.
  return C ? int(C->DropDownRows()) : TzvInplaceLookupEdit::GetDropDownRows();
}
void TzvInplaceDBTreeListLookupEdit::GetListFieldName(std::string& Name) {
  // The name is returned through the out-parameter, copied from the column when there is one.
  if (auto* C = GetColumn())
    Name = C->ListFieldName();
  else
    TzvInplaceLookupEdit::GetListFieldName(Name);
}
int TzvInplaceDBTreeListLookupEdit::GetListFieldIndex() {
  auto* C = GetColumn();
  return C ? C->ListFieldIndex() : TzvInplaceLookupEdit::GetListFieldIndex();
}
TzvPopupBorder TzvInplaceDBTreeListLookupEdit::GetPopupBorder() {
  auto* C = GetColumn();
  return C ? C->PopupBorder() : TzvInplaceLookupEdit::GetPopupBorder();
}
void TzvInplaceDBTreeListLookupEdit::DoEditButtonClick() {
  if (auto* C = GetColumn()) C->DoEditButtonClick(C);
}
bool TzvInplaceDBTreeListLookupEdit::GetReadOnly() {
  if (TzvInplaceLookupEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}

// The pick editor.
void TzvInplaceDBTreeListPickEdit::DoCloseUp(Variant& Value, bool& Accept) {
  auto* C = GetColumn();
  if (C && C->OnCloseUp) C->OnCloseUp(C, Value, Accept);
}
void TzvInplaceDBTreeListPickEdit::GetValueDisplayText(std::string& Text) {
  auto* C = GetColumn();
  // When the column has a field, the field's own display text is shown in place of the base
  // editor's text.
  if (C && C->GetField())
    Text = C->GetField()->DisplayText();
  else
    TzvInplacePickEdit::GetValueDisplayText(Text);
}
bool TzvInplaceDBTreeListPickEdit::GetImmediateDropDown() {
  auto* C = GetColumn();
  return C ? C->ImmediateDropDown() : TzvInplacePickEdit::GetImmediateDropDown();
}
TStrings* TzvInplaceDBTreeListPickEdit::GetItems() {
  auto* C = GetColumn();
  // Unlike most getters here, a missing column gives nullptr rather than the base editor's list.
  return C ? C->Items() : nullptr;
}
int TzvInplaceDBTreeListPickEdit::GetDropDownRows() {
  auto* C = GetColumn();
  return C ? int(C->DropDownRows()) : TzvInplacePickEdit::GetDropDownRows();
}
void TzvInplaceDBTreeListPickEdit::StoreValue(const Variant& Value) {
  auto* C = GetColumn();
  TField* Field = C ? C->GetField() : nullptr;
  // Without a column or a field, the chosen value is silently dropped.
  if (!Field) return;
  // The dataset is put into edit mode before the field is written; the value is then stored
  // through the field's text conversion, as its string form.
  Field->DataSet()->Edit();
  Field->SetText(Value.AsString());
}
bool TzvInplaceDBTreeListPickEdit::GetDropDownListStyle() {
  auto* C = GetColumn();
  // Without a column, the list style is off.
  return C && C->DropDownListStyle();
}
TzvPopupBorder TzvInplaceDBTreeListPickEdit::GetPopupBorder() {
  auto* C = GetColumn();
  return C ? C->PopupBorder() : TzvInplacePickEdit::GetPopupBorder();
}
void TzvInplaceDBTreeListPickEdit::DoEditButtonClick() {
  if (auto* C = GetColumn()) C->DoEditButtonClick(C);
}
bool TzvInplaceDBTreeListPickEdit::GetReadOnly() {
  if (TzvInplacePickEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}
