#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Collection.h"
#include "platform/base/Component.h"
#include "platform/base/Exceptions.h"

namespace {

class TColumn : public TCollectionItem {
  ZV_CLASS(TColumn, TCollectionItem)
  explicit TColumn(TCollection* Collection) : TCollectionItem(Collection) {}

  std::string Caption;
  void SetCaption(const std::string& Value) {
    Caption = Value;
    Changed(false);
  }
  void Assign(TPersistent* Source) override {
    if (auto* C = dynamic_cast<TColumn*>(Source)) {
      Caption = C->Caption;
      return;
    }
    inherited::Assign(Source);
  }

 protected:
  std::string GetDisplayName() override { return Caption.empty() ? inherited::GetDisplayName() : Caption; }
};

class TOtherItem : public TCollectionItem {
  ZV_CLASS(TOtherItem, TCollectionItem)
  explicit TOtherItem(TCollection* Collection) : TCollectionItem(Collection) {}
};

// Records every Update call: the item's caption, or "*" for the whole collection.
class TColumns : public TCollection {
  ZV_CLASS(TColumns, TCollection)
  TColumns() : TCollection(TColumn::StaticClass()) {}
  std::vector<std::string> Updates;

  TColumn* Column(int Index) const { return static_cast<TColumn*>(Items(Index)); }
  std::vector<std::string> Captions() const {
    std::vector<std::string> Result;
    for (int I = 0; I < Count(); ++I) Result.push_back(Column(I)->Caption);
    return Result;
  }

 protected:
  void Update(TCollectionItem* Item) override {
    Updates.push_back(Item ? static_cast<TColumn*>(Item)->Caption : "*");
  }
};

TColumn* AddColumn(TColumns& C, const std::string& Caption) {
  auto* Col = static_cast<TColumn*>(C.Add());
  Col->Caption = Caption;
  return Col;
}

}  // namespace

TEST(Collection, StableIdsAndItemsFreeThemselvesOut) {
  TOwned<TColumns> Cols = MakeOwned<TColumns>();
  AddColumn(*Cols, "a");
  TColumn* B = AddColumn(*Cols, "b");
  AddColumn(*Cols, "c");
  EXPECT_EQ(B->ID(), 1);
  B->Free();
  TColumn* D = AddColumn(*Cols, "d");
  EXPECT_EQ(D->ID(), 3);  // an ID is never reused
  EXPECT_EQ(Cols->Captions(), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(Cols->FindItemID(2), Cols->Items(1));
  EXPECT_EQ(Cols->FindItemID(1), nullptr);
  Cols->Delete(0);
  EXPECT_EQ(Cols->Captions(), (std::vector<std::string>{"c", "d"}));
  EXPECT_THROW(Cols->Items(2), EListError);
  EXPECT_THROW(Cols->Delete(-1), EListError);

  // An item made on its own joins the collection it names and can move to another.
  auto* E = New<TColumn>(Cols.get());
  EXPECT_EQ(E->Index(), 2);
  TOwned<TColumns> Others = MakeOwned<TColumns>();
  E->SetCollection(Others.get());
  EXPECT_EQ(Cols->Count(), 2);
  EXPECT_EQ(Others->Items(0), E);
  // An item of a class the collection does not hold is refused and freed.
  EXPECT_THROW(New<TOtherItem>(Cols.get()), EListError);
  EXPECT_EQ(Cols->Count(), 2);
}

TEST(Collection, IndexMovesAndInsertPlaces) {
  TOwned<TColumns> Cols = MakeOwned<TColumns>();
  for (const char* S : {"a", "b", "c", "d"}) AddColumn(*Cols, S);
  Cols->Updates.clear();
  Cols->Column(0)->SetIndex(2);
  EXPECT_EQ(Cols->Captions(), (std::vector<std::string>{"b", "c", "a", "d"}));
  EXPECT_EQ(Cols->Updates, (std::vector<std::string>{"*"}));
  Cols->Column(3)->SetIndex(0);
  EXPECT_EQ(Cols->Captions(), (std::vector<std::string>{"d", "b", "c", "a"}));
  EXPECT_THROW(Cols->Column(0)->SetIndex(4), EListError);

  auto* X = static_cast<TColumn*>(Cols->Insert(1));
  X->Caption = "x";
  EXPECT_EQ(Cols->Captions(), (std::vector<std::string>{"d", "x", "b", "c", "a"}));
  EXPECT_EQ(X->Index(), 1);
  EXPECT_THROW(Cols->Insert(9), EListError);
}

TEST(Collection, ChangesReachUpdateOnceOutsideUpdates) {
  TOwned<TColumns> Cols = MakeOwned<TColumns>();
  TColumn* A = AddColumn(*Cols, "a");
  Cols->Updates.clear();
  A->SetCaption("A");
  EXPECT_EQ(Cols->Updates, (std::vector<std::string>{"A"}));

  Cols->Updates.clear();
  Cols->BeginUpdate();
  Cols->BeginUpdate();
  A->SetCaption("B");
  AddColumn(*Cols, "c");
  Cols->Delete(0);
  Cols->EndUpdate();
  EXPECT_TRUE(Cols->Updates.empty());
  Cols->EndUpdate();
  EXPECT_EQ(Cols->Updates, (std::vector<std::string>{"*"}));

  Cols->Updates.clear();
  Cols->Clear();
  EXPECT_EQ(Cols->Count(), 0);
  EXPECT_EQ(Cols->Updates, (std::vector<std::string>{"*"}));
}

TEST(Collection, AssignNamesAndOwner) {
  TOwned<TComponent> Grid = MakeOwned<TComponent>(nullptr);
  Grid->SetName("Grid1");
  TOwned<TOwnedCollection> Cols = MakeOwned<TOwnedCollection>(Grid.get(), TColumn::StaticClass());
  TOwned<TColumns> Source = MakeOwned<TColumns>();
  AddColumn(*Source, "one");
  AddColumn(*Source, "");
  Cols->Add();
  Cols->Assign(Source.get());
  ASSERT_EQ(Cols->Count(), 2);
  auto* First = static_cast<TColumn*>(Cols->Items(0));
  EXPECT_EQ(First->Caption, "one");
  EXPECT_EQ(First->DisplayName(), "one");
  EXPECT_EQ(Cols->Items(1)->DisplayName(), "TColumn");
  EXPECT_EQ(Cols->Owner(), Grid.get());
  EXPECT_EQ(First->GetOwner(), Cols.get());
  EXPECT_EQ(Cols->Items(1)->GetNamePath(), "Grid1.TOwnedCollection[1]");
  EXPECT_THROW(Cols->Assign(Grid.get()), EConvertError);
}
