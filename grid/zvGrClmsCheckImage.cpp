// The check column (a field as a check box of three states) and the image column (field values mapped to
// images and descriptions), with their editors and the grid columns' group-row texts.

#include "grid/zvGrClms.h"

#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Classic.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Text.h"

// ==== the check column ====

TzvDBTreeListCheckColumn::TzvDBTreeListCheckColumn(TComponent* AOwner) : TzvDBTreeListColumn(AOwner) {
  // From the default width, so that the minimum does not leave an assigned width behind.
  TzvTreeListColumn::RestoreDefaults();
  // The minimum width of 16 matches the published MinWidth default below.
  SetMinWidth(16);
  // A new column starts with the unit's true and false texts as its checked and unchecked values.
  FValueChecked = GridTrueText();
  FValueUnchecked = GridFalseText();
}

void TzvDBTreeListCheckColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListCheckColumn;
  // MinWidth is published again with 16, so the raised minimum is treated as the default and is
  // not written.
  L.Property<TzvTreeListColumn>("MinWidth", &TzvTreeListColumn::MinWidth, &TzvTreeListColumn::SetMinWidth, 16);
  L.Property("Border3D", &C::Border3D, &C::SetBorder3D, false);
  L.Property("ShowNullFieldStyle", &C::ShowNullFieldStyle, &C::SetShowNullFieldStyle, nsUnchecked);
  // Stored unless the unit's texts: those are the defaults a new column starts with.
  L.Property("ValueChecked", &C::ValueChecked, &C::SetValueChecked).Stored(&C::IsValueCheckedStored);
  // As with ValueChecked, the unchecked text is written only when it differs from the unit's text.
  L.Property("ValueUnchecked", &C::ValueUnchecked, &C::SetValueUnchecked).Stored(&C::IsValueUncheckedStored);
  L.Property("OnToggleClick", &C::OnToggleClick);
}

// A column whose values still equal the unit's texts writes nothing for them, so on loading it
// takes whatever texts the unit gives at that time.
bool TzvDBTreeListCheckColumn::IsValueCheckedStored() const { return FValueChecked != GridTrueText(); }
bool TzvDBTreeListCheckColumn::IsValueUncheckedStored() const { return FValueUnchecked != GridFalseText(); }

void TzvDBTreeListCheckColumn::SetBorder3D(bool Value) {
  // Each setter here returns early when the value is unchanged, so Changed(true) fires only on a
  // real change.
  if (FBorder3D == Value) return;
  FBorder3D = Value;
  Changed(true);
}

void TzvDBTreeListCheckColumn::SetShowNullFieldStyle(TzvShowNullFieldStyle Value) {
  if (FShowNullFieldStyle == Value) return;
  FShowNullFieldStyle = Value;
  Changed(true);
}

void TzvDBTreeListCheckColumn::SetValueChecked(const std::string& Value) {
  if (FValueChecked == Value) return;
  FValueChecked = Value;
  Changed(true);
}

void TzvDBTreeListCheckColumn::SetValueUnchecked(const std::string& Value) {
  if (FValueUnchecked == Value) return;
  FValueUnchecked = Value;
  Changed(true);
}

// Matching ignores case, and the checked value is tried first, so a checked value equal to the
// unchecked one ignoring case always wins. For example, with ValueChecked "Yes", the text "YES" is
// cbsChecked, and any other text, empty included, is cbsGrayed.
TzvCheckBoxState TzvDBTreeListCheckColumn::GetCheckState(const std::string& Text) {
  if (AnsiCompareText(Text, FValueChecked) == 0) return cbsChecked;
  if (AnsiCompareText(Text, FValueUnchecked) == 0) return cbsUnchecked;
  return cbsGrayed;
}

void TzvDBTreeListCheckColumn::GetStateText(TzvCheckBoxState State, std::string& Text) {
  switch (State) {
    case cbsUnchecked: Text = FValueUnchecked; break;
    case cbsChecked: Text = FValueChecked; break;
    // The grayed state, and any state other than checked or unchecked, shows as an empty text.
    default: Text.clear(); break;
  }
}

