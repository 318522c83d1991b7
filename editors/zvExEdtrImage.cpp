// The image editor and its image list box: the closed look (an image and a description), filling and
// sizing the list from the three parallel lists, dropping it down and taking the chosen value.

#include <algorithm>
#include <optional>

#include "editors/zvExEdtrLists.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/native/ListBoxCtl.h"
#include "platform/win/System.h"
#include "platform/win/Windows.h"

namespace {

// A canvas on a screen context for measuring text in a font.
class TImageListMeasureScope {
 public:
  // The screen context is taken first and the canvas is bound to it, so text measured through the
  // canvas uses the given font without a window of its own.
  TImageListMeasureScope(TCanvas* Canvas, TFont* Font) : FDC(GetDC(nullptr)) {
    FScope.emplace(Canvas, FDC);
    Canvas->SetFont(Font);
  }
  // The canvas scope ends before ReleaseDC, so the canvas lets go of the context before the
  // context is released; the optional is what allows that order.
  ~TImageListMeasureScope() {
    FScope.reset();
    ReleaseDC(nullptr, FDC);
  }

 private:
  HDC FDC;
  std::optional<TCanvasDCScope> FScope;
};

}  // namespace

bool PopupListAnswers(HWND List, TMessage& M) {
  if (M.Msg == WM_MOUSEACTIVATE) {
    M.Result = MA_NOACTIVATE;
    return true;
  }
  if (M.Msg == WM_CLOSE) {
    // A drop-down since the close was posted keeps the list.
    if (!PopupCloseMarked(List)) return true;
    // The mark is cleared before the close goes on to the class, so a later WM_CLOSE without a new
    // mark is swallowed again.
    SetPopupCloseMark(List, false);
  }
  return false;
}

void PopupListCreateParams(TWinControl* List, bool Flat, TCreateParams& P) {
  // The child bits are taken away so the window is created top-level; the frame bits are taken
  // away so only the frame chosen below remains.
  P.Style &= ~(WS_CHILD | WS_CHILDWINDOW | WS_BORDER | WS_DLGFRAME);
  P.ExStyle &= ~WS_EX_CLIENTEDGE;
  P.Style |= WS_POPUP;
  if (Flat) {
    P.Style |= WS_BORDER;
    P.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  } else {
    P.Style |= WS_DLGFRAME;
    P.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE;
  }
  // CS_SAVEBITS has the system keep the screen under the popup, so hiding it need not repaint the
  // windows beneath.
  P.WindowClass.style |= CS_SAVEBITS;
  // With an owner that is no windowed control, or one with no form, the window stays without an
  // owner.
  P.WndParent = nullptr;
  auto* Edit = dynamic_cast<TWinControl*>(List->Owner());
  if (TCustomForm* Form = Edit ? GetParentForm(Edit) : nullptr) P.WndParent = Form->Handle();
}

int WidestListText(TCustomListBox* List, TStrings* Texts, int AtLeast) {
  // With no texts the result is AtLeast; with AtLeast 10 and texts 40 and 55 pixels wide it is 55.
  int Widest = AtLeast;
  TImageListMeasureScope Scope(List->Canvas(), List->Font());
  const int Count = Texts->Count();
  for (int I = 0; I < Count; ++I) Widest = std::max(Widest, List->Canvas()->TextWidth(Texts->Strings(I)));
  return Widest;
}

// ---- TCustomzvImageListBox ----

TCustomzvImageListBox::TCustomzvImageListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  // The variable style has the list ask MeasureItem for each item's height.
  SetStyle(lbOwnerDrawVariable);
}

TCustomzvImageListBox::~TCustomzvImageListBox() {
  if (FImages) FImages->RemoveFreeNotification(this);
}

void TCustomzvImageListBox::SetImages(TCustomImageList* Value) {
  // The notification is moved from the old list to the new one; the window is recreated on every
  // call, even with the same list.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
  RecreateWnd();
}

void TCustomzvImageListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomListBox::Notification(AComponent, Operation);
  // Going through SetImages also drops the notification and recreates the window.
  if (Operation == opRemove && AComponent == FImages) SetImages(nullptr);
}

void TCustomzvImageListBox::MeasureItem(int Index, int& Height) {
  (void)Index;
  {
    TImageListMeasureScope Scope(Canvas(), Font());
    // Index is ignored: every item gets the height of "Wg" in the font, raised to image height +
    // 2; with text 13 and images 16 high the height is 18.
    Height = Canvas()->TextHeight("Wg");
  }
  if (FImages && FImages->Height() + 2 > Height) Height = FImages->Height() + 2;
  // FillImageList sizes the list from this value.
  FItemHeight = Height;
}

void TCustomzvImageListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  // A negative index is left to the base class.
  if (Index < 0) {
    TCustomListBox::DrawItem(Index, Rect, State);
    return;
  }
  TCanvas* C = Canvas();
  C->FillRect(Rect);
  int ImageWidth = 0;
  if (FImages) {
    ImageWidth = FImages->Width();
    // An index of -2 or one out of range draws no image, but the text still starts past the image
    // width so texts line up.
    const int Image = ItemImageIndex(Index);
    if (Image >= 0 && Image < FImages->Count())
      FImages->Draw(C, Rect.Left + 1, Rect.Top + (Rect.Height() - FImages->Height()) / 2, Image);
  }
  const std::string Text = Items()->Strings(Index);
  // A clear brush keeps the text from painting a background over the image; the solid style is
  // restored at the end.
  C->Brush()->SetStyle(bsClear);
  if (FMultiLine) {
    TRect R = Rect;
    InflateRect(&R, -2, -2);
    R.Left += ImageWidth + 1;
    DrawText(C->Handle(), Text.c_str(), int(Text.size()), &R, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  } else {
    TRect R = Rect;
    R.Left += ImageWidth + 3;
    DrawText(C->Handle(), Text.c_str(), int(Text.size()), &R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  C->Brush()->SetStyle(bsSolid);
}

// ---- TzvPopupImageListBox ----

TzvPopupImageListBox::TzvPopupImageListBox(TComponent* AOwner) : TCustomzvImageListBox(AOwner) {
  // No tab stop, so the focus stays on the editor.
  SetTabStop(false);
}

void TzvPopupImageListBox::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  // Flat only changes styles read at creation, hence the recreation.
  RecreateWnd();
}

void TzvPopupImageListBox::CreateParams(TCreateParams& P) {
  TCustomzvImageListBox::CreateParams(P);
  // The popup styles override what the base class set.
  PopupListCreateParams(this, FFlat, P);
}

void TzvPopupImageListBox::CreateWnd() {
  TCustomzvImageListBox::CreateWnd();
  // Straight to the list's own procedure: the list draws its selection as focused without the focus.
  TMessage M{WM_SETFOCUS, 0, 0, 0};
  DefaultHandler(M);
}

void TzvPopupImageListBox::WndProc(TMessage& M) {
  if (PopupListAnswers(Handle(), M)) return;
  TCustomzvImageListBox::WndProc(M);
  // A top-level list has no parent to reflect WM_MEASUREITEM back to it: it measures its new items itself.
  if ((M.Msg == LB_ADDSTRING || M.Msg == LB_INSERTSTRING) && M.Result >= 0 && HandleAllocated()) {
    int Height = 0;
    MeasureItem(int(M.Result), Height);
    // The item index is the add message's result; a height under 1 is raised to 1.
    SendMessage(Handle(), LB_SETITEMHEIGHT, WPARAM(M.Result), LPARAM(std::max(1, Height)));
  }
}

// ---- TzvInplaceImageEdit ----

TzvInplaceImageEdit::TzvInplaceImageEdit(TComponent* AOwner) : TzvInplaceDropDownEdit(AOwner) {
  // The editor owns the list, which is how PopupListCreateParams finds the form that owns the
  // popup.
  FImageListBox = New<TzvPopupImageListBox>(this);
  FImageListBox->SetVisible(false);
  FImageListBox->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    ListMouseUp(Sender, Button, Shift, X, Y);
  };
  SetWholeButton(true);
}

void TzvInplaceImageEdit::GetButtonRect(TRect& Rect) {
  Rect = ClientRect();
  // The button is the rightmost ButtonWidth pixels of the client area; PaintWindow leaves this
  // strip to the base class.
  Rect.Left = Rect.Right - ButtonWidth();
}

void TzvInplaceImageEdit::UpdateLayout() {
  // The drop-down base takes the button width and widens the editor; its text rectangle means nothing
  // to this plain window.
  TzvInplaceDropDownEdit::UpdateLayout();
}

