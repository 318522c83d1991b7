// The blob, memo, graphic and hyperlink columns with their editors.

#include "grid/zvGrClms.h"

#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Text.h"

namespace {

// A long text cut for display; a negative length keeps it whole.
std::string CutDisplayText(const std::string& Text, int MaxLength) {
  // A negative MaxLength returns the text untouched. Any other value, zero included, goes to
  // Utf8Truncate as the length limit. The blob and memo columns pass their MaxDisplayLength here,
  // which defaults to 255.
  return MaxLength < 0 ? Text : Utf8Truncate(Text, size_t(MaxLength));
}

// The icon a blob kind stands for (with data); bkAuto asks the field.
int BlobKindIcon(TzvBlobKind Kind, TField* Field) {
  // A fixed kind maps straight to the odd index 2 * ordinal - 1, so ordinal 2 gives 3 and ordinal
  // 3 gives 5. Callers subtract one for a null value, so the even index just below each odd one is
  // the icon of the same kind without data.
  if (Kind != bkAuto) return 2 * int(Kind) - 1;
  const int Icon = Field ? GetBlobImageIndex(Field) : -1;
  // A negative index from the field passes through unchanged, so callers can still test for no
  // icon. Any other index is forced odd by OR 1, so 4 and 5 both become 5, the same numbering the
  // fixed kinds use.
  return Icon < 0 ? Icon : Icon | 1;
}

}  // namespace

// ==== the blob column ====

// MinWidth 20 is the column's own default already.
TzvDBTreeListBlobColumn::TzvDBTreeListBlobColumn(TComponent* AOwner) : TzvDBTreeListDropDownColumn(AOwner) {}

// Registers each streamable property with its getter, setter and default. These defaults must stay
// equal to the values RestoreDefaults writes.
void TzvDBTreeListBlobColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListBlobColumn;
  PublishPopupBorder(L);
  L.Property("BlobKind", &C::BlobKind, &C::SetBlobKind, bkAuto);
  L.Property("BlobPaintStyle", &C::BlobPaintStyle, &C::SetBlobPaintStyle, bpsIcon);
  L.Property("AlwaysSaveText", &C::AlwaysSaveText, &C::SetAlwaysSaveText, false);
  L.Property("ImmediatePopup", &C::ImmediatePopup, &C::SetImmediatePopup, false);
  L.Property("MemoMaxLength", &C::MemoMaxLength, &C::SetMemoMaxLength, 0);
  L.Property("MemoScrollBars", &C::MemoScrollBars, &C::SetMemoScrollBars, ssBoth);
  L.Property("MemoWantTabs", &C::MemoWantTabs, &C::SetMemoWantTabs, true);
  L.Property("MemoWordWrap", &C::MemoWordWrap, &C::SetMemoWordWrap, true);
  L.Property("PictureAutoSize", &C::PictureAutoSize, &C::SetPictureAutoSize, true);
  L.Property("PopupWidth", &C::PopupWidth, &C::SetPopupWidth, 200);
  L.Property("PopupHeight", &C::PopupHeight, &C::SetPopupHeight, 140);
  L.Property("SizeablePopup", &C::SizeablePopup, &C::SetSizeablePopup, true);
  L.Property("MaxDisplayLength", &C::MaxDisplayLength, &C::SetMaxDisplayLength, 255);
  L.Property("ShowExPopupItems", &C::ShowExPopupItems, &C::SetShowExPopupItems, false);
  L.Property("ShowPicturePopup", &C::ShowPicturePopup, &C::SetShowPicturePopup, false);
  L.Property("OnGetGraphicClass", &C::OnGetGraphicClass);
  L.Property("OnAssignPicture", &C::OnAssignPicture);
}

void TzvDBTreeListBlobColumn::SetBlobPaintStyle(TzvBlobPaintStyle Value) {
  // Each setter returns early on an unchanged value, so Changed fires only on a real change.
  // Assign relies on this when it copies settings that are already equal.
  if (FBlobPaintStyle == Value) return;
  FBlobPaintStyle = Value;
  Changed(false);
  // Unlike BlobKind, the paint style also runs CheckGrouping after the change notice.
  CheckGrouping(false);
}

void TzvDBTreeListBlobColumn::SetBlobKind(TzvBlobKind Value) {
  if (FBlobKind == Value) return;
  FBlobKind = Value;
  Changed(false);
}

// Without an OnGetGraphicClass handler this yields nullptr. The handler may choose a class per
// node, and the blob editor's GetGraphicClass asks through here with the focused node.
TGraphicClass TzvDBTreeListBlobColumn::DoGetGraphicClass(TzvTreeListNode* Node) {
  TGraphicClass Class = nullptr;
  if (OnGetGraphicClass) OnGetGraphicClass(this, Node, Class);
  return Class;
}