void TzvDBTreeListCheckColumn::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBTreeListCheckColumn*>(Source);
  if (!Other) {
    TzvDBTreeListColumn::Assign(Source);
    return;
  }
  // The setters called below each skip unchanged values, so only properties that really differ
  // report a change inside this update scope.
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListColumn::Assign(Source);
  SetValueChecked(Other->FValueChecked);
  SetValueUnchecked(Other->FValueUnchecked);
  SetShowNullFieldStyle(Other->FShowNullFieldStyle);
  SetBorder3D(Other->FBorder3D);
}

void TzvDBTreeListCheckColumn::RestoreDefaults() {
  TzvDBTreeListColumn::RestoreDefaults();
  // The minimum is raised again after the base reset, keeping 16 as this kind's minimum width.
  SetMinWidth(16);
  FValueChecked = GridTrueText();
  FValueUnchecked = GridFalseText();
  FShowNullFieldStyle = nsUnchecked;
  FBorder3D = false;
}

TClass TzvDBTreeListCheckColumn::GetEditorClass() { return TzvInplaceDBTreeListCheckEdit::StaticClass(); }

void TzvDBTreeListCheckColumn::GetDisplayText(TzvTreeListNode*, const Variant& Value, std::string& Text) {
  // The stored value is normalised to the column's own spelling. For example, "yes" shows as "Yes"
  // when ValueChecked is "Yes", and an unrecognised value shows as empty text.
  GetStateText(GetCheckState(Value.AsString()), Text);
}

void TzvDBTreeListCheckColumn::DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode,
                                                bool ASelected, bool AFocused, bool ANewItemRow, bool FirstColumn,
                                                bool LastColumn, HBRUSH Brush, std::string& AText, TColor& AColor,
                                                TFont* AFont, TAlignment& AAlignment, bool& ADone) {
  TzvDBTreeListColumn::DoCustomDrawCell(ACanvas, ARect, ANode, ASelected, AFocused, ANewItemRow, FirstColumn,
                                        LastColumn, Brush, AText, AColor, AFont, AAlignment, ADone);
  // When the base drawing or an owner handler has already finished the cell, no check box is
  // drawn.
  if (ADone) return;
  BeginWholeCell(this, ACanvas, ARect, FirstColumn, LastColumn, AColor);
  TRect Square = ARect;
  // The square is as wide as the cell is high and is centred across the cell. For example, a cell
  // 60 wide and 20 high gives a square from 20 to 40.
  Square.Left = ARect.Left + ARect.Width() / 2 - ARect.Height() / 2;
  Square.Right = Square.Left + ARect.Height();
  UINT Flags = DFCS_BUTTONCHECK;
  // The state comes from AText after the base drawing, so any text a handler changed decides the
  // box drawn.
  switch (GetCheckState(AText)) {
    case cbsChecked: Flags |= DFCS_CHECKED; break;
    case cbsUnchecked: break;
    case cbsGrayed:
      Flags |= DFCS_BUTTON3STATE;
      // For grayed values, nsInactive dims the box and nsGrayedChecked adds a check mark on top of
      // the third state; any other style shows a plain third state.
      if (FShowNullFieldStyle == nsInactive) Flags |= DFCS_INACTIVE;
      if (FShowNullFieldStyle == nsGrayedChecked) Flags |= DFCS_CHECKED;
      break;
  }
  HDC DC = ACanvas->Handle();
  if (FBorder3D) {
    DrawFrameControl(DC, &Square, DFC_BUTTON, Flags);
  } else {
    // The flat frame falls outside the clip; our own shadow-coloured frame replaces it.
    HRGN Saved = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when the DC already had a clip region, so a 0 means the clip is
    // removed at the end rather than restored.
    const bool HadClip = GetClipRgn(DC, Saved) == 1;
    const TSize Box = CheckBoxSize();
    TRect R;
    // The system check-box size is centred in the square. For example, a 13-pixel box in a
    // 20-pixel square is offset by 3 on each axis.
    R.Left = Square.Left + (Square.Width() - Box.cx) / 2;
    R.Top = Square.Top + (Square.Height() - Box.cy) / 2;
    R.Right = R.Left + Box.cx;
    R.Bottom = R.Top + Box.cy;
    HRGN BoxRgn = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
    // The clip is narrowed to the box so that the frame, drawn one pixel larger on each side
    // below, loses its outer ring.
    ExtSelectClipRgn(DC, BoxRgn, RGN_AND);
    DeleteObject(BoxRgn);
    InflateRect(&R, 1, 1);
    DrawFrameControl(DC, &R, DFC_BUTTON, Flags | DFCS_FLAT);
    // The earlier clip is put back, or removed when there was none, before the region copy is
    // deleted.
    SelectClipRgn(DC, HadClip ? Saved : nullptr);
    DeleteObject(Saved);
    InflateRect(&R, -1, -1);
    // The shadow-coloured frame is drawn in the box's own rectangle, where the clipped flat
    // frame's edge would have been.
    FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNSHADOW));
  }
  // The cell is marked done, so the base text is never drawn over the box.
  ADone = true;
}

