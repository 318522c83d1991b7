// The demonstration's main window over Data.db beside the executable, and the program's start-up.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "tests/app/ProgramFixture.h"
#include "platform/base/Modules.h"
#include "platform/base/SysUtils.h"
#include "platform/db/DBUnits.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

namespace {

// Fixture that creates only the main window, not the other forms. Tests call its handlers directly
// or click its tree.
class MainFormTest : public TProgramTest {
 protected:
  TMainForm* ShowMainForm() {
    Application->CreateForm(MainForm);
    MainForm->Show();
    Pump();
    return MainForm;
  }
  // Waits longer than the double-click time so that two clicks on one node in a row are not read
  // as a double-click. MakeVisible scrolls the node into view so the centre of its text rectangle
  // is on screen.
  static void ClickNode(TTreeNode* Node, UINT Modifiers = 0) {
    THeadless::RunFor(GetDoubleClickTime() + 1);
    Node->MakeVisible();
    Pump();
    TRect R = Node->DisplayRect(true);
    TPoint P = Node->TreeView()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    THeadless::Click(P.X, P.Y, VK_LBUTTON, Modifiers);
    Pump();
  }
  TzvDBTreeNode* Node(int Key) { return MainForm->DBTreeView->DBTreeNodes()->FindNodeByKey(Key); }
  std::string StatusText() { return MainForm->StatusBar->Panels()->Items(0)->Text(); }
};

// The values below are those the form is streamed with. A carried image index of -1 means no image
// is carried.
TEST_F(MainFormTest, TheMainWindowShowsTheSampleTree) {
  TMainForm* F = ShowMainForm();
  EXPECT_EQ(F->Caption(), "VarnekDBTree Demo");
  EXPECT_EQ(F->Width(), 540);
  EXPECT_EQ(F->Height(), 425);
  TzvDBTreeView* Tree = F->DBTreeView;
  EXPECT_EQ(Tree->Items()->Count(), 30);
  EXPECT_EQ(Tree->Items()->GetFirstNode()->Text(), "Projects");
  EXPECT_EQ(Tree->Indent(), 20);
  EXPECT_FALSE(Tree->HideSelection());
  EXPECT_FALSE(Tree->ShowNodeHint());
  EXPECT_EQ(Tree->SeparatedSt(), ", ID =  ");
  EXPECT_FALSE(Tree->Options().Contains(trSmartRecordLoad));
  EXPECT_EQ(Tree->Images(), F->ImageList);
  EXPECT_EQ(F->ImageList->Count(), 3);
  EXPECT_EQ(F->StatusBar->Panels()->Count(), 1);
  EXPECT_EQ(F->StatusBar->Panels()->Items(0)->Width(), 50);
  EXPECT_EQ(F->T1->DatabaseName(), ExeFolder());
  EXPECT_TRUE(F->T2->Active());
  EXPECT_EQ(F->CarriedImageIndex(), -1);
}

TEST_F(MainFormTest, SelectingANodeWritesItsPathIntoTheStatusBar) {
  ShowMainForm();
  ClickNode(Node(5));
  // The status text is each caption from the root down to the selected node, joined with " . ".
  EXPECT_EQ(StatusText(), "Projects . Website Redesign . Visual Design . Home Page Mockups");
  EXPECT_EQ(MainForm->T1->FieldByName("Pr_id")->AsInteger(), 5);
  // The selected node shows its own image once painted.
  MainForm->DBTreeView->Invalidate();
  MainForm->DBTreeView->Update();
  EXPECT_EQ(Node(5)->SelectedIndex(), 2);
  ClickNode(Node(13));
  EXPECT_EQ(StatusText(), "Departments");
}

// The plain click selects node 5 and the Ctrl click then carries its image 2. The next new node
// takes image 2 as a sibling under node 4, which empties the carried image, so the child added
// after it gets -1. The record count goes from 30 to 32.
TEST_F(MainFormTest, ACtrlPressCarriesTheImageToTheNextNewNodeOnly) {
  ShowMainForm();
  ClickNode(Node(5));
  ClickNode(Node(5), THeadless::Ctrl);
  EXPECT_EQ(MainForm->CarriedImageIndex(), 2);
  MainForm->bsAddNodeClick(nullptr);
  TTreeNode* First = MainForm->DBTreeView->Selected();
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(First->Text(), "New Item");
  EXPECT_EQ(First->Parent(), Node(4));
  EXPECT_EQ(First->ImageIndex(), 2);
  EXPECT_EQ(MainForm->CarriedImageIndex(), -1);
  MainForm->bbAddChildClick(nullptr);
  TTreeNode* Second = MainForm->DBTreeView->Selected();
  EXPECT_EQ(Second->Text(), "Child of New Item");
  EXPECT_EQ(Second->Parent(), First);
  EXPECT_EQ(Second->ImageIndex(), -1);
  EXPECT_EQ(MainForm->T1->RecordCount(), 32);
}

TEST_F(MainFormTest, AddChildWithoutASelectionDoesNothing) {
  ShowMainForm();
  // With nothing selected, Add Child leaves 30 nodes, while Add Item still adds a root node,
  // giving 31.
  MainForm->DBTreeView->SetSelected(nullptr);
  MainForm->bbAddChildClick(nullptr);
  EXPECT_EQ(MainForm->DBTreeView->Items()->Count(), 30);
  MainForm->bsAddNodeClick(nullptr);
  EXPECT_EQ(MainForm->DBTreeView->Items()->Count(), 31);
  EXPECT_EQ(MainForm->DBTreeView->Selected()->Parent(), nullptr);
}

// Runs the program's main block with Args and ends the process with its exit code.
[[noreturn]] void RunProgram(std::vector<std::string> Args) {
  // Builds argv from pointers into the strings of Args. Args is owned by value here and outlives
  // the call. A null pointer ends the list after the last argument, as a C argv does.
  std::vector<char*> Argv;
  for (std::string& A : Args) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  // The exit code of the main block becomes the process's exit code, which is what EXPECT_EXIT
  // checks.
  std::exit(RunTallowin(int(Args.size()), Argv.data()));
}

// EXPECT_EXIT runs the program in a child process, so its exit does not end the test run. The file
// is removed first, so its presence afterwards shows this run wrote it.
TEST_F(MainFormTest, TheProgramWritesAScreenshotAndEnds) {
  std::string Shot = ExeFolder() + "tallowin-test.png";
  std::filesystem::remove(Shot);
  EXPECT_EXIT(RunProgram({"tallowin", "--headless", "--screenshot", Shot}), testing::ExitedWithCode(0), "");
  EXPECT_TRUE(std::filesystem::exists(Shot));
  std::filesystem::remove(Shot);
}

TEST_F(MainFormTest, AMissingTableEndsTheProgramWithTheEnginesMessage) {
  // Without Data.db the program must end with code 1 and an error line naming the table.
  std::filesystem::remove(ExeFolder() + "Data.db");
  EXPECT_EXIT(RunProgram({"tallowin", "--headless", "--screenshot", "/nonexistent.png"}),
              testing::ExitedWithCode(1), "tallowin: .*Data");
}

// What the user reads when the program cannot do what it was asked, and its exit code.
TEST_F(MainFormTest, TheProgramSaysWhyItEnds) {
  // Exit code 2 is for a command line that cannot work; 1 is for failures met while running.
  const std::string Data = ExeFolder() + "Data.db";
  struct Case {
    const char* Name;
    std::function<void()> Prepare;
    std::vector<std::string> Args;
    int ExitCode;
    std::string Message;
  } Cases[] = {
      {"headless without a screenshot", [] {}, {"tallowin", "--headless"}, 2,
       "nothing to wait for: --screenshot FILE is needed.*usage: tallowin"},
      {"screenshot in a missing folder", [] {}, {"tallowin", "--headless", "--screenshot", "/nonexistent/shot.png"}, 1,
       "cannot write the screenshot /nonexistent/shot.png: No such file or directory"},
      {"Data.db a directory",
       [&] {
         // Data.db is replaced by a directory with the same name.
         std::filesystem::remove(Data);
         std::filesystem::create_directory(Data);
       },
       {"tallowin", "--headless", "--screenshot", ExeFolder() + "unused.png"}, 1,
       "tallowin: .*Data.db is a directory, not a table file"},
      {"Data.db of another layout",
       [&] {
         // remove_all is needed because the previous case left a directory. The new table has a
         // single Long field, K, so Pr_id is missing.
         std::filesystem::remove_all(Data);
         TParadoxStore::CreateTable(ExeFolder(), "Data", {{"K", TPxFieldType::Long, 0}}, 1);
       },
       {"tallowin", "--headless", "--screenshot", ExeFolder() + "unused.png"}, 1,
       "tallowin: Field 'Pr_id' not found in table .*Data.db"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Prepare runs in this process before the child is started, so its changes to the files stay
    // in place for the next case.
    C.Prepare();
    EXPECT_EXIT(RunProgram(C.Args), testing::ExitedWithCode(C.ExitCode), C.Message);
  }
  // remove_all because the last case leaves a table file named Data.db, and a directory if that
  // case stopped early.
  std::filesystem::remove_all(Data);
  std::filesystem::remove(ExeFolder() + "unused.png");
}

}  // namespace
