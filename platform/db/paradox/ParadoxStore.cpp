// Opening, creating and reading tables; the registry of open stores.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <unistd.h>

#include "platform/db/DBError.h"
#include "platform/db/paradox/PrimaryIndex.h"
#include "platform/db/paradox/PxVariant.h"
#include "platform/db/paradox/StoreImpl.h"

namespace fs = std::filesystem;
using namespace zv::detail;

namespace {

std::mutex RegistryMutex;

std::map<std::string, std::weak_ptr<TParadoxStore>>& Registry() {
  static std::map<std::string, std::weak_ptr<TParadoxStore>> Stores;
  return Stores;
}

std::string RegistryKey(const std::string& Path) {
  std::error_code Error;
  fs::path Canonical = fs::weakly_canonical(Path, Error);
  return Error ? Path : Canonical.string();
}

// The open store of Path, if any (the registry lock held).
std::shared_ptr<TParadoxStore> OpenStore(const std::string& Path) {
  auto It = Registry().find(RegistryKey(Path));
  return It == Registry().end() ? nullptr : It->second.lock();
}

bool EqualIgnoringCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    unsigned char X = A[I], Y = B[I];
    if (X >= 'a' && X <= 'z') X -= 32;
    if (Y >= 'a' && Y <= 'z') Y -= 32;
    if (X != Y) return false;
  }
  return true;
}

// Folder and file name of a table: TableName may carry a folder of its own; ".db" is added when it
// has no extension.
std::pair<std::string, std::string> SplitTableName(const std::string& Folder, const std::string& TableName) {
  fs::path Full = fs::path(Folder.empty() ? "." : Folder) / TableName;
  fs::path Name = Full.filename();
  if (!Name.has_extension()) Name += ".db";
  fs::path Dir = Full.parent_path();
  return {Dir.empty() ? std::string(".") : Dir.string(), Name.string()};
}

// The name of a companion file (.px, .mb): the existing one whatever its case, else the table's stem
// with Extension in the case of the table's own extension.
std::string CompanionPath(const std::string& TablePath, const char* Extension) {
  fs::path Table(TablePath);
  std::string Dir = Table.parent_path().empty() ? "." : Table.parent_path().string();
  std::string Stem = Table.stem().string();
  std::string Found = FindFileIgnoringCase(Dir, Stem + Extension);
  if (!Found.empty()) return Found;
  std::string TableExt = Table.extension().string();
  bool Lower = TableExt.size() > 1 && TableExt[1] >= 'a' && TableExt[1] <= 'z';
  std::string Ext = Extension;
  for (char& C : Ext)
    if (!Lower && C >= 'a' && C <= 'z') C = char(C - 32);
  return (fs::path(Dir) / (Stem + Ext)).string();
}

[[noreturn]] void TableDamaged(const std::string& Path, const std::string& Problem) {
  DatabaseError("Table '" + Path + "' is damaged: " + Problem);
}

size_t WidthOf(const TPxFieldDef& Field) { return size_t(PxFieldWidth(Field.Type, Field.Size)); }

size_t ChooseBlockCode(size_t RecordSize, size_t KeySize) {
  for (size_t Code : {4, 8, 16, 32}) {
    size_t Block = Code * 1024 - PxBlockHeaderSize;
    if (Block / RecordSize >= 1 && (KeySize == 0 || Block / (KeySize + 6) >= 2)) return Code;
  }
  DatabaseError("Records of " + std::to_string(RecordSize) + " bytes are too long for a table");
}

}  // namespace

namespace zv::detail {

std::string FindFileIgnoringCase(const std::string& Folder, const std::string& Name) {
  std::error_code Error;
  fs::path Exact = fs::path(Folder) / Name;
  if (fs::is_regular_file(Exact, Error)) return Exact.string();
  std::vector<std::string> Matches;
  for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error)) {
    std::string Entry = It->path().filename().string();
    if (EqualIgnoringCase(Entry, Name) && fs::is_regular_file(It->path(), Error)) Matches.push_back(It->path().string());
  }
  if (Matches.empty()) return {};
  std::sort(Matches.begin(), Matches.end());
  return Matches.front();
}

void EncodeBlobField(const TPxFieldDef& Field, const TPxValue& Value, uint8_t* Out, const TCodePage& Page, TPxBlobFile* Blobs,
                     std::vector<TPxWrite>& Writes) {
  size_t Leader = size_t(Field.Size);
  std::memset(Out, 0, Leader + 10);
  if (Value.IsNull()) return;
  if (Value.Kind() != TPxValueKind::Text && Value.Kind() != TPxValueKind::Bytes)
    DatabaseError("Field '" + Field.Name + "' (" + PxFieldTypeName(Field.Type) + ") cannot hold this kind of value");
  std::string Data = Field.Type == TPxFieldType::Memo ? Page.FromUtf8(Value.AsText()) : Value.AsText();
  std::memcpy(Out, Data.data(), std::min(Leader, Data.size()));
  TPxBlobRef Ref{0, uint32_t(Data.size()), 0};
  if (Data.size() > Leader) {
    if (!Blobs) DatabaseError("The blob file of this table is missing");
    Ref.Pointer = Blobs->Store(Data, Writes);
    Ref.Modification = 1;
  }
  Ref.Write(Out + Leader);
}

