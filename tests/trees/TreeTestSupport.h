#pragma once
// What the tree tests share: a fresh folder with the sample table, and datasets in memory shaped like it.

#include <string>

#include "platform/base/Component.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Table.h"

// A fresh folder under the working directory, removed with its contents when the holder goes.
class TTreeTempFolder {
 public:
  TTreeTempFolder();
  ~TTreeTempFolder();
  TTreeTempFolder(const TTreeTempFolder&) = delete;
  TTreeTempFolder& operator=(const TTreeTempFolder&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

// A closed table over Folder/Data.db (the sample tree written there first), owned by Owner.
TTable* MakeSampleTableComponent(TComponent* Owner, const std::string& Folder);

// One record of a dataset shaped like the sample: Pr_id, Pr_parent, Pr_name (and Image when the set has it).
struct TTreeRow {
  int Id;
  Variant Parent;
  std::string Name;
};

// A closed in-memory dataset with Pr_id (integer), Pr_parent (integer), Pr_name (string 50), Image
// (smallint) and, with Blob, Notes (memo) and Picture (blob), holding Rows in that order.
TMemDataSet* MakeTreeMemDataSet(TComponent* Owner, const std::vector<TTreeRow>& Rows, bool Blob = false,
                                TFieldType ImageType = ftSmallint);
