// make-pxlib-fixtures FOLDER | --check
// Writes small tables with another implementation of the format (pxlib, Debian's pxlib-dev), so the
// tests can show that tables made by other programs open: FOLDER receives
//   Marker.db/.px   keyed, the sample layout; 0x25 holds the 4.x marker, the second field 0
//   Locked.db       written with a password: the marker and a non-zero second field
//   OldLocked.db    Marker.db made a 3.5 table (version byte 4), where 0x25 is the value itself
//   Memo.db/.mb     a memo first; the .mb ends with the last value, its last block short
//   MemoCut.db/.mb  the same with the .mb cut 16 bytes short: record 2's memo runs past it
// --check is a round trip on tables of the sample layout (10, 1,000 and 100,000 rows, keyed and not):
// pxlib writes, the store reads and edits, pxlib reads what the store left; and the other way round.
// The fixtures are committed; nothing but this tool needs pxlib.

extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"

namespace fs = std::filesystem;

namespace {

struct TField {
  const char* Name;
  int Type;
  int Size;
};

const std::vector<TField> SampleLayout = {{"Pr_id", pxfLong, 4}, {"Pr_parent", pxfLong, 4}, {"Pr_name", pxfAlpha, 50}, {"Image", pxfShort, 2}};
// A blob field's size is its whole width: the leading bytes kept in the record plus 10.
const std::vector<TField> MemoLayout = {{"Note", pxfMemoBLOb, 30}, {"Pr_id", pxfLong, 4}, {"Pr_name", pxfAlpha, 20}};

[[noreturn]] void Fail(const std::string& What) {
  std::fprintf(stderr, "make-pxlib-fixtures: %s\n", What.c_str());
  std::exit(1);
}

pxfield_t* MakeFields(const std::vector<TField>& Layout) {
  // pxlib frees the descriptors with the document, so they come from malloc.
  auto* Fields = static_cast<pxfield_t*>(std::calloc(Layout.size(), sizeof(pxfield_t)));
  for (size_t I = 0; I < Layout.size(); ++I) {
    Fields[I].px_fname = ::strdup(Layout[I].Name);
    Fields[I].px_ftype = char(Layout[I].Type);
    Fields[I].px_flen = Layout[I].Size;
  }
  return Fields;
}

std::string Text(const TPxValue& V) { return V.IsNull() ? std::string() : V.AsText(); }

// The sample rows (or Rows of the random tree) into Path; keyed tables get their .px as well.
void WriteSample(const std::string& Path, const std::vector<TPxRow>& Rows, bool Keyed, const char* Password = nullptr) {
  pxdoc_t* Doc = PX_new();
  if (PX_create_file(Doc, MakeFields(SampleLayout), int(SampleLayout.size()), Path.c_str(), Keyed ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0)
    Fail("cannot create " + Path);
  if (Keyed) PX_set_value(Doc, "numprimkeys", 1);
  if (Password) PX_set_parameter(Doc, "password", Password);
  std::vector<char> Record(size_t(PX_get_recordsize(Doc)));
  for (const TPxRow& Row : Rows) {
    std::fill(Record.begin(), Record.end(), 0);
    PX_put_data_long(Doc, Record.data(), 4, int(Row[0].AsInteger()));
    PX_put_data_long(Doc, Record.data() + 4, 4, int(Row[1].AsInteger()));
    std::string Name = Text(Row[2]);
    PX_put_data_alpha(Doc, Record.data() + 8, 50, Name.data());
    PX_put_data_short(Doc, Record.data() + 58, 2, short(Row[3].AsInteger()));
    if (PX_put_record(Doc, Record.data()) < 0) Fail("cannot write a record to " + Path);
  }
  if (Keyed) {
    pxdoc_t* Index = PX_new();
    std::string IndexPath = fs::path(Path).replace_extension(".px").string();
    const std::vector<TField> IndexLayout = {SampleLayout[0], {"Block", pxfShort, 2}, {"Count", pxfShort, 2}, {"Spare", pxfShort, 2}};
    if (PX_create_file(Index, MakeFields(IndexLayout), int(IndexLayout.size()), IndexPath.c_str(), pxfFileTypPrimIndex) < 0)
      Fail("cannot create " + IndexPath);
    PX_set_value(Index, "numprimkeys", 1);
    if (PX_write_primary_index(Doc, Index) < 0) Fail("cannot write " + IndexPath);
    PX_close(Index);
    PX_delete(Index);
  }
  PX_close(Doc);
  PX_delete(Doc);
}

std::string Memo(size_t Length, char First) {
  std::string S(Length, ' ');
  for (size_t I = 0; I < Length; ++I) S[I] = char(First + I % 26);
  return S;
}

// Two records whose memos go to the .mb: 5,000 bytes (two chunks) and 3,000 (one, left short).
void WriteMemo(const std::string& Path) {
  pxdoc_t* Doc = PX_new();
  if (PX_create_file(Doc, MakeFields(MemoLayout), int(MemoLayout.size()), Path.c_str(), pxfFileTypNonIndexDB) < 0) Fail("cannot create " + Path);
  if (PX_set_blob_file(Doc, fs::path(Path).replace_extension(".mb").c_str()) < 0) Fail("cannot create the blob file of " + Path);
  std::vector<char> Record(size_t(PX_get_recordsize(Doc)));
  const size_t Lengths[] = {5000, 3000};
  for (int I = 0; I < 2; ++I) {
    std::fill(Record.begin(), Record.end(), 0);
    std::string Value = Memo(Lengths[I], I ? 'a' : 'A');
    PX_put_data_blob(Doc, Record.data(), 30, Value.data(), int(Value.size()));
    PX_put_data_long(Doc, Record.data() + 30, 4, I + 1);
    std::string Name = "Record " + std::to_string(I + 1);
    PX_put_data_alpha(Doc, Record.data() + 34, 20, Name.data());
    if (PX_put_record(Doc, Record.data()) < 0) Fail("cannot write a record to " + Path);
  }
  PX_close(Doc);
  PX_delete(Doc);
}

void MakeFixtures(const fs::path& Folder) {
  fs::create_directories(Folder);
  WriteSample((Folder / "Marker.db").string(), SampleTreeRows(), true);
  WriteSample((Folder / "Locked.db").string(), SampleTreeRows(), false, "secret");
  fs::copy_file(Folder / "Marker.db", Folder / "OldLocked.db", fs::copy_options::overwrite_existing);
  {
    std::fstream File(Folder / "OldLocked.db", std::ios::in | std::ios::out | std::ios::binary);
    File.seekp(0x39);
    File.put(4);
  }
  WriteMemo((Folder / "Memo.db").string());
  fs::copy_file(Folder / "Memo.db", Folder / "MemoCut.db", fs::copy_options::overwrite_existing);
  fs::copy_file(Folder / "Memo.mb", Folder / "MemoCut.mb", fs::copy_options::overwrite_existing);
  fs::resize_file(Folder / "MemoCut.mb", fs::file_size(Folder / "MemoCut.mb") - 16);
}

// ---- the round trip ----

// Every row pxlib reads from Path: Pr_id, Pr_parent, Pr_name, Image; sorted on Pr_id.
std::vector<TPxRow> ReadWithPxlib(const std::string& Path) {
  pxdoc_t* Doc = PX_new();
  if (PX_open_file(Doc, Path.c_str()) < 0) Fail("pxlib cannot open " + Path);
  if (Doc->px_head->px_encryption != 0) Fail("pxlib reads " + Path + " as encrypted");
  std::vector<TPxRow> Rows;
  std::vector<char> Record(size_t(PX_get_recordsize(Doc)));
  for (int I = 0; I < PX_get_num_records(Doc); ++I) {
    if (PX_get_record(Doc, I, Record.data()) == nullptr) Fail("pxlib cannot read record " + std::to_string(I) + " of " + Path);
    long Id = 0, Parent = 0;
    short Image = 0;
    char* Name = nullptr;
    TPxRow Row(4);
    if (PX_get_data_long(Doc, Record.data(), 4, &Id) > 0) Row[0] = TPxValue::Integer(Id);
    if (PX_get_data_long(Doc, Record.data() + 4, 4, &Parent) > 0) Row[1] = TPxValue::Integer(Parent);
    if (PX_get_data_alpha(Doc, Record.data() + 8, 50, &Name) > 0) Row[2] = TPxValue::Text(Name);
    if (Name) Doc->free(Doc, Name);
    if (PX_get_data_short(Doc, Record.data() + 58, 2, &Image) > 0) Row[3] = TPxValue::Integer(Image);
    Rows.push_back(std::move(Row));
  }
  PX_close(Doc);
  PX_delete(Doc);
  return Rows;
}

void SortOnKey(std::vector<TPxRow>& Rows) {
  std::sort(Rows.begin(), Rows.end(), [](const TPxRow& A, const TPxRow& B) { return A[0].AsInteger() < B[0].AsInteger(); });
}

std::vector<TPxRow> StoreRows(TParadoxStore& Store) {
  std::vector<TPxRow> Rows;
  for (size_t P = 0; P < Store.RecordCount(); ++P) Rows.push_back(Store.Values(Store.RowAt(P)));
  return Rows;
}

void Expect(bool Holds, const std::string& What) {
  if (!Holds) Fail("check failed: " + What);
}

void RoundTrip(const fs::path& Folder, size_t Count, bool Keyed) {
  std::string Label = std::to_string(Count) + (Keyed ? " keyed" : " unkeyed");
  std::vector<TPxRow> Rows = RandomTreeRows(Count);
  fs::remove_all(Folder);
  fs::create_directories(Folder);
  WriteSample((Folder / "Data.db").string(), Rows, Keyed);
  {
    auto Store = TParadoxStore::Open(Folder.string(), "Data");
    std::vector<TPxFieldDef> Fields = SampleTableFields();
    Expect(Store->FieldCount() == 4 && Store->KeyFieldCount() == (Keyed ? 1 : 0), Label + ": field and key counts");
    for (int F = 0; F < 4; ++F)
      Expect(Store->Fields()[size_t(F)].Name == Fields[size_t(F)].Name && Store->Fields()[size_t(F)].Type == Fields[size_t(F)].Type &&
                 Store->Fields()[size_t(F)].Size == Fields[size_t(F)].Size,
             Label + ": field " + Fields[size_t(F)].Name);
    Expect(StoreRows(*Store) == Rows, Label + ": the store reads what pxlib wrote");
    Store->Update(Store->RowAt(0), {Rows[0][0], Rows[0][1], TPxValue::Text("Edited"), TPxValue::Integer(2)});
    Store->Delete(Store->RowAt(Count / 2));
    Store->Insert({TPxValue::Integer(int64_t(Count) + 1), TPxValue::Integer(1), TPxValue::Text("Inserted"), TPxValue()});
    std::vector<TPxRow> Edited = StoreRows(*Store);
    SortOnKey(Edited);
    Expect(ReadWithPxlib((Folder / "Data.db").string()) == Edited, Label + ": pxlib reads what the store edited");
  }
  fs::remove_all(Folder);
  fs::create_directories(Folder);
  TParadoxStore::CreateTable(Folder.string(), "Data", SampleTableFields(), Keyed ? 1 : 0, Rows);
  std::vector<TPxRow> Sorted = Rows;
  SortOnKey(Sorted);
  Expect(ReadWithPxlib((Folder / "Data.db").string()) == Sorted, Label + ": pxlib reads a table the store created");
  std::printf("%s: same values both ways\n", Label.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-pxlib-fixtures FOLDER | --check\n");
    return 2;
  }
  PX_boot();
  try {
    if (std::string(argv[1]) == "--check") {
      fs::path Folder = fs::temp_directory_path() / ("pxlib-check-" + std::to_string(::getpid()));
      for (size_t Count : {10, 1000, 100000})
        for (bool Keyed : {true, false}) RoundTrip(Folder, Count, Keyed);
      fs::remove_all(Folder);
    } else {
      MakeFixtures(argv[1]);
    }
  } catch (const std::exception& Error) {
    Fail(Error.what());
  }
  PX_shutdown();
  return 0;
}