// Encodes every field but the blob fields. AutoIncrement is the counter: a Null autoincrement value takes
// the next number (or Old's when given), an explicit one raises the counter to it.
void EncodeRecordFields(const TPxHeader& Header, const std::vector<size_t>& Offsets, const TPxRow& Values, const uint8_t* Old,
                        const TCodePage& Page, int32_t& AutoIncrement, uint8_t* Out) {
  const auto& Fields = Header.Fields;
  if (Values.size() != Fields.size())
    DatabaseError("A row of this table has " + std::to_string(Fields.size()) + " values, not " + std::to_string(Values.size()));
  for (size_t I = 0; I < Fields.size(); ++I) {
    const TPxFieldDef& F = Fields[I];
    uint8_t* Field = Out + Offsets[I];
    if (PxIsBlobType(F.Type)) continue;
    if (F.Type == TPxFieldType::AutoInc && Values[I].IsNull()) {
      if (Old) {
        std::memcpy(Field, Old + Offsets[I], 4);
        continue;
      }
      if (AutoIncrement == INT32_MAX) DatabaseError("The autoincrement field '" + F.Name + "' has run out of numbers");
      EncodeFieldValue(F, TPxValue::Integer(++AutoIncrement), Field, Page);
      continue;
    }
    EncodeFieldValue(F, Values[I], Field, Page);
    if (F.Type == TPxFieldType::AutoInc) AutoIncrement = std::max<int32_t>(AutoIncrement, int32_t(Values[I].AsInteger()));
  }
}

}  // namespace zv::detail

// ---- Tables as files ----

TParadoxStore::TParadoxStore(std::unique_ptr<TImpl> Impl) : FImpl(std::move(Impl)) {}

TParadoxStore::~TParadoxStore() {
  std::lock_guard Lock(RegistryMutex);
  auto It = Registry().find(RegistryKey(FImpl->Path));
  if (It != Registry().end() && It->second.expired()) Registry().erase(It);
}

std::string TParadoxStore::FindTable(const std::string& Folder, const std::string& TableName) {
  if (TableName.empty()) return {};
  auto [Dir, Name] = SplitTableName(Folder, TableName);
  return FindFileIgnoringCase(Dir, Name);
}

namespace {

// What stands under the table's name when it is not a table file; empty when nothing does.
std::string NonTableFileKind(const std::string& Dir, const std::string& Name, std::string& Path) {
  std::error_code Error;
  auto KindOf = [&](const fs::path& P) -> std::string {
    fs::file_status Link = fs::symlink_status(P, Error);
    if (Error || !fs::exists(Link)) return {};
    fs::file_status Target = fs::status(P, Error);
    if (fs::is_symlink(Link) && !fs::exists(Target)) return "a dangling link";
    if (fs::is_directory(Target)) return "a directory";
    if (fs::is_fifo(Target)) return "a FIFO";
    if (fs::is_socket(Target)) return "a socket";
    if (fs::is_block_file(Target) || fs::is_character_file(Target)) return "a device";
    return fs::is_regular_file(Target) ? std::string() : "a special file";
  };
  fs::path Exact = fs::path(Dir) / Name;
  Path = Exact.string();
  if (std::string Kind = KindOf(Exact); !Kind.empty()) return Kind;
  for (fs::directory_iterator It(Dir, Error), End; !Error && It != End; It.increment(Error)) {
    if (!EqualIgnoringCase(It->path().filename().string(), Name)) continue;
    if (std::string Kind = KindOf(It->path()); !Kind.empty()) {
      Path = It->path().string();
      return Kind;
    }
  }
  return {};
}

}  // namespace

// ---- replacing a table ----

namespace {

// A table is replaced by writing the new files next to the old ones (Name.db-new, Name.db-new.px,
// Name.db-new.mb), syncing them, and committing with a record of which files the new table has
// (Name.db-replace), synced with its folder. Finishing renames the new files over the old ones,
// removes old files the new table lacks, syncs the folder and removes the record. A crash before the
// commit leaves the old table; after it, the next open (or create) finishes: old or new, never
// neither. The old table's journal goes with it.
struct TReplacement {
  std::string Path;
  bool HasIndex = false, HasBlobs = false;

  std::string NewPath(const char* Extension) const { return std::string(Extension) == ".db" ? Path + "-new" : Path + "-new" + Extension; }
  std::string RecordPath() const { return Path + "-replace"; }
  std::string Record() const { return std::string("replace db") + (HasIndex ? " px" : "") + (HasBlobs ? " mb" : "") + "\n"; }

