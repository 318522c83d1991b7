// The bar layout kept in the registry store and in INI files: a form's layout written, the form destroyed,
// a new one made the same way and the layout read back; damaged stores read without harm.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "ToolbarFixture.h"
#include "bars/zvBarCustForm.h"
#include "platform/base/Streams.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Which store a parameterized case saves to and loads from. Save and Load switch on it, and the
// instantiation below runs every TEST_P case once with each value.
enum class TStore { Registry, Ini };

// The case lambdas get the fixture as an auto& parameter and so see only its public members. That
// is why Dock and Manager are re-exported here and the layout pointers and Link are public.
class LayoutStorageTest : public ToolbarTest, public ::testing::WithParamInterface<TStore> {
 public:
  // The cases' checks reach the fixture through a reference.
  using ToolbarTest::Dock;
  using ToolbarTest::Manager;

 protected:
  // Each test gets its own directory from mkdtemp, made the settings folder. The registry store
  // file and layout.ini written by the cases then land there, and removing it removes all that a
  // test stored.
  void SetUp() override {
    ToolbarTest::SetUp();
    std::string Template = (std::filesystem::temp_directory_path() / "bar-layout-XXXXXX").string();
    // When mkdtemp fails, the ASSERT returns from SetUp before the settings folder is set or the
    // layout is built.
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    Root = Template;
    zv::settings::SetSettingsFolder(Root);
    Build();
  }
  // The error_code overload of remove_all keeps teardown from throwing when a case has already
  // deleted Root.
  void TearDown() override {
    ToolbarTest::TearDown();
    zv::settings::SetSettingsFolder("");
    std::error_code Error;
    std::filesystem::remove_all(Root, Error);
  }

  // The designed layout: two toolbars of named buttons and a named sub item on the first.
  void Build() {
    // The INI sections read back by the checks begin with "MainForm.BarManager", so both names
    // must be set before anything is saved.
    Form->SetName("MainForm");
    Manager->SetName("BarManager");
    // Standard ends with four links: three buttons, then Sub at index 3. Tools has two. The checks
    // rely on NewBar's buttons being named as StandardButton0 and ToolsButton1 are.
    Standard = NewBar("Standard", dsTop, 3);
    Tools = NewBar("Tools", dsTop, 2);
    Sub = New<TzvBarSubItem>(Form);
    Sub->SetName("FileMenu");
    Sub->SetCategory(0);
    Sub->SetCaption("File");
    // Sub's two links point at Tools' own two button items, not new ones. Freeing Sub's first link
    // therefore leaves the item named ToolsButton1.
    for (int I = 0; I < 2; ++I) Sub->ItemLinks()->Add()->SetItem(Tools->ItemLinks()->Items(I)->Item());
    Standard->ItemLinks()->Add()->SetItem(Sub);
    THeadless::ProcessMessages();
  }
  // The form freed and made again as designed.
  void Rebuild() {
    // Freeing the form takes its manager, bars and items with it; processing messages lets that
    // finish first. Build then remakes items of the same names, so a later Load can match stored
    // links by item name.
    Form->Free();
    THeadless::ProcessMessages();
    // Form, Manager and Client are replaced here. Standard, Tools, Sub and any link pointer taken
    // earlier are stale until Build assigns them again.
    MakeForm();
    Build();
  }
  // Makes a 600 by 400 form at 100,100 with a new manager and a client-aligned panel, and shows it
  // before any bar is built.
  void MakeForm() {
    Form = NewForm();
    Form->SetBounds(100, 100, 600, 400);
    Manager = NewManager(Form);
    Client = New<TPanel>(Form);
    Client->SetParent(Form);
    Client->SetAlign(alClient);
    Form->Show();
    THeadless::ProcessMessages();
  }
  // The INI name is relative; as IniPath shows, the file is found in the settings folder set in
  // SetUp.
  void Save(TStore S) {
    if (S == TStore::Registry)
      Manager->SaveToRegistry(Key);
    else
      Manager->SaveToIniFile("layout.ini");
  }
  void Load(TStore S) {
    if (S == TStore::Registry)
      Manager->LoadFromRegistry(Key);
    else
      Manager->LoadFromIniFile("layout.ini");
  }

 public:
  TzvBarItemLink* Link(TzvBar* Bar, int I) const { return Bar->ItemLinks()->Items(I); }
  // The file that SaveToIniFile("layout.ini") leaves, read and rewritten directly by the tests
  // that damage it.
  std::string IniPath() const { return Root + "/layout.ini"; }

