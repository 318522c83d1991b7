/*
 * Forwards to the dataset's own Locate and returns what it returns.
 */
#include "common/zvlocate.h"

bool DataSetLocate(TDataSet* DataSet, const std::string& KeyFields, const Variant& KeyValues,
                   TLocateOptions Options) {
  return DataSet->Locate(KeyFields, KeyValues, Options);
}