// ---- the grid check column ----

void TzvDBGridCheckColumn::SetDisplayChecked(const std::string& Value) {
  if (FDisplayChecked == Value) return;
  FDisplayChecked = Value;
  Changed(true);
}

void TzvDBGridCheckColumn::SetDisplayUnChecked(const std::string& Value) {
  if (FDisplayUnChecked == Value) return;
  // Like the other display setters, this skips an unchanged value and reports a change with
  // Changed(true).
  FDisplayUnChecked = Value;
  Changed(true);
}

void TzvDBGridCheckColumn::SetDisplayNull(const std::string& Value) {
  if (FDisplayNull == Value) return;
  FDisplayNull = Value;
  Changed(true);
}

void TzvDBGridCheckColumn::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBGridCheckColumn*>(Source);
  if (!Other) {
    TzvDBTreeListCheckColumn::Assign(Source);
    return;
  }
  // The check values are copied by the base Assign before the three display texts.
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListCheckColumn::Assign(Source);
  SetDisplayChecked(Other->FDisplayChecked);
  SetDisplayUnChecked(Other->FDisplayUnChecked);
  SetDisplayNull(Other->FDisplayNull);
}

void TzvDBGridCheckColumn::RestoreDefaults() {
  TzvDBTreeListCheckColumn::RestoreDefaults();
  // Empty display texts mean group rows show the raw value.
  FDisplayChecked.clear();
  FDisplayUnChecked.clear();
  FDisplayNull.clear();
}

void TzvDBGridCheckColumn::GetGroupValueText(const std::string& Value, std::string& Text) {
  Text = Value;
  // A grayed state uses the null display text; the two known states switch to their own texts.
  const std::string* Display = &FDisplayNull;
  switch (GetCheckState(Value)) {
    case cbsUnchecked: Display = &FDisplayUnChecked; break;
    case cbsChecked: Display = &FDisplayChecked; break;
    default: break;
  }
  // An empty display text keeps the raw value. For example, with DisplayChecked "On", a checked
  // group shows "On", but with it empty the group shows the value itself.
  if (!Display->empty()) Text = *Display;
}

// ---- the check editor ----

TColor TzvInplaceDBTreeListCheckEdit::GetBackgroundColor() {
  // The button-face colour is used unless the grid's edit-colour handler changes it through its
  // reference argument.
  TColor Color = clBtnFace;
  // Only a DB tree-list container offers this handler; any other container leaves the default
  // colour.
  auto* Grid = dynamic_cast<TCustomzvDBTreeListControl*>(Container());
  if (Grid && Grid->OnGetEditColor)
    Grid->OnGetEditColor(Grid, Grid->FocusedNode(), static_cast<TzvDBTreeListColumn*>(GetColumn()), Color);
  return Color;
}

TzvCheckBoxState TzvInplaceDBTreeListCheckEdit::GetCheckState(const std::string& Text) {
  auto* C = GetColumn();
  // The check state follows the column's values, with its case-insensitive match.
  return C ? C->GetCheckState(Text) : TzvInplaceCheckEdit::GetCheckState(Text);
}

bool TzvInplaceDBTreeListCheckEdit::GetBorder3D() {
  auto* C = GetColumn();
  return C ? C->Border3D() : TzvInplaceCheckEdit::GetBorder3D();
}