  std::string Root;
  // No leading backslash. The checks that open it with TRegistry prefix one, and
  // KeyPathsWithAndWithoutBackslashesAreOneKey shows both spellings reach the same key.
  std::string Key = "Software\\Test\\Layout";
  TzvBar* Standard = nullptr;
  TzvBar* Tools = nullptr;
  TzvBarSubItem* Sub = nullptr;
};

// Each change survives the form's destruction, read back from either store.
TEST_P(LayoutStorageTest, LayoutChangesSurviveTheForm) {
  // Change runs on the first form and Check on the rebuilt one. Both take the fixture itself,
  // since every bar pointer is replaced in between.
  struct TCase {
    const char* Name;
    std::function<void(LayoutStorageTest&)> Change, Check;
  };
  // Captured by the glyph check only, because the two stores differ on glyphs.
  const bool Registry = GetParam() == TStore::Registry;
  const TCase Cases[] = {
      {"toolbar moved to the left dock", [](auto& T) { T.Tools->SetDockingStyle(dsLeft); },
       [](auto& T) {
         EXPECT_EQ(T.Tools->DockingStyle(), dsLeft);
         ASSERT_NE(T.Tools->BarControl(), nullptr);
         // The check looks at the bar window's parent, not only the property, so the loaded bar
         // must really sit on the left dock.
         EXPECT_EQ(T.Tools->BarControl()->Parent(), T.Dock(dsLeft));
       }},
      {"link hidden", [](auto& T) { T.Link(T.Standard, 1)->SetVisible(false); },
       [](auto& T) {
         EXPECT_FALSE(T.Link(T.Standard, 1)->Visible());
         EXPECT_TRUE(T.Link(T.Standard, 0)->Visible());
       }},
      {"user caption, width and paint style",
       [](auto& T) {
         T.Link(T.Standard, 0)->SetUserCaption("Mine");
         T.Link(T.Standard, 1)->SetUserWidth(150);
         T.Link(T.Standard, 2)->SetUserPaintStyle(psCaptionGlyph);
       },
       [](auto& T) {
         EXPECT_EQ(T.Link(T.Standard, 0)->GetCaption(), "Mine");
         EXPECT_EQ(T.Link(T.Standard, 1)->UserWidth(), 150);
         // udWidth in UserDefine marks the width as the user's override, kept apart from the
         // item's own.
         EXPECT_TRUE(T.Link(T.Standard, 1)->UserDefine().Contains(udWidth));
         EXPECT_EQ(T.Link(T.Standard, 2)->GetPaintStyle(), psCaptionGlyph);
       }},
      {"user glyph",
       [](auto& T) {
         auto* B = New<TBitmap>();
         B->SetSize(4, 4);
         B->Canvas()->Brush()->SetColor(clRed);
         B->Canvas()->FillRect(TRect{0, 0, 4, 4});
         T.Link(T.Tools, 0)->SetUserGlyph(B);
         // Freed at once. The check runs after Rebuild and Load, so the glyph it sees can only
         // have come from the store.
         B->Free();
       },
       [Registry](auto& T) {
         // The INI file keeps no glyphs: the override is there, the picture is not.
         TBitmap* G = T.Link(T.Tools, 0)->UserGlyph();
         EXPECT_TRUE(T.Link(T.Tools, 0)->UserDefine().Contains(udGlyph));
         if (Registry) {
           ASSERT_EQ(G->Width(), 4);
           // The pixel in the middle checks the picture's content as well as its 4-pixel size.
           EXPECT_EQ(G->Canvas()->Pixels(2, 2), clRed);
         } else {
           EXPECT_TRUE(G->Empty());
         }
       }},
      {"group started, sub item links changed",
       [](auto& T) {
         T.Link(T.Standard, 2)->SetBeginGroup(true);
         T.Sub->ItemLinks()->Items(0)->Free();
       },
       [](auto& T) {
         EXPECT_TRUE(T.Link(T.Standard, 2)->BeginGroup());
         // Link 1 is checked too, so the stored group flag must land on index 2 only and not
         // spread to its neighbour.
         EXPECT_FALSE(T.Link(T.Standard, 1)->BeginGroup());
         ASSERT_EQ(T.Sub->ItemLinks()->Count(), 1);
         EXPECT_EQ(T.Sub->ItemLinks()->Items(0)->Item()->Name(), "ToolsButton1");
       }},
      {"bar added at run time",
       [](auto& T) {
         // The new bar is index 2 after the two built ones. On load the rebuilt manager, which has
         // two bars, must create a third from the store.
         TzvBar* Extra = T.Manager->Bars()->Add();
         Extra->SetCaption("Extra");
         Extra->ItemLinks()->Add()->SetItem(T.Link(T.Standard, 0)->Item());
         Extra->SetDockingStyle(dsBottom);
         Extra->SetVisible(true);
       },
       [](auto& T) {
         ASSERT_EQ(T.Manager->Bars()->Count(), 3);
         TzvBar* Extra = T.Manager->Bars()->Items(2);
         EXPECT_EQ(Extra->Caption(), "Extra");
         EXPECT_EQ(Extra->DockingStyle(), dsBottom);
         EXPECT_TRUE(Extra->Visible());
         ASSERT_EQ(Extra->ItemLinks()->Count(), 1);
         // The link is matched by item name: StandardButton0, the first button of Standard in the
         // rebuilt form.
         EXPECT_EQ(Extra->ItemLinks()->Items(0)->Item()->Name(), "StandardButton0");
       }},
      {"toolbar closed", [](auto& T) { T.Tools->SetVisible(false); },
       [](auto& T) {
         EXPECT_FALSE(T.Tools->Visible());
         EXPECT_TRUE(T.Standard->Visible());
       }},
      {"usage data",
       [](auto& T) {
         // Two bumps of the second sub link. Read back, its count is the manager's initial count
         // plus 2, and it moves ahead of link 0 in recent order (0 before 1).
         T.Sub->ItemLinks()->Items(1)->BumpUsage(true);
         T.Sub->ItemLinks()->Items(1)->BumpUsage(true);
       },
       [](auto& T) {
         EXPECT_EQ(T.Sub->ItemLinks()->Items(1)->UseCount(), T.Manager->InitialUseCount() + 2);
         EXPECT_EQ(T.Sub->ItemLinks()->Items(1)->RecentIndex(), 0);
         EXPECT_EQ(T.Sub->ItemLinks()->Items(0)->RecentIndex(), 1);
       }},
  };
  // Each case changes, saves, rebuilds and loads in turn. It then deletes the settings folder with
  // what it stored and rebuilds again, so the next case starts from the designed layout with no
  // store.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Change(*this);
    Save(GetParam());
    Rebuild();
    Load(GetParam());
    // Messages posted while loading are handled before the checks look at bar windows and their
    // parents.
    THeadless::ProcessMessages();
    C.Check(*this);
    std::filesystem::remove_all(Root);
    Rebuild();
  }
}

