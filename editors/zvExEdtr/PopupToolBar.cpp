// The graphic editor's floating toolbox and its published settings.

#include <algorithm>

#include "editors/zvExEdtr.h"
#include "platform/base/StringTable.h"
#include "platform/vcl/native/MenuCtl.h"
#include "platform/win/Styles.h"
#include "platform/win/System.h"
#include "platform/win/Windows.h"

namespace {

// Texts are consecutive by button: the caption of button b is 38914+b and its hint 38920+b. For
// example, ptbLoad (4) uses 38918 and 38924.
constexpr int SToolCaptions = 38914;  // Cut .. Save To, in button order
constexpr int SToolHints = 38920;
constexpr int SToolBoxTitle = 38926;

// Glyph resources for the six standard buttons, in TzvPopupToolBarButton order; the custom button
// has none.
constexpr const char* GlyphNames[6] = {"ZVTOOL_CUT",    "ZVTOOL_COPY", "ZVTOOL_PASTE",
                                       "ZVTOOL_DELETE", "ZVTOOL_LOAD", "ZVTOOL_SAVE"};

// Drops the accelerator '&' so widths are measured as drawn: "Cu&t" becomes "Cut", "&&" keeps one
// '&', and a trailing '&' stays.
std::string WithoutAccelerators(const std::string& Caption) {
  std::string S;
  for (std::size_t I = 0; I < Caption.size(); ++I) {
    if (Caption[I] == '&' && I + 1 < Caption.size()) ++I;
    S += Caption[I];
  }
  return S;
}

}  // namespace

// The constructor reads the captions, hints and title through LoadStr under these ids.
void RegisterPopupToolBarTexts() {
  static const TResourceStringEntry Texts[] = {
      {38914, "Cu&t"},  {38915, "&Copy"},           {38916, "&Paste"},         {38917, "&Delete"},
      {38918, "&Load..."}, {38919, "&Save To..."},  {38920, "Cut"},            {38921, "Copy"},
      {38922, "Paste"}, {38923, "Delete"},          {38924, "Load from file..."}, {38925, "Save to file..."},
      {38926, "Toolbox"}};
  RegisterResourceStrings(Texts);
}

std::string PopupToolBarCaption(TzvPopupToolBarButton Button) {
  // The custom button has no stored text; LayoutButtons uses FCustomCaption for it instead.
  return Button == ptbCustom ? std::string() : LoadStr(SToolCaptions + int(Button));
}

std::string PopupToolBarHint(TzvPopupToolBarButton Button) {
  return Button == ptbCustom ? std::string() : LoadStr(SToolHints + int(Button));
}

// ---- TzvPopupToolBarWindow ----

TzvPopupToolBarWindow::~TzvPopupToolBarWindow() {
  // The glyph belongs to this object, whether made by CustomButtonGlyph or filled by
  // SetCustomButtonGlyph.
  if (FCustomButtonGlyph) FCustomButtonGlyph->Free();
}

// The defaults given match the field initialisers. The glyph counts as stored only while one
// exists, since reading it would create one.
void TzvPopupToolBarWindow::Publish(TPropertyList& L) {
  L.Property("Alignment", &TzvPopupToolBarWindow::Alignment, &TzvPopupToolBarWindow::SetAlignment, ptaBottom);
  L.Property("Buttons", &TzvPopupToolBarWindow::Buttons, &TzvPopupToolBarWindow::SetButtons,
             DefaultPopupToolBarButtons);
  L.Property("ShowCaptions", &TzvPopupToolBarWindow::ShowCaptions, &TzvPopupToolBarWindow::SetShowCaptions, true);
  L.Property("CustomButtonCaption", &TzvPopupToolBarWindow::CustomButtonCaption,
             &TzvPopupToolBarWindow::SetCustomButtonCaption);
  L.Property("CustomButtonGlyph", &TzvPopupToolBarWindow::CustomButtonGlyph,
             &TzvPopupToolBarWindow::SetCustomButtonGlyph)
      .Stored(&TzvPopupToolBarWindow::HasCustomButtonGlyph);
  L.Property("Visible", &TzvPopupToolBarWindow::Visible, &TzvPopupToolBarWindow::SetVisible, true);
}

