// Sorting in the grid: header clicks with and without Shift, the levels a column sorts, ties broken by
// key, groups ordered by their summaries, and no sorting where the nodes do not hold every record.

#include <cstdint>

#include "GroupFixture.h"

namespace {

// Sums Qty into the group nodes above each record, as the summaries would for a sum on Qty.
class TSummingGrid : public TTestGrid {
  ZV_CLASS(TSummingGrid, TTestGrid)
  using TTestGrid::TTestGrid;
  void AddRegroupSummaries(TzvDBGridNode* RecordNode) override {
    Variant Qty = GetNodeColumnValue(RecordNode, ColumnByFieldName("Qty"));
    for (TzvTreeListNode* P = RecordNode->Parent(); P; P = P->Parent()) {
      auto* G = static_cast<TzvDBGridNode*>(P);
      G->SetGroupSummary(G->GroupSummary() + Qty.AsInteger(), true);
    }
  }
};

using SortingTest = GroupTest;

}  // namespace

TEST_F(SortingTest, HeaderClicksSortTiesByKeyAndShiftAddsColumns) {
  MakeGroupGrid();
  Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoAutoSort, egoMultiSort});
  Pump();
  struct TStep {
    const char* Field;
    bool Shift;
    const char* Ids;
  };
  const TStep Steps[] = {
      // Names: a lower-case name sorts after every capital one without egoCaseInsensitive.
      {"Name", false, "2 4 6 8 10 12 14 16 18 20 1 3 5 7 9 11 13 15 17 19"},
      // Ties in Qty keep the order of their keys, whatever the order before.
      {"Qty", false, "5 14 3 12 18 2 10 11 7 16 1 13 20 8 15 4 17 9 6 19"},
      {"Qty", false, "6 19 9 4 17 8 15 1 13 20 7 16 2 10 11 3 12 18 5 14"},
      // Shift adds Name below Qty.
      {"Qty", false, "5 14 3 12 18 2 10 11 7 16 1 13 20 8 15 4 17 9 6 19"},
      {"Name", true, "14 5 12 18 3 2 10 11 16 7 20 1 13 8 15 4 17 9 6 19"},
      // A plain click sorts by one column again.
      {"Id", false, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20"},
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(std::string(S.Field) + (S.Shift ? " shift" : ""));
    TPoint P = HeaderCentre(S.Field);
    Click(P.X, P.Y, S.Shift);
    EXPECT_EQ(Ids(), S.Ids);
  }
  EXPECT_EQ(Col("Qty")->Sorted(), csNone);
  EXPECT_EQ(Col("Id")->Sorted(), csUp);
}

TEST_F(SortingTest, CaseInsensitiveTextSortAndKeylessTies) {
  struct TCase {
    const char* Name;
    bool CaseInsensitive;
    bool Keyless;
    const char* First;  // sorted by this first
    const char* Then;
    const char* Ids;
  };
  const TCase Cases[] = {
      {"case-insensitive names", true, false, "Id", "Name",
       "2 1 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20"},
      // Without keys ties keep the order the Name sort left them in.
      {"ties without keys", false, true, "Name", "Qty", "14 5 12 18 3 2 10 11 16 7 20 1 13 8 15 4 17 9 6 19"},
      {"ties by key", false, false, "Name", "Qty", "5 14 3 12 18 2 10 11 7 16 1 13 20 8 15 4 17 9 6 19"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    MakeGroupGrid();
    if (C.Keyless) {
      Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoCanNavigation});
      Grid->SetKeyField("");
    }
    if (C.CaseInsensitive) Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoCaseInsensitive});
    Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoAutoSort});
    Pump();
    ASSERT_EQ(Grid->Count(), 20);
    for (const char* F : {C.First, C.Then}) {
      TPoint P = HeaderCentre(F);
      Click(P.X, P.Y);
    }
    EXPECT_EQ(Ids(), C.Ids);
    TearDown();
  }
  SetUp();
}

TEST_F(SortingTest, IncomparableOrMissingKeysTieBothWays) {
  MakeGroupGrid();
  auto* A = Grid->Node(0);
  auto* B = Grid->Node(1);
  struct TCase {
    Variant KeyA, KeyB;
    int Expected;
  };
  const TCase Cases[] = {{Variant(1), Variant(2), -1},
                         {Variant(2), Variant(1), 1},
                         {Variant("x"), Variant(1), 0},
                         {Variant(), Variant(1), 0}};
  for (const TCase& C : Cases) {
    A->SetKey(C.KeyA);
    B->SetKey(C.KeyB);
    EXPECT_EQ(Grid->CompareNodes(A, B), C.Expected);
    EXPECT_EQ(Grid->CompareNodes(B, A), -C.Expected);
  }
  // Equal keys fall back to the nodes' places, in both directions.
  A->SetKey(Variant(3));
  B->SetKey(Variant(3));
  EXPECT_EQ(Grid->CompareNodes(A, B), -Grid->CompareNodes(B, A));
  EXPECT_NE(Grid->CompareNodes(A, B), 0);
}

