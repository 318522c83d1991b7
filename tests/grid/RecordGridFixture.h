#pragma once
// Twenty records in a fixed locale for the summaries, the selection, the search and the export: groups with
// ties and empty values, amounts, dates, a memo with multi-byte text and a picture.

#include <map>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "platform/win/Input.h"

class RecordGridTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    FormatSettings() = TFormatSettings();
  }
  // "Data": Id 1..Rows (key), Grp (A B A C "" B A C B "" ... cycling), Qty (Id mod 3), Amount (Id / 2 + 1),
  // Day (2003-02-Id, wrapping at 28), Note ("note N", multi-byte for Id 2), Pic (graphic).
  void MakeRecords(int Rows = 20) {
    static const char* const Groups[] = {"A", "B", "A", "C", "", "B", "A", "C", "B", "", "A", "C", "B", "A", "", "C", "A", "B", "C", "A"};
    Data = New<TMemDataSet>(Form);
    Data->SetName("Data");
    Data->FieldDefs()->Add("Id", ftInteger);
    Data->FieldDefs()->Add("Grp", ftString, 10);
    Data->FieldDefs()->Add("Qty", ftInteger);
    Data->FieldDefs()->Add("Amount", ftFloat);
    Data->FieldDefs()->Add("Day", ftDate);
    Data->FieldDefs()->Add("Note", ftMemo);
    Data->FieldDefs()->Add("Pic", ftGraphic);
    Data->Open();
    for (int R = 1; R <= Rows; ++R) {
      Data->Append();
      Data->FieldByName("Id")->SetAsInteger(R);
      if (*Groups[(R - 1) % 20]) Data->FieldByName("Grp")->SetAsString(Groups[(R - 1) % 20]);
      Data->FieldByName("Qty")->SetAsInteger(R % 3);
      Data->FieldByName("Amount")->SetAsFloat(R * 0.5 + 1);
      Data->FieldByName("Day")->SetAsDateTime(EncodeDate(2003, 2, (R - 1) % 28 + 1));
      Data->FieldByName("Note")->SetAsString(R == 2 ? "äöüßéèêàçñåøæœ€łńśźż" : "note " + std::to_string(R));
      Data->Post();
    }
    IdOfBookmark.clear();
    for (Data->First(); !Data->Eof(); Data->Next()) IdOfBookmark[Data->Bookmark()] = CurrentId();
    Data->First();
    Source = New<TDataSource>(Form);
    Source->SetName("DS1");
    Source->SetDataSet(Data);
  }
  // A grid over the records with columns Id, Grp, Qty, Amount, Day; load-all unless Buffer.
  TTestGrid* MakeRecordGrid(bool Buffer = false, int Height = 200) {
    Grid = New<TTestGrid>(Form);
    Grid->SetName("Grid1");
    Grid->SetBounds(0, 0, 500, Height);
    Grid->SetParent(Form);
    for (const char* Name : {"Id", "Grp", "Qty", "Amount", "Day"}) AddColumn(Name);
    // Rows are selected, not edited: a click must not start an edit that the next move posts.
    TzvDBGridOptions O = DefaultGridOptions + TzvDBGridOptions{egoCanNavigation, egoMultiSelect, egoRowSelect};
    if (!Buffer) O.Include(egoLoadAllRecords);
    Grid->SetOptions(O);
    Grid->SetKeyField("Id");
    Grid->SetDataSource(Source);
    Grid->SetFocus();
    Pump();
    return Grid;
  }
  TzvDBTreeListColumn* Column(const char* FieldName) { return Grid->ColumnByFieldName(FieldName); }
  int CurrentId() { return Data->FieldByName("Id")->AsInteger(); }
  std::string FooterText(const char* FieldName) {
    return Grid->GetFooterCellText(nullptr, Column(FieldName)->GetIndex(), -1);
  }
  TPoint RowPoint(TzvTreeListNode* Node) {
    TRect R;
    Grid->GetNodeRect(Node, R);
    return Grid->ClientToScreen({R.Left + 40, (R.Top + R.Bottom) / 2});
  }
  void ClickRow(TzvTreeListNode* Node, UINT Modifiers = 0) {
    // Apart in time, so that two clicks on one row are not a double click.
    THeadless::RunFor(1000);
    TPoint P = RowPoint(Node);
    THeadless::Click(P.X, P.Y, VK_LBUTTON, Modifiers);
    Pump();
  }
  void Key(UINT VirtKey, UINT Modifiers = 0) {
    THeadless::KeyPress(VirtKey, Modifiers);
    Pump();
  }
  // The Ids of the selected records, by bookmark or node, without moving the dataset (that would reload).
  std::vector<int> SelectedIds() {
    std::vector<int> Ids;
    for (int I = 0; I < Grid->GetSelectedCount(); ++I) {
      std::string B = Grid->GetSelectedBookmark(I);
      if (B.empty()) {
        auto* N = dynamic_cast<TzvDBGridNode*>(Grid->GetSelectedNode(I));
        Ids.push_back(N ? N->Key().AsInteger() : -1);
      } else {
        Ids.push_back(IdOfBookmark.count(B) ? IdOfBookmark[B] : -1);
      }
    }
    return Ids;
  }
  std::map<std::string, int> IdOfBookmark;
};
