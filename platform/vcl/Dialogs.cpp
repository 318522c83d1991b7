// Message dialogs: a form with an icon, the text and a row of push buttons, shown modally. Enter presses
// the focused button, Esc the cancelling one, a letter the button it is the accelerator of, Tab and the
// arrows move between buttons.

#include "platform/vcl/Dialogs.h"

#include <algorithm>

#include "platform/vcl/ControlsInternal.h"
#include "platform/win/Windows.h"

namespace {

TMessageDialogResponder& Responder() {
  static TMessageDialogResponder Value;
  return Value;
}

constexpr UINT WM_RESPOND = WM_USER + 0x0100;

std::string StripAccel(const std::string& Caption) {
  std::string Out;
  for (size_t I = 0; I < Caption.size(); ++I) {
    if (Caption[I] == '&' && I + 1 < Caption.size()) ++I;
    Out += Caption[I];
  }
  return Out;
}

// A push button of the platform's look, private to the dialogs.
class TMessageButton : public TCustomControl {
  ZV_CLASS(TMessageButton, TCustomControl)
  explicit TMessageButton(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csOpaque};
    FColor = clBtnFace;
    Brush()->SetColor(clBtnFace);
    SetParentColor(false);
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
  }
  TModalResult Result = mrNone;
  bool Default = false;
  bool Cancel = false;

  void Click() override {
    if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(Result);
    TCustomControl::Click();
  }

 protected:
  void Paint() override {
    TRect R = ClientRect();
    HDC DC = Canvas()->Handle();
    bool Focus = Focused();
    if (Focus || Default) {
      HBRUSH Frame = CreateSolidBrush(RGB(0, 0, 0));
      FrameRect(DC, &R, Frame);
      DeleteObject(Frame);
      InflateRect(&R, -1, -1);
    }
    DrawFrameControl(DC, &R, DFC_BUTTON, UINT(DFCS_BUTTONPUSH) | (FPressed ? UINT(DFCS_PUSHED) : 0u));
    Canvas()->Font()->Assign(Font());
    DC = Canvas()->Handle();
    SetBkMode(DC, TRANSPARENT);
    TRect T = R;
    if (FPressed) OffsetRect(&T, 1, 1);
    std::string Text = Caption();
    DrawText(DC, Text, &T, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (Focus) {
      TRect F = R;
      InflateRect(&F, -3, -3);
      DrawFocusRect(DC, &F);
    }
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    if (Button == mbLeft) {
      if (CanFocus() && !Focused()) SetFocus();
      SetPressed(true);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
  }
  void MouseMove(TShiftState Shift, int X, int Y) override {
    if (MouseCapture()) {
      TRect R = ClientRect();
      SetPressed(PtInRect(&R, {X, Y}));
    }
    TCustomControl::MouseMove(Shift, X, Y);
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    if (Button == mbLeft) SetPressed(false);
    TCustomControl::MouseUp(Button, Shift, X, Y);
  }
  void KeyDown(WORD& Key, TShiftState Shift) override {
    if (Key == VK_SPACE) SetPressed(true);
    TCustomControl::KeyDown(Key, Shift);
  }
  void KeyUp(WORD& Key, TShiftState Shift) override {
    if (Key == VK_SPACE && FPressed) {
      SetPressed(false);
      Click();
    }
    TCustomControl::KeyUp(Key, Shift);
  }
  void Dispatch(TMessage& M) override {
    switch (M.Msg) {
      case WM_GETDLGCODE:
        M.Result = LRESULT(DLGC_BUTTON) | (Default ? LRESULT(DLGC_DEFPUSHBUTTON) : LRESULT(DLGC_UNDEFPUSHBUTTON));
        return;
      case CM_DIALOGKEY:
        if ((M.WParam == VK_RETURN && (Focused() || (Default && !FocusOnButton()))) ||
            (M.WParam == VK_ESCAPE && Cancel)) {
          Click();
          M.Result = 1;
        }
        return;
      case CM_DIALOGCHAR:
        if (IsAccel(WORD(std::toupper(int(M.WParam & 0xFF))), Caption()) && CanFocus()) {
          Click();
          M.Result = 1;
        }
        return;
      // The focus rectangle and frame follow the focus, also when it goes to or comes from another window.
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
      case CM_ENTER:
      case CM_EXIT: Invalidate(); break;
      default: break;
    }
    TCustomControl::Dispatch(M);
  }

 private:
  bool FPressed = false;
  void SetPressed(bool Value) {
    if (FPressed == Value) return;
    FPressed = Value;
    Invalidate();
  }
  bool FocusOnButton() {
    TCustomForm* Form = GetParentForm(this);
    return Form && dynamic_cast<TMessageButton*>(Form->ActiveControl()) != nullptr;
  }
};

// The dialog's icon, drawn by type.
class TMessageIcon : public TGraphicControl {
  ZV_CLASS(TMessageIcon, TGraphicControl)
  explicit TMessageIcon(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 32, 32); }
  TMsgDlgType DlgType = mtInformation;

 protected:
  void Paint() override {
    TCanvas* C = Canvas();
    TColor Fill = clBlue;
    const char* Mark = "i";
    switch (DlgType) {
      case mtError:
        Fill = clRed;
        Mark = "X";
        break;
      case mtWarning:
        Fill = clYellow;
        Mark = "!";
        break;
      case mtConfirmation: Mark = "?"; break;
      default: break;
    }
    C->Pen()->SetColor(clBlack);
    C->Brush()->SetColor(Fill);
    if (DlgType == mtWarning) {
      TPoint Points[] = {{16, 1}, {31, 30}, {1, 30}};
      C->Polygon(Points);
    } else {
      C->Ellipse(1, 1, 31, 31);
    }
    C->Font()->SetStyle(TFontStyles{fsBold});
    C->Font()->SetHeight(-16);
    C->Font()->SetColor(DlgType == mtWarning ? clBlack : clWhite);
    C->Brush()->SetStyle(bsClear);
    TSize S = C->TextExtent(Mark);
    C->TextOut((32 - S.cx) / 2, (DlgType == mtWarning ? 34 : 32) / 2 - S.cy / 2 + (DlgType == mtWarning ? 2 : 0),
               Mark);
  }
};

// The message, word-wrapped.
class TMessageText : public TGraphicControl {
  ZV_CLASS(TMessageText, TGraphicControl)
  using TGraphicControl::TGraphicControl;

