// The main window as a user meets it: scripted mouse and keys, then the composed screen. Nothing here
// invalidates or repaints before looking: what the screen shows after the input is what the program
// painted by itself. The same steps run on the X11 backend under Xvfb with real X input, and its
// pixels are compared with the headless run after each step.

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/ProgramFixture.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StatusBar.h"
#include "tests/app/XInput.h"
#include "support/XvfbChild.h"

namespace {

using TShot = std::unique_ptr<TSurface>;

// Screen points of what a user aims at, read from the tree as it stands.
struct TAim {
  static TPoint RowCentre(TTreeNode* Node) {
    const TRect R = Node->DisplayRect(true);
    return Node->TreeView()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  static TPoint PlusButton(TTreeNode* Node) {
    TCustomTreeView* Tree = Node->TreeView();
    const TRect R = Node->DisplayRect(true);
    const int Y = (R.Top + R.Bottom) / 2;
    for (int X = 0; X < R.Left; ++X)
      if (Tree->GetHitTestInfoAt(X, Y).Contains(htOnButton)) return Tree->ClientToScreen({X + 2, Y});
    ADD_FAILURE() << "no plus button beside " << Node->Text();
    return Tree->ClientToScreen({0, Y});
  }
  // The first root-level node that has children, is collapsed and is not selected (a click on the
  // selected node would start editing its label).
  static TTreeNode* CollapsedParent(TCustomTreeView* Tree) {
    for (TTreeNode* N = Tree->Items()->GetFirstNode(); N; N = N->GetNextVisible())
      if (N->HasChildren() && !N->Expanded() && N->Level() == 0 && N != Tree->Selected()) return N;
    return nullptr;
  }
};

// Pixels of a screen area; Area in screen coordinates.
std::vector<DWORD> PixelsOf(const TSurface& Shot, const TRect& Area) {
  std::vector<DWORD> V;
  for (int Y = Area.Top; Y < Area.Bottom; ++Y)
    for (int X = Area.Left; X < Area.Right; ++X) V.push_back(Shot.Pixel(X, Y) & 0xFFFFFF);
  return V;
}

// The window with its frame, in screen coordinates.
TRect ScreenRectOf(TWinControl* C) {
  TRect R;
  GetWindowRect(C->Handle(), &R);
  return R;
}

TRect RowOnScreen(TTreeNode* Node) {
  TRect R = Node->DisplayRect(true);
  const TPoint P = Node->TreeView()->ClientToScreen({0, 0});
  OffsetRect(&R, P.X, P.Y);
  return R;
}

int CountColour(const std::vector<DWORD>& Pixels, TColor Colour) {
  const DWORD Want = ColorToPixel(ColorToRGB(Colour)) & 0xFFFFFF;
  int N = 0;
  for (DWORD P : Pixels) N += P == Want;
  return N;
}

bool RowShowsText(const TSurface& Shot, TTreeNode* Node) {
  const auto Pixels = PixelsOf(Shot, RowOnScreen(Node));
  return int(Pixels.size()) - CountColour(Pixels, clWindow) > 10;
}

bool RowIsHighlighted(const TSurface& Shot, TTreeNode* Node) {
  const auto Pixels = PixelsOf(Shot, RowOnScreen(Node));
  return CountColour(Pixels, clHighlight) * 2 > int(Pixels.size());
}

// The headless run: the main window shown, input scripted through the headless backend.
class UserPathTest : public TProgramTest {
 protected:
  TCustomTreeView* Tree() { return MainForm->DBTreeView; }

  void Start() {
    Application->CreateForm(MainForm);
    MainForm->Show();
    Pump();
  }
  static void Click(TPoint P) {
    THeadless::Click(P.X, P.Y);
    Settle();
  }