TEST_F(SortingTest, GroupColumnsSortTheirGroupsAndRecordsSortBelowThem) {
  MakeGroupGrid();
  Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoAutoSort, egoMultiSort, egoNotHideColumn});
  Col("City")->SetGroupIndex(0);
  Pump();
  TPoint Qty = HeaderCentre("Qty");
  Click(Qty.X, Qty.Y);
  EXPECT_EQ(Shape(), "-(4 9) Berlin(2 11 17 6) Madrid(12 20 15) Oslo(18 13 8) Paris(14 3 7 1 19) Rome(5 10 16)");
  // Shift on a group column sorts its groups only: it never joins the records' keys.
  TPoint City = HeaderCentre("City");
  Click(City.X, City.Y, true);
  EXPECT_EQ(Shape(), "Rome(5 10 16) Paris(14 3 7 1 19) Oslo(18 13 8) Madrid(12 20 15) Berlin(2 11 17 6) -(4 9)");
  // The group takes the record now first as its own.
  EXPECT_EQ(Grid->Node(0)->Key().AsInteger(), 5);
  EXPECT_EQ(Grid->Node(1)->Key().AsInteger(), 14);
  EXPECT_EQ(Col("Qty")->Sorted(), csUp);
  // An ungrouped column on the grouped field sorts nothing: the groups order those records already.
  std::string Before = Shape();
  TzvDBTreeListColumn* Twin = AddColumn("City");
  Pump();
  TPoint T = HeaderCentre(Twin);
  Click(T.X, T.Y);
  EXPECT_EQ(Shape(), Before);
}

TEST_F(SortingTest, GroupsSortedBySummaryFollowTheirSumsAfterARegroup) {
  MakeGroupData();
  Grid = New<TSummingGrid>(Form);
  Grid->SetName("Grid1");
  Grid->SetBounds(0, 0, 500, 300);
  Grid->SetParent(Form);
  for (const char* F : {"Id", "City", "Qty", "Day", "Name"}) AddColumn(F);
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords});
  Grid->SetDataSource(Source);
  Grid->SetKeyField("Id");
  Col("City")->SetSummaryType(cstSum);
  Col("City")->SetSortBySummary(true);
  Col("City")->SetGroupIndex(0);
  Pump();
  Grid->Regroup(nullptr);
  // Sums: - 15, Berlin 22, Madrid 13, Oslo 13, Paris 21, Rome 8; a tie goes by the first records' keys.
  EXPECT_EQ(Shape(), "Rome(5 10 16) Oslo(8 13 18) Madrid(12 15 20) -(4 9) Paris(1 3 7 14 19) Berlin(2 6 11 17)");
  Col("City")->SetSorted(csDown);
  Grid->Regroup(nullptr);
  EXPECT_EQ(Shape(), "Berlin(2 6 11 17) Paris(1 3 7 14 19) -(4 9) Oslo(8 13 18) Madrid(12 15 20) Rome(5 10 16)");
  EXPECT_EQ(Grid->GetNodeSortValue(Grid->Items(0), Col("City")->GetIndex()).AsInteger(), 22);
}

TEST_F(SortingTest, NothingSortsAndNoMarkStaysInTheGridModes) {
  MakeGroupGrid();
  Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoAutoSort});
  TPoint Qty = HeaderCentre("Qty");
  Click(Qty.X, Qty.Y);
  ASSERT_EQ(Col("Qty")->Sorted(), csUp);
  // Record-buffer mode: the nodes are the buffer's rows.
  Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoLoadAllRecords});
  Pump();
  EXPECT_TRUE(Grid->IsBufferMode());
  EXPECT_EQ(Col("Qty")->Sorted(), csNone);
  Click(Qty.X, Qty.Y);
  EXPECT_EQ(Col("Qty")->Sorted(), csNone);
  EXPECT_EQ(Grid->GetNodeText(Grid->Items(0), Col("Id")->GetIndex()), "1");
  EXPECT_FALSE(Grid->IsAutoSort());
}

