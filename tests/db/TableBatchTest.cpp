// TTable over a store whose writes fail, and its batches of changes.

#include <gtest/gtest.h>

#include <algorithm>

#include "DbTestSupport.h"
#include "paradox/PxFileLayer.h"
#include "platform/db/Table.h"

using pxtest::TFileLayer;

namespace {

// A full disk refuses the post with the system's reason; the edit stays, and posting again works.
TEST(TableBatch, FailedPostKeepsTheEditAndTheTableWritable) {
  TLinkedDataSet L(TStorage::Table, 3);
  auto* T = static_cast<TTable*>(L.D);
  for (long Fail : {0L, 4L}) {  // the journal's first write; a table write
    T->Locate("ID", 2, {});
    T->Edit();
    T->FieldByName("Name")->SetAsString("changed " + std::to_string(Fail));
    {
      TFileLayer Layer;
      Layer.FailAt = Fail;
      EXPECT_NE(MessageOf([&] { T->Post(); }).find("No space left on device"), std::string::npos) << Fail;
    }
    EXPECT_EQ(T->State(), dsEdit) << Fail;
    T->Post();
    EXPECT_EQ(T->Lookup("ID", 2, "Name"), Variant("changed " + std::to_string(Fail)));
  }
}

// Rolling a batch back brings the records back, in this table and in another one on the file.
TEST(TableBatch, RollbackRereadsTheRecords) {
  TLinkedDataSet L(TStorage::Table, 3);
  auto* T = static_cast<TTable*>(L.D);
  auto* Other = New<TTable>(L.Owner.get());
  Other->SetDatabaseName(T->DatabaseName());
  Other->SetTableName(T->TableName());
  Other->SetIndexFieldNames("Name");
  Other->Open();
  std::vector<int> Before = AllIds(T), OtherBefore = AllIds(Other);
  {
    TTableBatch Batch(T);
    T->Locate("ID", 1, {});
    T->Delete();
    T->Append();
    T->FieldByName("ID")->SetAsInteger(9);
    T->FieldByName("Name")->SetAsString("nine");
    T->Post();
    EXPECT_TRUE(T->InBatch());
    EXPECT_EQ(AllIds(Other).size(), OtherBefore.size());
    // Leaving without Commit, as an exception would.
  }
  EXPECT_FALSE(T->InBatch());
  EXPECT_EQ(AllIds(T), Before);
  EXPECT_EQ(AllIds(Other), OtherBefore);
  EXPECT_FALSE(T->Locate("ID", 9, {}));

  {
    TTableBatch Batch(T);
    T->Locate("ID", 3, {});
    T->Delete();
    Batch.Commit();
  }
  EXPECT_EQ(AllIds(T), (std::vector<int>{1, 2}));
}

}  // namespace

namespace {

// Deletes in a batch from a table in another order, one after another as a subtree delete makes
// them: each finds its record, and the order and the positions stay right after every one.
TEST(TableBatch, DeletesKeepAnotherOrder) {
  TLinkedDataSet L(TStorage::Table, 40);
  auto* T = static_cast<TTable*>(L.D);
  T->SetIndexFieldNames("Name");
  std::vector<int> Left;
  for (int Id = 1; Id <= 40; ++Id) Left.push_back(Id);
  auto ByName = [](std::vector<int> Ids) {
    std::stable_sort(Ids.begin(), Ids.end(), [](int A, int B) { return RowName(A) < RowName(B); });
    return Ids;
  };
  ASSERT_EQ(AllIds(T), ByName(Left));
  TTableBatch Batch(T);
  for (int Id : {28, 1, 40, 13, 27, 26, 2, 35}) {
    SCOPED_TRACE(Id);
    ASSERT_TRUE(T->Locate("ID", Id, {}));
    T->Delete();
    Left.erase(std::find(Left.begin(), Left.end(), Id));
    std::vector<int> Expected = ByName(Left);
    EXPECT_EQ(AllIds(T), Expected);
    for (size_t P = 0; P < Expected.size(); P += 7) {
      ASSERT_TRUE(T->Locate("ID", Expected[P], {}));
      EXPECT_EQ(T->RecNo(), int(P) + 1);
    }
  }
  Batch.Commit();
  EXPECT_EQ(AllIds(T), ByName(Left));
}

}  // namespace
