#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Lists.h"

namespace {

int V[6] = {0, 1, 2, 3, 4, 5};

std::vector<int> Values(const TList& L) {
  std::vector<int> R;
  for (int I = 0; I < L.Count(); ++I) R.push_back(L[I] ? *static_cast<int*>(L[I]) : -1);
  return R;
}

// Records what Notify hears, as +n (added), -n (deleted), xn (extracted).
class TNotifyList : public TList {
  ZV_CLASS(TNotifyList, TList)
  std::vector<std::string>* Log = nullptr;

 protected:
  void Notify(void* Ptr, TListNotification Action) override {
    const char* Sign = Action == lnAdded ? "+" : Action == lnDeleted ? "-" : "x";
    Log->push_back(Sign + std::to_string(*static_cast<int*>(Ptr)));
  }
};

}  // namespace

TEST(List, EditingOperations) {
  TList L;
  for (int I : {3, 1, 4}) L.Add(&V[I]);
  L.Insert(0, &V[5]);
  L.Insert(4, &V[2]);
  EXPECT_EQ(Values(L), (std::vector<int>{5, 3, 1, 4, 2}));
  L.Move(0, 3);
  EXPECT_EQ(Values(L), (std::vector<int>{3, 1, 4, 5, 2}));
  L.Exchange(0, 4);
  EXPECT_EQ(Values(L), (std::vector<int>{2, 1, 4, 5, 3}));
  EXPECT_EQ(L.Remove(&V[4]), 2);
  EXPECT_EQ(L.Remove(&V[4]), -1);
  EXPECT_EQ(L.IndexOf(&V[5]), 2);
  EXPECT_EQ(L.Extract(&V[1]), &V[1]);
  EXPECT_EQ(L.Extract(&V[1]), nullptr);
  EXPECT_EQ(L.First(), &V[2]);
  EXPECT_EQ(L.Last(), &V[3]);
  L.Sort([](void* A, void* B) { return *static_cast<int*>(A) - *static_cast<int*>(B); });
  EXPECT_EQ(Values(L), (std::vector<int>{2, 3, 5}));
  L.SetCount(5);
  EXPECT_EQ(Values(L), (std::vector<int>{2, 3, 5, -1, -1}));
  L.SetItems(3, &V[0]);
  L.Pack();
  EXPECT_EQ(Values(L), (std::vector<int>{2, 3, 5, 0}));
  L.SetCapacity(100);
  EXPECT_GE(L.Capacity(), 100);
  L.Delete(0);
  EXPECT_EQ(Values(L), (std::vector<int>{3, 5, 0}));
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
}

TEST(List, IndexErrorsNameTheIndex) {
  TList L;
  L.Add(&V[1]);
  struct Case {
    std::function<void()> Op;
    const char* Message;
  } Cases[] = {
      {[&] { L.Items(1); }, "List index out of bounds (1)"},
      {[&] { L.Items(-1); }, "List index out of bounds (-1)"},
      {[&] { L.Delete(3); }, "List index out of bounds (3)"},
      {[&] { L.Insert(2, nullptr); }, "List index out of bounds (2)"},
      {[&] { L.Move(0, 1); }, "List index out of bounds (1)"},
      {[&] { L.Exchange(-2, 0); }, "List index out of bounds (-2)"},
      {[&] { L.SetItems(5, nullptr); }, "List index out of bounds (5)"},
      {[&] { L.SetCapacity(0); }, "List capacity out of bounds (0)"},
      {[&] { L.SetCount(-1); }, "List count out of bounds (-1)"},
  };
  for (const Case& C : Cases) {
    try {
      C.Op();
      ADD_FAILURE() << C.Message;
    } catch (EListError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
  EXPECT_EQ(Values(L), (std::vector<int>{1}));
  TList Empty;
  EXPECT_THROW(Empty.First(), EListError);
  EXPECT_THROW(Empty.Last(), EListError);
}

TEST(List, NotifyHearsEveryItemThatComesAndGoes) {
  std::vector<std::string> Log;
  TNotifyList* L = New<TNotifyList>();
  L->Log = &Log;
  L->Add(&V[1]);
  L->Add(nullptr);
  L->Insert(0, &V[2]);
  L->SetItems(1, &V[3]);
  L->Extract(&V[2]);
  L->Add(&V[4]);
  L->Free();  // clears first, so the descendant hears of what was left
  EXPECT_EQ(Log, (std::vector<std::string>{"+1", "+2", "-1", "+3", "x2", "+4", "-4", "-3"}));
}

TEST(List, TypedView) {
  TTypedList<int> L;
  L.Add(&V[4]);
  L.Insert(0, &V[2]);
  EXPECT_EQ(*L[0] + *L.Last(), 6);
  EXPECT_EQ(L.IndexOf(&V[4]), 1);
}