namespace {
// Records whose sort values hold what the grid's own sibling sort must order exactly as the general one:
// Nulls, repeated numbers and texts, case pairs, multi-byte text, and malformed bytes (which sort after
// every character, unlike their byte values); Ids repeat and are out of order, so ties by key and by
// place differ.
// Wide holds Num but for the two ends of the integers, too far apart for one word of a compact sort; texts
// past eight bytes share their first eight.
struct TReadKeyRow {
  int Id;
  bool NumNull;
  int Num;
  const char* Text;  // nullptr: Null
  int Wide() const { return Id == 14 ? INT32_MIN : Id == 15 ? INT32_MAX : Num; }
};
constexpr TReadKeyRow ReadKeyRows[] = {
    {9, false, 4, "b"},           {3, false, -2, "B"},     {7, true, 0, "\xC3\xA4"},   {3, false, 4, "\xC3\x84"},
    {5, false, 0, nullptr},       {1, true, 0, "\xC3"},    {8, false, -2, "\xF0\x9F\x98\x80"},
    {2, false, 4, "a\xFF"},       {6, false, 7, "b"},      {4, false, 0, "a"},         {10, false, 4, "\xC3\xA4"},
    {12, false, -2, "ab"},        {11, true, 0, "B"},      {0, false, 7, nullptr},     {14, false, 3, "abcdefghij"},
    {13, false, 3, "abcdefgh"},   {15, false, 5, "abcdefghi"}, {16, false, 5, "abcdefgh\x01"},
    {17, false, 1, "abcdefghi"}};

std::string RecordOrder(const TzvTreeListNodeList& Nodes) {
  std::string S;
  for (TzvTreeListNode* N : Nodes) S += (S.empty() ? "" : " ") + std::to_string(static_cast<TzvDBGridNode*>(N)->RecordIndex());
  return S;
}
}  // namespace

TEST_F(SortingTest, ReadKeysOrderRecordsAsTheGeneralSort) {
  struct TCase {
    const char* Field;
    bool Descending;
    bool Keyless;
    bool CaseInsensitive;
  };
  std::vector<TCase> Cases;
  for (const char* Field : {"Num", "Wide", "Text"})
    for (bool Descending : {false, true})
      for (bool Keyless : {false, true}) Cases.push_back({Field, Descending, Keyless, false});
  Cases.push_back({"Text", false, false, true});
  Cases.push_back({"Text", true, true, true});
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + (C.Descending ? " down" : " up") + (C.Keyless ? " keyless" : "") +
                 (C.CaseInsensitive ? " case-insensitive" : ""));
    SetUp();
    Data = New<TMemDataSet>(Form);
    Data->FieldDefs()->Add("Id", ftInteger);
    Data->FieldDefs()->Add("Num", ftInteger);
    Data->FieldDefs()->Add("Wide", ftInteger);
    Data->FieldDefs()->Add("Text", ftString, 20);
    Data->Open();
    for (const TReadKeyRow& R : ReadKeyRows) {
      Data->Append();
      Data->FieldByName("Id")->SetAsInteger(R.Id);
      if (!R.NumNull) Data->FieldByName("Num")->SetAsInteger(R.Num);
      if (!R.NumNull) Data->FieldByName("Wide")->SetAsInteger(R.Wide());
      if (R.Text) Data->FieldByName("Text")->SetAsString(R.Text);
      Data->Post();
    }
    Data->First();
    Source = New<TDataSource>(Form);
    Source->SetDataSet(Data);
    MakeGrid({"Id", "Num", "Wide", "Text"});
    if (C.Keyless) {
      Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoCanNavigation});
      Grid->SetKeyField("");
    }
    if (C.CaseInsensitive) Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoCaseInsensitive});
    Pump();
    ASSERT_EQ(Grid->Count(), int(std::size(ReadKeyRows)));
    int Column = Col(C.Field)->GetIndex();
    // The tree list's sort of Variant keys, with the grid's CompareNodes as its last tie-break.
    TzvTreeListNodeList Expected(Grid->RootNodes());
    SortNodeList(Grid, Expected, Column, C.Descending);
    Grid->SortNodes(0, Column, C.Descending);
    EXPECT_EQ(RecordOrder(Grid->RootNodes()), RecordOrder(Expected));
    if (!C.Keyless) {
      // Id 3 repeats: the key index answers the first in the new order.
      auto First = std::find_if(Expected.begin(), Expected.end(), [](TzvTreeListNode* N) {
        return static_cast<TzvDBGridNode*>(N)->Key().AsInteger() == 3;
      });
      EXPECT_EQ(Grid->FindKeyNode(Variant(3)), *First);
    }
    TearDown();
  }
  SetUp();
}
