// TCustomEdit and TCustomMemo on the "EDIT" window class.

#include <algorithm>

#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/native/EditCtl.h"
#include "platform/win/Windows.h"

namespace {

// A memo's lines: its text split at line breaks. A break at the very end adds no line.
class TMemoStrings : public TStrings {
  ZV_CLASS(TMemoStrings, TStrings)
  explicit TMemoStrings(TCustomMemo* Memo) : FMemo(Memo) {}

  int Count() const override { return int(Split().size()); }
  std::string Get(int Index) const override {
    auto L = Split();
    CheckIndex(Index);
    return L[size_t(Index)];
  }
  void Put(int Index, const std::string& S) override {
    auto L = Split();
    CheckIndex(Index);
    L[size_t(Index)] = S;
    Join(L);
  }
  void Insert(int Index, const std::string& S) override {
    auto L = Split();
    if (Index < 0 || Index > int(L.size())) CheckIndex(Index);
    L.insert(L.begin() + Index, S);
    Join(L);
  }
  void Delete(int Index) override {
    auto L = Split();
    CheckIndex(Index);
    L.erase(L.begin() + Index);
    Join(L);
  }
  void Clear() override { FMemo->SetText(""); }
  std::string Text() const override { return FMemo->Text(); }
  void SetText(std::string_view Value) override { FMemo->SetText(std::string(Value)); }

 protected:
  void SetUpdateState(bool Updating) override {
    if (FMemo->HandleAllocated()) {
      SendMessage(FMemo->Handle(), WM_SETREDRAW, Updating ? FALSE : TRUE, 0);
      if (!Updating) FMemo->Refresh();
    }
  }

 private:
  std::vector<std::string> Split() const {
    std::vector<std::string> Lines;
    const std::string S = FMemo->Text();
    std::size_t P = 0;
    while (P < S.size()) {
      std::size_t E = S.find_first_of("\r\n", P);
      if (E == std::string::npos) {
        Lines.push_back(S.substr(P));
        break;
      }
      Lines.push_back(S.substr(P, E - P));
      P = E + ((S[E] == '\r' && E + 1 < S.size() && S[E + 1] == '\n') ? 2 : 1);
    }
    return Lines;
  }
  void Join(const std::vector<std::string>& Lines) {
    std::string S;
    for (std::size_t I = 0; I < Lines.size(); ++I) {
      if (I) S += "\r\n";
      S += Lines[I];
    }
    FMemo->SetText(S);
  }

  TCustomMemo* FMemo;
};

}  // namespace

// ---- TCustomEdit ----

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  FWidth = 121;
  FHeight = 21;
  SetTabStop(true);
  SetParentColor(false);
  FColor = clWindow;
  Brush()->SetColor(clWindow);
}

void TCustomEdit::CreateParams(TCreateParams& P) {
  RegisterEditClass();
  TWinControl::CreateParams(P);
  CreateSubClass(P, EditClassName);
  P.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (!FHideSelection) P.Style |= ES_NOHIDESEL;
  if (FReadOnly) P.Style |= ES_READONLY;
  if (FCharCase == ecUpperCase) P.Style |= ES_UPPERCASE;
  if (FCharCase == ecLowerCase) P.Style |= ES_LOWERCASE;
  if (FPasswordChar) P.Style |= ES_PASSWORD;
  if (FBorderStyle == bsSingle) {
    if (Ctl3D())
      P.ExStyle |= WS_EX_CLIENTEDGE;
    else
      P.Style |= WS_BORDER;
  }
}

