// Saving and loading a grid layout (5 bands x 200 columns: 2,029 values in 206 sections, as the grid's
// layout storage writes it) through an INI file and through the registry store, fsync included, in a
// temporary folder; reading an INI file of 10,000 sections; memory of a loaded image per stored value.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"

namespace {

constexpr int kBands = 5, kColumns = 200;
constexpr int kValues = 9 + kBands * 4 + kColumns * 10;

class TTempFolder {
 public:
  TTempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of Template;
    // any failure aborts the run instead of benchmarking in a folder that does not exist.
    std::string Template = (std::filesystem::temp_directory_path() / "settings-bench-XXXXXX").string();
    if (!::mkdtemp(Template.data())) std::abort();
    FPath = Template;
    zv::settings::SetSettingsFolder(FPath);
  }
  // The settings folder is reset before the directory is removed, so nothing is left pointing at a
  // deleted path.
  ~TTempFolder() {
    zv::settings::SetSettingsFolder("");
    std::filesystem::remove_all(FPath);
  }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

// The writer's calls, the same for both stores.
template <class TStore>
void SaveLayout(TStore& Store, const std::string& Base) {
  for (const char* Name : {"ShowGroupPanel", "ShowNewItemRow", "ShowGrid", "ShowPreviewGrid", "ShowRowFooter",
                           "ShowSummaryFooter"})
    Store.WriteBool(Base, Name, true);
  Store.WriteInteger(Base, "BandRowCount", 1);
  Store.WriteInteger(Base, "DefaultRowHeight", 17);
  Store.WriteInteger(Base, "HeaderPanelRowCount", -1);
  for (int I = 0; I < kBands; ++I) {
    // Each band gets its own subsection under Base; with Base "Form1_DBGrid1", band 3 writes
    // "Form1_DBGrid1\Band\Band3".
    const std::string Section = Base + "\\Band\\Band" + std::to_string(I);
    Store.WriteInteger(Section, "ID", I);
    Store.WriteBool(Section, "Visible", true);
    Store.WriteInteger(Section, "Index", I);
    Store.WriteInteger(Section, "Width", 200);
  }
  for (int I = 0; I < kColumns; ++I) {
    const std::string Section = Base + "\\Columns\\Column" + std::to_string(I);
    // Columns are dealt round-robin over the bands: column 12 gets BandIndex 12 % 5 = 2 and
    // ColIndex 12 / 5 = 2.
    Store.WriteInteger(Section, "BandIndex", I % kBands);
    Store.WriteInteger(Section, "RowIndex", 0);
    Store.WriteInteger(Section, "ColIndex", I / kBands);
    Store.WriteBool(Section, "Visible", true);
    Store.WriteInteger(Section, "Index", I);
    Store.WriteInteger(Section, "GroupIndex", -1);
    // Widths cycle from 64 to 113, so the values vary in length.
    Store.WriteInteger(Section, "Width", 64 + I % 50);
    Store.WriteInteger(Section, "Sorted", 0);
    Store.WriteInteger(Section, "SortedOrder", -1);
    Store.WriteInteger(Section, "StoredRowIndex", 0);
  }
}

template <class TStore>
int64_t LoadLayout(TStore& Store, const std::string& Base) {
  // Every read is added to Sum, so the reads have a result the benchmark can hold on to.
  int64_t Sum = 0;
  for (const char* Name : {"ShowGroupPanel", "ShowNewItemRow", "ShowGrid", "ShowPreviewGrid", "ShowRowFooter",
                           "ShowSummaryFooter"})
    Sum += Store.ReadBool(Base, Name, false);
  for (const char* Name : {"BandRowCount", "DefaultRowHeight", "HeaderPanelRowCount"})
    Sum += Store.ReadInteger(Base, Name, 0);
  for (int I = 0; I < kBands; ++I) {
    const std::string Section = Base + "\\Band\\Band" + std::to_string(I);
    // Visible is read with ReadInteger here, the same way as the other band keys.
    for (const char* Name : {"ID", "Visible", "Index", "Width"}) Sum += Store.ReadInteger(Section, Name, 0);
  }
  for (int I = 0; I < kColumns; ++I) {
    const std::string Section = Base + "\\Columns\\Column" + std::to_string(I);
    for (const char* Name : {"BandIndex", "RowIndex", "ColIndex", "Visible", "Index", "GroupIndex", "Width",
                             "Sorted", "SortedOrder", "StoredRowIndex"})
      Sum += Store.ReadInteger(Section, Name, 0);
  }
  return Sum;
}

// The INI writer first erases every section that begins with its base.
void EraseLayoutSections(TIniFile& Ini, const std::string& Base) {
  TStringList Sections;
  Ini.ReadSections(&Sections);
  // Sections is a separate list read beforehand, so erasing sections from Ini does not shift the
  // indices being walked; compare(0, Base.size(), Base) matches every name with Base as its
  // prefix.
  for (int I = 0; I < Sections.Count(); ++I)
    if (Sections[I].compare(0, Base.size(), Base) == 0) Ini.EraseSection(Sections[I]);
}

// glibc's uordblks counts the bytes in allocated chunks of the main heap.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_IniLayoutSave(benchmark::State& State) {
  TTempFolder Temp;
  for (auto _ : State) {
    // Each iteration opens the file the previous one wrote, so from the second run on the erase
    // has 206 sections to remove.
    TOwned<TIniFile> Ini(New<TIniFile>("layout.ini"));
    EraseLayoutSections(*Ini, "Form1_DBGrid1");
    SaveLayout(*Ini, "Form1_DBGrid1");
    // Nothing reaches disk until UpdateFile, so the timing includes the write.
    Ini->UpdateFile();
  }
}
BENCHMARK(BM_IniLayoutSave)->Unit(benchmark::kMillisecond);

