// The image combo: an image beside (or instead of) each item's text, the indexes streamed as a list, and a
// chooser dialog on a click.

#include <algorithm>

#include "bars/zvBarExtItems.h"
#include "platform/base/Filer.h"
#include "platform/base/StringTable.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

TzvBarImageCombo::TzvBarImageCombo(TComponent* AOwner) : TzvBarCustomCombo(AOwner) {
  try {
    Glyph()->LoadFromResourceName(nullptr, "ZVBARIMAGECOMBO");
  } catch (...) {
  }
  SetShowEditor(false);
  // While the component is loading, image list changes are not passed on; SetImages and the loaded
  // state decide what happens then.
  FImageChangeLink = New<TChangeLink>();
  FImageChangeLink->OnChange = [this](TObject*) {
    if (!IsLoading()) ImagesChanged();
  };
}

TzvBarImageCombo::~TzvBarImageCombo() {
  // The link is unregistered before it is freed, so the image list keeps no pointer to freed
  // memory.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink);
  FreeAndNil(FImageChangeLink);
}

void TzvBarImageCombo::Publish(TPropertyList& L) {
  using C = TzvBarImageCombo;
  L.Property("Images", &C::Images, &C::SetImages);
  L.Property<C>("Items", [](C& Self) -> TStrings* { return Self.Items(); }, &C::SetItems);
  L.Property("ShowEditor", &C::ShowEditor, &C::SetShowEditor, false);
  L.Property("Sorted", &C::Sorted, &C::SetSorted, false);
  L.Property("ItemIndex", &C::ItemIndex, &C::SetItemIndex);
  L.Property("ShowText", &C::ShowText, &C::SetShowText, true);
}

void TzvBarImageCombo::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // The image indexes live in the items' objects. They are streamed as an extra list of integers,
  // one per item, in item order.
  Filer->DefineProperty("ImageIndexes", [this](TReader* R) { ReadImageIndexes(R); },
                        [this](TWriter* W) { WriteImageIndexes(W); }, true);
}

void TzvBarImageCombo::ReadImageIndexes(TReader* Reader) {
  Reader->ReadListBegin();
  // The whole list is read so the reader stays in step; items beyond it keep no image.
  for (int I = 0; !Reader->EndOfList(); ++I) {
    int Value = Reader->ReadInteger();
    if (I < Items()->Count()) SetImageIndexes(I, Value);
  }
  Reader->ReadListEnd();
}

void TzvBarImageCombo::WriteImageIndexes(TWriter* Writer) {
  Writer->WriteListBegin();
  for (int I = 0; I < Items()->Count(); ++I) Writer->WriteInteger(ImageIndexes(I));
  Writer->WriteListEnd();
}

void TzvBarImageCombo::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // When the image list is destroyed, the reference to it is dropped through SetImages, which also
  // unregisters the change link.
  if (Operation == opRemove && AComponent == FImages) SetImages(nullptr);
}

// Moves the change link and the free notification from the old list to the new one, then lets the
// controls rebuild unless the component is loading.
void TzvBarImageCombo::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) {
    FImages->UnRegisterChanges(FImageChangeLink);
    FImages->RemoveFreeNotification(this);
  }
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink);
    FImages->FreeNotification(this);
  }
  if (!IsLoading()) ImagesChanged();
}

void TzvBarImageCombo::SetShowText(bool Value) {
  FShowText = Value;
  RepaintControls();
}

int TzvBarImageCombo::ImageIndexes(int Index) const {
  if (Index < 0 || Index >= Items()->Count()) return -1;
  // Each index is stored plus one, so an item whose object is null reads as -1, meaning no image.
  // For example, image 3 is stored as 4.
  return int(reinterpret_cast<intptr_t>(Items()->Objects(Index))) - 1;
}

void TzvBarImageCombo::SetImageIndexes(int Index, int Value) {
  if (Index < 0 || Index >= Items()->Count()) return;
  Items()->SetObjects(Index, reinterpret_cast<TObject*>(intptr_t(Value) + 1));
  // Only a change to the shown item needs a repaint.
  if (Index == ItemIndex()) RepaintControls();
}

void TzvBarImageCombo::ImagesChanged() {
  // Each link whose control is an image combo control rebuilds its bar.
  for (int I = 0; I < LinkCount(); ++I)
    if (auto* C = dynamic_cast<TzvBarImageComboControl*>(Links(I)->Control())) C->ImagesChanged();
}