TBitmap* TzvPopupToolBarWindow::CustomButtonGlyph() {
  // Reading creates an empty bitmap that callers can load into, and HasCustomButtonGlyph then
  // becomes true.
  if (!FCustomButtonGlyph) FCustomButtonGlyph = New<TBitmap>();
  return FCustomButtonGlyph;
}

void TzvPopupToolBarWindow::SetCustomButtonGlyph(TBitmap* Value) {
  if (!Value) {
    FreeAndNil(FCustomButtonGlyph);
    return;
  }
  // Assigning the glyph to itself is skipped; any other bitmap is assigned into this object's own
  // bitmap, made first if needed.
  if (Value != FCustomButtonGlyph) CustomButtonGlyph()->Assign(Value);
}

void TzvPopupToolBarWindow::Assign(TPersistent* Source) {
  auto* Settings = dynamic_cast<TzvPopupToolBarWindow*>(Source);
  if (!Settings) {
    inherited::Assign(Source);
    return;
  }
  FAlignment = Settings->FAlignment;
  FButtons = Settings->FButtons;
  FShowCaptions = Settings->FShowCaptions;
  FCustomButtonCaption = Settings->FCustomButtonCaption;
  // Going through the setter means the source's glyph is assigned into this object's own bitmap,
  // or this one is freed when the source has none; the pointer is never shared.
  SetCustomButtonGlyph(Settings->FCustomButtonGlyph);
  FVisible = Settings->FVisible;
}

// ---- TzvPopupToolBar ----

TzvPopupToolBar::TzvPopupToolBar(TComponent* AOwner) : TForm(AOwner, 0) {
  // Starts at 16x16, then takes each loaded glyph's size, so the custom button's blank glyph
  // matches the last standard one.
  TSize GlyphSize{16, 16};
  for (int I = 0; I < 7; ++I) {
    auto* B = New<TSpeedButton>(this);
    B->SetFlat(true);
    B->SetMargin(4);
    // The tag holds the button's index, which ButtonClick passes on as ButtonIndex.
    B->SetTag(I);
    B->SetCaption(PopupToolBarCaption(TzvPopupToolBarButton(I)));
    B->SetHint(PopupToolBarHint(TzvPopupToolBarButton(I)));
    if (I < 6) {
      TOwned<TBitmap> Glyph(New<TBitmap>());
      Glyph->LoadFromResourceName(nullptr, GlyphNames[I]);
      GlyphSize = {Glyph->Width(), Glyph->Height()};
      B->SetGlyph(Glyph.get());
    } else {
      // The custom button keeps its place with an empty glyph of the others' size.
      TOwned<TBitmap> Glyph(New<TBitmap>());
      Glyph->SetSize(GlyphSize.cx, GlyphSize.cy);
      Glyph->Canvas()->Brush()->SetColor(clBtnFace);
      Glyph->Canvas()->FillRect({0, 0, GlyphSize.cx, GlyphSize.cy});
      B->SetGlyph(Glyph.get());
    }
    B->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
    B->SetParent(this);
    FButtonList[I] = B;
  }
  // Only the close box is offered; CreateWnd removes sizing commands from the window menu.
  SetBorderIcons({biSystemMenu});
  SetBorderStyle(bsToolWindow);
  SetCaption(LoadStr(SToolBoxTitle));
  SetFormStyle(fsStayOnTop);
  SetShowHint(true);
}

// Removes the clipboard listener, whose lambda captures this; WatchClipboard does nothing if
// DestroyWnd already removed it.
TzvPopupToolBar::~TzvPopupToolBar() { WatchClipboard(false); }

void TzvPopupToolBar::SetAlignment(TzvPopupToolBarAlignment Value) {
  // This setter and the next three lay the buttons out again only when the value changes; each
  // layout also refreshes enabled states.
  if (FAlignment == Value) return;
  FAlignment = Value;
  LayoutButtons();
}

void TzvPopupToolBar::SetButtons(TzvPopupToolBarButtons Value) {
  if (FButtons == Value) return;
  FButtons = Value;
  LayoutButtons();
}

