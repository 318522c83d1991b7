#pragma once
// A drop-down editor over a list box, the smallest kind that shows the list path (keys forwarded,
// typing into the editor, press-drag-release picks), and a popup-control kind that takes the focus as
// the calendar does. The host passes CM_CANCELMODE on to its editor, as the tree list does.

#include <string>
#include <vector>

#include "EditorHost.h"
#include "editors/zvExEdtr.h"
#include "platform/vcl/Forms.h"

class TDropHost : public TTestHost {
  ZV_CLASS(TDropHost, TTestHost)
  using TTestHost::TTestHost;
  TzvInplaceEdit* Editor = nullptr;
  bool ShowButtonAlways = false;
  bool IsShowButtonAlways() override { return ShowButtonAlways; }
  void WndProc(TMessage& M) override {
    TTestHost::WndProc(M);
    if (M.Msg == CM_CANCELMODE && Editor && Editor->HandleAllocated()) Editor->Perform(M.Msg, M.WParam, M.LParam);
  }
};

// A top-level list owned by the editor's form; the editor's WM_CLOSE destroys it only while marked.
class TTestPopupList : public TListBox {
  ZV_CLASS(TTestPopupList, TListBox)
  using TListBox::TListBox;
  TzvInplaceEdit* Edit = nullptr;
  std::vector<std::string> Seen;  // "K:<key>" for WM_KEYDOWN, "C:<code>" for WM_CHAR
  int Closes = 0;                 // windows destroyed by WM_CLOSE

 protected:
  void CreateParams(TCreateParams& P) override {
    TListBox::CreateParams(P);
    P.Style = (P.Style & ~(WS_CHILD | WS_CHILDWINDOW)) | WS_POPUP | WS_BORDER;
    P.ExStyle &= ~WS_EX_CLIENTEDGE;
    P.WndParent = nullptr;
    if (TCustomForm* Form = Edit ? GetParentForm(Edit) : nullptr) P.WndParent = Form->Handle();
  }
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_KEYDOWN) Seen.push_back("K:" + std::to_string(M.WParam));
    if (M.Msg == WM_CHAR) Seen.push_back("C:" + std::to_string(M.WParam));
    if (M.Msg == WM_MOUSEACTIVATE) {
      M.Result = MA_NOACTIVATE;
      return;
    }
    if (M.Msg == WM_CLOSE) {
      if (!PopupCloseMarked(Handle())) return;
      SetPopupCloseMark(Handle(), false);
      ++Closes;
    }
    TListBox::WndProc(M);
  }
};

class TListDropDownEdit : public TzvInplaceDropDownEdit {
  ZV_CLASS(TListDropDownEdit, TzvInplaceDropDownEdit)
  explicit TListDropDownEdit(TComponent* AOwner) : TzvInplaceDropDownEdit(AOwner) {}

  TTestPopupList* List = nullptr;
  int DropDowns = 0, Accepts = 0, Cancels = 0, ButtonClicks = 0;
  bool Immediate = false;

  void DropDown() override {
    ++DropDowns;
    DoEditButtonClick();
    if (!List) {
      List = New<TTestPopupList>(this);
      List->Edit = this;
      List->SetVisible(false);
      List->SetBounds(0, 0, 150, 80);
      List->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) { ListMouseUp(S, B, Sh, X, Y); };
    }
    List->Items()->Clear();
    for (const char* Item : {"alpha", "beta", "gamma", "delta"}) List->Items()->Add(Item);
    List->SetItemIndex(-1);
    SetPopup(List);
    PlacePopup(List);
    SetDropped(true);
  }
  void CloseUp(bool Accept) override {
    if (!Dropped()) return;
    SetWindowPos(List->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    SetDropped(false);
    // A press in the list gave it the focus: the editor keeps it.
    if (GetFocus() == List->Handle()) ::SetFocus(Handle());
    ++(Accept ? Accepts : Cancels);
    if (Accept && List->ItemIndex() >= 0) SetText(List->Items()->Strings(List->ItemIndex()));
  }
  void DoEditButtonClick() override { ++ButtonClicks; }
  void SyncDropDownList(const std::string& Text) override {
    for (int I = 0; I < List->Items()->Count(); ++I)
      if (!Text.empty() && List->Items()->Strings(I).rfind(Text, 0) == 0) {
        List->SetItemIndex(I);
        return;
      }
    List->SetItemIndex(-1);
  }
  bool IsImmediatePopup() override { return Immediate; }
};

// A popup control that takes the focus when shown, as the calendar does.
class TTestPopupControl : public TzvInplacePopupControl {
  ZV_CLASS(TTestPopupControl, TzvInplacePopupControl)
  explicit TTestPopupControl(TComponent* AOwner) : TzvInplacePopupControl(AOwner) { SetPopupFlag(true); }
  std::vector<std::string> Seen;

 protected:
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_KEYDOWN) {
      Seen.push_back("K:" + std::to_string(M.WParam));
      if (M.WParam == VK_ESCAPE) {
        ClosePopup();
        return;
      }
    }
    TzvInplacePopupControl::WndProc(M);
  }
};

class TFocusPopupEdit : public TzvInplaceDropDownEdit {
  ZV_CLASS(TFocusPopupEdit, TzvInplaceDropDownEdit)
  explicit TFocusPopupEdit(TComponent* AOwner) : TzvInplaceDropDownEdit(AOwner) { SetHandleDropDownKeys(false); }
  TTestPopupControl* PopupWindow = nullptr;
  int DropDowns = 0;

  void DropDown() override {
    ++DropDowns;
    if (!PopupWindow) {
      PopupWindow = New<TTestPopupControl>(this);
      PopupWindow->SetOwnerEdit(this);
      PopupWindow->SetVisible(false);
      PopupWindow->SetBounds(0, 0, 120, 90);
    }
    SetPopup(PopupWindow);
    PlacePopup(PopupWindow);
    ::SetFocus(PopupWindow->Handle());
    SetDropped(true);
  }
  void CloseUp(bool Accept) override {
    (void)Accept;
    if (PopupWindow) PopupWindow->ClosePopup();
  }
  void KeyDown(WORD& Key, TShiftState Shift) override {
    if (Key == VK_F4 && !Shift.Contains(ssAlt)) {
      DropDown();
      Key = 0;
      return;
    }
    TzvInplaceDropDownEdit::KeyDown(Key, Shift);
  }
};

class DropDownEditTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    FormatSettings().TimeSeparator = ':';
    FormatSettings().DateSeparator = '/';
    Form = NewForm(100, 100, 320, 240);
    Host = New<TDropHost>(Form);
    Host->SetParent(Form);
    Host->SetBounds(10, 10, 260, 140);
    Other = New<TEdit>(Form);
    Other->SetParent(Form);
    Other->SetBounds(10, 170, 120, 21);
    Pump();
  }
  template <class T>
  T* Open(TRect Cell = {20, 30, 160, 48}) {
    auto* E = New<T>(Host);
    E->SetContainer(Host);
    E->SetParent(Host);
    Host->Editor = E;
    E->InitFromContainer();
    E->ShowInRect(Cell);
    Pump();
    return E;
  }
  // The centre of the editor's button on the screen.
  static TPoint ButtonCentre(TzvInplaceEdit* E) {
    TRect R;
    E->GetButtonRect(R);
    return E->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  // The centre of a list row on the screen.
  static TPoint RowCentre(TListBox* List, int Row) {
    const int H = List->ItemHeight();
    return List->ClientToScreen({20, Row * H + H / 2});
  }
  TForm* Form = nullptr;
  TDropHost* Host = nullptr;
  TEdit* Other = nullptr;
};