TzvShowNullFieldStyle TzvInplaceDBTreeListCheckEdit::GetShowNullFieldStyle() {
  auto* C = GetColumn();
  return C ? C->ShowNullFieldStyle() : TzvInplaceCheckEdit::GetShowNullFieldStyle();
}

void TzvInplaceDBTreeListCheckEdit::Toggle() {
  auto* C = GetColumn();
  // Nothing toggles without a column, without a field, or when the editor cannot modify the value.
  if (!C || !C->GetField() || !CanModify()) return;
  // Exact comparison: a text that only matches ignoring case becomes the checked value.
  const std::string NewText = Text() == C->ValueChecked() ? C->ValueUnchecked() : C->ValueChecked();
  SetEditValue(NewText);
  // The handler receives the new text together with the state the column computes for it.
  if (C->OnToggleClick) C->OnToggleClick(C, NewText, C->GetCheckState(NewText));
}

bool TzvInplaceDBTreeListCheckEdit::GetReadOnly() {
  if (TzvInplaceCheckEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}

// ==== the image column ====

TzvDBTreeListImageColumn::TzvDBTreeListImageColumn(TComponent* AOwner) : TzvDBTreeListDropDownColumn(AOwner) {
  // Both change links route to ImageListChange, which reacts only to the small image list.
  FImageChangeLink = New<TChangeLink>();
  FImageChangeLink->OnChange = [this](TObject* Sender) { ImageListChange(Sender); };
  FLargeImageChangeLink = New<TChangeLink>();
  FLargeImageChangeLink->OnChange = [this](TObject* Sender) { ImageListChange(Sender); };
  FImageIndexes = New<TStringList>();
  FValues = New<TStringList>();
  FDescriptions = New<TStringList>();
  // The minimum and the left alignment are applied on top of the plain column defaults.
  TzvTreeListColumn::RestoreDefaults();
  SetMinWidth(16);
  SetAlignment(taLeftJustify);
}

TzvDBTreeListImageColumn::~TzvDBTreeListImageColumn() {
  FreeAndNil(FImageIndexes);
  FreeAndNil(FValues);
  FreeAndNil(FDescriptions);
  FreeAndNil(FImageChangeLink);
  FreeAndNil(FLargeImageChangeLink);
}

void TzvDBTreeListImageColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListImageColumn;
  L.Property("Images", &C::Images, &C::SetImages);
  L.Property("LargeImages", &C::LargeImages, &C::SetLargeImages);
  L.Property("ListWidth", &C::ListWidth, &C::SetListWidth, 0);
  L.Property("ImageIndexes", &C::ImageIndexes, &C::SetImageIndexes);
  L.Property("MultiLineText", &C::MultiLineText, &C::SetMultiLineText, false);
  L.Property("Values", &C::Values, &C::SetValues);
  L.Property("Descriptions", &C::Descriptions, &C::SetDescriptions);
  L.Property("ShowDescription", &C::ShowDescription, &C::SetShowDescription, false);
  L.Property("DefaultImages", &C::DefaultImages, &C::SetDefaultImages, true);
  PublishDropDownRows(L);
  PublishPopupBorder(L);
  L.Property("OnCloseUp", &C::OnCloseUp);
}

// The column unregisters from the old list and registers with the new one, asking to be told when
// it is freed, so Notification can clear the pointer.
void TzvDBTreeListImageColumn::AttachImages(TCustomImageList*& Field, TChangeLink* Link, TCustomImageList* Value) {
  if (Field) {
    Field->UnRegisterChanges(Link);
    Field->RemoveFreeNotification(this);
  }
  Field = Value;
  if (Field) {
    Field->RegisterChanges(Link);
    Field->FreeNotification(this);
  }
  // Changed(true) is reported even when the same list is set again.
  Changed(true);
}

void TzvDBTreeListImageColumn::SetImages(TCustomImageList* Value) { AttachImages(FImages, FImageChangeLink, Value); }

void TzvDBTreeListImageColumn::SetLargeImages(TCustomImageList* Value) {
  AttachImages(FLargeImages, FLargeImageChangeLink, Value);
}

