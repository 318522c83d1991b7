// Incremental search typed into a tree list, and rows copied as text.

#include "InputFixture.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win/System.h"

// Six roots whose column 1 holds "#" before the name, so a search in that column must type "#"
// first; kiwi under cherry is the one child row and is hidden whenever cherry is collapsed.
class InputSearchTest : public InputTest {
 public:
  void SetUp() override {
    InputTest::SetUp();
    MakeInput(0, {80, 80}, 250, 200);
    for (const char* Name : {"apple", "apricot", "banana", "berry", "cherry", "Äpfel"}) {
      auto* Node = In->Add();
      Node->SetStrings(0, Name);
      Node->SetStrings(1, std::string("#") + Name);
    }
    Named("cherry")->AddChild()->SetStrings(0, "kiwi");
    // Multi-select is on, so the per-step check that the selection equals the focused row shows a
    // search selects only the row it finds.
    In->SetTLOptions(tloEditing | tloMultiSelect);
    In->SetTLOptionsEx(DefaultTLOptionsEx | tlxAutoSearch);
    Start();
  }
  // Resets every case to the same start: cherry collapsed, no search text, apple focused and
  // selected, and queued messages processed before any key is typed.
  void Start() {
    Named("cherry")->Collapse(true);
    In->EndSearch();
    In->SetFocusedNode(In->GetFirstNode(), 0, true);
    In->SetFocus();
    Pump();
  }
};

