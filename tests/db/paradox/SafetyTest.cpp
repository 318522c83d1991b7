// The store's data safety: torn journals, failed and interrupted writes, power cuts at any point of
// a change or a batch, and other processes creating, deleting or replacing a table in use.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PxFileLayer.h"
#include "../DbTestSupport.h"
#include "PxTestSupport.h"
#include "platform/db/DBError.h"
#include "platform/db/paradox/ParadoxFile.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"

using pxtest::TFileLayer;
using pxtest::AllRows;
using pxtest::Int;
using pxtest::Text;
using pxtest::TScratchFolder;
namespace fs = std::filesystem;

namespace {

const std::vector<TPxFieldDef> TableFields = {{"Id", TPxFieldType::Long}, {"Name", TPxFieldType::Alpha, 40}, {"Notes", TPxFieldType::Memo, 8}};

TPxRow Row(int64_t Id, const std::string& Name, size_t NoteLength = 0) {
  return {Int(Id), Text(Name), NoteLength ? Text(std::string(NoteLength, char('a' + Id % 26))) : TPxValue()};
}

std::vector<TPxRow> RowsIn(const std::string& Folder) { return AllRows(*TParadoxStore::Open(Folder, "Data")); }

// The three files of a table, to put back between cases.
struct TFiles {
  std::vector<uint8_t> Db, Px, Mb;
  static TFiles Of(const TScratchFolder& F) {
    return {pxtest::ReadBytes(F.File("Data.db")), pxtest::ReadBytes(F.File("Data.px")), pxtest::ReadBytes(F.File("Data.mb"))};
  }
  void Install(const TScratchFolder& F) const {
    pxtest::WriteBytes(F.File("Data.db"), Db);
    pxtest::WriteBytes(F.File("Data.px"), Px);
    pxtest::WriteBytes(F.File("Data.mb"), Mb);
    fs::remove(F.File("Data.db-journal"));
  }
  bool operator==(const TFiles&) const = default;
};

// A table of 200 rows over several blocks, some with memos in the blob file.
void MakeTable(const TScratchFolder& Folder) {
  std::vector<TPxRow> Rows;
  for (int I = 0; I < 400; I += 2) Rows.push_back(Row(I, "Row " + std::to_string(I), I % 10 == 0 ? 300 : 0));
  TParadoxStore::CreateTable(Folder.Path(), "Data", TableFields, 1, Rows);
}

// What a create leaves beside the table until it is finished or cleared away.
std::vector<std::string> Leftovers(const TScratchFolder& Folder) {
  std::vector<std::string> Found;
  for (const char* Name : {"Data.db-new", "Data.db-new.px", "Data.db-new.mb", "Data.db-replace"})
    if (fs::exists(Folder.File(Name))) Found.push_back(Name);
  return Found;
}

struct TChangeCase {
  const char* Name;
  std::function<void(TParadoxStore&)> Change;
};

// Sets how much a batch holds in memory before it writes through its journal, for a scope.
struct THeldLimit {
  size_t Old = zv::detail::PxHeldBatchLimit;
  explicit THeldLimit(size_t Bytes) { zv::detail::PxHeldBatchLimit = Bytes; }
  ~THeldLimit() { zv::detail::PxHeldBatchLimit = Old; }
};

void BatchOfChanges(TParadoxStore& S) {
  S.BeginBatch();
  S.Insert(Row(3, "three", 4000));
  S.Delete(S.RowAt(50));
  S.Update(S.RowAt(20), Row(S.Value(S.RowAt(20), 0).AsInteger(), "changed"));
  for (int I = 0; I < 8; ++I) S.Insert(Row(1001 + 2 * I, "appended"));
  S.CommitBatch();
}

// Changes that write the data, the index and the blob file, alone and in a batch: held whole until
// its end, or holding a few changes at a time and writing them through its journal.
const std::vector<TChangeCase>& Changes() {
  static const std::vector<TChangeCase> Cases = {
      {"InsertWithMemo", [](TParadoxStore& S) { S.Insert(Row(101, "new", 5000)); }},
      {"DeleteWithMemo", [](TParadoxStore& S) { S.Delete(S.RowAt(10)); }},
      {"UpdateMovingTheKey", [](TParadoxStore& S) { S.Update(S.RowAt(0), Row(999, "moved", 20)); }},
      {"Batch", BatchOfChanges},
      {"BatchHoldingAFew",
       [](TParadoxStore& S) {
         THeldLimit Limit(6000);
         BatchOfChanges(S);
       }},
      // Changes in every block and index entry: what changed in neighbouring blocks is written and
      // journaled as one region, the unchanged bytes between with it.
      {"BatchAcrossEveryBlock",
       [](TParadoxStore& S) {
         S.BeginBatch();
         for (size_t P = S.RecordCount(); P-- > 0;)
           if (P % 3 == 0) S.Delete(S.RowAt(P));
         S.CommitBatch();
       }},
  };
  return Cases;
}

// ---- the journal ----

// A new journal written over what the last change left, cut short at any length, never undoes the
// committed change before it.
TEST(Journal, PrefixOfANewJournalOverAnOldOneNeverRevivesTheOld) {
  TScratchFolder Folder;
  MakeTable(Folder);
  std::vector<uint8_t> Old;
  {
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    Store->Update(Store->RowAt(3), Row(6, "committed", 700));
    Store->Delete(Store->RowAt(7));
    Old = pxtest::ReadBytes(Folder.File("Data.db-journal"));  // what the committed changes left
  }
  TFiles Committed = TFiles::Of(Folder);
  std::vector<TPxRow> CommittedRows = RowsIn(Folder.Path());
  ASSERT_EQ(CommittedRows[3], Row(6, "committed", 700));

  // The next change's whole journal, caught by stopping the program after its first table write.
  pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    zv::detail::PxAfterJournaledWrite = [](size_t) { ::_exit(7); };
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    Store->Update(Store->RowAt(3), Row(6, "next", 9000));
    ::_exit(0);
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 7);
  std::vector<uint8_t> New = pxtest::ReadBytes(Folder.File("Data.db-journal"));
  ASSERT_GT(New.size(), 200u);

