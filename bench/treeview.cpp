// The tree-view control with a million items: adding them, expanding and collapsing all, painting one
// screen (and painting and copying it out at three sizes), selecting the last item; adding and painting a million items whose text the parent supplies; and the class library's tree view adding a million nodes under
// BeginUpdate, FullExpand and FullCollapse. Run with FONTCONFIG_FILE=tests/fonts.conf for the test fonts.
// One screen of callback items painted and copied, at 10k, 100k and 1M items: measured 0.53-0.68 ms, from
// 1.39-1.62 ms while every paint measured every text again (medians of 5 runs on a busy machine).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/base/Modules.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/native/TreeViewCtl.h"
#include "platform/win/Headless.h"

namespace {

// 100 roots x 100 children x 99 grandchildren: 1,000,100 items.
constexpr int Roots = 100, Children = 100, GrandChildren = 99;

// The control whose items ask their parent for text (the class library's trees answer for themselves).
HWND CallbackTree = nullptr;

LRESULT ParentProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_NOTIFY) {
    auto* D = reinterpret_cast<TVDISPINFO*>(LParam);
    if (D->hdr.hwndFrom == CallbackTree && D->hdr.code == TVN_GETDISPINFO && (D->item.mask & TVIF_TEXT))
      std::snprintf(D->item.pszText, std::size_t(D->item.cchTextMax), "Item %ld", long(D->item.lParam));
    return 0;
  }
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}

struct TTree {
  HWND Parent = nullptr;
  HWND Tree = nullptr;
  std::vector<HTREEITEM> Parents;  // every item with children, parents before their children
  HTREEITEM Last = nullptr;
};

void Setup() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  THeadless::Reset();
  THeadless::SetScreenSize(1024, 768);
  InitTreeViewClass();
  WNDCLASS C;
  C.lpfnWndProc = ParentProc;
  C.lpszClassName = "TreeBenchParent";
  RegisterClass(&C);
}

TTree MakeWindow() {
  Setup();
  TTree T;
  T.Parent = CreateWindowEx(0, "TreeBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 620, nullptr, nullptr,
                            nullptr, nullptr);
  T.Tree = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                          0, 0, 400, 600, T.Parent, nullptr, nullptr, nullptr);
  THeadless::ProcessMessages();
  return T;
}

HTREEITEM Insert(HWND Tree, HTREEITEM Parent, const char* Text) {
  TVINSERTSTRUCT I;
  I.hParent = Parent;
  I.hInsertAfter = TVI_LAST;
  I.item.mask = TVIF_TEXT;
  I.item.pszText = const_cast<char*>(Text);
  return TreeView_InsertItem(Tree, &I);
}

HTREEITEM InsertCallback(HWND Tree, HTREEITEM Parent, LPARAM Param) {
  TVINSERTSTRUCT I;
  I.hParent = Parent;
  I.hInsertAfter = TVI_LAST;
  I.item.mask = TVIF_TEXT | TVIF_PARAM;
  I.item.pszText = LPSTR_TEXTCALLBACK;
  I.item.lParam = Param;
  return TreeView_InsertItem(Tree, &I);
}

// The same shape with callback text, as a data-aware tree inserts its records.
void FillCallback(TTree& T) {
  CallbackTree = T.Tree;
  LPARAM N = 0;
  T.Parents.reserve(Roots + Roots * Children);
  for (int R = 0; R < Roots; ++R) {
    HTREEITEM Root = InsertCallback(T.Tree, TVI_ROOT, N++);
    T.Parents.push_back(Root);
    for (int C = 0; C < Children; ++C) {
      HTREEITEM Child = InsertCallback(T.Tree, Root, N++);
      T.Parents.push_back(Child);
      for (int G = 0; G < GrandChildren; ++G) T.Last = InsertCallback(T.Tree, Child, N++);
    }
  }
}

// Roots x Children x GrandChildren items with texts of their own.
void FillShaped(TTree& T, int R, int C, int G) {
  char Text[32];
  T.Parents.reserve(size_t(R + R * C));
  for (int I = 0; I < R; ++I) {
    std::snprintf(Text, sizeof(Text), "Root %d", I);
    HTREEITEM Root = Insert(T.Tree, TVI_ROOT, Text);
    T.Parents.push_back(Root);
    for (int J = 0; J < C; ++J) {
      std::snprintf(Text, sizeof(Text), "Child %d.%d", I, J);
      HTREEITEM Child = Insert(T.Tree, Root, Text);
      T.Parents.push_back(Child);
      for (int K = 0; K < G; ++K) {
        std::snprintf(Text, sizeof(Text), "Item %d.%d.%d", I, J, K);
        T.Last = Insert(T.Tree, Child, Text);
      }
    }
  }
}

void Fill(TTree& T) { FillShaped(T, Roots, Children, GrandChildren); }

