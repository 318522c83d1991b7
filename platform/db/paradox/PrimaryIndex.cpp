#include "platform/db/paradox/PrimaryIndex.h"

#include <cstring>

#include "platform/db/DBError.h"

namespace zv::detail {

namespace {

constexpr size_t IndexHeaderSize = 0x800;

// Where each level's entries live for a given number of leaves.
struct TIndexLayout {
  size_t KeySize = 0, RecordSize = 0, BlockSize = 0, PerBlock = 0;
  std::vector<size_t> Entries;      // per level, leaves first
  std::vector<uint32_t> FirstBlock; // per level
  uint32_t Blocks = 0;

  TIndexLayout(const TPxHeader& Table, size_t Leaves) {
    for (size_t I = 0; I < Table.KeyFieldCount; ++I) KeySize += size_t(PxFieldWidth(Table.Fields[I].Type, Table.Fields[I].Size));
    RecordSize = KeySize + 6;
    BlockSize = Table.BlockSize();
    PerBlock = (BlockSize - PxBlockHeaderSize) / RecordSize;
    if (PerBlock < 2) DatabaseError("The key of this table is too long for its primary index");
    for (size_t Count = Leaves; Count > 0;) {
      size_t LevelBlocks = (Count + PerBlock - 1) / PerBlock;
      Entries.push_back(Count);
      FirstBlock.push_back(Blocks + 1);
      Blocks += uint32_t(LevelBlocks);
      if (Blocks > 0xFFFF) DatabaseError("The primary index of this table would be too large");
      if (LevelBlocks == 1) break;
      Count = LevelBlocks;
    }
  }
  size_t BlockOffset(uint32_t Number) const { return IndexHeaderSize + size_t(Number - 1) * BlockSize; }
  size_t EntryOffset(size_t Level, size_t Index) const {
    return BlockOffset(FirstBlock[Level] + uint32_t(Index / PerBlock)) + PxBlockHeaderSize + (Index % PerBlock) * RecordSize;
  }
  uint8_t* Entry(std::vector<uint8_t>& Image, size_t Level, size_t Index) const { return Image.data() + EntryOffset(Level, Index); }
};

}  // namespace

std::vector<uint8_t> BuildPrimaryIndex(const TPxHeader& Table, const std::vector<TPxIndexLeaf>& Leaves) {
  TIndexLayout Layout(Table, Leaves.size());
  TPxHeader Index;
  Index.FileType = PxFilePrimaryIndex;
  Index.MaxTableSize = Table.MaxTableSize;
  Index.FileVersion = Table.FileVersion;
  Index.KeyFieldCount = Table.KeyFieldCount;
  Index.Fields.assign(Table.Fields.begin(), Table.Fields.begin() + Table.KeyFieldCount);
  for (const char* Name : {"Block", "Count", "Spare"}) Index.Fields.push_back({Name, TPxFieldType::Short, 2});
  Index.RecordSize = uint16_t(Layout.RecordSize);
  Index.RecordCount = uint32_t(Leaves.size());
  std::vector<uint8_t> Image = BuildIndexHeader(Index);
  Image.resize(IndexHeaderSize + size_t(Layout.Blocks) * Layout.BlockSize, 0);

  for (size_t Level = 0; Level < Layout.Entries.size(); ++Level) {
    size_t Count = Layout.Entries[Level];
    size_t LevelBlocks = (Count + Layout.PerBlock - 1) / Layout.PerBlock;
    for (size_t B = 0; B < LevelBlocks; ++B) {
      uint32_t Number = Layout.FirstBlock[Level] + uint32_t(B);
      uint8_t* P = Image.data() + Layout.BlockOffset(Number);
      size_t InBlock = std::min(Layout.PerBlock, Count - B * Layout.PerBlock);
      PutLE16(P, B + 1 < LevelBlocks ? Number + 1 : 0);
      PutLE16(P + 2, B > 0 ? Number - 1 : 0);
      PutLE16(P + 4, uint16_t((InBlock - 1) * Layout.RecordSize));
    }
    for (size_t I = 0; I < Count; ++I) {
      uint8_t* E = Layout.Entry(Image, Level, I);
      if (Level == 0) {
        std::memcpy(E, Leaves[I].Key, Layout.KeySize);
        PutFieldWord(E + Layout.KeySize, Leaves[I].Block);
        PutFieldWord(E + Layout.KeySize + 2, Leaves[I].Count);
      } else {
        // Entry I names block I of the level below: its first key, its number, its entry count.
        size_t Below = Layout.Entries[Level - 1];
        std::memcpy(E, Layout.Entry(Image, Level - 1, I * Layout.PerBlock), Layout.KeySize);
        PutFieldWord(E + Layout.KeySize, uint16_t(Layout.FirstBlock[Level - 1] + I));
        PutFieldWord(E + Layout.KeySize + 2, uint16_t(std::min(Layout.PerBlock, Below - I * Layout.PerBlock)));
      }
    }
  }
  size_t Levels = Layout.Entries.size();
  Index.FileBlocks = uint16_t(Layout.Blocks);
  Index.FirstBlock = Levels ? uint16_t(Layout.FirstBlock[0]) : 0;
  Index.LastBlock = Levels ? uint16_t(Levels > 1 ? Layout.FirstBlock[1] - 1 : Layout.Blocks) : 0;
  Index.IndexRoot = Levels ? uint16_t(Layout.Blocks) : 0;
  Index.IndexLevels = uint8_t(Levels);
  PatchTableHeader(Image, Index);
  return Image;
}

void PatchPrimaryIndex(std::vector<uint8_t>& Image, const TPxHeader& Table, size_t LeafCount, size_t Index, const TPxIndexLeaf& Leaf) {
  TIndexLayout Layout(Table, LeafCount);
  uint8_t* E = Layout.Entry(Image, 0, Index);
  std::memcpy(E, Leaf.Key, Layout.KeySize);
  PutFieldWord(E + Layout.KeySize, Leaf.Block);
  PutFieldWord(E + Layout.KeySize + 2, Leaf.Count);
  // The first entry of a block is repeated one level up, and so on while it stays first.
  for (size_t Level = 1; Level < Layout.Entries.size() && Index % Layout.PerBlock == 0; ++Level) {
    Index /= Layout.PerBlock;
    std::memcpy(Layout.Entry(Image, Level, Index), Leaf.Key, Layout.KeySize);
  }
}

std::vector<std::pair<size_t, size_t>> PrimaryIndexPatchSpans(const TPxHeader& Table, size_t LeafCount, size_t Index) {
  TIndexLayout Layout(Table, LeafCount);
  std::vector<std::pair<size_t, size_t>> Spans{{Layout.EntryOffset(0, Index), Layout.RecordSize}};
  for (size_t Level = 1; Level < Layout.Entries.size() && Index % Layout.PerBlock == 0; ++Level) {
    Index /= Layout.PerBlock;
    Spans.emplace_back(Layout.EntryOffset(Level, Index), Layout.KeySize);
  }
  return Spans;
}

}  // namespace zv::detail
