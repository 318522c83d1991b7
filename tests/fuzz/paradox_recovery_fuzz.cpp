// Fuzzes what opening a table trusts besides the .db file: a damaged primary index (.px) or a damaged
// rollback journal left by a crash. The first input byte picks the file; the rest is either the whole
// file (even second byte) or patches (offset, byte pairs, then a length to cut at) to a real one.
// Opening must work or raise EDatabaseError; a table that opens must read whole without its index
// being touched, and take a change, which writes the index right.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/db/DBError.h"
#include "platform/db/paradox/ParadoxFile.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "tests/fuzz/ScratchFolder.h"

namespace {

using TBytes = std::vector<uint8_t>;

TBytes Read(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(In), {});
}

void Write(const std::string& Path, const uint8_t* Data, size_t Size) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
}

const char FolderPrefix[] = "zv-paradox-recovery-fuzz";

// A keyed table with memos over several blocks, its files, and a journal caught mid-change: made once in
// a folder of its own, kept as bytes, and laid into each input's folder.
struct TBase {
  TBytes Db, Px, Mb, Journal;
  TBytes PxChanged;  // the index after Change

  TBase() {
    const TFuzzScratchFolder Folder(FolderPrefix);
    std::vector<TPxRow> Rows;
    for (int I = 0; I < 300; I += 2)
      Rows.push_back({TPxValue::Integer(I), TPxValue::Text("Row " + std::to_string(I)),
                      I % 10 ? TPxValue() : TPxValue::Text(std::string(size_t(200 + I), 'm'))});
    TParadoxStore::CreateTable(Folder.Path(), "Data", {{"Id", TPxFieldType::Long}, {"Name", TPxFieldType::Alpha, 30}, {"Notes", TPxFieldType::Memo, 10}},
                               1, Rows);
    Db = Read(Folder.File("Data.db"));
    Px = Read(Folder.File("Data.px"));
    Mb = Read(Folder.File("Data.mb"));
    Change(*TParadoxStore::Open(Folder.Path(), "Data"));
    PxChanged = Read(Folder.File("Data.px"));
    Install(Folder);
    // The child dies in the second change of a batch. A batch holds its writes in memory until its end;
    // holding nothing makes each change go through the journal at once, so the journal keeps two groups.
    // The child ends through _exit on every path: unwinding would remove the folder under its parent.
    pid_t Child = ::fork();
    if (Child == 0) {
      try {
        zv::detail::PxHeldBatchLimit = 0;
        auto Store = TParadoxStore::Open(Folder.Path(), "Data");
        Store->BeginBatch();
        Store->Update(Store->RowAt(4), {TPxValue::Integer(5), TPxValue::Text("moved"), TPxValue::Text(std::string(6000, 'x'))});
        zv::detail::PxAfterJournaledWrite = [](size_t) { ::_exit(0); };
        Store->Delete(Store->RowAt(40));
      } catch (...) {
      }
      ::_exit(1);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    Journal = Read(Folder.File("Data.db-journal"));
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0 || Journal.empty()) {
      std::fprintf(stderr, "set-up: the change meant to die midway did not leave a journal\n");
      std::abort();
    }
  }
  static void Change(TParadoxStore& Store) {
    Store.Insert({TPxValue::Integer(-1), TPxValue::Text("new"), TPxValue::Text(std::string(5000, 'n'))});
    Store.Delete(Store.RowAt(1));
  }
  void Install(const TFuzzScratchFolder& Folder) const {
    Write(Folder.File("Data.db"), Db.data(), Db.size());
    Write(Folder.File("Data.px"), Px.data(), Px.size());
    Write(Folder.File("Data.mb"), Mb.data(), Mb.size());
  }
};

// Syncing would only slow the fuzzer down.
struct TNoSync : zv::detail::TPxFileSystem {
  int Sync(const std::string&, int) override { return 0; }
  int SyncFolder(const std::string&) override { return 0; }
};

const TBase& Base() {
  static TNoSync NoSync;
  static const TBase B = [] {
    zv::detail::PxSetFileSystem(&NoSync);
    return TBase();
  }();
  return B;
}

TBytes Damaged(const TBytes& Real, const uint8_t* Data, size_t Size) {
  if (Size > 0 && Data[0] % 2 == 0) return TBytes(Data + 1, Data + Size);
  TBytes Out = Real;
  size_t I = 1;
  for (; I + 3 <= Size && !Out.empty(); I += 3) Out[(size_t(Data[I]) | size_t(Data[I + 1]) << 8) % Out.size()] = Data[I + 2];
  if (I < Size && Data[I] != 0) Out.resize(Out.size() * Data[I] / 256);
  return Out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const TBase& B = Base();
  const TFuzzScratchFolder Folder(FolderPrefix);
  B.Install(Folder);
  bool Journal = Data[0] % 2 == 1;
  TBytes File = Damaged(Journal ? B.Journal : B.Px, Data + 1, Size - 1);
  Write(Folder.File(Journal ? "Data.db-journal" : "Data.px"), File.data(), File.size());
  try {
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    Store->SetDurable(false);
    for (size_t P = 0; P < Store->RecordCount(); ++P) Store->Values(Store->RowAt(P));
    if (!Journal && Read(Folder.File("Data.px")) != File) std::abort();  // reading wrote to the index
    TBase::Change(*Store);
    // Past the index the data calls for, a file longer than it keeps blocks nobody uses.
    TBytes Px = Read(Folder.File("Data.px"));
    if (!Journal && (Px.size() < B.PxChanged.size() || !std::equal(B.PxChanged.begin(), B.PxChanged.end(), Px.begin()))) std::abort();
  } catch (const EDatabaseError&) {
  }
  return 0;
}
