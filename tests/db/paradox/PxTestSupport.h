#pragma once
// Helpers for the Paradox tests: a scratch folder, whole-file bytes, and an independent reader of the
// block chain and primary index used to check what the store wrote.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/db/paradox/ParadoxStore.h"

namespace pxtest {

inline TPxValue Int(int64_t V) { return TPxValue::Integer(V); }
inline TPxValue Text(std::string V) { return TPxValue::Text(std::move(V)); }

// Every row of Store in its order.
inline std::vector<TPxRow> AllRows(const TParadoxStore& Store) {
  std::vector<TPxRow> Rows;
  for (size_t P = 0; P < Store.RecordCount(); ++P) Rows.push_back(Store.Values(Store.RowAt(P)));
  return Rows;
}

class TScratchFolder {
 public:
  TScratchFolder() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "zv-paradox-XXXXXX").string();
    char* Made = ::mkdtemp(Pattern.data());
    if (!Made) throw std::runtime_error("mkdtemp failed");
    FPath = Made;
  }
  ~TScratchFolder() {
    std::error_code Ignored;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Ignored);
    std::filesystem::remove_all(FPath, Ignored);
  }
  const std::string& Path() const { return FPath; }
  std::string File(const std::string& Name) const { return (std::filesystem::path(FPath) / Name).string(); }

 private:
  std::string FPath;
};

// The tables another implementation of the format wrote (made by tools/make-pxlib-fixtures). Found
// beside this file, or from the test data folder when the compiler was given a path relative to
// another working directory.
inline std::filesystem::path PxlibFixtures() {
  std::filesystem::path Here = std::filesystem::path(__FILE__).parent_path() / "pxlib";
  std::error_code Error;
  if (std::filesystem::is_directory(Here, Error)) return Here;
  if (const char* Data = std::getenv("ZV_TEST_DATA")) return std::filesystem::path(Data).parent_path() / "db" / "paradox" / "pxlib";
  return Here;
}

inline std::vector<uint8_t> ReadBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary | std::ios::ate);
  if (!In) return {};
  std::vector<uint8_t> Bytes(size_t(In.tellg()));
  In.seekg(0);
  In.read(reinterpret_cast<char*>(Bytes.data()), std::streamsize(Bytes.size()));
  Bytes.resize(size_t(In.gcount()));
  return Bytes;
}

inline void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

inline uint16_t LE16(const std::vector<uint8_t>& B, size_t At) { return uint16_t(B.at(At) | (B.at(At + 1) << 8)); }
inline uint32_t LE32(const std::vector<uint8_t>& B, size_t At) { return LE16(B, At) | (uint32_t(LE16(B, At + 2)) << 16); }
inline void SetLE16(std::vector<uint8_t>& B, size_t At, uint16_t V) {
  B.at(At) = uint8_t(V);
  B.at(At + 1) = uint8_t(V >> 8);
}
inline void SetLE32(std::vector<uint8_t>& B, size_t At, uint32_t V) {
  SetLE16(B, At, uint16_t(V));
  SetLE16(B, At + 2, uint16_t(V >> 16));
}

// One data block of a .db file as read straight from the bytes.
struct TRawBlock {
  uint16_t Number;
  std::vector<std::vector<uint8_t>> Records;
};

// The chain of data blocks of a .db file, first to last.
inline std::vector<TRawBlock> ReadChain(const std::vector<uint8_t>& Db) {
  size_t RecordSize = LE16(Db, 0), HeaderSize = LE16(Db, 2), BlockSize = size_t(Db.at(5)) * 1024;
  std::vector<TRawBlock> Chain;
  for (uint16_t Number = LE16(Db, 0x0E); Number != 0 && Chain.size() < 70000;) {
    size_t At = HeaderSize + size_t(Number - 1) * BlockSize;
    int Last = int16_t(LE16(Db, At + 4));
    TRawBlock Block{Number, {}};
    for (int Offset = 0; Offset <= Last; Offset += int(RecordSize))
      Block.Records.emplace_back(Db.begin() + At + 6 + Offset, Db.begin() + At + 6 + Offset + RecordSize);
    Chain.push_back(std::move(Block));
    Number = LE16(Db, At);
  }
  return Chain;
}

// Checks a .px file against its .db: one leaf entry per non-empty data block in chain order with the
// block's first key, number and record count; every upper level entry names a child block, its first
// key and its entry count; a single root.
inline void ExpectIndexMatches(const std::vector<uint8_t>& Db, const std::vector<uint8_t>& Px, size_t KeySize) {
  ASSERT_GE(Px.size(), 0x58u);
  ASSERT_EQ(Px[4], 1) << "not an index file";
  size_t RecordSize = LE16(Px, 0), HeaderSize = LE16(Px, 2), BlockSize = size_t(Px[5]) * 1024;
  ASSERT_EQ(RecordSize, KeySize + 6);
  auto Word = [](const uint8_t* P) { return uint16_t(((P[0] ^ 0x80) << 8) | P[1]); };
  auto Entries = [&](uint16_t Number) {
    std::vector<const uint8_t*> Result;
    size_t At = HeaderSize + size_t(Number - 1) * BlockSize;
    int Last = int16_t(LE16(Px, At + 4));
    for (int Offset = 0; Offset <= Last; Offset += int(RecordSize)) Result.push_back(Px.data() + At + 6 + Offset);
    return Result;
  };
  std::vector<TRawBlock> Chain = ReadChain(Db);
  std::vector<const TRawBlock*> Filled;
  for (const TRawBlock& B : Chain)
    if (!B.Records.empty()) Filled.push_back(&B);
  // The leaf level, in chain order.
  std::vector<const uint8_t*> Leaves;
  for (uint16_t Number = LE16(Px, 0x0E); Number != 0; Number = LE16(Px, HeaderSize + size_t(Number - 1) * BlockSize))
    for (const uint8_t* E : Entries(Number)) Leaves.push_back(E);
  ASSERT_EQ(Leaves.size(), Filled.size());
  for (size_t I = 0; I < Leaves.size(); ++I) {
    EXPECT_EQ(0, std::memcmp(Leaves[I], Filled[I]->Records.front().data(), KeySize)) << "leaf " << I;
    EXPECT_EQ(Word(Leaves[I] + KeySize), Filled[I]->Number) << "leaf " << I;
    EXPECT_EQ(Word(Leaves[I] + KeySize + 2), Filled[I]->Records.size()) << "leaf " << I;
  }
  if (Leaves.empty()) return;
  // Upper levels: walk down from the root and count the leaves reached.
  uint16_t Root = LE16(Px, 0x1E);
  int Levels = Px[0x20];
  ASSERT_GE(Levels, 1);
  size_t Reached = 0;
  std::function<void(uint16_t, int)> Visit = [&](uint16_t Number, int Level) {
    auto Own = Entries(Number);
    if (Level == 1) {
      Reached += Own.size();
      return;
    }
    for (const uint8_t* E : Own) {
      uint16_t Child = Word(E + KeySize);
      auto Below = Entries(Child);
      EXPECT_EQ(0, std::memcmp(E, Below.front(), KeySize));
      EXPECT_EQ(Word(E + KeySize + 2), Below.size());
      Visit(Child, Level - 1);
    }
  };
  Visit(Root, Levels);
  EXPECT_EQ(Reached, Leaves.size());
}

}  // namespace pxtest
