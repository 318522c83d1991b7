// A grid's layout in an INI file and in the registry: the sections and values written, a save and a load
// into a second grid of the same form text, erasing before a save, values edited by hand, the automatic
// use when the form is loaded and freed, and failures of the store.

#include <sys/stat.h>

#include <filesystem>

#include "LayoutStoreFixture.h"
#include "platform/vcl/SettingsFiles.h"

namespace {

// Collects the section names in the order ReadSections lists them, so that comparing the result
// with an expected vector checks their order as well as which sections exist.
std::vector<std::string> SectionsOf(TIniFile& Ini) {
  auto Names = MakeOwned<TStringList>();
  Ini.ReadSections(Names.get());
  std::vector<std::string> Result;
  for (int I = 0; I < Names->Count(); ++I) Result.push_back(Names->Strings(I));
  return Result;
}

// The six columns of the form text, in their first order; the section names and the column lookups
// in these tests are built as "DBGrid1" plus one of these.
const char* const ColumnNames[] = {"Id", "Plain", "Name", "Amount", "Day", "Kind"};

// Lists the field names in the grid's present column order, each followed by a space, so an
// expected value such as "Id Day Name Amount Kind Plain " ends with a space.
std::string ColumnOrder(TCustomzvDBGrid* G) {
  std::string Order;
  for (int I = 0; I < G->ColumnCount(); ++I)
    Order += static_cast<TzvDBTreeListColumn*>(G->Columns(I))->FieldName() + " ";
  return Order;
}

// Every record's cell texts and stored values by column name, row by row.
std::string CellsByName(TCustomzvDBGrid* G) {
  std::string Cells;
  for (int R = 0; R < G->Count(); ++R) {
    auto* Node = static_cast<TzvDBGridNode*>(G->Items(R));
    for (const char* Name : ColumnNames) {
      // The index is looked up by name for each cell, so the string does not depend on the column
      // order: a load that moved a column but not its cells would change it.
      const int Index = G->FindColumnByName(std::string("DBGrid1") + Name)->GetIndex();
      TNodeVariantData Data;
      Node->GetNodeData(Index, Data);
      // Each cell gives its text and its stored value, or "-" when the node data carries no value
      // flag.
      Cells += Node->CellText(Index) + "=" + (Data.Flags & NodeDataValue ? Data.Value.AsString() : "-") + " ";
    }
    Cells += "\n";
  }
  return Cells;
}

}  // namespace