void TCustomEdit::CreateWnd() {
  FCreating = true;
  try {
    TWinControl::CreateWnd();
  } catch (...) {
    FCreating = false;
    throw;
  }
  FCreating = false;
  SendMessage(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
  SendMessage(FHandle, EM_SETMODIFY, FModified ? TRUE : FALSE, 0);
  if (FPasswordChar) SendMessage(FHandle, EM_SETPASSWORDCHAR, WPARAM(static_cast<unsigned char>(FPasswordChar)), 0);
  AdjustHeight();
}

void TCustomEdit::DestroyWnd() {
  FModified = Modified();
  TWinControl::DestroyWnd();
}

void TCustomEdit::AdjustHeight() {
  if (!FAutoSize || (GetWindowLongPtr(FHandle, GWL_STYLE) & ES_MULTILINE) ||
      ComponentState().Contains(csLoading) || dynamic_cast<TCustomMemo*>(this))
    return;
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  TEXTMETRIC TM;
  GetTextMetrics(DC, &TM);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  const int Border = FBorderStyle == bsSingle ? (Ctl3D() ? 8 : 6) : 2;
  SetHeight(TM.tmHeight + Border);
}

void TCustomEdit::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  if (Value) {
    FControlStyle.Include(csFixedHeight);
    AdjustHeight();
  } else {
    FControlStyle.Exclude(csFixedHeight);
  }
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
  AdjustHeight();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  RecreateWnd();
}

void TCustomEdit::SetMaxLength(int Value) {
  FMaxLength = std::max(0, Value);
  if (FHandle) SendMessage(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
}

bool TCustomEdit::Modified() { return FHandle ? SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0 : FModified; }

void TCustomEdit::SetModified(bool Value) {
  FModified = Value;
  if (FHandle) SendMessage(FHandle, EM_SETMODIFY, Value ? TRUE : FALSE, 0);
}

void TCustomEdit::SetPasswordChar(char Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  if (FHandle) {
    SendMessage(FHandle, EM_SETPASSWORDCHAR, WPARAM(static_cast<unsigned char>(Value)), 0);
    Invalidate();
  }
}

void TCustomEdit::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  if (FHandle) SendMessage(FHandle, EM_SETREADONLY, Value ? TRUE : FALSE, 0);
}

int TCustomEdit::SelStart() {
  DWORD Start = 0;
  SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), 0);
  return int(Start);
}

void TCustomEdit::SetSelStart(int Value) { SendMessage(Handle(), EM_SETSEL, WPARAM(Value), Value); }

int TCustomEdit::SelLength() {
  DWORD Start = 0, End = 0;
  SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
  return int(End - Start);
}

void TCustomEdit::SetSelLength(int Value) {
  DWORD Start = 0;
  SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), 0);
  SendMessage(Handle(), EM_SETSEL, Start, LPARAM(Start) + Value);
  SendMessage(FHandle, EM_SCROLLCARET, 0, 0);
}

std::string TCustomEdit::SelText() {
  DWORD Start = 0, End = 0;
  SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
  const std::string S = Text();
  const std::size_t From = EditCharToByte(S, Start);
  return S.substr(From, EditCharToByte(std::string_view(S).substr(From), End - Start));
}

