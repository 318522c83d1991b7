// The tree-view item store: handles, links, rows against a plain walk of the tree, order, sorting.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/vcl/native/TreeViewCtlItems.h"

namespace {

using zv::detail::TTreeItems;
using TIndex = TTreeItems::TIndex;
// Index of the store's root. The tests also use it as the "none" value: child and sibling links
// end at Root, and Find returns it for handles that name no item.
constexpr TIndex Root = TTreeItems::Root;

// Inserting after the parent's current last child appends. Insert with Root as the previous item
// puts the new item first instead.
TIndex AddLast(TTreeItems& Items, TIndex Parent) { return Items.Insert(Parent, Items[Parent].LastChild); }

// Every item in pre-order, and the visible ones, by plain recursion; levels checked on the way.
void Walk(const TTreeItems& Items, TIndex Parent, std::uint32_t Depth, bool Shown, std::vector<TIndex>& All,
          std::vector<TIndex>& Visible) {
  // The recursion yields pre-order. Shown turns false below the first collapsed ancestor and stays
  // false for the whole subtree, which is what the store's notion of visible rows must match.
  for (TIndex C = Items[Parent].FirstChild; C != Root; C = Items[C].Next) {
    All.push_back(C);
    if (Shown) Visible.push_back(C);
    ASSERT_EQ(Items.Level(C), Depth);
    Walk(Items, C, Depth + 1, Shown && Items.Expanded(C), All, Visible);
  }
}

// Checks the store's derived answers against the plain walk: counts, row numbers in both
// directions, visible neighbours, the last visible row, pre-order successors and order comparison.
void ExpectConsistent(const TTreeItems& Items) {
  std::vector<TIndex> All, Visible;
  Walk(Items, Root, 0, true, All, Visible);
  // Count excludes the root itself, since Walk only collects descendants.
  ASSERT_EQ(Items.Count(), All.size());
  ASSERT_EQ(Items.TotalRows(), Visible.size());
  for (std::size_t R = 0; R < Visible.size(); ++R) {
    const TIndex I = Visible[R];
    ASSERT_TRUE(Items.Visible(I));
    ASSERT_EQ(Items.RowOf(I), R);
    ASSERT_EQ(Items.ItemAtRow(std::uint32_t(R)), I);
    ASSERT_EQ(Items.NextVisible(I), R + 1 < Visible.size() ? Visible[R + 1] : Root);
    const TIndex Prev = R > 0 ? Visible[R - 1] : Root;
    ASSERT_EQ(Items.PrevVisible(I), Prev);
  }
  // One row past the last visible row yields Root.
  EXPECT_EQ(Items.ItemAtRow(std::uint32_t(Visible.size())), Root);
  EXPECT_EQ(Items.LastVisible(), Visible.empty() ? Root : Visible.back());
  for (std::size_t K = 0; K < All.size(); ++K) {
    EXPECT_EQ(Items.NextInOrder(All[K]), K + 1 < All.size() ? All[K + 1] : Root);
    // Pairs each item with a second position spread across the list. For example, with 10 items, K
    // = 3 gives L = 23757 % 10 = 7, so CompareOrder must be negative.
    const std::size_t L = (K * 7919) % All.size();
    const int Expected = K < L ? -1 : K > L ? 1 : 0;
    const int Got = Items.CompareOrder(All[K], All[L]);
    // Only the sign of CompareOrder is compared.
    ASSERT_EQ((Got > 0) - (Got < 0), Expected) << K << " vs " << L;
  }
}

// Detach unlinks the subtree and lists its handles. Each handle is turned back into a slot and
// freed.
void DeleteSubtree(TTreeItems& Items, TIndex I) {
  for (HTREEITEM H : Items.Detach(I)) Items.Free(Items.Find(H));
}

TEST(TreeViewItems, HandlesAreCheckedAndNeverReused) {
  TTreeItems Items;
  const TIndex A = AddLast(Items, Root);
  const HTREEITEM H = Items.Handle(A);
  EXPECT_EQ(Items.Find(H), A);
  // The insert markers and the null handle all resolve to Root rather than to an item.
  for (HTREEITEM Special : {TVI_ROOT, TVI_FIRST, TVI_LAST, TVI_SORT, static_cast<HTREEITEM>(nullptr)})
    EXPECT_EQ(Items.Find(Special), Root);
  DeleteSubtree(Items, A);
  EXPECT_EQ(Items.Find(H), Root);
  const TIndex B = AddLast(Items, Root);
  // The freed slot is taken again by the next item.
  EXPECT_EQ(B, A) << "the slot is reused";
  const HTREEITEM HB = Items.Handle(B);
  EXPECT_NE(HB, H) << "its handle is not";
  Items.Clear();
  const TIndex C = AddLast(Items, Root);
  // Clear does not restart the handles either, so no handle from before the clear is given out
  // again.
  EXPECT_NE(Items.Handle(C), H);
  EXPECT_NE(Items.Handle(C), HB);
  EXPECT_EQ(Items.Find(HB), Root);
}

TEST(TreeViewItems, InsertLinksSiblingsInOrder) {
  TTreeItems Items;
  // Both Root-anchored inserts go to the front, so A ends up before B. C is inserted after B and
  // becomes the last child.
  const TIndex B = Items.Insert(Root, Root);
  const TIndex A = Items.Insert(Root, Root);  // first
  const TIndex C = Items.Insert(Root, B);     // after B, last
  const TIndex X = Items.Insert(A, Root);
  EXPECT_EQ(Items.FirstRoot(), A);
  EXPECT_EQ(Items[A].Next, B);
  EXPECT_EQ(Items[B].Next, C);
  EXPECT_EQ(Items[C].Prev, B);
  EXPECT_EQ(Items[Root].LastChild, C);
  EXPECT_EQ(Items[X].Parent, A);
  EXPECT_EQ(Items.Level(X), 1u);
  EXPECT_FALSE(Items.Visible(X)) << "under a collapsed parent";
  // Root rows count only the three top-level items while A is collapsed. Expanding A adds X's row.
  EXPECT_EQ(Items.TotalRows(), 3u);
  Items.SetExpanded(A, true);
  EXPECT_EQ(Items.TotalRows(), 4u);
  ExpectConsistent(Items);
}

TEST(TreeViewItems, DetachListsChildrenFirstAndKeepsThemQueryable) {
  TTreeItems Items;
  const TIndex P = AddLast(Items, Root);
  const TIndex A = AddLast(Items, P);
  const TIndex A1 = AddLast(Items, A);
  const TIndex B = AddLast(Items, P);
  const TIndex Q = AddLast(Items, Root);
  Items.SetExpanded(P, true);
  Items.SetExpanded(A, true);
  const std::vector<HTREEITEM> Order = Items.Detach(P);
  const std::vector<HTREEITEM> Expected{Items.Handle(A1), Items.Handle(A), Items.Handle(B), Items.Handle(P)};
  // Detach lists a parent only after all its descendants, and the detached root P comes last.
  EXPECT_EQ(Order, Expected);
  // Only Q remains in the live tree, so there is one row.
  EXPECT_EQ(Items.TotalRows(), 1u);
  EXPECT_EQ(Items.FirstRoot(), Q);
  EXPECT_EQ(Items.Find(Items.Handle(A)), A) << "alive until freed";
  EXPECT_FALSE(Items.Visible(A1));
  // Deleting inside the detached subtree and adding to it leave the live tree alone.
  for (HTREEITEM H : Items.Detach(A)) Items.Free(Items.Find(H));
  AddLast(Items, B);
  EXPECT_EQ(Items.TotalRows(), 1u);
  // A and A1 were freed by the inner detach and no longer resolve, so this frees only B, P and the
  // item added under B, leaving Q as the single item.
  for (HTREEITEM H : Order)
    if (TIndex I = Items.Find(H)) Items.Free(I);
  EXPECT_EQ(Items.Count(), 1u);
  ExpectConsistent(Items);
}

TEST(TreeViewItems, RowsMatchAPlainWalkUnderRandomChanges) {
  // The fixed seed makes the sequence of operations repeat identically on every run.
  std::mt19937 Random(7);
  TTreeItems Items;
  std::vector<TIndex> Live;
  auto Pick = [&] { return Live[Random() % Live.size()]; };
  for (int Step = 0; Step < 1500; ++Step) {
    // Ops 0 to 4 insert, 5 to 7 toggle expansion, 8 deletes a subtree once more than five items
    // live, and the rest sort. An empty tree always inserts.
    const unsigned Op = Random() % 10;
    if (Live.empty() || Op < 5) {
      const TIndex Parent = Live.empty() || Random() % 4 == 0 ? Root : Pick();
      TIndex Prev = Root;
      // The new item goes last, after the first child, or first, so every insert position is
      // exercised.
      if (Random() % 2) Prev = Items[Parent].LastChild;
      else if (Items[Parent].FirstChild != Root && Random() % 2) Prev = Items[Parent].FirstChild;
      Live.push_back(Items.Insert(Parent, Prev));
    } else if (Op < 8) {
      const TIndex I = Pick();
      Items.SetExpanded(I, !Items.Expanded(I));
    } else if (Op == 8 && Live.size() > 5) {
      DeleteSubtree(Items, Pick());
      // Deleting a subtree also frees descendants that Live holds, so every index whose slot is no
      // longer alive is dropped before the next pick.
      std::erase_if(Live, [&](TIndex I) { return !Items[I].Alive; });
    } else {
      const TIndex Parent = Random() % 3 == 0 ? Root : Pick();
      // Keying the comparison on the slot index modulo 5 gives many equal keys, so the sort's
      // order for ties is exercised too.
      Items.SortChildren(Parent, Random() % 2, [&](TIndex A, TIndex B) { return A % 5 < B % 5; });
    }
    // The full check runs every 50 steps, starting at step 0.
    if (Step % 50 == 0) ExpectConsistent(Items);
  }
  // Once everything is expanded, every item has a row, so the last check covers the whole tree.
  for (TIndex I : Live) Items.SetExpanded(I, true);
  ExpectConsistent(Items);
}

TEST(TreeViewItems, SlotsAcrossManyPagesKeepTheirItemsAndHandles) {
  TTreeItems Items;
  std::vector<TIndex> Slots;
  std::vector<HTREEITEM> Handles;
  TIndex Parent = Root;
  for (int I = 0; I < 9000; ++I) {  // several pages of slots, every tenth item a new parent
    const TIndex S = AddLast(Items, Parent);
    Items[S].Param = LPARAM(I);
    Slots.push_back(S);
    Handles.push_back(Items.Handle(S));
    // Item 0 becomes the first parent, items 1 to 10 go under it, and item 10 becomes the next
    // parent, so the items form a long chain in which every later item descends from each earlier
    // tenth item.
    if (I % 10 == 0) Parent = S;
  }
  for (std::size_t K = 0; K < Slots.size(); ++K) {
    ASSERT_EQ(Items[Slots[K]].Param, LPARAM(K)) << "items keep their contents while the store grows";
    ASSERT_EQ(Items.Find(Handles[K]), Slots[K]);
  }
  // Free a chain in the middle: its slots come back with new handles, the rest stay put.
  const std::size_t Cut = 4500;
  const std::size_t Before = Items.Count();
  // Slots[4500] is such a tenth item, so every item from 4500 on lies in its subtree, and 4500
  // items are freed.
  DeleteSubtree(Items, Slots[Cut]);
  const std::size_t Freed = Before - Items.Count();
  for (std::size_t K = Cut; K < Slots.size(); ++K) ASSERT_EQ(Items.Find(Handles[K]), Root) << K;
  std::vector<TIndex> Again;
  for (std::size_t K = 0; K < Freed + 3; ++K) Again.push_back(AddLast(Items, Slots[0]));
  // The expected highest index is Slots.size() + 3: the freed slots are all reused before the
  // store grows by the three extra items.
  EXPECT_EQ(*std::max_element(Again.begin(), Again.end()), TIndex(Slots.size() + 3)) << "reuse before growth";
  for (std::size_t K = 0; K < Cut; ++K) {
    ASSERT_EQ(Items[Slots[K]].Param, LPARAM(K));
    ASSERT_EQ(Items.Find(Handles[K]), Slots[K]);
  }
  for (std::size_t K = Cut; K < Slots.size(); ++K) ASSERT_EQ(Items.Find(Handles[K]), Root) << K;
  ExpectConsistent(Items);

  // After Clear no handle from any page answers, and the store grows again from the root.
  Items.Clear();
  EXPECT_EQ(Items.Count(), 0u);
  EXPECT_EQ(Items.TotalRows(), 0u);
  TIndex Last = Root;
  // Each item is inserted after the previous one, so the 3000th item sits on row 2999.
  for (int I = 0; I < 3000; ++I) Last = Items.Insert(Root, Last);
  for (HTREEITEM H : Handles) ASSERT_EQ(Items.Find(H), Root);
  EXPECT_EQ(Items.RowOf(Last), 2999u);
}

TEST(TreeViewItems, RowLookupsOnAWideListCostTheNearEnd) {
  TTreeItems Items;
  TIndex Last = Root;
  // Each insert follows the previous item, so Last ends on row 99999.
  for (int I = 0; I < 100000; ++I) Last = Items.Insert(Root, Last);
  // Both ends answer at once; a quadratic walk would show here only as time, so check the values.
  EXPECT_EQ(Items.RowOf(Last), 99999u);
  EXPECT_EQ(Items.ItemAtRow(99999), Last);
  EXPECT_EQ(Items.ItemAtRow(0), Items.FirstRoot());
  EXPECT_LT(Items.CompareOrder(Items.FirstRoot(), Last), 0);
}

TEST(TreeViewItems, SortIsStableAndRecursesOnRequest) {
  TTreeItems Items;
  std::vector<TIndex> Top;
  for (int I = 0; I < 6; ++I) Top.push_back(AddLast(Items, Root));
  std::vector<TIndex> Kids;
  for (int I = 0; I < 4; ++I) Kids.push_back(AddLast(Items, Top[0]));
  // The key is the slot's parity, which gives many ties. The stable reference sort defines where
  // the tied items must end up.
  auto Key = [&](TIndex I) { return int(I) % 2; };
  auto Less = [&](TIndex A, TIndex B) { return Key(A) < Key(B); };
  Items.SortChildren(Root, false, Less);
  std::vector<TIndex> Got;
  for (TIndex C = Items.FirstRoot(); C != Root; C = Items[C].Next) Got.push_back(C);
  std::vector<TIndex> Expected = Top;
  std::stable_sort(Expected.begin(), Expected.end(), Less);
  EXPECT_EQ(Got, Expected);
  EXPECT_EQ(Items[Top[0]].FirstChild, Kids[0]) << "children untouched without recursion";
  // A descending order by index, applied recursively. It reverses Top[0]'s children and puts
  // Top.front(), the root item with the lowest index, last.
  Items.SortChildren(Root, true, [&](TIndex A, TIndex B) { return A > B; });
  EXPECT_EQ(Items[Top[0]].FirstChild, Kids.back());
  EXPECT_EQ(Items[Root].LastChild, Top.front());
  ExpectConsistent(Items);
}

TEST(TreeViewItems, OwnTextsFollowTheirSlots) {
  TTreeItems Items;
  std::vector<TIndex> Slots;
  for (int I = 0; I < 700; ++I) {  // texts over several pages
    Slots.push_back(AddLast(Items, Root));
    Items.SetText(Slots.back(), "item " + std::to_string(I));
  }
  // A text width is kept per item, and -1 means none is stored.
  Items.SetTextWidth(Slots[1], 42);
  EXPECT_EQ(Items.TextWidth(Slots[1]), 42);
  Items.SetText(Slots[1], "other");
  EXPECT_EQ(Items.TextWidth(Slots[1]), -1) << "a new text forgets the old width";
  Items.SetTextWidth(Slots[2], 7);
  Items.ResetTextWidths();
  EXPECT_EQ(Items.TextWidth(Slots[2]), -1);

  // A freed slot's text does not reach the item that reuses it, whole pages freed included.
  for (int I = 0; I < 600; I += 2) DeleteSubtree(Items, Slots[I]);
  for (int I = 0; I < 600; I += 2) {
    const TIndex Again = AddLast(Items, Root);
    EXPECT_EQ(Items.Text(Again), "") << Again;
    EXPECT_EQ(Items.TextWidth(Again), -1);
  }
  EXPECT_EQ(Items.Text(Slots[3]), "item 3");
  EXPECT_EQ(Items.Text(Slots[699]), "item 699");

  // An empty text keeps nothing, not even a width.
  Items.SetText(Slots[3], "");
  Items.SetTextWidth(Slots[3], 5);
  EXPECT_EQ(Items.Text(Slots[3]), "");
  EXPECT_EQ(Items.TextWidth(Slots[3]), -1);

  Items.Clear();
  const TIndex Fresh = AddLast(Items, Root);
  EXPECT_EQ(Items.Text(Fresh), "");
}

}  // namespace
