// The accessor block of field-bound controls: it reaches the field through the control's link, and a
// freed data source is forgotten.

#include <gtest/gtest.h>

#include "platform/db/MemDataSet.h"
#include "platform/dbctrls/FieldDataLinkAccessors.h"

namespace {

class TBoundComponent : public TComponent {
  ZV_CLASS(TBoundComponent, TComponent)
  explicit TBoundComponent(TComponent* AOwner) : TComponent(AOwner) {
    // The link is created before any accessor can run, since every accessor in the macro below
    // goes through FDataLink.
    FDataLink = New<TFieldDataLink>();
    FDataLink->SetControl(this);
  }
  // The component owns its link and frees it here; nothing else frees FDataLink.
  ~TBoundComponent() override { FDataLink->Free(); }
  // Supplies DataLink, DataSource, SetDataSource, DataField, SetDataField, Field, ReadOnly and
  // SetReadOnly, which the tests check against the link's own values.
  ZV_FIELD_DATA_LINK_ACCESSORS(FDataLink)

 protected:
  // The base handler runs first. Then, only when the removed component is the current data source,
  // the removal is recorded and the link is cleared, so it never keeps a pointer to the freed
  // source.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == DataSource()) {
      HeardSourceGo = true;
      SetDataSource(nullptr);
    }
  }

 public:
  // Set only by Notification, so AFreedSourceIsForgotten can prove the removal really arrived.
  bool HeardSourceGo = false;

 private:
  TFieldDataLink* FDataLink = nullptr;
};

class FieldDataLinkAccessorsTest : public testing::Test {
 protected:
  void SetUp() override {
    Data = New<TMemDataSet>(Owner.get());
    Data->FieldDefs()->Add("Name", ftString, 20);
    // Source has no owner, unlike Data and Bound, so TearDown frees it explicitly; Owner frees the
    // rest when the fixture goes.
    Source = New<TDataSource>(nullptr);
    Source->SetDataSet(Data);
    Bound = New<TBoundComponent>(Owner.get());
  }
  void TearDown() override { FreeAndNil(Source); }

  TOwned<TComponent> Owner{New<TComponent>(nullptr)};
  TMemDataSet* Data = nullptr;
  TDataSource* Source = nullptr;
  TBoundComponent* Bound = nullptr;
};

// Source, field name and read-only are set while Data is closed. Open then resolves Field, and the
// read-only flag reaches the link, so the link reports CanModify false.
TEST_F(FieldDataLinkAccessorsTest, ReachTheFieldThroughTheLink) {
  Bound->SetDataSource(Source);
  Bound->SetDataField("Name");
  Bound->SetReadOnly(true);
  EXPECT_EQ(Bound->Field(), nullptr);  // found only while the dataset is open
  Data->Open();
  EXPECT_EQ(Bound->DataLink()->DataSource(), Source);
  EXPECT_EQ(Bound->DataSource(), Source);
  EXPECT_EQ(Bound->DataField(), "Name");
  EXPECT_EQ(Bound->Field(), Data->FieldByName("Name"));
  EXPECT_TRUE(Bound->ReadOnly());
  EXPECT_TRUE(Bound->DataLink()->ReadOnly());
  EXPECT_FALSE(Bound->DataLink()->CanModify());
}

TEST_F(FieldDataLinkAccessorsTest, AFreedSourceIsForgotten) {
  Bound->SetDataSource(Source);
  Bound->SetDataField("Name");
  Data->Open();
  FreeAndNil(Source);
  EXPECT_TRUE(Bound->HeardSourceGo);  // the two have different owners: only the free notification tells
  EXPECT_EQ(Bound->DataSource(), nullptr);
  EXPECT_EQ(Bound->Field(), nullptr);
  Bound->SetDataSource(nullptr);  // clearing again is harmless
  EXPECT_EQ(Bound->DataLink()->DataSource(), nullptr);
}

}  // namespace