TEST_F(LayoutStoreTest, SectionsAndValueNamesInTheIniFile) {
  struct TCase {
    const char* SectionName;
    const char* Base;
  };
  // One case leaves the section name empty, so the base comes from the form and grid names; the
  // other gives a name with a trailing backslash, which is dropped from every section written.
  for (TCase Case : {TCase{"", "Form1_DBGrid1"}, TCase{"Saved\\Grid\\", "Saved\\Grid"}}) {
    SCOPED_TRACE(Case.Base);
    auto* F = ReadForm(GridFormText(), 20);
    TTestGrid* G = GridOf(F);
    G->SetIniSectionName(Case.SectionName);
    // The file is removed first so the sections read back are only those this save wrote.
    std::filesystem::remove(IniPath());
    G->SaveToIniFile("layout.ini");
    const std::string B = Case.Base;
    // The grid's own section comes first, then one section per band, then one per column in
    // ColumnNames order.
    std::vector<std::string> Expected = {B, B + "\\Band\\Band0", B + "\\Band\\Band1"};
    for (const char* Name : ColumnNames) Expected.push_back(B + "\\Columns\\DBGrid1" + Name);
    auto Ini = MakeOwned<TIniFile>(IniPath());
    EXPECT_EQ(SectionsOf(*Ini), Expected);
    struct TValue {
      std::string Section, Name;
      int Value;
    };
    // DefaultRowHeight and the band ID are taken from the grid itself because the test does not
    // fix them; every other value is the one the form text gives.
    const TValue Values[] = {
        {B, "ShowGroupPanel", 0},
        {B, "ShowGrid", 1},
        {B, "ShowSummaryFooter", 0},
        {B, "BandRowCount", 1},
        {B, "DefaultRowHeight", G->DefaultRowHeight()},
        {B, "HeaderPanelRowCount", 2},
        {B + "\\Band\\Band1", "ID", G->Bands()->Items(1)->ID()},
        {B + "\\Band\\Band1", "Width", 180},
        {B + "\\Band\\Band1", "Index", 1},
        {B + "\\Band\\Band1", "Visible", 1},
        {B + "\\Columns\\DBGrid1Amount", "BandIndex", 1},
        {B + "\\Columns\\DBGrid1Amount", "Index", 3},
        {B + "\\Columns\\DBGrid1Amount", "ColIndex", 0},
        {B + "\\Columns\\DBGrid1Amount", "RowIndex", 0},
        {B + "\\Columns\\DBGrid1Amount", "GroupIndex", -1},
        {B + "\\Columns\\DBGrid1Amount", "Width", 60},
        {B + "\\Columns\\DBGrid1Amount", "Sorted", 0},
        {B + "\\Columns\\DBGrid1Amount", "SortedOrder", -1},
        {B + "\\Columns\\DBGrid1Amount", "StoredRowIndex", 0},
        {B + "\\Columns\\DBGrid1Day", "ColIndex", 1},
    };
    // The default -99 matches none of the expected values, so a value that is missing fails the
    // check instead of passing by chance.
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
  // Loading from a key that does not exist must leave the layout as it was.
  G->LoadFromRegistry("Software\\Nothing\\Here");
  EXPECT_EQ(LayoutOf(G), Before);
  // A load from a missing key must not create the registry store file.
  EXPECT_FALSE(std::filesystem::exists(zv::settings::RegistryStorePath()));

  // A trailing backslash is dropped.
  G->SaveToRegistry("Software\\Layouts\\Grid\\");
  // OpenKey paths beginning with a backslash are taken from the root, so these checks do not
  // depend on whichever key is already open.
  auto R = MakeOwned<TRegIniFile>("");
  EXPECT_TRUE(R->OpenKey("\\Software\\Layouts\\Grid\\Band\\Band0", false));
  EXPECT_TRUE(R->OpenKey("\\Software\\Layouts\\Grid\\Columns\\DBGrid1Kind", false));
  // Kind is the last of six columns, so its stored Index is 5.
  EXPECT_EQ(R->ReadInteger("Software\\Layouts\\Grid\\Columns\\DBGrid1Kind", "Index", -1), 5);
  EXPECT_EQ(R->ReadInteger("Software\\Layouts\\Grid", "HeaderPanelRowCount", 0), 2);
  auto Keys = MakeOwned<TStringList>();
  R->OpenKey("\\Software\\Layouts", false);
  R->GetKeyNames(Keys.get());
  // Only the key Grid exists under Software\Layouts; keeping the trailing backslash would have
  // added a key with an empty name below it.
  EXPECT_EQ(Keys->Count(), 1) << "no key with an empty name";
  R.reset();
  // The width is changed only so the load has something to undo: the saved 60 replaces 90, and a
  // trailing backslash in the load path is accepted as it is in the save.
  G->Columns(0)->SetWidth(90);
  G->LoadFromRegistry("Software\\Layouts\\Grid\\");
  EXPECT_EQ(G->Columns(0)->Width(), 60);
  EXPECT_EQ(LayoutOf(G), Before);
}

namespace {

// The grid's bands, headers and group panel on the composed screen: everything above its rows.
std::vector<DWORD> HeaderPixels(TCustomzvDBGrid* G) {
  TzvTreeListDrawInfo D;
  // Only RowsRect.Top is kept: the top of the rows is the bottom of the bands, headers and group
  // panel. The draw info is freed as soon as it has been read.
  G->CalcDrawInfo(D);
  const int Bottom = D.RowsRect.Top;
  G->FreeDrawInfo(D);
  auto Screen = THeadless::Screenshot();
  // The client origin is mapped to screen coordinates so the grid's own pixels are read from the
  // whole composed screen.
  TPoint Origin = G->ClientToScreen({0, 0});
  std::vector<DWORD> Pixels;
  for (int Y = 0; Y < Bottom; ++Y)
    for (int X = 0; X < G->ClientWidth(); ++X) Pixels.push_back(Screen->Pixel(Origin.X + X, Origin.Y + Y));
  return Pixels;
}

}  // namespace

TEST_F(LayoutStoreTest, WhatTheUserChangedSurvivesASaveAndALoad) {
  using TChange = std::function<void(TTestGrid*)>;
  struct TCase {
    const char* Name;
    TChange Change;
  };
  // Gives the point one pixel inside the right edge, halfway down, where a header or band edge can
  // be dragged; for a rect {0, 0, 60, 20} that is (59, 10).
  auto Edge = [](const TRect& R) { return TPoint{R.Right - 1, (R.Top + R.Bottom) / 2}; };
  auto Plus = [](TPoint P, int DX, int DY = 0) { return TPoint{P.X + DX, P.Y + DY}; };
  const TCase Cases[] = {
      {"a column widened at its header's edge",
       [&](TTestGrid* G) {
         TPoint P = Edge(HeaderRect(G, "DBGrid1Plain"));
         Drag(G, P, Plus(P, 30));
       }},
      {"a band widened at its edge, its columns with it",
       [&](TTestGrid* G) {
         TPoint P = Edge(BandRect(G, 0));
         Drag(G, P, Plus(P, 40));
       }},
      {"a header moved into the other band",
       [&](TTestGrid* G) {
         TRect To = HeaderRect(G, "DBGrid1Day");
         Drag(G, Middle(HeaderRect(G, "DBGrid1Id")), {To.Right - 5, (To.Top + To.Bottom) / 2});
       }},
      {"a header moved into the second row",
       [&](TTestGrid* G) {
         TRect To = HeaderRect(G, "DBGrid1Kind");
         Drag(G, Middle(HeaderRect(G, "DBGrid1Amount")), {To.Right - 5, (To.Top + To.Bottom) / 2});
       }},
      {"a header dragged off the panel and hidden",
       [&](TTestGrid* G) {
         TPoint From = Middle(HeaderRect(G, "DBGrid1Name"));
         // A drag 120 pixels straight down leaves the header panel, which hides the column.
         Drag(G, From, Plus(From, 0, 120));
       }},
      {"a band moved",
       [&](TTestGrid* G) {
         TRect To = BandRect(G, 1);
         // The drop point is 10 pixels inside the right end of the second band, so band 0 lands
         // after it.
         Drag(G, Middle(BandRect(G, 0)), {To.Right - 10, (To.Top + To.Bottom) / 2});
       }},
      {"sort marks by a click, a Shift+click and a click again",
       [&](TTestGrid* G) {
         Click(G, Middle(HeaderRect(G, "DBGrid1Day")));
         Click(G, Middle(HeaderRect(G, "DBGrid1Plain")), THeadless::Shift);
         Click(G, Middle(HeaderRect(G, "DBGrid1Day")), THeadless::Shift);
       }},
      {"the group panel and the footer switched on",
       [&](TTestGrid* G) {
         G->SetShowGroupPanel(true);
         G->SetShowSummaryFooter(true);
       }},
  };
  // Two forms read from one text get distinct names; one section name serves both grids.
  const std::string Text = GridFormText("Form1", "DBGrid1", "    IniSectionName = 'Layout'\n");
  // Every case runs once through an INI file and once through the registry, each with fresh forms.
  for (bool Registry : {false, true}) {
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Registry ? "registry: " : "INI file: ") + Case.Name);
      auto* Mine = ReadForm(Text, 20);
      TTestGrid* Before = GridOf(Mine);
      const std::string Fresh = LayoutOf(Before);
      Case.Change(Before);
      const std::string Changed = LayoutOf(Before);
      // Guards each case: a change that left the layout as it was would make the later match prove
      // nothing.
      EXPECT_NE(Changed, Fresh) << "the change did nothing";
      if (Registry)
        Before->SaveToRegistry("Software\\Test\\Grid");
      else
        Before->SaveToIniFile("layout.ini");

      auto* Again = ReadForm(Text, 500, false);
      TTestGrid* After = GridOf(Again);
      int Reloads = 0;
      // Counts group list reloads; none of these cases groups, so a load that reloaded the groups
      // would fail.
      After->OnReloadGroupList = [&](TObject*) { ++Reloads; };
      // Hooks is emptied after reading the form so that what it holds afterwards comes from the
      // load alone; an empty list means the records were not read again.
      After->Hooks.clear();
      if (Registry)
        After->LoadFromRegistry("Software\\Test\\Grid");
      else
        After->LoadFromIniFile("layout.ini");
      Pump();
      EXPECT_EQ(LayoutOf(After), Changed);
      EXPECT_EQ(Reloads, 0) << "the grouping did not change";
      EXPECT_EQ(After->Hooks, std::vector<std::string>{}) << "nor are the records read again";
      // The headers are compared by their pixels as well as by LayoutOf, which catches a layout
      // that matches but is drawn differently.
      std::vector<DWORD> Shown = HeaderPixels(Before);
      ASSERT_FALSE(Shown.empty());
      EXPECT_TRUE(HeaderPixels(After) == Shown) << "the headers look different";
      Mine->Free();
      Again->Free();
      Loose = nullptr;
    }
  }
}

