#include "DbTestSupport.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/db/MemDataSet.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxStore.h"

TTempFolder::TTempFolder() {
  std::string Template = (std::filesystem::temp_directory_path() / "zvdb-XXXXXX").string();
  if (!mkdtemp(Template.data())) throw std::runtime_error("cannot make a temporary folder");
  FPath = Template;
}

TTempFolder::~TTempFolder() {
  std::error_code Ignored;
  std::filesystem::remove_all(FPath, Ignored);
}

std::string MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "";
}

std::string RowName(int Id) {
  if (Id <= 26) return std::string(1, char('a' + Id - 1));
  std::string Name = "r";  // appended, not "r" + ...: g++ 12's release build warns of an overlap there
  return Name += std::to_string(Id);
}

TDataSet* MakeNumberedDataSet(TStorage Storage, TComponent* Owner, int Rows, const std::string& Folder) {
  if (Storage == TStorage::Table) {
    std::vector<TPxRow> Data;
    for (int I = 1; I <= Rows; ++I)
      Data.push_back({TPxValue::Integer(I), TPxValue::Text(RowName(I)), TPxValue::Integer((I + 1) / 2)});
    TParadoxStore::CreateTable(Folder, "Rows",
                               {{"ID", TPxFieldType::Long, 0}, {"Name", TPxFieldType::Alpha, 20},
                                {"Parent", TPxFieldType::Long, 0}},
                               1, Data);
    auto* T = New<TTable>(Owner);
    T->SetDatabaseName(Folder);
    T->SetTableName("Rows");
    return T;
  }
  auto* D = New<TMemDataSet>(Owner);
  D->FieldDefs()->Add("ID", ftInteger);
  D->FieldDefs()->Add("Name", ftString, 20);
  D->FieldDefs()->Add("Parent", ftInteger);
  D->Open();
  for (int I = 1; I <= Rows; ++I) {
    D->Append();
    D->FieldByName("ID")->SetAsInteger(I);
    D->FieldByName("Name")->SetAsString(RowName(I));
    D->FieldByName("Parent")->SetAsInteger((I + 1) / 2);
    D->Post();
  }
  D->Close();
  return D;
}

std::vector<int> IdsFromHere(TDataSet* D) {
  std::vector<int> Ids;
  while (!D->Eof()) {
    Ids.push_back(D->FieldByName("ID")->AsInteger());
    D->Next();
  }
  return Ids;
}

std::vector<int> AllIds(TDataSet* D) {
  D->First();
  return IdsFromHere(D);
}

TLinkedDataSet::TLinkedDataSet(TStorage Storage, int Rows, int BufferCount) {
  Owner.reset(New<TComponent>(nullptr));
  D = MakeNumberedDataSet(Storage, Owner.get(), Rows, Folder.Path());
  DS = New<TDataSource>(Owner.get());
  DS->SetDataSet(D);
  Link.reset(New<TRecordingLink>());
  Link->SetBufferCount(BufferCount);
  Link->SetDataSource(DS);
  D->Open();
  Link->Take();
}

std::vector<std::string> WindowIds(TDataLink* Link, TDataSet* D) {
  std::vector<std::string> Ids;
  int Saved = Link->ActiveRecord();
  for (int I = 0; I < Link->RecordCount(); ++I) {
    Link->SetActiveRecord(I);
    TField* F = D->FieldByName("ID");
    Ids.push_back(F->IsNull() ? "new" : F->AsString());
  }
  Link->SetActiveRecord(Saved);
  return Ids;
}