void TzvDBTreeListBlobColumn::Assign(TPersistent* Source) {
  // Only another blob column copies the blob settings. Any other source is handed to the drop-down
  // base alone.
  auto* Other = dynamic_cast<TzvDBTreeListBlobColumn*>(Source);
  if (!Other) {
    TzvDBTreeListDropDownColumn::Assign(Source);
    return;
  }
  // The update scope on the owning tree list brackets the whole copy, so the Changed calls below
  // all land inside one update.
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListDropDownColumn::Assign(Source);
  // Paint style and kind go through their setters, so a difference raises Changed, plus
  // CheckGrouping for the style. The remaining fields are plain copies and raise no notice of
  // their own.
  SetBlobPaintStyle(Other->FBlobPaintStyle);
  SetBlobKind(Other->FBlobKind);
  FAlwaysSaveText = Other->FAlwaysSaveText;
  FImmediatePopup = Other->FImmediatePopup;
  FMemoMaxLength = Other->FMemoMaxLength;
  FMemoScrollBars = Other->FMemoScrollBars;
  FMemoWantTabs = Other->FMemoWantTabs;
  FMemoWordWrap = Other->FMemoWordWrap;
  FPictureAutoSize = Other->FPictureAutoSize;
  FPopupWidth = Other->FPopupWidth;
  FPopupHeight = Other->FPopupHeight;
  FSizeablePopup = Other->FSizeablePopup;
  FMaxDisplayLength = Other->FMaxDisplayLength;
  FShowExPopupItems = Other->FShowExPopupItems;
  FShowPicturePopup = Other->FShowPicturePopup;
}

void TzvDBTreeListBlobColumn::RestoreDefaults() {
  TzvDBTreeListDropDownColumn::RestoreDefaults();
  // Called after the base RestoreDefaults, so 20 is the minimum width that remains.
  SetMinWidth(20);
  FBlobPaintStyle = bpsIcon;
  // These fields are written directly, so no Changed or CheckGrouping notice is raised. The values
  // match the Publish defaults.
  FSizeablePopup = FPictureAutoSize = FMemoWantTabs = FMemoWordWrap = true;
  FMemoScrollBars = ssBoth;
  FPopupWidth = 200;
  FPopupHeight = 140;
  FMaxDisplayLength = 255;
  FBlobKind = bkAuto;
  FAlwaysSaveText = FImmediatePopup = false;
  FMemoMaxLength = 0;
  FShowExPopupItems = FShowPicturePopup = false;
}

TClass TzvDBTreeListBlobColumn::GetEditorClass() { return TzvInplaceDBTreeListBlobEdit::StaticClass(); }

void TzvDBTreeListBlobColumn::GetFieldDisplayText(std::string& Text) {
  // The text style shows the field's string cut to MaxDisplayLength. The icon style, or a column
  // without a field, keeps the drop-down base text, which DoCustomDrawCell then tests for null.
  if (FBlobPaintStyle == bpsText && Field()) {
    Text = CutDisplayText(Field()->AsString(), FMaxDisplayLength);
    return;
  }
  TzvDBTreeListDropDownColumn::GetFieldDisplayText(Text);
}

void TzvDBTreeListBlobColumn::GetFieldEditText(TField* AField, std::string& Text) {
  if (FBlobPaintStyle == bpsText && AField) {
    // An Exception from AsString is swallowed, and the base edit text is used instead of
    // propagating the failure.
    try {
      Text = AField->AsString();
      return;
    } catch (const Exception&) {
    }
  }
  TzvDBTreeListDropDownColumn::GetFieldEditText(AField, Text);
}