TEST_F(LayoutStoreTest, ASaveIntoAnIniFileErasesItsOwnSectionsAndNoOthers) {
  // DBGrid10's sections begin with DBGrid1's name, and a hand-written section differs in case only.
  auto* Ten = ReadForm(GridFormText("Form2", "DBGrid10", "    IniSectionName = 'Form1_DBGrid10'\n"), 500, false);
  GridOf(Ten, "DBGrid10")->FindColumnByName("DBGrid10Day")->SetWidth(95);
  GridOf(Ten, "DBGrid10")->SaveToIniFile("layout.ini");
  {
    auto Ini = MakeOwned<TIniFile>("layout.ini");
    // The name differs from the grid's section only in case, and the test expects the save to
    // erase it like its own.
    Ini->WriteInteger("form1_dbgrid1\\columns\\old", "Width", 50);
    Ini->WriteInteger("Form1_DBGrid1\\Elsewhere", "Kept", 0);
    // This section shares the prefix but is not below the grid's section (no backslash follows),
    // so it must survive.
    Ini->WriteInteger("Form1_DBGrid1 Other", "Kept", 0);
    Ini->UpdateFile();
  }
  auto* F = ReadForm(GridFormText(), 20);
  TTestGrid* G = GridOf(F);
  G->SaveToIniFile("layout.ini");
  // The second save after freeing a column checks that its old section is erased, not left from
  // the first save.
  G->FindColumnByName("DBGrid1Name")->Free();
  G->SaveToIniFile("layout.ini");

  auto Ini = MakeOwned<TIniFile>("layout.ini");
  std::vector<std::string> Sections = SectionsOf(*Ini);
  Ini.reset();
  auto Has = [&](const std::string& S) { return std::find(Sections.begin(), Sections.end(), S) != Sections.end(); };
  EXPECT_FALSE(Has("form1_dbgrid1\\columns\\old"));
  EXPECT_FALSE(Has("Form1_DBGrid1\\Elsewhere")) << "below the grid's section: its own";
  EXPECT_TRUE(Has("Form1_DBGrid1 Other"));
  EXPECT_FALSE(Has("Form1_DBGrid1\\Columns\\DBGrid1Name")) << "the deleted column leaves nothing behind";
  EXPECT_TRUE(Has("Form1_DBGrid1\\Columns\\DBGrid1Plain"));
  EXPECT_TRUE(Has("Form1_DBGrid10\\Columns\\DBGrid10Day"));

  // Both grids load back.
  const std::string Saved = LayoutOf(G);
  F->Free();
  Ten->Free();
  Loose = nullptr;
  auto* TenAgain = ReadForm(GridFormText("Form2", "DBGrid10", "    IniSectionName = 'Form1_DBGrid10'\n"), 500, false);
  GridOf(TenAgain, "DBGrid10")->LoadFromIniFile("layout.ini");
  EXPECT_EQ(GridOf(TenAgain, "DBGrid10")->FindColumnByName("DBGrid10Day")->Width(), 95);
  auto* Again = ReadForm(GridFormText(), 20);
  // The reloaded form also loses Name and widens Kind to 120, so the load has to restore Kind's
  // width and cope with Name's section being absent for the layouts to match.
  GridOf(Again)->FindColumnByName("DBGrid1Name")->Free();
  GridOf(Again)->FindColumnByName("DBGrid1Kind")->SetWidth(120);
  GridOf(Again)->LoadFromIniFile("layout.ini");
  EXPECT_EQ(LayoutOf(GridOf(Again)), Saved);
}

namespace {

// Replaces the value Name of Section in an INI text, or removes its line when Value is null.
std::string EditIni(const std::string& Text, const std::string& Section, const std::string& Name, const char* Value) {
  // Expects lines written as Name=Value with no spaces; when the section or the value is not
  // found, the text comes back unchanged.
  size_t Start = Text.find("[" + Section + "]\n");
  size_t At = Text.find("\n" + Name + "=", Start);
  if (Start == std::string::npos || At == std::string::npos) return Text;
  size_t End = Text.find('\n', At + 1);
  // For "[S]\nW=60\nX=1\n" with Name W and Value "90", At is 3 and End is 8, giving
  // "[S]\nW=90\nX=1\n"; a null Value gives "[S]\nX=1\n".
  return Text.substr(0, At + 1) + (Value ? Name + "=" + Value + "\n" : "") + Text.substr(End + 1);
}

void WriteFile(const std::string& Path, const std::string& Text) {
  // Binary mode writes the text byte for byte, with no newline translation that would change what
  // IniText later compares.
  FILE* F = std::fopen(Path.c_str(), "wb");
  std::fwrite(Text.data(), 1, Text.size(), F);
  std::fclose(F);
}

}  // namespace

