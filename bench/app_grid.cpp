// The program's grid window beside its main window, on the headless 1024x768 screen, over a sample Data.db of
// 100,000 or 1,000,000 random records beside this executable (written as tools/make-sample-table --rows
// writes it). The windows are made as the main block makes them. The start-up and first-show rounds each run
// in a child process of their own, forked after fonts and classes were warmed on a small table, so that
// every round starts from a heap that never held the rows, as the program does.
//
// - BM_StartUpWithHiddenGrid: the four windows made and the main window painted, against the same start-up
//   without the grid window, alternating in every round: the hidden grid adds at most 0.05 s at either size.
// - BM_GridFirstShow: the toolbar's grid button clicked once after start-up, to the grid window painted (the
//   one reload the hidden grid put off): at most 2.5 s and 700 bytes of peak growth per row at 1,000,000.
// - BM_GridShownAgain: the grid window closed by the button and the button clicked again with the table
//   unchanged, to the grid painted: at most 20 ms at 100,000 rows and nothing allocated per row.
// - BM_TreeClickBesideGrid: a click on a tree node to the tree (and the grid, when shown) painted, the grid's
//   refresh included: at most 200 ms at 100,000 and 2.5 s at 1,000,000 with the grid shown, the heap back
//   within 1%; with the grid hidden it is the tree's own cost, and the difference is the grid's share.
//
// The machine is shared: every figure is wall time (manual time) with the process's CPU time over the same
// span beside it (cpu_ms), and counter load1 is the load average as it was measured. Five rounds each;
// counters that say "median" are the medians of the rounds.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AppBench.h"
#include "app/FindForm.h"
#include "app/GridForm.h"
#include "app/MainForm.h"
#include "app/MoreForm.h"
#include "app/Program.h"
#include "platform/base/LargePages.h"
#include "platform/base/Modules.h"
#include "platform/base/SysUtils.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

namespace {

namespace fs = std::filesystem;
using appbench::ClickTreeRow;
using appbench::LoadAverage;
using appbench::PeakResidentMB;
using appbench::Start;
using TClock = std::chrono::steady_clock;

size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd + zv::LargePagesInUse(); }

double CpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

// Wall and CPU seconds of one measured span.
struct TSpan {
  TClock::time_point Wall = TClock::now();
  double Cpu = CpuSeconds();
  double WallSeconds() const { return std::chrono::duration<double>(TClock::now() - Wall).count(); }
  double CpuSpent() const { return CpuSeconds() - Cpu; }
};

double Median(std::vector<double> Values) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const size_t Half = Values.size() / 2;
  return Values.size() % 2 ? Values[Half] : (Values[Half - 1] + Values[Half]) / 2;
}

// Restarts the resident high-water mark from what is resident now, so that a span's peak can be read.
void RestartPeak() {
  malloc_trim(0);
  if (std::FILE* Refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", Refs);
    std::fclose(Refs);
  }
}

// Data.db of Rows random records beside this executable, where the program looks for it; written in a
// child process, so that this process's heap does not keep what making it took. Removed at exit.
class TSampleTable {
 public:
  ~TSampleTable() {
    std::error_code Ignored;
    for (const char* Ext : {".db", ".px"}) fs::remove(fs::path(Folder() + "Data").replace_extension(Ext), Ignored);
  }
  void Use(size_t Rows) {
    if (Rows == FRows) return;
    appbench::WriteSampleTable(Folder(), Rows);
    FRows = Rows;
  }

 private:
  static std::string Folder() { return ExtractFilePath(Application->ExeName()); }
  size_t FRows = 0;
};

TSampleTable& SampleTable() {
  static TSampleTable T;
  return T;
}

void Settle() {
  THeadless::ProcessMessages();
  THeadless::RunFor(GetDoubleClickTime() + 1);
  THeadless::ProcessMessages();
}

// Runs Measure in a child process made for it and answers the figures it gave: every round starts from a
// heap that has not yet held and freed a million nodes, as the program's first show does. Empty when the
// child failed.
template <class F>
std::vector<double> InChild(F Measure) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return {};
  const pid_t Child = fork();
  if (Child == 0) {
    close(Pipe[0]);
    std::vector<double> Figures;
    try {
      Figures = Measure();
    } catch (...) {
      _exit(1);
    }
    const size_t Bytes = Figures.size() * sizeof(double);
    const bool Written = write(Pipe[1], Figures.data(), Bytes) == ssize_t(Bytes);
    _exit(Written ? 0 : 1);
  }
  close(Pipe[1]);
  std::vector<double> Figures;
  double Figure = 0;
  while (Child > 0 && read(Pipe[0], &Figure, sizeof Figure) == ssize_t(sizeof Figure)) Figures.push_back(Figure);
  close(Pipe[0]);
  int Status = 0;
  if (Child < 0 || waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return {};
  return Figures;
}