void TzvDBTreeListBlobColumn::DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode,
                                               bool ASelected, bool AFocused, bool ANewItemRow, bool FirstColumn,
                                               bool LastColumn, HBRUSH Brush, std::string& AText, TColor& AColor,
                                               TFont* AFont, TAlignment& AAlignment, bool& ADone) {
  // The base handler and any user drawing run first. If they set ADone, the cell is left exactly
  // as they drew it.
  TzvDBTreeListDropDownColumn::DoCustomDrawCell(ACanvas, ARect, ANode, ASelected, AFocused, ANewItemRow,
                                                FirstColumn, LastColumn, Brush, AText, AColor, AFont, AAlignment,
                                                ADone);
  if (ADone) return;
  BeginWholeCell(this, ACanvas, ARect, FirstColumn, LastColumn, AColor);
  if (FBlobPaintStyle == bpsIcon) {
    // With no BlobImages list nothing is painted, yet ADone is still set below.
    if (TCustomImageList* Icons = BlobImages()) {
      // Icon starts at the with-data index from BlobKindIcon. For bkAuto it comes from the field
      // and may be negative.
      int Icon = BlobKindIcon(FBlobKind, Field());
      // A null value: no text, or the field's lower-case null text such as "(memo)".
      const bool NullText = !dynamic_cast<TStringField*>(Field()) && AText.size() >= 3 && AText[2] >= 'a' &&
                            AText[2] <= 'z';
      // Empty or null text steps down to the even no-data icon, so 5 becomes 4. A string field is
      // left out of the null test because its text is its data, which may itself have a lower-case
      // third character.
      if (AText.empty() || NullText) --Icon;
      // The range check drops negative indexes, such as -1 from an auto field decremented to -2,
      // and any index past the list. Centring example: Left 10, Right 50 and icon width 16 give
      // (60 - 16 + 1) / 2 = 22, so the icon spans 22 to 38 around the centre 30.
      if (Icon >= 0 && Icon < Icons->Count())
        Icons->Draw(ACanvas, (ARect.Left + ARect.Right - Icons->Width() + 1) / 2,
                    (ARect.Top + ARect.Bottom - Icons->Height() + 1) / 2, Icon);
    }
  } else {
    // Any other style draws the text transparently over the prepared cell, with an ellipsis where
    // it overflows. DT_NOPREFIX keeps ampersands literal, and DT_EXPANDTABS expands tab
    // characters.
    HDC DC = ACanvas->Handle();
    SetBkMode(DC, TRANSPARENT);
    DrawText(DC, AText, &ARect, DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS);
  }
  // ADone is set in both branches, so the grid does no default drawing of this cell.
  ADone = true;
}

// ==== the memo column ====

TzvDBTreeListMemoColumn::TzvDBTreeListMemoColumn(TComponent* AOwner) : TzvDBTreeListColumn(AOwner) {
  // A header line count of 0 matches the default registered in Publish and written again by
  // RestoreDefaults.
  SetHeaderMaxLineCount(0);
}

void TzvDBTreeListMemoColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListMemoColumn;
  // HeaderMaxLineCount is registered through the TzvTreeListColumn accessors, with 0 as its
  // default, in line with the constructor.
  L.Property<TzvTreeListColumn>("HeaderMaxLineCount", &TzvTreeListColumn::HeaderMaxLineCount,
                                &TzvTreeListColumn::SetHeaderMaxLineCount, 0);
  L.Property("MaxDisplayLength", &C::MaxDisplayLength, &C::SetMaxDisplayLength, 255);
  L.Property("ScrollBars", &C::ScrollBars, &C::SetScrollBars, ssNone);
  L.Property("WordWrap", &C::WordWrap, &C::SetWordWrap, true);
}

// This follows the blob column's pattern. A source that is not a memo column copies base settings
// only, and the three memo fields are plain copies inside the update scope, with no Changed of
// their own.
void TzvDBTreeListMemoColumn::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBTreeListMemoColumn*>(Source);
  if (!Other) {
    TzvDBTreeListColumn::Assign(Source);
    return;
  }
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListColumn::Assign(Source);
  FMaxDisplayLength = Other->FMaxDisplayLength;
  FScrollBars = Other->FScrollBars;
  FWordWrap = Other->FWordWrap;
}

void TzvDBTreeListMemoColumn::RestoreDefaults() {
  TzvDBTreeListColumn::RestoreDefaults();
  FScrollBars = ssNone;
  FWordWrap = true;
  FMaxDisplayLength = 255;
  SetHeaderMaxLineCount(0);
}

TClass TzvDBTreeListMemoColumn::GetEditorClass() { return TzvInplaceDBTreeListMemoEdit::StaticClass(); }

void TzvDBTreeListMemoColumn::GetFieldDisplayText(std::string& Text) {
  // Unlike the blob column, this shows the field's string cut to MaxDisplayLength whenever a field
  // exists. Only a column without a field uses the base text.
  if (Field()) {
    Text = CutDisplayText(Field()->AsString(), FMaxDisplayLength);
    return;
  }
  TzvDBTreeListColumn::GetFieldDisplayText(Text);
}

void TzvDBTreeListMemoColumn::GetFieldEditText(TField* AField, std::string& Text) {
  if (AField) {
    // A failing AsString is swallowed, and the base edit text is used instead.
    try {
      Text = AField->AsString();
      return;
    } catch (const Exception&) {
    }
  }
  TzvDBTreeListColumn::GetFieldEditText(AField, Text);
}

void TzvDBTreeListMemoColumn::SetFieldEditText(TField* AField, const std::string& Text) { AField->SetAsString(Text); }

// ==== the graphic column ====

TzvDBTreeListGraphicColumn::TzvDBTreeListGraphicColumn(TComponent* AOwner) : TzvDBTreeListColumn(AOwner) {
  // The column owns both objects and frees them in its destructor. FPicture is scratch space that
  // is refilled for each cell painted.
  FPicture = New<TPicture>();
  FPopupToolBar = New<TzvPopupToolBarWindow>();
  SetHeaderMaxLineCount(0);
}

