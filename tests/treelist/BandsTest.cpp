// Bands: order, fixed sides, the columns that follow their bands, clamps and index conversions.

#include "ControlFixture.h"

namespace {

// Checks the band collection of the tree list: after bands are fixed, hidden, moved or deleted,
// the band order with its fixed sides and the band each column belongs to must agree. ThreeBands
// builds bands A, B, C holding one column each (a, b, c). Order renders the band sequence, so one
// string covers both captions and fixed sides, while the fixture's BandsOfColumns renders the
// columns band by band. Further tests cover width clamps, the default-layout switch, visible and
// absolute index conversions with and without caches, a new band's defaults at its first update,
// and what Assign copies.
class BandsTest : public TreeListControlTest {
 protected:
  // Three bands A, B, C with one column each: a, b, c.
  void ThreeBands() {
    // AddBands only adds until the count is reached, so a fresh grid's existing band becomes A and
    // a cleared grid gets three new ones.
    AddBands(3);
    for (int B = 0; B < 3; ++B) {
      Grid->Bands()->Items(B)->SetCaption(std::string(1, char('A' + B)));
      // Each column takes the lowercase letter of its band and is put into band B, so
      // BandsOfColumns starts as "a|b|c".
      AddColumn(std::string(1, char('a' + B)), B);
    }
  }
  // Band captions in order, each with its fixed side: "C<" left, "C>" right.
  std::string Order() {
    std::string S;
    for (int I = 0; I < Grid->Bands()->Count(); ++I) {
      TzvTreeListBand* B = Grid->Bands()->Items(I);
      // Example: band C fixed left and listed first, followed by A and B, renders as "C<AB".
      S += B->Caption() + (B->Fixed() == bfLeft ? "<" : B->Fixed() == bfRight ? ">" : "");
    }
    return S;
  }
};

TEST_F(BandsTest, OperationsKeepEveryColumnUnderItsBand) {
  struct Case {
    const char* Name;
    std::function<void(TzvTreeListBands*)> Run;
    const char* Order;
    const char* Columns;
  };
  // Each case starts from A, B, C and gives the expected band order and the columns per band
  // position; a moved band carries its column along, as in "first band fixed right", which gives
  // "BCA>" and "b|c|a".
  const Case Cases[] = {
      {"third band fixed left", [](TzvTreeListBands* B) { B->Items(2)->SetFixed(bfLeft); }, "C<AB", "c|a|b"},
      {"a second band fixed left",
       [](TzvTreeListBands* B) {
         B->Items(0)->SetFixed(bfLeft);
         // The expected "B<AC" shows that the second left-fixed band takes the front and A is left
         // unfixed, still ahead of C.
         B->Items(1)->SetFixed(bfLeft);
       },
       "B<AC", "b|a|c"},
      {"first band fixed right",
       [](TzvTreeListBands* B) { B->Items(0)->SetFixed(bfRight); }, "BCA>", "b|c|a"},
      {"fixed band hidden and shown again",
       [](TzvTreeListBands* B) {
         // The expected "ABC" has no ">", so the right fix does not survive hiding and showing C
         // again.
         B->Items(2)->SetFixed(bfRight);
         B->Items(2)->SetVisible(false);
         B->Items(2)->SetVisible(true);
       },
       "ABC", "a|b|c"},
      {"Index on a fixed band",
       [](TzvTreeListBands* B) {
         B->Items(0)->SetFixed(bfLeft);
         // Moving a left-fixed band to index 2 leaves it first, per "A<BC".
         B->Items(0)->SetIndex(2);
       },
       "A<BC", "a|b|c"},
      {"a move", [](TzvTreeListBands* B) { B->Items(0)->SetIndex(2); }, "BCA", "b|c|a"},
      {"a move to the left", [](TzvTreeListBands* B) { B->Items(2)->SetIndex(0); }, "CAB", "c|a|b"},
      {"band 1 of 3 deleted", [](TzvTreeListBands* B) { B->Items(1)->Free(); }, "AC", "a|c"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid->Bands()->Clear();
    // Columns are destroyed as well, since otherwise ThreeBands would add a second set next to the
    // old one.
    Grid->DestroyColumns();
    ThreeBands();
    C.Run(Grid->Bands());
    EXPECT_EQ(Order(), C.Order);
    EXPECT_EQ(BandsOfColumns(), C.Columns);
  }
  // The deleted band's column has no band and is not shown.
  TzvTreeListColumn* B = Grid->FindColumnByName("Grid1Column2");
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->BandIndex(), -1);
  EXPECT_FALSE(Grid->IsColumnShown(B->GetIndex()));
}

TEST_F(BandsTest, DeletingRenumbersUnderTheUpdateLockButNotWhileUpdating) {
  ThreeBands();
  // Under BeginUpdate the freeing still renumbers later columns: c moves from band 2 to band 1, so
  // the result reads "a|c".
  Grid->BeginUpdate();
  Grid->Bands()->Items(1)->Free();
  Grid->EndUpdate();
  EXPECT_EQ(BandsOfColumns(), "a|c");

  Grid->Bands()->Clear();
  Grid->DestroyColumns();
  ThreeBands();
  // Updating and Updated, by contrast, leave the band indexes as they were: b keeps 1 and c keeps
  // 2, although only two bands remain.
  Grid->Updating();
  Grid->Bands()->Items(1)->Free();
  Grid->Updated();
  EXPECT_EQ(Grid->Columns(1)->BandIndex(), 1);
  EXPECT_EQ(Grid->Columns(2)->BandIndex(), 2);
  // A band index past the bands counts as no band.
  EXPECT_FALSE(Grid->IsColumnShown(2));
  Grid->BuildCaches();
  // The header rows of the two visible bands hold 2 columns in all: a in band 0 and b, whose index
  // 1 now points at the surviving band C, while c is left out.
  EXPECT_EQ(Grid->GetHeaderRowColumnCount(0, 0) + Grid->GetHeaderRowColumnCount(1, 0), 2);
}

TEST_F(BandsTest, WidthsAreClampedToTheirMinimum) {
  TzvTreeListBand* B = Grid->Bands()->Items(0);
  B->SetWidth(10);
  // The default minimum is 30, so a width of 10 becomes 30.
  EXPECT_EQ(B->Width(), 30);
  // A negative minimum is raised to 0.
  B->SetMinWidth(-5);
  EXPECT_EQ(B->MinWidth(), 0);
  B->SetWidth(10);
  // With minimum 0 the width of 10 is kept; raising the minimum to 40 then pulls the width up with
  // it.
  B->SetMinWidth(40);
  EXPECT_EQ(B->Width(), 40);
}

TEST_F(BandsTest, ASecondBandSwitchesTheDefaultLayoutOff) {
  EXPECT_TRUE(Grid->DefaultLayout());
  // A fresh grid has one band and the default layout, and adding a second band turns the layout
  // off.
  Grid->Bands()->Add();
  EXPECT_FALSE(Grid->DefaultLayout());
}

TEST_F(BandsTest, IndexConversionsAnswerMinusOneOutOfRange) {
  ThreeBands();
  // With band 1 hidden, the visible bands are 0 and 2: visible index 1 maps to absolute 2 and
  // back, and absolute 1 has no visible index.
  Grid->Bands()->Items(1)->SetVisible(false);
  TzvTreeListBands* Bands = Grid->Bands();
  // The cached path and the scanning path must give the same answers.
  for (bool Built : {false, true}) {
    SCOPED_TRACE(Built ? "from the caches" : "by scanning");
    if (Built)
      Grid->BuildCaches();
    else
      Grid->ClearCaches();
    EXPECT_EQ(Bands->GetVisibleCount(), 2);
    EXPECT_EQ(Bands->GetAbsoluteIndex(1), 2);
    EXPECT_EQ(Bands->GetVisibleIndexOf(2), 1);
    EXPECT_EQ(Bands->GetVisibleIndexOf(1), -1);
    // Visible index 2 is out of range because only two bands are visible, though three exist.
    for (int Bad : {-1, -7, 2, 3, 100}) EXPECT_EQ(Bands->GetAbsoluteIndex(Bad), -1) << Bad;
    // Absolute index 2 is valid and is checked above, so the list of bad values here starts at 3.
    for (int Bad : {-1, -7, 3, 100}) EXPECT_EQ(Bands->GetVisibleIndexOf(Bad), -1) << Bad;
    EXPECT_EQ(Bands->GetVisibleItem(5), nullptr);
  }
}

// A band whose defaults the collection's first update must already see.
class TCountingBands : public TzvTreeListBands {
  ZV_CLASS(TCountingBands, TzvTreeListBands)
  using TzvTreeListBands::TzvTreeListBands;
  // Widths recorded at each Update: the passed item's own width first, when it is a band, then
  // every item's width in order.
  std::vector<int> WidthsSeen;