// The third bar gets float coordinates and no docking style, so it is stored as floating.
TEST_P(LayoutStorageTest, ThreeStoredBarsIntoAManagerWithTwoAndARenamedItem) {
  TzvBar* Third = Manager->Bars()->Add();
  Third->SetCaption("Third");
  Third->ItemLinks()->Add()->SetItem(Link(Tools, 1)->Item());
  Third->SetFloatLeft(300);
  Third->SetFloatTop(250);
  Third->SetVisible(true);
  Link(Standard, 2)->SetUserCaption("Last");
  Save(GetParam());
  Rebuild();
  // The item of the second link has another name by now: its link goes, the others load.
  Link(Standard, 1)->Item()->SetName("Renamed");
  Load(GetParam());
  ASSERT_EQ(Manager->Bars()->Count(), 3);
  Third = Manager->Bars()->Items(2);
  EXPECT_EQ(Third->Caption(), "Third");
  EXPECT_EQ(Third->DockingStyle(), dsNone);
  EXPECT_EQ(Third->FloatLeft(), 300);
  ASSERT_NE(Third->BarControl(), nullptr);
  // The window is checked as well as the property: it must really be placed at the stored left of
  // 300.
  EXPECT_EQ(Third->BarControl()->Left(), 300);
  ASSERT_EQ(Third->ItemLinks()->Count(), 1);
  ASSERT_EQ(Standard->ItemLinks()->Count(), 3);
  EXPECT_EQ(Link(Standard, 0)->Item()->Name(), "StandardButton0");
  EXPECT_EQ(Link(Standard, 1)->GetCaption(), "Last");
  EXPECT_EQ(Link(Standard, 2)->Item(), Sub);
}

