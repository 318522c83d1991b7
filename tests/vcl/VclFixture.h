#pragma once
// A fresh window server, application and screen for each test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Modules.h"
#include "support/FreshApplication.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

class VclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    THeadless::Reset();
    RegisterVclUnits();
    InitializeUnits();
    RenewApplication();
  }
  void TearDown() override {
    SetMessageDialogResponder({});
    RenewApplication();
  }

  // A form owned by the application, at a known place on the screen.
  TForm* NewForm(int Left = 100, int Top = 100, int Width = 300, int Height = 200) {
    auto* Form = New<TForm>(Application, 0);
    Form->SetBounds(Left, Top, Width, Height);
    return Form;
  }

  // Handles the messages now waiting and lets scripted input happen, however late it is scripted.
  static void Pump() {
    while (THeadless::InputPending()) Application->HandleMessage();
    Application->ProcessMessages();
  }

  // The screen position of a point in a control's client area.
  static TPoint At(TControl* Control, int X, int Y) { return Control->ClientToScreen({X, Y}); }
  // A click of its own: later than a double click would be.
  static void ClickOn(TControl* Control, int X = 5, int Y = 5, UINT Button = VK_LBUTTON) {
    THeadless::Delay(GetDoubleClickTime() + 1);
    TPoint P = At(Control, X, Y);
    THeadless::Click(P.X, P.Y, Button);
    Pump();
  }
  static void Key(UINT VirtKey, UINT Modifiers = 0) {
    THeadless::KeyPress(VirtKey, Modifiers);
    Pump();
  }
};

// A focusable windowed control that records what happens to it.
class TTestControl : public TCustomControl {
  ZV_CLASS(TTestControl, TCustomControl)
  explicit TTestControl(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetBounds(0, 0, 60, 20);
  }
  std::vector<std::string>* Log = nullptr;
  LRESULT DlgCode = 0;

 protected:
  void Dispatch(TMessage& M) override {
    switch (M.Msg) {
      case CM_ENTER: Record("enter"); break;
      case CM_EXIT: Record("exit"); break;
      case WM_GETDLGCODE: M.Result = DlgCode; return;
      default: break;
    }
    TCustomControl::Dispatch(M);
  }
  void KeyDown(WORD& Key, TShiftState Shift) override {
    Record("key " + std::to_string(Key));
    TCustomControl::KeyDown(Key, Shift);
  }

 private:
  void Record(const std::string& What) {
    if (Log) Log->push_back(Name() + " " + What);
  }
};