TEST_F(LayoutStoreTest, HandEditedValuesOutsideWhatThePropertyAcceptsAreIgnored) {
  auto* F = ReadForm(GridFormText(), 20);
  TTestGrid* G = GridOf(F);
  G->SaveToIniFile("layout.ini");
  // Every case edits this saved text, so each load meets just one bad value.
  const std::string Saved = IniText(), Before = LayoutOf(G);
  const std::string B = "Form1_DBGrid1", Band = B + "\\Band\\Band0", Id = B + "\\Columns\\DBGrid1Id";
  // Each value would change the grid if it were taken (clamped or cast) rather than ignored.
  struct TCase {
    std::string Section;
    const char* Name;
    std::vector<const char*> Values;
  };
  // Each value is out of range, of the wrong kind or unreadable for its property; any of them, if
  // clamped or converted, would make LayoutOf differ.
  const TCase Cases[] = {
      {B, "BandRowCount", {"0", "6", "two"}},
      {B, "DefaultRowHeight", {"0", "32768", "-17", "17px"}},
      {B, "HeaderPanelRowCount", {"0", "-2", "6", "x"}},
      {B, "ShowGrid", {"yes"}},
      {Band, "Width", {"-1", "32768", "wide"}},
      {Band, "ID", {"99", "-1", "one"}},
      {Band, "Visible", {"no"}},
      {Id, "BandIndex", {"-1", "2", "b"}},
      {Id, "RowIndex", {"-1", "5", "r"}},
      {Id, "StoredRowIndex", {"-1", "5", "2147483648"}},
      {Id, "Width", {"19", "32768", "6O"}},
      {Id, "Sorted", {"-1", "3", "csUp"}},
      {Id, "SortedOrder", {"-2"}},
      {Id, "GroupIndex", {"-2", "g"}},
      {Id, "Visible", {""}},
      {Id, "Index", {"first"}},
  };
  for (const TCase& Case : Cases)
    for (const char* Value : Case.Values) {
      SCOPED_TRACE(Case.Section + " " + Case.Name + "=" + Value);
      WriteFile(IniPath(), EditIni(Saved, Case.Section, Case.Name, Value));
      // Proves that EditIni found the section and value; otherwise the file would be the saved one
      // and the case would pass without testing anything.
      ASSERT_NE(IniText(), Saved);
      EXPECT_NO_THROW(G->LoadFromIniFile("layout.ini"));
      EXPECT_EQ(LayoutOf(G), Before);
    }

  // A section holding one value: everything missing keeps its present value.
  WriteFile(IniPath(), "[" + Id + "]\nWidth=90\n");
  G->LoadFromIniFile("layout.ini");
  EXPECT_EQ(G->FindColumnByName("DBGrid1Id")->Width(), 90);
  // Putting the width back to 60 must restore the whole layout, which proves the load changed
  // nothing else.
  G->FindColumnByName("DBGrid1Id")->SetWidth(60);
  EXPECT_EQ(LayoutOf(G), Before);
  // A band section naming no band is skipped, whatever else it says.
  WriteFile(IniPath(), "[" + Band + "]\nID=99\nWidth=300\nVisible=0\nIndex=1\n");
  G->LoadFromIniFile("layout.ini");
  EXPECT_EQ(LayoutOf(G), Before);
}

TEST_F(LayoutStoreTest, IndexOnlyOrdersTiesKeepingThePresentOrder) {
  auto* F = ReadForm(GridFormText(), 20);
  TTestGrid* G = GridOf(F);
  G->SaveToIniFile("layout.ini");
  std::string Text = IniText();
  // Sorting by Index with ties kept in the present order gives Id(-5), Day(-5), Name(3),
  // Amount(3), Kind(7), Plain(1000000); the values out of range are still only used for ordering.
  const std::pair<const char*, const char*> Indexes[] = {{"Id", "-5"},    {"Plain", "1000000"}, {"Name", "3"},
                                                         {"Amount", "3"}, {"Day", "-5"},        {"Kind", "7"}};
  for (auto [Column, Index] : Indexes)
    Text = EditIni(Text, std::string("Form1_DBGrid1\\Columns\\DBGrid1") + Column, "Index", Index);
  // The extreme Index values put Band1 first, and the test expects Band1's caption to be "Two".
  Text = EditIni(Text, "Form1_DBGrid1\\Band\\Band0", "Index", "2147483647");
  Text = EditIni(Text, "Form1_DBGrid1\\Band\\Band1", "Index", "-2147483648");
  WriteFile(IniPath(), Text);
  G->LoadFromIniFile("layout.ini");
  EXPECT_EQ(ColumnOrder(G), "Id Day Name Amount Kind Plain ");
  EXPECT_EQ(G->Bands()->Items(0)->Caption(), "Two");
}

namespace {

// A grid that counts the passes that carry every node's cells along with a moved column.
class TMoveCountingGrid : public TTestGrid {
  ZV_CLASS(TMoveCountingGrid, TTestGrid)
  using TTestGrid::TTestGrid;
  int CellMoves = 0;
  // Counts one pass for each call and then lets the base class move every node's cells.
  void MoveNodeTexts(int FromIndex, int ToIndex) override {
    ++CellMoves;
    TTestGrid::MoveNodeTexts(FromIndex, ToIndex);
  }
};

}  // namespace