 protected:
  void Paint() override {
    Canvas()->Font()->Assign(Font());
    HDC DC = Canvas()->Handle();
    SetBkMode(DC, TRANSPARENT);
    TRect R = ClientRect();
    std::string Text = this->Caption();
    DrawText(DC, Text, &R, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  }
};

class TMessageForm : public TForm {
  ZV_CLASS(TMessageForm, TForm)
  TMessageForm(TComponent* AOwner, bool PlatformBox) : TForm(AOwner, 0), FPlatformBox(PlatformBox) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // A platform message box is not one of the application's forms.
    if (PlatformBox && Screen) Screen->RemoveForm(this);
  }
  TMessageDialogInfo Info;
  std::vector<TMessageButton*> Buttons;
  UINT Sound = 0;

 protected:
  void CreateParams(TCreateParams& Params) override {
    TForm::CreateParams(Params);
    if (Info.Owner && IsWindow(Info.Owner)) Params.WndParent = GetAncestor(Info.Owner, GA_ROOT);
  }
  void DoShow() override {
    TForm::DoShow();
    if (Sound || FPlatformBox) MessageBeep(Sound);
    PostMessage(Handle(), WM_RESPOND, 0, 0);
  }
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_RESPOND) {
      Respond();
      return;
    }
    TForm::Dispatch(M);
  }

 private:
  bool FPlatformBox;
  void Respond() {
    if (!Responder() || ModalResult() != mrNone) return;
    // The responder sees the dialog as a person would: painted.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    TModalResult Answer = Responder()(Info);
    if (Answer == mrNone) return;
    for (TMessageButton* B : Buttons)
      if (B->Result == Answer) {
        B->Click();
        return;
      }
    throw EInvalidOperation("The dialog \"" + Info.Caption + "\" has no button answering " + std::to_string(Answer));
  }
};

struct TButtonSpec {
  std::string Caption;
  TModalResult Result;
};

TButtonSpec ButtonSpec(TMsgDlgBtn B) {
  switch (B) {
    case mbYes: return {"&Yes", mrYes};
    case mbNo: return {"&No", mrNo};
    case mbOK: return {"OK", mrOk};
    case mbCancel: return {"Cancel", mrCancel};
    case mbAbort: return {"&Abort", mrAbort};
    case mbRetry: return {"&Retry", mrRetry};
    case mbIgnore: return {"&Ignore", mrIgnore};
    case mbAll: return {"&All", mrAll};
    case mbNoToAll: return {"N&o to All", mrNoToAll};
    case mbYesToAll: return {"Yes to &All", mrYesToAll};
    case mbHelp: return {"&Help", mrNone};
  }
  return {"", mrNone};
}