// The cached measures belong to one font name, height and style. A change to any of the three
// resets the cache, so heights and widths are measured again for the new font.
TzvBarImageCombo::TTextMeasures& TzvBarImageCombo::Measures(TCanvas* Canvas) {
  TFont* F = Canvas->Font();
  TTextMeasures& M = FMeasures;
  if (M.FontName != F->Name() || M.FontHeight != F->Height() || M.FontStyle != F->Style()) {
    M = TTextMeasures{};
    M.FontName = F->Name();
    M.FontHeight = F->Height();
    M.FontStyle = F->Style();
  }
  return M;
}

int TzvBarImageCombo::TextHeight() {
  TCanvas* Canvas = GetCanvas();
  TTextMeasures& M = Measures(Canvas);
  // A capital with a descender gives the full line height. It is measured once per font.
  if (M.TextHeight < 0) M.TextHeight = Canvas->TextHeight("Qq");
  return M.TextHeight;
}

int TzvBarImageCombo::TextWidth(int AIndex) {
  TCanvas* Canvas = GetCanvas();
  TTextMeasures& M = Measures(Canvas);
  // The cache grows or shrinks with the item count, and new entries are marked -1 so they get
  // measured. AIndex must be in range; MeasureItemWidth checks this before calling.
  M.Widths.resize(size_t(Items()->Count()), {std::string(), -1});
  auto& [Text, Width] = M.Widths[size_t(AIndex)];
  const std::string& Now = Items()->Strings(AIndex);
  // An entry is measured again when its item's text changed since the last measurement.
  if (Width < 0 || Text != Now) {
    Text = Now;
    Width = Canvas->TextWidth(Now);
  }
  return Width;
}

void TzvBarImageCombo::MeasureItem(int AIndex, int& AHeight) {
  // As the combo measures a row, with the text height measured once for the font.
  AHeight = ItemHeight() > 0 ? ItemHeight() : TextHeight();
  if (OnMeasureItem) {
    OnMeasureItem(this, AIndex, AHeight);
    return;
  }
  // A row must fit an image with one pixel to spare above and below. For example, with images 16
  // high and text 13 high, the row is 18.
  if (FImages && AHeight < FImages->Height() + 2) AHeight = FImages->Height() + 2;
}

void TzvBarImageCombo::MeasureItemWidth(int AIndex, int& AWidth) {
  if (AIndex < 0 || AIndex >= Items()->Count()) {
    inherited::MeasureItemWidth(AIndex, AWidth);
    return;
  }
  // Text is measured when it is shown, or when there are no images to show instead.
  const bool Text = FShowText || !FImages;
  AWidth = Text ? TextWidth(AIndex) + 2 : 0;
  // For example, with text 50 wide and images 16 wide, the width is 52 + 18 = 70 when ShowText is
  // on and 18 when it is off.
  if (FImages) AWidth = (FShowText ? AWidth : 0) + FImages->Width() + 2;
}

void TzvBarImageCombo::DrawItem(int AIndex, TRect ARect, TOwnerDrawState AState) {
  if (OnDrawItem || !FImages) {
    inherited::DrawItem(AIndex, ARect, AState);
    return;
  }
  TCanvas* Canvas = GetCanvas();
  Canvas->FillRect(ARect);
  const int W = FImages->Width(), H = FImages->Height();
  TRect G;
  G.Top = (ARect.Top + ARect.Bottom - H) / 2;
  G.Bottom = G.Top + H;
  // Beside text, the image sits one pixel in from the left. Without text it is centred: for ARect
  // 0..40 and W 16, the image starts at 12.
  G.Left = FShowText ? ARect.Left + 1 : (ARect.Left + ARect.Right - W) / 2;
  G.Right = G.Left + W;
  // An index outside the image list draws no image.
  const int Image = AIndex >= 0 && AIndex < Items()->Count() ? ImageIndexes(AIndex) : -1;
  if (Image >= 0 && Image < FImages->Count()) {
    FImages->Draw(Canvas, G.Left, G.Top, Image, GetEnabled());
  } else if (!EditingLink()) {
    // The value shown in the control starts at the left; an open list keeps its text column.
    G.Right = G.Left;
  }
  if (FShowText) {
    // An index outside the items is the edit part, which shows the combo's current text.
    const std::string S = AIndex < 0 || AIndex >= Items()->Count() ? Text() : Items()->Strings(AIndex);
    SetBkMode(Canvas->Handle(), TRANSPARENT);
    Canvas->TextOut(G.Right + 2, (ARect.Top + ARect.Bottom - Canvas->TextHeight(S)) / 2, S);
    SetBkMode(Canvas->Handle(), OPAQUE);
  }
  if (AState.Contains(odFocused)) Canvas->DrawFocusRect(ARect);
}

