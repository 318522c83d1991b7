#pragma once
// The demonstration table "Data.db": a tree of records keyed on Pr_id (long integer), each naming its
// parent in Pr_parent (long integer; a top-level record is its own parent), with a name in Pr_name
// (alpha 50) and an image index 0..2 in Image (short).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/paradox/ParadoxTypes.h"

std::vector<TPxFieldDef> SampleTableFields();
// A small company outline of about 30 records in four levels.
std::vector<TPxRow> SampleTreeRows();
// Count records of a random tree, the same for the same Seed: keys 1..Count, every parent key at most
// the record's own key, about one record in a thousand at the top level.
std::vector<TPxRow> RandomTreeRows(size_t Count, uint64_t Seed = 1);
// Writes Folder/Data.db: the sample tree, or RandomRows random records when not 0. Returns the path.
// An existing table is replaced only when Replace is true, and never while a program has it open.
std::string MakeSampleTable(const std::string& Folder, size_t RandomRows = 0, bool Replace = true);