std::string TypeCaption(TMsgDlgType T) {
  switch (T) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    default: return Application ? Application->Title() : std::string();
  }
}

// Lays the dialog out: icon and text on top, the buttons centred below.
TMessageForm* BuildDialog(const std::string& Caption, const std::string& Msg, TMsgDlgType DlgType, bool ShowIcon,
                          const std::vector<TButtonSpec>& Specs, int DefaultIndex, int CancelIndex,
                          bool PlatformBox) {
  auto* Form = New<TMessageForm>(Application, PlatformBox);
  try {
    Form->SetCaption(Caption);
    constexpr int Margin = 8, Gap = 12, ButtonWidth = 75, ButtonHeight = 25, ButtonSpacing = 6;
    TMeasureCanvas Measure;
    Measure.Font()->Assign(Form->Font());
    TRect TextRect = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0);
    std::string Text = Msg;
    DrawText(Measure.Handle(), Text, &TextRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    int IconWidth = ShowIcon ? 32 + Gap : 0;
    int TextLeft = Margin + IconWidth;
    int TopHeight = std::max(ShowIcon ? 32 : 0, TextRect.Height());
    int ButtonsWidth = int(Specs.size()) * ButtonWidth + std::max(0, int(Specs.size()) - 1) * ButtonSpacing;
    int ClientW = std::max(TextLeft + TextRect.Width() + Margin, ButtonsWidth + 2 * Margin);
    int ClientH = Margin + TopHeight + Gap + ButtonHeight + Margin;
    Form->SetClientWidth(ClientW);
    Form->SetClientHeight(ClientH);
    if (ShowIcon) {
      auto* Icon = New<TMessageIcon>(Form);
      Icon->SetName("Image");
      Icon->DlgType = DlgType;
      Icon->SetBounds(Margin, Margin, 32, 32);
      Icon->SetParent(Form);
    }
    auto* Label = New<TMessageText>(Form);
    Label->SetName("Message");
    Label->SetCaption(Msg);
    Label->SetBounds(TextLeft, Margin + (TopHeight - TextRect.Height()) / 2, TextRect.Width() + 1, TextRect.Height());
    Label->SetParent(Form);
    int X = (ClientW - ButtonsWidth) / 2, Y = Margin + TopHeight + Gap;
    Form->Info.Caption = Caption;
    Form->Info.Text = Msg;
    Form->Info.DlgType = DlgType;
    Form->Info.DefaultButton = DefaultIndex;
    for (size_t I = 0; I < Specs.size(); ++I) {
      auto* B = New<TMessageButton>(Form);
      B->SetCaption(Specs[I].Caption);
      B->Result = Specs[I].Result;
      B->Default = int(I) == DefaultIndex;
      B->Cancel = int(I) == CancelIndex;
      B->SetBounds(X, Y, ButtonWidth, ButtonHeight);
      B->SetParent(Form);
      X += ButtonWidth + ButtonSpacing;
      Form->Buttons.push_back(B);
      Form->Info.Buttons.push_back(StripAccel(Specs[I].Caption));
      Form->Info.Results.push_back(Specs[I].Result);
    }
    if (DefaultIndex >= 0 && DefaultIndex < int(Form->Buttons.size()))
      Form->SetActiveControl(Form->Buttons[size_t(DefaultIndex)]);
    Form->Info.IsMessageBox = PlatformBox;
  } catch (...) {
    Form->Free();
    throw;
  }
  return Form;
}

UINT TypeIcon(TMsgDlgType T) {
  static const UINT Icons[] = {MB_ICONEXCLAMATION, MB_ICONHAND, MB_ICONASTERISK, MB_ICONQUESTION, 0};
  return Icons[T];
}