  for (size_t Length : {size_t(1), size_t(8), size_t(15), size_t(16), size_t(24), size_t(100), New.size() / 2, New.size() - 9,
                        New.size() - 1, New.size()}) {
    Committed.Install(Folder);
    std::vector<uint8_t> Torn(New.begin(), New.begin() + std::ptrdiff_t(Length));
    if (Old.size() > Length) Torn.insert(Torn.end(), Old.begin() + std::ptrdiff_t(Length), Old.end());
    pxtest::WriteBytes(Folder.File("Data.db-journal"), Torn);
    EXPECT_EQ(RowsIn(Folder.Path()), CommittedRows) << "prefix of " << Length << " of " << New.size();
    EXPECT_EQ(TFiles::Of(Folder), Committed) << "prefix of " << Length;
    EXPECT_FALSE(fs::exists(Folder.File("Data.db-journal")));
  }
}

// The table files are written only after the journal is durable; the journal is emptied only after
// the table files are; a new journal file's folder entry is synced before it is relied on.
TEST(Journal, SyncsInTheRollbackJournalsOrder) {
  TScratchFolder Folder;
  MakeTable(Folder);
  auto Store = TParadoxStore::Open(Folder.Path(), "Data");
  TFileLayer Layer;
  Store->Update(Store->RowAt(0), Row(0, "changed", 5000));
  auto& E = Layer.Events;
  auto Find = [&](auto Match, size_t From = 0) {
    for (size_t I = From; I < E.size(); ++I)
      if (Match(E[I])) return I;
    return E.size();
  };
  auto IsTable = [](const TFileLayer::TEvent& X) { return X.Name != "Data.db-journal"; };
  size_t Created = Find([](auto& X) { return X.Kind == TFileLayer::Created; });
  size_t FolderSynced = Find([](auto& X) { return X.Kind == TFileLayer::FolderSynced; });
  size_t JournalSynced = Find([&](auto& X) { return X.Kind == TFileLayer::Synced && !IsTable(X); });
  size_t FirstTableWrite = Find([&](auto& X) { return X.Kind == TFileLayer::Wrote && IsTable(X); });
  size_t Emptied = Find([](auto& X) { return X.Kind == TFileLayer::Truncated && X.Size == 0; });
  ASSERT_LT(Emptied, E.size());
  EXPECT_LT(Created, FolderSynced);
  EXPECT_LT(FolderSynced, FirstTableWrite);
  EXPECT_LT(JournalSynced, FirstTableWrite);
  for (size_t I = FirstTableWrite; I < Emptied; ++I) {
    if (E[I].Kind != TFileLayer::Wrote) continue;
    size_t Synced = Find([&](auto& X) { return X.Kind == TFileLayer::Synced && X.Name == E[I].Name; }, I);
    EXPECT_LT(Synced, Emptied) << E[I].Name;
  }
  EXPECT_EQ(E.back().Kind, TFileLayer::Synced) << "the emptied journal is synced";

  // Without durability nothing is synced; turning it on again syncs what was written.
  Layer.Events.clear();
  Store->SetDurable(false);
  Store->Insert(Row(1, "quick", 5000));
  for (const auto& X : Layer.Events) EXPECT_NE(X.Kind, TFileLayer::Synced);
  Store->SetDurable(true);
  for (const char* File : {"Data.db", "Data.px", "Data.mb"}) EXPECT_EQ(Layer.Count(TFileLayer::Synced, File), 1u) << File;
}

