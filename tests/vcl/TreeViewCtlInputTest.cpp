// The tree-view control under the mouse and the keyboard: navigation keys, incremental search, clicks,
// double clicks, drags, right clicks, hit testing, label editing and tooltips.

#include "TreeViewCtlTestFixture.h"
#include "platform/vcl/native/EditCtl.h"

namespace {

// Fixture for the input tests. Each test starts with the sample tree, A expanded, the focus on the
// tree and an empty log, so every expectation sees only what the test itself causes.
class TreeViewInputTest : public TreeViewTest {
 protected:
  void SetUp() override {
    TreeViewTest::SetUp();
    AddSample();
    TreeView_Expand(Tree, Item("A"), TVE_EXPAND);  // rows: A A1 A2 B C
    SetFocus(Tree);
    // Pending messages are handled before the log is cleared, so notifications caused by the setup
    // focus change are dropped rather than leaking into a test's first expectation.
    THeadless::ProcessMessages();
    ClearLog();
  }
  // Each input helper drains the message queue after sending input, so the control's notifications
  // are already in the log when the test reads it.
  void Key(UINT Vk) {
    THeadless::KeyPress(Vk);
    THeadless::ProcessMessages();
  }
  void Type(const std::string& Text) {
    THeadless::TypeText(Text);
    THeadless::ProcessMessages();
  }
  void Click(TPoint P, UINT Button = VK_LBUTTON) {
    THeadless::Click(P.X, P.Y, Button);
    THeadless::ProcessMessages();
  }
  // Lists which of A, A2 and B are expanded, always in that order and separated by single spaces.
  // For example, A and B expanded give "A B", and nothing expanded gives "".
  std::string ExpandedSet() {
    std::string S;
    for (const char* N : {"A", "A2", "B"})
      if (Expanded(Item(N))) S += std::string(S.empty() ? "" : " ") + N;
    return S;
  }
};

// One row of the navigation table: the item selected before the key, the key, the item expected to
// be selected after it, and the expected ExpandedSet.
struct TTreeKeyCase {
  const char* From;
  UINT Key;
  const char* To;
  const char* ExpandedAfter;  // of A, A2, B
};

TEST_F(TreeViewInputTest, NavigationKeys) {
  // Some rows to read the table by. Left on the collapsed child A2 moves to its parent A. Left on
  // the expanded A collapses it and keeps A selected. Right on the expanded A steps to A1. Right
  // on the collapsed A2 expands it. Up at the first row and Down at the last row keep the
  // selection. VK_MULTIPLY on A expands its subtree, which adds A2 to the set.
  const TTreeKeyCase Cases[] = {
      {"A1", VK_DOWN, "A2", "A"},       {"A2", VK_DOWN, "B", "A"},         {"A1", VK_UP, "A", "A"},
      {"A", VK_UP, "A", "A"},           {"C", VK_DOWN, "C", "A"},          {"B", VK_HOME, "A", "A"},
      {"A", VK_END, "C", "A"},          {"A", VK_NEXT, "C", "A"},          {"C", VK_PRIOR, "A", "A"},
      {"A2", VK_LEFT, "A", "A"},        {"A", VK_LEFT, "A", ""},           {"A2", VK_RIGHT, "A2", "A A2"},
      {"A", VK_RIGHT, "A1", "A"},       {"C", VK_RIGHT, "C", "A"},         {"B", VK_ADD, "B", "A B"},
      {"A", VK_SUBTRACT, "A", ""},      {"A", VK_MULTIPLY, "A", "A A2"},   {"C", VK_LEFT, "C", "A"},
  };
  for (const TTreeKeyCase& C : Cases) {
    // The trace names the start item and the numeric key code, so a failing row can be found in
    // the table.
    SCOPED_TRACE(std::string(C.From) + " key " + std::to_string(C.Key));
    // Every case starts from the same expansion (A open, A2 and B closed), so no case depends on
    // what an earlier key changed.
    TreeView_Expand(Tree, Item("A2"), TVE_COLLAPSE);
    TreeView_Expand(Tree, Item("B"), TVE_COLLAPSE);
    TreeView_Expand(Tree, Item("A"), TVE_EXPAND);
    TreeView_SelectItem(Tree, Item(C.From));
    Key(C.Key);
    EXPECT_EQ(Name(Selected()), C.To);
    EXPECT_EQ(ExpandedSet(), C.ExpandedAfter);
  }
}

TEST_F(TreeViewInputTest, KeysNotifyInOrder) {
  TreeView_SelectItem(Tree, Item("A1"));
  ClearLog();
  Key(VK_DOWN);
  // The log shows virtual-key codes as numbers, for example 40 for VK_DOWN. The key notification
  // comes before both selection notifications, and both carry the "key" cause.
  EXPECT_EQ(Logged(), "KEYDOWN 40, SELCHANGING A1>A2 key, SELCHANGED A1>A2 key");
  ClearLog();
  Key(VK_RIGHT);  // expanding by key always asks
  EXPECT_EQ(Logged(), "KEYDOWN 39, EXPANDING A2 expand, EXPANDED A2 expand");
  ClearLog();
  Key(VK_SUBTRACT);
  Key(VK_ADD);
  // VK_SUBTRACT (109) collapses A2 and VK_ADD (107) expands it again. Each key gives its own
  // KEYDOWN followed by an EXPANDING/EXPANDED pair.
  EXPECT_EQ(Logged(), "KEYDOWN 109, EXPANDING A2 collapse, EXPANDED A2 collapse, KEYDOWN 107, EXPANDING A2 expand, "
                      "EXPANDED A2 expand");
  ClearLog();
  TreeView_SelectItem(Tree, Item("A2a"));
  ClearLog();
  Key(VK_SUBTRACT);  // nothing to collapse
  EXPECT_EQ(Logged(), "KEYDOWN 109");
  ClearLog();
  Key(VK_RETURN);
  // Enter reports RETURN after its KEYDOWN and changes neither the selection nor any expansion.
  EXPECT_EQ(Logged(), "KEYDOWN 13, RETURN");
}

TEST_F(TreeViewInputTest, UserCollapseMovesTheSelectionWithNotifications) {
  TreeView_SelectItem(Tree, Item("A1"));
  ClearLog();
  const TPoint P = LabelPoint(Item("A"));
  THeadless::DoubleClick(P.X, P.Y);
  THeadless::ProcessMessages();
  // The first click of the double click selects A, moving the selection from A1 with the "mouse"
  // cause. The DBLCLK then toggles the already expanded A closed.
  EXPECT_EQ(Logged(),
            "CLICK, SELCHANGING A1>A mouse, SELCHANGED A1>A mouse, DBLCLK, EXPANDING A collapse, EXPANDED A collapse");
  EXPECT_FALSE(Expanded(Item("A")));
  // With the selection inside, the user's collapse moves it with notifications first.
  TreeView_Expand(Tree, Item("A"), TVE_EXPAND);
  TreeView_SelectItem(Tree, Item("A1"));
  TreeView_SelectItem(Tree, Item("A"));
  TreeView_SelectItem(Tree, Item("A2"));
  ClearLog();
  TRect R;
  TreeView_GetItemRect(Tree, Item("A"), &R, FALSE);
  // Half the indent from the left lies in A's button, and 8 pixels below the row's top is mid-row
  // for the 16-pixel rows.
  Click(Screen(TreeView_GetIndent(Tree) / 2, R.Top + 8));
  // In this order the collapse is announced first, then the selection is moved out of the closing
  // subtree from A2 to A with the "unknown" cause, then the collapse completes. The CLICK comes
  // last.
  EXPECT_EQ(Logged(), "EXPANDING A collapse, SELCHANGING A2>A unknown, SELCHANGED A2>A unknown, EXPANDED A collapse, CLICK");
}

TEST_F(TreeViewInputTest, IncrementalSearchWithTimeout) {
  // The tree is recreated without the sample, holding five root items whose first letters repeat.
  Create(TVS_HASBUTTONS);
  for (const char* N : {"apple", "apricot", "banana", "Blueberry", "cherry"}) Add(TVI_ROOT, N);
  SetFocus(Tree);
  TreeView_SelectItem(Tree, Item("apple"));
  // From apple, the first item starting with "b" is banana.
  Type("b");
  EXPECT_EQ(Name(Selected()), "banana");
  Type("l");  // "bl", case-insensitive
  EXPECT_EQ(Name(Selected()), "Blueberry");
  // Waiting 1.5 seconds lets the typed prefix expire, so the next letter begins a new search.
  THeadless::RunFor(1500);
  Type("a");  // a fresh search: the next item starting with "a", from the top again
  EXPECT_EQ(Name(Selected()), "apple");
  Type("a");  // the same letter again steps on
  EXPECT_EQ(Name(Selected()), "apricot");
  Type("p");  // "aap" matches nothing
  EXPECT_EQ(Name(Selected()), "apricot");
  THeadless::RunFor(1500);
  Type(" ");
  EXPECT_EQ(Name(Selected()), "apricot") << "space alone does not search";
  // A key the parent takes in TVN_KEYDOWN stays out of the search.
  Answer = [](NMHDR* H) -> LRESULT { return H->code == TVN_KEYDOWN; };
  // The wait ensures that "c" would start a fresh search if the control saw it.
  THeadless::RunFor(1500);
  Type("c");
  EXPECT_EQ(Name(Selected()), "apricot");
  Answer = nullptr;
  // With the handler gone, the same letter searches normally and finds cherry.
  Type("c");
  EXPECT_EQ(Name(Selected()), "cherry");
}

TEST_F(TreeViewInputTest, ClickSelectsAfterNMClick) {
  Click(LabelPoint(Item("B")));
  // With nothing selected before, the change reads "->B". NM_CLICK is sent before the selection
  // moves.
  EXPECT_EQ(Logged(), "CLICK, SELCHANGING ->B mouse, SELCHANGED ->B mouse");
  ClearLog();
  // A nonzero answer to NM_CLICK marks the click as handled. The test expects the selection to
  // stay on B.
  Answer = [](NMHDR* H) -> LRESULT { return H->code == NM_CLICK; };
  Click(LabelPoint(Item("C")));
  EXPECT_EQ(Logged(), "CLICK");
  EXPECT_EQ(Name(Selected()), "B") << "a handled click selects nothing";
  Answer = nullptr;
  ClearLog();
  // The button toggles at once and selects nothing.
  TRect R;
  TreeView_GetItemRect(Tree, Item("B"), &R, FALSE);
  // This is the same button point as in the collapse test, now on B's row. The expansion is
  // reported before CLICK.
  Click(Screen(TreeView_GetIndent(Tree) / 2, R.Top + 8));
  EXPECT_EQ(Logged(), "EXPANDING B expand, EXPANDED B expand, CLICK");
  EXPECT_TRUE(Expanded(Item("B")));
  ClearLog();
  // Below the last item nothing is hit.
  Click(Screen(30, 150));
  EXPECT_EQ(Logged(), "CLICK");
}

TEST_F(TreeViewInputTest, DoubleClickTogglesUnlessHandled) {
  const TPoint P = LabelPoint(Item("B"));
  THeadless::DoubleClick(P.X, P.Y);
  THeadless::ProcessMessages();
  EXPECT_EQ(Logged(),
            "CLICK, SELCHANGING ->B mouse, SELCHANGED ->B mouse, DBLCLK, EXPANDING B expand, EXPANDED B expand");
  ClearLog();
  Answer = [](NMHDR* H) -> LRESULT { return H->code == NM_DBLCLK; };
  // The pause keeps the next two clicks from being counted together with the earlier ones.
  THeadless::RunFor(1000);
  THeadless::DoubleClick(P.X, P.Y);
  THeadless::ProcessMessages();
  // B is already selected, so the first click changes no selection. The handled NM_DBLCLK
  // suppresses the toggle, so B stays expanded from the first double click.
  EXPECT_EQ(Logged(), "CLICK, DBLCLK");
  EXPECT_TRUE(Expanded(Item("B")));
}

TEST_F(TreeViewInputTest, DragStartsBeyondTheDragDistance) {
  const TPoint P = LabelPoint(Item("C"));
  // SM_CXDRAG is the system's horizontal drag threshold. A move of exactly Far pixels stays inside
  // it, and one more pixel leaves it.
  const int Far = GetSystemMetrics(SM_CXDRAG);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(P.X + Far, P.Y);
  THeadless::ProcessMessages();
  EXPECT_EQ(Logged(), "") << "still inside the drag distance";
  THeadless::MouseMove(P.X + Far + 1, P.Y);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  EXPECT_EQ(Logged(), "BEGINDRAG C") << "a drag neither clicks nor selects";
  // Nothing was selected in the setup, and the drag left it that way.
  EXPECT_EQ(Selected(), nullptr);

  ClearLog();
  THeadless::RunFor(1000);  // no double click
  // With TVS_DISABLEDRAGDROP the same gesture, even at three times the distance, ends as an
  // ordinary click that selects C.
  SetWindowLong(Tree, GWL_STYLE, GetWindowLong(Tree, GWL_STYLE) | TVS_DISABLEDRAGDROP);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(P.X + 3 * Far, P.Y);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  EXPECT_EQ(Logged(), "CLICK, SELCHANGING ->C mouse, SELCHANGED ->C mouse");

  ClearLog();
  THeadless::RunFor(1000);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown(VK_RBUTTON);
  // The style is cleared after the right button goes down but before its messages are handled. The
  // expected BEGINRDRAG shows that the style in force when the control processes the input is the
  // one that counts.
  SetWindowLong(Tree, GWL_STYLE, GetWindowLong(Tree, GWL_STYLE) & ~TVS_DISABLEDRAGDROP);
  THeadless::ProcessMessages();
  THeadless::MouseMove(P.X, P.Y + 3 * Far);
  THeadless::MouseUp(VK_RBUTTON);
  THeadless::ProcessMessages();
  EXPECT_EQ(Logged(), "BEGINRDRAG C");
  // The right drag leaves no drop highlight behind.
  EXPECT_EQ(TreeView_GetDropHilight(Tree), nullptr);
}

TEST_F(TreeViewInputTest, RightClickHighlightsAndSelectsOnlyWhenAsked) {
  TreeView_SelectItem(Tree, Item("A"));
  ClearLog();
  const TPoint P = LabelPoint(Item("C"));
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown(VK_RBUTTON);
  THeadless::ProcessMessages();
  // A right press marks the item under it as the drop highlight until the button is released.
  EXPECT_EQ(Name(TreeView_GetDropHilight(Tree)), "C") << "while the button is down";
  THeadless::MouseUp(VK_RBUTTON);
  THeadless::ProcessMessages();
  EXPECT_EQ(TreeView_GetDropHilight(Tree), nullptr);
  // NM_RCLICK is left unanswered, so the context menu request follows it. The selection stays on
  // A.
  EXPECT_EQ(Logged(), "RCLICK, CONTEXTMENU");
  EXPECT_EQ(Name(Selected()), "A");

  // This turns right-click selection on and reads it back.
  SendMessage(Tree, TVM_SETRIGHTCLICKSELECT, TRUE, 0);
  EXPECT_TRUE(SendMessage(Tree, TVM_GETRIGHTCLICKSELECT, 0, 0));
  Answer = [](NMHDR* H) -> LRESULT { return H->code == NM_RCLICK; };
  ClearLog();
  THeadless::RunFor(1000);
  Click(P, VK_RBUTTON);
  // With right-click selection on, the selection moves to C before NM_RCLICK is sent. Because that
  // notification is answered nonzero, no CONTEXTMENU follows.
  EXPECT_EQ(Logged(), "SELCHANGING A>C mouse, SELCHANGED A>C mouse, RCLICK") << "a handled right click shows no menu";
}

// A point in client coordinates, the hit flags expected there, and the expected Name of the hit
// item. The cases use "-" where nothing is hit.
struct HitCase {
  int X, Y;
  UINT Flags;
  const char* Item;
};

TEST_F(TreeViewInputTest, HitTestKinds) {
  // Rows of 16: A, A1, A2, B, C. Indent 19 with a root column.
  const HitCase Cases[] = {
      {5, 8, TVHT_ONITEMBUTTON, "A"},      {22, 8, TVHT_ONITEMLABEL, "A"},       {190, 8, TVHT_ONITEMRIGHT, "A"},
      {5, 24, TVHT_ONITEMINDENT, "A1"},    {25, 24, TVHT_ONITEMINDENT, "A1"},    {25, 40, TVHT_ONITEMBUTTON, "A2"},
      {41, 40, TVHT_ONITEMLABEL, "A2"},    {10, 150, TVHT_NOWHERE, "-"},         {-5, 8, TVHT_TOLEFT, "-"},
      {250, 8, TVHT_TORIGHT, "-"},         {10, -3, TVHT_ABOVE, "-"},            {10, 400, TVHT_BELOW, "-"},
      {-1, -1, TVHT_ABOVE | TVHT_TOLEFT, "-"},
  };
  for (const HitCase& C : Cases) {
    TVHITTESTINFO H;
    H.pt = {C.X, C.Y};
    HTREEITEM Got = TreeView_HitTest(Tree, &H);
    EXPECT_EQ(H.flags, C.Flags) << C.X << "," << C.Y;
    EXPECT_EQ(Name(Got), C.Item) << C.X << "," << C.Y;
    // The control fills hItem with the same item it returns.
    EXPECT_EQ(H.hItem, Got);
  }
  // Images and state images take their places before the label.
  HIMAGELIST Images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  HIMAGELIST States = ImageList_Create(12, 12, ILC_COLOR32, 1, 1);
  // Setting the image count makes the lists hold two images without drawing any.
  ImageList_SetImageCount(Images, 2);
  ImageList_SetImageCount(States, 2);
  TreeView_SetImageList(Tree, Images, TVSIL_NORMAL);
  TreeView_SetImageList(Tree, States, TVSIL_STATE);
  TVITEM V;
  V.mask = TVIF_STATE;
  V.hItem = Item("A");
  V.state = INDEXTOSTATEIMAGEMASK(1);
  V.stateMask = TVIS_STATEIMAGEMASK;
  TreeView_SetItem(Tree, &V);
  const HitCase Images2[] = {
      {20, 8, TVHT_ONITEMSTATEICON, "A"}, {33, 8, TVHT_ONITEMICON, "A"}, {49, 8, TVHT_ONITEMLABEL, "A"},
      {40, 24, TVHT_ONITEMICON, "A1"},    {55, 24, TVHT_ONITEMLABEL, "A1"},
  };
  for (const HitCase& C : Images2) {
    TVHITTESTINFO H;
    H.pt = {C.X, C.Y};
    EXPECT_EQ(Name(TreeView_HitTest(Tree, &H)), C.Item);
    EXPECT_EQ(H.flags, C.Flags) << C.X << "," << C.Y;
  }
  // Without buttons the button column is plain indent.
  SetWindowLong(Tree, GWL_STYLE, GetWindowLong(Tree, GWL_STYLE) & ~TVS_HASBUTTONS);
  TVHITTESTINFO H;
  H.pt = {5, 8};
  TreeView_HitTest(Tree, &H);
  EXPECT_EQ(H.flags, UINT(TVHT_ONITEMINDENT));
  // The lists are taken out of the tree before they are destroyed, so the tree never holds a
  // destroyed list.
  TreeView_SetImageList(Tree, nullptr, TVSIL_NORMAL);
  TreeView_SetImageList(Tree, nullptr, TVSIL_STATE);
  ImageList_Destroy(Images);
  ImageList_Destroy(States);
}

// --- Label editing

class TreeViewEditTest : public TreeViewInputTest {
 protected:
  void SetUp() override {
    TreeViewInputTest::SetUp();
    // Label editing is switched on in the running tree's style, on top of the input fixture's
    // state.
    SetWindowLong(Tree, GWL_STYLE, GetWindowLong(Tree, GWL_STYLE) | TVS_EDITLABELS);
  }
  // Returns the current edit control, or null while no edit is open.
  HWND Editor() const { return TreeView_GetEditControl(Tree); }
  std::string EditorText() const {
    // The buffer is zeroed, so a failed GetWindowText yields an empty string.
    char Buffer[300] = {};
    GetWindowText(Editor(), Buffer, int(sizeof(Buffer)));
    return Buffer;
  }
};

TEST_F(TreeViewEditTest, EnterAcceptsWhatTheParentAccepts) {
  // A nonzero answer to TVN_ENDLABELEDIT accepts the typed text.
  Answer = [](NMHDR* H) -> LRESULT { return H->code == TVN_ENDLABELEDIT; };
  HWND E = TreeView_EditLabel(Tree, Item("B"));
  ASSERT_TRUE(E);
  EXPECT_EQ(E, Editor());
  EXPECT_EQ(GetFocus(), E);
  EXPECT_EQ(EditorText(), "B");
  // The tree logs KILLFOCUS when the editor takes the focus away from it.
  EXPECT_EQ(Logged(), "BEGINLABELEDIT B, KILLFOCUS") << "the editor takes the focus once allowed";
  ClearLog();
  Type("Bee");  // the whole text was selected: typing replaces it
  Key(VK_RETURN);
  // The end notification carries the new text in quotes, and the tree gets the focus back once the
  // editor is gone.
  EXPECT_EQ(Logged(), "ENDLABELEDIT B 'Bee', SETFOCUS");
  EXPECT_EQ(Text(Item("B")), "Bee");
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_FALSE(IsWindow(E));
  EXPECT_EQ(GetFocus(), Tree);

  // Rejected text leaves the label as it was.
  Answer = nullptr;
  TreeView_EditLabel(Tree, Item("C"));
  Type("Sea");
  Key(VK_RETURN);
  EXPECT_EQ(Text(Item("C")), "C");
}

TEST_F(TreeViewEditTest, EscapeCancelsAndFocusLossAccepts) {
  Answer = [](NMHDR* H) -> LRESULT { return H->code == TVN_ENDLABELEDIT; };
  TreeView_EditLabel(Tree, Item("B"));
  Type("x");
  ClearLog();
  Key(VK_ESCAPE);
  // Escape ends the edit with a null text even though the parent would accept, so the label stays
  // "B".
  EXPECT_EQ(Logged(), "ENDLABELEDIT B null, SETFOCUS");
  EXPECT_EQ(Text(Item("B")), "B");

  TreeView_EditLabel(Tree, Item("B"));
  Type("y");
  ClearLog();
  SetFocus(Parent);
  THeadless::ProcessMessages();
  // Losing the focus ends the edit and accepts "y". No SETFOCUS follows, because the focus went to
  // Parent and not back to the tree.
  EXPECT_EQ(Logged(), "ENDLABELEDIT B 'y'");
  EXPECT_EQ(Text(Item("B")), "y");
  EXPECT_EQ(GetFocus(), Parent) << "the focus stays where it went";

  TreeView_EditLabel(Tree, Item("C"));
  Type("z");
  // FALSE asks to keep the text. The call returns TRUE only while an edit is open.
  EXPECT_TRUE(TreeView_EndEditLabelNow(Tree, FALSE));
  EXPECT_EQ(Text(Item("C")), "z");
  EXPECT_FALSE(TreeView_EndEditLabelNow(Tree, FALSE)) << "nothing to end";
}

TEST_F(TreeViewEditTest, BeginCanVetoOrSubclassTheEditor) {
  // A nonzero answer to TVN_BEGINLABELEDIT vetoes the edit: no editor is created and the focus
  // stays on the tree.
  Answer = [](NMHDR* H) -> LRESULT { return H->code == TVN_BEGINLABELEDIT; };
  EXPECT_EQ(TreeView_EditLabel(Tree, Item("B")), nullptr);
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(GetFocus(), Tree);

  // The handler filters digits through its own procedure and limits the length.
  static WNDPROC Previous = nullptr;
  Answer = [this](NMHDR* H) -> LRESULT {
    if (H->code == TVN_BEGINLABELEDIT) {
      HWND E = Editor();
      EXPECT_TRUE(E);
      // EM_LIMITTEXT caps the editor at four characters.
      SendMessage(E, EM_LIMITTEXT, 4, 0);
      Previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
          E, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND W, UINT Msg, WPARAM WP, LPARAM LP) -> LRESULT {
            if (Msg == WM_CHAR && WP >= '0' && WP <= '9') return 0;
            return CallWindowProc(Previous, W, Msg, WP, LP);
          })));
    }
    // The same handler accepts the edit when it ends, so the filtered text is stored.
    return H->code == TVN_ENDLABELEDIT;
  };
  ASSERT_TRUE(TreeView_EditLabel(Tree, Item("B")));
  Type("a1b2c3d4e5");
  // Of "a1b2c3d4e5" the digits are swallowed, which leaves "abcde", and the four-character limit
  // keeps "abcd".
  EXPECT_EQ(EditorText(), "abcd");
  Key(VK_RETURN);
  EXPECT_EQ(Text(Item("B")), "abcd");
}