TEST_F(LayoutStoreTest, ALoadMovesOnlyTheColumnsOutOfPlaceAndTheCellsGoWithThem) {
  // Registering the class lets the form text name TMoveCountingGrid as the grid's class.
  RegisterClass(TMoveCountingGrid::StaticClass());
  struct TCase {
    const char* Name;
    // Moves run in order on the source, so later moves see earlier ones: "two columns" turns Id
    // Plain Name Amount Day Kind into Id Plain Amount Day Kind Name, then into Plain Amount Id Day
    // Kind Name, and the load needs two passes.
    std::vector<std::pair<const char*, int>> Moves;  // column, index, made one after the other
    int Passes;
  };
  const TCase Cases[] = {
      {"unchanged", {}, 0},
      {"the first column to the end", {{"Id", 5}}, 1},
      {"the last column to the front", {{"Kind", 0}}, 1},
      {"two columns", {{"Name", 5}, {"Id", 2}}, 2},
      {"reversed", {{"Kind", 0}, {"Day", 1}, {"Amount", 2}, {"Name", 3}, {"Plain", 4}}, 5},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Extra = "    IniSectionName = 'Layout'\n";
    auto* Mine = ReadForm(GridFormText("Form1", "DBGrid1", Extra), 20);
    TTestGrid* Source = GridOf(Mine);
    for (auto [Column, Index] : Case.Moves) Source->FindColumnByName(std::string("DBGrid1") + Column)->SetIndex(Index);
    Source->SaveToIniFile("layout.ini");
    auto* F = ReadForm(GridFormText("Form1", "DBGrid1", Extra, "TMoveCountingGrid"), 500);
    auto* G = static_cast<TMoveCountingGrid*>(GridOf(F));
    ASSERT_EQ(G->Count(), 6);
    const std::string Cells = CellsByName(G);
    // The counter is reset after the form is read, so only the load's moves are counted.
    G->CellMoves = 0;
    G->LoadFromIniFile("layout.ini");
    EXPECT_EQ(G->CellMoves, Case.Passes);
    EXPECT_EQ(ColumnOrder(G), ColumnOrder(Source));
    // Cells compared by column name must be unchanged: each moved column took its texts and values
    // with it.
    EXPECT_EQ(CellsByName(G), Cells) << "each cell stays with its column";
    Mine->Free();
    F->Free();
  }
}

TEST_F(LayoutStoreTest, TheFormLoadsTheLayoutAndTheGridSavesItWhenFreed) {
  // The Options set is left open; each case appends its store options and closes the bracket.
  const std::string Options = "    Options = [egoColumnSizing, egoColumnMoving, egoLoadAllRecords, egoExtCustomizing";
  struct TCase {
    const char* Name;
    std::string Extra;
    bool Designing;
    bool Ini, Registry;  // where the layout is expected
  };
  const TCase Cases[] = {
      {"INI file", Options + ", egoStoreToIniFile]\n    IniFileName = 'auto.ini'\n", false, true, false},
      {"INI file without a name", Options + ", egoStoreToIniFile]\n", false, false, false},
      {"a name without the option", Options + "]\n    IniFileName = 'auto.ini'\n", false, false, false},
      {"registry", Options + ", egoStoreToRegistry]\n    RegistryPath = 'Software\\Auto'\n", false, false, true},
      {"registry without a path", Options + ", egoStoreToRegistry]\n", false, false, false},
      {"a path without the option", Options + "]\n    RegistryPath = 'Software\\Auto'\n", false, false, false},
      {"both while designing",
       Options + ", egoStoreToIniFile, egoStoreToRegistry]\n    IniFileName = 'auto.ini'\n"
                 "    RegistryPath = 'Software\\Auto'\n",
       true, false, false},
  };
  auto Read = [&](const std::string& Extra, bool Designing) {
    auto* F = New<TTestGridForm>(Application);
    // Designing is set before the component is read, so the designing state is already in place
    // when the form text is read.
    F->SetDesigning(Designing);
    ReadComponent(GridFormText("Form1", "DBGrid1", Extra), F);
    F->Show();
    Pump();
    return F;
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Both stores are removed before each case so that a layout found afterwards can only come
    // from this case's free.
    std::filesystem::remove(IniPath("auto.ini"));
    std::filesystem::remove(zv::settings::RegistryStorePath());
    auto* F = Read(Case.Extra, Case.Designing);
    // The layout is changed after the form is shown, so only a save made when the form is freed
    // can carry it into the next read.
    GridOf(F)->FindColumnByName("DBGrid1Plain")->SetWidth(97);
    GridOf(F)->FindColumnByName("DBGrid1Id")->SetIndex(5);
    const std::string Left = LayoutOf(GridOf(F));
    F->Free();
    EXPECT_EQ(std::filesystem::exists(IniPath("auto.ini")), Case.Ini);
    EXPECT_EQ(RegistryText().find("Software\\Auto\\Columns\\DBGrid1Plain") != std::string::npos, Case.Registry);
    auto* Again = Read(Case.Extra, Case.Designing);
    // Reading the form again reproduces the changed layout exactly in the cases where a store was
    // written.
    EXPECT_EQ(LayoutOf(GridOf(Again)) == Left, Case.Ini || Case.Registry) << LayoutOf(GridOf(Again));
    Again->Free();
  }

  // With both, the registry is read first and the INI file last.
  auto* F = Read("", false);
  GridOf(F)->SetIniFileName("auto.ini");
  GridOf(F)->FindColumnByName("DBGrid1Plain")->SetWidth(80);
  // The registry gets width 80 and the INI file 90; reading with both options and ending on 90
  // shows the INI file is loaded after the registry.
  GridOf(F)->SaveToRegistry("Software\\Auto");
  GridOf(F)->FindColumnByName("DBGrid1Plain")->SetWidth(90);
  GridOf(F)->SaveToIniFile("auto.ini");
  F->Free();
  auto* Both = Read(Options +
                        ", egoStoreToIniFile, egoStoreToRegistry]\n    IniFileName = 'auto.ini'\n"
                        "    RegistryPath = 'Software\\Auto'\n",
                    false);
  EXPECT_EQ(GridOf(Both)->FindColumnByName("DBGrid1Plain")->Width(), 90);
  Both->Free();
}