void TzvDBTreeListImageColumn::ImageListChange(TObject* Sender) {
  // Changes in the large image list do not trigger a redraw of the column.
  if (Sender == FImages) Changed(true);
}

void TzvDBTreeListImageColumn::Notification(TComponent* AComponent, TOperation Operation) {
  TzvDBTreeListDropDownColumn::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A removed list is cleared through its setter, which also unregisters the column's change link
  // from it.
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FLargeImages) SetLargeImages(nullptr);
}

void TzvDBTreeListImageColumn::SetImageIndexes(TStrings* Value) {
  // The strings are copied into the owned list; the column never keeps the caller's list.
  FImageIndexes->Assign(Value);
  Changed(false);
}

void TzvDBTreeListImageColumn::SetValues(TStrings* Value) {
  FValues->Assign(Value);
  Changed(false);
}

void TzvDBTreeListImageColumn::SetDescriptions(TStrings* Value) {
  FDescriptions->Assign(Value);
  Changed(false);
}

void TzvDBTreeListImageColumn::SetMultiLineText(bool Value) {
  if (FMultiLineText == Value) return;
  FMultiLineText = Value;
  Changed(false);
}

void TzvDBTreeListImageColumn::SetShowDescription(bool Value) {
  if (FShowDescription == Value) return;
  FShowDescription = Value;
  Changed(false);
}

void TzvDBTreeListImageColumn::SetDefaultImages(bool Value) {
  if (FDefaultImages == Value) return;
  FDefaultImages = Value;
  Changed(false);
}

namespace {
// An image number written in the list; -1 for a text that is none, or a number below -1.
int ImageNumber(const std::string& Text) {
  // For example, "3" gives 3, "-1" gives -1, and both "-5" and "x" give -1.
  int N = -1;
  if (!TryStrToInt(Text, N) || N < -1) return -1;
  return N;
}
}  // namespace

int TzvDBTreeListImageColumn::GetImageIndex(const std::string& Value) {
  // P is the value's position in Values, or -1 when the value is absent.
  const int P = FValues->IndexOf(Value);
  // With DefaultImages, the image is the value's position in Values.
  if (FDefaultImages) return P;
  // A value listed past the end of ImageIndexes falls back to its position. For example, with
  // Values a, b, c and ImageIndexes holding only "5", "a" gives 5, "c" gives 2, and "z" gives -1.
  if (P >= FImageIndexes->Count()) return P;
  return P < 0 ? -1 : ImageNumber(FImageIndexes->Strings(P));
}

void TzvDBTreeListImageColumn::GetValueIndexes(const std::string& Value, int& ImageIndex, int& DescriptionIndex) {
  const int P = FValues->IndexOf(Value);
  // A value without a description, or an absent value, gets -1 here.
  DescriptionIndex = P < FDescriptions->Count() ? P : -1;
  ImageIndex = P;
  // The image follows the same rule as GetImageIndex: the mapped number only when DefaultImages is
  // off and the position has an entry.
  if (!FDefaultImages && P >= 0 && P < FImageIndexes->Count()) ImageIndex = ImageNumber(FImageIndexes->Strings(P));
}

std::string TzvDBTreeListImageColumn::GetDescriptionText(const std::string& Value) {
  int Image = -1, Description = -1;
  GetValueIndexes(Value, Image, Description);
  if (Description >= 0 && Description < FDescriptions->Count()) return FDescriptions->Strings(Description);
  // A value without a description is returned unchanged.
  return Value;
}

void TzvDBTreeListImageColumn::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBTreeListImageColumn*>(Source);
  if (!Other) {
    TzvDBTreeListDropDownColumn::Assign(Source);
    return;
  }
  // Images go through the setters so change links and free notifications move to the source's
  // lists; ListWidth is copied straight into its field.
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListDropDownColumn::Assign(Source);
  SetImages(Other->FImages);
  SetLargeImages(Other->FLargeImages);
  FListWidth = Other->FListWidth;
  SetImageIndexes(Other->FImageIndexes);
  SetValues(Other->FValues);
  SetDescriptions(Other->FDescriptions);
  SetShowDescription(Other->FShowDescription);
  SetDefaultImages(Other->FDefaultImages);
  SetMultiLineText(Other->FMultiLineText);
}