TzvDBTreeListGraphicColumn::~TzvDBTreeListGraphicColumn() {
  FreeAndNil(FPicture);
  FreeAndNil(FPopupToolBar);
}

void TzvDBTreeListGraphicColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListGraphicColumn;
  L.Property("CustomGraphic", &C::CustomGraphic, &C::SetCustomGraphic, false);
  L.Property<TzvTreeListColumn>("HeaderMaxLineCount", &TzvTreeListColumn::HeaderMaxLineCount,
                                &TzvTreeListColumn::SetHeaderMaxLineCount, 0);
  L.Property("PopupToolBar", &C::PopupToolBar, &C::SetPopupToolBar);
  L.Property("PopupToolbarPosStored", &C::PopupToolbarPosStored, &C::SetPopupToolbarPosStored, true);
  L.Property("QuickDraw", &C::QuickDraw, &C::SetQuickDraw, false);
  L.Property("ShadowSelection", &C::ShadowSelection, &C::SetShadowSelection, true);
  L.Property("Stretch", &C::Stretch, &C::SetStretch, true);
  L.Property("OnCustomClick", &C::OnCustomClick);
  L.Property("OnGetGraphicClass", &C::OnGetGraphicClass);
  L.Property("OnAssignPicture", &C::OnAssignPicture);
}

void TzvDBTreeListGraphicColumn::SetCustomGraphic(bool Value) {
  if (FCustomGraphic == Value) return;
  FCustomGraphic = Value;
  Changed(false);
}

void TzvDBTreeListGraphicColumn::SetPopupToolbarPosStored(bool Value) {
  // Unlike the other setters, this one always assigns and raises no Changed. Turning storage off
  // also resets the held toolbar position, while turning it on keeps whatever position is held.
  FPopupToolbarPosStored = Value;
  if (!Value) FPopupToolbarPos = {-10000, -10000};
}

void TzvDBTreeListGraphicColumn::SetQuickDraw(bool Value) {
  if (FQuickDraw == Value) return;
  FQuickDraw = Value;
  Changed(false);
}

void TzvDBTreeListGraphicColumn::SetShadowSelection(bool Value) {
  if (FShadowSelection == Value) return;
  FShadowSelection = Value;
  Changed(false);
}

void TzvDBTreeListGraphicColumn::SetStretch(bool Value) {
  if (FStretch == Value) return;
  FStretch = Value;
  Changed(false);
}

// Yields nullptr when no OnGetGraphicClass handler sets a class. Cell drawing and the graphic
// editor both ask through here.
TGraphicClass TzvDBTreeListGraphicColumn::DoGetGraphicClass(TzvTreeListNode* Node) {
  TGraphicClass Class = nullptr;
  if (OnGetGraphicClass) OnGetGraphicClass(this, Node, Class);
  return Class;
}

void TzvDBTreeListGraphicColumn::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBTreeListGraphicColumn*>(Source);
  if (!Other) {
    TzvDBTreeListColumn::Assign(Source);
    return;
  }
  // Every setting below goes through its setter, so each difference raises Changed inside this one
  // update scope.
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListColumn::Assign(Source);
  SetCustomGraphic(Other->FCustomGraphic);
  SetStretch(Other->FStretch);
  SetPopupToolBar(Other->FPopupToolBar);
  // Copying a false PosStored also resets this column's held toolbar position, through the setter.
  SetPopupToolbarPosStored(Other->FPopupToolbarPosStored);
  SetQuickDraw(Other->FQuickDraw);
  SetShadowSelection(Other->FShadowSelection);
}

void TzvDBTreeListGraphicColumn::RestoreDefaults() {
  // These fields are written directly, without Changed. The popup toolbar and the held toolbar
  // position are not touched here.
  TzvDBTreeListColumn::RestoreDefaults();
  FStretch = true;
  SetHeaderMaxLineCount(0);
  FPopupToolbarPosStored = true;
  FQuickDraw = false;
  FShadowSelection = true;
  FCustomGraphic = false;
}

TClass TzvDBTreeListGraphicColumn::GetEditorClass() { return TzvInplaceDBTreeListGraphicEdit::StaticClass(); }

