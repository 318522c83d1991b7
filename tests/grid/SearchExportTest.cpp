// The incremental search that walks the dataset in the grid modes, the preview text, and the rows exported
// as text and copied to the clipboard.

#include "RecordGridFixture.h"
#include "platform/vcl/Clipbrd.h"

namespace {

// Names every record by a new row id each time it is read into the buffer, so its bookmarks never repeat.
class TFreshBookmarks : public TMemDataSet {
  ZV_CLASS(TFreshBookmarks, TMemDataSet)
  using TMemDataSet::TMemDataSet;

 protected:
  // Row ids from the base dataset must stay below this stride: the generation goes into the high
  // part and `Row % Stride` gives the base row back. For example, base row 7 read in generation 3
  // becomes 7 + 3 * 65536 = 196615, and 196615 % 65536 = 7.
  static constexpr TRowId Stride = 1u << 16;
  TRowId InternalRowAt(int Position) override {
    // Each read moves to the next generation, so one record read twice gets two different ids. The
    // generation runs from 1 to 60000 and then back to 1, so the largest offset is 60000 * 65536 =
    // 3,932,160,000.
    FGeneration = FGeneration % 60000 + 1;
    return TMemDataSet::InternalRowAt(Position) + FGeneration * Stride;
  }
  // Every override strips the generation first, so any generation of a record's id reaches the
  // same base row.
  int InternalPositionOf(TRowId Row) override { return TMemDataSet::InternalPositionOf(Row % Stride); }
  void InternalReadRow(TRowId Row, std::vector<Variant>& Values) override {
    TMemDataSet::InternalReadRow(Row % Stride, Values);
  }
  void InternalUpdateRow(TRowId Row, const std::vector<Variant>& Values) override {
    TMemDataSet::InternalUpdateRow(Row % Stride, Values);
  }
  void InternalDeleteRow(TRowId Row) override { TMemDataSet::InternalDeleteRow(Row % Stride); }

 private:
  TRowId FGeneration = 0;
};

class SearchExportTest : public RecordGridTest {
 protected:
  // In these grid modes the search moves the dataset instead of handing back a node. The caller
  // checks the new position with CurrentId().
  bool Search(const char* Text, int Mode) {
    TzvTreeListNode* Node = nullptr;
    bool Found = Grid->FindNodeByText(Column("Grp")->GetIndex(), Text, Mode, Node);
    EXPECT_EQ(Node, nullptr) << "the focus follows the dataset";
    return Found;
  }
  // Pump lets the grid follow the dataset's move before the next step runs.
  void GoTo(int Id) {
    Data->Locate("Id", Variant(Id), {});
    Pump();
  }
};

TEST_F(SearchExportTest, TheDatasetSearchStartsAtTheCurrentRecordStepsBothWaysAndWraps) {
  // Grp: A B A C - B A C B - A C B A - C A B C A
  struct TStep {
    int From;
    const char* Text;
    int Mode;
    bool Found;
    int To;
  };
  // Mode 0 tests the current record first, mode 1 steps back and mode 2 steps forward, both
  // wrapping, and matching ignores case. For example, from 4, "c" in mode 1 passes 1 and wraps to
  // 19. From 20, "b" in mode 2 wraps to 2. A miss leaves the current record where it was.
  const TStep Steps[] = {
      {1, "a", 0, true, 1},   {1, "c", 0, true, 4},   {4, "c", 2, true, 8},  {8, "C", 1, true, 4},
      {4, "c", 1, true, 19},  {19, "c", 2, true, 4},  {1, "x", 0, false, 1}, {7, "x", 2, false, 7},
      {7, "x", 1, false, 7},  {20, "b", 2, true, 2},  {6, "AB", 0, false, 6},
  };
  for (bool Partial : {false, true}) {
    MakeRecords(20);
    MakeRecordGrid(true);
    if (Partial) {
      // Two hundred records more, so that the window holds neither end; the wraps pass them all.
      Data->DisableControls();
      for (int R = 21; R <= 220; ++R) {
        Data->Append();
        Data->FieldByName("Id")->SetAsInteger(R);
        Data->FieldByName("Grp")->SetAsString("Z");
        Data->Post();
      }
      Data->First();
      Data->EnableControls();
      // Ten buffered records out of 220: the search has to load past the window in both
      // directions.
      Grid->SetPartialLoadBufferCount(10);
      Grid->SetPartialLoad(true);
      Pump();
      ASSERT_FALSE(Grid->LastRecordReached());
    }
    for (const TStep& S : Steps) {
      SCOPED_TRACE(std::string(Partial ? "partial " : "buffer ") + std::to_string(S.From) + " " + S.Text + " " +
                   std::to_string(S.Mode));
      GoTo(S.From);
      EXPECT_EQ(Search(S.Text, S.Mode), S.Found);
      EXPECT_EQ(CurrentId(), S.To);
    }
    // Grid, source and data are freed in this order and then rebuilt by the next pass.
    Grid->Free();
    Grid = nullptr;
    Source->Free();
    Data->Free();
  }
}

TEST_F(SearchExportTest, ASearchOverBookmarksThatNeverRepeatEndsAfterEveryRecordWasSeen) {
  Data = New<TFreshBookmarks>(Form);
  Data->FieldDefs()->Add("Id", ftInteger);
  Data->FieldDefs()->Add("Grp", ftString, 10);
  Data->Open();
  for (int R = 1; R <= 12; ++R) {
    Data->Append();
    Data->FieldByName("Id")->SetAsInteger(R);
    Data->FieldByName("Grp")->SetAsString(R == 3 ? "found" : "other");
    Data->Post();
  }
  Source = New<TDataSource>(Form);
  Source->SetDataSet(Data);
  Grid = New<TTestGrid>(Form);
  Grid->SetBounds(0, 0, 400, 150);
  Grid->SetParent(Form);
  AddColumn("Id");
  AddColumn("Grp");
  Grid->SetDataSource(Source);
  Pump();
  ASSERT_TRUE(Grid->IsBufferMode());
  GoTo(6);
  std::string Before = Data->Bookmark();
  Data->First();
  Data->Locate("Id", Variant(6), {});
  // The search cannot wait to meet its starting bookmark again. It has to stop once every record
  // has been seen.
  ASSERT_NE(Data->Bookmark(), Before) << "the dataset names a record anew on every read";
  EXPECT_FALSE(Search("missing", 2));
  EXPECT_EQ(CurrentId(), 6);
  // Forward from 6 the search wraps through 12 and 1 to reach record 3.
  EXPECT_TRUE(Search("FOUND", 2));
  EXPECT_EQ(CurrentId(), 3);
}

TEST_F(SearchExportTest, PreviewTextIsCutByCharactersUnlessTheFieldGivesItsOwn) {
  for (bool Buffer : {false, true}) {
    SCOPED_TRACE(Buffer ? "record buffer" : "load-all");
    MakeRecords(3);
    MakeRecordGrid(Buffer);
    // The length first: a load-all node keeps the preview as cut when it was read.
    Grid->SetPreviewMaxLength(10);
    Grid->SetPreviewFieldName("Note");
    Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoPreview});
    Pump();
    auto Row = [&](int Id) { return Grid->Items(Id - 1); };
    // Record 2's note has 21 characters, most of them two bytes long; record 1's "note 1" has 6.
    EXPECT_EQ(Grid->GetPreviewText(Row(2)), "äöüßéèêàçñ...");
    EXPECT_EQ(Grid->GetPreviewText(Row(1)), "note 1");
    std::vector<std::string> Asked;
    // The handler gets the text already cut to length and may change it. It runs once for the one
    // node asked for.
    Grid->OnGetPreviewText = [&](TObject* Sender, TzvTreeListNode* Node, std::string& Text) {
      Asked.push_back(Sender == Grid && Node == Row(3) ? Text : "?");
      Text += "!";
    };
    EXPECT_EQ(Grid->GetPreviewText(Row(3)), "note 3!");
    EXPECT_EQ(Asked, std::vector<std::string>{"note 3"});
    Grid->OnGetPreviewText = nullptr;
    // A field with its own text handler gives the whole text, uncut. ReloadAll makes the nodes
    // read it again.
    Data->FieldByName("Note")->OnGetText = [](TField* F, std::string& Text, bool) {
      Text = "whole: " + F->AsString();
    };
    Grid->ReloadAll();
    Pump();
    EXPECT_EQ(Grid->GetPreviewText(Row(2)), "whole: äöüßéèêàçñåøæœ€łńśźż");
    // This field cannot serve as a preview, so there is no preview field and the text is empty.
    Grid->SetPreviewFieldName("Pic");
    Pump();
    EXPECT_EQ(Grid->PreviewField(), nullptr);
    EXPECT_EQ(Grid->GetPreviewText(Row(1)), "");
    Grid->Free();
    Grid = nullptr;
    Source->Free();
    Data->Free();
  }
}