void BM_IniLayoutLoad(benchmark::State& State) {
  TTempFolder Temp;
  {
    // The inner block destroys the writer before the timed loop, so its heap is not in the
    // measured difference.
    TOwned<TIniFile> Ini(New<TIniFile>("layout.ini"));
    SaveLayout(*Ini, "Form1_DBGrid1");
  }
  std::size_t Bytes = 0;
  for (auto _ : State) {
    std::size_t Before = HeapInUse();
    TOwned<TIniFile> Ini(New<TIniFile>("layout.ini"));
    benchmark::DoNotOptimize(LoadLayout(*Ini, "Form1_DBGrid1"));
    // Ini is still alive here, so the difference covers the loaded image; only the last
    // iteration's value survives the loop.
    Bytes = HeapInUse() - Before;
  }
  // kValues is 2,029, so 202,900 bytes would report 100 bytes per value.
  State.counters["bytes_per_value"] = double(Bytes) / kValues;
}
BENCHMARK(BM_IniLayoutLoad)->Unit(benchmark::kMillisecond);

void BM_RegistryLayoutSave(benchmark::State& State) {
  TTempFolder Temp;
  for (auto _ : State) {
    TOwned<TRegIniFile> Reg(New<TRegIniFile>(""));
    SaveLayout(*Reg, "Software\\Bench\\Form1_DBGrid1");
    Reg->Flush();
  }
}
BENCHMARK(BM_RegistryLayoutSave)->Unit(benchmark::kMillisecond);

void BM_RegistryLayoutLoad(benchmark::State& State) {
  TTempFolder Temp;
  {
    TOwned<TRegIniFile> Reg(New<TRegIniFile>(""));
    SaveLayout(*Reg, "Software\\Bench\\Form1_DBGrid1");
  }
  std::size_t Bytes = 0;
  for (auto _ : State) {
    std::size_t Before = HeapInUse();
    TOwned<TRegIniFile> Reg(New<TRegIniFile>(""));
    // OpenKey with false does not create the key, so a missing layout skips the benchmark instead
    // of timing reads of defaults.
    if (!Reg->OpenKey("Software\\Bench\\Form1_DBGrid1", false)) State.SkipWithError("no layout");
    benchmark::DoNotOptimize(LoadLayout(*Reg, "Software\\Bench\\Form1_DBGrid1"));
    Bytes = HeapInUse() - Before;
  }
  State.counters["bytes_per_value"] = double(Bytes) / kValues;
}
BENCHMARK(BM_RegistryLayoutLoad)->Unit(benchmark::kMillisecond);

void BM_IniRead10000Sections(benchmark::State& State) {
  TTempFolder Temp;
  {
    std::ofstream Out(Temp.Path() + "/big.ini");
    // Each of the 10,000 sections holds three values and a blank line, and Section9999 is written
    // last.
    for (int I = 0; I < 10000; ++I) Out << "[Section" << I << "]\nName=Value " << I << "\nCount=" << I << "\nOn=1\n\n";
  }
  for (auto _ : State) {
    TOwned<TIniFile> Ini(New<TIniFile>("big.ini"));
    // Asking for the last section makes the lookup reach the end of the file's sections.
    benchmark::DoNotOptimize(Ini->ReadInteger("Section9999", "Count", 0));
  }
}
BENCHMARK(BM_IniRead10000Sections)->Unit(benchmark::kMillisecond);

}  // namespace
