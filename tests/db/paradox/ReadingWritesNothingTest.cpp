// Opening and reading a table writes nothing to its files, whatever its index and blob file are: an
// index another program wrote, an older one of ours, a damaged one, none, or no blob file. The first
// change writes what is needed, the index through the journal with the change: a program killed or
// a write failing in it loses nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "PxFileLayer.h"
#include "PxTestSupport.h"
#include "../DbTestSupport.h"
#include "platform/base/Component.h"
#include "platform/db/DBError.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxFile.h"
#include "platform/db/paradox/ParadoxStore.h"

namespace fs = std::filesystem;
using pxtest::Int;
using pxtest::Text;
using pxtest::TScratchFolder;

namespace {

const std::vector<TPxFieldDef> MemoFields = {{"Id", TPxFieldType::Long}, {"Name", TPxFieldType::Alpha, 30}, {"Note", TPxFieldType::Memo, 10}};

// 300 rows over several blocks; long notes live in the blob file unless Short.
std::vector<TPxRow> MemoRows(bool Short) {
  std::vector<TPxRow> Rows;
  for (int I = 0; I < 600; I += 2)
    Rows.push_back({Int(I), Text("Row " + std::to_string(I)), Text(!Short && I % 10 == 0 ? std::string(700 + I, 'n') : "short")});
  return Rows;
}

void MakeMemoTable(const TScratchFolder& Folder, bool Short) { TParadoxStore::CreateTable(Folder.Path(), "Data", MemoFields, 1, MemoRows(Short)); }

struct TCase {
  const char* Name;
  std::function<void(const TScratchFolder&)> Make;
};

const TCase Cases[] = {
    {"IndexWrittenByAnotherProgram",
     [](const TScratchFolder& F) {
       for (const char* Extension : {".db", ".px"}) fs::copy_file(pxtest::PxlibFixtures() / (std::string("Marker") + Extension), F.File(std::string("Data") + Extension));
     }},
    {"OlderIndex",
     [](const TScratchFolder& F) {
       MakeMemoTable(F, false);
       auto Older = pxtest::ReadBytes(F.File("Data.px"));
       {
         auto Store = TParadoxStore::Open(F.Path(), "Data");
         for (int I = 1; I < 200; I += 2) Store->Insert({Int(I), Text("odd"), TPxValue()});
       }
       ASSERT_NE(pxtest::ReadBytes(F.File("Data.px")), Older);
       pxtest::WriteBytes(F.File("Data.px"), Older);
     }},
    {"DamagedIndex",
     [](const TScratchFolder& F) {
       MakeMemoTable(F, false);
       pxtest::WriteBytes(F.File("Data.px"), std::vector<uint8_t>(fs::file_size(F.File("Data.px")), 0x55));
     }},
    {"NoIndex",
     [](const TScratchFolder& F) {
       MakeMemoTable(F, false);
       fs::remove(F.File("Data.px"));
     }},
    {"NoBlobFile",
     [](const TScratchFolder& F) {
       MakeMemoTable(F, true);
       fs::remove(F.File("Data.mb"));
     }},
};

// Every file of the folder: its bytes and when it was last written.
using TSnapshot = std::map<std::string, std::pair<std::vector<uint8_t>, fs::file_time_type>>;

TSnapshot Snapshot(const TScratchFolder& Folder) {
  TSnapshot Files;
  for (const auto& Entry : fs::directory_iterator(Folder.Path()))
    Files[Entry.path().filename().string()] = {pxtest::ReadBytes(Entry.path().string()), fs::last_write_time(Entry.path())};
  return Files;
}

// Puts the files back as they were, dated two days ago: a write now could not keep the same time.
void Install(const TScratchFolder& Folder, const TSnapshot& Files) {
  for (const auto& Entry : fs::directory_iterator(Folder.Path())) fs::remove(Entry.path());
  for (const auto& [Name, File] : Files) {
    pxtest::WriteBytes(Folder.File(Name), File.first);
    fs::last_write_time(Folder.File(Name), File.second);
  }
}

TSnapshot Dated(TSnapshot Files) {
  auto Then = fs::file_time_type::clock::now() - std::chrono::hours(48);
  for (auto& [Name, File] : Files) File.second = Then;
  return Files;
}

// Every record of the table as text, read the way a program does: a table component, record by
// record, every field.
std::vector<std::string> ReadThroughTable(const TScratchFolder& Folder) {
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  auto* T = New<TTable>(Owner.get());
  T->SetDatabaseName(Folder.Path());
  T->SetTableName("Data");
  T->Open();
  std::vector<std::string> Records;
  for (T->First(); !T->Eof(); T->Next()) {
    std::string Record;
    for (TField* Field : *T->Fields()) Record += Field->AsString() + "|";
    Records.push_back(Record);
  }
  T->Close();
  return Records;
}

// A row for the table's layout with a key no row has, and a note for the blob file where there is one.
TPxRow RowToPost(const TParadoxStore& Store) {
  TPxRow Row;
  for (const TPxFieldDef& Field : Store.Fields()) {
    if (Field.Type == TPxFieldType::Alpha) Row.push_back(Text("posted"));
    else if (Field.Type == TPxFieldType::Memo) Row.push_back(Text(std::string(3000, 'p')));
    else Row.push_back(Int(Row.empty() ? -1 : 0));
  }
  return Row;
}

void PostOne(const std::string& Folder) {
  auto Store = TParadoxStore::Open(Folder, "Data");
  Store->Insert(RowToPost(*Store));
}

size_t KillAt = 0;

TEST(ReadingATable, WritesNothingAndTheFirstChangeWritesTheIndexThroughTheJournal) {
  pxtest::TFileLayer Quick;  // the real disk need not sync: no power is cut here
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TScratchFolder Folder;
    C.Make(Folder);
    const TSnapshot Before = Dated(Snapshot(Folder));
    Install(Folder, Before);

    // Read twice, through the table component and the store: not one byte or date changes, and no
    // file comes or goes.
    std::vector<std::string> Records = ReadThroughTable(Folder);
    ASSERT_GT(Records.size(), 10u);
    EXPECT_EQ(ReadThroughTable(Folder), Records);
    EXPECT_TRUE(Snapshot(Folder) == Before) << "reading changed the table's files";

    // One post: the index is the one the data calls for, and the table reads whole after reopening.
    PostOne(Folder.Path());
    std::vector<std::string> After = ReadThroughTable(Folder);
    ASSERT_EQ(After.size(), Records.size() + 1);
    EXPECT_EQ(std::vector<std::string>(After.begin() + 1, After.end()), Records);
    size_t KeySize = 4;
    pxtest::ExpectIndexMatches(pxtest::ReadBytes(Folder.File("Data.db")), pxtest::ReadBytes(Folder.File("Data.px")), KeySize);
    auto Written = Snapshot(Folder);
    EXPECT_EQ(ReadThroughTable(Folder), After);
    EXPECT_TRUE(Snapshot(Folder) == Written) << "the index written with the first change did not hold";

    // The program killed after each write of that first post: the next open puts back what was.
    for (KillAt = 0;; ++KillAt) {
      ASSERT_LT(KillAt, 100u);
      Install(Folder, Before);
      pid_t Child = ::fork();
      ASSERT_GE(Child, 0);
      if (Child == 0) {
        zv::detail::PxAfterJournaledWrite = [](size_t Write) {
          if (Write == KillAt) ::_exit(7);
        };
        PostOne(Folder.Path());
        ::_exit(0);
      }
      int Status = 0;
      ::waitpid(Child, &Status, 0);
      ASSERT_TRUE(WIFEXITED(Status));
      if (WEXITSTATUS(Status) == 0) break;
      ASSERT_EQ(WEXITSTATUS(Status), 7);
      EXPECT_EQ(ReadThroughTable(Folder), Records) << "killed after write " << KillAt;
      TSnapshot Now = Snapshot(Folder);
      for (const auto& [Name, File] : Before) EXPECT_EQ(Now[Name].first, File.first) << Name << ", killed after write " << KillAt;
    }
    EXPECT_GT(KillAt, 0u);

    // A write or sync failing anywhere in it: reported, nothing lost, and the same post then goes
    // through in the same store.
    size_t Events = 0;
    {
      Install(Folder, Before);
      auto Store = TParadoxStore::Open(Folder.Path(), "Data");
      pxtest::TFileLayer Layer;
      Store->Insert(RowToPost(*Store));
      Events = Layer.Events.size();
    }
    for (size_t Fail = 0; Fail < Events; ++Fail) {
      Install(Folder, Before);
      auto Store = TParadoxStore::Open(Folder.Path(), "Data");
      {
        pxtest::TFileLayer Layer;
        Layer.FailAt = long(Fail);
        EXPECT_NE(MessageOf([&] { Store->Insert(RowToPost(*Store)); }).find("No space left"), std::string::npos) << "failing at " << Fail;
      }
      TSnapshot Now = Snapshot(Folder);
      for (const auto& [Name, File] : Before) EXPECT_EQ(Now[Name].first, File.first) << Name << ", failing at " << Fail;
      Store->Insert(RowToPost(*Store));
      Store.reset();
      EXPECT_EQ(ReadThroughTable(Folder), After) << "failing at " << Fail;
      pxtest::ExpectIndexMatches(pxtest::ReadBytes(Folder.File("Data.db")), pxtest::ReadBytes(Folder.File("Data.px")), KeySize);
    }
  }
}

}  // namespace