 protected:
  void Update(TCollectionItem* Item) override {
    // A null item, or one that is not a band, fails the dynamic_cast, and then only the
    // collection's widths are recorded.
    if (auto* B = dynamic_cast<TzvTreeListBand*>(Item)) WidthsSeen.push_back(B->Width());
    for (int I = 0; I < Count(); ++I) WidthsSeen.push_back(Items(I)->Width());
    // Recording runs before the base Update, so it sees the state the base is called with.
    TzvTreeListBands::Update(Item);
  }
};

TEST_F(BandsTest, ANewBandHasItsDefaultsAtTheFirstUpdate) {
  // Standalone collection with no owner control, built for the band class.
  auto* Bands = New<TCountingBands>(nullptr, TzvTreeListBand::StaticClass());
  TzvTreeListBand* B = Bands->Add();
  ASSERT_FALSE(Bands->WidthsSeen.empty());
  // Every recorded width is 250, so the default width is already in place at Add's first Update,
  // not set after it.
  for (int W : Bands->WidthsSeen) EXPECT_EQ(W, 250);
  EXPECT_EQ(B->Alignment(), taCenter);
  EXPECT_EQ(B->MinWidth(), 30);
  EXPECT_TRUE(B->Sizing());
  EXPECT_TRUE(B->Visible());
  // Freed by hand because nothing owns it.
  Bands->Free();
}

TEST_F(BandsTest, AssignCopiesAllButTheCustomizingFlags) {
  AddBands(2);
  TzvTreeListBand* From = Grid->Bands()->Items(1);
  From->SetCaption("X");
  From->SetWidth(90);
  From->SetMinWidth(50);
  From->SetAlignment(taRightJustify);
  From->SetDisableCustomizing(true);
  From->SetDisableDragging(true);
  // The two customizing flags are set on the source to show that Assign leaves them false on the
  // target, while OnlyOwnColumns is copied.
  From->SetOnlyOwnColumns(true);
  TzvTreeListBand* To = Grid->Bands()->Items(0);
  To->Assign(From);
  EXPECT_EQ(To->Caption(), "X");
  EXPECT_EQ(To->Width(), 90);
  EXPECT_EQ(To->MinWidth(), 50);
  EXPECT_EQ(To->Alignment(), taRightJustify);
  EXPECT_TRUE(To->OnlyOwnColumns());
  EXPECT_FALSE(To->DisableCustomizing());
  EXPECT_FALSE(To->DisableDragging());
}

}  // namespace