// The machine stops at any event of a change; what was not synced of some files is lost. The table
// is then as before the change or, once the change returned, as after it.
TEST(Journal, PowerCutAtAnyPointLeavesTheTableBeforeOrAfterTheChange) {
  struct TLoss {
    const char* Name;
    std::function<bool(const std::string&)> Lose;
  };
  const TLoss Losses[] = {
      {"journal", [](const std::string& F) { return F == "Data.db-journal"; }},
      {"tables", [](const std::string& F) { return F != "Data.db-journal"; }},
      {"all", [](const std::string&) { return true; }},
  };
  TScratchFolder Folder;
  MakeTable(Folder);
  TFiles Before = TFiles::Of(Folder);
  std::vector<TPxRow> BeforeRows = RowsIn(Folder.Path());
  for (const TChangeCase& C : Changes()) {
    Before.Install(Folder);
    size_t Events;
    {
      auto Store = TParadoxStore::Open(Folder.Path(), "Data");
      TFileLayer Layer;
      C.Change(*Store);
      Events = Layer.Events.size();
    }
    std::vector<TPxRow> AfterRows = RowsIn(Folder.Path());
    ASSERT_NE(AfterRows, BeforeRows);
    for (const TLoss& Loss : Losses) {
      for (size_t Stop = 0; Stop <= Events; ++Stop) {
        Before.Install(Folder);
        {
          TFileLayer Layer;
          Layer.StopAt = long(Stop);
          {
            auto Store = TParadoxStore::Open(Folder.Path(), "Data");
            try {
              C.Change(*Store);
            } catch (const EDatabaseError&) {
            }
          }
          Layer.LoseUnsynced(Loss.Lose);
        }
        TFileLayer Quick;  // the real disk need not sync what the check rolls back
        std::vector<TPxRow> Rows = RowsIn(Folder.Path());
        if (Stop == Events)
          EXPECT_EQ(Rows, AfterRows) << C.Name << ", losing " << Loss.Name << " after the change returned";
        else
          EXPECT_TRUE(Rows == BeforeRows || Rows == AfterRows) << C.Name << ", losing " << Loss.Name << ", stopped at " << Stop;
      }
    }
  }
}

