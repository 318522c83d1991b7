// Parking a control's window and adopting it in another control of the same class.

#include <utility>

#include "StdCtrlsFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/native/EditCtl.h"

namespace {

class TParkingEdit : public TEdit {
  ZV_CLASS(TParkingEdit, TEdit)
  using TEdit::TEdit;
  HWND Parked = nullptr;  // adopted when the window is next needed
  int Changes = 0;
  HWND Park() { return DetachHandle(); }
  void Adopt(HWND Wnd) { AdoptHandle(Wnd); }

 protected:
  void CreateWindowHandle(const TCreateParams& Params) override {
    if (Parked)
      AdoptHandle(std::exchange(Parked, nullptr));
    else
      TEdit::CreateWindowHandle(Params);
  }
  void Change() override {
    ++Changes;
    TEdit::Change();
  }
};

class TParkingPanel : public TPanel {
  ZV_CLASS(TParkingPanel, TPanel)
  using TPanel::TPanel;
  HWND Park() { return DetachHandle(); }
};

class Parking : public StdCtrlsTest {};

}  // namespace

TEST_F(Parking, ADetachedWindowStaysAndChildrenGo) {
  auto* Panel = Add<TParkingPanel>(10, 10, 200, 100);
  auto* Child = Add<TEdit>(5, 5, 80, 24, Panel);
  ShowForm();
  HWND ChildWnd = Child->Handle();
  HWND PanelWnd = Panel->Handle();
  EXPECT_EQ(Panel->Park(), PanelWnd);
  EXPECT_FALSE(Panel->HandleAllocated());
  EXPECT_FALSE(Child->HandleAllocated());
  EXPECT_FALSE(IsWindow(ChildWnd));
  EXPECT_TRUE(IsWindowVisible(PanelWnd));
  EXPECT_EQ(FindControl(PanelWnd), nullptr);
  EXPECT_EQ(GetParent(PanelWnd), Form->Handle());
  EXPECT_EQ(Panel->Park(), nullptr);  // nothing left to park
}

TEST_F(Parking, AParkedEditIsAdoptedByAnotherControl) {
  auto* First = Add<TParkingEdit>(10, 10, 120, 24);
  ShowForm();
  First->SetText("abc");
  HWND Wnd = First->Park();
  ASSERT_TRUE(IsWindow(Wnd));
  // Parked, the window is a plain edit window: it still edits, and no control hears of it.
  SendMessage(Wnd, EM_SETSEL, 3, 3);
  SendMessage(Wnd, EM_REPLACESEL, 0, LPARAM("d"));
  EXPECT_EQ(First->Changes, 1);  // the SetText only
  First->Free();

  auto* Second = New<TParkingEdit>(Form);
  Second->Parked = Wnd;
  Second->SetBounds(20, 60, 150, 24);
  Second->SetParent(Form);
  EXPECT_EQ(Second->Handle(), Wnd);
  EXPECT_EQ(FindControl(Wnd), Second);
  EXPECT_EQ(Second->Text(), "abcd");
  TRect R;
  GetWindowRect(Wnd, &R);
  EXPECT_EQ(R, Bounds(Form->ClientOrigin().X + 20, Form->ClientOrigin().Y + 60, 150, Second->Height()));
  ClickOn(Second, 140, 10);
  Key(VK_END);
  Key('X');
  EXPECT_EQ(Second->Text(), "abcdx");
  EXPECT_EQ(Second->Changes, 1);

  // Only a free window of the control's own class can be adopted.
  auto* Third = New<TParkingEdit>(Form);
  auto* Panel = Add<TParkingPanel>(10, 100, 50, 50);
  HWND PanelWnd = Panel->Handle();
  for (HWND Bad : {HWND(nullptr), Wnd, PanelWnd}) EXPECT_THROW(Third->Adopt(Bad), EInvalidOperation);
  EXPECT_FALSE(Third->HandleAllocated());
  EXPECT_EQ(FindControl(Wnd), Second);
}
