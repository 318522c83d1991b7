// The normalise hold: while held, a column change leaves the header rows as they are, so a caller can move
// many columns and settle the rows once.

#include "ControlFixture.h"

namespace {

class TLockingTLControl : public TTestTLControl {
  ZV_CLASS(TLockingTLControl, TTestTLControl)
  using TCustomzvTreeListControl::HoldNormalizeLock;
  using TCustomzvTreeListControl::NormalizeLockCount;
  using TCustomzvTreeListControl::ReleaseNormalizeLock;
  using TTestTLControl::TTestTLControl;
};

class NormalizeLockTest : public TreeListControlTest {
 protected:
  void SetUp() override {
    TreeListControlTest::SetUp();
    Grid->Free();
    Locking = New<TLockingTLControl>(Form);
    Locking->SetBounds(0, 0, 400, 200);
    Locking->SetParent(Form);
    Grid = Locking;
    AddBands(2);
    Grid->SetHeaderPanelRowCount(3);
    A = AddColumn("a", 0, 0);
    B = AddColumn("b", 0, 1);
    C = AddColumn("c", 0, 2);
  }
  TLockingTLControl* Locking = nullptr;
  TzvTreeListColumn *A = nullptr, *B = nullptr, *C = nullptr;
};

TEST_F(NormalizeLockTest, AHeldLockKeepsColumnChangesFromClosingEmptyRows) {
  // Unheld, moving b away closes its row up at once: c climbs to row 1.
  B->SetBandIndex(1);
  EXPECT_EQ(C->RowIndex(), 1);
  B->SetBandIndex(0);
  B->SetRowIndex(1);
  C->SetRowIndex(2);
  ASSERT_EQ(C->RowIndex(), 2);

  // Held twice and released once, it still holds; the rows settle at the change after the last release.
  Locking->HoldNormalizeLock();
  Locking->HoldNormalizeLock();
  B->SetBandIndex(1);
  EXPECT_EQ(C->RowIndex(), 2);
  Locking->ReleaseNormalizeLock();
  A->SetWidth(150);
  EXPECT_EQ(C->RowIndex(), 2);
  Locking->ReleaseNormalizeLock();
  Locking->ReleaseNormalizeLock();  // one release too many changes nothing
  EXPECT_EQ(Locking->NormalizeLockCount(), 0);
  EXPECT_EQ(C->RowIndex(), 2);
  Grid->ColumnChanged(nullptr);
  EXPECT_EQ(C->RowIndex(), 1);
  EXPECT_EQ(C->WantedRowIndex(), 1);
}

TEST_F(NormalizeLockTest, TheWantedRowAndLoadedOrderAreWrittenAsGiven) {
  C->SetWantedRowIndex(4);
  EXPECT_EQ(C->WantedRowIndex(), 4) << "no clamp to the three header rows";
  EXPECT_EQ(C->RowIndex(), 2);
  C->SetLoadedSortOrder(7);
  EXPECT_EQ(C->LoadedSortOrder(), 7);
}

}  // namespace
