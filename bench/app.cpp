// The program as its user meets it.
//
// Start-up: the program itself (`tallowin --headless --screenshot FILE`) run in a child process per
// iteration, in a folder holding a copy of the executable and a sample Data.db of 100,000 or 1,000,000
// random records (written once, as tools/make-sample-table --rows writes it), timed by this process
// from the fork to the moment the child has written its screenshot, which it does right after its first
// paint (the teardown after it, counter exitSeconds, is the time to the child's end); the peak resident
// size is the child's own, from wait4. The machine is shared, so the child's processor time (user and
// system) is kept beside each: cpuSeconds to the screenshot, read from /proc as it is written, and
// exitCpuSeconds to the end. Targets: at
// most 0.45 s and 55 MB at 100,000 rows; at most 5.4 s and 342 MB at 1,000,000 rows, and at most 340
// bytes more per further row. Five repetitions each; quote the medians.
//
// In this process, on the headless 1024x768 screen:
// - the bar part of the main window alone (its image list, the manager with its items and bars, the
//   popup menu) read onto an empty form from the program's own form definition, shown and painted:
//   at most 20 ms and 1 MB of heap, all of it back once the form is freed;
// - over the main window with 1,000,000 records loaded: each of the five menus opened by a click on its
//   title (at most 3 ms) and closed by Esc with the tree repainted (at most 8 ms), the heap back within
//   4 KB; the popup menu by a right click on the tree and the toolbar image combo's list by a click on
//   its button, at most 3 ms each.
// An image combo of 1,000 items dropped down (at most 10 ms) is bench_bars_ext_items.
//
// Every figure carries the load average of the machine as it was measured (counter load1).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AppBench.h"
#include "app/GridForm.h"
#include "app/MainForm.h"
#include "app/Program.h"
#include "platform/base/Filer.h"
#include "platform/base/LargePages.h"
#include "platform/base/Modules.h"
#include "platform/base/Resources.h"
#include "platform/base/SysUtils.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/gdi/Objects.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

namespace {

namespace fs = std::filesystem;
using appbench::ClickTreeRow;
using appbench::LoadAverage;
using appbench::PeakResidentMB;
using appbench::Start;
using appbench::UseAbsoluteFontSetup;
using appbench::WriteSampleTable;
using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point From, TClock::time_point To) { return std::chrono::duration<double>(To - From).count(); }

// The heap's blocks and the large-page blocks that large trees take beside it.
size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd + zv::LargePagesInUse(); }

// Folders holding a copy of the program and a sample table, one per row count; removed at exit.
class TProgramFolders {
 public:
  ~TProgramFolders() {
    std::error_code Ignored;
    for (auto& [Rows, Folder] : FFolders) fs::remove_all(Folder, Ignored);
  }
  const std::string& Folder(size_t Rows) {
    auto It = FFolders.find(Rows);
    if (It != FFolders.end()) return It->second;
    std::string Template = (fs::temp_directory_path() / "tallowin-start-XXXXXX").string();
    if (!mkdtemp(Template.data())) throw std::runtime_error("no temporary folder");
    // The program opens Data.db in its own folder: it runs from a copy there.
    fs::copy_file(TALLOWIN_PATH, fs::path(Template) / "tallowin");
    WriteSampleTable(Template, Rows);
    return FFolders.emplace(Rows, Template).first->second;
  }

 private:
  std::map<size_t, std::string> FFolders;
};

TProgramFolders& ProgramFolders() {
  static TProgramFolders F;
  return F;
}

struct TRun {
  double Seconds = 0;      // to the screenshot written
  double ExitSeconds = 0;  // to the program's end
  double CpuSeconds = 0;   // the child's processor time to the screenshot written
  double ExitCpuSeconds = 0;
  double PeakMB = 0;
  bool Ok = false;
};