// The foreign link becomes Standard's link 0. bmsStandard and the unticked recent-first option are
// what keep usage fields and that option out of the store.
TEST_P(LayoutStorageTest, StandardStyleKeepsNoUsageAndLinksOfOtherManagersStayOut) {
  // A link to an item of another form's manager (merged in) is counted but never written.
  TForm* Other = NewForm();
  TzvBarManager* OtherManager = NewManager(Other);
  TzvBarButton* Foreign = NewButton(OtherManager, "Foreign");
  Foreign->SetName("ForeignButton");
  Link(Standard, 0)->SetItem(Foreign);
  Manager->SetStyle(bmsStandard);
  Manager->SetMenusShowRecentItemsFirst(false);
  Save(GetParam());
  if (GetParam() == TStore::Registry) {
    auto R = MakeOwned<TRegistry>();
    // OpenKey with false never creates the key, so false here means ItemLink0 was not written at
    // all. ItemLink1, ItemLink2 and ItemLink3 hold Standard's other links.
    EXPECT_FALSE(R->OpenKey("\\" + Key + "\\Bar0\\ItemLink0", false));
    ASSERT_TRUE(R->OpenKey("\\" + Key + "\\Bar0\\ItemLink1", false));
    EXPECT_FALSE(R->ValueExists("UseCount"));
    EXPECT_FALSE(R->ValueExists("RecentIndex"));
    ASSERT_TRUE(R->OpenKey("\\" + Key, false));
    EXPECT_FALSE(R->ValueExists("MenusShowRecentItemsFirst"));
  } else {
    auto Ini = MakeOwned<TIniFile>("layout.ini");
    // "-" and -7 are defaults no store would hold, so getting them back shows the section or value
    // is absent.
    EXPECT_EQ(Ini->ReadString("MainForm.BarManager.Bar0.ItemLink0", "ItemName", "-"), "-");
    EXPECT_EQ(Ini->ReadInteger("MainForm.BarManager.Bar0.ItemLink1", "UseCount", -7), -7);
    EXPECT_EQ(Ini->ReadString("MainForm.BarManager.Main", "MenusShowRecentItemsFirst", "-"), "-");
  }
  // Read back with the enhanced style, the personalized-menu option keeps its value.
  Rebuild();
  // Set before Load. Nothing stored overrides it, so it stays true.
  Manager->SetMenusShowRecentItemsFirst(true);
  Load(GetParam());
  EXPECT_TRUE(Manager->MenusShowRecentItemsFirst());
  ASSERT_EQ(Standard->ItemLinks()->Count(), 3);
  // The rebuilt Standard starts with StandardButton0, but Load replaces its links with the three
  // stored ones, which begin at StandardButton1.
  EXPECT_EQ(Link(Standard, 0)->Item()->Name(), "StandardButton1");
  Other->Free();
}