TEST_F(SearchExportTest, RecordBufferExportWritesEveryRecordAndKeepsTheCurrentOne) {
  MakeRecords(20);
  // The grid is too short to show 10 rows, yet the export writes all 20 records under the header
  // line.
  MakeRecordGrid(true, 120);
  ASSERT_LT(Grid->Count(), 10);
  GoTo(5);
  auto* Lines = New<TStringList>();
  Grid->SaveAllToStrings(Lines);
  ASSERT_EQ(Lines->Count(), 21);
  EXPECT_EQ(Lines->Strings(0), "Id\tGrp\tQty\tAmount\tDay\t\r");
  EXPECT_EQ(Lines->Strings(1), "1\tA\t1\t1.5\t2/1/2003\t");
  EXPECT_EQ(Lines->Strings(15), "15\t\t0\t8.5\t2/15/2003\t");
  EXPECT_EQ(Lines->Strings(20), "20\tA\t2\t11\t2/20/2003\t");
  // The export leaves the dataset on the record that was current before it, and the grid's focus
  // on that record's buffer row.
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_EQ(Grid->Items(Grid->DataLink()->ActiveRecord()), Grid->FocusedNode());

  // The selection in selection order, then the same through the clipboard.
  ClickRow(Grid->Items(1));
  // After the Ctrl+click, record Current is current and Items(1) holds the record two before it.
  // Single-digit ids keep the two-character prefix valid.
  ClickRow(Grid->Items(3), THeadless::Ctrl);
  int Current = CurrentId();
  Lines->Clear();
  Grid->SaveSelectedToStrings(Lines);
  ASSERT_EQ(Lines->Count(), 3);
  EXPECT_EQ(Lines->Strings(1).substr(0, 2), std::to_string(Current - 2) + "\t");
  EXPECT_EQ(Lines->Strings(2).substr(0, 2), std::to_string(Current) + "\t");
  EXPECT_EQ(CurrentId(), Current);
  // Ctrl+Insert copies the same three lines, each ending in CR LF.
  Key(VK_INSERT, THeadless::Ctrl);
  EXPECT_EQ(Clipboard()->AsText(), Lines->Strings(0) + "\r\n" + Lines->Strings(1) + "\r\n" + Lines->Strings(2) + "\r\n");
  Lines->Free();
}

}  // namespace