  void Commit() const {
    std::string Text = Record();
    TPxFile File;
    File.Create(RecordPath());
    File.Truncate(0);
    File.WriteAt(0, Text.data(), Text.size());
    File.Sync();
    PxSyncFolderOf(Path);
  }
  void Finish() const {
    PxRemoveFile(Path + "-journal");
    std::error_code Error;
    for (const char* Extension : {".px", ".mb"}) {
      bool Has = std::string(Extension) == ".px" ? HasIndex : HasBlobs;
      std::string Target = CompanionPath(Path, Extension);
      if (!Has)
        PxRemoveFile(Target);
      else if (fs::exists(NewPath(Extension), Error))
        PxRenameFile(NewPath(Extension), Target);
    }
    if (fs::exists(NewPath(".db"), Error)) PxRenameFile(NewPath(".db"), Path);
    PxSyncFolderOf(Path);
    PxRemoveFile(RecordPath());
    PxSyncFolderOf(Path);
  }
  // Removes what a replacement that never committed left; failures leave files nobody reads.
  void Discard() const noexcept {
    for (const std::string& File : {RecordPath(), NewPath(".db"), NewPath(".px"), NewPath(".mb")}) {
      try {
        PxRemoveFile(File);
      } catch (const EDatabaseError&) {
      }
    }
  }
  // Whether a create left anything: a record or new files.
  bool Left() const {
    std::error_code Error;
    for (const std::string& File : {RecordPath(), NewPath(".db"), NewPath(".px"), NewPath(".mb")})
      if (fs::exists(File, Error)) return true;
    return false;
  }
};

// How often the lock is tried again when the file it was taken on was replaced meanwhile (each time,
// someone else finished a create).
constexpr int LockAttempts = 16;

[[noreturn]] void InUse(const std::string& Path) { DatabaseError("Table '" + Path + "' is in use by another program"); }

bool FolderWritable(const std::string& Path) {
  fs::path Folder = fs::path(Path).parent_path();
  return ::access(Folder.empty() ? "." : Folder.c_str(), W_OK) == 0;
}

// Clears what a create of the table at Path left: finishes a replacement that committed, removes the
// files of one that did not. The caller holds the table's lock exclusively: on the .db file, or, when
// HoldingNew, on the new file of a create where no table was. The new file is locked too (a create
// that has not seen the table yet may be about to write it). The caller then checks that its locked
// file is still at its path: finishing or removing may have moved it.
void ClearCreation(const std::string& Path, bool HoldingNew) {
  TReplacement R{Path};
  std::error_code Error;
  TPxFile New;
  if (!HoldingNew && fs::is_regular_file(R.NewPath(".db"), Error)) {
    New.Open(R.NewPath(".db"), false);
    if (!New.TryLock(true)) InUse(Path);
  }
  if (fs::exists(R.RecordPath(), Error)) {
    std::vector<uint8_t> Bytes;
    {
      TPxFile File;
      File.Open(R.RecordPath(), false);
      Bytes.resize(size_t(std::min<uint64_t>(File.Size(), 64)));
      File.ReadAt(0, Bytes.data(), Bytes.size());
    }
    std::string Text(Bytes.begin(), Bytes.end());
    for (bool Index : {false, true})
      for (bool Blobs : {false, true}) {
        TReplacement Candidate{Path, Index, Blobs};
        if (Text == Candidate.Record()) return Candidate.Finish();
      }
  }
  R.Discard();
}

// Takes the table's lock on Db, its .db file at Path, opened: exclusive to write, shared to read.
// Whoever holds it exclusively clears what a stopped create left (a reader takes it so for that
// moment when nobody else has the table). False when Db is no longer the file at Path (a create
// finished meanwhile): open the table again.
bool LockTable(TPxFile& Db, const std::string& Path, bool Exclusive) {
  if (!Db.TryLock(Exclusive)) InUse(Path);
  if (!Db.StillAtPath()) return false;
  if (!TReplacement{Path}.Left() || !FolderWritable(Path)) return true;
  if (!Exclusive && !Db.TryLock(true)) {
    // Others read the table: the clearing waits for whoever has it alone. A lock that failed to
    // change may have been let go.
    if (!Db.TryLock(false)) InUse(Path);
    return Db.StillAtPath();
  }
  ClearCreation(Path, false);
  if (!Db.StillAtPath()) return false;
  if (!Exclusive && !Db.TryLock(false)) InUse(Path);
  return true;
}

// Where no table is at Path: the lock on the new file of a create stands for the table's. Takes it
// on New (Create: making the file when missing, as a create does; else only when there is one).
// False when the lock is not to be had: there is no new file, or the table appeared meanwhile (look
// again). Raises when a create holds it.
bool LockNewTable(TPxFile& New, const std::string& Path, bool Create) {
  TReplacement R{Path};
  std::error_code Error;
  if (Create) {
    New.Create(R.NewPath(".db"));
  } else {
    if (!fs::is_regular_file(R.NewPath(".db"), Error)) return false;
    try {
      New.Open(R.NewPath(".db"), false);
    } catch (const EDatabaseError&) {
      return false;  // gone meanwhile
    }
  }
  if (!New.TryLock(true)) InUse(Path);
  return New.StillAtPath() && !fs::exists(Path, Error);
}

}  // namespace