void TzvInplaceImageEdit::InitFromContainer() {
  TzvInplaceMaskEdit::InitFromContainer();
  // The cell's own colour: the image area is not limited to the screen's solid colours.
  SetColor(GetContainerEditColor());
  // PaintValue uses the list's colour and font, so the closed look matches the popup.
  FImageListBox->SetColor(Color());
  FImageListBox->Font()->Assign(Font());
  TCustomImageList* Images = GetLargeImages();
  if (!Images) Images = GetImages();
  // The large images win; SetImages runs only on a change because it recreates the window.
  if (FImageListBox->Images() != Images) FImageListBox->SetImages(Images);
  FImageListBox->SetMultiLine(GetMultiLineText());
}

void TzvInplaceImageEdit::KeyDown(WORD& Key, TShiftState Shift) {
  // The arrows still go on to the base class after moving the column.
  if (Key == VK_LEFT) FocusNextColumn(true);
  if (Key == VK_RIGHT) FocusNextColumn(false);
  TzvInplaceDropDownEdit::KeyDown(Key, Shift);
}

void TzvInplaceImageEdit::WMGetDlgCode(TMessage& M) {
  TzvInplaceDropDownEdit::WMGetDlgCode(M);
  // The dialog manager hands arrows and all other keys to the editor instead of navigating.
  M.Result |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
}

void TzvInplaceImageEdit::FillImageList() {
  TzvPopupImageListBox* List = FImageListBox;
  TStrings* Values = GetValues();
  TStrings* Descriptions = GetDescriptions();
  const bool DefaultImages = GetDefaultImages();
  TStrings* Indexes = DefaultImages ? nullptr : GetImageIndexes();
  const int Count = Values ? Values->Count() : 0;
  const int DescriptionCount = Descriptions ? Descriptions->Count() : 0;
  const int IndexCount = Indexes ? Indexes->Count() : 0;

  // The window must exist before LB_INITSTORAGE and before the adds, so WndProc measures each new
  // item.
  List->HandleNeeded();
  TStrings* Items = List->Items();
  Items->BeginUpdate();
  Items->Clear();
  SendMessage(List->Handle(), LB_INITSTORAGE, WPARAM(Count), 0);
  for (int I = 0; I < Count; ++I) {
    int Image = DefaultImages ? I : (I < IndexCount ? StrToIntDef(Indexes->Strings(I), -1) : -1);
    if (Image < 0) Image = -2;
    // Descriptions shorter than the values leave the remaining items empty.
    Items->AddObject(I < DescriptionCount ? Descriptions->Strings(I) : std::string(),
                     TCustomzvImageListBox::ImageIndexObject(Image));
  }
  Items->EndUpdate();
  const int Found = Values ? Values->IndexOf(GetUnmaskedText()) : -1;
  // A text not among the values leaves no item chosen after the clear.
  if (Found >= 0) List->SetItemIndex(Found);

  const int Rows = std::min(Count, GetDropDownRows());
  // With 12 values, 7 rows and items 18 high, the client height is 126.
  List->SetClientHeight(Rows * List->MeasuredItemHeight());

  int Width = GetListWidth();
  if (Width == 0) {
    const int Widest = WidestListText(List, Items, 10);
    TCustomImageList* Images = GetLargeImages();
    if (!Images) Images = GetImages();
    // A widest text of 80 and images 16 wide give 100; without images the item height stands in
    // for the image width.
    Width = Widest + (Images ? Images->Width() : List->MeasuredItemHeight()) + 4;
  }
  List->SetClientWidth(Width);
  // The list is never narrower than the editor.
  if (List->Width() < this->Width()) List->SetWidth(this->Width());
}

void TzvInplaceImageEdit::DropDown() {
  TStrings* Values = GetValues();
  // Read-only, or no values: nothing drops down and the button click is not reported.
  if (GetReadOnly() || !Values || Values->Count() == 0) return;
  DoEditButtonClick();
  SetPopup(FImageListBox);
  // The flat style is set before filling because a change recreates the window the items go into.
  FImageListBox->SetFlat(IsPopupFlat());
  FillImageList();
  PlacePopup(FImageListBox);
  SetDropped(true);
  Invalidate();
  if (GetFocus() != Handle()) ::SetFocus(Handle());
}