TEST_F(TreeViewEditTest, SecondClickOnTheSelectedLabelEditsAfterTheDoubleClickTime) {
  const TPoint P = LabelPoint(Item("B"));
  Click(P);
  EXPECT_EQ(Name(Selected()), "B");
  // Waiting past the double-click time keeps the second click from pairing with the first as a
  // double click.
  THeadless::RunFor(GetDoubleClickTime() + 100);
  ClearLog();
  Click(P);
  EXPECT_EQ(Editor(), nullptr) << "not before the double-click time";
  THeadless::RunFor(GetDoubleClickTime() + 10);
  EXPECT_TRUE(Editor());
  // The click on the already selected label starts the edit only after a further double-click time
  // has passed.
  EXPECT_EQ(Logged(), "CLICK, BEGINLABELEDIT B, KILLFOCUS");
  // Escape closes the editor, so the next part starts without one.
  Key(VK_ESCAPE);

  // A double click is no slow second click.
  THeadless::RunFor(GetDoubleClickTime() + 100);
  THeadless::DoubleClick(P.X, P.Y);
  THeadless::RunFor(GetDoubleClickTime() + 100);
  EXPECT_EQ(Editor(), nullptr);

  // F2 edits the selection too.
  Key(VK_F2);
  EXPECT_TRUE(Editor());
}