std::shared_ptr<TParadoxStore> TParadoxStore::Open(const std::string& Folder, const std::string& TableName) {
  auto [Dir, Name] = SplitTableName(Folder, TableName);
  std::lock_guard Lock(RegistryMutex);
  for (int Attempt = 0; Attempt < LockAttempts; ++Attempt) {
    std::string Path = FindFileIgnoringCase(Dir, Name);
    if (Path.empty()) {
      // A create where no table was that stopped: finished if it committed, else its files removed,
      // under the lock on its new file.
      std::string Record = FindFileIgnoringCase(Dir, Name + "-replace");
      std::string Target = Record.empty() ? (fs::path(Dir) / Name).string() : Record.substr(0, Record.size() - std::strlen("-replace"));
      if (TReplacement{Target}.Left() && FolderWritable(Target)) {
        TPxFile New;
        if (LockNewTable(New, Target, false)) {
          ClearCreation(Target, true);
          continue;
        }
        std::error_code Error;
        if (fs::exists(Target, Error)) continue;
      }
      std::string Found;
      std::string Kind = NonTableFileKind(Dir, Name, Found);
      if (!Kind.empty()) DatabaseError(Found + " is " + Kind + ", not a table file");
      DatabaseError("Table does not exist: " + (fs::path(Dir) / Name).string());
    }
    if (auto Store = OpenStore(Path)) return Store;
    auto Impl = std::make_unique<TImpl>();
    Impl->Path = Path;
    if (!Impl->Load()) continue;
    std::shared_ptr<TParadoxStore> Store(new TParadoxStore(std::move(Impl)));
    Registry()[RegistryKey(Path)] = Store;
    return Store;
  }
  InUse((fs::path(Dir) / Name).string());
}

void TParadoxStore::CreateTable(const std::string& Folder, const std::string& TableName, const std::vector<TPxFieldDef>& Fields,
                                int KeyFieldCount, const std::vector<TPxRow>& Rows, int CodePage) {
  if (Fields.empty() || Fields.size() > 255) DatabaseError("A table needs 1 to 255 fields");
  if (KeyFieldCount < 0 || size_t(KeyFieldCount) > Fields.size()) DatabaseError("Invalid number of key fields");
  if (CodePage <= 0 || CodePage > 0xFFFF) DatabaseError("Invalid code page " + std::to_string(CodePage));
  TPxHeader H;
  H.FileType = KeyFieldCount > 0 ? PxFileKeyedTable : PxFileTable;
  H.KeyFieldCount = uint16_t(KeyFieldCount);
  H.CodePage = uint16_t(CodePage);
  H.Fields = Fields;
  size_t RecordSize = 0, KeySize = 0;
  bool HasBlobs = false;
  std::vector<size_t> Offsets;
  for (size_t I = 0; I < Fields.size(); ++I) {
    TPxFieldDef& F = H.Fields[I];
    if (PxFieldWidth(F.Type, F.Size) == 0)
      DatabaseError("Field '" + F.Name + "': invalid size " + std::to_string(F.Size) + " for type " + PxFieldTypeName(F.Type));
    if (!PxIsBlobType(F.Type) && F.Type != TPxFieldType::Alpha && F.Type != TPxFieldType::Bytes && F.Type != TPxFieldType::BCD)
      F.Size = PxFieldWidth(F.Type, F.Size);
    if (I < size_t(KeyFieldCount) && PxIsBlobType(F.Type)) DatabaseError("Field '" + F.Name + "': a memo or blob field cannot be part of the key");
    HasBlobs = HasBlobs || PxIsBlobType(F.Type);
    Offsets.push_back(RecordSize);
    RecordSize += WidthOf(F);
    if (I < size_t(KeyFieldCount)) KeySize = RecordSize;
  }
  if (RecordSize > 0x7FFF) DatabaseError("Records of " + std::to_string(RecordSize) + " bytes are too long for a table");
  H.RecordSize = uint16_t(RecordSize);
  H.MaxTableSize = uint8_t(ChooseBlockCode(RecordSize, KeySize));
  auto [Dir, Name] = SplitTableName(Folder, TableName);
  std::string Path = FindFileIgnoringCase(Dir, Name);
  if (Path.empty()) Path = (fs::path(Dir) / Name).string();
  H.TableName = fs::path(Path).filename().string();
  std::vector<uint8_t> HeaderImage = BuildTableHeader(H);  // checks the names before anything is written

  // Encode and order the rows before touching the disk, so a bad value or a repeated key creates nothing.
  TCodePage Page(CodePage);
  std::vector<uint8_t> Records(Rows.size() * RecordSize, 0);
  int32_t AutoIncrement = 0;
  for (size_t I = 0; I < Rows.size(); ++I)
    EncodeRecordFields(H, Offsets, Rows[I], nullptr, Page, AutoIncrement, Records.data() + I * RecordSize);
  std::vector<uint32_t> Order(Rows.size());
  std::iota(Order.begin(), Order.end(), 0);
  if (KeySize > 0) {
    auto Key = [&](uint32_t I) { return Records.data() + size_t(I) * RecordSize; };
    std::stable_sort(Order.begin(), Order.end(), [&](uint32_t A, uint32_t B) { return std::memcmp(Key(A), Key(B), KeySize) < 0; });
    for (size_t I = 1; I < Order.size(); ++I)
      if (std::memcmp(Key(Order[I - 1]), Key(Order[I]), KeySize) == 0) DatabaseError("Key violation in table '" + Path + "'");
  }
  size_t PerBlock = H.RecordsPerBlock();
  size_t BlockCount = (Rows.size() + PerBlock - 1) / PerBlock;
  if (BlockCount > 0xFFFF) DatabaseError("Too many records for one table");

  std::lock_guard Lock(RegistryMutex);
  if (OpenStore(Path)) DatabaseError("Table '" + Path + "' is in use");

  // The table's lock, held until the new table stands in the old one's place: on the old .db file,
  // or, where there is no table yet, on the new one. Another process's store holding it keeps us out.
  // What an earlier create left is cleared under it first: its record must not stand for ours.
  TReplacement New{Path, KeySize > 0, HasBlobs};
  TPxFile Old, Db, Mb, Px;
  for (int Attempt = 0;; ++Attempt) {
    if (Attempt == LockAttempts) InUse(Path);
    Old.Close();
    Db.Close();
    std::error_code Error;
    if (fs::is_regular_file(Path, Error)) {
      Old.Open(Path, false);
      if (!LockTable(Old, Path, true)) continue;
      Db.Create(New.NewPath(".db"));
      if (!Db.TryLock(true)) InUse(Path);
    } else {
      if (!LockNewTable(Db, Path, true)) continue;
      if (fs::exists(New.RecordPath(), Error)) {
        ClearCreation(Path, true);
        continue;
      }
    }
    break;
  }
  bool Committed = false;
  try {
    Db.Truncate(0);
    PxRemoveFile(New.NewPath(".px"));
    PxRemoveFile(New.NewPath(".mb"));
    std::unique_ptr<TPxBlobFile> Blobs;
    if (HasBlobs) {
      Mb.Create(New.NewPath(".mb"));
      std::vector<uint8_t> Empty = TPxBlobFile::EmptyImage();
      Mb.WriteAt(0, Empty.data(), Empty.size());
      Blobs = std::make_unique<TPxBlobFile>(Mb, MbFileIndex);
    }
    std::vector<uint8_t> Data(BlockCount * H.BlockSize(), 0);
    for (size_t Position = 0; Position < Order.size(); ++Position) {
      size_t Block = Position / PerBlock, Slot = Position % PerBlock;
      uint8_t* Record = Data.data() + Block * H.BlockSize() + PxBlockHeaderSize + Slot * RecordSize;
      std::memcpy(Record, Records.data() + size_t(Order[Position]) * RecordSize, RecordSize);
      for (size_t I = 0; I < H.Fields.size(); ++I) {
        if (!PxIsBlobType(H.Fields[I].Type)) continue;
        std::vector<TPxWrite> Writes;
        EncodeBlobField(H.Fields[I], Rows[Order[Position]][I], Record + Offsets[I], Page, Blobs.get(), Writes);
        for (const TPxWrite& W : Writes) Mb.WriteAt(W.Offset, W.Data.data(), W.Data.size());
        Blobs->Commit();
      }
    }
    std::vector<TPxIndexLeaf> Leaves;
    for (size_t Block = 0; Block < BlockCount; ++Block) {
      uint8_t* P = Data.data() + Block * H.BlockSize();
      size_t Count = std::min(PerBlock, Order.size() - Block * PerBlock);
      PutLE16(P, Block + 1 < BlockCount ? Block + 2 : 0);
      PutLE16(P + 2, Block);
      PutLE16(P + 4, uint16_t((Count - 1) * RecordSize));
      Leaves.push_back({P + PxBlockHeaderSize, uint16_t(Block + 1), uint16_t(Count)});
    }
    H.RecordCount = uint32_t(Rows.size());
    H.FileBlocks = H.LastBlock = uint16_t(BlockCount);
    H.FirstBlock = BlockCount ? 1 : 0;
    H.AutoIncrement = AutoIncrement;
    PatchTableHeader(HeaderImage, H);
    Db.WriteAt(0, HeaderImage.data(), HeaderImage.size());
    Db.WriteAt(HeaderImage.size(), Data.data(), Data.size());
    if (KeySize > 0) {
      std::vector<uint8_t> Index = BuildPrimaryIndex(H, Leaves);
      Px.Create(New.NewPath(".px"));
      Px.Truncate(0);
      Px.WriteAt(0, Index.data(), Index.size());
    }
    // A new table is written whole, so it is synced once, at the end.
    Db.Sync();
    Mb.Sync();
    Px.Sync();
    New.Commit();
    Committed = true;
    New.Finish();
  } catch (...) {
    // Before the commit the old table stands and our files go; after it, the next open finishes.
    if (!Committed) New.Discard();
    throw;
  }
}