void TCustomEdit::SetSelText(const std::string& Value) {
  SendMessage(Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

void TCustomEdit::SelectAll() { SendMessage(Handle(), EM_SETSEL, 0, -1); }
void TCustomEdit::ClearSelection() { SendMessage(Handle(), WM_CLEAR, 0, 0); }
void TCustomEdit::Clear() { SetText(""); }
void TCustomEdit::CopyToClipboard() { SendMessage(Handle(), WM_COPY, 0, 0); }
void TCustomEdit::CutToClipboard() { SendMessage(Handle(), WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { SendMessage(Handle(), WM_PASTE, 0, 0); }
bool TCustomEdit::CanUndo() { return FHandle && SendMessage(FHandle, EM_CANUNDO, 0, 0) != 0; }
void TCustomEdit::Undo() { SendMessage(Handle(), WM_UNDO, 0, 0); }
void TCustomEdit::ClearUndo() { SendMessage(Handle(), EM_EMPTYUNDOBUFFER, 0, 0); }

void TCustomEdit::DoEnter() {
  if (FAutoSelect && !FControlState.Contains(csLButtonDown) && FHandle &&
      !(GetWindowLongPtr(FHandle, GWL_STYLE) & ES_MULTILINE))
    SelectAll();
  TWinControl::DoEnter();
}

void TCustomEdit::Change() {
  TControl::Changed();
  if (OnChange) OnChange(this);
}

void TCustomEdit::CNCommand(TMessage& M) {
  if (HIWORD(M.WParam) == EN_CHANGE && !FCreating) Change();
}

void TCustomEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND: CNCommand(M); return;
    case CM_FONTCHANGED:
    case CM_CTL3DCHANGED:
      inherited::Dispatch(M);
      AdjustHeight();
      return;
    case CM_ENABLEDCHANGED:
      inherited::Dispatch(M);
      Invalidate();
      return;
    default: inherited::Dispatch(M);
  }
}

void TEdit::Publish(TPropertyList& L) {
  L.Property("AutoSelect", &TEdit::AutoSelect, &TEdit::SetAutoSelect, true);
  L.Property("AutoSize", &TEdit::AutoSize, &TEdit::SetAutoSize, true);
  L.Property("BorderStyle", &TEdit::BorderStyle, &TEdit::SetBorderStyle, bsSingle);
  L.Property("CharCase", &TEdit::CharCase, &TEdit::SetCharCase, ecNormal);
  L.Property("HideSelection", &TEdit::HideSelection, &TEdit::SetHideSelection, true);
  L.Property("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength, 0);
  L.Property("ParentColor", &TEdit::ParentColor, &TEdit::SetParentColor, false);
  L.Property("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar, '\0');
  L.Property("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly, false);
  L.Property("TabStop", &TEdit::TabStop, &TEdit::SetTabStop, true);
  L.Property("Text", &TEdit::Text, &TEdit::SetText);
  L.Property("OnChange", &TEdit::OnChange);
}

// ---- TCustomMemo ----

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  FWidth = 185;
  FHeight = 89;
  SetAutoSize(false);
  FLines = New<TMemoStrings>(this);
}

TCustomMemo::~TCustomMemo() { FLines->Free(); }

void TCustomMemo::SetLines(TStrings* Value) { FLines->Assign(Value); }

void TCustomMemo::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  RecreateWnd();
}

void TCustomMemo::CreateParams(TCreateParams& P) {
  TCustomEdit::CreateParams(P);
  P.Style = (P.Style & ~DWORD(ES_AUTOHSCROLL)) | ES_MULTILINE;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) P.Style |= WS_HSCROLL;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) P.Style |= WS_VSCROLL;
  if (!FWordWrap || FScrollBars == ssHorizontal || FScrollBars == ssBoth) P.Style |= ES_AUTOHSCROLL;
  if (FAlignment == taCenter) P.Style |= ES_CENTER;
  if (FAlignment == taRightJustify) P.Style |= ES_RIGHT;
}

void TCustomMemo::Dispatch(TMessage& M) {
  if (M.Msg == WM_GETDLGCODE) {
    inherited::Dispatch(M);
    if (FWantTabs)
      M.Result |= DLGC_WANTTAB;
    else
      M.Result &= ~DLGC_WANTTAB;
    if (!FWantReturns) M.Result &= ~DLGC_WANTALLKEYS;
    return;
  }
  inherited::Dispatch(M);
}

void TCustomMemo::KeyPress(char32_t& Key) {
  TCustomEdit::KeyPress(Key);
  if (Key == '\r' && !FWantReturns) Key = 0;
}

void TMemo::Publish(TPropertyList& L) {
  L.Property("Alignment", &TMemo::Alignment, &TMemo::SetAlignment, taLeftJustify);
  L.Property("BorderStyle", &TMemo::BorderStyle, &TMemo::SetBorderStyle, bsSingle);
  L.Property("HideSelection", &TMemo::HideSelection, &TMemo::SetHideSelection, true);
  L.Property("Lines", &TMemo::Lines, &TMemo::SetLines);
  L.Property("MaxLength", &TMemo::MaxLength, &TMemo::SetMaxLength, 0);
  L.Property("ParentColor", &TMemo::ParentColor, &TMemo::SetParentColor, false);
  L.Property("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly, false);
  L.Property("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars, ssNone);
  L.Property("TabStop", &TMemo::TabStop, &TMemo::SetTabStop, true);
  L.Property("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns, true);
  L.Property("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs, false);
  L.Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true);
  L.Property("OnChange", &TMemo::OnChange);
}