void TzvDBTreeListImageColumn::RestoreDefaults() {
  TzvDBTreeListDropDownColumn::RestoreDefaults();
  // The minimum is raised again after the drop-down reset.
  SetMinWidth(16);
  FListWidth = 0;
  FMultiLineText = false;
}

TClass TzvDBTreeListImageColumn::GetEditorClass() { return TzvInplaceDBTreeListImageEdit::StaticClass(); }

void TzvDBTreeListImageColumn::GetDisplayText(TzvTreeListNode*, const Variant& Value, std::string& Text) {
  // Cells show the value's description, or the raw value when it has none.
  Text = GetDescriptionText(Value.AsString());
}

int TzvDBTreeListImageColumn::GetTextWidth(TCanvas* Canvas, const std::string& Text) {
  int Image = -1, Description = -1;
  GetValueIndexes(Text, Image, Description);
  // A value without a description adds no text width, so only the image width counts.
  int Width = Description >= 0 ? Canvas->TextWidth(FDescriptions->Strings(Description)) : 0;
  if (FImages) Width += FImages->Width();
  return Width;
}

// The rows must fit the small images; without a list the column sets no minimum.
int TzvDBTreeListImageColumn::GetMinRowHeight(TCanvas*) { return FImages ? FImages->Height() : 0; }

void TzvDBTreeListImageColumn::DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode,
                                                bool ASelected, bool AFocused, bool ANewItemRow, bool FirstColumn,
                                                bool LastColumn, HBRUSH Brush, std::string& AText, TColor& AColor,
                                                TFont* AFont, TAlignment& AAlignment, bool& ADone) {
  TzvDBTreeListDropDownColumn::DoCustomDrawCell(ACanvas, ARect, ANode, ASelected, AFocused, ANewItemRow,
                                                FirstColumn, LastColumn, Brush, AText, AColor, AFont, AAlignment,
                                                ADone);
  if (ADone) return;
  BeginWholeCell(this, ACanvas, ARect, FirstColumn, LastColumn, AColor);
  // Without a list, a square as wide as the row is high stands in for the image slot.
  const int W = FImages ? FImages->Width() : ARect.Height();
  TRect ImageRect = ARect, TextRect = ARect;
  if (FShowDescription) {
    // With descriptions and a list, the image sits one pixel in from the left and the text starts
    // two pixels past the image. Without a list, both rectangles cover the whole cell.
    if (FImages) {
      ImageRect.Left = ARect.Left + 1;
      ImageRect.Right = ImageRect.Left + W;
      TextRect.Left = ARect.Left + W + 2;
    }
  } else {
    // Without descriptions, the image slot is centred in the cell. For example, a 100-pixel cell
    // with W of 16 gives a slot from 42 to 58.
    ARect.Left = ARect.Left + ARect.Width() / 2 - W / 2;
    ARect.Right = ARect.Left + W;
    ImageRect = ARect;
  }
  int Image = -1, Description = -1;
  GetValueIndexes(AText, Image, Description);
  // An image is drawn only when its index lies within the list, centred in its slot.
  if (FImages && Image >= 0 && Image < FImages->Count())
    FImages->Draw(ACanvas, ImageRect.Left + (ImageRect.Width() - FImages->Width()) / 2,
                  ImageRect.Top + (ImageRect.Height() - FImages->Height()) / 2, Image);
  if (FShowDescription) {
    std::string Text = Description >= 0 ? FDescriptions->Strings(Description) : AText;
    TextRect.Left += 1;
    TextRect.Right -= 1;
    TextRect.Bottom -= 1;
    HDC DC = ACanvas->Handle();
    SetBkMode(DC, TRANSPARENT);
    UINT Format = DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS;
    // Multi-line text wraps and starts one pixel further right, ignoring the column's alignment;
    // single-line text is centred vertically and aligned as the column says.
    if (FMultiLineText) {
      TextRect.Left += 1;
      Format |= DT_WORDBREAK;
    } else {
      Format |= DT_SINGLELINE | DT_VCENTER;
      const TAlignment A = Alignment();
      Format |= A == taRightJustify ? DT_RIGHT : A == taCenter ? DT_CENTER : DT_LEFT;
    }
    DrawText(DC, Text, &TextRect, Format);
  }
  // The cell is marked done, so the base text is not drawn over the image.
  ADone = true;
}