  // What a full repaint of a window (the main window unless told) shows: the reference for what the
  // screen should show.
  static TShot Repainted(HWND Window = nullptr) {
    RedrawWindow(Window ? Window : MainForm->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return THeadless::Screenshot();
  }

  // The screen after the input, then what a full repaint of the same state shows.
  void ExpectScreenIsCurrent(const char* After, HWND Window = nullptr) {
    TShot Now = THeadless::Screenshot();
    TShot Fresh = Repainted(Window);
    TRect R;
    GetWindowRect(Window ? Window : MainForm->Handle(), &R);
    int Different = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) Different += (Now->Pixel(X, Y) ^ Fresh->Pixel(X, Y)) & 0xFFFFFF ? 1 : 0;
    EXPECT_EQ(Different, 0) << "pixels that a full repaint changes " << After;
  }
};

TEST_F(UserPathTest, ExpandSelectAndRenameShowOnTheScreen) {
  Start();
  TTreeNode* Parent = TAim::CollapsedParent(Tree());
  ASSERT_NE(Parent, nullptr);

  Click(TAim::PlusButton(Parent));
  ASSERT_TRUE(Parent->Expanded());
  TTreeNode* Child = Parent->getFirstChild();
  ASSERT_NE(Child, nullptr);
  EXPECT_TRUE(RowShowsText(*THeadless::Screenshot(), Child)) << "the child rows appear";
  ExpectScreenIsCurrent("after a click on a plus button");

  Click(TAim::RowCentre(Parent));
  Key(VK_DOWN);
  ASSERT_EQ(Tree()->Selected(), Child);
  TShot Shot = THeadless::Screenshot();
  EXPECT_TRUE(RowIsHighlighted(*Shot, Child)) << "the highlight moves down";
  EXPECT_FALSE(RowIsHighlighted(*Shot, Parent));
  ExpectScreenIsCurrent("after Down");

  const auto Before = PixelsOf(*THeadless::Screenshot(), RowOnScreen(Child));
  Rename("Renamed row");
  ASSERT_EQ(Child->Text(), "Renamed row");
  EXPECT_NE(PixelsOf(*THeadless::Screenshot(), RowOnScreen(Child)), Before) << "the new text shows";
  ExpectScreenIsCurrent("after a rename");
}

TEST_F(UserPathTest, TheStatusBarShowsTheSelectedPath) {
  Start();
  TTreeNode* Parent = TAim::CollapsedParent(Tree());
  ASSERT_NE(Parent, nullptr);
  const TRect Bar = ScreenRectOf(MainForm->StatusBar);
  const auto Before = PixelsOf(*THeadless::Screenshot(), Bar);
  Click(TAim::RowCentre(Parent));
  EXPECT_NE(PixelsOf(*THeadless::Screenshot(), Bar), Before);
  ExpectScreenIsCurrent("after a click on a node");
}

// ---- Tree lines as nodes come, go and move ----------------------------------------------------------

class TreeLinesTest : public UserPathTest {
 protected:
  static TzvDBTreeNode* Node(int Key) { return MainForm->DBTreeView->DBTreeNodes()->FindNodeByKey(Key); }
  static void Expand(int Key) {
    Click(TAim::PlusButton(Node(Key)));
    ASSERT_TRUE(Node(Key)->Expanded());
  }
  static void Select(int Key) {
    Click(TAim::RowCentre(Node(Key)));
    ASSERT_TRUE(Node(Key)->Selected());
  }
  // Item's link among Links, shown on a bar or an open menu.
  static void ClickLink(TzvBarItemLinks* Links, TzvBarItem* Item) {
    for (int I = 0; I < Links->Count(); ++I)
      if (Links->Items(I)->Item() == Item && Links->BarControl()) {
        const TRect R = Links->Items(I)->ItemRect();
        Click(Links->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
        return;
      }
    ADD_FAILURE() << "no link shown for " << Item->Caption();
  }
  static void ClickToolbar(TzvBarItem* Item) { ClickLink(MainForm->BarManager->Bars()->Items(1)->ItemLinks(), Item); }
  static void ClickMenu(TzvBarSubItem* Menu, TzvBarItem* Item) {
    ClickLink(MainForm->BarManager->Bars()->Items(0)->ItemLinks(), Menu);
    ClickLink(Menu->ItemLinks(), Item);
  }
  // Drags the node From onto the node To with the left button.
  static void Drag(int From, int To) {
    const TPoint A = TAim::RowCentre(Node(From)), B = TAim::RowCentre(Node(To));
    THeadless::MouseMove(A.X, A.Y);
    THeadless::MouseDown();
    Pump();
    for (int Step = 1; Step <= 4; ++Step) {
      THeadless::MouseMove(A.X + Step * 3, A.Y + Step * 3);
      Pump();
    }
    THeadless::MouseMove(B.X, B.Y + 1);
    Pump();
    THeadless::MouseMove(B.X, B.Y);
    Pump();
    THeadless::MouseUp();
    Settle();
  }
  static std::vector<std::string> ChildTexts(TTreeNode* Parent) {
    std::vector<std::string> Texts;
    for (TTreeNode* N = Parent ? Parent->getFirstChild() : Tree()->Items()->GetFirstNode(); N; N = N->GetNextSibling())
      Texts.push_back(N->Text());
    return Texts;
  }
  static TCustomTreeView* Tree() { return MainForm->DBTreeView; }
};

// A node added, moved or removed redraws the connectors of its siblings: the corner of a last sibling
// becomes a tee and back, and the line beside that sibling's own children goes on or ends.
TEST_F(TreeLinesTest, ConnectorsFollowNodesAddedMovedAndRemoved) {
  struct TCase {
    const char* Name;
    std::function<void()> Prepare;
    std::function<void()> Act;
    int Parent;  // 0: the roots
    std::vector<std::string> Children;
  };
  const TCase Cases[] = {
      {"Add Item right after start", [] {}, [] { ClickToolbar(MainForm->bsAddNode); }, 0,
       {"Projects", "Departments", "Resources", "New Item"}},
      {"Add Child Item under an expanded parent whose last child is open",
       [] {
         Expand(13);
         Expand(21);
         Select(13);
       },
       [] { ClickToolbar(MainForm->bbAddChild); }, 13, {"Engineering", "Sales", "Finance", "Child of Departments"}},
      {"Add Child Item under a collapsed parent", [] { Select(24); }, [] { ClickToolbar(MainForm->bbAddChild); }, 24,
       {"Meeting Rooms", "Laptops", "Software Licenses", "Company Cars", "Child of Resources"}},
      {"Add Child Item as a first child",
       [] {
         Expand(24);
         Select(25);
       },
       [] { ClickToolbar(MainForm->bbAddChild); }, 25, {"Child of Meeting Rooms"}},
      {"Del on a last child",
       [] {
         Expand(24);
         Expand(27);
         Select(30);
       },
       [] { Key(VK_DELETE); }, 24, {"Meeting Rooms", "Laptops", "Software Licenses"}},
      {"Del on the last root", [] { Select(24); }, [] { Key(VK_DELETE); }, 0, {"Projects", "Departments"}},
      {"a last child moved up a level to be the last root",
       [] {
         Expand(24);
         Expand(27);
         Select(30);
       },
       [] { ClickToolbar(MainForm->btnUp); }, 0, {"Projects", "Departments", "Resources", "Company Cars"}},
      {"a last child moved down into its open previous sibling",
       [] {
         Expand(24);
         Expand(27);
         Select(30);
       },
       [] { ClickToolbar(MainForm->btnDown); }, 27, {"Office Suite", "Design Tools", "Company Cars"}},
      {"a last child dragged to be another parent's last child",
       [] {
         ClickMenu(MainForm->siOptions, MainForm->btnAutoDrag);
         Expand(13);
         Expand(21);
         Expand(24);
         Expand(27);
       },
       [] { Drag(30, 13); }, 13, {"Engineering", "Sales", "Finance", "Company Cars"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FreshApplication();
    MakeSampleTable(ExeFolder());
    StartProgram();
    SetMessageDialogResponder([](const TMessageDialogInfo&) { return mrOk; });
    C.Prepare();
    ExpectScreenIsCurrent("before the change");
    C.Act();
    EXPECT_EQ(ChildTexts(C.Parent ? Node(C.Parent) : nullptr), C.Children);
    ExpectScreenIsCurrent("after the change");
  }
}

// ---- Focus rectangles of buttons ------------------------------------------------------------------------

// A button shows its dotted focus rectangle while it has the focus, and no longer once the focus goes to
// another window of the program or the user switches to another program.
TEST_F(UserPathTest, AButtonLosingTheFocusLosesItsFocusRectangle) {
  StartProgram();
  // The Confirm box of Del, its OK focused; the box is answered from inside its own loop.
  std::string Focused;
  HWND Box = nullptr;
  After(20, [&] {
    Box = GetActiveWindow();
    char Text[40] = {};
    GetWindowText(GetFocus(), Text, sizeof Text);
    Focused = Text;
    ExpectScreenIsCurrent("the Confirm box shown", Box);
    THeadless::ActivateOtherApplication();
    Settle();
    ExpectScreenIsCurrent("a switch to another program from the Confirm box", Box);
    THeadless::ActivateWindow(Box);
    Settle();
    ExpectScreenIsCurrent("a switch back to the Confirm box", Box);
    THeadless::KeyPress(VK_ESCAPE);
  });
  Key(VK_DELETE);
  EXPECT_NE(Box, nullptr);
  EXPECT_EQ(Focused, "OK");
  EXPECT_EQ(Tree()->Items()->Count(), 30) << "Esc keeps the node";

  // Find's Close, focused by Tab from the search text; Find stands beside the main window.
  FindForm->SetLeft(MainForm->Left() + MainForm->Width() + 4);
  FindForm->Show();
  Settle();
  Key(VK_TAB);
  ASSERT_TRUE(FindForm->Button1->Focused());
  HWND Find = FindForm->Handle();
  ExpectScreenIsCurrent("Tab to Find's Close", Find);
  Click(TAim::RowCentre(Tree()->Items()->GetFirstNode()->GetNextSibling()));
  ASSERT_EQ(GetActiveWindow(), MainForm->Handle());
  ExpectScreenIsCurrent("a click on the main window", Find);
  THeadless::ActivateWindow(Find);
  Settle();
  ASSERT_TRUE(FindForm->Button1->Focused());
  ExpectScreenIsCurrent("Find activated again", Find);
  THeadless::ActivateOtherApplication();
  Settle();
  ExpectScreenIsCurrent("a switch to another program from Find", Find);
}

// The selected node half shown in the last row: opening the grid scrolls it into view by one row and
// takes the focus away before the tree paints again. The whole row must lose the focused look, the part
// the scroll uncovered and the part it moved alike.
TEST_F(UserPathTest, ARowScrolledIntoViewAsTheFocusLeavesShowsUnfocused) {
  StartProgram();
  TCustomTreeView* T = Tree();
  TRect C;
  GetClientRect(T->Handle(), &C);
  Click(TAim::RowCentre(T->Items()->GetFirstNode()));
  for (bool More = true; More;) {
    More = false;
    for (TTreeNode* N = T->TopItem(); N && N->DisplayRect(true).Bottom <= C.Bottom; N = N->GetNextVisible())
      if (N->HasChildren() && !N->Expanded()) {
        Click(TAim::PlusButton(N));
        More = true;
        break;
      }
  }
  Key(VK_END);
  TRect Frame;
  GetWindowRect(T->Handle(), &Frame);
  Click({Frame.Right - 10, T->ClientToScreen({0, 8}).Y});  // the scroll bar's up arrow
  TTreeNode* Selected = T->Selected();
  ASSERT_NE(Selected, nullptr);
  const TRect Row = Selected->DisplayRect(true);
  ASSERT_TRUE(Row.Top < C.Bottom && Row.Bottom > C.Bottom) << "the selected row half shown";

  TzvBarItemLinks* Links = MainForm->BarManager->Bars()->Items(1)->ItemLinks();
  for (int I = 0; I < Links->Count(); ++I)
    if (Links->Items(I)->Item() == MainForm->btnGrid) {
      const TRect R = Links->Items(I)->ItemRect();
      Click(Links->Items(I)->Links()->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
    }
  ASSERT_EQ(GetActiveWindow(), GridForm->Handle());
  ASSERT_LE(Selected->DisplayRect(true).Bottom, C.Bottom) << "the selected row scrolled into view";
  ExpectScreenIsCurrent("the grid opened over a half-shown selection");
}

// ---- The label editor on a table that cannot be written ---------------------------------------------

class ReadOnlyLabelTest : public UserPathTest {
 protected:
  // The program started on a Data.db whose file is read-only. The file's mode decides, also for root.
  void StartReadOnly() {
    FreshApplication();
    std::filesystem::remove(ExeFolder() + "Data.db");
    MakeSampleTable(ExeFolder());
    std::filesystem::permissions(ExeFolder() + "Data.db", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::group_read |
                                                              std::filesystem::perms::others_read);
    Start();
    Settle();
  }
  // The whole row of a node on the screen, so that a shorter or longer text shows too.
  static TRect RowArea(TTreeNode* Node) {
    TRect R = Node->DisplayRect(false);
    const TPoint P = Node->TreeView()->ClientToScreen({0, 0});
    OffsetRect(&R, P.X, P.Y);
    return R;
  }
  static std::string WindowTextOf(HWND Wnd) {
    char Text[300] = {};
    GetWindowText(Wnd, Text, sizeof Text);
    return Text;
  }
  // The editor on the screen but for the column of its caret, which blinks on the clock.
  static std::vector<DWORD> EditorPixels(HWND Edit) {
    TRect R;
    GetWindowRect(Edit, &R);
    TPoint Caret{};
    GetCaretPos(&Caret);
    ClientToScreen(Edit, &Caret);
    const TShot Shot = THeadless::Screenshot();
    std::vector<DWORD> V;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X)
        if (X < Caret.X - 1 || X > Caret.X + 1) V.push_back(Shot->Pixel(X, Y) & 0xFFFFFF);
    return V;
  }
  static int Differing(const std::vector<DWORD>& A, const std::vector<DWORD>& B) {
    if (A.size() != B.size()) return -1;
    int N = 0;
    for (std::size_t I = 0; I < A.size(); ++I) N += A[I] != B[I];
    return N;
  }
  // The item's text as the tree's window gives it out.
  static std::string ItemText(TTreeNode* Node) {
    char Text[300] = {};
    TVITEM Item{};
    Item.mask = TVIF_HANDLE | TVIF_TEXT;
    Item.hItem = Node->ItemId();
    Item.pszText = Text;
    Item.cchTextMax = sizeof Text;
    SendMessage(Node->TreeView()->Handle(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&Item));
    return Text;
  }
};

// F2 and a second click on the selected node both open the editor. No character changes its text,
// Backspace, cut and paste included; Delete, a key and no character, still does. However the edit ends,
// by Enter, Esc or a click elsewhere, the node, the screen and the record stay as they were.
TEST_F(ReadOnlyLabelTest, EndingAnEditLeavesNodeScreenAndRecordAsTheyWere) {
  enum class TOpen { F2, ClickAgain };
  enum class TEnd { Enter, Esc, ClickElsewhere };
  struct TCase {
    const char* Name;
    TOpen Open;
    std::function<void()> Keys;
    bool EditorKeepsText;  // the editor shows what it opened with
    TEnd End;
    bool Copies = false;  // the clipboard then holds the text
  };
  const auto Delete = [] { Key(VK_DELETE); };
  const auto Backspace = [] { Key(VK_BACK); };
  const auto Cut = [] { Key('X', THeadless::Ctrl); };
  const auto Paste = [] {
    Clipboard()->SetAsText("Pasted");
    Key('V', THeadless::Ctrl);
  };
  const auto Copy = [] {
    Clipboard()->SetAsText("Other");
    Key('C', THeadless::Ctrl);
  };
  const auto Letter = [] {
    THeadless::TypeText("x");
    Settle();
  };
  const TCase Cases[] = {
      {"F2, Delete, Enter", TOpen::F2, Delete, false, TEnd::Enter},
      {"click again, Delete, Enter", TOpen::ClickAgain, Delete, false, TEnd::Enter},
      {"click again, Delete, click elsewhere", TOpen::ClickAgain, Delete, false, TEnd::ClickElsewhere},
      {"F2, Delete, Esc", TOpen::F2, Delete, false, TEnd::Esc},
      {"F2, Backspace, click elsewhere", TOpen::F2, Backspace, true, TEnd::ClickElsewhere},
      {"click again, Backspace, Esc", TOpen::ClickAgain, Backspace, true, TEnd::Esc},
      {"click again, Ctrl+X, Enter", TOpen::ClickAgain, Cut, true, TEnd::Enter},
      {"F2, Ctrl+X, Esc", TOpen::F2, Cut, true, TEnd::Esc},
      {"F2, Ctrl+V, Enter", TOpen::F2, Paste, true, TEnd::Enter},
      {"click again, Ctrl+V, Esc", TOpen::ClickAgain, Paste, true, TEnd::Esc},
      {"F2, Ctrl+C, Enter", TOpen::F2, Copy, true, TEnd::Enter, true},
      {"F2, a letter, Enter", TOpen::F2, Letter, true, TEnd::Enter},
      {"click again, a letter, click elsewhere", TOpen::ClickAgain, Letter, true, TEnd::ClickElsewhere},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    StartReadOnly();
    ASSERT_FALSE(MainForm->T1->CanModify());
    TTreeNode* Node = Tree()->Selected();
    ASSERT_NE(Node, nullptr);
    ASSERT_EQ(GetFocus(), Tree()->Handle());
    const std::string Text = Node->Text();
    const TRecords Records = DataRecords();
    const auto Row = PixelsOf(*THeadless::Screenshot(), RowArea(Node));
    THeadless::ClearSounds();

    if (C.Open == TOpen::F2)
      Key(VK_F2);
    else
      Click(TAim::RowCentre(Node));
    ASSERT_TRUE(Tree()->IsEditing()) << "the editor opens";
    HWND Edit = TreeView_GetEditControl(Tree()->Handle());
    EXPECT_EQ(WindowTextOf(Edit), Text);
    const auto Opened = EditorPixels(Edit);
    C.Keys();
    ASSERT_TRUE(Tree()->IsEditing());
    if (C.EditorKeepsText) {
      EXPECT_EQ(WindowTextOf(Edit), Text) << "the characters are dropped";
      EXPECT_EQ(Differing(EditorPixels(Edit), Opened), 0) << "pixels of the editor that differ from when it opened";
    }
    if (C.Copies) {
      EXPECT_EQ(Clipboard()->AsText(), Text);
    }
    switch (C.End) {
      case TEnd::Enter: Key(VK_RETURN); break;
      case TEnd::Esc: Key(VK_ESCAPE); break;
      case TEnd::ClickElsewhere:
        Click(Tree()->ClientToScreen({Tree()->ClientWidth() - 10, Tree()->ClientHeight() - 10}));
        break;
    }

    ASSERT_FALSE(Tree()->IsEditing());
    EXPECT_EQ(Tree()->Selected(), Node);
    EXPECT_EQ(Node->Text(), Text);
    EXPECT_EQ(ItemText(Node), Text);
    EXPECT_EQ(Differing(PixelsOf(*THeadless::Screenshot(), RowArea(Node)), Row), 0)
        << "pixels of the node's row that differ from before the edit";
    ExpectScreenIsCurrent(C.Name);
    EXPECT_EQ(DataRecords(), Records);
    EXPECT_EQ(MainForm->T1->State(), dsBrowse);
    EXPECT_EQ(THeadless::Sounds(), std::vector<std::string>{});
  }
}

// ---- The same steps on the X11 backend under Xvfb ------------------------------------------------------

TEST(UserPathX11, MatchesHeadlessUnderXvfb) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed: the X11 user path test is skipped";
  const TXvfbRun Run = RunSelfUnderXvfb("1024x768x24", "UserPathX11Child.*");
  EXPECT_EQ(Run.Exit, 0) << Run.Output;
  EXPECT_NE(Run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << Run.Output;
}

class UserPathX11Child : public UserPathTest {
 protected:
  struct TStep {
    const char* Name;
    std::function<void()> Headless;
    std::function<void()> Real;
  };

  // Runs the queue in real time until Done or the deadline.
  template <class F>
  static bool RunUntil(F Done, int Ms = 5000) {
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done()) {
      if (std::chrono::steady_clock::now() > Until) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      Pump();
    }
    return true;
  }
  // Lets the program take what the X server delivers and present what it painted.
  static void Idle(int Ms = 300) { RunUntil([] { return false; }, Ms); }
};

TEST_F(UserPathX11Child, ExpandSelectAndRename) {
  if (!std::getenv("ZV_X11_CHILD")) GTEST_SKIP() << "runs only under xvfb-run, started by UserPathX11.MatchesHeadlessUnderXvfb";
  TTreeNode* Parent = nullptr;
  std::unique_ptr<TXInput> X;
  auto XClick = [&](TPoint P) {
    // Past the double-click time, so clicks of different steps never pair.
    Idle(int(GetDoubleClickTime()) + 50);
    X->Click(P);
    Idle();
  };
  auto XKey = [&](const char* Name, bool Ctrl = false) {
    X->Key(Name, Ctrl);
    Idle();
  };
  std::vector<TStep> Steps = {
      {"a click on a plus button", [&] { Click(TAim::PlusButton(Parent)); }, [&] { XClick(TAim::PlusButton(Parent)); }},
      {"a click on the node", [&] { Click(TAim::RowCentre(Parent)); }, [&] { XClick(TAim::RowCentre(Parent)); }},
      {"Down", [&] { Key(VK_DOWN); }, [&] { XKey("Down"); }},
      {"a rename",
       [&] { Rename("Renamed row"); },
       [&] {
         XKey("F2");
         XKey("a", true);
         X->Type("Renamed row");
         Idle();
         XKey("Return");
       }},
  };

  // Headless first: after each step, what the whole window repainted shows.
  Start();
  Parent = TAim::CollapsedParent(Tree());
  ASSERT_NE(Parent, nullptr);
  std::vector<std::vector<DWORD>> Expected;
  for (auto& S : Steps) {
    S.Headless();
    Expected.push_back(PixelsOf(*Repainted(), ScreenRectOf(MainForm)));
  }
  FreshApplication();
  MakeSampleTable(ExeFolder());

  ASSERT_TRUE(UseX11Backend(nullptr));
  THeadless::Reset();
  X = std::make_unique<TXInput>();
  ASSERT_TRUE(X->Opened());
  Start();
  Idle(500);
  Parent = TAim::CollapsedParent(Tree());
  ASSERT_NE(Parent, nullptr);
  for (std::size_t I = 0; I < Steps.size(); ++I) {
    Steps[I].Real();
    const auto Got = X->Pixels(ScreenRectOf(MainForm));
    ASSERT_EQ(Got.size(), Expected[I].size());
    int Different = 0;
    for (std::size_t P = 0; P < Got.size(); ++P) Different += Got[P] != Expected[I][P];
    EXPECT_EQ(Different, 0) << "pixels that differ between X11 and headless after " << Steps[I].Name;
  }
  EXPECT_EQ(Parent->getFirstChild()->Text(), "Renamed row");
  X.reset();
  FreshApplication();
  THeadless::Reset();
  UseHeadlessBackend();
}

}  // namespace