// Replacing a table with CreateTable, stopped at every file operation (the program killed, or the
// machine with what was not synced lost): the old table or the new one opens, whole, never neither.
TEST(CreateTable, StoppedAtAnyPointLeavesTheOldTableOrTheNewOneWhole) {
  struct TNewTable {
    const char* Name;
    std::vector<TPxFieldDef> Fields;
    int Keys;
    std::vector<TPxRow> Rows;
  };
  // With an index and memos like the old table, and with neither (the old .px and .mb must go).
  const TNewTable NewTables[] = {
      {"keyed with memos", TableFields, 1, {Row(5, "new five", 6000), Row(7, "new seven", 3), Row(9, "new nine", 9000)}},
      {"plain", {{"Label", TPxFieldType::Alpha, 10}}, 0, {{Text("only")}, {Text("rows")}}},
  };
  const std::pair<const char*, bool> Stops[] = {{"killed", false}, {"power cut", true}};
  TScratchFolder Folder;
  MakeTable(Folder);
  TFiles Old = TFiles::Of(Folder);
  std::vector<TPxRow> OldRows = RowsIn(Folder.Path());
  auto Reset = [&] {
    for (const auto& Entry : fs::directory_iterator(Folder.Path())) fs::remove(Entry.path());
    Old.Install(Folder);
  };
  for (const TNewTable& New : NewTables) {
    Reset();
    size_t Events;
    {
      TFileLayer Layer;
      TParadoxStore::CreateTable(Folder.Path(), "Data", New.Fields, New.Keys, New.Rows);
      Events = Layer.Events.size();
    }
    ASSERT_EQ(RowsIn(Folder.Path()), New.Rows);
    for (const auto& [How, LoseUnsynced] : Stops) {
      for (size_t Stop = 0; Stop < Events; ++Stop) {
        Reset();
        {
          TFileLayer Layer;
          Layer.StopAt = long(Stop);
          EXPECT_THROW(TParadoxStore::CreateTable(Folder.Path(), "Data", New.Fields, New.Keys, New.Rows), EDatabaseError)
              << New.Name << ", " << How << " at " << Stop;
          if (LoseUnsynced) Layer.LoseUnsynced([](const std::string&) { return true; });
        }
        TFileLayer Quick;
        std::vector<TPxRow> Rows;
        EXPECT_EQ(MessageOf([&] { Rows = RowsIn(Folder.Path()); }), "") << New.Name << ", " << How << " at " << Stop;
        EXPECT_TRUE(Rows == OldRows || Rows == New.Rows) << New.Name << ", " << How << " at " << Stop;
        EXPECT_EQ(Leftovers(Folder), std::vector<std::string>{}) << New.Name << ", " << How << " at " << Stop << ": the open cleared nothing away";
        if (Rows == New.Rows && New.Keys == 0) {
          EXPECT_FALSE(fs::exists(Folder.File("Data.px"))) << New.Name << ", " << How << " at " << Stop;
          EXPECT_FALSE(fs::exists(Folder.File("Data.mb"))) << New.Name << ", " << How << " at " << Stop;
        }
        // What a stopped creation left behind does not hold up the next one.
        TParadoxStore::CreateTable(Folder.Path(), "Data", New.Fields, New.Keys, New.Rows);
        EXPECT_EQ(RowsIn(Folder.Path()), New.Rows) << New.Name << ", " << How << " at " << Stop;
      }
    }
  }
}

// Every file of the folder by name, with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderContents(const TScratchFolder& Folder) {
  std::map<std::string, std::vector<uint8_t>> Files;
  for (const auto& Entry : fs::directory_iterator(Folder.Path())) Files[Entry.path().filename().string()] = pxtest::ReadBytes(Entry.path().string());
  return Files;
}

