#pragma once
// A grid on a shown form over an in-memory dataset with one field of each kind the grid tells apart, and a
// grid that notes the reloads it runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/zvDBGrid.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Filer.h"
#include "platform/base/Modules.h"
#include "platform/db/MemDataSet.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "support/FreshApplication.h"
#include "support/ShotFile.h"

class TTestGrid : public TzvDBGrid {
  ZV_CLASS(TTestGrid, TzvDBGrid)
  using TzvDBGrid::TzvDBGrid;

  // The reload entry points called, in order.
  std::vector<std::string> Hooks;
  void LoadAllRecords(TList* ReuseList) override {
    Hooks.push_back("load");
    TzvDBGrid::LoadAllRecords(ReuseList);
  }
  void RefreshAll() override {
    Hooks.push_back("refresh");
    TzvDBGrid::RefreshAll();
  }
  void DataLinkDataSetScrolled(int Distance) override {
    Hooks.push_back("scrolled " + std::to_string(Distance));
    TzvDBGrid::DataLinkDataSetScrolled(Distance);
  }
  void ReloadAll() override {
    Hooks.push_back("reload");
    TzvDBGrid::ReloadAll();
  }
  using TCustomzvDBGrid::AddSelectionEntry;
  TzvDBGridNode* Node(int Index) { return static_cast<TzvDBGridNode*>(Items(Index)); }
};

class TTable;

class TTestGridForm : public TForm {
  ZV_CLASS(TTestGridForm, TForm)
  explicit TTestGridForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The dataset "Data" on the form: Id (key), Code (edit mask), Name (OnGetText), Plain, Amount (float),
  // Price (currency), Exact (BCD), Day, Clock, Stamp, Flag, Notes (memo), Picture (graphic), Kind and
  // KindName (lookup into "Kinds"), Twice (calculated), Needed (required); rows by MakeRows.
  void MakeData(int Rows = 3);
  // A grid named Grid1 on the form, bound to the data source, with columns for FieldNames (none: no columns),
  // loading every record.
  TTestGrid* MakeGrid(const std::vector<std::string>& FieldNames = {}, int Width = 400, int Height = 200);
  TzvDBTreeListColumn* AddColumn(const std::string& FieldName);
  // Data.db in Folder opened as Table1 on the form, under the fixture's Source named DS1, as the program
  // names them.
  TTable* OpenSampleTable(const std::string& Folder);
  static void Pump() { Application->ProcessMessages(); }
  // Marks every root node; MarkedRoots counts the roots still marked. A reload makes new nodes unmarked,
  // whatever their addresses (the grid's pool hands freed slots out again).
  static void MarkRoots(TCustomzvDBGrid* G) {
    for (TzvTreeListNode* N : G->RootNodes()) N->SetData(&RootMark);
  }
  static int MarkedRoots(TCustomzvDBGrid* G) {
    int Marked = 0;
    for (TzvTreeListNode* N : G->RootNodes()) Marked += N->Data() == &RootMark;
    return Marked;
  }
  // The text width of S in Font, as the grid measures it.
  static int TextWidth(TFont* Font, const std::string& S);

  TTestGridForm* Form = nullptr;
  TMemDataSet* Data = nullptr;
  TMemDataSet* Kinds = nullptr;
  TDataSource* Source = nullptr;
  TTestGrid* Grid = nullptr;
  static inline int RootMark = 0;
};
