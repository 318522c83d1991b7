// The grid's node pool: slots by size, slabs kept across a reload and given back after a smaller one, a pool
// that outlives its grid while a node does; and the cell records kept in it, in place or boxed.

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>

#include "GridFixture.h"
#include "grid/zvDBGridNodePool.h"
#include "platform/base/LargePages.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

class NodePoolTest : public GridTest {
 protected:
  // Data with Id and Amount only, over Rows records, under Source.
  void MakeNumbers(int Rows) {
    Data = New<TMemDataSet>(Form);
    Data->FieldDefs()->Add("Id", ftInteger);
    Data->FieldDefs()->Add("Amount", ftFloat);
    Data->Open();
    for (int R = 1; R <= Rows; ++R) {
      Data->Append();
      Data->FieldByName("Id")->SetAsInteger(R);
      Data->FieldByName("Amount")->SetAsFloat(R * 1.5);
      Data->Post();
    }
    Data->First();
    Source = New<TDataSource>(Form);
    Source->SetDataSet(Data);
  }
};

// A pool used as a grid uses it: made on the heap, let go of by Detach.
struct TPoolHandle {
  TzvDBGridNodePool* Pool = new TzvDBGridNodePool;
  ~TPoolHandle() { Pool->Detach(); }
};

}  // namespace

TEST(NodePool, SlotsComeBackBySizeAndTheSlabsAreHandedOutAgainFromTheFirst) {
  const size_t PagesBefore = zv::LargePagesInUse();
  {
    TPoolHandle H;
    TzvDBGridNodePool& P = *H.Pool;
    // Enough 256-byte blocks for three slabs, and one block of each of a few sizes.
    std::vector<void*> Blocks;
    for (int I = 0; I < 3 * 8192; ++I) Blocks.push_back(P.Allocate(256));
    ASSERT_EQ(P.SlabCount(), 4u);
    std::set<void*> Distinct(Blocks.begin(), Blocks.end());
    EXPECT_EQ(Distinct.size(), Blocks.size());
    for (void* B : Blocks) {
      ASSERT_EQ(TzvDBGridNodePool::Of(B), &P);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(B) % TzvDBGridNodePool::Step, 0u);
    }
    void* Odd = P.Allocate(13);
    EXPECT_EQ(TzvDBGridNodePool::Of(Odd), &P);
    // A freed slot goes to the next block of its size only.
    void* Freed = Blocks[100];
    TzvDBGridNodePool::Release(Freed, 256);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(Freed) + 8)) << "a free slot is poisoned";
#endif
    void* Other = P.Allocate(248);
    EXPECT_NE(Other, Freed);
    EXPECT_EQ(P.Allocate(250), Freed) << "sizes count in whole steps";
    // Past MaxSlot the heap serves, in and out by size.
    void* Big = P.Allocate(TzvDBGridNodePool::MaxSlot + 1);
    TzvDBGridNodePool::Release(Big, TzvDBGridNodePool::MaxSlot + 1);
    EXPECT_EQ(P.LiveCount(), Blocks.size() + 2);
    EXPECT_EQ(P.LiveBytes(), Blocks.size() * 256 + 16 + 248);

    // Emptied, the pool keeps its slabs and starts over at the first one.
    TzvDBGridNodePool::Release(Odd, 13);
    TzvDBGridNodePool::Release(Other, 248);
    for (void* B : Blocks) TzvDBGridNodePool::Release(B, 256);
    EXPECT_EQ(P.LiveCount(), 0u);
    EXPECT_EQ(P.LiveBytes(), 0u);
    EXPECT_EQ(P.SlabCount(), 4u);
    EXPECT_EQ(zv::LargePagesInUse(), PagesBefore + 4 * zv::LargePageSize);
    EXPECT_EQ(P.Allocate(256), Blocks[0]) << "the first slot of the first slab again";
    // The load after the emptying reached one slab: the rest go back.
    P.ReleaseUnused();
    EXPECT_EQ(P.SlabCount(), 1u);
    EXPECT_EQ(zv::LargePagesInUse(), PagesBefore + zv::LargePageSize);
    // A load that made nothing gives every slab back.
    TzvDBGridNodePool::Release(Blocks[0], 256);
    P.ReleaseUnused();
    EXPECT_EQ(P.SlabCount(), 0u);
    EXPECT_EQ(zv::LargePagesInUse(), PagesBefore);
  }
  EXPECT_EQ(zv::LargePagesInUse(), PagesBefore);
}

