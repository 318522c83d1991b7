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
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/db/DBError.h"
#include "platform/db/paradox/ParadoxFile.h"
#include "platform/db/paradox/ParadoxStore.h"

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

TBytes Read(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(In), {});
}

void Write(const std::string& Path, const uint8_t* Data, size_t Size) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
}

// A keyed table with memos over several blocks, its files, and a journal caught mid-change.
struct TBase {
  std::string Folder;
  TBytes Db, Px, Mb, Journal;
  TBytes PxChanged;  // the index after Change

  TBase() {
    std::string Pattern = (fs::temp_directory_path() / "zv-paradox-recovery-fuzz-XXXXXX").string();
    if (!::mkdtemp(Pattern.data())) std::abort();
    Folder = Pattern;
    std::vector<TPxRow> Rows;
    for (int I = 0; I < 300; I += 2)
      Rows.push_back({TPxValue::Integer(I), TPxValue::Text("Row " + std::to_string(I)),
                      I % 10 ? TPxValue() : TPxValue::Text(std::string(size_t(200 + I), 'm'))});
    TParadoxStore::CreateTable(Folder, "Data", {{"Id", TPxFieldType::Long}, {"Name", TPxFieldType::Alpha, 30}, {"Notes", TPxFieldType::Memo, 10}},
                               1, Rows);
    Db = Read(File("Data.db"));
    Px = Read(File("Data.px"));
    Mb = Read(File("Data.mb"));
    Change(*TParadoxStore::Open(Folder, "Data"));
    PxChanged = Read(File("Data.px"));
    Install();
    // The child dies in the second change of a batch. A batch holds its writes in memory until its end;
    // holding nothing makes each change go through the journal at once, so the journal keeps two groups.
    pid_t Child = ::fork();
    if (Child == 0) {
      zv::detail::PxHeldBatchLimit = 0;
      auto Store = TParadoxStore::Open(Folder, "Data");
      Store->BeginBatch();
      Store->Update(Store->RowAt(4), {TPxValue::Integer(5), TPxValue::Text("moved"), TPxValue::Text(std::string(6000, 'x'))});
      zv::detail::PxAfterJournaledWrite = [](size_t) { ::_exit(0); };
      Store->Delete(Store->RowAt(40));
      ::_exit(1);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    Journal = Read(File("Data.db-journal"));
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0 || Journal.empty()) {
      std::fprintf(stderr, "set-up: the change meant to die midway did not leave a journal\n");
      std::abort();
    }
  }
  std::string File(const char* Name) const { return Folder + "/" + Name; }
  static void Change(TParadoxStore& Store) {
    Store.Insert({TPxValue::Integer(-1), TPxValue::Text("new"), TPxValue::Text(std::string(5000, 'n'))});
    Store.Delete(Store.RowAt(1));
  }
  void Install() const {
    Write(File("Data.db"), Db.data(), Db.size());
    Write(File("Data.px"), Px.data(), Px.size());
    Write(File("Data.mb"), Mb.data(), Mb.size());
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
  B.Install();
  bool Journal = Data[0] % 2 == 1;
  TBytes File = Damaged(Journal ? B.Journal : B.Px, Data + 1, Size - 1);
  Write(B.File(Journal ? "Data.db-journal" : "Data.px"), File.data(), File.size());
  try {
    auto Store = TParadoxStore::Open(B.Folder, "Data");
    Store->SetDurable(false);
    for (size_t P = 0; P < Store->RecordCount(); ++P) Store->Values(Store->RowAt(P));
    if (!Journal && Read(B.File("Data.px")) != File) std::abort();  // reading wrote to the index
    TBase::Change(*Store);
    // Past the index the data calls for, a file longer than it keeps blocks nobody uses.
    TBytes Px = Read(B.File("Data.px"));
    if (!Journal && (Px.size() < B.PxChanged.size() || !std::equal(B.PxChanged.begin(), B.PxChanged.end(), Px.begin()))) std::abort();
  } catch (const EDatabaseError&) {
  }
  return 0;
}