// A write that fails midway (the new file made and synced, not yet in place) reaches the caller and leaves
// the stored layout as it was, with no temporary file beside it.
TEST_P(LayoutStorageTest, AWriteFailingMidwayRaisesAndKeepsTheStoredLayout) {
  // The good layout: Tools on the left dock, saved, and its bytes kept in Stored.
  Tools->SetDockingStyle(dsLeft);
  Save(GetParam());
  const std::string File =
      GetParam() == TStore::Registry ? zv::settings::RegistryStorePath() : IniPath();
  auto Contents = [&File] {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  const std::string Stored = Contents();
  ASSERT_FALSE(Stored.empty());
  Tools->SetDockingStyle(dsBottom);
  Link(Standard, 0)->SetUserCaption("Lost");
  int Attempts = 0;
  // The hook runs before the temporary file is renamed into place and throws, as a full disk
  // would. Attempts counts each try, including any made when the store object is freed.
  zv::settings::SetBeforeRenameHook([&Attempts] {
    ++Attempts;
    throw zv::settings::ESettingsIO("no space left on the device");
  });
  std::string Raised;
  try {
    Save(GetParam());
  } catch (const std::exception& E) {
    Raised = E.what();
  }
  // Cleared right after the save, so the later save done through Rebuild and teardown can write.
  zv::settings::SetBeforeRenameHook(nullptr);
  // The store object tries once more when it is freed, silently, for the failure was reported.
  EXPECT_GE(Attempts, 1);
  EXPECT_NE(Raised.find("no space left on the device"), std::string::npos) << Raised;
  // The store file must match byte for byte what the first save wrote.
  EXPECT_EQ(Contents(), Stored);
  // Names holding ".tmp." are what a half-done write would leave beside the store, so none may
  // remain in its folder.
  for (const auto& Entry : std::filesystem::directory_iterator(std::filesystem::path(File).parent_path()))
    EXPECT_EQ(Entry.path().filename().string().find(".tmp."), std::string::npos) << Entry.path();
  // The layout read back is the one saved before.
  Rebuild();
  Load(GetParam());
  EXPECT_EQ(Tools->DockingStyle(), dsLeft);
  // The caption as built ("B0"), not "Lost", which only reached the failed write.
  EXPECT_EQ(Link(Standard, 0)->GetCaption(), "B0");
}

// A hand-edited layout whose places are out of range: a value its property does not take is ignored, a row
// past the bars goes one row past the last, and a floating bar off the screen comes back onto it. None ends
// the program or takes long.
TEST_P(LayoutStorageTest, PlacesOutOfRangeAreIgnoredOrBroughtBack) {
  // The 32-bit limits are held in int64 so a case can also carry values past them, such as
  // 99999999999.
  constexpr int64_t Max = std::numeric_limits<int32_t>::max(), Min = std::numeric_limits<int32_t>::min();
  // Every loaded bar window must lie wholly inside this rectangle.
  const TRect Screen{0, 0, 1024, 768};
  struct TCase {
    const char* Name;
    std::vector<std::pair<const char*, int64_t>> Values;  // the second bar's, over what was saved
    std::function<void(LayoutStorageTest&)> Check;
  };
  const TCase Cases[] = {
      {"docked left at the largest integer", {{"DockedLeft", Max}}, {}},
      {"docked top at the largest integer", {{"DockedTop", Max}}, {}},
      {"docked left and top at the smallest integer", {{"DockedLeft", Min}, {"DockedTop", Min}}, {}},
      {"on the left dock far down", {{"DockingStyle", dsLeft}, {"DockedTop", Max - 1}, {"DockedLeft", -1}},
       [](auto& T) { EXPECT_EQ(T.Tools->BarControl()->Parent(), T.Dock(dsLeft)); }},
      {"row at the largest integer", {{"Row", Max}}, {}},
      {"row far past the bars", {{"Row", 1000}, {"OneOnRow", 1}}, {}},
      {"row below zero", {{"Row", -1}}, {}},
      {"beyond the integers (INI only)", {{"DockedLeft", 99999999999}, {"DockedTop", -99999999999}}, {}},
      {"floating at the largest integer", {{"DockingStyle", dsNone}, {"FloatLeft", Max}, {"FloatTop", Max}},
       [](auto& T) { EXPECT_EQ(T.Tools->DockingStyle(), dsNone); }},
      {"floating at the smallest integer", {{"DockingStyle", dsNone}, {"FloatLeft", Min}, {"FloatTop", Min}}, {}},
      {"floating off every screen", {{"DockingStyle", dsNone}, {"FloatLeft", 5000}, {"FloatTop", -3000}},
       [](auto& T) { EXPECT_EQ(T.Tools->FloatLeft(), T.ScreenRect(T.Tools->BarControl()).Left); }},
      {"floating just right of the screen", {{"DockingStyle", dsNone}, {"FloatLeft", 1024}, {"FloatTop", 100}},
       {}},
      {"floating partly above the screen", {{"DockingStyle", dsNone}, {"FloatLeft", 1000}, {"FloatTop", -5}}, {}},
      {"floating client of the largest size",
       {{"DockingStyle", dsNone}, {"FloatClientWidth", Max}, {"FloatClientHeight", Max}}, {}},
      {"floating client below zero",
       {{"DockingStyle", dsNone}, {"FloatClientWidth", -40}, {"FloatClientHeight", Min}}, {}},
  };
  const bool Registry = GetParam() == TStore::Registry;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Save(GetParam());
    // WriteInteger takes an int, so out-of-range values are skipped. 99999999999 is above Max and
    // writes nothing, which is why that case tests only the INI store.
    if (Registry) {
      auto R = MakeOwned<TRegistry>();
      ASSERT_TRUE(R->OpenKey("\\" + Key + "\\Bar1", false));
      for (auto [Name, Value] : C.Values)
        if (Value >= Min && Value <= Max) R->WriteInteger(Name, int(Value));
      R->Flush();
    } else {
      auto Ini = MakeOwned<TIniFile>("layout.ini");
      // INI values are written as text, so the 11-digit ones reach the file as they are. Bar1 is
      // Tools.
      for (auto [Name, Value] : C.Values) Ini->WriteString("MainForm.BarManager.Bar1", Name, std::to_string(Value));
      Ini->UpdateFile();
    }
    Rebuild();
    // The load must neither throw nor take two seconds. A loop that ran up to a huge stored place
    // or row would fail this.
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(Load(GetParam()));
    THeadless::ProcessMessages();
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
    for (TzvBar* Bar : {Standard, Tools}) {
      SCOPED_TRACE(Bar->Caption());
      ASSERT_TRUE(Bar->Visible());
      ASSERT_NE(Bar->BarControl(), nullptr);
      TRect R = ScreenRect(Bar->BarControl()), Inside{};
      // Inside equals R only when R lies wholly inside the screen. A bar at left 1000 and 100 wide
      // would give Inside a right of 1024 and fail.
      EXPECT_TRUE(IntersectRect(&Inside, &R, &Screen) && Inside == R)
          << R.Left << "," << R.Top << " - " << R.Right << "," << R.Bottom;
      // What the bar keeps is a place again.
      EXPECT_TRUE(Bar->DockedLeft() >= 0 && Bar->DockedLeft() <= TzvBar::PlaceLimit) << Bar->DockedLeft();
      EXPECT_TRUE(Bar->DockedTop() >= 0 && Bar->DockedTop() <= TzvBar::PlaceLimit) << Bar->DockedTop();
      EXPECT_TRUE(std::abs(Bar->FloatLeft()) <= TzvBar::PlaceLimit) << Bar->FloatLeft();
      EXPECT_TRUE(std::abs(Bar->FloatTop()) <= TzvBar::PlaceLimit) << Bar->FloatTop();
      EXPECT_TRUE(Bar->FloatClientWidth() >= 0 && Bar->FloatClientWidth() <= TzvBar::PlaceLimit);
      EXPECT_TRUE(Bar->FloatClientHeight() >= 0 && Bar->FloatClientHeight() <= TzvBar::PlaceLimit);
      // With two bars, a stored row of 1000 or of the largest integer must end up at most row 1.
      EXPECT_LT(Bar->Row(), 2);
    }
    for (TzvBarDockingStyle S : {dsLeft, dsTop, dsRight, dsBottom}) EXPECT_LE(Dock(S)->RowCount(), 2) << S;
    // Most cases have no Check; the std::function is tested for emptiness before it is called.
    if (C.Check) C.Check(*this);
    std::filesystem::remove_all(Root);
    Rebuild();
  }
}

