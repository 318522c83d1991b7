// A grid's layout in an INI file and in the registry: the sections and values written, a save and a load
// into a second grid of the same form text, erasing before a save, values edited by hand, the automatic
// use when the form is loaded and freed, and failures of the store.

#include <sys/stat.h>

#include <filesystem>

#include "LayoutStoreFixture.h"
#include "platform/vcl/SettingsFiles.h"

namespace {

std::vector<std::string> SectionsOf(TIniFile& Ini) {
  auto Names = MakeOwned<TStringList>();
  Ini.ReadSections(Names.get());
  std::vector<std::string> Result;
  for (int I = 0; I < Names->Count(); ++I) Result.push_back(Names->Strings(I));
  return Result;
}

const char* const ColumnNames[] = {"Id", "Plain", "Name", "Amount", "Day", "Kind"};

}  // namespace

TEST_F(LayoutStoreTest, SectionsAndValueNamesInTheIniFile) {
  struct TCase {
    const char* SectionName;
    const char* Base;
  };
  for (TCase Case : {TCase{"", "Form1_DBGrid1"}, TCase{"Saved\\Grid\\", "Saved\\Grid"}}) {
    SCOPED_TRACE(Case.Base);
    auto* F = ReadForm(GridFormText(), 20);
    TTestGrid* G = GridOf(F);
    G->SetIniSectionName(Case.SectionName);
    std::filesystem::remove(IniPath());
    G->SaveToIniFile("layout.ini");
    const std::string B = Case.Base;
    std::vector<std::string> Expected = {B, B + "\\Band\\Band0", B + "\\Band\\Band1"};
    for (const char* Name : ColumnNames) Expected.push_back(B + "\\Columns\\DBGrid1" + Name);
    auto Ini = MakeOwned<TIniFile>(IniPath());
    EXPECT_EQ(SectionsOf(*Ini), Expected);
    struct TValue {
      std::string Section, Name;
      int Value;
    };
    const TValue Values[] = {
        {B, "ShowGroupPanel", 0},          {B, "ShowGrid", 1},
        {B, "ShowSummaryFooter", 0},       {B, "BandRowCount", 1},
        {B, "DefaultRowHeight", G->DefaultRowHeight()}, {B, "HeaderPanelRowCount", 2},
        {B + "\\Band\\Band1", "ID", G->Bands()->Items(1)->ID()},{B + "\\Band\\Band1", "Width", 180},
        {B + "\\Band\\Band1", "Index", 1}, {B + "\\Band\\Band1", "Visible", 1},
        {B + "\\Columns\\DBGrid1Amount", "BandIndex", 1}, {B + "\\Columns\\DBGrid1Amount", "Index", 3},
        {B + "\\Columns\\DBGrid1Amount", "ColIndex", 0},  {B + "\\Columns\\DBGrid1Amount", "RowIndex", 0},
        {B + "\\Columns\\DBGrid1Amount", "GroupIndex", -1}, {B + "\\Columns\\DBGrid1Amount", "Width", 60},
        {B + "\\Columns\\DBGrid1Amount", "Sorted", 0},    {B + "\\Columns\\DBGrid1Amount", "SortedOrder", -1},
        {B + "\\Columns\\DBGrid1Amount", "StoredRowIndex", 0}, {B + "\\Columns\\DBGrid1Kind", "ColIndex", 2},
    };
    for (const TValue& V : Values)
      EXPECT_EQ(Ini->ReadInteger(V.Section, V.Name, -99), V.Value) << V.Section << " " << V.Name;
    Ini.reset();
    F->Free();
  }
}

TEST_F(LayoutStoreTest, RegistryKeysAndAMissingKey) {
  auto* F = ReadForm(GridFormText(), 20);
  TTestGrid* G = GridOf(F);
  // A key that does not exist loads nothing and creates nothing, not even the store.
  const std::string Before = LayoutOf(G);
  G->LoadFromRegistry("Software\\Nothing\\Here");
  EXPECT_EQ(LayoutOf(G), Before);
  EXPECT_FALSE(std::filesystem::exists(zv::settings::RegistryStorePath()));

  // A trailing backslash is dropped.
  G->SaveToRegistry("Software\\Layouts\\Grid\\");
  auto R = MakeOwned<TRegIniFile>("");
  EXPECT_TRUE(R->OpenKey("\\Software\\Layouts\\Grid\\Band\\Band0", false));
  EXPECT_TRUE(R->OpenKey("\\Software\\Layouts\\Grid\\Columns\\DBGrid1Kind", false));
  EXPECT_EQ(R->ReadInteger("Software\\Layouts\\Grid\\Columns\\DBGrid1Kind", "Index", -1), 5);
  EXPECT_EQ(R->ReadInteger("Software\\Layouts\\Grid", "HeaderPanelRowCount", 0), 2);
  auto Keys = MakeOwned<TStringList>();
  R->OpenKey("\\Software\\Layouts", false);
  R->GetKeyNames(Keys.get());
  EXPECT_EQ(Keys->Count(), 1) << "no key with an empty name";
  R.reset();
  G->Columns(0)->SetWidth(90);
  G->LoadFromRegistry("Software\\Layouts\\Grid\\");
  EXPECT_EQ(G->Columns(0)->Width(), 60);
  EXPECT_EQ(LayoutOf(G), Before);
}