namespace {

// A grid whose column changes can be made to fail, to break a load in the middle.
class TFailingGrid : public TTestGrid {
  ZV_CLASS(TFailingGrid, TTestGrid)
  using TCustomzvTreeListControl::NormalizeLockCount;
  using TTestGrid::TTestGrid;
  int FailAt = 0;  // the call that raises; 0: none
  int Calls = 0;
  bool FailedUnderLock = false;
  int Normalising = 0;  // changes made without the normalise lock
  // Counts every column change; the FailAt-th one raises, after noting whether the normalise lock
  // was held at that moment.
  void ColumnChanged(TzvTreeListColumn* Column) override {
    if (NormalizeLockCount() == 0) ++Normalising;
    if (++Calls == FailAt) {
      FailedUnderLock = FailedUnderLock || NormalizeLockCount() > 0;
      throw Exception("column change failed");
    }
    TTestGrid::ColumnChanged(Column);
  }
};

}  // namespace

TEST_F(LayoutStoreTest, ALoadFailingAnywhereLeavesEveryBracketAndTheLockClosed) {
  RegisterClass(TFailingGrid::StaticClass());
  auto* Mine = ReadForm(GridFormText(), 20);
  TTestGrid* Source = GridOf(Mine);
  // A layout that changes every kind of value, so that the load makes many column changes.
  Source->FindColumnByName("DBGrid1Id")->SetWidth(70);
  Source->FindColumnByName("DBGrid1Name")->SetVisible(false);
  Source->FindColumnByName("DBGrid1Day")->SetSorted(csDown);
  Source->FindColumnByName("DBGrid1Kind")->SetBandIndex(0);
  Source->FindColumnByName("DBGrid1Amount")->SetRowIndex(1);
  Source->FindColumnByName("DBGrid1Plain")->SetIndex(4);
  Source->Bands()->Items(1)->SetIndex(0);
  Source->SaveToIniFile("layout.ini");
  const std::string Saved = LayoutOf(Source);
  Mine->Free();

  // Each try starts from the form as read, as a failed load leaves what it applied so far.
  int Failures = 0;
  bool UnderLock = false;
  // Try At fails the load on its At-th column change; once a load ends without failing, every
  // point has been tried and the loop stops.
  for (int At = 1; At < 200; ++At) {
    SCOPED_TRACE(At);
    auto* F = ReadForm(GridFormText("Form1", "DBGrid1", "", "TFailingGrid"), 20);
    auto* G = static_cast<TFailingGrid*>(GridOf(F));
    G->FailAt = At;
    G->Calls = 0;
    bool Failed = false;
    try {
      G->LoadFromIniFile("layout.ini");
    } catch (const Exception& E) {
      Failed = true;
      EXPECT_EQ(E.Message(), "column change failed");
    }
    // Whatever point the failure hit, the lock, the group update count, the sort update and the
    // normalise lock must all be closed again.
    EXPECT_EQ(G->LockCount(), 0);
    EXPECT_EQ(G->GroupUpdateCount(), 0);
    EXPECT_FALSE(G->IsSortUpdating());
    EXPECT_EQ(G->NormalizeLockCount(), 0);
    UnderLock = UnderLock || G->FailedUnderLock;
    // Nothing is left half done that a whole load does not mend.
    G->FailAt = 0;
    // A load with no failure afterwards must still reach the saved layout from whatever the failed
    // one left.
    G->LoadFromIniFile("layout.ini");
    EXPECT_EQ(LayoutOf(G), Saved);
    F->Free();
    if (!Failed) break;
    ++Failures;
  }
  // At least five distinct failure points must have been tried, or the loop would prove little.
  EXPECT_GE(Failures, 5);
  EXPECT_TRUE(UnderLock) << "a failure inside the second pass was tried";

  // A whole load settles the header rows once, however many columns change.
  auto* F = ReadForm(GridFormText("Form1", "DBGrid1", "", "TFailingGrid"), 20);
  auto* G = static_cast<TFailingGrid*>(GridOf(F));
  G->Normalising = G->Calls = 0;
  G->LoadFromIniFile("layout.ini");
  // Exactly one column change happens outside the normalise lock, so the header rows are settled
  // once for the whole load.
  EXPECT_EQ(G->Normalising, 1);
  EXPECT_GT(G->Calls, 0);
}

TEST_F(LayoutStoreTest, AFailedSaveReachesTheCallerOrOnceTheApplication) {
  // A file named blocker stands where a folder is needed, so both the INI file and the registry
  // store under it cannot be written.
  WriteFile(Folder + "/blocker", "a file where a folder should be");
  const std::string Ini = Folder + "/blocker/layout.ini";
  auto* F = ReadForm(GridFormText(), 20);
  TTestGrid* G = GridOf(F);
  try {
    G->SaveToIniFile(Ini);
    ADD_FAILURE() << "saved into a file's place";
  } catch (const EIniFileException& E) {
    EXPECT_NE(E.Message().find(Ini), std::string::npos) << E.Message();
  }
  // Moving the settings folder below the file makes the registry store path unwritable as well.
  zv::settings::SetSettingsFolder(Folder + "/blocker/settings");
  const std::string Store = zv::settings::RegistryStorePath();
  try {
    G->SaveToRegistry("Software\\Grid");
    ADD_FAILURE() << "saved into a file's place";
  } catch (const ERegistryException& E) {
    EXPECT_NE(E.Message().find(Store), std::string::npos) << E.Message();
  }

  // From the destructor: both saves fail; the first failure alone reaches the handler and the grid goes.
  std::vector<std::string> Handled;
  // Collects what reaches the application handler, which must name the grid as the sender.
  Application->OnException = [&](TObject* Sender, Exception& E) {
    EXPECT_EQ(Sender, G);
    Handled.push_back(E.Message());
  };
  G->SetRegistryPath("Software\\Grid");
  G->SetIniFileName(Ini);
  // With both options set and the name and path pointing into the blocked folder, freeing the form
  // makes the grid's own saves fail.
  G->SetOptions(G->Options() + TzvDBGridOptions{egoStoreToIniFile, egoStoreToRegistry});
  const size_t Grids = TCustomzvDBGrid::GridList().size();
  F->Free();
  // The grid leaves the grid list even though its saves failed.
  EXPECT_EQ(TCustomzvDBGrid::GridList().size(), Grids - 1);
  ASSERT_EQ(Handled.size(), 1u);
  // The only message handled names the registry store, so the registry is saved before the INI
  // file and the second failure never reaches the handler.
  EXPECT_NE(Handled[0].find(Store), std::string::npos) << "the registry is saved first: " << Handled[0];
  Application->OnException = nullptr;
}

