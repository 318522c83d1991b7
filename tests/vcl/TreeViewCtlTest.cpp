// The tree-view control's item messages and the notifications they send, in order.

#include <cstring>

#include "TreeViewCtlTestFixture.h"

namespace {

TEST_F(TreeViewTest, InsertPositionsAndCount) {
  HTREEITEM B = Add(TVI_ROOT, "b");
  Add(TVI_ROOT, "a", TVI_FIRST);
  Add(TVI_ROOT, "d");
  Add(TVI_ROOT, "C", TVI_SORT);    // case-insensitive: between b and d
  Add(TVI_ROOT, "bb", B);          // right after b
  Add(TVI_ROOT, "e", nullptr);     // nullptr means last
  std::string Order;
  for (HTREEITEM I = TreeView_GetRoot(Tree); I; I = TreeView_GetNextSibling(Tree, I)) Order += Text(I) + " ";
  EXPECT_EQ(Order, "a b bb C d e ");
  EXPECT_EQ(TreeView_GetCount(Tree), 6u);

  HTREEITEM Child = Add(B, "child");
  TVINSERTSTRUCT Bad;
  Bad.hParent = TreeView_GetRoot(Tree);
  Bad.hInsertAfter = Child;  // not a child of that parent
  EXPECT_EQ(TreeView_InsertItem(Tree, &Bad), nullptr);
  Bad.hParent = reinterpret_cast<HTREEITEM>(INT_PTR(0x123456789));
  Bad.hInsertAfter = TVI_LAST;
  EXPECT_EQ(TreeView_InsertItem(Tree, &Bad), nullptr);
  EXPECT_EQ(SendMessage(Tree, TVM_INSERTITEM, 0, 0), 0);
  EXPECT_EQ(TreeView_GetCount(Tree), 7u);
  // All six roots plus the one child make seven; the three rejected inserts add nothing.
  EXPECT_TRUE(Log.empty()) << "inserting notifies nobody: " << Logged();
}

struct NavigationCase {
  const char* From;  // nullptr: no item
  UINT Code;
  const char* Expected;  // "-": none
};

// Only A is expanded here, so the visible rows are A, A1, A2, B and C. A2a stays hidden under the
// collapsed A2, and B1 and B2 stay hidden under B. The caret is B and the drop highlight is A1.
// "-" compares against Name of a null result.
TEST_F(TreeViewTest, GetNextItemTable) {
  AddSample();
  TreeView_Expand(Tree, Item("A"), TVE_EXPAND);  // A2 stays collapsed
  TreeView_SelectItem(Tree, Item("B"));
  TreeView_SelectDropTarget(Tree, Item("A1"));
  const NavigationCase Cases[] = {
      {nullptr, TVGN_ROOT, "A"},           {nullptr, TVGN_CHILD, "A"},        {"A", TVGN_CHILD, "A1"},
      {"A1", TVGN_NEXT, "A2"},             {"A2", TVGN_NEXT, "-"},            {"A2", TVGN_PREVIOUS, "A1"},
      {"A1", TVGN_PREVIOUS, "-"},          {"A2a", TVGN_PARENT, "A2"},        {"A", TVGN_PARENT, "-"},
      {"A2", TVGN_NEXTVISIBLE, "B"},       {"B", TVGN_PREVIOUSVISIBLE, "A2"}, {"A", TVGN_PREVIOUSVISIBLE, "-"},
      {"A2a", TVGN_NEXTVISIBLE, "-"},      {"B", TVGN_NEXTVISIBLE, "C"},      {"C", TVGN_NEXTVISIBLE, "-"},
      {nullptr, TVGN_FIRSTVISIBLE, "A"},   {nullptr, TVGN_LASTVISIBLE, "C"},  {nullptr, TVGN_CARET, "B"},
      {nullptr, TVGN_DROPHILITE, "A1"},    {"A2", TVGN_CHILD, "A2a"},         {"C", TVGN_CHILD, "-"},
  };
  // A null From is passed as is: codes such as TVGN_ROOT, TVGN_CARET and the FIRST/LASTVISIBLE
  // pair ignore the item.
  for (const NavigationCase& C : Cases) {
    HTREEITEM From = C.From ? Item(C.From) : nullptr;
    EXPECT_EQ(Name(TreeView_GetNextItem(Tree, From, C.Code)), C.Expected)
        << (C.From ? C.From : "nullptr") << " code " << C.Code;
  }
  // With A2 open, A2a becomes a visible row whose next visible row is B. The last visible row
  // stays C, because B is still collapsed.
  TreeView_Expand(Tree, Item("A2"), TVE_EXPAND);
  EXPECT_EQ(Name(TreeView_GetNextVisible(Tree, Item("A2a"))), "B");
  EXPECT_EQ(Name(TreeView_GetLastVisible(Tree)), "C");
}

TEST_F(TreeViewTest, GetAndSetItemFields) {
  HTREEITEM I = Add(TVI_ROOT, "x");
  TVITEM S;
  S.hItem = I;
  // Every field is set in one call. The get below reuses this mask, so each field round-trips.
  S.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
  std::string Text = "Grüße";
  S.pszText = Text.data();
  S.iImage = 3;
  S.iSelectedImage = 4;
  S.lParam = 99;
  S.state = TVIS_BOLD | INDEXTOSTATEIMAGEMASK(2) | TVIS_CUT;
  S.stateMask = TVIS_BOLD | TVIS_STATEIMAGEMASK;  // CUT is outside the mask
  S.cChildren = 1;
  ASSERT_TRUE(TreeView_SetItem(Tree, &S));

  TVITEM G;
  G.hItem = I;
  G.mask = S.mask;
  char Buffer[16];
  G.pszText = Buffer;
  G.cchTextMax = sizeof(Buffer);
  // Asking for every state bit shows that TVIS_CUT was never stored, since the set's stateMask
  // left it out.
  G.stateMask = 0xFFFF;
  ASSERT_TRUE(TreeView_GetItem(Tree, &G));
  EXPECT_STREQ(Buffer, "Grüße");
  EXPECT_EQ(G.iImage, 3);
  EXPECT_EQ(G.iSelectedImage, 4);
  EXPECT_EQ(G.lParam, 99);
  EXPECT_EQ(G.state, UINT(TVIS_BOLD | INDEXTOSTATEIMAGEMASK(2)));
  EXPECT_EQ(G.cChildren, 1) << "explicit, without real children";

  // A buffer too small for the last character cuts before it, not through it.
  G.mask = TVIF_TEXT;
  // "Grüße" is UTF-8: ü and ß take two bytes each. Six chars leave five bytes of text plus the
  // terminator. Adding ß would need bytes five and six, so the copy stops at 4 bytes.
  G.cchTextMax = 6;  // "Grü" is 4 bytes, "Grüß" 6
  ASSERT_TRUE(TreeView_GetItem(Tree, &G));
  EXPECT_STREQ(Buffer, "Grü");

  // Children: explicit no; a real child brings back the automatic flag.
  S.mask = TVIF_CHILDREN;
  // An explicit zero is reported as zero while the item truly has no children.
  S.cChildren = 0;
  TreeView_SetItem(Tree, &S);
  G.mask = TVIF_CHILDREN;
  TreeView_GetItem(Tree, &G);
  EXPECT_EQ(G.cChildren, 0);
  // The real child overrides the stored zero, so the get reports one child.
  Add(I, "kid");
  TreeView_GetItem(Tree, &G);
  EXPECT_EQ(G.cChildren, 1);
  // I_CHILDRENCALLBACK is returned unchanged even though a real child now exists.
  S.cChildren = I_CHILDRENCALLBACK;
  TreeView_SetItem(Tree, &S);
  TreeView_GetItem(Tree, &G);
  EXPECT_EQ(G.cChildren, I_CHILDRENCALLBACK);

  // The handle was never issued, so both calls fail. The set uses G, whose mask here is
  // TVIF_CHILDREN.
  G.hItem = reinterpret_cast<HTREEITEM>(INT_PTR(0x7777));
  EXPECT_FALSE(TreeView_GetItem(Tree, &G));
  EXPECT_FALSE(TreeView_SetItem(Tree, &G));
}

TEST_F(TreeViewTest, CallbackTextAsksAndKeepsTheAnswerWhenTold) {
  TVINSERTSTRUCT Ins;
  Ins.hParent = TVI_ROOT;
  Ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  Ins.item.pszText = LPSTR_TEXTCALLBACK;
  HTREEITEM I = TreeView_InsertItem(Tree, &Ins);
  FItems.emplace_back("cb", I);
  int Asked = 0;
  bool Keep = false;
  Answer = [&](NMHDR* H) -> LRESULT {
    if (H->code != TVN_GETDISPINFO) return 0;
    auto* D = reinterpret_cast<TVDISPINFO*>(H);
    EXPECT_TRUE(D->item.mask & TVIF_TEXT);
    ++Asked;
    // strncpy stays within the control's cchTextMax, so the reply cannot overrun the buffer it
    // passed in.
    std::strncpy(D->item.pszText, "answered", size_t(D->item.cchTextMax));
    if (Keep) D->item.mask |= TVIF_DI_SETITEM;
    return 0;
  };
  // Without TVIF_DI_SETITEM nothing is kept, so every read sends TVN_GETDISPINFO again: two reads
  // make two asks.
  EXPECT_EQ(Text(I), "answered");
  EXPECT_EQ(Text(I), "answered");
  EXPECT_EQ(Asked, 2);
  Keep = true;
  // This third ask sets TVIF_DI_SETITEM, so the control stores "answered". The next read is served
  // without asking, and Asked stays 3.
  Text(I);
  EXPECT_EQ(Text(I), "answered");
  EXPECT_EQ(Asked, 3) << "stored after TVIF_DI_SETITEM";
}

TEST_F(TreeViewTest, ADeletedItemsTextGoesWithIt) {
  // A callback item told to keep its answer, then deleted: the callback item reusing its slot asks again.
  TVINSERTSTRUCT Ins;
  Ins.hParent = TVI_ROOT;
  Ins.item.mask = TVIF_TEXT;
  Ins.item.pszText = LPSTR_TEXTCALLBACK;
  const char* Reply = "kept";
  bool Keep = true;
  int Asked = 0;
  Answer = [&](NMHDR* H) -> LRESULT {
    if (H->code != TVN_GETDISPINFO) return 0;
    auto* D = reinterpret_cast<TVDISPINFO*>(H);
    ++Asked;
    std::strncpy(D->item.pszText, Reply, size_t(D->item.cchTextMax));
    if (Keep) D->item.mask |= TVIF_DI_SETITEM;
    return 0;
  };
  HTREEITEM Old = TreeView_InsertItem(Tree, &Ins);
  EXPECT_EQ(Text(Old), "kept");
  ASSERT_TRUE(TreeView_DeleteItem(Tree, Old));
  Reply = "fresh";
  Keep = false;
  // The new item is asked afresh and gets "fresh". The "kept" answer stored for Old did not carry
  // over, which makes two asks in all.
  HTREEITEM New = TreeView_InsertItem(Tree, &Ins);
  EXPECT_EQ(Text(New), "fresh");
  EXPECT_EQ(Asked, 2);

  // An item with its own text, deleted: an item inserted without text has none.
  HTREEITEM Named = Add(TVI_ROOT, "named");
  ASSERT_TRUE(TreeView_DeleteItem(Tree, Named));
  // The mask drops TVIF_TEXT, so the leftover callback pointer in pszText is ignored and the item
  // has no text.
  Ins.item.mask = TVIF_PARAM;
  HTREEITEM Plain = TreeView_InsertItem(Tree, &Ins);
  EXPECT_EQ(Text(Plain), "");
  // Asked is unchanged: an item without callback text never sends TVN_GETDISPINFO.
  EXPECT_EQ(Asked, 2);

  // Setting an item's text to a callback drops its own text.
  HTREEITEM Switched = Add(TVI_ROOT, "own");
  TVITEM S;
  S.hItem = Switched;
  S.mask = TVIF_TEXT;
  S.pszText = LPSTR_TEXTCALLBACK;
  // Reply is still "fresh" and Keep false, so the switched item is answered by the handler and
  // asks on each read.
  ASSERT_TRUE(TreeView_SetItem(Tree, &S));
  EXPECT_EQ(Text(Switched), "fresh");
  EXPECT_EQ(Asked, 3);
}

// The item prefetch the control hands out takes any handle, changing nothing (the address sanitizer
// sees a look outside the items).
TEST_F(TreeViewTest, TheItemPrefetchTakesAnyHandle) {
  AddSample();
  HTREEITEM Gone = Add(TVI_ROOT, "gone");
  ASSERT_TRUE(TreeView_DeleteItem(Tree, Gone));
  TVITEMPREFETCH P;
  // The message fills P with a function and its item argument. A null lParam, tried at the end,
  // makes the message return false.
  ASSERT_TRUE(SendMessage(Tree, TVM_GETITEMPREFETCH, 0, reinterpret_cast<LPARAM>(&P)));
  ASSERT_TRUE(P.Prefetch);
  const auto Far = reinterpret_cast<HTREEITEM>(std::uintptr_t(0xFFFFFFFFu));
  // Live, deleted and null handles, the TVI_ constants and an address far outside the items are
  // all passed to the prefetch function.
  for (HTREEITEM H : {Item("A2a"), Gone, HTREEITEM(nullptr), TVI_ROOT, TVI_FIRST, TVI_LAST, Far}) P.Prefetch(P.Items, H);
  // The count of 8 and the intact parent link show that the prefetch changed no item.
  EXPECT_EQ(TreeView_GetCount(Tree), 8u);
  EXPECT_EQ(Name(TreeView_GetParent(Tree, Item("A2a"))), "A2");
  EXPECT_FALSE(SendMessage(Tree, TVM_GETITEMPREFETCH, 0, 0));
}

TEST_F(TreeViewTest, DeleteAnnouncesChildrenFirstAndMovesTheSelection) {
  AddSample();
  TreeView_SelectItem(Tree, Item("A2a"));
  // The selection notifications from the line above are cleared, so the log holds only what the
  // delete causes.
  ClearLog();
  HTREEITEM A = Item("A");
  HTREEITEM A2a = Item("A2a");
  std::vector<std::string> ParentsSeen;
  Answer = [&](NMHDR* H) -> LRESULT {
    if (H->code == TVN_DELETEITEM) {
      // Each item still answers while it is announced, its parent link included.
      auto* N = reinterpret_cast<NMTREEVIEW*>(H);
      ParentsSeen.push_back(Name(TreeView_GetParent(Tree, N->itemOld.hItem)));
    }
    return 0;
  };
  ASSERT_TRUE(TreeView_DeleteItem(Tree, A));
  // The selection leaves A2a for B before anything is deleted. The deletes then run depth first,
  // children before parents: A1, A2a, A2, and finally A.
  EXPECT_EQ(Logged(),
            "SELCHANGING A2a>B unknown, SELCHANGED A2a>B unknown, DELETEITEM A1, DELETEITEM A2a, DELETEITEM A2, "
            "DELETEITEM A");
  // Each item's parent is still readable during its TVN_DELETEITEM: A1 and A2 under A, A2a under
  // A2, and A with none ("-").
  EXPECT_EQ(ParentsSeen, (std::vector<std::string>{"A", "A2", "A", "-"}));
  EXPECT_EQ(Name(Selected()), "B");
  EXPECT_EQ(TreeView_GetCount(Tree), 4u);
  EXPECT_FALSE(TreeView_DeleteItem(Tree, A2a)) << "stale handle";
  EXPECT_EQ(Text(A), "<none>");
  EXPECT_EQ(Name(TreeView_GetRoot(Tree)), "B");

  Answer = nullptr;
  ClearLog();
  // Deleting everything first moves the selection to no item ("-"). It then announces B's
  // children, B, and C in tree order.
  ASSERT_TRUE(TreeView_DeleteAllItems(Tree));
  EXPECT_EQ(Logged(),
            "SELCHANGING B>- unknown, SELCHANGED B>- unknown, DELETEITEM B1, DELETEITEM B2, DELETEITEM B, DELETEITEM C");
  EXPECT_EQ(TreeView_GetCount(Tree), 0u);
  EXPECT_EQ(TreeView_GetRoot(Tree), nullptr);
}

TEST_F(TreeViewTest, DestroyingTheWindowAnnouncesEveryItem) {
  AddSample();
  DestroyWindow(Tree);
  // The window is gone, so its handle is cleared here. The 8 log entries are one TVN_DELETEITEM
  // for each sample item.
  Tree = nullptr;
  EXPECT_EQ(Log.size(), 8u);
  EXPECT_EQ(Log.back(), "DELETEITEM C");
}

TEST_F(TreeViewTest, SelectNotifiesWithVetoAndRevealsTheItem) {
  AddSample();
  ASSERT_TRUE(TreeView_SelectItem(Tree, Item("A")));
  // The empty side before ">" means there was no earlier selection.
  EXPECT_EQ(Logged(), "SELCHANGING ->A unknown, SELCHANGED ->A unknown");
  ClearLog();
  EXPECT_TRUE(TreeView_SelectItem(Tree, Item("A")));
  EXPECT_TRUE(Log.empty()) << "selecting the selected item changes nothing";

  // A nonzero reply to TVN_SELCHANGING vetoes the change. The call returns false, the selection
  // stays on A, and no SELCHANGED follows.
  Answer = [](NMHDR* H) -> LRESULT { return H->code == TVN_SELCHANGING; };
  EXPECT_FALSE(TreeView_SelectItem(Tree, Item("C")));
  EXPECT_EQ(Name(Selected()), "A");
  EXPECT_EQ(Logged(), "SELCHANGING A>C unknown");

  Answer = nullptr;
  ClearLog();
  // A hidden item is revealed: its collapsed ancestors expand first.
  ASSERT_TRUE(TreeView_SelectItem(Tree, Item("A2a")));
  // The expansions of A and then A2 happen between SELCHANGING and SELCHANGED, outermost ancestor
  // first, so A2a is visible when the change completes.
  EXPECT_EQ(Logged(),
            "SELCHANGING A>A2a unknown, EXPANDING A expand, EXPANDED A expand, EXPANDING A2 expand, EXPANDED A2 expand, "
            "SELCHANGED A>A2a unknown");
  EXPECT_TRUE(Expanded(Item("A")));
  // Only TVIS_SELECTED is queried: A must have lost it, and A2a must now hold it.
  TVITEM V;
  V.mask = TVIF_STATE;
  V.hItem = Item("A");
  V.stateMask = TVIS_SELECTED;
  TreeView_GetItem(Tree, &V);
  EXPECT_EQ(V.state, 0u);
  V.hItem = Item("A2a");
  TreeView_GetItem(Tree, &V);
  EXPECT_EQ(V.state, UINT(TVIS_SELECTED));
}

TEST_F(TreeViewTest, ExpandNotifiesOnceAndHonoursTheVeto) {
  AddSample();
  HTREEITEM A = Item("A");
  Answer = [](NMHDR* H) -> LRESULT { return H->code == TVN_ITEMEXPANDING; };
  // A vetoed TVN_ITEMEXPANDING leaves A collapsed, returns false, and sends no EXPANDED.
  EXPECT_FALSE(TreeView_Expand(Tree, A, TVE_EXPAND));
  EXPECT_FALSE(Expanded(A));
  EXPECT_EQ(Logged(), "EXPANDING A expand");
  Answer = nullptr;
  ClearLog();
  EXPECT_TRUE(TreeView_Expand(Tree, A, TVE_EXPAND));
  EXPECT_EQ(Logged(), "EXPANDING A expand, EXPANDED A expand");
  ClearLog();
  // Once expanded, messages no longer notify (the item has TVIS_EXPANDEDONCE).
  EXPECT_TRUE(TreeView_Expand(Tree, A, TVE_COLLAPSE));
  // The toggle reopens A after the collapse. Neither call is logged because TVIS_EXPANDEDONCE is
  // already set.
  EXPECT_TRUE(TreeView_Expand(Tree, A, TVE_TOGGLE));
  EXPECT_TRUE(Expanded(A));
  EXPECT_TRUE(Log.empty()) << Logged();
  // C has no children, so the expand returns false.
  EXPECT_FALSE(TreeView_Expand(Tree, Item("C"), TVE_EXPAND)) << "nothing to expand";

  // Collapsing hides the selection inside: it moves to the collapsed item without a word.
  TreeView_SelectItem(Tree, Item("A1"));
  ClearLog();
  // With A1 selected, collapsing A hides it. The selection moves to A and nothing is logged.
  TreeView_Expand(Tree, A, TVE_COLLAPSE);
  EXPECT_EQ(Name(Selected()), "A");
  EXPECT_TRUE(Log.empty()) << Logged();

  // Reset deletes the children and forgets the first expansion.
  TreeView_Expand(Tree, A, TVE_COLLAPSE | TVE_COLLAPSERESET);
  EXPECT_EQ(Logged(), "DELETEITEM A1, DELETEITEM A2a, DELETEITEM A2");
  EXPECT_EQ(TreeView_GetChild(Tree, A), nullptr);
  TVITEM V;
  V.mask = TVIF_STATE | TVIF_CHILDREN;
  V.hItem = A;
  V.stateMask = TVIS_EXPANDEDONCE | TVIS_EXPANDED;
  TreeView_GetItem(Tree, &V);
  EXPECT_EQ(V.state, 0u);
  EXPECT_EQ(V.cChildren, 0);

  // A children flag without children still asks, so a handler can fill the item then.
  V.mask = TVIF_CHILDREN;
  V.cChildren = 1;
  TreeView_SetItem(Tree, &V);
  ClearLog();
  Answer = [&](NMHDR* H) -> LRESULT {
    // The handler adds a child during TVN_ITEMEXPANDING. Because TVIS_EXPANDEDONCE was reset, this
    // expand notifies again and succeeds with the newly added child.
    if (H->code == TVN_ITEMEXPANDING) Add(A, "loaded");
    return 0;
  };
  EXPECT_TRUE(TreeView_Expand(Tree, A, TVE_EXPAND));
  EXPECT_EQ(Logged(), "EXPANDING A expand, EXPANDED A expand");
  EXPECT_EQ(Name(TreeView_GetNextVisible(Tree, A)), "loaded");
}

TEST_F(TreeViewTest, SortByTextAndByCallback) {
  HTREEITEM P = Add(TVI_ROOT, "p");
  for (const char* N : {"delta", "Alpha", "charlie", "bravo"}) Add(P, N);
  HTREEITEM Kid = Item("charlie");
  Add(Kid, "z");
  Add(Kid, "y");
  // FALSE sorts only P's children. The order is case-insensitive, so "Alpha" comes first, and
  // charlie's own children are left as they were.
  ASSERT_TRUE(TreeView_SortChildren(Tree, P, FALSE));
  std::string Order;
  for (HTREEITEM I = TreeView_GetChild(Tree, P); I; I = TreeView_GetNextSibling(Tree, I)) Order += Text(I) + " ";
  EXPECT_EQ(Order, "Alpha bravo charlie delta ");
  EXPECT_EQ(Text(TreeView_GetChild(Tree, Kid)), "z") << "no recursion asked";

  // By lParam, descending, recursively.
  TVSORTCB S;
  S.hParent = P;
  S.lParam = -1;
  // Sign is -1, so the usual A - B order is reversed into descending lParam.
  S.lpfnCompare = [](LPARAM A, LPARAM B, LPARAM Sign) { return int(Sign * (A - B)); };
  ASSERT_TRUE(TreeView_SortChildrenCB(Tree, &S, TRUE));
  Order.clear();
  for (HTREEITEM I = TreeView_GetChild(Tree, P); I; I = TreeView_GetNextSibling(Tree, I)) Order += Text(I) + " ";
  // Both expected orders are the insertion order reversed: delta, Alpha, charlie, bravo become
  // bravo, charlie, Alpha, delta, and z, y become y, z. TRUE also sorts charlie's children.
  EXPECT_EQ(Order, "bravo charlie Alpha delta ");
  EXPECT_EQ(Text(TreeView_GetChild(Tree, Kid)), "y");
}

TEST_F(TreeViewTest, ItemRectsAndVisibleCount) {
  AddSample();
  EXPECT_EQ(TreeView_GetItemHeight(Tree), 16);
  EXPECT_EQ(TreeView_GetVisibleCount(Tree), 10u);
  TRect Row, Label;
  ASSERT_TRUE(TreeView_GetItemRect(Tree, Item("B"), &Row, FALSE));
  ASSERT_TRUE(TreeView_GetItemRect(Tree, Item("B"), &Label, TRUE));
  // A is collapsed, so B is the second row: it spans 16 to 32 at the default height of 16.
  EXPECT_EQ(Row, (TRect{0, 16, 200, 32}));
  EXPECT_EQ(Label.Top, 16);
  EXPECT_EQ(Label.Left, TreeView_GetIndent(Tree)) << "one indent for the root column";
  EXPECT_GT(Label.Right, Label.Left);
  EXPECT_FALSE(TreeView_GetItemRect(Tree, Item("B1"), &Row, FALSE)) << "inside a collapsed item";
  TreeView_Expand(Tree, Item("B"), TVE_EXPAND);
  ASSERT_TRUE(TreeView_GetItemRect(Tree, Item("B2"), &Label, TRUE));
  // With B open, the rows are A at 0, B at 16, B1 at 32 and B2 at 48. B2 sits one level down, so
  // its label is two indents in.
  EXPECT_EQ(Label.Top, 48);
  EXPECT_EQ(Label.Left, 2 * TreeView_GetIndent(Tree));

  TreeView_SetIndent(Tree, 30);
  TreeView_SetItemHeight(Tree, 21);  // odd heights round down
  EXPECT_EQ(TreeView_GetItemHeight(Tree), 20);
  ASSERT_TRUE(TreeView_GetItemRect(Tree, Item("B2"), &Label, TRUE));
  // With an indent of 30 and a height of 20, B2's label sits 2 × 30 = 60 from the left and 3 × 20
  // = 60 from the top.
  EXPECT_EQ(Label.Left, 60);
  EXPECT_EQ(Label.Top, 60);
  // A height of -1 returns the item height to the default of 16.
  TreeView_SetItemHeight(Tree, -1);
  EXPECT_EQ(TreeView_GetItemHeight(Tree), 16);
}

}  // namespace
