#include "platform/db/paradox/PrimaryIndex.h"

#include <cstring>

#include "platform/db/DBError.h"

namespace zv::detail {

std::vector<uint8_t> BuildPrimaryIndex(const TPxHeader& Table, const std::vector<TPxIndexLeaf>& Leaves) {
  TPxHeader Index;
  Index.FileType = PxFilePrimaryIndex;
  Index.MaxTableSize = Table.MaxTableSize;
  Index.FileVersion = Table.FileVersion;
  Index.KeyFieldCount = Table.KeyFieldCount;
  size_t KeySize = 0;
  for (size_t I = 0; I < Table.KeyFieldCount; ++I) {
    Index.Fields.push_back(Table.Fields[I]);
    KeySize += PxFieldWidth(Table.Fields[I].Type, Table.Fields[I].Size);
  }
  for (const char* Name : {"Block", "Count", "Spare"}) Index.Fields.push_back({Name, TPxFieldType::Short, 2});
  size_t RecordSize = KeySize + 6;
  Index.RecordSize = uint16_t(RecordSize);
  Index.RecordCount = uint32_t(Leaves.size());

  size_t BlockSize = Index.BlockSize();
  size_t PerBlock = (BlockSize - PxBlockHeaderSize) / RecordSize;
  if (PerBlock < 2) DatabaseError("The key of this table is too long for its primary index");
  std::vector<uint8_t> Image = BuildIndexHeader(Index);
  size_t HeaderSize = Image.size();

  // Each pass writes one level's blocks and gathers the entries of the level above.
  struct TEntry {
    const uint8_t* Key;
    uint16_t Block;
    uint16_t Count;
  };
  std::vector<TEntry> Level;
  Level.reserve(Leaves.size());
  for (const TPxIndexLeaf& L : Leaves) Level.push_back({L.Key, L.Block, L.Count});
  uint32_t NextBlock = 1;
  uint16_t Root = 0, FirstLeaf = 0, LastLeaf = 0;
  uint8_t Levels = 0;
  while (!Level.empty()) {
    size_t Blocks = (Level.size() + PerBlock - 1) / PerBlock;
    if (NextBlock + Blocks > 0xFFFF) DatabaseError("The primary index of this table would be too large");
    std::vector<TEntry> Upper;
    uint32_t LevelFirst = NextBlock;
    Image.resize(HeaderSize + (NextBlock - 1 + Blocks) * BlockSize, 0);
    for (size_t B = 0; B < Blocks; ++B) {
      uint32_t Number = LevelFirst + uint32_t(B);
      size_t From = B * PerBlock, Count = std::min(PerBlock, Level.size() - From);
      uint8_t* P = Image.data() + HeaderSize + (Number - 1) * BlockSize;
      PutLE16(P, B + 1 < Blocks ? Number + 1 : 0);
      PutLE16(P + 2, B > 0 ? Number - 1 : 0);
      PutLE16(P + 4, uint16_t((Count - 1) * RecordSize));
      for (size_t I = 0; I < Count; ++I) {
        const TEntry& E = Level[From + I];
        uint8_t* R = P + PxBlockHeaderSize + I * RecordSize;
        std::memcpy(R, E.Key, KeySize);
        PutFieldWord(R + KeySize, E.Block);
        PutFieldWord(R + KeySize + 2, E.Count);
      }
      Upper.push_back({Level[From].Key, uint16_t(Number), uint16_t(Count)});
    }
    if (Levels == 0) {
      FirstLeaf = uint16_t(LevelFirst);
      LastLeaf = uint16_t(LevelFirst + Blocks - 1);
    }
    NextBlock += uint32_t(Blocks);
    ++Levels;
    if (Blocks == 1) {
      Root = uint16_t(LevelFirst);
      break;
    }
    Level = std::move(Upper);
  }
  Index.FileBlocks = uint16_t(NextBlock - 1);
  Index.FirstBlock = FirstLeaf;
  Index.LastBlock = LastLeaf;
  Index.IndexRoot = Root;
  Index.IndexLevels = Levels;
  PatchTableHeader(Image, Index);
  return Image;
}

}  // namespace zv::detail