// A stored menu animation is one of the four kinds; any other ordinal keeps the current one, and the
// customizing window's combos show what the manager has.
TEST_P(LayoutStorageTest, AStoredMenuAnimationOutsideTheFourKindsKeepsTheCurrentOne) {
  struct TCase {
    int Stored;
    TzvBarMenuAnimations Expected;
  };
  const bool Registry = GetParam() == TStore::Registry;
  // 4 and -1 are outside the ordinals 0 through 3 and must keep maRandom. 3 and 0 must load as
  // maSlide and maNone.
  for (const TCase& C : {TCase{4, maRandom}, TCase{-1, maRandom}, TCase{3, maSlide}, TCase{0, maNone}}) {
    SCOPED_TRACE(C.Stored);
    Save(GetParam());
    if (Registry) {
      auto R = MakeOwned<TRegistry>();
      ASSERT_TRUE(R->OpenKey("\\" + Key, false));
      R->WriteInteger("MenuAnimations", C.Stored);
      R->Flush();
    } else {
      auto Ini = MakeOwned<TIniFile>("layout.ini");
      Ini->WriteString("MainForm.BarManager.Main", "MenuAnimations", std::to_string(C.Stored));
      Ini->UpdateFile();
    }
    Rebuild();
    // Set after Rebuild and before Load, so a stored value that is ignored shows up as maRandom.
    Manager->SetMenuAnimations(maRandom);
    Load(GetParam());
    EXPECT_EQ(int(Manager->MenuAnimations()), int(C.Expected));
    Manager->SetCustomizing(true);
    THeadless::ProcessMessages();
    ASSERT_NE(CustomizingForm, nullptr);
    // Both animation combos of the open customizing window must list four kinds and select the
    // manager's ordinal.
    for (const char* Name : {"ComboBoxMenuAnimations", "ComboBoxMenuAnimationsEx"}) {
      auto* Combo = CustomizingForm->Part<TComboBox>(Name);
      EXPECT_EQ(Combo->Items()->Count(), 4) << Name;
      EXPECT_EQ(Combo->ItemIndex(), int(C.Expected)) << Name;
    }
    Manager->SetCustomizing(false);
    std::filesystem::remove_all(Root);
    Rebuild();
  }
}

// The name generator gives each instance the suffix Registry or Ini.
INSTANTIATE_TEST_SUITE_P(Stores, LayoutStorageTest, ::testing::Values(TStore::Registry, TStore::Ini),
                         [](const auto& Info) { return Info.param == TStore::Registry ? "Registry" : "Ini"; });

using LayoutRegistryTest = LayoutStorageTest;