void TParadoxStore::DeleteTable(const std::string& Folder, const std::string& TableName) {
  auto [Dir, Name] = SplitTableName(Folder, TableName);
  std::lock_guard Lock(RegistryMutex);
  for (int Attempt = 0; Attempt < LockAttempts; ++Attempt) {
    std::string Path = FindFileIgnoringCase(Dir, Name);
    if (Path.empty()) DatabaseError("Table does not exist: " + (fs::path(Dir) / Name).string());
    if (OpenStore(Path)) DatabaseError("Table '" + Path + "' is in use");
    TPxFile Db;
    Db.Open(Path, false);
    if (!LockTable(Db, Path, true)) continue;
    // A replacement's record goes first, so that nothing can bring the table back.
    for (const std::string& File : {Path + "-replace", Path + "-new", Path + "-new.px", Path + "-new.mb", CompanionPath(Path, ".px"),
                                    CompanionPath(Path, ".mb"), Path + "-journal", Path})
      PxRemoveFile(File);
    PxSyncFolderOf(Path);
    return;
  }
  InUse((fs::path(Dir) / Name).string());
}

void TParadoxStore::EmptyTable(const std::string& Folder, const std::string& TableName) { Open(Folder, TableName)->Empty(); }

// ---- Loading ----

bool TParadoxStore::TImpl::Load() {
  Db.Open(Path, true);
  IsReadOnly = !Db.Writable() || !FolderWritable(Path);
  if (!LockTable(Db, Path, !IsReadOnly)) return false;
  IndexPath = CompanionPath(Path, ".px");
  BlobPath = CompanionPath(Path, ".mb");
  JournalPath = Path + "-journal";
  std::error_code Error;
  if (fs::is_regular_file(IndexPath, Error)) Px.Open(IndexPath, !IsReadOnly);
  if (fs::is_regular_file(BlobPath, Error)) Mb.Open(BlobPath, !IsReadOnly);
  if ((Px.IsOpen() && !Px.Writable()) || (Mb.IsOpen() && !Mb.Writable())) IsReadOnly = true;
  if (TPxJournal::Pending(JournalPath)) {
    TPxFile* Files[StoreFileCount] = {&Db, &Px, &Mb};
    TPxJournal::Recover(JournalPath, Files, StoreFileCount);
  }

  std::vector<uint8_t> Head(size_t(std::min<uint64_t>(Db.Size(), 0x10000)));
  Db.ReadAt(0, Head.data(), Head.size());
  Header = ReadTableHeader(Head.data(), Head.size(), Db.Size(), Path);
  if (Header.WriteProtected) IsReadOnly = true;
  HeaderImage.assign(Head.begin(), Head.begin() + Header.HeaderSize);
  Page = TCodePage(Header.CodePage);
  RecordSize = Header.RecordSize;
  BlockSize = Header.BlockSize();
  PerBlock = Header.RecordsPerBlock();
  for (size_t I = 0, Offset = 0; I < Header.Fields.size(); ++I) {
    FieldOffsets.push_back(Offset);
    Offset += WidthOf(Header.Fields[I]);
    if (I + 1 == Header.KeyFieldCount) KeySize = Offset;
  }

  // The blocks: all of them must be in the file, the chain must stay inside them without a cycle, and
  // the records it holds must add up to the header's count.
  size_t FileBlocks = Header.FileBlocks;
  if (Header.HeaderSize + uint64_t(FileBlocks) * BlockSize > Db.Size())
    TableDamaged(Path, "the file is truncated (" + std::to_string(FileBlocks) + (FileBlocks == 1 ? " block" : " blocks") +
                           " expected)");
  if (Header.RecordCount > uint64_t(FileBlocks) * PerBlock)
    TableDamaged(Path, "the header counts " + std::to_string(Header.RecordCount) + " records, more than its blocks can hold");
  // The blocks are read a window at a time into one buffer, in chain order; a chain in file order reads
  // the file once, front to back. The records go straight into the arena, which is not zeroed first (at
  // a million records, zeroing and faulting in a copy of the whole file was a fifth of the open).
  constexpr size_t WindowBlocks = 256;
  std::vector<uint8_t> Window(std::min(FileBlocks, WindowBlocks) * BlockSize);
  size_t WindowFirst = 0, WindowCount = 0;
  auto BlockAt = [&](size_t Number) -> const uint8_t* {
    if (Number < WindowFirst || Number >= WindowFirst + WindowCount) {
      WindowFirst = Number;
      WindowCount = std::min(WindowBlocks, FileBlocks - Number + 1);
      Db.ReadAt(Header.HeaderSize + uint64_t(Number - 1) * BlockSize, Window.data(), WindowCount * BlockSize);
    }
    return Window.data() + (Number - WindowFirst) * BlockSize;
  };
  Arena.clear();
  Arena.reserve(size_t(Header.RecordCount) * RecordSize);
  RowBlock.assign(Header.RecordCount, 0);
  std::vector<TPxRowId> Rows(Header.RecordCount);
  Blocks.assign(FileBlocks + 1, TStoreBlock{});
  std::vector<bool> Visited(FileBlocks + 1, false);
  size_t Total = 0;
  uint16_t Previous = 0;
  // Keys are checked against the record before while the block is at hand, not in a pass over the
  // whole arena afterwards; a damaged chain is still reported first.
  bool KeysInOrder = true;
  if (Header.FirstBlock == 0 && Header.RecordCount > 0) TableDamaged(Path, "records but no first block");
  for (uint16_t Number = Header.FirstBlock; Number != 0;) {
    if (Number > FileBlocks) TableDamaged(Path, "the block chain leads to block " + std::to_string(Number) + ", outside the file");
    if (Visited[Number]) TableDamaged(Path, "the block chain has a cycle at block " + std::to_string(Number));
    Visited[Number] = true;
    const uint8_t* P = BlockAt(Number);
    uint16_t Next = GetLE16(P), Prev = GetLE16(P + 2);
    int Last = int16_t(GetLE16(P + 4));
    if (Prev != Previous) TableDamaged(Path, "block " + std::to_string(Number) + " links back to the wrong block");
    if (Last < -int(RecordSize) || (Last + int(RecordSize)) % int(RecordSize) != 0)
      TableDamaged(Path, "block " + std::to_string(Number) + " has an invalid record count");
    size_t Count = size_t(Last + int(RecordSize)) / RecordSize;
    if (Count > PerBlock) TableDamaged(Path, "block " + std::to_string(Number) + " claims more records than fit");
    if (Total + Count > Header.RecordCount) TableDamaged(Path, "the blocks hold more records than the header counts");
    Arena.insert(Arena.end(), P + PxBlockHeaderSize, P + PxBlockHeaderSize + Count * RecordSize);
    for (size_t I = Total == 0 ? 1 : 0; KeySize > 0 && KeysInOrder && I < Count; ++I)
      KeysInOrder = std::memcmp(Record(TPxRowId(Total + I - 1)), Record(TPxRowId(Total + I)), KeySize) < 0;
    TStoreBlock& Block = Blocks[Number];
    Block.Next = Next;
    Block.Prev = Prev;
    Block.Rows.resize(Count);
    for (size_t I = 0; I < Count; ++I, ++Total) {
      Block.Rows[I] = TPxRowId(Total);
      RowBlock[Total] = Number;
      Rows[Total] = TPxRowId(Total);
    }
    Previous = Number;
    Number = Next;
  }
  if (Total != Header.RecordCount) TableDamaged(Path, "the blocks hold fewer records than the header counts");
  Order.Assign(Rows);
  if (Previous != Header.LastBlock) TableDamaged(Path, "the header's last block is not the end of the chain");
  for (size_t Number = FileBlocks; Number >= 1; --Number)
    if (!Visited[Number]) FreeBlocks.push_back(uint16_t(Number));

  if (!KeysInOrder) TableDamaged(Path, "records are out of key order or repeat a key");
  for (size_t F = 0; F < Header.Fields.size(); ++F) {
    if (Header.Fields[F].Type != TPxFieldType::AutoInc) continue;
    for (size_t I = 0; I < Total; ++I) {
      TPxValue V = DecodeFieldValue(Header.Fields[F], Record(TPxRowId(I)) + FieldOffsets[F], Page);
      if (!V.IsNull() && V.AsInteger() > Header.AutoIncrement) Header.AutoIncrement = int32_t(V.AsInteger());
    }
  }

  Blobs = std::make_unique<TPxBlobFile>(Mb, MbFileIndex);
  TPxFile* Files[StoreFileCount] = {&Db, &Px, &Mb};
  Journal = std::make_unique<TPxJournal>(JournalPath, Files, StoreFileCount);
  PositionsValid = false;
  return true;
}

