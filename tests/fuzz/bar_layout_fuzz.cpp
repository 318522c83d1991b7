// Stored bar layouts, as an INI file or, when the input begins as the registry store does, as the registry:
// reading one into a form with two toolbars and a sub item never fails; every bar it shows lies where the
// window system can place it, no dock holds more rows than there are bars, and the layout written back
// reads again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "bars/zvBar.h"
#include "platform/base/Modules.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SettingsFiles.h"
#include "platform/win/Headless.h"

namespace {

const char RegistryKey[] = "Software\\Fuzz\\Layout";
const char IniName[] = "layout.ini";

std::string Folder;

// The form the layouts were written for (MainForm.BarManager), made and shown once, for painting a new form
// took much of each input's time. Each input leaves it as it found it.
TForm* Form = nullptr;

void Start() {
  THeadless::Reset();
  RegisterVclUnits();
  RegisterBarUnits();
  InitializeUnits();
  std::string Template = (std::filesystem::temp_directory_path() / "bar-layout-fuzz-XXXXXX").string();
  if (!::mkdtemp(Template.data())) std::abort();
  Folder = Template;
  zv::settings::SetSettingsFolder(Folder);
  std::atexit([] {
    std::error_code Error;
    std::filesystem::remove_all(Folder, Error);
  });
  Form = New<TForm>(Application, 0);
  Form->SetName("MainForm");
  Form->SetBounds(100, 100, 600, 400);
  Form->Show();
  THeadless::ProcessMessages();
}

// The manager of each input: two toolbars of named buttons on the top dock and a named sub item.
TzvBarManager* MakeManager() {
  auto* Manager = New<TzvBarManager>(Form);
  Manager->SetName("BarManager");
  for (const char* Caption : {"Standard", "Tools"}) {
    TzvBar* Bar = Manager->Bars()->Add();
    Bar->SetCaption(Caption);
    for (const char* Number : {"0", "1", "2"}) {
      auto* Button = New<TzvBarButton>(Form);
      Button->SetName(std::string(Caption) + "Button" + Number);
      Button->SetCategory(0);
      Button->SetCaption(std::string("B") + Number);
      Bar->ItemLinks()->Add()->SetItem(Button);
    }
    Bar->SetDockingStyle(dsTop);
    Bar->SetVisible(true);
  }
  auto* Sub = New<TzvBarSubItem>(Form);
  Sub->SetName("FileMenu");
  Sub->SetCategory(0);
  Sub->SetCaption("File");
  Sub->ItemLinks()->Add()->SetItem(Manager->Bars()->Items(0)->ItemLinks()->Items(0)->Item());
  THeadless::ProcessMessages();
  return Manager;
}

// Frees the items and the manager, last made first as the form's own end would, and makes sure the form
// is left as the next input expects it.
void FreeManager() {
  while (Form->ComponentCount() > 0) Form->Components(Form->ComponentCount() - 1)->Free();
  THeadless::ProcessMessages();
  if (Form->ControlCount() != 0 || !Form->Visible()) {
    std::fprintf(stderr, "after its bars went the form holds %d controls%s\n", Form->ControlCount(),
                 Form->Visible() ? "" : " and is hidden");
    std::abort();
  }
}

void Load(TzvBarManager* Manager, bool Registry) {
  if (Registry)
    Manager->LoadFromRegistry(RegistryKey);
  else
    Manager->LoadFromIniFile(IniName);
  THeadless::ProcessMessages();
}

void Check(TzvBarManager* Manager) {
  TzvBars* Bars = Manager->Bars();
  for (TzvBarDockingStyle S : {dsLeft, dsTop, dsRight, dsBottom})
    if (TzvDockControl* Dock = Bars->DockControls(S); Dock && Dock->RowCount() > Bars->Count()) {
      std::fprintf(stderr, "a dock holds %d rows for %d bars\n", Dock->RowCount(), Bars->Count());
      std::abort();
    }
  for (int I = 0; I < Bars->Count(); ++I) {
    TzvBarControl* C = Bars->Items(I)->Control();
    if (!C || !C->HandleAllocated()) continue;
    TRect R{};
    GetWindowRect(C->Handle(), &R);
    if (R.Left < -TzvBar::PlaceLimit * 2 || R.Right > TzvBar::PlaceLimit * 2 || R.Top < -TzvBar::PlaceLimit * 2 ||
        R.Bottom > TzvBar::PlaceLimit * 2) {
      std::fprintf(stderr, "bar %d placed at %d,%d-%d,%d\n", I, R.Left, R.Top, R.Right, R.Bottom);
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static bool Started = (Start(), true);
  (void)Started;
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  const bool Registry = Text.starts_with("TALLOWIN-SETTINGS");
  const std::string File = Registry ? zv::settings::RegistryStorePath() : Folder + "/" + IniName;
  std::ofstream(File, std::ios::binary | std::ios::trunc) << Text;
  TzvBarManager* Manager = MakeManager();
  try {
    Load(Manager, Registry);
    Check(Manager);
    // What was read is written and read once more.
    if (Registry)
      Manager->SaveToRegistry(RegistryKey);
    else
      Manager->SaveToIniFile(IniName);
    Load(Manager, Registry);
    Check(Manager);
  } catch (const std::exception&) {
    // A store the class library refuses to read or write; the form must stay whole.
  }
  FreeManager();
  std::error_code Error;
  std::filesystem::remove(File, Error);
  return 0;
}