// These TEST_F cases on the parameterized fixture never call GetParam; they use the registry
// methods directly.
TEST_F(LayoutRegistryTest, KeyPathsWithAndWithoutBackslashesAreOneKey) {
  // Three written spellings times two read spellings, each pair saved, rebuilt and loaded on a
  // fresh store.
  for (const char* Written : {"Software\\Test", "\\Software\\Test\\", "Software\\Test\\\\"}) {
    for (const char* Read : {"\\Software\\Test", "Software\\Test\\"}) {
      SCOPED_TRACE(std::string(Written) + " / " + Read);
      Tools->SetDockingStyle(dsRight);
      Manager->SaveToRegistry(Written);
      Rebuild();
      Manager->LoadFromRegistry(Read);
      EXPECT_EQ(Tools->DockingStyle(), dsRight);
      std::filesystem::remove_all(Root);
      Rebuild();
    }
  }
}

TEST_F(LayoutRegistryTest, SavedWhenTheOwnerFormGoes) {
  // StoreInRegistry with a path: the change alone writes no store file, but freeing the form does.
  Manager->SetStoreInRegistry(true);
  Manager->SetRegistryPath(Key);
  Tools->SetDockingStyle(dsBottom);
  const std::string Store = zv::settings::RegistryStorePath();
  THeadless::ProcessMessages();
  EXPECT_FALSE(std::filesystem::exists(Store));
  Form->Free();
  ASSERT_TRUE(std::filesystem::exists(Store));
  MakeForm();
  Build();
  Manager->LoadFromRegistry(Key);
  EXPECT_EQ(Tools->DockingStyle(), dsBottom);
}

