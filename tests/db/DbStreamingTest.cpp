// Data-access components in form definitions: read, opened after loading, written back.

#include "DbTestSupport.h"
#include "platform/base/Filer.h"
#include "platform/base/Modules.h"
#include "platform/base/ClassRegistry.h"
#include "platform/db/DBUnits.h"
#include "platform/db/Table.h"

namespace {

class TDbTestForm : public TComponent {
  ZV_CLASS(TDbTestForm, TComponent)
  using TComponent::TComponent;
  void GetChildren(TGetChildProc Proc, TComponent* Root) override {
    for (int I = 0; I < ComponentCount(); ++I) {
      TComponent* C = Components(I);
      if (C->Owner() == Root && (!C->HasParent() || !C->GetParentComponent())) Proc(C);
    }
  }
};

TEST(DbStreaming, FormDefinitionMakesAnOpenTableWithPersistentFields) {
  RegisterDbUnits();
  Units().Initialize();
  RegisterClass(TDbTestForm::StaticClass());
  TTempFolder Folder;
  TOwned<TComponent> Scratch(New<TComponent>(nullptr));
  MakeNumberedDataSet(TStorage::Table, Scratch.get(), 3, Folder.Path());
  std::string Text = "object DbForm: TDbTestForm\n"
                     "  object Table1: TTable\n"
                     "    Active = True\n"
                     "    DatabaseName = '" + Folder.Path() + "'\n"
                     "    IndexFieldNames = 'Name'\n"
                     "    TableName = 'rows.db'\n"
                     "    object Table1ID: TIntegerField\n"
                     "      FieldName = 'ID'\n"
                     "    end\n"
                     "    object Table1Name: TStringField\n"
                     "      DisplayLabel = 'Title'\n"
                     "      FieldName = 'Name'\n"
                     "    end\n"
                     "  end\n"
                     "  object DataSource1: TDataSource\n"
                     "    DataSet = Table1\n"
                     "  end\n"
                     "end\n";
  TOwned<TComponent> Form(ReadComponent(Text));
  auto* Table = static_cast<TTable*>(Form->FindComponent("Table1"));
  auto* Source = static_cast<TDataSource*>(Form->FindComponent("DataSource1"));
  ASSERT_TRUE(Table && Source);
  EXPECT_TRUE(Table->Active());
  EXPECT_FALSE(Table->DefaultFields());
  EXPECT_EQ(Table->FieldCount(), 2);
  EXPECT_EQ(Table->FieldByName("Name")->DisplayLabel(), "Title");
  EXPECT_EQ(Table->FieldByName("Name"), Form->FindComponent("Table1Name"));
  EXPECT_EQ(Source->DataSet(), Table);
  EXPECT_EQ(Source->State(), dsBrowse);

  std::string Written = WriteComponent(Form.get());
  for (const char* Line : {"object Table1ID: TIntegerField", "DisplayLabel = 'Title'", "DataSet = Table1",
                           "TableName = 'rows.db'", "Active = True"})
    EXPECT_NE(Written.find(Line), std::string::npos) << Line << "\n" << Written;
  EXPECT_EQ(Written.find("AutoEdit"), std::string::npos) << "defaults stay out";
  // Freeing the form frees fields, dataset and data source in any order.
  Form.reset();
}

}  // namespace