// ---- Reading ----

void TParadoxStore::TImpl::CheckRow(TPxRowId Row) const {
  if (!IsLive(Row)) DatabaseError("Record " + std::to_string(Row) + " of table '" + Path + "' does not exist (deleted?)");
}

TPxRawValue TParadoxStore::TImpl::BlobValue(const TPxFieldDef& F, const uint8_t* P, std::string& Read) const {
  size_t Leader = size_t(F.Size);
  TPxBlobRef Ref = TPxBlobRef::Read(P + Leader);
  TPxRawValue V;
  if (Ref.Length == 0) return V;
  if (Ref.Pointer == 0) {
    if (Ref.Length > Leader) TableDamaged(Path, "field '" + F.Name + "' claims more bytes than it holds");
    V.Data = P;
    V.Size = Ref.Length;
  } else {
    Read = Blobs->Read(Ref);
    if (Read.empty()) return V;
    V.Data = reinterpret_cast<const uint8_t*>(Read.data());
    V.Size = Read.size();
  }
  V.Kind = F.Type == TPxFieldType::Memo ? TPxValueKind::Text : TPxValueKind::Bytes;
  return V;
}

TPxValue TParadoxStore::TImpl::FieldValue(const uint8_t* Rec, int Field) const {
  const TPxFieldDef& F = Header.Fields[size_t(Field)];
  const uint8_t* P = Rec + FieldOffsets[size_t(Field)];
  if (!PxIsBlobType(F.Type)) return DecodeFieldValue(F, P, Page);
  std::string Read;
  const TPxRawValue V = BlobValue(F, P, Read);
  if (V.Kind == TPxValueKind::Null) return {};
  if (V.Kind == TPxValueKind::Text) return TPxValue::Text(Page.ToUtf8(V.Data, V.Size));
  if (!Read.empty()) return TPxValue::Bytes(std::move(Read));
  return TPxValue::Bytes(std::string(reinterpret_cast<const char*>(V.Data), V.Size));
}