void TzvPopupToolBar::SetShowCaptions(bool Value) {
  if (FShowCaptions == Value) return;
  FShowCaptions = Value;
  LayoutButtons();
}

void TzvPopupToolBar::SetCustomButtonCaption(const std::string& Value) {
  if (FCustomCaption == Value) return;
  FCustomCaption = Value;
  LayoutButtons();
}

void TzvPopupToolBar::SetCustomButtonGlyph(TBitmap* Value) {
  // A null or empty glyph is ignored, so the blank placeholder stays.
  if (Value && !Value->Empty()) FButtonList[ptbCustom]->SetGlyph(Value);
}

void TzvPopupToolBar::ButtonClick(TObject* Sender) {
  auto* B = dynamic_cast<TSpeedButton*>(Sender);
  // The button's tag goes out as the index; with no handler, a click does nothing.
  if (B && OnButtonClick) OnButtonClick(this, int(B->Tag()));
}

void TzvPopupToolBar::LayoutButtons() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  // The button height is the text height plus 9, but at least 22 pixels.
  const int H = std::max(C->TextHeight("Wg") + 9, 22);
  const bool Horizontal = FAlignment == ptaTop || FAlignment == ptaBottom;
  int Widest = 0, Count = 0;
  for (int I = 0; I < 7; ++I) {
    if (!FButtons.Contains(TzvPopupToolBarButton(I))) continue;
    ++Count;
    std::string Caption;
    // Captions show only when buttons are stacked; side by side, each button's caption is cleared
    // so it shows its glyph alone.
    if (FShowCaptions && !Horizontal)
      Caption = I == ptbCustom ? FCustomCaption : PopupToolBarCaption(TzvPopupToolBarButton(I));
    FButtonList[I]->SetCaption(Caption);
    Widest = std::max(Widest, C->TextWidth(WithoutAccelerators(Caption)));
  }
  // Buttons are square plus one pixel, and stacked ones widen by the widest caption. Example: H =
  // 22 gives W = 23, so five buttons in a row need a 115x22 client area.
  int W = H + 1;
  if (Horizontal) {
    SetClientHeight(H);
    SetClientWidth(W * Count);
  } else {
    W += Widest;
    SetClientWidth(W);
    SetClientHeight(H * Count);
  }
  // A captioned window has a least width: stacked buttons then fill what the window got.
  if (!Horizontal) W = std::max(W, ClientWidth());
  int Position = 0;
  for (int I = 0; I < 7; ++I) {
    TSpeedButton* B = FButtonList[I];
    if (!FButtons.Contains(TzvPopupToolBarButton(I))) {
      B->SetVisible(false);
      continue;
    }
    if (Horizontal)
      B->SetBounds(Position * W, 0, W, H);
    else
      B->SetBounds(0, Position * H, W, H);
    B->SetVisible(true);
    ++Position;
  }
  // Every layout ends by refreshing the enabled states.
  UpdateButtons();
}

void TzvPopupToolBar::UpdateButtons() {
  // Cut and Delete need a value that can change; Copy and Save need only a value. Paste needs a
  // writable value and a picture on the clipboard; Load needs a writable value. The custom
  // button's state is not touched.
  const bool Editable = !FValueReadOnly && !FValueNull;
  FButtonList[ptbCut]->SetEnabled(Editable);
  FButtonList[ptbDelete]->SetEnabled(Editable);
  FButtonList[ptbCopy]->SetEnabled(!FValueNull);
  FButtonList[ptbSave]->SetEnabled(!FValueNull);
  FButtonList[ptbPaste]->SetEnabled(!FValueReadOnly && Clipboard()->HasFormat(CF_PICTURE));
  FButtonList[ptbLoad]->SetEnabled(!FValueReadOnly);
}