void TzvDBTreeListGraphicColumn::DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode,
                                                  bool ASelected, bool AFocused, bool ANewItemRow, bool FirstColumn,
                                                  bool LastColumn, HBRUSH Brush, std::string& AText, TColor& AColor,
                                                  TFont* AFont, TAlignment& AAlignment, bool& ADone) {
  TzvDBTreeListColumn::DoCustomDrawCell(ACanvas, ARect, ANode, ASelected, AFocused, ANewItemRow, FirstColumn,
                                        LastColumn, Brush, AText, AColor, AFont, AAlignment, ADone);
  if (ADone) return;
  // Tree is used without a check below, so drawing requires the column to belong to a tree list.
  TCustomzvTreeListControl* Tree = TreeList();
  // The bytes are the user's: a picture that does not decode leaves the cell to its background.
  try {
    // No node, or a custom-graphic column at design time, gives an empty picture. Otherwise the
    // node's value is loaded into FPicture, with the class from DoGetGraphicClass, which is
    // nullptr when no handler sets one.
    if (!ANode || (FCustomGraphic && Tree->ComponentState().Contains(csDesigning)))
      FPicture->SetGraphic(nullptr);
    else
      LoadPictureFromBlob(FPicture, DoGetGraphicClass(ANode), Tree->GetNodeValue(ANode, GetIndex()));
  } catch (const Exception&) {
    // A load failure clears the graphic, so the draw below shows only the background.
    FPicture->SetGraphic(nullptr);
  }
  // The brush takes the tree's colour before the borders and the fallback FillRect, so both paint
  // in that colour.
  ACanvas->Brush()->SetColor(Tree->Color());
  // Cell borders are drawn only when the tree inverts the selection.
  if (Tree->IsInvertSelect())
    TzvTreeListColumn::DrawCellBorders(ACanvas->Handle(), ARect, FirstColumn, LastColumn, ACanvas->Brush()->Handle());
  try {
    // Shadowing applies only to a selected cell with ShadowSelection on, while QuickDraw and
    // Stretch pass through unchanged. If drawing throws, the whole cell is filled with the
    // tree-coloured brush instead.
    DrawPicture(ACanvas, ARect, FPicture, nullptr, ASelected && FShadowSelection, FQuickDraw, FStretch);
  } catch (const Exception&) {
    ACanvas->FillRect(ARect);
  }
  // Nothing of the value stays with the column between cells.
  FPicture->SetGraphic(nullptr);
  // ADone is set even for an empty picture, so the grid's default drawing is skipped for this
  // cell.
  ADone = true;
}

// ==== the hyperlink column ====

TzvDBTreeListHyperLinkColumn::TzvDBTreeListHyperLinkColumn(TComponent* AOwner) : TzvDBTreeListColumn(AOwner) {}

void TzvDBTreeListHyperLinkColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListHyperLinkColumn;
  L.Property("EditBackgroundColor", &C::EditBackgroundColor, &C::SetEditBackgroundColor, clWhite).Idents("TColor");
  L.Property("EditFontColor", &C::EditFontColor, &C::SetEditFontColor, clBlue).Idents("TColor");
  L.Property("SingleClick", &C::SingleClick, &C::SetSingleClick, false);
  // The StartKey default is a raw shortcut value. RestoreDefaults writes the same number, and the
  // two must stay equal.
  L.Property("StartKey", &C::StartKey, &C::SetStartKey, TShortCut(16397));
  L.Property("OnStartClick", &C::OnStartClick);
}

void TzvDBTreeListHyperLinkColumn::SetEditBackgroundColor(TColor Value) {
  if (FEditBackgroundColor == Value) return;
  FEditBackgroundColor = Value;
  Changed(false);
}

void TzvDBTreeListHyperLinkColumn::SetEditFontColor(TColor Value) {
  if (FEditFontColor == Value) return;
  FEditFontColor = Value;
  Changed(false);
}

void TzvDBTreeListHyperLinkColumn::SetSingleClick(bool Value) {
  if (FSingleClick == Value) return;
  FSingleClick = Value;
  Changed(false);
}

void TzvDBTreeListHyperLinkColumn::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBTreeListHyperLinkColumn*>(Source);
  if (!Other) {
    TzvDBTreeListColumn::Assign(Source);
    return;
  }
  // The colours and SingleClick go through setters and may raise Changed. StartKey is a plain
  // copy, and cell drawing does not read it.
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListColumn::Assign(Source);
  SetEditBackgroundColor(Other->FEditBackgroundColor);
  SetEditFontColor(Other->FEditFontColor);
  SetSingleClick(Other->FSingleClick);
  FStartKey = Other->FStartKey;
}

void TzvDBTreeListHyperLinkColumn::RestoreDefaults() {
  // These fields are written directly, without Changed, and match the Publish defaults.
  TzvDBTreeListColumn::RestoreDefaults();
  FEditBackgroundColor = clWhite;
  FEditFontColor = clBlue;
  FStartKey = 16397;
  FSingleClick = false;
}

TClass TzvDBTreeListHyperLinkColumn::GetEditorClass() { return TzvInplaceDBTreeListHyperLinkEdit::StaticClass(); }