const std::string& TParadoxStore::FileName() const noexcept { return FImpl->Path; }
bool TParadoxStore::ReadOnly() const noexcept { return FImpl->IsReadOnly; }
const std::vector<TPxFieldDef>& TParadoxStore::Fields() const noexcept { return FImpl->Header.Fields; }
int TParadoxStore::KeyFieldCount() const noexcept { return FImpl->Header.KeyFieldCount; }
int TParadoxStore::CodePage() const noexcept { return FImpl->Header.CodePage; }
size_t TParadoxStore::RecordCount() const noexcept { return FImpl->Order.Count(); }
bool TParadoxStore::Contains(TPxRowId Row) const noexcept { return FImpl->IsLive(Row); }

int TParadoxStore::FindField(std::string_view Name) const noexcept {
  const auto& Fields = FImpl->Header.Fields;
  for (size_t I = 0; I < Fields.size(); ++I)
    if (EqualIgnoringCase(Fields[I].Name, Name)) return int(I);
  return -1;
}

TPxRowId TParadoxStore::RowAt(size_t Position) const {
  if (Position >= FImpl->Order.Count())
    DatabaseError("Record position " + std::to_string(Position) + " is out of range in table '" + FImpl->Path + "'");
  return FImpl->Order[Position];
}

std::optional<size_t> TParadoxStore::PositionOf(TPxRowId Row) const {
  TImpl& I = *FImpl;
  if (!I.IsLive(Row)) return std::nullopt;
  if (I.KeySize > 0) {
    size_t Position = I.LowerBoundBytes(I.Record(Row), I.KeySize);
    if (Position < I.Order.Count() && I.Order[Position] == Row) return Position;
    return std::nullopt;
  }
  if (!I.PositionsValid) {
    I.PositionCache.assign(I.RowBlock.size(), uint32_t(-1));
    I.Order.ForEach([&](size_t P, TPxRowId R) { I.PositionCache[R - I.IdBase] = uint32_t(P); });
    I.PositionsValid = true;
  }
  return I.PositionCache[Row - I.IdBase];
}

