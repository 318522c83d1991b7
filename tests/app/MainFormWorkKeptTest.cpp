// What the user did in the main window is kept: an edit still open when the program closes is posted
// (or the program stays open and says why it cannot be), and every node shows the image its record
// holds, as a fresh load of Data.db would show it. Driven by clicks and keys; Data.db is read back
// by a table of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/FindForm.h"
#include "app/MainForm.h"
#include "app/MoreForm.h"
#include "platform/vcl/Shell.h"
#include "support/XvfbChild.h"
#include "tests/app/ProgramFixture.h"

namespace {

// A record of Data.db, or a node as the tree shows it: parent key, name, image.

class MainFormWorkKeptTest : public TProgramTest {
 protected:
  void Start() { StartProgram(); }
  // The program again on what Data.db holds now.
  void Restart() {
    FreshApplication();
    Start();
  }
  // The program again on a fresh sample table.
  void StartOnSample() {
    FreshApplication();
    MakeSampleTable(ExeFolder());
    Start();
  }
  static void Click(TPoint P, UINT Modifiers = 0) {
    THeadless::Click(P.X, P.Y, VK_LBUTTON, Modifiers);
    Settle();
  }

  static TzvDBTreeView* Tree() { return MainForm->DBTreeView; }
  static TzvDBTreeNode* Node(int Key) { return Tree()->DBTreeNodes()->FindNodeByKey(Key); }
  static TPoint Centre(TTreeNode* N) {
    N->MakeVisible();
    Pump();
    const TRect R = N->DisplayRect(true);
    return N->TreeView()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  // A click on the node; on the tree's empty area below its rows when the node is selected already (a click
  // on the selected node would edit its label).
  static void Select(int Key) {
    const TPoint Blank = Tree()->ClientToScreen({Tree()->ClientWidth() - 20, Tree()->ClientHeight() - 20});
    Click(Tree()->Selected() == Node(Key) ? Blank : Centre(Node(Key)));
  }

  static TPoint Centre(TzvBarItemLinks* Links, TzvBarItem* Item) {
    for (int I = 0; I < Links->Count(); ++I)
      if (Links->Items(I)->Item() == Item) {
        const TRect R = Links->Items(I)->ItemRect();
        return Links->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
      }
    ADD_FAILURE() << "no link of " << Item->Caption();
    return {};
  }
  // A click on the menu title Sub, then on its row Item.
  static void MenuCommand(TzvBarSubItem* Sub, TzvBarItem* Item) {
    Click(Centre(MainForm->BarManager->Bars()->Items(0)->ItemLinks(), Sub));
    ASSERT_NE(Sub->ItemLinks()->BarControl(), nullptr) << Sub->Caption();
    Click(Centre(Sub->ItemLinks(), Item));
  }
  static void ToolbarCommand(TzvBarItem* Item) {
    Click(Centre(MainForm->BarManager->Bars()->Items(1)->ItemLinks(), Item));
  }
  // Drops the image combo's list from the toolbar and clicks its row Index.
  static void PickImage(int Index) {
    TzvBarItemLinks* Links = MainForm->BarManager->Bars()->Items(1)->ItemLinks();
    TCustomzvBarComboControl* Control = nullptr;
    for (int I = 0; I < Links->Count(); ++I)
      if (Links->Items(I)->Item() == MainForm->cbImage)
        Control = dynamic_cast<TCustomzvBarComboControl*>(Links->Items(I)->Control());
    ASSERT_NE(Control, nullptr);
    const TRect B = Control->ButtonRect();
    Click(Links->BarControl()->ClientToScreen({(B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2}));
    TzvBarDropDownListBox* List = MainForm->cbImage->ListBox();
    ASSERT_TRUE(List->HandleAllocated() && IsWindowVisible(List->Handle())) << "the list drops down";
    const TRect R = List->ItemRect(Index);
    Click(List->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
  }
  // A Ctrl+left drag of the node From onto the node To: a copy.
  static void CtrlDrag(int From, int To) {
    const TPoint A = Centre(Node(From)), B = Centre(Node(To));
    THeadless::MouseMove(A.X, A.Y);
    THeadless::MouseDown();
    Pump();
    for (int Step = 1; Step <= 4; ++Step) {
      THeadless::MouseMove(A.X + Step * 3, A.Y + Step * 3);
      Pump();
    }
    THeadless::KeyDown(VK_CONTROL);
    THeadless::MouseMove(B.X, B.Y + 1);
    Pump();
    THeadless::MouseMove(B.X, B.Y);
    Pump();
    THeadless::MouseUp();
    Pump();
    THeadless::KeyUp(VK_CONTROL);
    Settle();
  }
  // The point of the main window's close box.
  static TPoint CloseBox() {
    TRect R;
    GetWindowRect(MainForm->Handle(), &R);
    for (int Y = R.Top; Y < R.Top + 30; ++Y)
      for (int X = R.Right - 1; X > R.Right - 60; --X)
        if (SendMessage(MainForm->Handle(), WM_NCHITTEST, 0, MAKELPARAM(X, Y)) == HTCLOSE) return {X - 2, Y + 2};
    ADD_FAILURE() << "no close box";
    return {};
  }

  // Every node as the tree shows it now.
  static TRecords Shown() {
    TRecords Result;
    for (TTreeNode* N = Tree()->Items()->GetFirstNode(); N; N = N->GetNext()) {
      auto* DB = static_cast<TzvDBTreeNode*>(N);
      Result[DB->KeyFieldValue().AsInteger()] = {
          N->Parent() ? static_cast<TzvDBTreeNode*>(N->Parent())->KeyFieldValue().AsInteger() : 0, N->Text(),
          N->ImageIndex()};
    }
    return Result;
  }
  // The tree shows what a fresh load of Data.db shows.
  void ExpectTreeAsAFreshLoad(const char* After) {
    const TRecords Now = Shown();
    Restart();
    EXPECT_EQ(Now, Shown()) << "the tree after " << After << " and a fresh load of the table";
  }
  // The pixels of the image drawn left of Node's text.
  static std::vector<DWORD> IconPixels(TTreeNode* N) {
    const TRect R = N->DisplayRect(true);
    const TPoint P = N->TreeView()->ClientToScreen({R.Left, R.Top});
    auto Shot = THeadless::Screenshot();
    std::vector<DWORD> V;
    for (int Y = P.Y; Y < P.Y + (R.Bottom - R.Top); ++Y)
      for (int X = P.X - 18; X < P.X - 2; ++X) V.push_back(Shot->Pixel(X, Y) & 0xFFFFFF);
    return V;
  }
  static std::string StatusText() { return MainForm->StatusBar->Panels()->Items(0)->Text(); }
};

// ---- nothing the user typed is lost on exit ----

// Every way the main window closes posts the rename that the label edit leaves open with display fields.
TEST_F(MainFormWorkKeptTest, AnEditOpenWhenTheProgramClosesIsPosted) {
  struct Case {
    const char* Name;
    std::function<void()> Close;
    bool Ends;
  } Cases[] = {
      {"Alt+X", [] { Key('X', THeadless::Alt); }, true},
      {"File > Exit", [] { MenuCommand(MainForm->bsFile, MainForm->bbExit); }, true},
      {"the close box", [] { Click(CloseBox()); }, true},
      {"Alt+F4", [] { Key(VK_F4, THeadless::Alt); }, true},
      {"the window manager's close",
       [] {
         PostMessage(MainForm->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
         Settle();
       },
       true},
      {"the session ending", [] { EXPECT_TRUE(SendMessage(MainForm->Handle(), WM_QUERYENDSESSION, 0, 0)); }, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    StartOnSample();
    MenuCommand(MainForm->siOptions, MainForm->btnDisplayField);
    ASSERT_TRUE(MainForm->btnDisplayField->Down());
    Select(13);
    Rename("Abteilungen");
    EXPECT_EQ(Node(13)->Text(), "Abteilungen, ID =  13");
    ASSERT_EQ(std::get<1>(DataRecords()[13]), "Departments") << "the edit is still open";
    C.Close();
    EXPECT_EQ(Application->Terminated(), C.Ends);
    EXPECT_EQ(std::get<1>(DataRecords()[13]), "Abteilungen");
    EXPECT_EQ(MainForm->T1->State(), dsBrowse);
  }
}

// Alt+X while the label editor is still open: the typed name is what the user meant to keep.
TEST_F(MainFormWorkKeptTest, ANameStillBeingTypedIsKeptOnExit) {
  for (bool DisplayFields : {false, true}) {
    SCOPED_TRACE(DisplayFields ? "with display fields" : "without display fields");
    StartOnSample();
    if (DisplayFields) MenuCommand(MainForm->siOptions, MainForm->btnDisplayField);
    Select(13);
    Key(VK_F2);
    THeadless::KeyPress('A', THeadless::Ctrl);
    THeadless::TypeText("Abteilungen");
    Settle();
    ASSERT_TRUE(Tree()->IsEditing());
    Key('X', THeadless::Alt);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(std::get<1>(DataRecords()[13]), "Abteilungen");
  }
}

// A program torn down without being closed (no close, no session end) writes nothing on its way out:
// the label editor that loses the focus as the windows go is not an edit the user finished.
TEST_F(MainFormWorkKeptTest, ATornDownProgramWritesNothing) {
  for (bool DisplayFields : {false, true}) {
    SCOPED_TRACE(DisplayFields ? "with display fields" : "without display fields");
    StartOnSample();
    if (DisplayFields) MenuCommand(MainForm->siOptions, MainForm->btnDisplayField);
    Select(13);
    Key(VK_F2);
    THeadless::TypeText("-");
    Settle();
    ASSERT_TRUE(Tree()->IsEditing());
    ASSERT_EQ(std::get<1>(DataRecords()[13]), "Departments");
    FreshApplication();
    EXPECT_EQ(std::get<1>(DataRecords()[13]), "Departments");
  }
}

// A post that fails is shown, and the program stays open with the edit kept until it can be posted.
TEST_F(MainFormWorkKeptTest, AnEditThatCannotBePostedKeepsTheProgramOpen) {
  StartOnSample();
  MenuCommand(MainForm->siOptions, MainForm->btnDisplayField);
  Select(13);
  Rename("Abteilungen");
  MainForm->T1->BeforePost = [](TDataSet*) { throw EDatabaseError("The disk is full"); };
  std::vector<std::string> Shown;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    Shown.push_back(Info.Text);
    return mrOk;
  });
  Key('X', THeadless::Alt);
  EXPECT_FALSE(Application->Terminated());
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(Shown[0].find("The disk is full"), std::string::npos) << Shown[0];
  EXPECT_EQ(MainForm->T1->State(), dsEdit);
  EXPECT_EQ(MainForm->T1->FieldByName("Pr_name")->AsString(), "Abteilungen");
  EXPECT_EQ(std::get<1>(DataRecords()[13]), "Departments");

  MainForm->T1->BeforePost = nullptr;
  Key('X', THeadless::Alt);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(std::get<1>(DataRecords()[13]), "Abteilungen");
  EXPECT_EQ(Shown.size(), 1u);
}

// ---- node images are their records' ----

// The image a Ctrl+click picks up is written with the new node's record, and only with that one.
TEST_F(MainFormWorkKeptTest, TheCarriedImageIsStoredWithTheNewRecord) {
  StartOnSample();
  Select(5);
  Click(Centre(Node(5)), THeadless::Ctrl);
  MenuCommand(MainForm->bsEdit, MainForm->bsAddNode);
  ASSERT_NE(Node(31), nullptr);
  EXPECT_EQ(Node(31)->ImageIndex(), 2);
  EXPECT_EQ(MainForm->cbImage->ItemIndex(), 2) << "the combo shows the new node's image";
  ToolbarCommand(MainForm->bsAddNode);
  ASSERT_NE(Node(32), nullptr);
  EXPECT_EQ(Node(32)->ImageIndex(), -1);
  const TRecords R = DataRecords();
  EXPECT_EQ(R.at(31), TRecord(4, "New Item", 2));
  EXPECT_EQ(R.at(32), TRecord(4, "New Item", -1));
  ExpectTreeAsAFreshLoad("Add Item with a carried image");
}

// Each step leaves the tree showing what a fresh load of the table shows, and the image combo showing the
// selected node's own image.
TEST_F(MainFormWorkKeptTest, NodeImagesAreTheirRecordsAtOnce) {
  struct Case {
    const char* Name;
    std::function<void()> Steps;
  } Cases[] = {
      {"a Ctrl+drag copy",
       [] {
         MenuCommand(MainForm->siOptions, MainForm->btnAutoDrag);
         ToolbarCommand(MainForm->bbFullExpand);
         CtrlDrag(5, 3);
         ASSERT_NE(Node(31), nullptr);
         EXPECT_EQ(Node(31)->ImageIndex(), 2);
       }},
      {"Add Item beside a child, then an image picked",
       [] {
         Select(5);
         ToolbarCommand(MainForm->bsAddNode);
         ASSERT_NE(Node(31), nullptr);
         PickImage(1);
         EXPECT_EQ(Node(31)->ImageIndex(), 1);
         Select(6);
         EXPECT_EQ(Node(31)->ImageIndex(), 1) << "the image stays when another node is selected";
         EXPECT_EQ(IconPixels(Node(31)), IconPixels(Node(2))) << "drawn as another node of image 1";
       }},
      {"Add Item", [] {
         Select(5);
         ToolbarCommand(MainForm->bsAddNode);
         EXPECT_EQ(MainForm->cbImage->ItemIndex(), -1) << "a node without an image";
       }},
      {"Add Child", [] {
         Select(5);
         ToolbarCommand(MainForm->bbAddChild);
         EXPECT_EQ(MainForm->cbImage->ItemIndex(), -1) << "a node without an image";
       }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    StartOnSample();
    C.Steps();
    ASSERT_NE(Tree()->Selected(), nullptr);
    EXPECT_EQ(MainForm->cbImage->ItemIndex(), Tree()->Selected()->ImageIndex());
    ExpectTreeAsAFreshLoad(C.Name);
  }
}

// ---- the status bar ----

// Deleting the last node, by the menu or by the Delete key, leaves the status bar empty.
TEST_F(MainFormWorkKeptTest, TheStatusBarIsEmptyOnceTheLastNodeIsDeleted) {
  for (bool ByKey : {false, true}) {
    SCOPED_TRACE(ByKey ? "the Delete key" : "Edit > Delete Item");
    StartOnSample();
    SetMessageDialogResponder([](const TMessageDialogInfo& Info) { return Info.Results.front(); });
    for (int Left = 3; Left > 0 && Tree()->Items()->GetFirstNode(); --Left) {
      Select(static_cast<TzvDBTreeNode*>(Tree()->Items()->GetFirstNode())->KeyFieldValue().AsInteger());
      EXPECT_FALSE(StatusText().empty());
      if (ByKey)
        Key(VK_DELETE);
      else
        MenuCommand(MainForm->bsEdit, MainForm->bbDeleteNode);
    }
    ASSERT_TRUE(DataRecords().empty());
    EXPECT_EQ(StatusText(), "");
    EXPECT_EQ(MainForm->cbImage->ItemIndex(), -1);
    SetMessageDialogResponder({});
  }
}

// ---- the web page ----

// With a display the Help command runs the desktop's opener; when that cannot run, the user reads the
// command and the reason instead of nothing happening.
TEST(MainFormWebPage, AFailureToOpenThePageIsShownUnderXvfb) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed: the web page test under X11 is skipped";
  const TXvfbRun Run = RunSelfUnderXvfb("1024x768x24", "MainFormWebPageX11Child.*");
  EXPECT_EQ(Run.Exit, 0) << Run.Output;
  EXPECT_NE(Run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << Run.Output;
}

class MainFormWebPageX11Child : public MainFormWorkKeptTest {};

TEST_F(MainFormWebPageX11Child, TheOpenerOrTheReasonItFailed) {
  if (!std::getenv("ZV_X11_CHILD")) GTEST_SKIP() << "runs only under xvfb-run, started by MainFormWebPage";
  namespace fs = std::filesystem;
  const fs::path Bin = fs::temp_directory_path() / ("tallowin-opener-" + std::to_string(getpid()));
  const fs::path Opened = Bin / "opened.txt";
  auto Opener = [&](const std::string& Script) {
    fs::remove_all(Bin);
    fs::create_directories(Bin);
    if (Script.empty()) return;
    std::ofstream(Bin / "xdg-open") << Script;
    fs::permissions(Bin / "xdg-open", fs::perms::owner_all);
  };
  struct Case {
    const char* Name;
    std::string Script;        // the xdg-open on the PATH; empty: none
    std::string Message;       // what the user reads; empty: nothing
  } Cases[] = {
      {"no opener", "", "xdg-open https://example.org/quendral/: xdg-open was not found on the PATH"},
      {"an opener that cannot be run", "#!/nonexistent/interpreter\n",
       "xdg-open https://example.org/quendral/: No such file or directory"},
      {"an opener", "#!/bin/sh\necho \"$1\" > '" + Opened.string() + "'\n", ""},
  };
  FreshApplication();
  ASSERT_TRUE(UseX11Backend(nullptr));
  THeadless::Reset();
  const std::string SavedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  Start();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Opener(C.Script);
    setenv("PATH", Bin.c_str(), 1);
    std::vector<std::string> Shown;
    SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
      Shown.push_back(Info.Text);
      return mrOk;
    });
    MainForm->bntZVWeb->Click();
    setenv("PATH", SavedPath.c_str(), 1);
    SetMessageDialogResponder({});
    if (C.Message.empty()) {
      EXPECT_TRUE(Shown.empty());
      // The shell makes the file before echo writes into it: wait for the whole line.
      auto Written = [&] {
        std::ifstream In(Opened);
        return std::string(std::istreambuf_iterator<char>(In), {});
      };
      const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (Written().find('\n') == std::string::npos && std::chrono::steady_clock::now() < Until) usleep(10000);
      EXPECT_EQ(Written(), std::string(MakerWebAddress) + "\n");
    } else {
      ASSERT_EQ(Shown.size(), 1u);
      EXPECT_NE(Shown[0].find(C.Message), std::string::npos) << Shown[0];
    }
  }
  fs::remove_all(Bin);
  FreshApplication();
  THeadless::Reset();
  UseHeadlessBackend();
}

}  // namespace
