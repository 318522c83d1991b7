// The "Find" window: moving the main window's table by the beginning of a name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/FindForm.h"
#include "app/MainForm.h"
#include "tests/app/ProgramFixture.h"
#include "platform/base/Modules.h"
#include "platform/base/SysUtils.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

namespace {

// Fixture with the main window and the Find window both shown, so a search has a table to move and
// a tree that can follow it.
class FindFormTest : public TProgramTest {
 protected:
  // MainForm is made before FindForm, the same order the program's start-up uses. The final Pump
  // lets the show messages run before any test reads the windows.
  void SetUp() override {
    TProgramTest::SetUp();
    Application->CreateForm(MainForm);
    Application->CreateForm(FindForm);
    MainForm->Show();
    FindForm->Show();
    Pump();
  }
  static int CurrentId() { return MainForm->T1->FieldByName("Pr_id")->AsInteger(); }
  // Focuses the edit first so the headless keystrokes reach it. Each Pump lets the focus change,
  // and then the text change, be handled before the test reads the table.
  static void Type(const std::string& Text) {
    FindForm->SerachEdit->SetFocus();
    Pump();
    THeadless::TypeText(Text);
    Pump();
  }
};

TEST_F(FindFormTest, TheWindowIsLaidOutAsDesigned) {
  EXPECT_EQ(FindForm->Caption(), "Find");
  EXPECT_EQ(FindForm->Width(), 206);
  EXPECT_EQ(FindForm->Height(), 78);
  EXPECT_EQ(FindForm->BorderIcons(), TBorderIcons{biSystemMenu});
  EXPECT_EQ(FindForm->SerachEdit->BoundsRect(), (TRect{4, 4, 193, 25}));
  EXPECT_EQ(FindForm->SerachEdit->TabOrder(), 0);
  EXPECT_EQ(FindForm->Button1->Caption(), "Close");
  EXPECT_EQ(FindForm->Button1->BoundsRect(), (TRect{120, 28, 194, 49}));
}

// The search ignores case and takes the first record in key order whose name begins with the text.
// For example, "s" matches 6, 20 and 27 and lands on 6, while "sO" rules out "Style Guide" and
// lands on 20.
TEST_F(FindFormTest, ANameBeginningSelectsTheFirstSuchRecordInAnyCase) {
  // Record order is by key: "Style Guide" (6) comes before "Southern Region" (20) and "Software Licenses" (27).
  struct Case {
    const char* Text;
    int Id;
  } Cases[] = {{"s", 6}, {"sO", 20}, {"SOFT", 27}, {"de", 13}, {"Desi", 29}, {"company cars", 30}, {"P", 1}};
  for (const Case& C : Cases) {
    // SetText replaces the whole text, so each case searches its own text instead of adding to the
    // previous one.
    FindForm->SerachEdit->SetText(C.Text);
    Pump();
    EXPECT_EQ(CurrentId(), C.Id) << C.Text;
  }
}

TEST_F(FindFormTest, TypingMovesTheTableAndTheTreeFollows) {
  Type("fr");
  EXPECT_EQ(CurrentId(), 16);
  ASSERT_NE(MainForm->DBTreeView->Selected(), nullptr);
  EXPECT_EQ(MainForm->DBTreeView->Selected()->Text(), "Frontend Team");
}

TEST_F(FindFormTest, AnUnmatchedOrEmptyTextLeavesTheRecordWhereItWas) {
  // "bud" lands on 22. The record must stay there through an unmatched text ("budx"), an empty
  // text, and "ch", which the test expects no name to begin with.
  Type("bud");
  ASSERT_EQ(CurrentId(), 22);
  Type("x");  // "budx": no name begins so
  EXPECT_EQ(CurrentId(), 22);
  FindForm->SerachEdit->SetText("");
  Pump();
  EXPECT_EQ(CurrentId(), 22);
  FindForm->SerachEdit->SetText("ch");
  Pump();
  EXPECT_EQ(CurrentId(), 22);
}

TEST_F(FindFormTest, CloseHidesTheWindowAndKeepsIt) {
  // Close only hides the window: the same FindForm object can be shown again without being created
  // again.
  FindForm->Button1->Click();
  Pump();
  EXPECT_FALSE(FindForm->Visible());
  EXPECT_FALSE(IsWindowVisible(FindForm->Handle()));
  EXPECT_TRUE(MainForm->Visible());
  FindForm->Show();
  Pump();
  EXPECT_TRUE(FindForm->Visible());
}

}  // namespace