TMessageForm* BuildMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  std::vector<TButtonSpec> Specs;
  std::vector<TMsgDlgBtn> Kinds;
  for (int B = mbYes; B <= mbHelp; ++B)
    if (Buttons.Contains(TMsgDlgBtn(B))) {
      Specs.push_back(ButtonSpec(TMsgDlgBtn(B)));
      Kinds.push_back(TMsgDlgBtn(B));
    }
  auto IndexOf = [&](TMsgDlgBtn B) {
    auto It = std::find(Kinds.begin(), Kinds.end(), B);
    return It == Kinds.end() ? -1 : int(It - Kinds.begin());
  };
  int Default = IndexOf(mbOK);
  if (Default < 0) Default = IndexOf(mbYes);
  if (Default < 0) Default = Specs.empty() ? -1 : 0;
  int Cancel = IndexOf(mbCancel);
  if (Cancel < 0) Cancel = IndexOf(mbNo);
  if (Cancel < 0) Cancel = IndexOf(mbOK);
  auto* Form = BuildDialog(TypeCaption(DlgType), Msg, DlgType, DlgType != mtCustom, Specs, Default, Cancel, false);
  Form->Sound = TypeIcon(DlgType);
  Form->Info.Icon = Form->Sound;
  TCustomForm* Active = Screen ? Screen->ActiveForm() : nullptr;
  if (Active && Active->HandleAllocated()) Form->Info.Owner = Active->Handle();
  return Form;
}

TModalResult RunDialog(TCustomForm* Form) {
  TModalResult Result = mrNone;
  try {
    Result = Form->ShowModal();
  } catch (...) {
    Form->Free();
    throw;
  }
  Form->Free();
  return Result;
}

}  // namespace

const TMessageDialogResponder& MessageDialogResponder() { return Responder(); }

TMessageDialogResponder SetMessageDialogResponder(TMessageDialogResponder Value) {
  TMessageDialogResponder Old = std::move(Responder());
  Responder() = std::move(Value);
  return Old;
}

TCustomForm* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  return BuildMessageDlg(Msg, DlgType, Buttons);
}

TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

TModalResult MessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int, int X, int Y) {
  TMessageForm* Form = BuildMessageDlg(Msg, DlgType, Buttons);
  if (X >= 0) {
    Form->SetPosition(poDesigned);
    Form->SetLeft(X);
  }
  if (Y >= 0) {
    Form->SetPosition(poDesigned);
    Form->SetTop(Y);
  }
  return RunDialog(Form);
}

void ShowMessage(const std::string& Msg) { MessageDlg(Msg, mtCustom, TMsgDlgButtons{mbOK}, 0); }

int MessageBox(HWND Owner, const char* Text, const char* Caption, UINT Type) {
  std::vector<TButtonSpec> Specs;
  int Cancel = -1;
  switch (Type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      Specs = {{"OK", mrOk}, {"Cancel", mrCancel}};
      Cancel = 1;
      break;
    case MB_ABORTRETRYIGNORE: Specs = {{"&Abort", mrAbort}, {"&Retry", mrRetry}, {"&Ignore", mrIgnore}}; break;
    case MB_YESNOCANCEL:
      Specs = {{"&Yes", mrYes}, {"&No", mrNo}, {"Cancel", mrCancel}};
      Cancel = 2;
      break;
    case MB_YESNO: Specs = {{"&Yes", mrYes}, {"&No", mrNo}}; break;
    case MB_RETRYCANCEL:
      Specs = {{"&Retry", mrRetry}, {"Cancel", mrCancel}};
      Cancel = 1;
      break;
    default:
      Specs = {{"OK", mrOk}};
      Cancel = 0;
      break;
  }
  int Default = 0;
  switch (Type & MB_DEFMASK) {
    case MB_DEFBUTTON2: Default = 1; break;
    case MB_DEFBUTTON3: Default = 2; break;
  }
  if (Default >= int(Specs.size())) Default = 0;
  TMsgDlgType DlgType = mtCustom;
  UINT Icon = Type & MB_ICONMASK;
  switch (Icon) {
    case MB_ICONSTOP: DlgType = mtError; break;
    case MB_ICONEXCLAMATION: DlgType = mtWarning; break;
    case MB_ICONINFORMATION: DlgType = mtInformation; break;
    case MB_ICONQUESTION: DlgType = mtConfirmation; break;
    default: break;
  }
  TMessageForm* Form = BuildDialog(Caption ? Caption : "Error", Text ? Text : "", DlgType, DlgType != mtCustom, Specs,
                                   Default, Cancel, true);
  Form->Sound = Icon;
  Form->Info.Icon = Icon;
  Form->Info.Owner = Owner;
  // The answers are the modal results' numbers: IDOK = mrOk ... IDNO = mrNo.
  return int(RunDialog(Form));
}