void TzvInplaceImageEdit::CloseUp(bool Accept) {
  if (!Dropped()) return;
  // Any mouse capture, such as the list tracking a press, is cancelled first.
  if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
  HWND ListWnd = FImageListBox->Handle();
  // The list is hidden in place, neither moved, sized nor activated.
  SetWindowPos(ListWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  SetDropped(false);
  // A press in the list may have given it the focus: the editor keeps it.
  if (GetFocus() == ListWnd) ::SetFocus(Handle());
  Invalidate();
  TStrings* Values = GetValues();
  const int Index = FImageListBox->ItemIndex();
  // With no valid item chosen the list closes without DoCloseUp.
  if (!Values || Index < 0 || Index >= Values->Count()) return;
  std::string Value = Values->Strings(Index);
  DoCloseUp(Value, Accept);
  // DoCloseUp may change both the value and Accept before the value is written.
  if (Accept && CanModify() && !GetReadOnly()) SetUnmaskedText(Value);
}

// ---- the closed look ----

void TzvInplaceImageEdit::PaintWindow(HDC DC) {
  TRect Client = ClientRect();
  // The area leaves out the button and is at least 1 by 1, so the bitmap always has a size.
  TRect Area{0, 0, std::max(1, Client.Right - ButtonWidth()), std::max(1, Client.Bottom)};
  // The value is drawn off-screen and copied in one BitBlt, so the area does not flicker.
  HDC Memory = CreateCompatibleDC(DC);
  HBITMAP Bitmap = CreateCompatibleBitmap(DC, Area.Right, Area.Bottom);
  HGDIOBJ Old = SelectObject(Memory, Bitmap);
  PaintValue(Memory, Area);
  BitBlt(DC, 0, 0, Area.Right, Area.Bottom, Memory, 0, 0, SRCCOPY);
  SelectObject(Memory, Old);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
  // The painted area is clipped out, so the base class draws only the button strip.
  ExcludeClipRect(DC, 0, 0, Area.Right, Area.Bottom);
  TzvInplaceDropDownEdit::PaintWindow(DC);
}

void TzvInplaceImageEdit::PaintValue(HDC DC, const TRect& Area) {
  TCanvas* C = New<TCanvas>();
  // The canvas is freed on every way out, including the early return.
  TScopeExit FreeCanvas([C] { C->Free(); });
  TCanvasDCScope Scope(C, DC);
  TRect R = Area;
  C->Brush()->SetColor(FImageListBox->Color());
  C->FillRect(R);
  InflateRect(&R, -1, -1);

  TCustomImageList* Images = GetImages();
  // Without images a square as wide as the row is high is reserved.
  const int ImageWidth = Images ? Images->Width() : R.Height();
  const std::string Text = GetUnmaskedText();
  int ImageIndex = -1, DescriptionIndex = -1;
  GetValueIndexes(Text, ImageIndex, DescriptionIndex);

  const bool ShowDescription = GetShowDescription();
  TRect ImageArea{}, TextArea{};
  if (ShowDescription) {
    if (Images) {
      ImageArea = {R.Left + 1, R.Top, R.Left + 1 + ImageWidth, R.Bottom};
      TextArea = {R.Left + ImageWidth + 2, R.Top, R.Right, R.Bottom};
    } else {
      TextArea = R;
    }
  } else {
    // Without a description the image is centred: a width of 100 from left 1 with 16-pixel images
    // puts it at 43.
    const int Left = R.Left + R.Width() / 2 - ImageWidth / 2;
    ImageArea = {Left, R.Top, Left + ImageWidth, R.Bottom};
  }

  // The image is centred in its area, rounding odd differences down and to the right.
  if (Images && ImageIndex >= 0 && ImageIndex < Images->Count())
    Images->Draw(C, (ImageArea.Left + ImageArea.Right - Images->Width() + 1) / 2,
                 (ImageArea.Top + ImageArea.Bottom - Images->Height() + 1) / 2, ImageIndex);

  if (!ShowDescription) return;
  TStrings* Descriptions = GetDescriptions();
  // A value with no description shows its own text.
  const std::string Shown = Descriptions && DescriptionIndex >= 0 && DescriptionIndex < Descriptions->Count()
                                ? Descriptions->Strings(DescriptionIndex)
                                : Text;
  C->SetFont(FImageListBox->Font());
  C->Brush()->SetStyle(bsClear);
  InflateRect(&TextArea, -1, -1);
  // After the inset the text area moves one pixel up.
  TextArea.Top -= 1;
  UINT Format = DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS;
  if (GetMultiLineText()) {
    TextArea.Left += 1;
    Format |= DT_WORDBREAK;
  } else {
    Format |= DT_SINGLELINE | DT_VCENTER;
  }
  DrawText(C->Handle(), Shown.c_str(), int(Shown.size()), &TextArea, Format);
}
