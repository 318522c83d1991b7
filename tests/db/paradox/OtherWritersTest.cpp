// Tables written by another implementation of the format (the fixtures in pxlib/, made by
// tools/make-pxlib-fixtures): they open and take changes, what is truly encrypted or damaged is
// refused, and a record that cannot be read shows no other record's values.

#include <gtest/gtest.h>

#include <filesystem>

#include "PxTestSupport.h"
#include "platform/base/Component.h"
#include "platform/db/DBError.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"

namespace fs = std::filesystem;
using pxtest::TScratchFolder;

namespace {

const fs::path FixtureFolder = pxtest::PxlibFixtures();

// Copies the fixture's files (Stem.db and its .px and .mb when there are any) into Folder as Data.*.
void InstallFixture(const TScratchFolder& Folder, const std::string& Stem) {
  ASSERT_TRUE(fs::exists(FixtureFolder / (Stem + ".db"))) << FixtureFolder;
  for (const char* Extension : {".db", ".px", ".mb"})
    if (fs::exists(FixtureFolder / (Stem + Extension))) fs::copy_file(FixtureFolder / (Stem + Extension), Folder.File(std::string("Data") + Extension));
}

std::string OpenError(const TScratchFolder& Folder) {
  try {
    TParadoxStore::Open(Folder.Path(), "Data");
    return {};
  } catch (const EDatabaseError& Error) {
    return Error.Message();
  }
}

// As the fixture tool writes them.
std::string Memo(size_t Length, char First) {
  std::string S(Length, ' ');
  for (size_t I = 0; I < Length; ++I) S[I] = char(First + I % 26);
  return S;
}

TEST(OtherWriters, EncryptionIsReadAsTheFileVersionDefinesIt) {
  struct TCase {
    const char* Fixture;
    bool Opens;
  };
  // Marker: 0x25 holds the marker, 0x5C is 0. Locked: written with a password (0x5C not 0).
  // OldLocked: the same bytes in a 3.5 table, where 0x25 is the value itself.
  for (const TCase& C : {TCase{"Marker", true}, TCase{"Locked", false}, TCase{"OldLocked", false}}) {
    TScratchFolder Folder;
    InstallFixture(Folder, C.Fixture);
    std::string Error = OpenError(Folder);
    if (C.Opens) {
      EXPECT_EQ(Error, "") << C.Fixture;
    } else {
      EXPECT_NE(Error.find("Table '" + Folder.File("Data.db") + "' is password protected"), std::string::npos) << C.Fixture << ": " << Error;
    }
  }
}

TEST(OtherWriters, KeyedSampleTableOpensWithEveryValueAndTakesChanges) {
  TScratchFolder Folder;
  InstallFixture(Folder, "Marker");
  {
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    ASSERT_FALSE(Store->ReadOnly());
    EXPECT_EQ(Store->Fields(), SampleTableFields());
    EXPECT_EQ(Store->KeyFieldCount(), 1);
    EXPECT_EQ(pxtest::AllRows(*Store), SampleTreeRows());
    Store->Insert({pxtest::Int(100), pxtest::Int(1), pxtest::Text("Added"), pxtest::Int(2)});
    Store->Delete(Store->RowAt(0));
  }
  auto Store = TParadoxStore::Open(Folder.Path(), "Data");
  std::vector<TPxRow> Expected = SampleTreeRows();
  Expected.erase(Expected.begin());
  Expected.push_back({pxtest::Int(100), pxtest::Int(1), pxtest::Text("Added"), pxtest::Int(2)});
  EXPECT_EQ(pxtest::AllRows(*Store), Expected);
}

TEST(OtherWriters, BlobFileWithAShortLastBlockReadsAndGrowsInWholeBlocks) {
  TScratchFolder Folder;
  InstallFixture(Folder, "Memo");
  ASSERT_NE(fs::file_size(Folder.File("Data.mb")) % 4096, 0u) << "the fixture's last block is meant to be short";
  {
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    ASSERT_EQ(Store->RecordCount(), 2u);
    EXPECT_EQ(Store->Value(Store->RowAt(0), 0), pxtest::Text(Memo(5000, 'A')));
    EXPECT_EQ(Store->Value(Store->RowAt(1), 0), pxtest::Text(Memo(3000, 'a'))) << "the value ending at the end of the file";
    Store->Insert({pxtest::Text(Memo(6000, 'a')), pxtest::Int(3), pxtest::Text("Record 3")});
    Store->Update(Store->RowAt(1), {pxtest::Text(Memo(4500, 'A')), pxtest::Int(2), pxtest::Text("Record 2")});
  }
  EXPECT_EQ(fs::file_size(Folder.File("Data.mb")) % 4096, 0u);
  auto Store = TParadoxStore::Open(Folder.Path(), "Data");
  EXPECT_EQ(Store->Value(Store->RowAt(0), 0), pxtest::Text(Memo(5000, 'A')));
  EXPECT_EQ(Store->Value(Store->RowAt(1), 0), pxtest::Text(Memo(4500, 'A')));
  EXPECT_EQ(Store->Value(Store->RowAt(2), 0), pxtest::Text(Memo(6000, 'a')));
}

TEST(OtherWriters, BlobValuePastTheEndOfAShortFileIsRefusedNamingTheFile) {
  TScratchFolder Folder;
  InstallFixture(Folder, "MemoCut");
  auto Store = TParadoxStore::Open(Folder.Path(), "Data");
  EXPECT_EQ(Store->Value(Store->RowAt(0), 0), pxtest::Text(Memo(5000, 'A')));
  try {
    Store->Value(Store->RowAt(1), 0);
    ADD_FAILURE() << "read a value that runs past the end of the blob file";
  } catch (const EDatabaseError& Error) {
    EXPECT_NE(Error.Message().find("Blob file '" + Folder.File("Data.mb") + "' is damaged"), std::string::npos) << Error.Message();
  }
}

// Record 2's memo, its first field, cannot be read: none of its fields may show record 1's values,
// and coming back to it reads it again.
TEST(OtherWriters, RecordThatFailsToReadShowsNoOtherRecordsValues) {
  TScratchFolder Folder;
  InstallFixture(Folder, "MemoCut");
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  auto* T = New<TTable>(Owner.get());
  T->SetDatabaseName(Folder.Path());
  T->SetTableName("Data");
  T->Open();
  TField* Note = T->FieldByName("Note");
  TField* Id = T->FieldByName("Pr_id");
  TField* Name = T->FieldByName("Pr_name");
  EXPECT_EQ(Id->AsInteger(), 1);
  EXPECT_EQ(Name->AsString(), "Record 1");
  EXPECT_EQ(Note->AsString(), Memo(5000, 'A'));
  for (int Visit = 0; Visit < 2; ++Visit) {
    T->Next();
    for (int Round = 0; Round < 2; ++Round) {
      EXPECT_THROW(Note->AsString(), EDatabaseError) << "visit " << Visit;
      EXPECT_THROW(Id->AsInteger(), EDatabaseError) << "visit " << Visit << ": record 1's Pr_id";
      EXPECT_THROW(Name->AsString(), EDatabaseError) << "visit " << Visit << ": record 1's Pr_name";
    }
    T->Prior();
    EXPECT_EQ(Id->AsInteger(), 1);
    EXPECT_EQ(Note->AsString(), Memo(5000, 'A'));
  }
}

}  // namespace