void Destroy(TTree& T) {
  DestroyWindow(T.Parent);
  THeadless::ProcessMessages();
}

// The tree every benchmark after the first works on.
TTree& Shared() {
  static TTree T = [] {
    TTree N = MakeWindow();
    Fill(N);
    THeadless::ProcessMessages();
    return N;
  }();
  return T;
}

void ExpandAll(TTree& T) {
  for (HTREEITEM P : T.Parents) TreeView_Expand(T.Tree, P, TVE_EXPAND);
}

void CollapseAll(TTree& T) {
  for (auto It = T.Parents.rbegin(); It != T.Parents.rend(); ++It) TreeView_Expand(T.Tree, *It, TVE_COLLAPSE);
}

// Forgets the first expansions, so every expand and collapse notifies the parent as a first one does.
void ForgetExpansions(TTree& T) {
  TVITEM V;
  V.mask = TVIF_STATE;
  V.stateMask = TVIS_EXPANDEDONCE;
  for (HTREEITEM P : T.Parents) {
    V.hItem = P;
    TreeView_SetItem(T.Tree, &V);
  }
}

void BM_AddMillionItems(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    TTree T = MakeWindow();
    State.ResumeTiming();
    Fill(T);
    State.PauseTiming();
    if (TreeView_GetCount(T.Tree) != UINT(Roots + Roots * Children + Roots * Children * GrandChildren))
      State.SkipWithError("wrong count");
    Destroy(T);
    State.ResumeTiming();
  }
}
BENCHMARK(BM_AddMillionItems)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ExpandAll(benchmark::State& State) {
  TTree& T = Shared();
  for (auto _ : State) {
    State.PauseTiming();
    CollapseAll(T);
    ForgetExpansions(T);
    State.ResumeTiming();
    ExpandAll(T);
  }
  State.counters["rows"] = double(T.Parents.size() + Roots * Children * GrandChildren);
}
BENCHMARK(BM_ExpandAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_CollapseAll(benchmark::State& State) {
  TTree& T = Shared();
  for (auto _ : State) {
    State.PauseTiming();
    ExpandAll(T);
    ForgetExpansions(T);
    State.ResumeTiming();
    CollapseAll(T);
  }
}
BENCHMARK(BM_CollapseAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_PaintScreen(benchmark::State& State) {
  TTree& T = Shared();
  ExpandAll(T);
  TreeView_SelectSetFirstVisible(T.Tree, T.Parents[Roots + Roots * Children / 2]);
  UpdateWindow(T.Tree);
  for (auto _ : State) {
    InvalidateRect(T.Tree, nullptr, FALSE);
    UpdateWindow(T.Tree);
  }
  State.counters["rows"] = double(TreeView_GetVisibleCount(T.Tree));
}
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SelectLast(benchmark::State& State) {
  TTree& T = Shared();
  ExpandAll(T);
  for (auto _ : State) {
    State.PauseTiming();
    TreeView_SelectItem(T.Tree, TreeView_GetRoot(T.Tree));
    UpdateWindow(T.Tree);
    State.ResumeTiming();
    TreeView_SelectItem(T.Tree, T.Last);
    UpdateWindow(T.Tree);
  }
}
BENCHMARK(BM_SelectLast)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AddMillionCallbackItems(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    TTree T = MakeWindow();
    State.ResumeTiming();
    FillCallback(T);
    State.PauseTiming();
    if (TreeView_GetCount(T.Tree) != UINT(Roots + Roots * Children + Roots * Children * GrandChildren))
      State.SkipWithError("wrong count");
    Destroy(T);
    State.ResumeTiming();
  }
}
BENCHMARK(BM_AddMillionCallbackItems)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PaintScreenCallback(benchmark::State& State) {
  TTree T = MakeWindow();
  FillCallback(T);
  ExpandAll(T);
  TreeView_SelectSetFirstVisible(T.Tree, T.Parents[Roots + Roots * Children / 2]);
  UpdateWindow(T.Tree);
  for (auto _ : State) {
    InvalidateRect(T.Tree, nullptr, FALSE);
    UpdateWindow(T.Tree);
  }
  State.counters["rows"] = double(TreeView_GetVisibleCount(T.Tree));
  Destroy(T);
}
BENCHMARK(BM_PaintScreenCallback)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One screen painted and copied off the screen, at 10k, 100k and 1M callback items (roots of 99 children,
// all expanded, the middle on top): the paint must not follow the item count.
void BM_PaintAndCopyCallback(benchmark::State& State) {
  TTree T = MakeWindow();
  CallbackTree = T.Tree;
  const int Items = int(State.range(0)), Parents = Items / 100;
  for (int R = 0; R < Parents; ++R) {
    HTREEITEM Root = InsertCallback(T.Tree, TVI_ROOT, R * 100);
    T.Parents.push_back(Root);
    for (int C = 1; C < 100; ++C) T.Last = InsertCallback(T.Tree, Root, R * 100 + C);
  }
  ExpandAll(T);
  TreeView_SelectSetFirstVisible(T.Tree, T.Parents[T.Parents.size() / 2]);
  UpdateWindow(T.Tree);
  for (auto _ : State) {
    InvalidateRect(T.Tree, nullptr, FALSE);
    UpdateWindow(T.Tree);
    benchmark::DoNotOptimize(THeadless::WindowScreenshot(T.Tree));
  }
  Destroy(T);
}
BENCHMARK(BM_PaintAndCopyCallback)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Roots x Children x GrandChildren items, expanded, scrolled to the middle, one selected on screen.
TTree MakeShaped(int R, int C, int G) {
  TTree T = MakeWindow();
  FillShaped(T, R, C, G);
  ExpandAll(T);
  TreeView_SelectSetFirstVisible(T.Tree, T.Parents[T.Parents.size() / 2]);
  TreeView_SelectItem(T.Tree, TreeView_GetNextVisible(T.Tree, TreeView_GetFirstVisible(T.Tree)));
  UpdateWindow(T.Tree);
  return T;
}

// 10,010 / 100,010 / 1,000,100 items.
TTree MakeSized(int Size) {
  switch (Size) {
    case 10000: return MakeShaped(10, 10, 99);
    case 100000: return MakeShaped(10, 100, 99);
    default: return MakeShaped(Roots, Children, GrandChildren);
  }
}

// One screen painted and copied out, into the same surface each time.
void BM_PaintAndCopy(benchmark::State& State) {
  TTree T = MakeSized(int(State.range(0)));
  TSurface Shot(0, 0);
  for (auto _ : State) {
    InvalidateRect(T.Tree, nullptr, FALSE);
    UpdateWindow(T.Tree);
    THeadless::WindowScreenshot(T.Tree, Shot);
  }
  Destroy(T);
}
BENCHMARK(BM_PaintAndCopy)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same with a fresh surface per copy.
void BM_PaintAndCopyFresh(benchmark::State& State) {
  TTree T = MakeSized(int(State.range(0)));
  for (auto _ : State) {
    InvalidateRect(T.Tree, nullptr, FALSE);
    UpdateWindow(T.Tree);
    benchmark::DoNotOptimize(THeadless::WindowScreenshot(T.Tree));
  }
  Destroy(T);
}
BENCHMARK(BM_PaintAndCopyFresh)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// ---- the class library's tree view ----

TTreeView* MakeTreeView(HWND Parent) {
  static bool Units = false;
  if (!Units) {
    Units = true;
    RegisterVclUnits();
    InitializeUnits();
  }
  auto* T = New<TTreeView>(nullptr);
  T->SetBounds(0, 0, 400, 600);
  T->SetParentWindow(Parent);
  T->HandleNeeded();
  return T;
}

void FillNodes(TTreeView* T) {
  char Text[32];
  TTreeNodes* Items = T->Items();
  Items->BeginUpdate();
  for (int R = 0; R < Roots; ++R) {
    std::snprintf(Text, sizeof(Text), "Root %d", R);
    TTreeNode* Root = Items->AddChild(nullptr, Text);
    for (int C = 0; C < Children; ++C) {
      std::snprintf(Text, sizeof(Text), "Child %d.%d", R, C);
      TTreeNode* Child = Items->AddChild(Root, Text);
      for (int G = 0; G < GrandChildren; ++G) {
        std::snprintf(Text, sizeof(Text), "Item %d.%d.%d", R, C, G);
        Items->AddChild(Child, Text);
      }
    }
  }
  Items->EndUpdate();
}

void BM_NodesAddMillion(benchmark::State& State) {
  TTree& Host = Shared();
  for (auto _ : State) {
    State.PauseTiming();
    TTreeView* T = MakeTreeView(Host.Parent);
    State.ResumeTiming();
    FillNodes(T);
    State.PauseTiming();
    if (T->Items()->Count() != Roots + Roots * Children + Roots * Children * GrandChildren)
      State.SkipWithError("wrong count");
    T->Free();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_NodesAddMillion)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

TTreeView* SharedNodes() {
  static TTreeView* T = [] {
    TTreeView* N = MakeTreeView(Shared().Parent);
    FillNodes(N);
    return N;
  }();
  return T;
}

void BM_NodesFullExpand(benchmark::State& State) {
  TTreeView* T = SharedNodes();
  for (auto _ : State) {
    State.PauseTiming();
    T->FullCollapse();
    State.ResumeTiming();
    T->FullExpand();
  }
}
BENCHMARK(BM_NodesFullExpand)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_NodesFullCollapse(benchmark::State& State) {
  TTreeView* T = SharedNodes();
  for (auto _ : State) {
    State.PauseTiming();
    T->FullExpand();
    State.ResumeTiming();
    T->FullCollapse();
  }
}
BENCHMARK(BM_NodesFullCollapse)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
