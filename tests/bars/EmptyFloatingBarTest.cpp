// A toolbar the user makes in the customizing window starts empty and floating: its body is at least one
// button large, and a command dragged from the command list onto any point of that body lands on it.

#include "ToolbarFixture.h"
#include "bars/zvBarCustForm.h"
#include "bars/zvBarNameEd.h"
#include "platform/vcl/ComCtrlsPages.h"

namespace {

class EmptyFloatingBarTest : public ToolbarTest {
 protected:
  void TearDown() override {
    Manager->SetCustomizing(false);
    Application->OnModalBegin = nullptr;
    ToolbarTest::TearDown();
  }
  // Customize > Toolbars > New..., the name dialog confirmed as it comes.
  TzvBar* NewToolbarByTheUser() {
    Manager->SetCustomizing(true);
    THeadless::ProcessMessages();
    EXPECT_NE(CustomizingForm, nullptr);
    if (!CustomizingForm) return nullptr;
    Application->OnModalBegin = [](TObject*) {
      Application->OnModalBegin = nullptr;
      After(10, [] { THeadless::KeyPress(VK_RETURN); });
    };
    TRect B{};
    GetWindowRect(CustomizingForm->Part<TWinControl>("BBarNew")->Handle(), &B);
    THeadless::Click((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
    THeadless::ProcessMessages();
    EXPECT_EQ(Manager->Bars()->Count(), 1);
    return Manager->Bars()->Count() ? Manager->Bars()->Items(Manager->Bars()->Count() - 1) : nullptr;
  }
};

TEST_F(EmptyFloatingBarTest, ItsBodyIsAButtonLargeAndTakesACommandDroppedAnywhereOnIt) {
  NewButton(Manager, "&Command");
  struct Case {
    const char* Name;
    double X, Y;  // the drop point, as fractions of the body's width and height
  } Cases[] = {
      {"top left", 0.0, 0.0},
      {"middle", 0.5, 0.5},
      {"bottom right", 0.99, 0.99},
      {"left edge, low", 0.0, 0.8},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TzvBar* Mine = NewToolbarByTheUser();
    ASSERT_NE(Mine, nullptr);
    ASSERT_EQ(Mine->DockingStyle(), dsNone);
    ASSERT_EQ(Mine->ItemLinks()->Count(), 0);
    TzvBarControl* Window = Mine->BarControl();
    const TRect Body = Window->ClientRect();
    EXPECT_GE(Body.Width(), Manager->ButtonWidth());
    EXPECT_GE(Body.Height(), Manager->ButtonHeight());
    EXPECT_EQ(Mine->FloatClientHeight(), Body.Height());

    CustomizingForm->Part<TPageControl>("PageControl")->SetActivePage(CustomizingForm->Part<TTabSheet>("TabSheet2"));
    THeadless::ProcessMessages();
    TCommandsListBox* List = CustomizingForm->CommandsList();
    ASSERT_EQ(List->Items()->Count(), 1);
    TRect Row = List->ItemRect(0);
    TPoint From = List->ClientToScreen({Row.Left + 30, (Row.Top + Row.Bottom) / 2});
    TPoint To = Window->ClientToScreen(
        {Body.Left + int(C.X * (Body.Width() - 1)), Body.Top + int(C.Y * (Body.Height() - 1))});
    Drag(From, {{From.X + 10, From.Y}, {To.X - 1, To.Y}, To});
    ASSERT_EQ(Mine->ItemLinks()->Count(), 1);
    EXPECT_EQ(Mine->ItemLinks()->Items(0)->Item()->Caption(), "&Command");
    EXPECT_EQ(GetCapture(), nullptr);
    Manager->SetCustomizing(false);
    Mine->Free();
    THeadless::ProcessMessages();
  }
}

}  // namespace
