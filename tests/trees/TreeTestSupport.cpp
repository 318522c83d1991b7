#include "TreeTestSupport.h"

#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/db/paradox/SampleTable.h"

TTreeTempFolder::TTreeTempFolder() {
  static std::atomic<int> Counter{0};
  FPath = (std::filesystem::current_path() /
           ("trees-tmp-" + std::to_string(getpid()) + "-" + std::to_string(Counter++)))
              .string();
  std::filesystem::remove_all(FPath);
  std::filesystem::create_directories(FPath);
}

TTreeTempFolder::~TTreeTempFolder() {
  std::error_code Ignored;
  std::filesystem::remove_all(FPath, Ignored);
}

TTable* MakeSampleTableComponent(TComponent* Owner, const std::string& Folder) {
  MakeSampleTable(Folder);
  auto* T = New<TTable>(Owner);
  T->SetDatabaseName(Folder);
  T->SetTableName("Data.db");
  return T;
}

TMemDataSet* MakeTreeMemDataSet(TComponent* Owner, const std::vector<TTreeRow>& Rows, bool Blob,
                                TFieldType ImageType) {
  auto* D = New<TMemDataSet>(Owner);
  D->FieldDefs()->Add("Pr_id", ftInteger);
  D->FieldDefs()->Add("Pr_parent", ftInteger);
  D->FieldDefs()->Add("Pr_name", ftString, 50);
  D->FieldDefs()->Add("Image", ImageType);
  if (Blob) {
    D->FieldDefs()->Add("Notes", ftMemo);
    D->FieldDefs()->Add("Picture", ftBlob);
  }
  D->Open();
  for (const TTreeRow& R : Rows) {
    D->Append();
    D->FieldByName("Pr_id")->SetAsInteger(R.Id);
    D->FieldByName("Pr_parent")->SetValue(R.Parent);
    D->FieldByName("Pr_name")->SetAsString(R.Name);
    D->Post();
  }
  D->Close();
  return D;
}