// Another process opens the table while a create, in a process of its own, is stopped at any step of
// replacing it (or of making it where there was none): the open is refused and touches nothing, and
// the create, let go on, reports success and leaves its table whole. Killed there instead, the create
// leaves the old table or the new one, whole, and the next open clears away what it left.
TEST(CreateTable, AnotherProcessOpeningMidwayIsRefusedAndLosesNothing) {
  const std::vector<TPxRow> NewRows = {Row(5, "new five", 6000), Row(7, "new seven", 3), Row(9, "new nine", 9000)};
  TScratchFolder Folder;
  MakeTable(Folder);
  const TFiles Old = TFiles::Of(Folder);
  const std::vector<TPxRow> OldRows = RowsIn(Folder.Path());
  for (bool Replacing : {true, false}) {
    auto Reset = [&] {
      for (const auto& Entry : fs::directory_iterator(Folder.Path())) fs::remove(Entry.path());
      if (Replacing) Old.Install(Folder);
    };
    size_t Events;
    {
      Reset();
      TFileLayer Layer;
      TParadoxStore::CreateTable(Folder.Path(), "Data", TableFields, 1, NewRows);
      Events = Layer.Events.size();
    }
    for (bool Kill : {false, true}) {
      for (size_t Stop = 0; Stop < Events; ++Stop) {
        SCOPED_TRACE(testing::Message() << (Replacing ? "replacing" : "where none was") << (Kill ? ", killed" : ", let go on") << " at " << Stop);
        Reset();
        int Stopped[2], Go[2];
        ASSERT_EQ(::pipe(Stopped), 0);
        ASSERT_EQ(::pipe(Go), 0);
        pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
          ::close(Stopped[0]);
          ::close(Go[1]);
          TFileLayer Layer;
          Layer.Before = [&](size_t Index) {
            char C = 1;
            if (Index == Stop && (::write(Stopped[1], &C, 1) != 1 || ::read(Go[0], &C, 1) != 1)) ::_exit(3);
          };
          try {
            TParadoxStore::CreateTable(Folder.Path(), "Data", TableFields, 1, NewRows);
          } catch (...) {
            ::_exit(1);
          }
          ::_exit(0);
        }
        ::close(Stopped[1]);
        ::close(Go[0]);
        char C = 0;
        ASSERT_EQ(::read(Stopped[0], &C, 1), 1);
        auto During = FolderContents(Folder);
        std::string Refusal = MessageOf([&] { TParadoxStore::Open(Folder.Path(), "Data"); });
        if (Replacing || During.count("Data.db-new") || During.count("Data.db"))
          EXPECT_NE(Refusal.find("in use by another program"), std::string::npos) << Refusal;
        else
          EXPECT_NE(Refusal.find("does not exist"), std::string::npos) << Refusal;
        EXPECT_TRUE(FolderContents(Folder) == During) << "the refused open changed the files";
        if (Kill)
          ::kill(Child, SIGKILL);
        else
          EXPECT_EQ(::write(Go[1], &C, 1), 1);
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        ::close(Stopped[0]);
        ::close(Go[1]);
        std::vector<TPxRow> Rows;
        std::string Error = MessageOf([&] { Rows = RowsIn(Folder.Path()); });
        if (!Kill) {
          EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "the create failed";
          EXPECT_EQ(Error, "");
          EXPECT_EQ(Rows, NewRows);
        } else if (Error.empty()) {
          EXPECT_TRUE(Rows == NewRows || (Replacing && Rows == OldRows));
        } else {
          EXPECT_FALSE(Replacing) << Error;
          EXPECT_NE(Error.find("does not exist"), std::string::npos) << Error;
        }
        EXPECT_EQ(Leftovers(Folder), std::vector<std::string>{});
      }
    }
  }
}

// Any write or sync failing (a full disk) fails the change with the system's reason, leaves the files
// as they were, and the store usable: the same change then succeeds.
TEST(Journal, FailureAtAnyPointIsReportedAndLeavesTheStoreUsable) {
  TScratchFolder Folder;
  MakeTable(Folder);
  TFiles Before = TFiles::Of(Folder);
  for (const TChangeCase& C : Changes()) {
    if (std::string(C.Name).rfind("Batch", 0) == 0) continue;  // batches below
    Before.Install(Folder);
    size_t Events;
    {
      auto Store = TParadoxStore::Open(Folder.Path(), "Data");
      TFileLayer Layer;
      C.Change(*Store);
      Events = Layer.Events.size();
    }
    std::vector<TPxRow> AfterRows = RowsIn(Folder.Path());
    for (size_t Fail = 0; Fail < Events; ++Fail) {
      Before.Install(Folder);
      auto Store = TParadoxStore::Open(Folder.Path(), "Data");
      {
        TFileLayer Layer;
        Layer.FailAt = long(Fail);
        EXPECT_NE(MessageOf([&] { C.Change(*Store); }).find("No space left on device"), std::string::npos) << C.Name << " failing at " << Fail;
      }
      EXPECT_EQ(TFiles::Of(Folder), Before) << C.Name << " failing at " << Fail;
      C.Change(*Store);
      EXPECT_EQ(AllRows(*Store), AfterRows) << C.Name << " failing at " << Fail;
      Store.reset();
      EXPECT_EQ(RowsIn(Folder.Path()), AfterRows) << C.Name << " failing at " << Fail;
    }
  }
}