TEST(NodePool, AFillHasTheSlabsAheadOfItMadeAndGivesBackThoseItDidNotReach) {
  const size_t PagesBefore = zv::LargePagesInUse();
  {
    TPoolHandle H;
    TzvDBGridNodePool& P = *H.Pool;
    std::vector<uint64_t*> Blocks;
    {
      TzvDBGridNodePool::TFillAhead Fill(P);
      // Blocks of 256 bytes over four slabs, each written as it comes, while the worker makes the slabs
      // ahead: what it makes must leave what was written alone.
      auto Add = [&](uint64_t Count) {
        for (uint64_t I = 0; I < Count; ++I) {
          auto* B = static_cast<uint64_t*>(P.Allocate(256));
          std::fill(B, B + 32, uint64_t(Blocks.size()));
          Blocks.push_back(B);
        }
      };
      Add(8192);
      EXPECT_EQ(P.SlabCount(), 2u) << "none ahead while nothing more is expected";
      P.ExpectMore(zv::LargePageSize + 1);
      Add(8192);
      EXPECT_EQ(P.SlabCount(), 4u) << "one ahead for what is expected past the slab taken";
      P.ExpectMore(size_t(1) << 30);
      Add(8192);
      {
        TzvDBGridNodePool::TFillAhead Inner(P);
        Blocks.push_back(static_cast<uint64_t*>(P.Allocate(256)));
        std::fill(Blocks.back(), Blocks.back() + 32, Blocks.size() - 1);
      }
      EXPECT_EQ(P.SlabCount(), 4 + TzvDBGridNodePool::AheadSlabs);
      P.ReleaseUnused();
      EXPECT_EQ(P.SlabCount(), 4 + TzvDBGridNodePool::AheadSlabs) << "kept while the fill runs";
    }
    for (uint64_t I = 0; I < Blocks.size(); ++I)
      ASSERT_TRUE(std::all_of(Blocks[I], Blocks[I] + 32, [&](uint64_t V) { return V == I; })) << "block " << I;
    P.ReleaseUnused();
    EXPECT_EQ(P.SlabCount(), 4u);
    EXPECT_EQ(zv::LargePagesInUse(), PagesBefore + 4 * zv::LargePageSize);
    for (uint64_t* B : Blocks) TzvDBGridNodePool::Release(B, 256);
  }
  EXPECT_EQ(zv::LargePagesInUse(), PagesBefore);
}

TEST(NodePool, ADetachedPoolGoesWithItsLastSlot) {
  const size_t PagesBefore = zv::LargePagesInUse();
  auto* Pool = new TzvDBGridNodePool;
  void* A = Pool->Allocate(64);
  void* B = Pool->Allocate(200);
  Pool->Detach();
  TzvDBGridNodePool::Release(A, 64);
  EXPECT_EQ(zv::LargePagesInUse(), PagesBefore + zv::LargePageSize) << "a slot is still out";
  TzvDBGridNodePool::Release(B, 200);
  EXPECT_EQ(zv::LargePagesInUse(), PagesBefore);
}