TEST_F(LayoutStoreTest, AColumnDraggedIntoTheGroupPanelIsGroupedAgainWithOneReload) {
  const std::string Text =
      GridFormText("Form1", "DBGrid1", "    IniSectionName = 'Layout'\n    ShowGroupPanel = True\n");
  for (bool Registry : {false, true}) {
    SCOPED_TRACE(Registry ? "registry" : "INI file");
    auto* Mine = ReadForm(Text, 20);
    TTestGrid* Before = GridOf(Mine);
    const TRect Bands = BandRect(Before, 0);
    // The drop point below is half the bands' top, so it needs the group panel to stand clearly
    // above the bands.
    ASSERT_GT(Bands.Top, 12) << "the group panel stands above the bands";
    // Dropping at x 30, halfway down to the bands, lands the header in the group panel and groups
    // by Kind.
    Drag(Before, Middle(HeaderRect(Before, "DBGrid1Kind")), {30, Bands.Top / 2});
    ASSERT_EQ(Before->GroupColumnCount(), 1) << "the header dragged into the group panel groups";
    ASSERT_EQ(Before->GroupColumns(0)->Name(), "DBGrid1Kind");
    const std::string Changed = LayoutOf(Before);
    if (Registry)
      Before->SaveToRegistry("Software\\Grouped");
    else
      Before->SaveToIniFile("layout.ini");

    auto* Again = ReadForm(Text, 500, false);
    TTestGrid* After = GridOf(Again);
    int Reloads = 0;
    After->OnReloadGroupList = [&](TObject*) { ++Reloads; };
    if (Registry)
      After->LoadFromRegistry("Software\\Grouped");
    else
      After->LoadFromIniFile("layout.ini");
    Pump();
    // Exactly one group list reload: the load groups again, and does it once.
    EXPECT_EQ(Reloads, 1);
    EXPECT_EQ(LayoutOf(After), Changed);
    ASSERT_EQ(After->GroupColumnCount(), 1);
    EXPECT_EQ(After->GroupColumns(0)->Name(), "DBGrid1Kind");
    // The same number of top-level nodes means the same group rows.
    EXPECT_EQ(After->Count(), Before->Count()) << "the same group rows";
    EXPECT_TRUE(HeaderPixels(After) == HeaderPixels(Before)) << "the group panels and headers look different";
    Mine->Free();
    Again->Free();
    Loose = nullptr;
  }
}

// A grid storing its layout, grouped, sorted and sized by the user, comes back so when its form is made again
// from the same text: the layout is loaded while the form is read, before the columns have finished loading.
TEST_F(LayoutStoreTest, AFormMadeAgainShowsTheGridGroupedSortedAndSizedAsTheUserLeftIt) {
  // Two groups of three records.
  for (Data->First(); !Data->Eof(); Data->Next()) {
    Data->Edit();
    // Id modulo 2 splits the six records into two groups of three.
    Data->FieldByName("Kind")->SetAsInteger(Data->FieldByName("Id")->AsInteger() % 2);
    Data->Post();
  }
  Data->First();
  const std::string Options =
      "    ShowGroupPanel = True\n"
      "    Options = [egoColumnSizing, egoColumnMoving, egoLoadAllRecords, egoExtCustomizing";
  // Writes each group's record keys in the order shown, with "| " closing each group.
  auto Groups = [](TCustomzvDBGrid* G) {
    std::string Text;
    for (int I = 0; I < G->Count(); ++I) {
      for (int J = 0; J < G->Items(I)->Count(); ++J)
        Text += static_cast<TzvDBGridNode*>(G->Items(I)->Items(J))->Key().AsString() + " ";
      Text += "| ";
    }
    return Text;
  };
  for (bool Registry : {false, true}) {
    SCOPED_TRACE(Registry ? "registry" : "INI file");
    std::filesystem::remove(IniPath("auto.ini"));
    std::filesystem::remove(zv::settings::RegistryStorePath());
    const std::string Text = GridFormText(
        "Form1", "DBGrid1",
        Options + (Registry ? ", egoStoreToRegistry]\n    RegistryPath = 'Software\\Auto'\n"
                            : ", egoStoreToIniFile]\n    IniFileName = 'auto.ini'\n"));
    // The store options are in the form text, so freeing this form saves the layout and reading
    // the same text again loads it.
    auto* Mine = ReadForm(Text, 20, false);
    TTestGrid* Before = GridOf(Mine);
    Drag(Before, Middle(HeaderRect(Before, "DBGrid1Kind")), {30, BandRect(Before, 0).Top / 2});
    ASSERT_EQ(Before->GroupColumnCount(), 1);
    Click(Before, Middle(HeaderRect(Before, "DBGrid1Plain")));
    // The first click sorts the column; the second must leave it sorted descending, as asserted
    // below.
    Click(Before, Middle(HeaderRect(Before, "DBGrid1Plain")));
    ASSERT_EQ(Before->FindColumnByName("DBGrid1Plain")->Sorted(), csDown);
    const TRect Edge = HeaderRect(Before, "DBGrid1Amount");
    // Drags Amount's right edge 25 pixels to the right, so its width must differ from the 60 of
    // the form text.
    Drag(Before, {Edge.Right - 1, (Edge.Top + Edge.Bottom) / 2}, {Edge.Right + 24, (Edge.Top + Edge.Bottom) / 2});
    ASSERT_NE(Before->FindColumnByName("DBGrid1Amount")->Width(), 60);
    Pump();
    const std::string Left = LayoutOf(Before);
    const std::string LeftGroups = Groups(Before);
    const std::vector<DWORD> Shown = HeaderPixels(Before);
    // Freeing the form writes the layout to the chosen store.
    Mine->Free();
    Loose = nullptr;

    // The layout is loaded while this form is read, with no load called by the test.
    auto* Again = ReadForm(Text, 20, false);
    TTestGrid* After = GridOf(Again);
    EXPECT_EQ(LayoutOf(After), Left);
    ASSERT_EQ(After->GroupColumnCount(), 1);
    EXPECT_EQ(After->GroupColumns(0)->Name(), "DBGrid1Kind");
    EXPECT_EQ(Groups(After), LeftGroups);
    EXPECT_TRUE(HeaderPixels(After) == Shown) << "the group panel and the headers look different";
    Again->Free();
    Loose = nullptr;
  }
}

