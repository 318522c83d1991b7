// The tree's popup menu left open with the caret in its image combo: a window activated over it, or the
// application destroyed under it, closes the menu chain once and frees nothing twice.

#include <gtest/gtest.h>

#include <functional>

#include "app/GridForm.h"
#include "app/MainForm.h"
#include "tests/app/ProgramFixture.h"

namespace {

class PopupComboFocusTest : public TProgramTest {
 protected:
  static TzvBarItemLink* ComboLink() {
    TzvBarItemLinks* Links = MainForm->zvBarPopupMenu->ItemLinks();
    for (int I = 0; I < Links->Count(); ++I)
      if (Links->Items(I)->Item() == MainForm->cbImage) return Links->Items(I);
    return nullptr;
  }
  // A right click on the tree's empty area opens the popup, a click puts the caret into the combo's edit;
  // nothing further is scripted, so the popup's loop gives up waiting and leaves the chain open.
  static void LeaveThePopupOpenWithTheCaretInTheCombo() {
    After(20, [] {
      TzvBarItemLink* Link = ComboLink();
      ASSERT_NE(Link, nullptr);
      const TRect R = Link->ItemRect();
      const TPoint P = Link->Links()->BarControl()->ClientToScreen({R.Right - 20, (R.Top + R.Bottom) / 2});
      THeadless::Click(P.X, P.Y);
    });
    TzvDBTreeView* Tree = MainForm->DBTreeView;
    const TPoint At = Tree->ClientToScreen({Tree->ClientWidth() - 20, Tree->ClientHeight() - 20});
    THeadless::Click(At.X, At.Y, VK_RBUTTON);
    EXPECT_THROW(Settle(), EHeadlessIdle);
  }
};

TEST_F(PopupComboFocusTest, TheChainClosesOnceWhenAWindowIsActivatedOverItOrTheApplicationGoes) {
  struct TCase {
    const char* Name;
    std::function<void()> Act;
  };
  const TCase Cases[] = {
      {"a window activated over the chain", [] { GridForm->Show(); }},
      {"the application destroyed", [] { FreshApplication(); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FreshApplication();
    MakeSampleTable(ExeFolder());
    StartProgram();
    LeaveThePopupOpenWithTheCaretInTheCombo();
    TCustomzvBarControl* Menu = MainForm->zvBarPopupMenu->ItemLinks()->BarControl();
    ASSERT_NE(Menu, nullptr);
    ASSERT_EQ(ActiveBarControl(), Menu);
    ASSERT_TRUE(IsChild(Menu->Handle(), GetFocus())) << "the caret in the combo";
    const TBarControlRef Open = BarControlRef(Menu);
    C.Act();
    Pump();
    EXPECT_EQ(ActiveBarControl(), nullptr);
    EXPECT_FALSE(IsBarControlAlive(Open));
  }
}

}  // namespace