void TzvPopupToolBar::PlaceToolBar(TPoint P, TSize EditorSize) {
  TRect Work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0);
  const int W = Width(), H = Height();
  int X = P.X, Y = P.Y;
  // The toolbox goes on the chosen side, flips to the opposite side if it would leave the work
  // area, and is then clamped. Example: ptaRight, editor at X=900 and 100 wide, toolbox 60, work
  // right 1024: 1000+60 > 1024, so X = 840.
  switch (FAlignment) {
    case ptaLeft:
      X = P.X - W;
      if (X < Work.Left) X = P.X + EditorSize.cx;
      break;
    case ptaRight:
      X = P.X + EditorSize.cx;
      if (X + W > Work.Right) X = P.X - W;
      break;
    case ptaTop:
      Y = P.Y - H;
      if (Y < Work.Top) Y = P.Y + EditorSize.cy;
      break;
    case ptaBottom:
      Y = P.Y + EditorSize.cy;
      if (Y + H > Work.Bottom) Y = P.Y - H;
      break;
  }
  // Left and top are clamped last, so they stay visible when the toolbox is larger than the work
  // area.
  if (X + W > Work.Right) X = Work.Right - W;
  if (X < Work.Left) X = Work.Left;
  if (Y + H > Work.Bottom) Y = Work.Bottom - H;
  if (Y < Work.Top) Y = Work.Top;
  SetBounds(X, Y, W, H);
}

void TzvPopupToolBar::CreateParams(TCreateParams& P) {
  TForm::CreateParams(P);
  // With CS_SAVEBITS the system can restore what the small window covered instead of asking
  // windows beneath it to repaint.
  P.WindowClass.style |= CS_SAVEBITS;
}

void TzvPopupToolBar::WatchClipboard(bool On) {
  // The flag keeps adding and removing paired, so a repeated call with the same state is ignored.
  if (On == FWatchingClipboard) return;
  FWatchingClipboard = On;
  if (On)
    FClipboardListener = Clipboard()->AddChangeListener([this] { UpdateButtons(); });
  else
    Clipboard()->RemoveChangeListener(FClipboardListener);
}

void TzvPopupToolBar::CreateWnd() {
  TForm::CreateWnd();
  // Listening begins with each window and ends in DestroyWnd, so a recreated window listens again.
  WatchClipboard(true);
  // A box of fixed size: moving and closing are all the window menu offers.
  if (HMENU Menu = GetSystemMenu(Handle(), FALSE)) {
    DeleteMenu(Menu, UINT(SC_SIZE), MF_BYCOMMAND);
    DeleteMenu(Menu, UINT(SC_MINIMIZE), MF_BYCOMMAND);
    DeleteMenu(Menu, UINT(SC_MAXIMIZE), MF_BYCOMMAND);
    DeleteMenu(Menu, UINT(SC_RESTORE), MF_BYCOMMAND);
  }
}

void TzvPopupToolBar::DestroyWnd() {
  WatchClipboard(false);
  TForm::DestroyWnd();
}

void TzvPopupToolBar::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_ACTIVATE: {
      // The editor's form keeps its active caption while the toolbox is used.
      TCustomForm* Form = FEditor ? GetParentForm(FEditor) : nullptr;
      // Sending WM_NCACTIVATE with 1 draws the editor form's caption as active again before the
      // default handling runs.
      if (Form && Form->HandleAllocated()) SendMessage(Form->Handle(), WM_NCACTIVATE, 1, 0);
      TForm::WndProc(M);
      UpdateButtons();
      return;
    }
    // Clicks never activate the toolbox, so focus stays with the editor.
    case WM_MOUSEACTIVATE: M.Result = MA_NOACTIVATE; return;
    case WM_CLOSE:
      TForm::WndProc(M);
      // After the default close handling, the window is only hidden, and the flag keeps it hidden.
      FClosedByUser = true;
      if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
      return;
    case WM_KILLFOCUS: {
      TForm::WndProc(M);
      const HWND To = reinterpret_cast<HWND>(M.WParam);
      // WParam is the window gaining focus; focus going anywhere but the editor hides the toolbox.
      if (!(FEditor && FEditor->HandleAllocated() && To == FEditor->Handle()) && HandleAllocated())
        ShowWindow(Handle(), SW_HIDE);
      return;
    }
    case CM_SHOWINGCHANGED: return;  // shown and hidden by ShowWindow alone
    default: break;
  }
  TForm::WndProc(M);
}