// A file-size limit standing in for a full disk: the journal cannot be written, the table is never
// touched, and once there is room again the next change succeeds in the same program.
TEST(Journal, FullDiskBeforeTheTableIsTouchedLeavesItWritable) {
  TScratchFolder Folder;
  MakeTable(Folder);
  auto Db = pxtest::ReadBytes(Folder.File("Data.db"));
  pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    rlimit Limit{};
    ::getrlimit(RLIMIT_FSIZE, &Limit);
    rlimit Small = Limit;
    Small.rlim_cur = 1000;  // the journal (a saved block) is larger
    ::setrlimit(RLIMIT_FSIZE, &Small);
    std::string First = MessageOf([&] { Store->Update(Store->RowAt(0), Row(0, "first")); });
    ::setrlimit(RLIMIT_FSIZE, &Limit);
    if (First.find("File too large") == std::string::npos) ::_exit(2);
    std::string Second = MessageOf([&] { Store->Update(Store->RowAt(0), Row(0, "second")); });
    ::_exit(Second.empty() ? 0 : 3);
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0) << "2: the full disk was not reported; 3: the next change was refused";
  EXPECT_EQ(RowsIn(Folder.Path())[0], Row(0, "second"));
}

// ---- batches ----

// The program dies inside a batch (between its changes, in the middle of one, or just before its end):
// every change of it is undone. After CommitBatch all of them stay.
TEST(Batch, ProgramDyingInsideABatchUndoesAllOfIt) {
  TScratchFolder Folder;
  MakeTable(Folder);
  TFiles Before = TFiles::Of(Folder);
  std::vector<TPxRow> BeforeRows = RowsIn(Folder.Path());
  enum TDeath { BetweenChanges, MidChange, BeforeCommit, AfterCommit };
  for (TDeath Death : {BetweenChanges, MidChange, BeforeCommit, AfterCommit}) {
    Before.Install(Folder);
    pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      auto Store = TParadoxStore::Open(Folder.Path(), "Data");
      Store->BeginBatch();
      Store->Insert(Row(1, "one", 3000));
      Store->Delete(Store->RowAt(30));
      if (Death == BetweenChanges) ::_exit(7);
      if (Death == MidChange) zv::detail::PxAfterJournaledWrite = [](size_t) { ::_exit(7); };
      Store->Update(Store->RowAt(5), Row(5, "five"));
      if (Death == BeforeCommit) ::_exit(7);
      Store->CommitBatch();
      ::_exit(7);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 7);
    std::vector<TPxRow> Rows = RowsIn(Folder.Path());
    if (Death == AfterCommit) {
      EXPECT_EQ(Rows.size(), BeforeRows.size());
      EXPECT_EQ(Rows[1], Row(1, "one", 3000));
      EXPECT_NE(std::find(Rows.begin(), Rows.end(), Row(5, "five")), Rows.end());
    } else {
      EXPECT_EQ(Rows, BeforeRows) << "death " << Death;
      EXPECT_EQ(TFiles::Of(Folder), Before) << "death " << Death;
    }
  }
}

// A batch holds its changes until its end, where the reads saw them all along, and then commits
// once: one journal written and synced before the table files are written, the table files synced,
// the journal emptied.
TEST(Batch, CommitsItsChangesTogether) {
  TScratchFolder Folder;
  MakeTable(Folder);
  auto Store = TParadoxStore::Open(Folder.Path(), "Data");
  TFileLayer Layer;
  Store->BeginBatch();
  Store->BeginBatch();  // brackets nest
  for (int I = 1; I < 40; I += 2) Store->Insert(Row(I, "odd", I % 3 == 0 ? 5000 : 0));
  Store->CommitBatch();
  EXPECT_TRUE(Layer.Events.empty()) << "an inner bracket commits nothing, and nothing is written before the end";
  Store->Delete(Store->RowAt(0));
  std::vector<TPxRow> Held = AllRows(*Store);
  EXPECT_EQ(Held[0], Row(1, "odd"));
  EXPECT_EQ(Held[1], Row(2, "Row 2"));
  EXPECT_EQ(Held[2], Row(3, "odd", 5000)) << "a memo in the blob file is read back before the commit";
  Store->CommitBatch();
  EXPECT_EQ(Layer.Count(TFileLayer::Synced, "Data.db"), 1u);
  EXPECT_EQ(Layer.Count(TFileLayer::Synced, "Data.db-journal"), 2u) << "written once, emptied once";
  EXPECT_EQ(Layer.Count(TFileLayer::Truncated, "Data.db-journal"), 1u);
  EXPECT_FALSE(Store->InBatch());
  Store.reset();
  EXPECT_EQ(RowsIn(Folder.Path()), Held);
}