TEST_F(InputSearchTest, TypedKeysFindRows) {
  // One action and what must hold after it: the focused row's name and the search text; the
  // selection must be exactly the focused row.
  struct Step {
    std::function<void(InputSearchTest*)> Act;
    const char* Focused;
    const char* Text;
  };
  // Type delivers text as keystrokes and pumps afterwards; Press sends one key with optional
  // modifiers through Key.
  auto Type = [](const char* S) { return [S](InputSearchTest* T) { THeadless::TypeText(S); T->Pump(); }; };
  auto Press = [](UINT K, UINT M = 0) { return [K, M](InputSearchTest* T) { T->Key(K, M); }; };
  struct Case {
    const char* Name;
    bool AutoExpand;
    std::vector<Step> Steps;
  };
  // Traces: "ap" then "z" matches nothing, so the text stays "ap" on apple; "b" finds banana,
  // ctrl+enter berry, then wraps to banana as no third row starts with b; shift+enter from apple
  // wraps back to apricot, the last "a" row; "BER" matches "berry" ignoring ASCII case, while a
  // small umlaut does not match the capital one and leaves the text empty on apple.
  const Case Cases[] = {
      {"letters narrow the match", true,
       {{Type("a"), "apple", "a"}, {Type("p"), "apple", "ap"}, {Type("r"), "apricot", "apr"}}},
      {"a letter matching nothing is refused", true,
       {{Type("ap"), "apple", "ap"}, {Type("z"), "apple", "ap"}, {Press(VK_BACK), "apple", "a"}}},
      {"ctrl+enter goes to the next match and wraps", true,
       {{Type("b"), "banana", "b"}, {Press(VK_RETURN, Ctrl), "berry", "b"}, {Press(VK_RETURN, Ctrl), "banana", "b"}}},
      {"shift+enter goes back and wraps", true,
       {{Type("a"), "apple", "a"}, {Press(VK_RETURN, Shift), "apricot", "a"}, {Press(VK_RETURN, Shift), "apple", "a"}}},
      {"delete empties the text", true, {{Type("ba"), "banana", "ba"}, {Press(VK_DELETE), "banana", ""}}},
      {"a match under a collapsed row", true, {{Type("ki"), "kiwi", "ki"}}},
      {"only shown rows without expanding", false, {{Type("k"), "apple", ""}}},
      {"the case of ASCII letters only", true, {{Type("BER"), "berry", "BER"}}},
      {"a capital umlaut finds its word", true, {{Type("Äp"), "Äpfel", "Äp"}, {Press(VK_BACK), "Äpfel", "Ä"}}},
      {"a small umlaut does not", true, {{Type("ä"), "apple", ""}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Auto-expand is set before Start so the reset search already runs under the case's setting.
    In->SetAutoExpandOnSearch(C.AutoExpand);
    Start();
    int StepNo = 0;
    for (const Step& S : C.Steps) {
      SCOPED_TRACE(++StepNo);
      S.Act(this);
      // Searching stays true even after Delete or a refused letter leaves the text short or empty.
      EXPECT_TRUE(In->Searching());
      EXPECT_EQ(FocusedName(), S.Focused);
      EXPECT_EQ(In->SearchText(), S.Text);
      EXPECT_EQ(Selected(), S.Focused);
    }
    // Start collapses cherry before every case, so kiwi is visible at the end only when the
    // collapsed-row case's search expanded its parent.
    EXPECT_EQ(In->IsNodeVisible(Named("kiwi")), std::string(C.Name) == "a match under a collapsed row");
  }
  // Errors gathers every error reported while the cases ran; none is expected.
  EXPECT_TRUE(Errors.empty());
}

// "ch" matches cherry in column 0; the right arrow moves the search to column 1 and the text
// restarts, so "#b" is matched against the "#" strings alone and lands on banana.
TEST_F(InputSearchTest, AColumnChangeRestartsTheText) {
  THeadless::TypeText("ch");
  Pump();
  EXPECT_EQ(FocusedName(), "cherry");
  Key(VK_RIGHT);
  THeadless::TypeText("#b");
  Pump();
  EXPECT_EQ(In->SearchColumn(), 1);
  EXPECT_EQ(In->SearchText(), "#b");
  EXPECT_EQ(FocusedName(), "banana");
}

TEST_F(InputSearchTest, EscapeTakesTheMatchOffTheScreen) {
  In->SetAutoSearchColor(clRed);
  In->SetAutoSearchTextColor(clWhite);
  // Takes a screenshot and scans every pixel of the focused row's column-0 cell for the pure red
  // set as the match colour.
  auto RedInRow = [&] {
    Shot = THeadless::Screenshot();
    TRect R;
    In->GetCellRect(In->FocusedNode(), 0, R);
    for (int X = R.Left; X < R.Right; ++X)
      for (int Y = R.Top; Y < R.Bottom; ++Y)
        if (Px(X, Y) == RGB(255, 0, 0)) return true;
    return false;
  };
  // "be" matches berry, whose matched text is then drawn on red.
  THeadless::TypeText("be");
  Pump();
  EXPECT_TRUE(RedInRow());
  // Keeps an image of the highlighted match for inspection.
  THeadless::SaveScreenshot("treelist_search_match.png");
  // Escape ends the search and the red goes with it, while focus stays on the row that was found.
  Key(VK_ESCAPE);
  EXPECT_FALSE(In->Searching());
  EXPECT_FALSE(RedInRow());
  EXPECT_EQ(FocusedName(), "berry");
}

TEST_F(InputSearchTest, ASearchWithoutAMatchEndsFromAHiddenFocusedNode) {
  In->SetAutoExpandOnSearch(false);
  // The focused node lies under a collapsed parent: it is not on the walk, which still ends.
  In->SetFocusedNode(Named("kiwi"), 0, false);
  ASSERT_FALSE(In->IsNodeVisible(Named("kiwi")));
  // Each of the three modes must give up on text no row holds and still find berry from the hidden
  // start.
  for (int Mode : {0, 1, 2}) {
    SCOPED_TRACE(Mode);
    TzvTreeListNode* Found = nullptr;
    EXPECT_FALSE(In->FindNodeByText(0, "zzz", Mode, Found));
    EXPECT_TRUE(In->FindNodeByText(0, "ber", Mode, Found));
    EXPECT_EQ(Found, Named("berry"));
  }
}

// ---- copying ----

class InputCopyTest : public InputTest {
 public:
  void SetUp() override {
    InputTest::SetUp();
    // Captions become the first copied line; with r1's children deleted the rows copied and saved
    // below have no children.
    MakeInput(6, {80, 80}, 250, 200);
    In->Captions = {{0, "Name"}, {1, "Code"}};
    Named("r1")->DeleteChildren();
  }
};

// Each copied line holds every column's text followed by a tab; the header line ends in an extra
// "\r" before "\r\n". Rows come out in tree order, not selection order: r3 then r1 selected gives
// r1 first.
TEST_F(InputCopyTest, TheClipboardGetsTabSeparatedLines) {
  struct Case {
    const char* Name;
    TzvTreeListOptions Options;
    std::vector<const char*> Select;  // in this order
    bool Group;                        // r2 a group row
    UINT Key, Modifiers;
    const char* Text;
  };
  const TzvTreeListOptions Multi = tloEditing | tloMultiSelect;
  const Case Cases[] = {
      {"two rows selected in reverse order, ctrl+c", Multi, {"r3", "r1"}, false, 'C', Ctrl,
       "Name\tCode\t\r\r\nr1\tx1\t\r\nr3\tx3\t\r\n"},
      {"ctrl+insert", Multi, {"r3", "r1"}, false, VK_INSERT, Ctrl, "Name\tCode\t\r\r\nr1\tx1\t\r\nr3\tx3\t\r\n"},
      {"a group row holds its first column alone", Multi, {"r2", "r4"}, true, 'C', Ctrl,
       "Name\tCode\t\r\r\nr2\r\nr4\tx4\t\r\n"},
      {"single selection copies the focused row", tloEditing, {"r5"}, false, 'C', Ctrl,
       "Name\tCode\t\r\r\nr5\tx5\t\r\n"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    In->SetTLOptions(C.Options);
    // Groups is cleared each case so r2 is a group row only in the case that asks for it.
    In->Groups.clear();
    if (C.Group) In->Groups.insert(Named("r2"));
    In->ClearSelection();
    // Each node is focused and then selected; with single selection only the last focused node,
    // r5, is copied.
    for (const char* N : C.Select) {
      In->SetFocusedNode(Named(N), 0, true);
      Named(N)->SetSelected(true);
    }
    In->SetFocus();
    Pump();
    // Ctrl+C and Ctrl+Insert must give the same text.
    Key(C.Key, C.Modifiers);
    EXPECT_EQ(Clipboard()->AsText(), C.Text);
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(InputCopyTest, AClipboardHeldOpenElsewhereReportsItsError) {
  Named("r2")->SetSelected(true);
  Clipboard()->SetAsText("before");
  // Another window holds the clipboard open, so the copy cannot write to it.
  ASSERT_TRUE(OpenClipboard(Other->Handle()));
  Key('C', Ctrl);
  // Closed before the check because reading the text back needs the clipboard too.
  CloseClipboard();
  // The failed copy is reported as exactly one error and the earlier clipboard text is left
  // untouched.
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Clipboard()->AsText(), "before");
}

TEST_F(InputCopyTest, SaveAllExportsOnlyShownRows) {
  TStringList* Lines = New<TStringList>();
  In->SaveAllToStrings(Lines);
  // Seven lines for the fixture's tree: the caption line plus one per exported row.
  EXPECT_EQ(Lines->Count(), 7);
  // A single collapsed root: the header and its own line.
  In->ClearNodes();
  auto* Root = In->Add();
  Root->SetStrings(0, "root");
  Root->AddChild()->SetStrings(0, "hidden");
  Lines->Clear();
  In->SaveAllToStrings(Lines);
  // The collapsed child is not exported, and the root's empty Code column still gets its tab:
  // "root\t\t".
  EXPECT_EQ(Lines->Text(), "Name\tCode\t\r\r\nroot\t\t\r\n");
  Lines->Free();
}