// --- Tooltips

LRESULT (*TreeProcBefore)(HWND, UINT, WPARAM, LPARAM) = nullptr;
// Points at the running test's log while the watch procedure is installed, and is nulled again
// before that log goes out of scope.
std::vector<std::string>* TipLog = nullptr;
// When set, TipWatchProc answers TTN_NEEDTEXT with an empty text itself instead of letting the
// tree answer.
bool EmptyTipAnswer = false;

// Records each TTN_NEEDTEXT reaching the tree and checks that the tool id is the tree's own window
// handle. With EmptyTipAnswer set it answers with an empty string held in szText and returns
// without calling the tree. Otherwise the tree answers as usual.
LRESULT TipWatchProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (Msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(LP)->code == TTN_NEEDTEXT) {
    auto* T = reinterpret_cast<NMTTDISPINFO*>(LP);
    TipLog->push_back("NEEDTEXT");
    EXPECT_EQ(T->hdr.idFrom, reinterpret_cast<UINT_PTR>(W));
    if (EmptyTipAnswer) {
      T->szText[0] = '\0';
      T->lpszText = T->szText;
      return 0;
    }
  }
  return CallWindowProc(TreeProcBefore, W, Msg, WP, LP);
}

TEST_F(TreeViewInputTest, TooltipShowsTheWholeTextOfATruncatedItem) {
  const std::string Long = "A very long item text that does not fit into the tree at all";
  HTREEITEM L = Add(TVI_ROOT, Long);
  std::vector<std::string> Seen;
  TipLog = &Seen;
  EmptyTipAnswer = false;
  // The tree is subclassed, so the tooltip's text requests pass through TipWatchProc first.
  TreeProcBefore = reinterpret_cast<WNDPROC>(SetWindowLongPtr(Tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TipWatchProc)));
  HWND Tip = TreeView_GetToolTips(Tree);
  ASSERT_TRUE(Tip);

  // A short item asks nothing.
  TPoint P = LabelPoint(Item("B"));
  THeadless::MouseMove(P.X, P.Y);
  // The wait exceeds the double-click time, the default initial delay of a tooltip.
  THeadless::RunFor(GetDoubleClickTime() + 50);
  EXPECT_TRUE(Seen.empty());
  EXPECT_FALSE(IsWindowVisible(Tip));

  TRect R;
  // TRUE gives the label's text rectangle, and 20 pixels into it lies on the truncated text.
  TreeView_GetItemRect(Tree, L, &R, TRUE);
  P = Screen(R.Left + 20, R.Top + 8);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::RunFor(GetDoubleClickTime() + 50);
  EXPECT_EQ(Seen, std::vector<std::string>{"NEEDTEXT"});
  ASSERT_TRUE(IsWindowVisible(Tip));
  char Buffer[100] = {};
  GetWindowText(Tip, Buffer, int(sizeof(Buffer)));
  EXPECT_EQ(Buffer, Long);
  TRect TipRect;
  GetWindowRect(Tip, &TipRect);
  // The tip is placed one pixel left of the label's screen position, so its text lines up with the
  // label.
  EXPECT_EQ(TipRect.Left, Screen(R.Left, 0).X - 1) << "over the label";
  EXPECT_GT(TipRect.Right, Screen(200, 0).X) << "beyond the tree";

  // Leaving hides it; an empty answer shows none.
  THeadless::MouseMove(P.X, Screen(0, 150).Y);
  THeadless::ProcessMessages();
  EXPECT_FALSE(IsWindowVisible(Tip));
  EmptyTipAnswer = true;
  THeadless::MouseMove(P.X, P.Y);
  THeadless::RunFor(GetDoubleClickTime() + 50);
  // The tree asked a second time, but the empty answer leaves the tip hidden.
  EXPECT_EQ(Seen.size(), 2u);
  EXPECT_FALSE(IsWindowVisible(Tip));

  // TVS_NOTOOLTIPS: no question at all.
  THeadless::MouseMove(P.X, Screen(0, 150).Y);
  SetWindowLong(Tree, GWL_STYLE, GetWindowLong(Tree, GWL_STYLE) | TVS_NOTOOLTIPS);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::RunFor(GetDoubleClickTime() + 50);
  EXPECT_EQ(Seen.size(), 2u);
  SetWindowLongPtr(Tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TreeProcBefore));
  // Seen is local to this test, so the global pointer to it is cleared once the original procedure
  // is back.
  TipLog = nullptr;
}

}  // namespace
