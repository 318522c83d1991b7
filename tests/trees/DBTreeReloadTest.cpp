// The data-aware tree answers a dataset-changed notice with a reload only when the data it loaded from
// may have changed since: a walk over every record with the controls disabled (a grid loading all its
// rows) leaves the nodes as they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "DBTreeFixture.h"
#include "platform/db/Table.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/db/paradox/SampleTable.h"

namespace {

using TLines = std::vector<std::string>;

// A table whose Refresh the test calls, as a descendant does after changes behind its back.
class TRefreshingTable : public TTable {
 public:
  using TTable::TTable;
  using TDataSet::Refresh;
};

class DBTreeReload : public DBTreeTest {
 protected:
  // The outline a tree loading afresh from the same data source shows.
  TLines FreshOutline() {
    TForm* Other = NewForm(400, 20, 300, 700);
    auto* Fresh = NewTree<TzvDBTreeView>(Other);
    Fresh->SetOptions(Tree->Options());
    Fresh->SetKeyField("Pr_id");
    Fresh->SetParentField("Pr_parent");
    Fresh->SetListField("Pr_name");
    Fresh->SetImageIndexField("Image");
    Fresh->SetDataSource(DS);
    Pump();
    TLines Lines = Outline(Fresh);
    Other->Free();
    return Lines;
  }
  // Each node as "parent/text", sorted: the nodes and their parents, whatever their places among siblings.
  static TLines Parentage(TCustomTreeView* T) {
    TLines Lines;
    for (TTreeNode* N = T->Items()->GetFirstNode(); N; N = N->GetNext())
      Lines.push_back((N->Parent() ? N->Parent()->Text() : std::string()) + "/" + N->Text());
    std::sort(Lines.begin(), Lines.end());
    return Lines;
  }
  TTable* OpenOther() {
    auto* T = New<TTable>(Form);
    T->SetDatabaseName(Folder.Path());
    T->SetTableName("Data.db");
    T->Open();
    return T;
  }
  int IdOf(const char* Name) { return D->Lookup("Pr_name", Name, "Pr_id").AsInteger(); }
  void Rename(TDataSet* Set, int Id, const char* Name) {
    Set->Locate("Pr_id", Id, {});
    Set->Edit();
    Set->FieldByName("Pr_name")->SetAsString(Name);
    Set->Post();
  }
};

// Each case changes something (or nothing) while the tree's dataset has its controls disabled, then
// every record is read and the cursor put back, as a grid's load does, and the controls are enabled.
// The tree must then show what a fresh load shows, having reloaded (walked every record) exactly when
// the data may have changed.
TEST_F(DBTreeReload, TheTreeReloadsOnADataSetChangeOnlyWhenTheDataChanged) {
  int Moves = 0;
  bool Counting = true;
  // The test's own moves are not the tree's.
  auto Quiet = [&](const std::function<void()>& Action) {
    Counting = false;
    Action();
    Counting = true;
  };
  bool HideLaptops = false;
  std::string Suffix;
  struct Case {
    const char* Name;
    std::function<void()> Setup;  // after the tree loaded
    std::function<void()> Change;
    bool Reloads;
    bool Shows;  // the change shows in the tree
    bool AsFresh = true;  // else the nodes as before, in the places a reload leaves them
  } Cases[] = {
      {"the walk alone", nullptr, [&] { Quiet([&] { D->Locate("Pr_id", IdOf("Payroll"), {}); }); }, false, false},
      // Selected images are the tree's own: no load sets them.
      {"the walk beside a selected-image handler",
       [&] {
         auto* Images = New<TImageList>(Form);
         TBitmap* Glyph = New<TBitmap>();
         Glyph->SetSize(16, 16);
         Images->Add(Glyph, nullptr);
         Glyph->Free();
         Tree->SetImages(Images);
         Tree->OnGetSelectedIndex = [](TObject*, TTreeNode* N) { N->SetSelectedIndex(N->ImageIndex()); };
         Tree->Invalidate();
         Pump();
       },
       [&] { Quiet([&] { D->Locate("Pr_id", IdOf("Payroll"), {}); }); }, false, false},
      {"a post through the tree's dataset", nullptr,
       [&] { Quiet([&] { Rename(D, IdOf("Laptops"), "Notebooks"); }); }, true, true},
      {"a post through another table on the file", nullptr,
       [&] { Rename(OpenOther(), IdOf("Laptops"), "Notebooks"); }, true, true},
      {"a delete through another table on the file", nullptr,
       [&] {
         TTable* Other = OpenOther();
         Other->Locate("Pr_id", IdOf("Laptops"), {});
         Other->Delete();
       },
       true, true},
      {"Refresh", nullptr, [&] { static_cast<TRefreshingTable*>(D)->Refresh(); }, true, false},
      {"another order", nullptr, [&] { static_cast<TTable*>(D)->SetIndexFieldNames("Pr_name"); }, true, false, false},
      {"a filter handler's answer", [&] { D->SetFiltered(true); }, [&] { HideLaptops = true; }, true, true},
      {"a text handler on the list field",
       [&] {
         D->FieldByName("Pr_name")->OnGetText = [&](TField* F, std::string& Text, bool) {
           Text = F->AsString() + Suffix;
         };
       },
       [&] { Suffix = "*"; }, true, true},
      {"close and open", nullptr,
       [&] {
         D->Close();
         D->Open();
       },
       true, false},
      {"an edit cancelled", nullptr,
       [&] {
         const int Id = IdOf("Laptops");
         D->EnableControls();
         Quiet([&] { D->Locate("Pr_id", Id, {}); });
         D->Edit();
         D->FieldByName("Pr_name")->SetAsString("Typed");
         EXPECT_EQ(Node(Id)->Text(), "Typed");
         D->Cancel();
         D->DisableControls();
       },
       true, false},
      {"an insert cancelled", nullptr,
       [&] {
         D->EnableControls();
         Quiet([&] { D->Append(); });
         D->FieldByName("Pr_parent")->SetAsInteger(1);
         D->FieldByName("Pr_name")->SetAsString("New");
         D->FieldByName("Pr_id")->SetAsInteger(100);
         EXPECT_NE(Node(100), nullptr);
         D->Cancel();
         D->DisableControls();
       },
       true, false},
      {"a node taken away without its record",
       [&] { Tree->OnDBAction = [](TObject*, TzvDBTreeNode*, TzvDBTreeNode*, TzvDBTreeViewAction, bool& Automatic) {
               Automatic = false;
             }; },
       [&] { Node(IdOf("Laptops"))->Delete(); }, true, false, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Form->Free();
    Form = NewForm(50, 20, 320, 700);
    HideLaptops = false;
    Suffix.clear();
    MakeSampleTable(Folder.Path());
    auto* Table = New<TRefreshingTable>(Form);
    Table->SetDatabaseName(Folder.Path());
    Table->SetTableName("Data.db");
    Table->OnFilterRecord = [&](TDataSet* Set, bool& Accept) {
      Accept = !HideLaptops || Set->FieldByName("Pr_name")->AsString() != "Laptops";
    };
    BindTree(Table);
    if (C.Setup) C.Setup();
    ASSERT_EQ(Tree->Items()->Count(), 30);
    const TLines Before = Outline(Tree);
    const TLines ParentageBefore = Parentage(Tree);
    Moves = 0;
    D->AfterScroll = [&](TDataSet*) {
      if (Counting) ++Moves;
    };
    D->DisableControls();
    C.Change();
    Quiet([&] {
      const TBookmarkStr Back = D->Bookmark();
      for (D->First(); !D->Eof(); D->Next()) D->FieldByName("Pr_name")->AsString();
      if (D->BookmarkValid(Back)) D->GotoBookmark(Back);
    });
    D->EnableControls();
    Pump();
    D->AfterScroll = nullptr;
    if (C.AsFresh) {
      const TLines Fresh = FreshOutline();
      EXPECT_EQ(Outline(Tree), Fresh);
      EXPECT_EQ(Fresh != Before, C.Shows);
    } else {
      EXPECT_EQ(Parentage(Tree), ParentageBefore);
    }
    if (C.Reloads)
      EXPECT_GE(Moves, RecordCount()) << "every record read again";
    else
      EXPECT_EQ(Moves, 0) << "no record read again";
    ASSERT_NE(Tree->Selected(), nullptr);
    EXPECT_EQ(static_cast<TzvDBTreeNode*>(Tree->Selected())->KeyFieldValue().AsInteger(), CurrentId());
  }
}

}  // namespace