void TzvBarImageCombo::DoClick() {
  inherited::DoClick();
  if (OnClick || ReadOnly()) return;
  TzvBarManager* M = BarManager();
  TForm* Form = New<TForm>(nullptr, 0);
  // FForm and FListBox refer to the dialog only while it exists. They are cleared on both the
  // normal and the exception path before the form is freed.
  FForm = Form;
  try {
    Form->SetBorderStyle(bsDialog);
    Form->SetCaption(LoadStr(SzvBarImageChooserCaption));
    if (M) Form->Font()->Assign(M->Font());
    Form->SetPosition(poScreenCenter);
    // Measured in the manager's font, which the form shows; no window is needed for it.
    TCanvas* Measure = GetCanvas();
    // A button is 12 zeros wide and 5/3 of a text line high, and the gap is a quarter of the
    // button height. For example, a zero 7 wide and 15 high gives W 84, H 25 and G 6.
    const int W = 12 * Measure->TextWidth("0");
    const int H = MulDiv(Measure->TextHeight("0"), 5, 3);
    const int G = H / 4;

    auto* List = New<TListBox>(Form);
    FListBox = List;
    List->SetParent(Form);
    List->SetStyle(lbOwnerDrawVariable);
    List->Items()->Assign(Items());
    // List rows are drawn by the combo's own DrawItem. The paint canvas is pointed at the list's
    // canvas for that call and then restored.
    List->OnDrawItem = [this, List](TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
      TCanvas* Saved = PaintCanvas();
      SetPaintCanvas(List->Canvas());
      DrawItem(Index, Rect, State);
      SetPaintCanvas(Saved);
    };
    // The combo's MeasureItem sets the row heights, so the list's rows match the drop-down's.
    List->OnMeasureItem = [this](TWinControl*, int Index, int& Height) { MeasureItem(Index, Height); };
    List->OnDblClick = [Form](TObject*) { Form->SetModalResult(mrOk); };
    int First = Items()->Count() > 0 ? ItemHeights(0) : 0;
    int ListWidth = CalcDropDownWidth() - 4;
    // The height is the first row's height times the visible rows, capped at DropDownCount, but
    // never less than the two buttons with their gap. For example, 18-pixel rows, 20 items and
    // DropDownCount 8 give 144, against 6 + 50 = 56.
    int ClientHeight = std::max(First * std::min(Items()->Count(), DropDownCount()), G + 2 * H);
    // Sized by a window big enough to hold its frame: otherwise the frame is not subtracted, and the list
    // comes out a frame too small, its last row scrolled away by the first click on it.
    List->SetBounds(G, G, 100, 100);
    List->HandleNeeded();
    List->SetClientWidth(ListWidth);
    List->SetClientHeight(ClientHeight);

    auto* OK = New<TButton>(Form);
    OK->SetParent(Form);
    OK->SetCaption(LoadStr(SzvBarOKText));
    OK->SetDefault(true);
    OK->SetModalResult(mrOk);
    auto* Cancel = New<TButton>(Form);
    Cancel->SetParent(Form);
    Cancel->SetCaption(LoadStr(SzvBarCancelText));
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);

    // The form holds the list, one button column and three gaps across, and the list and two gaps
    // down. The buttons are right-aligned, OK at the top and Cancel one gap below it.
    Form->SetClientWidth(List->Width() + W + 3 * G);
    Form->SetClientHeight(List->Height() + 2 * G);
    OK->SetBounds(Form->ClientWidth() - G - W, G, W, H);
    Cancel->SetBounds(Form->ClientWidth() - G - W, G + H + G, W, H);
    List->SetItemIndex(ItemIndex());
    // The current item is preselected. Only OK, a double click or the default button applies the
    // list's choice.
    if (Form->ShowModal() == mrOk) SetItemIndex(List->ItemIndex());
  } catch (...) {
    FListBox = nullptr;
    FForm = nullptr;
    Form->Free();
    throw;
  }
  FListBox = nullptr;
  FForm = nullptr;
  Form->Free();
}

// ---- control ----

void TzvBarImageComboControl::ImagesChanged() {
  if (FParent) FParent->Rebuild();
}

int TzvBarImageComboControl::GetHeight() const {
  int H = inherited::GetHeight();
  auto* Combo = dynamic_cast<TzvBarImageCombo*>(Item());
  // The bar becomes taller, to the image height plus 6, only when there is an image list and the
  // bar is not rotated.
  if (Combo && Combo->Images() && FParent && !IsRotatedBar(FParent)) H = std::max(H, Combo->Images()->Height() + 6);
  return H;
}
