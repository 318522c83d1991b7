// The tree components in form definitions: written with their settings and read back.

#include <gtest/gtest.h>

#include "DBTreeFixture.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Filer.h"

namespace {

class TTreeForm : public TForm {
  ZV_CLASS(TTreeForm, TForm)
  explicit TTreeForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

TEST_F(DBTreeTest, ATreeStreamsItsSettings) {
  RegisterClasses({TTreeForm::StaticClass(), TDataSource::StaticClass()});
  auto* Source = New<TTreeForm>(Application);
  Source->SetName("TreeForm");
  auto* Data = New<TDataSource>(Source);
  Data->SetName("DS1");
  auto* Db = New<TzvDBTreeView>(Source);
  Db->SetName("DBTreeView");
  Db->SetParent(Source);
  Db->SetDataSource(Data);
  Db->SetKeyField("Pr_id");
  Db->SetParentField("Pr_parent");
  Db->SetListField("Pr_name");
  Db->SetDisplayField("Pr_name;Pr_id");
  Db->SetSeparatedSt(", ID =  ");
  Db->SetRootValue("0");
  Db->SetOptions({trDBCanDelete, trSmartRecordLoad});
  Db->SetShowNodeHint(false);
  Db->SetSelectedIndex(2);
  Db->SetRaiseOnError(false);
  auto* Plain = New<TzvTreeView>(Source);
  Plain->SetName("Plain");
  Plain->SetParent(Source);
  Plain->SetOptions({trCanDelete});
  Plain->Items()->Add(nullptr, "kept");
  std::string Text = WriteComponent(Source);
  EXPECT_EQ(Text.find("Items"), Text.rfind("Items"));  // only the plain tree streams its nodes
  Source->Free();

  auto* Read = static_cast<TTreeForm*>(ReadComponent(Text, New<TTreeForm>(Application)));
  auto* Tree = dynamic_cast<TzvDBTreeView*>(Read->FindComponent("DBTreeView"));
  ASSERT_NE(Tree, nullptr);
  EXPECT_EQ(Tree->DataSource(), Read->FindComponent("DS1"));
  EXPECT_EQ(Tree->KeyField(), "Pr_id");
  EXPECT_EQ(Tree->DisplayField(), "Pr_name;Pr_id");
  EXPECT_EQ(Tree->SeparatedSt(), ", ID =  ");
  EXPECT_EQ(Tree->RootValue(), "0");
  EXPECT_EQ(Tree->Options(), (TzvDBTreeViewOptions{trDBCanDelete, trSmartRecordLoad}));
  EXPECT_FALSE(Tree->ShowNodeHint());
  EXPECT_EQ(Tree->SelectedIndex(), 2);
  EXPECT_FALSE(Tree->RaiseOnError());
  auto* PlainRead = dynamic_cast<TzvTreeView*>(Read->FindComponent("Plain"));
  ASSERT_NE(PlainRead, nullptr);
  EXPECT_EQ(PlainRead->Options(), TzvTreeViewOptions{trCanDelete});
  ASSERT_EQ(PlainRead->Items()->Count(), 1);
  EXPECT_EQ(PlainRead->Items()->GetFirstNode()->Text(), "kept");
}

}  // namespace
