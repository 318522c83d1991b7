#pragma once
// What the tree list benchmarks share: a global operator new that counts the allocations and bytes asked
// for, the heap in use, the units a tree list needs, started once, a tree list of plain nodes with its
// bands and columns declared by four numbers, and the form and nodes the benchmarks put it in. It replaces
// operator new, so each
// benchmark program includes it from its one source file.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/base/Modules.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "treelist/zvTL.h"

namespace treelistbench {
inline std::atomic<long long> Allocations{0};
inline std::atomic<long long> AllocatedBytes{0};

inline size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// The headless screen, the class library, the editors and the tree list, once per program.
inline void InitializeOnce() {
  static bool Done = [] {
    THeadless::Reset();
    THeadless::SetKeyRepeat(false);
    RegisterVclUnits();
    RegisterEditorUnits();
    RegisterTreeListUnits();
    InitializeUnits();
    return true;
  }();
  (void)Done;
}

// Plain nodes without texts or images; Bands bands of PerBand columns of ColumnWidth pixels in one header
// row. Benchmarks derive from it for texts and captions.
class TPlainBenchTreeList : public TCustomzvTreeList {
  ZV_CLASS(TPlainBenchTreeList, TCustomzvTreeList)

 public:
  using TCustomzvTreeList::TCustomzvTreeList;
  int Bands = 2, PerBand = 4, ColumnWidth = 100;

 protected:
  TzvTreeListNode* CreateNode() override { return New<TzvTreeListNode>(this); }
  int GetNodeImageIndex(TzvTreeListNode*) override { return -1; }
  int GetNodeSelectedIndex(TzvTreeListNode*) override { return -1; }
  int GetNodeStateIndex(TzvTreeListNode*) override { return -1; }
  Variant GetNodeValue(TzvTreeListNode*, int) override { return Variant(std::string()); }
  std::string GetNodeText(TzvTreeListNode*, int) override { return {}; }
  void SetNodeImageIndex(TzvTreeListNode*, int) override {}
  void SetNodeSelectedIndex(TzvTreeListNode*, int) override {}
  void SetNodeStateIndex(TzvTreeListNode*, int) override {}
  void SetNodeText(TzvTreeListNode*, int, const std::string&) override {}
  void SetNodeValue(TzvTreeListNode*, int, const Variant&) override {}
  int GetVisibleBandCount() override { return Bands; }
  int GetBandCount() override { return Bands; }
  int GetVisibleBandWidth(int) override { return PerBand * ColumnWidth; }
  int GetTotalColumnCount() override { return Bands * PerBand; }
  int GetHeaderRowColumnCount(int Band, int Row) override {
    return Band >= 0 && Band < Bands && Row == 0 ? PerBand : 0;
  }
  int GetHeaderRowColumn(int Band, int Row, int Position) override {
    return Band >= 0 && Band < Bands && Row == 0 && Position >= 0 && Position < PerBand ? Band * PerBand + Position
                                                                                       : -1;
  }
  int GetBandHeaderRowCount(int Band) override { return Band >= 0 && Band < Bands ? 1 : 0; }
  int GetColumnBandIndex(int Column) override { return Column / PerBand; }
  int GetColumnColIndex(int Column) override { return Column % PerBand; }
  int GetColumnWidth(int) override { return ColumnWidth; }
};

// A tree list of class T filling a borderless 1024 x 768 form, bands shown; Configure sets it up before
// it takes its size and the form shows.
template <class T, class F>
T* NewBenchTree(F Configure) {
  InitializeOnce();
  auto* Form = New<TForm>(Application, 0);
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(0, 0, 1024, 768);
  auto* Tree = New<T>(Form);
  Tree->SetParent(Form);
  Tree->SetShowBands(true);
  Configure(Tree);
  Tree->SetBounds(0, 0, Form->ClientRect().Width(), Form->ClientRect().Height());
  Form->Show();
  return Tree;
}

// Roots top-level nodes of Children children each, added in one update, expanded when asked.
inline void AddBenchNodes(TCustomzvTreeList* Tree, int Roots, int Children, bool Expanded) {
  Tree->BeginUpdate();
  for (int R = 0; R < Roots; ++R) {
    TzvTreeListNode* Root = Tree->Add();
    for (int C = 0; C < Children; ++C) Root->AddChild();
    if (Expanded) Root->SetExpanded(true);
  }
  Tree->EndUpdate();
}
}  // namespace treelistbench

void* operator new(size_t Size) {
  ++treelistbench::Allocations;
  treelistbench::AllocatedBytes += static_cast<long long>(Size);
  if (void* P = std::malloc(Size ? Size : 1)) return P;
  throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so free is the matching release; the compiler
// cannot see that once it inlines these into a delete expression.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, size_t) noexcept { std::free(P); }
#pragma GCC diagnostic pop