// A shown window with nothing left to paint.
bool Painted(TWinControl* Control) {
  if (!Control || !Control->HandleAllocated() || !IsWindowVisible(Control->Handle())) return false;
  TRect Pending{};
  return !GetUpdateRect(Control->Handle(), &Pending, FALSE);
}

// The program's windows over Rows records, made in the main block's order, the main window shown and
// painted; freed again at the end of the scope.
struct TProgramWindows {
  TProgramWindows(size_t Rows, bool WithGrid) {
    Start();
    SampleTable().Use(Rows);
    Application->CreateForm(MainForm);
    if (WithGrid) {
      TSpan Span;
      Application->CreateForm(GridForm);
      GridWindowSeconds = Span.WallSeconds();
      GridWindowCpuSeconds = Span.CpuSpent();
    }
    Application->CreateForm(MoreForm);
    Application->CreateForm(FindForm);
    MainForm->Show();
    THeadless::ProcessMessages();
  }
  ~TProgramWindows() {
    for (TForm** Form : {reinterpret_cast<TForm**>(&FindForm), reinterpret_cast<TForm**>(&MoreForm),
                         reinterpret_cast<TForm**>(&GridForm), reinterpret_cast<TForm**>(&MainForm)})
      if (*Form) {
        (*Form)->Free();
        *Form = nullptr;
      }
    THeadless::ProcessMessages();
  }
  // The grid window's own making, of the last windows made with it.
  static inline double GridWindowSeconds = 0, GridWindowCpuSeconds = 0;
  TProgramWindows(const TProgramWindows&) = delete;
  TProgramWindows& operator=(const TProgramWindows&) = delete;
};

TzvBarItemLink* LinkOf(TzvBarItemLinks* Links, TzvBarItem* Item) {
  for (int I = 0; I < Links->Count(); ++I)
    if (Links->Items(I)->Item() == Item) return Links->Items(I);
  return nullptr;
}

void PressGridButton() {
  TzvBarItemLinks* Toolbar = MainForm->BarManager->Bars()->Items(1)->ItemLinks();
  const TRect R = LinkOf(Toolbar, MainForm->btnGrid)->ItemRect();
  const TPoint P = Toolbar->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  THeadless::Click(P.X, P.Y);
  THeadless::ProcessMessages();
}

bool GridPainted(size_t Rows) {
  return GridForm->Visible() && Painted(GridForm) && Painted(GridForm->zvDBGrid1) &&
         size_t(GridForm->zvDBGrid1->Count()) == Rows;
}

void SetCommonCounters(benchmark::State& State, const std::vector<double>& Wall, const std::vector<double>& Cpu) {
  State.counters["wall_ms_median"] = Median(Wall) * 1e3;
  State.counters["cpu_ms_median"] = Median(Cpu) * 1e3;
  State.counters["load1"] = LoadAverage();
}

// Fonts, glyphs and classes, made once in this process for every child after it.
void Warm() {
  static bool Done = [] {
    TProgramWindows Windows(1000, true);
    Settle();
    PressGridButton();
    Settle();
    return true;
  }();
  (void)Done;
}