// The processor time (user and system) a running process has taken so far; 0 when it cannot be read.
double ProcessorSeconds(pid_t Process) {
  std::FILE* Stat = std::fopen(("/proc/" + std::to_string(Process) + "/stat").c_str(), "r");
  if (!Stat) return 0;
  char Line[1024];
  const bool Read = std::fgets(Line, sizeof Line, Stat) != nullptr;
  std::fclose(Stat);
  // The fields after the command's name, which is in parentheses and may hold spaces: the state is the
  // third field, user and system time the 14th and 15th.
  const char* After = Read ? std::strrchr(Line, ')') : nullptr;
  unsigned long long User = 0, System = 0;
  if (!After || std::sscanf(After + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &User, &System) != 2) return 0;
  return double(User + System) / double(sysconf(_SC_CLK_TCK));
}

// Waits until the file Name in the folder Watch watches is closed after writing, or Child has ended;
// true when the file was written.
bool AwaitWritten(int Watch, const std::string& Name, pid_t Child) {
  alignas(inotify_event) char Buffer[4096];
  for (;;) {
    pollfd P{Watch, POLLIN, 0};
    const int Ready = poll(&P, 1, 50);
    if (Ready < 0 && errno != EINTR) return false;
    if (Ready <= 0) {
      siginfo_t Info{};
      if (waitid(P_PID, id_t(Child), &Info, WEXITED | WNOHANG | WNOWAIT) != 0 || Info.si_pid != 0) return false;
      continue;
    }
    const ssize_t Got = read(Watch, Buffer, sizeof Buffer);
    if (Got <= 0) return false;
    for (ssize_t At = 0; At < Got;) {
      const auto* Event = reinterpret_cast<const inotify_event*>(Buffer + At);
      if (Event->len > 0 && Name == Event->name) return true;
      At += ssize_t(sizeof(inotify_event) + Event->len);
    }
  }
}

// One start of the program to its screenshot and exit.
TRun StartProgram(const std::string& Folder) {
  const std::string Exe = Folder + "/tallowin";
  const std::string Shot = Folder + "/screen.png";
  std::error_code Ignored;
  fs::remove(Shot, Ignored);
  TRun Run;
  const int Watch = inotify_init1(IN_CLOEXEC);
  if (Watch < 0 || inotify_add_watch(Watch, Folder.c_str(), IN_CLOSE_WRITE) < 0) {
    if (Watch >= 0) close(Watch);
    return Run;
  }
  const TClock::time_point Start = TClock::now();
  const pid_t Child = fork();
  if (Child == 0) {
    if (chdir(Folder.c_str()) != 0) _exit(127);
    execl(Exe.c_str(), Exe.c_str(), "--headless", "--screenshot", Shot.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (Child < 0) {
    close(Watch);
    return Run;
  }
  const bool Written = AwaitWritten(Watch, "screen.png", Child);
  Run.Seconds = Seconds(Start, TClock::now());
  Run.CpuSeconds = ProcessorSeconds(Child);
  close(Watch);
  int Status = 0;
  struct rusage Usage {};
  if (wait4(Child, &Status, 0, &Usage) != Child) return Run;
  Run.ExitSeconds = Seconds(Start, TClock::now());
  Run.ExitCpuSeconds = double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) + double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
  Run.PeakMB = double(Usage.ru_maxrss) / 1024.0;
  Run.Ok = Written && WIFEXITED(Status) && WEXITSTATUS(Status) == 0 && fs::file_size(Shot, Ignored) > 0;
  return Run;
}

// The peaks of the starts at 100,000 rows so far, for the growth per row at 1,000,000.
std::vector<double>& PeaksAt100k() {
  static std::vector<double> Peaks;
  return Peaks;
}

double Median(std::vector<double> Values) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const size_t Half = Values.size() / 2;
  return Values.size() % 2 ? Values[Half] : (Values[Half - 1] + Values[Half]) / 2;
}

