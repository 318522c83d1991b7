// A table's own order in chunks: inserts and deletes anywhere, across chunk splits and emptied chunks,
// keep every row's position, each position's row and the searches the same as a plain list's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/db/TableOrder.h"

namespace {

using TRowId = TTableOrder::TRowId;

void ExpectSame(const TTableOrder& Order, const std::vector<TRowId>& Model, const std::vector<TRowId>& Gone) {
  ASSERT_EQ(Order.Count(), Model.size());
  for (size_t P = 0; P < Model.size(); ++P) {
    ASSERT_EQ(Order[P], Model[P]) << "position " << P;
    ASSERT_EQ(Order.PositionOf(Model[P]), int(P)) << "row " << Model[P];
  }
  for (TRowId Row : Gone) EXPECT_EQ(Order.PositionOf(Row), -1) << "deleted row " << Row;
}

TEST(TableOrder, MatchesAPlainListThroughInsertsAndDeletes) {
  struct TCase {
    const char* Name;
    size_t Start;  // rows assigned first, their ids shuffled as another order shuffles them
    int Inserts, Deletes;
    TRowId FirstNewId;  // new rows' ids count up from here (below the assigned ones: the noted range widens)
  };
  const TCase Cases[] = {
      {"GrowingFromEmpty", 0, 9000, 2000, 100},  // chunks split many times
      {"ShrinkingToEmpty", 5000, 0, 5000, 0},    // chunks empty and go
      {"Mixed", 3000, 4000, 6000, 10000},
      {"NewIdsBelowTheOld", 3000, 3000, 1000, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    uint64_t Seed = 11;
    auto Next = [&] { return (Seed = Seed * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
    std::vector<TRowId> Model(C.Start);
    for (size_t I = 0; I < C.Start; ++I) Model[I] = TRowId(5000 + I);
    for (size_t I = Model.size(); I > 1; --I) std::swap(Model[I - 1], Model[Next() % I]);
    TTableOrder Order;
    Order.Assign(Model);
    std::vector<TRowId> Gone;
    TRowId NextId = C.FirstNewId;
    for (int Inserts = C.Inserts, Deletes = C.Deletes; Inserts + Deletes > 0;) {
      const bool Insert = Deletes == 0 || Model.empty() || (Inserts > 0 && Next() % 2 == 0);
      if (Insert) {
        const size_t At = Next() % (Model.size() + 1);
        Model.insert(Model.begin() + ptrdiff_t(At), NextId);
        Order.Insert(At, NextId++);
        --Inserts;
      } else {
        const size_t At = Next() % Model.size();
        Gone.push_back(Model[At]);
        Model.erase(Model.begin() + ptrdiff_t(At));
        Order.Erase(At);
        --Deletes;
      }
    }
    ExpectSame(Order, Model, Gone);
  }
}

TEST(TableOrder, PartitionPointAndUnknownRows) {
  std::vector<TRowId> Model;
  for (TRowId Id = 0; Id < 5000; Id += 2) Model.push_back(Id);
  TTableOrder Order;
  Order.Assign(Model);
  for (size_t P = Model.size(); P-- > 0;)
    if (P % 3 == 0) {
      Model.erase(Model.begin() + ptrdiff_t(P));
      Order.Erase(P);
    }
  for (TRowId Key : {TRowId(0), TRowId(1), TRowId(2047), TRowId(2048), TRowId(4998), TRowId(4999), TRowId(6000)}) {
    const size_t Expected = size_t(std::lower_bound(Model.begin(), Model.end(), Key) - Model.begin());
    EXPECT_EQ(Order.PartitionPoint([&](TRowId Row) { return Row < Key; }), Expected) << "key " << Key;
  }
  // Ids never in the order, beyond the noted range on either side or inside it.
  EXPECT_EQ(Order.PositionOf(1), -1);
  EXPECT_EQ(Order.PositionOf(99999), -1);
  Order.Clear();
  EXPECT_EQ(Order.Count(), 0u);
  EXPECT_EQ(Order.PositionOf(2), -1);
  EXPECT_EQ(Order.PartitionPoint([](TRowId) { return true; }), 0u);
}

}  // namespace
