#pragma once
// Positions a dataset on the record with the given key fields and values. Every locate of the tree
// components goes through here.

#include <string>

#include "platform/base/Variants.h"
#include "platform/db/DataSet.h"

bool DataSetLocate(TDataSet* DataSet, const std::string& KeyFields, const Variant& KeyValues,
                   TLocateOptions Options);