void BM_StartUpToFirstPaint(benchmark::State& State) {
  UseAbsoluteFontSetup();
  const size_t Rows = size_t(State.range(0));
  const std::string& Folder = ProgramFolders().Folder(Rows);
  TRun Run;
  for (auto _ : State) {
    Run = StartProgram(Folder);
    if (!Run.Ok) {
      State.SkipWithError("the program did not start and write its screenshot");
      break;
    }
    State.SetIterationTime(Run.Seconds);
  }
  State.counters["peakMB"] = Run.PeakMB;
  State.counters["exitSeconds"] = Run.ExitSeconds;
  State.counters["cpuSeconds"] = Run.CpuSeconds;
  State.counters["exitCpuSeconds"] = Run.ExitCpuSeconds;
  State.counters["load1"] = LoadAverage();
  if (Rows == 100000) PeaksAt100k().push_back(Run.PeakMB);
  if (Rows == 1000000 && !PeaksAt100k().empty())
    State.counters["bytes/row over 100k"] = (Run.PeakMB - Median(PeaksAt100k())) * 1024 * 1024 / 900000.0;
}
BENCHMARK(BM_StartUpToFirstPaint)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

// --- In this process ---

// The main window's definition with only its bar part: the manager (its items and bars) and the popup
// menu, on a plain form; no handler is bound. The image list stays out (it shares its images, so they
// outlive it by design), and with it the image combo's reference to it.
std::string BarPartOfMainForm() {
  const auto Bytes = FindResource("TMainForm", FormResourceType);
  if (!Bytes) throw std::runtime_error("the main window's definition is not embedded");
  std::istringstream In(std::string(reinterpret_cast<const char*>(Bytes->data()), Bytes->size()));
  std::string Text = "object BarForm: TForm\n  Width = 540\n  Height = 425\n";
  std::string Line;
  bool Keep = false;
  while (std::getline(In, Line)) {
    if (Line.rfind("  object ", 0) == 0)
      Keep = Line.find(": TzvBarManager") != std::string::npos || Line.find(": TzvBarPopupMenu") != std::string::npos;
    const size_t Indent = Line.find_first_not_of(' ');
    const bool Event = Indent != std::string::npos && Line.compare(Indent, 2, "On") == 0 && Line.find(" = ") != std::string::npos;
    const bool ImageListReference = Line.find("Images = ImageList") != std::string::npos;
    if (Keep && !Event && !ImageListReference) Text += Line + "\n";
    if (Line == "  end") Keep = false;
  }
  return Text + "end\n";
}

void BM_BarPartAlone(benchmark::State& State) {
  Start();
  const std::string Text = BarPartOfMainForm();
  auto Make = [&] {
    auto* Form = static_cast<TForm*>(ReadComponent(Text, New<TForm>(Application, 0)));
    Form->Show();
    THeadless::ProcessMessages();
    return Form;
  };
  // Once untimed: the fonts, glyph caches and classes every later form shares.
  Make()->Free();
  THeadless::ProcessMessages();
  // The empty form alone, shown and painted (its window's surface), to tell the bars' own share.
  double EmptyForm = 0;
  {
    const size_t Before = HeapInUse();
    auto* Form = static_cast<TForm*>(ReadComponent("object BarForm: TForm\n  Width = 540\n  Height = 425\nend\n", New<TForm>(Application, 0)));
    Form->Show();
    THeadless::ProcessMessages();
    EmptyForm = double(HeapInUse()) - double(Before);
    Form->Free();
    THeadless::ProcessMessages();
  }
  double Taken = 0;
  std::vector<double> Lefts;
  const int Objects = GdiObjectCount();
  for (auto _ : State) {
    const size_t Before = HeapInUse();
    TForm* Form = Make();
    State.PauseTiming();
    Taken = double(HeapInUse()) - double(Before);
    if (!GetBarManagerByForm(Form) || GetBarManagerByForm(Form)->Bars()->Count() != 2)
      State.SkipWithError("the bars were not read");
    Form->Free();
    THeadless::ProcessMessages();
    Lefts.push_back(double(HeapInUse()) - double(Before));
    State.ResumeTiming();
  }
  State.counters["heap_bytes"] = Taken;
  State.counters["heap_bytes_of_the_bars"] = Taken - EmptyForm;
  // The median round; the window server's handle table (a slot per window ever made) grows now and then.
  State.counters["heap_left_after_free"] = Median(Lefts);
  State.counters["gdi_objects_left"] = GdiObjectCount() - Objects;
  State.counters["load1"] = LoadAverage();
}
BENCHMARK(BM_BarPartAlone)->Unit(benchmark::kMillisecond);