void BM_StartUpWithHiddenGrid(benchmark::State& State) {
  const size_t Rows = size_t(State.range(0));
  Warm();
  SampleTable().Use(Rows);
  std::vector<double> With, Without, Added, Cpu, CpuWithout, PeakWith, PeakWithout, GridWindow, GridWindowCpu;
  int Round = 0;
  for (auto _ : State) {
    double Seconds[2] = {0, 0};
    // The order alternates, so that neither side always runs on a warmer machine.
    for (int Side = 0; Side < 2; ++Side) {
      const bool WithGrid = (Side + Round) % 2 == 0;
      const std::vector<double> Figures = InChild([&] {
        RestartPeak();
        const double PeakBefore = PeakResidentMB();
        TSpan Span;
        TProgramWindows Windows(Rows, WithGrid);
        const double Wall = Span.WallSeconds(), CpuSpent = Span.CpuSpent();
        const bool Shown = Painted(MainForm) && Painted(MainForm->DBTreeView) && !(WithGrid && GridForm->Visible());
        return std::vector<double>{Wall, CpuSpent, PeakResidentMB() - PeakBefore, Shown ? 1.0 : 0.0,
                                   TProgramWindows::GridWindowSeconds, TProgramWindows::GridWindowCpuSeconds};
      });
      if (Figures.size() != 6 || Figures[3] != 1) {
        State.SkipWithError("the main window alone was not painted");
        return;
      }
      Seconds[WithGrid] = Figures[0];
      (WithGrid ? Cpu : CpuWithout).push_back(Figures[1]);
      (WithGrid ? PeakWith : PeakWithout).push_back(Figures[2]);
      if (WithGrid) {
        GridWindow.push_back(Figures[4]);
        GridWindowCpu.push_back(Figures[5]);
      }
    }
    ++Round;
    With.push_back(Seconds[1]);
    Without.push_back(Seconds[0]);
    Added.push_back(Seconds[1] - Seconds[0]);
    State.SetIterationTime(Seconds[1]);
  }
  State.counters["without_grid_ms_median"] = Median(Without) * 1e3;
  State.counters["with_grid_ms_median"] = Median(With) * 1e3;
  State.counters["grid_added_ms_median"] = Median(Added) * 1e3;
  // The grid window's own making, timed inside the start-up with it: the part of the difference that is its.
  State.counters["grid_window_made_ms_median"] = Median(GridWindow) * 1e3;
  State.counters["grid_window_made_cpu_ms_median"] = Median(GridWindowCpu) * 1e3;
  State.counters["cpu_without_grid_ms_median"] = Median(CpuWithout) * 1e3;
  State.counters["peak_growth_MB_with"] = Median(PeakWith);
  State.counters["peak_growth_MB_without"] = Median(PeakWithout);
  SetCommonCounters(State, With, Cpu);
}
BENCHMARK(BM_StartUpWithHiddenGrid)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_GridFirstShow(benchmark::State& State) {
  const size_t Rows = size_t(State.range(0));
  Warm();
  SampleTable().Use(Rows);
  std::vector<double> Wall, Cpu, PerRow;
  for (auto _ : State) {
    const std::vector<double> Figures = InChild([&] {
      TProgramWindows Windows(Rows, true);
      Settle();
      RestartPeak();
      const double PeakBefore = PeakResidentMB();
      TSpan Span;
      PressGridButton();
      const bool Shown = GridPainted(Rows);
      const double Wall = Span.WallSeconds(), CpuSpent = Span.CpuSpent();
      return std::vector<double>{Wall, CpuSpent, PeakResidentMB() - PeakBefore, Shown ? 1.0 : 0.0};
    });
    if (Figures.size() != 4 || Figures[3] != 1) {
      State.SkipWithError("the grid window was not painted with every row");
      return;
    }
    State.SetIterationTime(Figures[0]);
    Wall.push_back(Figures[0]);
    Cpu.push_back(Figures[1]);
    PerRow.push_back(Figures[2] * 1024 * 1024 / double(Rows));
  }
  State.counters["peak_growth_B_per_row_median"] = Median(PerRow);
  SetCommonCounters(State, Wall, Cpu);
}
BENCHMARK(BM_GridFirstShow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_GridShownAgain(benchmark::State& State) {
  const size_t Rows = size_t(State.range(0));
  TProgramWindows Windows(Rows, true);
  Settle();
  PressGridButton();  // the first show, with its reload
  Settle();
  std::vector<double> Wall, Cpu, Growth;
  for (auto _ : State) {
    PressGridButton();  // closed
    Settle();
    if (GridForm->Visible()) {
      State.SkipWithError("the grid button did not close the grid window");
      break;
    }
    const size_t Before = HeapInUse();
    TSpan Span;
    PressGridButton();
    const bool Shown = GridPainted(Rows);
    Wall.push_back(Span.WallSeconds());
    Cpu.push_back(Span.CpuSpent());
    State.SetIterationTime(Wall.back());
    Growth.push_back(double(HeapInUse()) - double(Before));
    if (!Shown) {
      State.SkipWithError("the grid window was not painted with every row");
      break;
    }
    Settle();
  }
  State.counters["heap_growth_B_median"] = Median(Growth);
  State.counters["heap_growth_B_per_row_median"] = Median(Growth) / double(Rows);
  SetCommonCounters(State, Wall, Cpu);
}
BENCHMARK(BM_GridShownAgain)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_TreeClickBesideGrid(benchmark::State& State) {
  const size_t Rows = size_t(State.range(0));
  const bool Shown = State.range(1) != 0;
  State.SetLabel(Shown ? "grid window shown" : "grid window hidden");
  TProgramWindows Windows(Rows, true);
  Settle();
  if (Shown) PressGridButton();
  Settle();
  // Once untimed, so that the heap is measured from a tree and grid that have been clicked before.
  ClickTreeRow(1);
  Settle();
  const size_t Heap = HeapInUse();
  std::vector<double> Wall, Cpu;
  int Index = 0;
  for (auto _ : State) {
    TSpan Span;
    ClickTreeRow(Index++ % 2 ? 1 : 2);
    const bool Done = Painted(MainForm->DBTreeView) && (!Shown || GridPainted(Rows));
    Wall.push_back(Span.WallSeconds());
    Cpu.push_back(Span.CpuSpent());
    State.SetIterationTime(Wall.back());
    if (!Done) {
      State.SkipWithError("a window was left unpainted");
      break;
    }
    Settle();
  }
  State.counters["heap_change_pct"] = (double(HeapInUse()) - double(Heap)) * 100.0 / double(Heap);
  SetCommonCounters(State, Wall, Cpu);
}
BENCHMARK(BM_TreeClickBesideGrid)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
