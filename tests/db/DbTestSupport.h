#pragma once
// What the dataset tests share: a data link that records what it hears, and datasets of numbered rows
// (ID 1..N, Name, Parent) in memory or in a Paradox table in a fresh folder.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Component.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

class TRecordingLink : public TDataLink {
  ZV_CLASS(TRecordingLink, TDataLink)
  std::vector<std::string> Log;
  std::vector<std::string> Take() {
    std::vector<std::string> Result;
    Result.swap(Log);
    return Result;
  }

 protected:
  std::string StateName() const { return DataSet() ? GetEnumName(DataSet()->State()) : "nil"; }
  void ActiveChanged() override { Log.push_back("ActiveChanged"); }
  void CheckBrowseMode() override { Log.push_back("CheckBrowseMode"); }
  void DataSetChanged() override { Log.push_back("DataSetChanged:" + StateName()); }
  void DataSetScrolled(int Distance) override { Log.push_back("DataSetScrolled(" + std::to_string(Distance) + ")"); }
  void EditingChanged() override { Log.push_back(std::string("EditingChanged:") + (Editing() ? "on" : "off")); }
  void FocusControl(TField*& Field) override { Log.push_back("FocusControl(" + Field->FieldName() + ")"); }
  void LayoutChanged() override { Log.push_back("LayoutChanged"); }
  void RecordChanged(TField* Field) override {
    Log.push_back(Field ? "RecordChanged(" + Field->FieldName() + ")" : "RecordChanged");
  }
  void UpdateData() override { Log.push_back("UpdateData"); }
};

enum class TStorage { Memory, Table };

inline std::string StorageName(const testing::TestParamInfo<TStorage>& Info) {
  return Info.param == TStorage::Memory ? "Memory" : "Table";
}

// A fresh folder under the test's working directory, removed with its contents when the holder goes.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

// Makes a closed dataset, owned by Owner, of Rows rows: ID (integer key) = 1..Rows, Name (string 20)
// = "a", "b", ... ("r27" beyond z), Parent (integer) = (ID + 1) / 2. A table lives in Folder as
// "Rows.db", keyed on ID.
TDataSet* MakeNumberedDataSet(TStorage Storage, TComponent* Owner, int Rows, const std::string& Folder);
std::string RowName(int Id);

// The IDs of every record from the current one to the end, leaving the cursor at Eof.
std::vector<int> IdsFromHere(TDataSet* D);
// The IDs of the whole dataset in order; the cursor ends at Eof.
std::vector<int> AllIds(TDataSet* D);

// A numbered dataset with a data source and a recording link of BufferCount rows, open, at its first
// record, the link's log empty.
struct TLinkedDataSet {
  TLinkedDataSet(TStorage Storage, int Rows, int BufferCount = 3);
  TTempFolder Folder;
  TOwned<TComponent> Owner;
  TDataSet* D = nullptr;
  TDataSource* DS = nullptr;
  TOwned<TRecordingLink> Link;
};

// The IDs in the link's window, "new" for a record without one; the link's ActiveRecord is kept.
std::vector<std::string> WindowIds(TDataLink* Link, TDataSet* D);

// The message of the Exception that Action raises; empty when it raises none.
std::string MessageOf(const std::function<void()>& Action);
