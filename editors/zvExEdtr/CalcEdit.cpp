// The calc editor and its popup calculator.

#include "editors/zvExEdtr/CalcEdit.h"

#include "platform/vcl/Forms.h"
#include "platform/win/Keys.h"
#include "platform/win/Window.h"

// ---- TzvInplaceCalcEdit ----

TzvInplaceCalcEdit::TzvInplaceCalcEdit(TComponent* AOwner) : TzvInplaceDropDownEdit(AOwner) {
  // The calculator takes the focus and the keys.
  SetHandleDropDownKeys(false);
}

// The calculator exists only after a first drop-down; until then the pointer stays null and
// nothing is freed.
TzvInplaceCalcEdit::~TzvInplaceCalcEdit() {
  if (FCalculator) FCalculator->Free();
}

void TzvInplaceCalcEdit::InitFromContainer() {
  TzvInplaceDropDownEdit::InitFromContainer();
  // Both forms are read after the base initialisation has loaded the cell's text;
  // RestoreStartOnEscape uses them later.
  FStartText = GetUnmaskedText();
  FStartWindowText = Text();
}

void TzvInplaceCalcEdit::RestoreStartOnEscape() {
  // Unmasked, Esc goes back to the text at the start of editing anyway; masked, to the text before the
  // last change, which is a calculator's result by now.
  if (IsMasked()) SetOldValue(FStartWindowText);
  SetModified(true);
}

void TzvInplaceCalcEdit::KeyDown(WORD& Key, TShiftState Shift) {
  // With HandleDropDownKeys cleared, the base does not open the popup for these keys, so they are
  // caught here; Key = 0 keeps the base from seeing them.
  if (IsDropDownKey(Key, Shift)) {
    DropDown();
    Key = 0;
    return;
  }
  TzvInplaceDropDownEdit::KeyDown(Key, Shift);
}

void TzvInplaceCalcEdit::DropDown() {
  // One calculator is reused across drop-downs. Its settings are copied from the editor's slots
  // every time, and its handle and layout are made before PlacePopup so its size is known when it
  // is placed.
  if (Dropped() || GetReadOnly()) return;
  DoEditButtonClick();
  if (!FCalculator) FCalculator = New<TzvPopupCalculator>(nullptr);
  FCalculator->SetOwnerEdit(this);
  FCalculator->SetEditor(this);
  SetPopup(FCalculator);
  FCalculator->SetFlat(IsPopupFlat());
  FCalculator->SetPopupMode(true);
  FCalculator->SetQuickClose(GetQuickClose());
  FCalculator->SetFont(Font());
  FCalculator->SetShowFocusRect(false);
  FCalculator->SetButtonStyle(GetButtonStyle());
  FCalculator->SetShowButtonFrame(GetShowButtonFrame());
  FCalculator->SetPrecision(GetPrecision());
  FCalculator->HandleNeeded();
  FCalculator->Layout();
  SetDropped(true);
  PlacePopup(FCalculator);
}

// ---- TzvPopupCalculator ----

TzvPopupCalculator::TzvPopupCalculator(TComponent* AOwner) : TCustomzvCalculator(AOwner) { SetPopupFlag(true); }

void TzvPopupCalculator::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  // The border comes from CreateParams, so it changes only when the window is made again.
  if (HandleAllocated()) RecreateWnd();
}

void TzvPopupCalculator::CreateParams(TCreateParams& Params) {
  TCustomzvCalculator::CreateParams(Params);
  if (FFlat) {
    // Style is assigned, not or-ed, so the base style bits give way to a popup with the chosen
    // frame.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle |= WS_EX_TOOLWINDOW;
  } else {
    Params.Style = WS_POPUP | WS_DLGFRAME;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  Params.WindowClass.style |= CS_SAVEBITS;
}

void TzvPopupCalculator::GetDisplayText(std::string& Text) {
  // Without an editor the calculator shows 0.
  Text = FEditor ? FEditor->GetUnmaskedText() : std::string("0");
}

void TzvPopupCalculator::SetDisplayText(const std::string& Text) {
  if (!FEditor || !FEditor->CanModify()) return;
  try {
    FEditor->SetUnmaskedText(Text);
  } catch (...) {
    ClosePopup();
    throw;
  }
}

void TzvPopupCalculator::KeyDown(WORD& Key, TShiftState Shift) {
  // A drop-down key closes the popup like Esc does. Enter first lets the calculator compute, then
  // closes. Key = 0 after Enter and Esc stops further handling.
  if (IsDropDownKey(Key, Shift)) {
    ClosePopup();
    if (FEditor) FEditor->RestoreStartOnEscape();
    return;
  }
  if (Key == VK_RETURN) {
    TCustomzvCalculator::KeyDown(Key, Shift);
    ClosePopup();
    Key = 0;
    return;
  }
  if (Key == VK_ESCAPE) {
    if (FEditor) FEditor->RestoreStartOnEscape();
    ClosePopup();
    Key = 0;
    return;
  }
  TCustomzvCalculator::KeyDown(Key, Shift);
}

void TzvPopupCalculator::KeyPress(char32_t& Key) {
  // The base handles the = first, so the result is computed before QuickClose closes the popup.
  TCustomzvCalculator::KeyPress(Key);
  if (Key == U'=' && FQuickClose) ClosePopup();
}
