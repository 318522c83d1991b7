// The store's row order in chunks: inserts and deletes anywhere, across chunk splits and emptied
// chunks, keep positions and searches the same as a plain list's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/db/paradox/RowOrder.h"

using zv::detail::TPxRowOrder;

namespace {

// Checks the order both ways, by position and through ForEach, which must visit each position
// exactly once with the model's row there.
void ExpectSame(const TPxRowOrder& Order, const std::vector<TPxRowId>& Model) {
  ASSERT_EQ(Order.Count(), Model.size());
  for (size_t P = 0; P < Model.size(); ++P) ASSERT_EQ(Order[P], Model[P]) << "position " << P;
  size_t Visited = 0;
  Order.ForEach([&](size_t P, TPxRowId Row) {
    EXPECT_EQ(Row, Model[P]);
    ++Visited;
  });
  EXPECT_EQ(Visited, Model.size());
}

TEST(RowOrder, MatchesAPlainListThroughInsertsAndDeletes) {
  struct TCase {
    const char* Name;
    size_t Start;  // rows assigned first
    int Inserts, Deletes;
  };
  const TCase Cases[] = {
      {"GrowingFromEmpty", 0, 9000, 2000},   // chunks split many times
      {"ShrinkingToEmpty", 5000, 0, 5000},   // chunks empty and go
      {"Mixed", 3000, 4000, 6000},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<TPxRowId> Model(C.Start);
    // Starts with even ids 0, 2, 4 and so on; later inserts use odd ids from Start * 2 + 1 upward,
    // so no id is ever repeated.
    for (size_t I = 0; I < C.Start; ++I) Model[I] = TPxRowId(I * 2);  // sorted, for the searches
    TPxRowOrder Order;
    Order.Assign(Model);
    uint64_t Seed = 7;
    // A fixed-seed 64-bit linear congruential step keeps every run the same; the shift drops the
    // weaker low bits.
    auto Next = [&] { return (Seed = Seed * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
    TPxRowId NextId = TPxRowId(C.Start * 2 + 1);
    for (int Inserts = C.Inserts, Deletes = C.Deletes; Inserts + Deletes > 0;) {
      // Inserts when no deletes remain or there is no row to delete, otherwise it flips a coin
      // while inserts remain; the loop ends with both counts at zero.
      bool Insert = Deletes == 0 || Model.empty() || (Inserts > 0 && Next() % 2 == 0);
      if (Insert) {
        // The range includes Model.size(), so appending after the last row is also tested.
        size_t At = Next() % (Model.size() + 1);
        Model.insert(Model.begin() + ptrdiff_t(At), NextId);
        Order.Insert(At, NextId++);
        --Inserts;
      } else {
        size_t At = Next() % Model.size();
        Model.erase(Model.begin() + ptrdiff_t(At));
        Order.Erase(At);
        --Deletes;
      }
    }
    ExpectSame(Order, Model);
  }
}

TEST(RowOrder, LowerBoundFindsTheFirstRowNotLess) {
  std::vector<TPxRowId> Model;
  for (TPxRowId Id = 0; Id < 5000; Id += 2) Model.push_back(Id);
  TPxRowOrder Order;
  Order.Assign(Model);
  // Walks backwards so each erase leaves the positions still to visit unchanged; every third row
  // goes and the rest stay sorted.
  for (size_t P = Model.size(); P-- > 0;)
    if (P % 3 == 0) {
      Model.erase(Model.begin() + ptrdiff_t(P));
      Order.Erase(P);
    }
  // Covers present keys, missing ones, and 6000, which lies beyond every row and should give
  // Count().
  for (TPxRowId Key : {TPxRowId(0), TPxRowId(1), TPxRowId(2047), TPxRowId(2048), TPxRowId(4998), TPxRowId(4999), TPxRowId(6000)}) {
    size_t Expected = size_t(std::lower_bound(Model.begin(), Model.end(), Key) - Model.begin());
    EXPECT_EQ(Order.LowerBound([&](TPxRowId Row) { return Row < Key; }), Expected) << "key " << Key;
  }
  Order.Clear();
  EXPECT_EQ(Order.Count(), 0u);
  // On an empty order the result is 0 whatever the predicate says.
  EXPECT_EQ(Order.LowerBound([](TPxRowId) { return true; }), 0u);
}

}  // namespace