// RollbackBatch, a failure after the table was touched, or a failure anywhere in writing a held batch
// at its end puts files and store back as they were at the batch's start and tells observers; the
// batch then refuses changes until it is ended.
TEST(Batch, RollbackPutsFilesAndStoreBack) {
  TScratchFolder Folder;
  MakeTable(Folder);
  TFiles Before = TFiles::Of(Folder);
  enum TEnd { RolledBack, FailedWritingThrough, FailedAtCommit };
  // The events of committing the held batch below, to fail each in turn.
  size_t CommitEvents = 0;
  {
    Before.Install(Folder);
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    Store->BeginBatch();
    Store->Insert(Row(1, "one", 3000));
    Store->Delete(Store->RowAt(40));
    Store->Update(Store->RowAt(0), Row(777, "moved"));
    TFileLayer Layer;
    Store->CommitBatch();
    CommitEvents = Layer.Events.size();
  }
  struct TCase {
    TEnd End;
    long FailAt;
  };
  std::vector<TCase> Cases = {{RolledBack, -1}, {FailedWritingThrough, 3}};  // 3: a table write of the next change
  for (size_t Fail = 0; Fail < CommitEvents; ++Fail) Cases.push_back({FailedAtCommit, long(Fail)});
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "end " << C.End << ", failing at " << C.FailAt);
    THeldLimit Limit(C.End == FailedWritingThrough ? 0 : zv::detail::PxHeldBatchLimit);
    Before.Install(Folder);
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    std::vector<TPxRow> BeforeRows = AllRows(*Store);
    std::vector<TPxChange::TKind> Heard;
    Store->AddObserver([&](const TPxChange& Change) { Heard.push_back(Change.Kind); });
    Store->BeginBatch();
    TPxRowId Added = Store->Insert(Row(1, "one", 3000));
    Store->Delete(Store->RowAt(40));
    Store->Update(Store->RowAt(0), Row(777, "moved"));
    if (C.End == FailedWritingThrough) {
      TFileLayer Layer;
      Layer.FailAt = C.FailAt;
      EXPECT_NE(MessageOf([&] { Store->Insert(Row(5, "five", 2000)); }).find("No space left"), std::string::npos);
      EXPECT_NE(MessageOf([&] { Store->Insert(Row(7, "seven")); }).find("rolled back"), std::string::npos);
      EXPECT_NE(MessageOf([&] { Store->CommitBatch(); }).find("rolled back"), std::string::npos);
    } else if (C.End == FailedAtCommit) {
      TFileLayer Layer;
      Layer.FailAt = C.FailAt;
      EXPECT_NE(MessageOf([&] { Store->CommitBatch(); }).find("No space left"), std::string::npos);
    } else {
      Store->RollbackBatch();
    }
    EXPECT_EQ(Heard.back(), TPxChange::Reverted);
    EXPECT_FALSE(Store->InBatch());
    EXPECT_FALSE(Store->Contains(Added));
    EXPECT_EQ(AllRows(*Store), BeforeRows);
    EXPECT_EQ(TFiles::Of(Folder), Before);
    TPxRowId Next = Store->Insert(Row(1, "again"));
    EXPECT_NE(Next, Added) << "row ids are never given out twice";
    EXPECT_EQ(Store->Value(Next, 1), Text("again"));
  }
}

// ---- other processes ----

