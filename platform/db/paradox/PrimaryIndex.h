#pragma once
// The primary index (.px) of a keyed table, built from the table's data blocks.
//
// Each leaf entry holds the key of the first record of one data block (in chain order), the block's
// number and its record count; when the entries fill more than one index block, a level above holds
// the first key of each of those blocks, its number and its entry count, up to a single root block.
// Leaf blocks come first in the file, then each level above, the root last.

#include <cstdint>
#include <vector>

#include "platform/db/paradox/ParadoxFormat.h"

namespace zv::detail {

struct TPxIndexLeaf {
  const uint8_t* Key;  // the first record of the block; its key fields come first
  uint16_t Block;
  uint16_t Count;
};

// The whole index file image for Table's key fields.
std::vector<uint8_t> BuildPrimaryIndex(const TPxHeader& Table, const std::vector<TPxIndexLeaf>& Leaves);

// Rewrites leaf Index of an image BuildPrimaryIndex made with LeafCount leaves, and the entries above
// it that repeat its key. Cheaper than a rebuild when no block joined or left the chain.
void PatchPrimaryIndex(std::vector<uint8_t>& Image, const TPxHeader& Table, size_t LeafCount, size_t Index, const TPxIndexLeaf& Leaf);
// The regions of the image (offset, length) that PatchPrimaryIndex of leaf Index writes.
std::vector<std::pair<size_t, size_t>> PrimaryIndexPatchSpans(const TPxHeader& Table, size_t LeafCount, size_t Index);

}  // namespace zv::detail