TEST_F(NodePoolTest, AReloadWritesIntoTheSlabsOfTheLastLoadAndASmallerOneGivesTheRestBack) {
  // Rows for a few slabs.
  MakeNumbers(20000);
  const size_t PagesBefore = zv::LargePagesInUse();
  MakeGrid({"Id", "Amount"});
  ASSERT_EQ(Grid->Count(), 20000);
  const size_t Slabs = Grid->NodePool().SlabCount();
  ASSERT_GE(Slabs, 2u);
  // The texts of a large load lie together past its first slabs, not one beside each node: a sort by
  // text reads them all.
  for (int I = 15001; I < 20000; I += 555) {
    std::string_view Before, Here;
    ASSERT_TRUE(static_cast<TzvDBGridNode*>(Grid->Items(I - 1))->CellTextView(0, Before));
    ASSERT_TRUE(static_cast<TzvDBGridNode*>(Grid->Items(I))->CellTextView(0, Here));
    EXPECT_LT(std::abs(Here.data() - Before.data()), 64) << "row " << I;
  }
  EXPECT_EQ(zv::LargePagesInUse(), PagesBefore + Slabs * zv::LargePageSize);
  struct TStep {
    const char* Name;
    std::function<void()> Change;
    int Rows;
    size_t Slabs;  // 0: as many as the first load took
  };
  const TStep Steps[] = {
      {"reload", [&] { Grid->RefreshAll(); }, 20000, 0},
      {"reload after a change", [&] { Data->Edit(), Data->FieldByName("Amount")->SetAsFloat(1), Data->Post(); },
       20000, 0},
      {"filtered to a few records",
       [&] {
         Data->OnFilterRecord = [](TDataSet* D, bool& Accept) { Accept = D->FieldByName("Id")->AsInteger() <= 1000; };
         Data->SetFiltered(true);
       },
       1000, 1},
      {"closed", [&] { Data->Close(); }, 0, 0},
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.Name);
    S.Change();
    Pump();
    ASSERT_EQ(Grid->Count(), S.Rows);
    const size_t Expected = S.Rows == 0 ? 0 : S.Slabs ? S.Slabs : Slabs;
    EXPECT_EQ(Grid->NodePool().SlabCount(), Expected);
    EXPECT_EQ(zv::LargePagesInUse(), PagesBefore + Expected * zv::LargePageSize);
  }
  Data->Open();
  Pump();
  ASSERT_EQ(Grid->Count(), 1000);
  // The tree list base frees the nodes after the grid's own members: the pool goes with the last node.
  Grid->Free();
  Grid = nullptr;
  EXPECT_EQ(zv::LargePagesInUse(), PagesBefore);
}

TEST_F(NodePoolTest, ALoadThatFailsWhileSlabsAreMadeAheadGivesThemBackAndTheNextLoadIsWhole) {
  MakeNumbers(20000);
  const size_t PagesBefore = zv::LargePagesInUse();
  MakeGrid({"Id", "Amount"});
  const size_t Slabs = Grid->NodePool().SlabCount();
  ASSERT_GE(Slabs, 4u) << "halfway, a load of this size has slabs made ahead of it";
  // Closed, the grid gives every slab back: the next load makes its slabs anew, those ahead on the worker.
  Data->Close();
  Pump();
  ASSERT_EQ(Grid->NodePool().SlabCount(), 0u);
  size_t SlabsAtFailure = 0;
  Grid->OnRefreshNodeData = [&](TObject*, TzvTreeListNode*) {
    if (Grid->Count() < 10000) return;
    SlabsAtFailure = Grid->NodePool().SlabCount();
    throw std::runtime_error("stop");
  };
  EXPECT_THROW(Data->Open(), std::runtime_error);
  EXPECT_FALSE(Grid->ReadingRecords());
  EXPECT_LT(Grid->NodePool().SlabCount(), SlabsAtFailure) << "the slabs made ahead and not reached go back";
  EXPECT_EQ(zv::LargePagesInUse(), PagesBefore + Grid->NodePool().SlabCount() * zv::LargePageSize);
  Grid->OnRefreshNodeData = nullptr;
  Grid->RefreshAll();
  ASSERT_EQ(Grid->Count(), 20000);
  EXPECT_EQ(static_cast<TzvDBGridNode*>(Grid->Items(19999))->Key(), Variant(20000));
  EXPECT_EQ(Grid->NodePool().SlabCount(), Slabs);
  Grid->Free();
  Grid = nullptr;
  EXPECT_EQ(zv::LargePagesInUse(), PagesBefore);
}