// Grouping by a drag leaves the group column out of the sorted-column list; a load that groups does the
// same, so the records below each group keep the order the user's grid shows (here the reverse of their
// keys' order) instead of being sorted again by the value they share.
TEST_F(LayoutStoreTest, ALoadThatGroupsKeepsTheRecordsInTheOrderTheUsersGridShows) {
  for (Data->First(); !Data->Eof(); Data->Next()) {
    const int Id = Data->FieldByName("Id")->AsInteger();
    Data->Edit();
    // Keys become 7 - Id while Kind follows the old Id, so within each group the record order runs
    // against the keys: old Ids 2, 4, 6 become keys 5, 3, 1 in Kind 0.
    Data->FieldByName("Id")->SetAsInteger(7 - Id);
    Data->FieldByName("Kind")->SetAsInteger(Id % 2);
    Data->Post();
  }
  Data->First();
  const std::string Text =
      GridFormText("Form1", "DBGrid1", "    IniSectionName = 'Layout'\n    ShowGroupPanel = True\n");
  auto* Mine = ReadForm(Text, 20);
  TTestGrid* Before = GridOf(Mine);
  Drag(Before, Middle(HeaderRect(Before, "DBGrid1Kind")), {30, BandRect(Before, 0).Top / 2});
  ASSERT_EQ(Before->GroupColumnCount(), 1);
  Before->SaveToIniFile("layout.ini");
  auto RecordKeys = [](TCustomzvDBGrid* G) {
    std::string Keys;
    for (int I = 0; I < G->Count(); ++I) {
      for (int J = 0; J < G->Items(I)->Count(); ++J)
        Keys += static_cast<TzvDBGridNode*>(G->Items(I)->Items(J))->Key().AsString() + " ";
      Keys += "| ";
    }
    return Keys;
  };
  // Each group shows its records in record order, not sorted by key, so a load that sorted them
  // again would change this string.
  ASSERT_EQ(RecordKeys(Before), "5 3 1 | 6 4 2 | ");

  auto* Again = ReadForm(Text, 500, false);
  TTestGrid* After = GridOf(Again);
  After->LoadFromIniFile("layout.ini");
  Pump();
  // An equal sorted-column count shows the load, like the drag, kept the group column out of the
  // sorted list.
  EXPECT_EQ(After->GetSortedColumnCount(), Before->GetSortedColumnCount());
  EXPECT_EQ(RecordKeys(After), RecordKeys(Before));
}

TEST_F(LayoutStoreTest, AnAutomaticHeaderPanelHeightIsStoredAsMinusOneAndFollowsTheWantedRows) {
  const std::string Text =
      GridFormText("Form1", "DBGrid1",
                   "    OptionsEx = [egoBandSizing, egoBandMoving, egoHeaderButtonClicking, egoAutoSort, egoMultiSort, "
                   "egoAutoHeaderPanelHeight]\n");
  auto* F = ReadForm(Text, 20);
  TTestGrid* G = GridOf(F);
  ASSERT_TRUE(G->IsAutoHeaderPanelHeight());
  // The automatic height starts at two header rows.
  ASSERT_EQ(G->HeaderPanelRowCount(), 2);
  G->SaveToIniFile("two.ini");
  // A third header row, asked for by one column.
  G->SetHeaderPanelMaxRowCount(5);
  G->FindColumnByName("DBGrid1Day")->SetWantedRowIndex(2);
  G->ColumnChanged(nullptr);
  ASSERT_EQ(G->HeaderPanelRowCount(), 3);
  ASSERT_TRUE(G->IsAutoHeaderPanelHeight());
  G->SaveToIniFile("three.ini");
  auto Ini = MakeOwned<TIniFile>("three.ini");
  // An automatic height is written as -1 and not as the row count, while the row Day asked for is
  // stored in its StoredRowIndex.
  EXPECT_EQ(Ini->ReadInteger("Form1_DBGrid1", "HeaderPanelRowCount", 0), -1);
  EXPECT_EQ(Ini->ReadInteger("Form1_DBGrid1\\Columns\\DBGrid1Day", "StoredRowIndex", 0), 2);
  Ini.reset();

  // Loaded, the count follows the columns and stays automatic.
  G->LoadFromIniFile("two.ini");
  EXPECT_EQ(G->HeaderPanelRowCount(), 2);
  EXPECT_TRUE(G->IsAutoHeaderPanelHeight());
  G->LoadFromIniFile("three.ini");
  EXPECT_EQ(G->HeaderPanelRowCount(), 3);
  EXPECT_EQ(G->FindColumnByName("DBGrid1Day")->RowIndex(), 2);
  EXPECT_TRUE(G->IsAutoHeaderPanelHeight());
}