void TzvDBTreeListHyperLinkColumn::DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode,
                                                    bool ASelected, bool AFocused, bool ANewItemRow,
                                                    bool FirstColumn, bool LastColumn, HBRUSH Brush,
                                                    std::string& AText, TColor& AColor, TFont* AFont,
                                                    TAlignment& AAlignment, bool& ADone) {
  TzvDBTreeListColumn::DoCustomDrawCell(ACanvas, ARect, ANode, ASelected, AFocused, ANewItemRow, FirstColumn,
                                        LastColumn, Brush, AText, AColor, AFont, AAlignment, ADone);
  if (ADone) return;
  // Underline is added to whatever font style the cell already has. ADone stays false, so the grid
  // still draws the text with this font.
  AFont->SetStyle(AFont->Style() + TFontStyles{fsUnderline});
  // Colours are compared after ColorToRGB, so a system colour and its RGB value count as equal.
  // With SingleClick on, a cell whose background matches EditBackgroundColor (clWhite by default)
  // is drawn in EditFontColor (clBlue by default).
  if (FSingleClick && ColorToRGB(AColor) == ColorToRGB(FEditBackgroundColor)) AFont->SetColor(FEditFontColor);
}

// ==== the editors ====

// The blob editor.
void TzvInplaceDBTreeListBlobEdit::DoAssignPicture(TPicture*& Picture) {
  // The editor getters below read their column's setting and fall back to the base editor when
  // GetColumn returns none, except where noted. Here the column's OnAssignPicture may replace the
  // picture through the reference.
  auto* C = GetColumn();
  if (C && C->OnAssignPicture) C->OnAssignPicture(C, Picture);
}
bool TzvInplaceDBTreeListBlobEdit::GetAlwaysSaveText() {
  auto* C = GetColumn();
  return C ? C->AlwaysSaveText() : TzvInplaceBlobEdit::GetAlwaysSaveText();
}
bool TzvInplaceDBTreeListBlobEdit::GetPictureAutoSize() {
  auto* C = GetColumn();
  return C ? C->PictureAutoSize() : TzvInplaceBlobEdit::GetPictureAutoSize();
}
int TzvInplaceDBTreeListBlobEdit::GetPopupKind() {
  auto* C = GetColumn();
  // -1 means no popup kind. It covers a missing column or field, a blob or OLE kind, and an auto
  // field whose icon maps to neither 3 nor 5.
  if (!C || !C->GetField()) return -1;
  switch (C->BlobKind()) {
    case bkMemo: return bpkMemo;
    case bkPict: return bpkPicture;
    case bkBlob:
    case bkOle: return -1;
    case bkAuto: break;
  }
  // The auto kind reuses the icon mapping, with the field's icon forced odd: 3 selects the memo
  // popup and 5 the picture popup. For example, a field icon of 4 becomes 5 and opens the picture
  // popup.
  const int Icon = BlobKindIcon(bkAuto, C->GetField());
  return Icon == 3 ? int(bpkMemo) : Icon == 5 ? int(bpkPicture) : -1;
}
TField* TzvInplaceDBTreeListBlobEdit::GetField() {
  auto* C = GetColumn();
  return C ? C->GetField() : TzvInplaceBlobEdit::GetField();
}
int TzvInplaceDBTreeListBlobEdit::GetIconIndex() {
  auto* C = GetColumn();
  // The auto kind, like a missing column or field, uses the base editor's icon.
  if (!C || !C->GetField() || C->BlobKind() == bkAuto) return TzvInplaceBlobEdit::GetIconIndex();
  TField* Field = C->GetField();
  // A value counts as null only when the field's dataset exists and is active, so a closed dataset
  // shows the with-data icon.
  const bool Null = Field->DataSet() && Field->DataSet()->Active() && Field->IsNull();
  // For example, a kind giving 3 shows 2 when the value is null.
  return BlobKindIcon(C->BlobKind(), Field) - (Null ? 1 : 0);
}
TzvBlobPaintStyle TzvInplaceDBTreeListBlobEdit::GetBlobPaintStyle() {
  auto* C = GetColumn();
  return C ? C->BlobPaintStyle() : TzvInplaceBlobEdit::GetBlobPaintStyle();
}
TGraphicClass TzvInplaceDBTreeListBlobEdit::GetGraphicClass() {
  auto* C = GetColumn();
  // The node passed to the column's handler is the host tree's focused node, or nullptr if the
  // container is not a TCustomzvTreeList.
  auto* Host = dynamic_cast<TCustomzvTreeList*>(Container());
  return C ? C->DoGetGraphicClass(Host ? Host->FocusedNode() : nullptr) : TzvInplaceBlobEdit::GetGraphicClass();
}
int TzvInplaceDBTreeListBlobEdit::GetMemoMaxLength() {
  const int L = TzvInplaceBlobEdit::GetMemoMaxLength();
  auto* C = GetColumn();
  int M = C ? C->MemoMaxLength() : L;
  // The base limit L wins when it is nonzero and the column gives none or one at least as large:
  // with L = 100, a column value of 0 or 200 gives 100, while 50 gives 50. With L = 0 the column's
  // value stands, and a negative one is clamped to 0.
  if (L != 0 && (M <= 0 || M >= L)) M = L;
  return std::max(M, 0);
}
int TzvInplaceDBTreeListBlobEdit::GetPopupWidth() {
  auto* C = GetColumn();
  return C ? C->PopupWidth() : TzvInplaceBlobEdit::GetPopupWidth();
}
int TzvInplaceDBTreeListBlobEdit::GetPopupHeight() {
  auto* C = GetColumn();
  return C ? C->PopupHeight() : TzvInplaceBlobEdit::GetPopupHeight();
}
TScrollStyle TzvInplaceDBTreeListBlobEdit::GetMemoScrollBars() {
  auto* C = GetColumn();
  return C ? C->MemoScrollBars() : TzvInplaceBlobEdit::GetMemoScrollBars();
}
bool TzvInplaceDBTreeListBlobEdit::GetMemoWantTabs() {
  auto* C = GetColumn();
  return C ? C->MemoWantTabs() : TzvInplaceBlobEdit::GetMemoWantTabs();
}
bool TzvInplaceDBTreeListBlobEdit::GetMemoWordWrap() {
  auto* C = GetColumn();
  return C ? C->MemoWordWrap() : TzvInplaceBlobEdit::GetMemoWordWrap();
}
bool TzvInplaceDBTreeListBlobEdit::GetSizeablePopup() {
  auto* C = GetColumn();
  return C ? C->SizeablePopup() : TzvInplaceBlobEdit::GetSizeablePopup();
}
void TzvInplaceDBTreeListBlobEdit::StorePopupSize(int Width, int Height) {
  // Writes the popup's new size through the column setters, so the next popup opens at that size.
  // Without a column the size is dropped.
  if (auto* C = GetColumn()) {
    C->SetPopupWidth(Width);
    C->SetPopupHeight(Height);
  }
}
bool TzvInplaceDBTreeListBlobEdit::GetShowExPopupItems() {
  // With no column this returns false, not the base editor's value. ShowPicturePopup below does
  // the same.
  auto* C = GetColumn();
  return C && C->ShowExPopupItems();
}
bool TzvInplaceDBTreeListBlobEdit::GetShowPicturePopup() {
  auto* C = GetColumn();
  return C && C->ShowPicturePopup();
}
bool TzvInplaceDBTreeListBlobEdit::IsImmediatePopup() {
  auto* C = GetColumn();
  return C ? C->ImmediatePopup() : TzvInplaceBlobEdit::IsImmediatePopup();
}
TzvPopupBorder TzvInplaceDBTreeListBlobEdit::GetPopupBorder() {
  auto* C = GetColumn();
  return C ? C->PopupBorder() : TzvInplaceBlobEdit::GetPopupBorder();
}
void TzvInplaceDBTreeListBlobEdit::DoEditButtonClick() {
  // The click goes to the column's handler, with the column as the argument. Without a column
  // nothing happens.
  if (auto* C = GetColumn()) C->DoEditButtonClick(C);
}
bool TzvInplaceDBTreeListBlobEdit::GetReadOnly() {
  // The editor is read-only if the base editor says so or the column is read-only. A missing
  // column adds nothing.
  if (TzvInplaceBlobEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}

// The memo editor.
TScrollStyle TzvInplaceDBTreeListMemoEdit::GetScrollBars() {
  // The memo editor's getters follow the same pattern: the column's value first, the base editor's
  // as fallback.
  auto* C = GetColumn();
  return C ? C->ScrollBars() : TzvInplaceMemoEdit::GetScrollBars();
}
bool TzvInplaceDBTreeListMemoEdit::GetWordWrap() {
  auto* C = GetColumn();
  return C ? C->WordWrap() : TzvInplaceMemoEdit::GetWordWrap();
}
bool TzvInplaceDBTreeListMemoEdit::GetReadOnly() {
  if (TzvInplaceMemoEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}

// The graphic editor.
TGraphicClass TzvInplaceDBTreeListGraphicEdit::GetGraphicClass() {
  auto* C = GetColumn();
  // As in the blob editor, the column's handler receives the host's focused node, or nullptr when
  // the container is not a tree list.
  auto* Host = dynamic_cast<TCustomzvTreeList*>(Container());
  return C ? C->DoGetGraphicClass(Host ? Host->FocusedNode() : nullptr) : TzvInplaceGraphicEdit::GetGraphicClass();
}
bool TzvInplaceDBTreeListGraphicEdit::GetStretch() {
  auto* C = GetColumn();
  return C ? C->Stretch() : TzvInplaceGraphicEdit::GetStretch();
}
void TzvInplaceDBTreeListGraphicEdit::GetGraphicValue(Variant& Value) {
  // The base value is fetched first. It is replaced by this column's value on the focused node
  // whenever a column, a tree-list host and a focused node all exist.
  TzvInplaceGraphicEdit::GetGraphicValue(Value);
  auto* C = GetColumn();
  auto* Host = dynamic_cast<TCustomzvTreeList*>(Container());
  if (C && Host && Host->FocusedNode()) Value = Host->GetNodeValue(Host->FocusedNode(), C->GetIndex());
}
void TzvInplaceDBTreeListGraphicEdit::StorePicture(TPicture* Picture) {
  auto* C = GetColumn();
  TField* Field = C ? C->GetField() : nullptr;
  // Nothing is stored without a column field. OnAssignPicture runs before the null check, so it
  // sees the picture first.
  if (!Field) return;
  if (C->OnAssignPicture) C->OnAssignPicture(C, Picture);
  if (!Picture) return;
  // A bitmap is handed to the field's Assign. Any other graphic is written into the field by
  // SaveGraphicToBlob.
  if (dynamic_cast<TBitmap*>(Picture->Graphic()))
    Field->Assign(Picture);
  else
    SaveGraphicToBlob(Picture->Graphic(), Field);
}
void TzvInplaceDBTreeListGraphicEdit::ClearValue() {
  // Without a column or field, this does nothing, and IsValueNull below reports false.
  auto* C = GetColumn();
  if (C && C->GetField()) C->GetField()->Clear();
}
bool TzvInplaceDBTreeListGraphicEdit::IsValueNull() {
  auto* C = GetColumn();
  return C && C->GetField() && C->GetField()->IsNull();
}
void TzvInplaceDBTreeListGraphicEdit::DoCustomClick() {
  // Fires OnCustomClick with the column as the argument. There is no base fallback.
  auto* C = GetColumn();
  if (C && C->OnCustomClick) C->OnCustomClick(C);
}
TzvPopupToolBarWindow* TzvInplaceDBTreeListGraphicEdit::GetPopupToolBar() {
  // Without a column there is no toolbar; the base editor is not asked.
  auto* C = GetColumn();
  return C ? C->PopupToolBar() : nullptr;
}
void TzvInplaceDBTreeListGraphicEdit::GetPopupToolbarPos(TPoint& Pos) {
  // The toolbar position is held on the column, so successive editors of that column share it.
  // Without a column the base editor keeps the position.
  if (auto* C = GetColumn())
    Pos = C->PopupToolbarPos();
  else
    TzvInplaceGraphicEdit::GetPopupToolbarPos(Pos);
}
void TzvInplaceDBTreeListGraphicEdit::SetPopupToolbarPos(int X, int Y) {
  if (auto* C = GetColumn())
    C->SetPopupToolbarPos({X, Y});
  else
    TzvInplaceGraphicEdit::SetPopupToolbarPos(X, Y);
}
bool TzvInplaceDBTreeListGraphicEdit::GetPopupToolbarPosStored() {
  // With no column the position counts as not stored.
  auto* C = GetColumn();
  return C && C->PopupToolbarPosStored();
}
bool TzvInplaceDBTreeListGraphicEdit::GetReadOnly() {
  if (TzvInplaceGraphicEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}

// The hyperlink editor.
void TzvInplaceDBTreeListHyperLinkEdit::StartLink() {
  auto* C = GetColumn();
  // OnStartClick replaces the default link start entirely. The base StartLink runs only when no
  // handler is assigned.
  if (C && C->OnStartClick)
    C->OnStartClick(C);
  else
    TzvInplaceHyperLinkEdit::StartLink();
}
TColor TzvInplaceDBTreeListHyperLinkEdit::GetEditFontColor() {
  // The hyperlink editor reads the same colour settings that DoCustomDrawCell uses, falling back
  // to the base editor.
  auto* C = GetColumn();
  return C ? C->EditFontColor() : TzvInplaceHyperLinkEdit::GetEditFontColor();
}
TColor TzvInplaceDBTreeListHyperLinkEdit::GetEditBackgroundColor() {
  auto* C = GetColumn();
  return C ? C->EditBackgroundColor() : TzvInplaceHyperLinkEdit::GetEditBackgroundColor();
}
bool TzvInplaceDBTreeListHyperLinkEdit::GetSingleClick() {
  auto* C = GetColumn();
  return C ? C->SingleClick() : TzvInplaceHyperLinkEdit::GetSingleClick();
}
TShortCut TzvInplaceDBTreeListHyperLinkEdit::GetStartKey() {
  auto* C = GetColumn();
  return C ? C->StartKey() : TzvInplaceHyperLinkEdit::GetStartKey();
}
bool TzvInplaceDBTreeListHyperLinkEdit::GetReadOnly() {
  // The editor is read-only if the base editor says so or the column is read-only.
  if (TzvInplaceHyperLinkEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}
