#pragma once
// A data-aware tree on a form over the sample table (in a fresh folder) or an in-memory dataset.

#include <string>
#include <vector>

#include "TreeFixture.h"
#include "TreeTestSupport.h"
#include "platform/db/DataSource.h"
#include "trees/zvdbtree.h"

class DBTreeTest : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    Form = NewForm(50, 20, 320, 700);
  }

  // Binds a new tree to DataSet (opened here) on the sample's fields.
  TzvDBTreeView* BindTree(TDataSet* DataSet, TzvDBTreeViewOptions Options = {trDBCanDelete, trDBConfirmDelete,
                                                                            trCanDBNavigate, trSmartRecordCopy},
                          const std::string& RootValue = "") {
    D = DataSet;
    DS = New<TDataSource>(Form);
    DS->SetDataSet(D);
    Tree = New<TzvDBTreeView>(Form);
    Tree->SetParent(Form);
    Tree->SetAlign(alClient);
    Tree->SetOptions(Options);
    if (!RootValue.empty()) Tree->SetRootValue(RootValue);
    Tree->SetKeyField("Pr_id");
    Tree->SetParentField("Pr_parent");
    Tree->SetListField("Pr_name");
    Tree->SetImageIndexField("Image");
    Tree->SetDataSource(DS);
    D->Open();
    Pump();
    return Tree;
  }
  TzvDBTreeView* BindSample(TzvDBTreeViewOptions Options = {trDBCanDelete, trDBConfirmDelete, trCanDBNavigate,
                                                            trSmartRecordCopy}) {
    return BindTree(MakeSampleTableComponent(Form, Folder.Path()), Options);
  }

  TzvDBTreeNode* Node(const Variant& Key) { return Tree->DBTreeNodes()->FindNodeByKey(Key); }
  int CurrentId() { return D->FieldByName("Pr_id")->AsInteger(); }
  // Locates Id and answers its parent, or -1 when there is no such record.
  Variant ParentOf(int Id) {
    return D->Lookup("Pr_id", Id, "Pr_parent");
  }
  Variant NameOf(int Id) { return D->Lookup("Pr_id", Id, "Pr_name"); }
  int RecordCount() { return D->RecordCount(); }

  TTreeTempFolder Folder;
  TForm* Form = nullptr;
  TDataSet* D = nullptr;
  TDataSource* DS = nullptr;
  TzvDBTreeView* Tree = nullptr;
};

// The sample tree, as an outline.
inline const std::vector<std::string>& SampleOutline() {
  static const std::vector<std::string> Lines = {
      "Projects",        "  Website Redesign",    "    Requirements",     "    Visual Design",
      "      Home Page Mockups", "      Style Guide", "    Implementation",   "    Launch Checklist",
      "  Mobile App",    "    Prototype",         "    Beta Testing",     "    App Store Release",
      "Departments",     "  Engineering",         "    Backend Team",     "    Frontend Team",
      "    Quality Assurance", "  Sales",         "    Northern Region",  "    Southern Region",
      "  Finance",       "    Budget Planning",   "    Payroll",          "Resources",
      "  Meeting Rooms", "  Laptops",             "  Software Licenses",  "    Office Suite",
      "    Design Tools", "  Company Cars"};
  return Lines;
}
