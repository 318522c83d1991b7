// A click on a node of the main window's tree with the grid window hidden, over a sample Data.db of
// 10,000 or 1,000,000 random records, the program's four windows made as it makes them: from the
// injected click to the tree painted again, with DS1 on the clicked node's record. The grid window is
// either never shown (grid:0) or shown and hidden again by the toolbar's grid button (grid:1).
// Target: at most 20 ms at 1,000,000 records, the same as at 10,000.
//
// Each iteration clicks the node of one of the two last records in turn (of those within eight levels
// of the top, so that their text lies inside the tree; made visible untimed, the double-click time
// passed), so that every click is a single one that moves the selection and the dataset to the far
// end of the table, where a search through the records costs most. The hidden window of more controls
// follows DS1 too: its lookup tree names the clicked node's record. Wall time is the manual time;
// cpu_ms is the process's CPU time over the same span, for a machine shared with others. Run with
// --benchmark_repetitions=5 for medians.
//
// Data.db is written beside this executable, where the program looks for it; one row count per
// process keeps the heap of the other out (--benchmark_filter=rows:10000/ or rows:1000000/).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppBench.h"
#include "app/FindForm.h"
#include "app/GridForm.h"
#include "app/MainForm.h"
#include "app/MoreForm.h"
#include "app/Program.h"
#include "platform/base/Modules.h"
#include "platform/base/SysUtils.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

namespace {

namespace fs = std::filesystem;
using appbench::LoadAverage;
using appbench::Start;
using appbench::WriteSampleTable;
using TClock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

void Settle() {
  THeadless::ProcessMessages();
  THeadless::RunFor(GetDoubleClickTime() + 1);
  THeadless::ProcessMessages();
}

// The program's windows over Rows records, the main window shown; the table goes with them.
class TMainWindowOver {
 public:
  explicit TMainWindowOver(size_t Rows) : FRows(Rows) {
    Start();
    FFolder = ExtractFilePath(Application->ExeName());
    WriteSampleTable(FFolder, Rows);
    CreateProgramForms();
    MainForm->Show();
    Settle();
  }
  ~TMainWindowOver() {
    for (TForm** Form : {reinterpret_cast<TForm**>(&FindForm), reinterpret_cast<TForm**>(&MoreForm),
                         reinterpret_cast<TForm**>(&GridForm), reinterpret_cast<TForm**>(&MainForm)}) {
      (*Form)->Free();
      *Form = nullptr;
    }
    THeadless::ProcessMessages();
    std::error_code Ignored;
    for (const char* Name : {"Data.db", "Data.px"}) fs::remove(fs::path(FFolder) / Name, Ignored);
  }
  size_t Rows() const { return FRows; }

 private:
  size_t FRows;
  std::string FFolder;
};

TMainWindowOver& MainWindowOver(size_t Rows) {
  static std::unique_ptr<TMainWindowOver> Window;
  if (!Window || Window->Rows() != Rows) {
    Window.reset();
    Window = std::make_unique<TMainWindowOver>(Rows);
  }
  return *Window;
}

// A shown window with nothing left to paint.
bool Painted(TWinControl* Control) {
  if (!Control || !Control->HandleAllocated() || !IsWindowVisible(Control->Handle())) return false;
  TRect Pending{};
  return !GetUpdateRect(Control->Handle(), &Pending, FALSE);
}

// The toolbar's grid button clicked as a single click.
void PressGridButton() {
  Settle();
  TzvBarItemLinks* Toolbar = MainForm->BarManager->Bars()->Items(1)->ItemLinks();
  for (int I = 0; I < Toolbar->Count(); ++I)
    if (Toolbar->Items(I)->Item() == MainForm->btnGrid) {
      const TRect R = Toolbar->Items(I)->ItemRect();
      const TPoint P = Toolbar->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
      THeadless::Click(P.X, P.Y);
    }
  Settle();
}

void BM_TreeNodeClick(benchmark::State& State) {
  MainWindowOver(size_t(State.range(0)));
  if (State.range(1) != 0 && !GridForm->Visible()) {
    PressGridButton();
    if (!GridForm->Visible()) State.SkipWithError("the grid button did not show the grid window");
    PressGridButton();
  }
  if (GridForm->Visible()) {
    State.SkipWithError("the grid window is shown");
    return;
  }
  TzvDBTreeView* Tree = MainForm->DBTreeView;
  TField* Key = MainForm->T1->FieldByName("Pr_id");
  auto Click = [&](TTreeNode* Node) {
    const TRect R = Node->DisplayRect(true);
    const TPoint P = Tree->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    THeadless::Click(P.X, P.Y);
    THeadless::ProcessMessages();
  };
  // The two last records whose nodes are shallow enough for their text to lie inside the tree.
  std::vector<TTreeNode*> Targets;
  for (int Key = int(State.range(0)); Key > 0 && Targets.size() < 2; --Key)
    if (TTreeNode* Node = Tree->DBTreeNodes()->FindNodeByKey(Key); Node && Node->Level() <= 8) Targets.push_back(Node);
  if (Targets.size() < 2) {
    State.SkipWithError("no nodes to click");
    return;
  }
  auto Bring = [&](TTreeNode* Node) {
    // Again once the scroll bars the expansion brought have taken their room.
    for (int Pass = 0; Pass < 2; ++Pass) {
      Node->MakeVisible();
      Settle();
    }
  };
  // Untimed: whatever the first selection makes for good; then the first click that moves far, timed
  // on its own (what a search builds once per table, counters first_far_click_ms and its CPU time).
  Bring(Tree->DBTreeNodes()->FindNodeByKey(1));
  Click(Tree->DBTreeNodes()->FindNodeByKey(1));
  Bring(Targets[1]);
  const double FirstCpu = ProcessCpuSeconds();
  const TClock::time_point First = TClock::now();
  Click(Targets[1]);
  State.counters["first_far_click_ms"] = std::chrono::duration<double>(TClock::now() - First).count() * 1000;
  State.counters["first_far_click_cpu_ms"] = (ProcessCpuSeconds() - FirstCpu) * 1000;
  double Cpu = 0;
  int Index = 0;
  for (auto _ : State) {
    TTreeNode* Node = Targets[size_t(Index++ % 2)];
    Bring(Node);
    const double Cpu0 = ProcessCpuSeconds();
    const TClock::time_point T0 = TClock::now();
    Click(Node);
    const bool Done = Painted(Tree);
    State.SetIterationTime(std::chrono::duration<double>(TClock::now() - T0).count());
    Cpu += ProcessCpuSeconds() - Cpu0;
    auto* DBNode = dynamic_cast<TzvDBTreeNode*>(Node);
    if (!Done || Tree->Selected() != Node || !DBNode || !VarEqualSafe(Key->Value(), DBNode->KeyFieldValue()) ||
        MoreForm->zvDBLookupTreeView->Text() != Node->Text()) {
      State.SkipWithError("the click did not select the node, move DS1 and the controls on it to its record and paint the tree");
      break;
    }
  }
  State.counters["cpu_ms"] = benchmark::Counter(Cpu * 1000, benchmark::Counter::kAvgIterations);
  State.counters["nodes"] = Tree->Items()->Count();
  State.counters["load1"] = LoadAverage();
}
BENCHMARK(BM_TreeNodeClick)
    ->ArgsProduct({{10000, 1000000}, {0, 1}})
    ->ArgNames({"rows", "grid"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