void TzvDBGridImageColumn::GetGroupValueText(const std::string& Value, std::string& Text) {
  // Group rows show the description as well, falling back to the raw value.
  Text = GetDescriptionText(Value);
}

// ---- the image editor ----

bool TzvInplaceDBTreeListImageEdit::GetDefaultImages() {
  auto* C = GetColumn();
  // Each getter here reads from the column when the editor has one; otherwise it uses the base
  // editor's own value.
  return C ? C->DefaultImages() : TzvInplaceImageEdit::GetDefaultImages();
}
void TzvInplaceDBTreeListImageEdit::DoCloseUp(std::string& Value, bool& Accept) {
  auto* C = GetColumn();
  // Value and Accept are references, so the handler can change the chosen value or refuse it.
  if (C && C->OnCloseUp) C->OnCloseUp(C, Value, Accept);
}
bool TzvInplaceDBTreeListImageEdit::GetShowDescription() {
  auto* C = GetColumn();
  return C ? C->ShowDescription() : TzvInplaceImageEdit::GetShowDescription();
}
TCustomImageList* TzvInplaceDBTreeListImageEdit::GetImages() {
  auto* C = GetColumn();
  return C ? C->Images() : TzvInplaceImageEdit::GetImages();
}
TCustomImageList* TzvInplaceDBTreeListImageEdit::GetLargeImages() {
  auto* C = GetColumn();
  return C ? C->LargeImages() : TzvInplaceImageEdit::GetLargeImages();
}
int TzvInplaceDBTreeListImageEdit::GetListWidth() {
  auto* C = GetColumn();
  return C ? C->ListWidth() : TzvInplaceImageEdit::GetListWidth();
}
int TzvInplaceDBTreeListImageEdit::GetImageIndex(const std::string& Value) {
  auto* C = GetColumn();
  return C ? C->GetImageIndex(Value) : TzvInplaceImageEdit::GetImageIndex(Value);
}
void TzvInplaceDBTreeListImageEdit::GetValueIndexes(const std::string& Value, int& ImageIndex,
                                                    int& DescriptionIndex) {
  if (auto* C = GetColumn())
    C->GetValueIndexes(Value, ImageIndex, DescriptionIndex);
  else
    TzvInplaceImageEdit::GetValueIndexes(Value, ImageIndex, DescriptionIndex);
}
TStrings* TzvInplaceDBTreeListImageEdit::GetImageIndexes() {
  auto* C = GetColumn();
  // Without a column the list is nullptr, not the base editor's own list.
  return C ? C->ImageIndexes() : nullptr;
}
TStrings* TzvInplaceDBTreeListImageEdit::GetValues() {
  auto* C = GetColumn();
  return C ? C->Values() : nullptr;
}
TStrings* TzvInplaceDBTreeListImageEdit::GetDescriptions() {
  auto* C = GetColumn();
  return C ? C->Descriptions() : nullptr;
}
int TzvInplaceDBTreeListImageEdit::GetDropDownRows() {
  auto* C = GetColumn();
  return C ? int(C->DropDownRows()) : TzvInplaceImageEdit::GetDropDownRows();
}
bool TzvInplaceDBTreeListImageEdit::GetMultiLineText() {
  auto* C = GetColumn();
  return C ? C->MultiLineText() : TzvInplaceImageEdit::GetMultiLineText();
}
TzvPopupBorder TzvInplaceDBTreeListImageEdit::GetPopupBorder() {
  auto* C = GetColumn();
  return C ? C->PopupBorder() : TzvInplaceImageEdit::GetPopupBorder();
}
void TzvInplaceDBTreeListImageEdit::DoEditButtonClick() {
  // The column is the Sender; without a column the click is ignored.
  if (auto* C = GetColumn()) C->DoEditButtonClick(C);
}
bool TzvInplaceDBTreeListImageEdit::GetReadOnly() {
  // An editor is read-only when the base editor says so, or when its column is read-only.
  if (TzvInplaceImageEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}
