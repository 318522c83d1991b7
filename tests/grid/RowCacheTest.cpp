// The grid's row caches after the changes that rebuild them (a load, a sort, grouping, a filter, an insert,
// collapsing, rows added by a record-buffer grid while it lays itself out): each row's node and each node's
// row as a walk of the tree gives them, and the same answers, top row, focused row and scroll bar as after
// a full rebuild.

#include <algorithm>
#include <functional>

#include "GroupFixture.h"
#include "platform/base/Guards.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace {

struct TRows {
  std::vector<TzvTreeListNode*> Nodes;  // by row, as cached
  int Count = 0, Top = -1, Focused = -1;
  int ScrollMax = 0, ScrollPos = 0;
  bool operator==(const TRows&) const = default;
};

TRows ReadRows(TCustomzvDBGrid* G) {
  TRows R;
  R.Count = G->GetVisibleNodeCount();
  for (int I = 0; I < R.Count; ++I) R.Nodes.push_back(G->GetVisibleNode(I));
  R.Top = G->TopVisibleIndex();
  R.Focused = G->FocusedVisibleIndex();
  SCROLLINFO Info{};
  Info.fMask = SIF_RANGE | SIF_POS;
  GetScrollInfo(G->Handle(), SB_VERT, &Info);
  R.ScrollMax = Info.nMax;
  R.ScrollPos = Info.nPos;
  return R;
}

class RowCacheTest : public GroupTest {
 protected:
  // The cached rows against the tree: the shown nodes in display order, every hidden one without a row.
  void ExpectRowsAsTree() {
    std::vector<TzvTreeListNode*> Shown, Hidden;
    std::function<void(TzvTreeListNode*, bool)> Visit = [&](TzvTreeListNode* N, bool Visible) {
      (Visible ? Shown : Hidden).push_back(N);
      for (int I = 0; I < N->Count(); ++I) Visit(N->Items(I), Visible && N->Expanded());
    };
    for (TzvTreeListNode* Root : Grid->RootNodes()) Visit(Root, true);
    ASSERT_TRUE(Grid->CachesValid());
    ASSERT_EQ(Grid->GetVisibleNodeCount(), int(Shown.size()));
    for (int I = 0; I < int(Shown.size()); ++I) {
      EXPECT_EQ(Grid->GetVisibleNode(I), Shown[size_t(I)]) << "row " << I;
      EXPECT_EQ(Grid->GetVisibleIndex(Shown[size_t(I)]), I) << "row " << I;
    }
    EXPECT_EQ(Grid->GetVisibleNode(int(Shown.size())), nullptr);
    for (TzvTreeListNode* N : Hidden) EXPECT_EQ(Grid->GetVisibleIndex(N), -1);
  }
  // The key index, however it was filled, answers each key with its first record row in tree order.
  void ExpectKeysFound() {
    std::vector<std::pair<int, TzvTreeListNode*>> First;
    for (TzvTreeListNode* N = Grid->GetFirstNode(); N; N = N->GetNext()) {
      const Variant& Key = static_cast<TzvDBGridNode*>(N)->Key();
      if (N->Count() > 0 || Key.VarType() != varInteger) continue;
      if (std::none_of(First.begin(), First.end(), [&](auto& F) { return F.first == Key.AsInteger(); }))
        First.emplace_back(Key.AsInteger(), N);
    }
    ASSERT_FALSE(First.empty());
    for (auto& [Key, Node] : First) EXPECT_EQ(Grid->FindKeyNode(Variant(Key)), Node) << "key " << Key;
  }
  void ExpectRowsAsRebuilt() {
    TRows Before = ReadRows(Grid);
    Grid->ClearCaches();
    Grid->LayoutChanged();
    EXPECT_TRUE(ReadRows(Grid) == Before);
  }
};

}  // namespace

TEST_F(RowCacheTest, RowsAfterEachChangeAreThoseOfTheTreeAndOfARebuild) {
  struct TCase {
    const char* Name;
    std::function<void()> Change;
  };
  auto Sort = [this](const char* Field, TzvTreeListColumnSort How) { Col(Field)->SetSorted(How); };
  auto Group = [this] { Col("City")->SetGroupIndex(0); };
  auto Filter = [this] {
    Data->OnFilterRecord = [](TDataSet* D, bool& Accept) { Accept = D->FieldByName("Qty")->AsInteger() > 3; };
    Data->SetFiltered(true);
  };
  auto Insert = [this] {
    Data->MoveBy(4);
    Data->Insert();
  };
  const TCase Cases[] = {
      {"load", [] {}},
      // Keys repeated in the table: the index keeps the first record read.
      {"load with repeated keys",
       [this] {
         Data->First();
         Data->MoveBy(6);
         Data->Edit();
         Data->FieldByName("Id")->SetAsInteger(3);
         Data->Post();
         Grid->RefreshAll();
       }},
      {"sort", [=] { Sort("Qty", csDown); }},
      // Already in this order: no node moves.
      {"sort that moves nothing", [=] { Sort("Id", csUp); }},
      {"sort of text", [=] { Sort("Name", csUp); }},
      {"group", Group},
      {"group and sort below it",
       [=] {
         Group();
         Sort("Qty", csUp);
       }},
      {"group, one collapsed",
       [=, this] {
         Group();
         Grid->Items(1)->Collapse(false);
       }},
      {"group, all collapsed",
       [=, this] {
         Group();
         TUpdateScope<TCustomzvTreeList> Update(Grid);
         for (TzvTreeListNode* Root : Grid->RootNodes()) Root->Collapse(true);
       }},
      {"filter", Filter},
      {"filter while grouped",
       [=] {
         Group();
         Filter();
       }},
      {"insert", Insert},
      {"insert posted",
       [=, this] {
         Insert();
         Data->FieldByName("Id")->SetAsInteger(21);
         Data->Post();
       }},
      {"insert while grouped",
       [=] {
         Group();
         Insert();
       }},
      {"scrolled and sorted",
       [=, this] {
         Data->Last();
         Sort("Qty", csUp);
       }},
      // Record-buffer mode: the layout pass adds the roots that the smaller rows make room for.
      {"record buffer, rows made smaller",
       [this] {
         Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoLoadAllRecords});
         Grid->Font()->SetSize(16);
         Pump();
         Grid->Font()->SetSize(8);
       }},
      {"record buffer grown",
       [this] {
         Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoLoadAllRecords});
         Pump();
         Grid->SetBounds(0, 0, 500, 360);
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    MakeGroupGrid(500, 200);
    Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoAutoSort});
    Pump();
    C.Change();
    Pump();
    ExpectRowsAsTree();
    ExpectRowsAsRebuilt();
    ExpectRowsAsTree();
    if (Grid->IsLoadAllMode()) ExpectKeysFound();
    TearDown();
  }
}