// The main window over 1,000,000 records in the folder of this executable, where the program looks
// for Data.db; made at the first use and kept for every case after it.
class TLoadedMainWindow {
 public:
  TLoadedMainWindow() {
    Start();
    FTable = ExtractFilePath(Application->ExeName()) + "Data.db";
    WriteSampleTable(ExtractFilePath(Application->ExeName()), 1000000);
    Application->CreateForm(MainForm);
    MainForm->Show();
    Settle();
  }
  ~TLoadedMainWindow() {
    std::error_code Ignored;
    for (const char* Ext : {".db", ".px"}) fs::remove(fs::path(FTable).replace_extension(Ext), Ignored);
  }
  static void Settle() {
    THeadless::ProcessMessages();
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::ProcessMessages();
  }

 private:
  std::string FTable;
};

TLoadedMainWindow& LoadedMainWindow() {
  static TLoadedMainWindow W;
  return W;
}

TzvBarItemLink* LinkOf(TzvBarItemLinks* Links, TzvBarItem* Item) {
  for (int I = 0; I < Links->Count(); ++I)
    if (Links->Items(I)->Item() == Item) return Links->Items(I);
  return nullptr;
}

TPoint Centre(TzvBarItemLinks* Links, const TRect& R) {
  return Links->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

// A shown window with nothing left to paint.
bool Painted(TWinControl* Control) {
  if (!Control || !Control->HandleAllocated() || !IsWindowVisible(Control->Handle())) return false;
  TRect Pending{};
  return !GetUpdateRect(Control->Handle(), &Pending, FALSE);
}

void BM_OpenMenuByItsTitle(benchmark::State& State) {
  LoadedMainWindow();
  TzvBarSubItem* const Menus[] = {MainForm->bsFile, MainForm->bsEdit, MainForm->sbView, MainForm->siOptions, MainForm->sbHelp};
  TzvBarSubItem* Sub = Menus[State.range(0)];
  State.SetLabel(Sub->Caption());
  TzvBarItemLinks* Bar = MainForm->BarManager->Bars()->Items(0)->ItemLinks();
  const TPoint Title = Centre(Bar, LinkOf(Bar, Sub)->ItemRect());
  auto Open = [&] {
    THeadless::Click(Title.X, Title.Y);
    THeadless::ProcessMessages();
  };
  auto Escape = [] {
    THeadless::KeyPress(VK_ESCAPE);
    THeadless::ProcessMessages();
  };
  // Once untimed: the menu's fonts and glyphs.
  Open();
  Escape();
  Escape();
  TLoadedMainWindow::Settle();
  double Closing = 0;
  std::vector<double> Growths;
  const size_t First = HeapInUse();
  const int Objects = GdiObjectCount();
  for (auto _ : State) {
    const size_t Before = HeapInUse();
    const TClock::time_point T0 = TClock::now();
    Open();
    const TClock::time_point T1 = TClock::now();
    auto* Menu = dynamic_cast<TzvBarSubMenuControl*>(Sub->ItemLinks()->BarControl());
    if (!Painted(Menu)) {
      State.SkipWithError("the menu did not open");
      break;
    }
    const TClock::time_point T2 = TClock::now();
    Escape();  // the menu closes, the tree under it repaints
    const TClock::time_point T3 = TClock::now();
    if (Sub->ItemLinks()->BarControl() || !Painted(MainForm->DBTreeView)) {
      State.SkipWithError("Esc did not close the menu and repaint the tree");
      break;
    }
    State.SetIterationTime(Seconds(T0, T1));
    Closing += Seconds(T2, T3);
    Escape();  // the menu bar lets go
    TLoadedMainWindow::Settle();
    Growths.push_back(double(HeapInUse()) - double(Before));
  }
  // A round's growth is its median; the window server's handle table, which keeps a slot for every window
  // ever made (handles are never reused), doubles now and then and is part of what the rounds keep.
  State.counters["esc_ms"] = benchmark::Counter(Closing * 1000, benchmark::Counter::kAvgIterations);
  State.counters["heap_growth_bytes"] = Median(Growths);
  State.counters["gdi_objects_left"] = GdiObjectCount() - Objects;
  State.counters["heap_kept_per_round"] = Growths.empty() ? 0 : (double(HeapInUse()) - double(First)) / double(Growths.size());
  State.counters["load1"] = LoadAverage();
}
BENCHMARK(BM_OpenMenuByItsTitle)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseManualTime();

// Runs F once, Ms milliseconds of virtual time from now, inside whatever loop is running then.
void After(DWORD Ms, std::function<void()> F) {
  static std::map<UINT_PTR, std::function<void()>> Pending;
  static auto Fire = [](HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    auto It = Pending.find(Id);
    if (It == Pending.end()) return;
    auto Action = std::move(It->second);
    Pending.erase(It);
    Action();
  };
  Pending[SetTimer(nullptr, 0, Ms, Fire)] = std::move(F);
}

void BM_PopupMenuByRightClick(benchmark::State& State) {
  LoadedMainWindow();
  TzvDBTreeView* Tree = MainForm->DBTreeView;
  const TPoint At = Tree->ClientToScreen({Tree->ClientWidth() - 20, Tree->ClientHeight() - 20});
  TzvBarItemLinks* Links = MainForm->zvBarPopupMenu->ItemLinks();
  // The popup runs its own loop; the clock stops inside it, once the loop has nothing left to do but
  // wait, and Esc closes it.
  bool Shown = false;
  TClock::time_point Up;
  auto RightClick = [&] {
    Shown = false;
    After(20, [&] {
      Up = TClock::now();
      Shown = Painted(Links->BarControl());
      THeadless::KeyPress(VK_ESCAPE);
    });
    const TClock::time_point T0 = TClock::now();
    THeadless::Click(At.X, At.Y, VK_RBUTTON);
    THeadless::ProcessMessages();
    return T0;
  };
  RightClick();
  TLoadedMainWindow::Settle();
  for (auto _ : State) {
    const TClock::time_point T0 = RightClick();
    if (!Shown || Links->BarControl()) {
      State.SkipWithError("the popup did not open and close");
      break;
    }
    State.SetIterationTime(Seconds(T0, Up));
    TLoadedMainWindow::Settle();
  }
  State.counters["load1"] = LoadAverage();
}
BENCHMARK(BM_PopupMenuByRightClick)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ToolbarImageComboList(benchmark::State& State) {
  LoadedMainWindow();
  TzvBarImageCombo* Combo = MainForm->cbImage;
  TzvBarItemLinks* Links = MainForm->BarManager->Bars()->Items(1)->ItemLinks();
  auto* Control = dynamic_cast<TCustomzvBarComboControl*>(LinkOf(Links, Combo)->Control());
  const TPoint Button = Centre(Links, Control->ButtonRect());
  auto Drop = [&] {
    THeadless::Click(Button.X, Button.Y);
    THeadless::ProcessMessages();
  };
  auto Close = [&] {
    for (int I = 0; I < 2 && ActiveBarControl(); ++I) {
      THeadless::KeyPress(VK_ESCAPE);
      THeadless::ProcessMessages();
    }
    TLoadedMainWindow::Settle();
  };
  Drop();
  Close();
  for (auto _ : State) {
    const TClock::time_point T0 = TClock::now();
    Drop();
    const TClock::time_point T1 = TClock::now();
    if (!Painted(Combo->ListBox())) {
      State.SkipWithError("the list did not drop down");
      break;
    }
    State.SetIterationTime(Seconds(T0, T1));
    Close();
    if (IsWindowVisible(Combo->ListBox()->Handle())) {
      State.SkipWithError("Esc did not close the list");
      break;
    }
  }
  State.counters["load1"] = LoadAverage();
}
BENCHMARK(BM_ToolbarImageComboList)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- the grid window over the loaded main window ----
//
// The grid window made hidden beside the main window of 1,000,000 records: its first show by the
// toolbar's grid button (the one reload it put off; at most 2.5 s, peak growth at most 700 bytes per
// row); a click on a tree node with the grid shown (its refresh included; at most 2.5 s to both windows
// painted, heap back within 1%); and with the grid hidden (at most 20 ms to the tree painted).

void EnsureGridWindow() {
  LoadedMainWindow();
  if (!GridForm) Application->CreateForm(GridForm);
}

void PressGridButton() {
  // A single click: a second one within the double-click time is a double click, which the button
  // does not take as a press.
  THeadless::RunFor(GetDoubleClickTime() + 1);
  TzvBarItemLinks* Toolbar = MainForm->BarManager->Bars()->Items(1)->ItemLinks();
  const TPoint P = Centre(Toolbar, LinkOf(Toolbar, MainForm->btnGrid)->ItemRect());
  THeadless::Click(P.X, P.Y);
  THeadless::ProcessMessages();
}

void BM_GridWindowFirstShow(benchmark::State& State) {
  EnsureGridWindow();
  for (auto _ : State) {
    if (GridForm->Visible()) {
      State.SkipWithError("the grid window was shown already: the first show is measured once per process");
      break;
    }
    const double PeakBefore = PeakResidentMB();
    const TClock::time_point T0 = TClock::now();
    PressGridButton();
    const bool Shown = Painted(GridForm->zvDBGrid1);
    State.SetIterationTime(Seconds(T0, TClock::now()));
    if (!Shown) State.SkipWithError("the grid window was not painted");
    State.counters["peak_growth_B_per_row"] = (PeakResidentMB() - PeakBefore) * 1024 * 1024 / 1000000.0;
    State.counters["rows"] = GridForm->zvDBGrid1->Count();
  }
  State.counters["load1"] = LoadAverage();
}
BENCHMARK(BM_GridWindowFirstShow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_TreeClickWithGridWindow(benchmark::State& State) {
  const bool Shown = State.range(0) != 0;
  EnsureGridWindow();
  if (GridForm->Visible() != Shown) PressGridButton();
  State.SetLabel(Shown ? "grid window shown" : "grid window hidden");
  if (GridForm->Visible() != Shown) {
    State.SkipWithError("the grid button did not show or hide the grid window");
    return;
  }
  THeadless::RunFor(GetDoubleClickTime() + 1);
  ClickTreeRow(1);
  const size_t Heap = HeapInUse();
  int Index = 0;
  for (auto _ : State) {
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::ProcessMessages();
    const TClock::time_point T0 = TClock::now();
    ClickTreeRow(Index++ % 2 ? 1 : 2);
    const bool Done = Painted(MainForm->DBTreeView) && (!Shown || Painted(GridForm->zvDBGrid1));
    State.SetIterationTime(Seconds(T0, TClock::now()));
    if (!Done) {
      State.SkipWithError("a window was left unpainted");
      break;
    }
  }
  State.counters["heap_change_pct"] = (double(HeapInUse()) - double(Heap)) * 100.0 / double(Heap);
  State.counters["load1"] = LoadAverage();
}
BENCHMARK(BM_TreeClickWithGridWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