// Damaged registry stores: each read without a crash in bounded time, the rest of the layout loaded.
TEST_F(LayoutRegistryTest, DamagedStoresLoadWhatIsSound) {
  struct TCase {
    const char* Name;
    std::function<void(TRegistry&, const std::string&)> Damage;
    std::function<void(LayoutRegistryTest&)> Check;
  };
  const TCase Cases[] = {
      {"docking style out of range",
       [](TRegistry& R, const std::string& K) {
         // Bar1 is Tools. The caption "Renamed", saved before the damage, shows the rest of the
         // bar still loaded while the docking style of 99 was dropped.
         R.OpenKey(K + "\\Bar1", false);
         R.WriteInteger("DockingStyle", 99);
       },
       [](auto& T) {
         EXPECT_TRUE(T.Tools->Visible());
         EXPECT_EQ(T.Tools->Caption(), "Renamed");
         EXPECT_EQ(T.Tools->DockingStyle(), dsTop);
       }},
      {"menu animations and paint style out of range",
       [](TRegistry& R, const std::string& K) {
         R.OpenKey(K, false);
         R.WriteInteger("MenuAnimations", -5);
         R.OpenKey(K + "\\Bar0\\ItemLink0", false);
         // A one-byte UserDefine with bit 2 set. The paint style of 77 must give way to psStandard
         // while the link still finds its item.
         uint8_t Byte = 1 << 2;
         R.WriteBinaryData("UserDefine", &Byte, 1);
         R.WriteInteger("UserPaintStyle", 77);
       },
       [](auto& T) {
         EXPECT_EQ(T.Manager->MenuAnimations(), maNone);
         EXPECT_EQ(T.Link(T.Standard, 0)->GetPaintStyle(), psStandard);
         EXPECT_EQ(T.Link(T.Standard, 0)->Item()->Name(), "StandardButton0");
       }},
      {"huge counts",
       [](TRegistry& R, const std::string& K) {
         R.OpenKey(K, false);
         // Counts of the largest int. The load still makes two bars and four links within the time
         // bound, so it does not try to read that many.
         R.WriteInteger("BarCount", 0x7FFFFFFF);
         R.OpenKey(K + "\\Bar0", false);
         R.WriteInteger("ItemLinkCount", 0x7FFFFFFF);
       },
       [](auto& T) {
         EXPECT_EQ(T.Manager->Bars()->Count(), 2);
         EXPECT_EQ(T.Standard->ItemLinks()->Count(), 4);
       }},
      {"gaps, a bar far past the last and a count of the wrong type",
       [](TRegistry& R, const std::string& K) {
         // A missing ItemLink1 leaves a gap: Standard loads three links, with StandardButton2
         // moved to index 1. Bar7 with BarCount 8 adds no bar, and a text ItemLinkCount on Bar1
         // gives Tools no links.
         R.DeleteKey(K + "\\Bar0\\ItemLink1");
         R.OpenKey(K + "\\Bar7", true);
         R.WriteString("Caption", "Far");
         R.OpenKey(K, false);
         R.WriteInteger("BarCount", 8);
         R.OpenKey(K + "\\Bar1", false);
         R.WriteString("ItemLinkCount", "many");
       },
       [](auto& T) {
         EXPECT_EQ(T.Manager->Bars()->Count(), 2);
         ASSERT_EQ(T.Standard->ItemLinks()->Count(), 3);
         EXPECT_EQ(T.Link(T.Standard, 1)->Item()->Name(), "StandardButton2");
         EXPECT_EQ(T.Tools->ItemLinks()->Count(), 0);
       }},
      {"corrupt glyph",
       [](TRegistry& R, const std::string& K) {
         R.OpenKey(K + "\\Bar0\\ItemLink0", false);
         // Bits 0 and 1 set, with a caption and bytes that are no bitmap. The caption must load
         // and the glyph must stay empty.
         uint8_t Byte = (1 << 0) | (1 << 1);
         R.WriteBinaryData("UserDefine", &Byte, 1);
         R.WriteString("UserCaption", "Kept");
         const char Garbage[] = "BM\x7F\x7F\x7F\x7Fnot a bitmap at all";
         R.WriteBinaryData("UserGlyph", Garbage, sizeof Garbage);
       },
       [](auto& T) {
         ASSERT_EQ(T.Standard->ItemLinks()->Count(), 4);
         EXPECT_EQ(T.Link(T.Standard, 0)->GetCaption(), "Kept");
         EXPECT_TRUE(T.Link(T.Standard, 0)->UserGlyph()->Empty());
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Set before every save, so each case can tell the stored caption from the designed one.
    Tools->SetCaption("Renamed");
    Manager->SaveToRegistry(Key);
    {
      // The braces end the registry object before Rebuild, after a Flush of the damaged values.
      auto R = MakeOwned<TRegistry>();
      C.Damage(*R, "\\" + Key);
      R->Flush();
    }
    Rebuild();
    auto Start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(Manager->LoadFromRegistry(Key));
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
    C.Check(*this);
    std::filesystem::remove_all(Root);
    Rebuild();
  }
}

using LayoutIniTest = LayoutStorageTest;

TEST_F(LayoutIniTest, DamagedFilesLoadWhatIsSound) {
  Link(Standard, 0)->SetUserCaption("First");
  Manager->SaveToIniFile("layout.ini");
  std::string Good;
  {
    std::ifstream In(IniPath(), std::ios::binary);
    Good.assign(std::istreambuf_iterator<char>(In), {});
  }
  // The EXPECT fails when the text is not found, so a change in the written format cannot pass as
  // a case that loads the good file. Only the first match is replaced.
  auto Replace = [](std::string S, const std::string& From, const std::string& To) {
    size_t P = S.find(From);
    EXPECT_NE(P, std::string::npos) << From;
    if (P != std::string::npos) S.replace(P, From.size(), To);
    return S;
  };
  struct TCase {
    const char* Name;
    std::string Text;
    std::function<void(LayoutIniTest&)> Check;
  };
  const TCase Cases[] = {
      {"huge counts", Replace(Replace(Good, "BarCount=2", "BarCount=2147483647"), "ItemLinkCount=4", "ItemLinkCount=2147483647"),
       [](auto& T) {
         EXPECT_EQ(T.Manager->Bars()->Count(), 2);
         EXPECT_EQ(T.Standard->ItemLinks()->Count(), 4);
       }},
      {"docking style out of range", Replace(Good, "DockingStyle=2\nVisible", "DockingStyle=-3\nVisible"),
       [](auto& T) {
         EXPECT_TRUE(T.Standard->Visible());
         EXPECT_EQ(T.Link(T.Standard, 0)->GetCaption(), "First");
       }},
      {"truncated", Good.substr(0, Good.size() / 2),
       [](auto& T) { EXPECT_EQ(T.Link(T.Standard, 0)->GetCaption(), "First"); }},
      {"garbled", std::string("\x01\xFF[[[\n=\n[MainForm.BarManager.Main\nBarCount=\xFE\n"), [](auto&) {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case overwrites the file whole. This loop deletes no folder, so nothing else from the
    // case before remains to be read.
    std::ofstream(IniPath(), std::ios::binary | std::ios::trunc) << C.Text;
    Rebuild();
    auto Start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(Manager->LoadFromIniFile("layout.ini"));
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
    C.Check(*this);
  }
}

}  // namespace