// A child process that opens the table, says so, and keeps it open until told to go.
class TOtherProcess {
 public:
  explicit TOtherProcess(const std::string& Folder) {
    if (::pipe(FReady) != 0 || ::pipe(FGo) != 0) throw std::runtime_error("pipe");
    FChild = ::fork();
    if (FChild == 0) {
      auto Store = TParadoxStore::Open(Folder, "Data");
      char C = 1;
      if (::write(FReady[1], &C, 1) != 1) ::_exit(2);
      if (::read(FGo[0], &C, 1) != 1) ::_exit(3);
      Store->Insert(Row(1, "still mine"));
      ::_exit(0);
    }
    char C;
    if (::read(FReady[0], &C, 1) != 1) throw std::runtime_error("child failed");
  }
  // Lets the child post once more and end; its exit status.
  int Finish() {
    char C = 1;
    if (::write(FGo[1], &C, 1) != 1) return -1;
    int Status = 0;
    ::waitpid(FChild, &Status, 0);
    for (int H : {FReady[0], FReady[1], FGo[0], FGo[1]}) ::close(H);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }

 private:
  int FReady[2], FGo[2];
  pid_t FChild;
};

TEST(OtherProcess, CannotCreateDeleteOrEmptyATableInUse) {
  const std::pair<const char*, std::function<void(const std::string&)>> Actions[] = {
      {"CreateTable", [](const std::string& F) { TParadoxStore::CreateTable(F, "Data", TableFields, 1, {Row(1, "x")}); }},
      {"DeleteTable", [](const std::string& F) { TParadoxStore::DeleteTable(F, "Data"); }},
      {"EmptyTable", [](const std::string& F) { TParadoxStore::EmptyTable(F, "Data"); }},
      {"MakeSampleTable", [](const std::string& F) { MakeSampleTable(F, 0); }},
  };
  for (const auto& [Name, Action] : Actions) {
    TScratchFolder Folder;
    MakeTable(Folder);
    TFiles Before = TFiles::Of(Folder);
    TOtherProcess Other(Folder.Path());
    EXPECT_NE(MessageOf([&] { Action(Folder.Path()); }).find("in use by another program"), std::string::npos) << Name;
    EXPECT_EQ(TFiles::Of(Folder), Before) << Name;
    EXPECT_EQ(Other.Finish(), 0) << Name << ": the other process's next change";
    EXPECT_EQ(RowsIn(Folder.Path())[1], Row(1, "still mine")) << Name;
  }
}

// Files removed or replaced under an open store (by anything) make its next change fail.
TEST(OtherProcess, ChangesToFilesRemovedOrReplacedUnderTheStoreAreRefused) {
  const std::pair<const char*, std::function<void(const TScratchFolder&)>> Replacements[] = {
      {"RemovedTable", [](const TScratchFolder& F) { fs::remove(F.File("Data.db")); }},
      {"ReplacedTable",
       [](const TScratchFolder& F) {
         fs::copy_file(F.File("Data.db"), F.File("Copy.db"));
         fs::rename(F.File("Copy.db"), F.File("Data.db"));
       }},
      {"ReplacedIndex",
       [](const TScratchFolder& F) {
         fs::copy_file(F.File("Data.px"), F.File("Copy.px"));
         fs::rename(F.File("Copy.px"), F.File("Data.px"));
       }},
      {"RemovedBlobs", [](const TScratchFolder& F) { fs::remove(F.File("Data.mb")); }},
  };
  for (const auto& [Name, Replace] : Replacements) {
    TScratchFolder Folder;
    MakeTable(Folder);
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    Store->Insert(Row(1, "before"));
    pid_t Child = ::fork();
    if (Child == 0) {
      Replace(Folder);
      ::_exit(0);
    }
    ::waitpid(Child, nullptr, 0);
    EXPECT_NE(MessageOf([&] { Store->Insert(Row(3, "after")); }).find("removed or replaced"), std::string::npos) << Name;
    EXPECT_NE(MessageOf([&] { Store->Delete(Store->RowAt(0)); }).find("removed or replaced"), std::string::npos) << Name;
  }
}

TEST(SampleTable, RefusesToReplaceAnExistingTableUnlessTold) {
  TScratchFolder Folder;
  MakeTable(Folder);
  TFiles Before = TFiles::Of(Folder);
  EXPECT_NE(MessageOf([&] { MakeSampleTable(Folder.Path(), 0, false); }).find("already exists"), std::string::npos);
  EXPECT_EQ(TFiles::Of(Folder), Before);
  MakeSampleTable(Folder.Path(), 0, true);
  EXPECT_EQ(RowsIn(Folder.Path()).size(), SampleTreeRows().size());
}

}  // namespace