TPxValue TParadoxStore::Value(TPxRowId Row, int Field) const {
  FImpl->CheckRow(Row);
  if (Field < 0 || Field >= FieldCount()) DatabaseError("Field index " + std::to_string(Field) + " is out of range");
  return FImpl->FieldValue(FImpl->Record(Row), Field);
}

TPxRow TParadoxStore::Values(TPxRowId Row) const {
  TPxRow Result;
  Values(Row, Result);
  return Result;
}

void TParadoxStore::Values(TPxRowId Row, TPxRow& Into) const {
  FImpl->CheckRow(Row);
  const uint8_t* Record = FImpl->Record(Row);
  const int Count = FieldCount();
  Into.resize(size_t(Count));
  for (int F = 0; F < Count; ++F) Into[size_t(F)] = FImpl->FieldValue(Record, F);
}

void TParadoxStore::Variants(TPxRowId Row, std::vector<Variant>& Into) const {
  const TImpl& I = *FImpl;
  I.CheckRow(Row);
  const uint8_t* Record = I.Record(Row);
  const std::vector<TPxFieldDef>& Fields = I.Header.Fields;
  const size_t Count = std::min(Fields.size(), Into.size());
  for (size_t F = 0; F < Count; ++F) {
    const TPxFieldDef& Field = Fields[F];
    const uint8_t* P = Record + I.FieldOffsets[F];
    if (!PxIsBlobType(Field.Type)) {
      AssignPxVariant(Into[F], ReadFieldValue(Field, P), Field.Type, I.Page);
      continue;
    }
    std::string Read;
    const TPxRawValue V = I.BlobValue(Field, P, Read);
    // Bytes read from the blob file are moved in whole rather than copied.
    if (V.Kind == TPxValueKind::Bytes && !Read.empty())
      Into[F] = Variant(std::move(Read));
    else
      AssignPxVariant(Into[F], V, Field.Type, I.Page);
  }
}

std::vector<uint8_t> TParadoxStore::TImpl::EncodeKey(const TPxRow& Key, size_t& Size) const {
  if (KeySize == 0) DatabaseError("Table '" + Path + "' has no primary key");
  if (Key.empty() || Key.size() > Header.KeyFieldCount) DatabaseError("A key of table '" + Path + "' has 1 to " + std::to_string(Header.KeyFieldCount) + " values");
  std::vector<uint8_t> Bytes(KeySize, 0);
  for (size_t I = 0; I < Key.size(); ++I) EncodeFieldValue(Header.Fields[I], Key[I], Bytes.data() + FieldOffsets[I], Page);
  Size = Key.size() == Header.KeyFieldCount ? KeySize : FieldOffsets[Key.size()];
  return Bytes;
}

size_t TParadoxStore::TImpl::LowerBoundBytes(const uint8_t* Key, size_t Size) const {
  return Order.LowerBound([&](TPxRowId Row) { return std::memcmp(Record(Row), Key, Size) < 0; });
}

size_t TParadoxStore::LowerBound(const TPxRow& Key) const {
  size_t Size;
  std::vector<uint8_t> Bytes = FImpl->EncodeKey(Key, Size);
  return FImpl->LowerBoundBytes(Bytes.data(), Size);
}

std::optional<size_t> TParadoxStore::FindKey(const TPxRow& Key) const {
  if (Key.size() != size_t(KeyFieldCount())) DatabaseError("FindKey needs a value for every key field");
  size_t Size;
  std::vector<uint8_t> Bytes = FImpl->EncodeKey(Key, Size);
  size_t Position = FImpl->LowerBoundBytes(Bytes.data(), Size);
  if (Position < RecordCount() && std::memcmp(FImpl->Record(RowAt(Position)), Bytes.data(), Size) == 0) return Position;
  return std::nullopt;
}

// ---- Observers ----

int TParadoxStore::AddObserver(TObserver Observer) {
  int Id = FImpl->NextObserver++;
  FImpl->Observers[Id] = std::move(Observer);
  return Id;
}

void TParadoxStore::RemoveObserver(int Id) noexcept { FImpl->Observers.erase(Id); }

void TParadoxStore::TImpl::Notify(const TPxChange& Change) {
  // A copy, so an observer may add or remove observers.
  std::vector<TObserver> Current;
  for (auto& [Id, Observer] : Observers) Current.push_back(Observer);
  for (const TObserver& Observer : Current) Observer(Change);
}