TEST_F(NodePoolTest, CellRecordsKeepTheirValuesAcrossTheSlotLimit) {
  // 64 records fill the largest slot; more take the heap. Grown, moved and deleted across the limit both ways.
  MakeData(1);
  MakeGrid();
  auto* Node = static_cast<TzvDBGridNode*>(Grid->Add());
  auto Check = [&](const std::vector<int>& Values) {
    ASSERT_EQ(Node->NodeDataCount(), int(Values.size()));
    for (int I = 0; I < int(Values.size()); ++I) {
      TNodeVariantData D;
      Node->GetNodeData(I, D);
      ASSERT_EQ(D.Value, Variant(Values[size_t(I)])) << "cell " << I;
      ASSERT_EQ(D.LookupKey, Variant("k" + std::to_string(Values[size_t(I)]))) << "cell " << I;
    }
  };
  std::vector<int> Values;
  for (int I = 0; I < 66; ++I) {
    Node->SetNodeData(I, {NodeDataValue | NodeDataLookupKey, Variant(I), Variant("k" + std::to_string(I))});
    Values.push_back(I);
  }
  Check(Values);
  for (int Delete : {0, 64, 30}) {
    Node->DeleteNodeData(Delete);
    Values.erase(Values.begin() + Delete);
    Check(Values);
  }
  // A move past the records grows them (the texts are there already, as the tree list's move makes them).
  Node->SetCellText(70, "");
  Node->MoveNodeData(0, 70);
  Values.resize(71, -1);
  std::rotate(Values.begin(), Values.begin() + 1, Values.end());
  ASSERT_EQ(Node->NodeDataCount(), 71);
  for (int I = 0; I < 71; ++I) {
    TNodeVariantData D;
    Node->GetNodeData(I, D);
    if (Values[size_t(I)] < 0)
      EXPECT_EQ(D.Flags, 0) << "cell " << I;
    else
      EXPECT_EQ(D.Value, Variant(Values[size_t(I)])) << "cell " << I;
  }
  while (Node->NodeDataCount() > 0) Node->DeleteNodeData(Node->NodeDataCount() - 1);
  EXPECT_EQ(Node->NodeDataBytes(), 0u);
}

TEST_F(NodePoolTest, CellRecordsGiveBackEveryKindOfValueExactly) {
  MakeData(1);
  MakeGrid();
  auto* Node = static_cast<TzvDBGridNode*>(Grid->Add());
  Variant Array = Variant::MakeArray(0, 1);
  Array[1] = Variant("x");
  const Variant Values[] = {Variant(),
                            Null(),
                            Variant(int16_t(-32768)),
                            Variant(-7),
                            Variant(uint8_t(255)),
                            Variant(static_cast<long long>(INT64_MIN)),
                            Variant(true),
                            Variant(false),
                            Variant(1.1f),
                            Variant(-0.0),
                            Variant(std::numeric_limits<double>::quiet_NaN()),
                            Variant(1e308),
                            Variant::FromDateTime(EncodeDate(2003, 2, 1) + 0.75),
                            Variant(Currency::FromRaw(-123456789)),
                            Variant(""),
                            Variant("a text past the short-string room of the library's strings"),
                            Array};
  auto Same = [](const Variant& A, const Variant& B) {
    if (A.VarType() != B.VarType()) return false;
    switch (A.VarType()) {
      case varSingle:
      case varDouble:
      case varDate: {
        const double X = A.AsDouble(), Y = B.AsDouble();
        return std::memcmp(&X, &Y, sizeof X) == 0;
      }
      case varEmpty:
      case varNull:
        return true;
      default:
        return A == B;
    }
  };
  for (bool WithKey : {false, true}) {
    for (size_t I = 0; I < std::size(Values); ++I) {
      SCOPED_TRACE(testing::Message() << "value " << I << (WithKey ? " with a lookup key" : ""));
      const TNodeVariantData In{uint8_t(NodeDataValue | (WithKey ? NodeDataLookupKey : 0)), Values[I],
                                WithKey ? Values[(I + 5) % std::size(Values)] : Variant()};
      // Written over the record of the value before, so that a record's old form does not stay behind.
      Node->SetNodeData(1, In);
      TNodeVariantData Out;
      Node->GetNodeData(1, Out);
      EXPECT_EQ(Out.Flags, In.Flags);
      EXPECT_TRUE(Same(Out.Value, In.Value)) << Out.Value.VarType();
      EXPECT_TRUE(Same(Out.LookupKey, In.LookupKey)) << Out.LookupKey.VarType();
    }
  }
}
