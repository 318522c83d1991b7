#pragma once
// A tree list that paints for real over a declared layout, answering the drawing queries from fields,
// recording the custom-draw hooks; and probes of the composed screen in the control's client coordinates.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LayoutFixture.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"

class TPaintTreeList : public TLayoutTreeList {
  ZV_CLASS(TPaintTreeList, TLayoutTreeList)
  using TLayoutTreeList::TLayoutTreeList;

  std::set<TzvTreeListNode*> Selection;
  std::set<TzvTreeListNode*> Groups;
  std::map<TzvTreeListNode*, uint8_t> Indicators;
  std::map<int, TzvTreeListColumnSort> Sorts;
  std::map<int, TFont*> ColumnFonts;
  std::set<int> FooterCells;
  std::map<int, std::string> Captions;
  int SelectedIndex = -1;
  std::vector<std::string> Calls;  // custom-draw hooks in the order they ran
  // Hooks answer Done where named ("cell ex", "cell", "column", "header", "column header", "preview",
  // "preview cell", "footer", "band"); Color recolours the data cells of that column.
  std::set<std::string> DoneAt;
  std::map<int, TColor> CellColors;
  std::function<void()> OnCell;  // runs inside the cell hook (may raise)
  bool CustomDraw = false;
  std::map<int, TColor> LevelColors;

  bool IsNodeSelected(TzvTreeListNode* Node) override { return Selection.count(Node) != 0; }
  int GetSelectedCount() override { return int(Selection.size()); }
  bool IsGroupNode(TzvTreeListNode* Node) override { return Groups.count(Node) != 0; }
  uint8_t GetIndicatorKind(TzvTreeListNode* Node, bool) override {
    auto It = Indicators.find(Node);
    return It == Indicators.end() ? 0 : It->second;
  }
  TzvTreeListColumnSort GetColumnSorted(int Column) override {
    auto It = Sorts.find(Column);
    return It == Sorts.end() ? csNone : It->second;
  }
  std::string GetColumnHeaderCaption(int Column) override {
    auto It = Captions.find(Column);
    return It == Captions.end() ? "" : It->second;
  }
  bool IsColumnFontAssigned(int Column) override { return ColumnFonts.count(Column) != 0; }
  TFont* GetColumnFont(int Column) override {
    auto It = ColumnFonts.find(Column);
    return It == ColumnFonts.end() ? Font() : It->second;
  }
  bool HasFooterCell(int Column) override { return FooterCells.count(Column) != 0; }
  bool BlankFooters = false;  // footer cells without text
  std::string BandCaption;
  std::string GetFooterCellText(TzvTreeListNode*, int Column, int FooterIndex) override {
    return BlankFooters ? "" : (FooterIndex < 0 ? "F" : "R") + std::to_string(Column);
  }
  std::string GetVisibleBandCaption(int) override { return BandCaption; }
  bool HasRowFooterCell(TzvTreeListNode*, int Column, int) override { return FooterCells.count(Column) != 0; }
  int GetNodeSelectedIndex(TzvTreeListNode*) override { return SelectedIndex; }

  bool IsCustomDrawBand() override { return CustomDraw; }
  bool IsCustomDrawCell(TzvTreeListNode*, int) override { return CustomDraw || !CellColors.empty(); }
  bool IsCustomDrawHeader(int) override { return CustomDraw; }
  bool IsCustomDrawFooter(TzvTreeListNode*, int, int) override { return CustomDraw; }
  bool IsCustomLevelColor() override { return !LevelColors.empty(); }
  void DoGetLevelColor(int Level, TColor& Color) override {
    auto It = LevelColors.find(Level);
    if (It != LevelColors.end()) Color = It->second;
  }
  // The column-based chain: the Ex handler, the plain handler, then the column's own drawing.
  void DoCustomDrawCell(TCanvas*, TRect&, TzvTreeListNode* Node, int Column, bool, bool, bool NewItemRow,
                        bool, bool, HBRUSH, std::string&, TColor& Color, TFont*, TAlignment&, bool& Done) override {
    if (OnCell) OnCell();
    auto It = CellColors.find(Column);
    if (It != CellColors.end()) Color = It->second;
    if (!CustomDraw) return;
    Calls.push_back("cell ex");
    Done = DoneAt.count("cell ex") != 0;
    if (Done) return;
    Calls.push_back("cell");
    Done = DoneAt.count("cell") != 0;
    if (Done) return;
    if (NewItemRow ? HasNewItemRowData() : !IsGroupNode(Node)) {
      Calls.push_back("column");
      Done = DoneAt.count("column") != 0;
    }
  }
  bool HasNewItemRowData() override { return NewItemData; }
  bool NewItemData = true;
  void DoCustomDrawHeader(int, TCanvas*, const TRect&, const TRect&, std::string&, TColor&, TFont*, TAlignment&,
                          TzvTreeListColumnSort&, bool& Done) override {
    Calls.push_back("header");
    Done = DoneAt.count("header") != 0;
    if (Done) return;
    Calls.push_back("column header");
    Done = DoneAt.count("column header") != 0;
  }
  void DoCustomDrawPreview(TCanvas*, const TRect&, TzvTreeListNode*, bool, std::string&, TColor&, TColor&, TFont*,
                           bool& Done) override {
    Calls.push_back("preview");
    Done = DoneAt.count("preview") != 0;
    if (Done) return;
    Calls.push_back("preview cell");
    Done = DoneAt.count("preview cell") != 0;
  }
  void DoCustomDrawFooter(TCanvas*, const TRect&, TzvTreeListNode*, int, int, std::string&, TColor&, TFont*,
                          TAlignment&, bool& Done) override {
    Calls.push_back("footer");
    Done = DoneAt.count("footer") != 0;
  }
  void DoCustomDrawBand(int, TCanvas*, const TRect&, const TRect&, std::string&, TColor&, TFont*, TAlignment&,
                        bool& Done) override {
    Calls.push_back("band");
    Done = DoneAt.count("band") != 0;
  }

  using TCustomzvTreeList::FBandButtonDown;
  using TCustomzvTreeList::FBandPressedLook;
  using TCustomzvTreeList::FHeaderButtonDown;
  using TCustomzvTreeList::FHeaderPressedLook;
  using TCustomzvTreeList::SetDragOverObject;
  using TCustomzvTreeList::SetPressedBand;
  using TCustomzvTreeList::SetPressedColumn;
  using TCustomzvTreeList::SetSearchState;

 protected:
  void Paint() override { TCustomzvTreeList::Paint(); }
};

class PaintTest : public TreeListTest {
 protected:
  TForm* Form = nullptr;
  TPaintTreeList* Tree = nullptr;
  TEdit* Other = nullptr;  // takes the focus away from the tree
  std::unique_ptr<TSurface> Shot;

  // A tree of Width x Height on a form with an edit beside it; one band of the given column widths.
  void Make(std::vector<int> Widths = {80, 80}, int Width = 250, int Height = 150);
  // First x in [X1, X2) on row Y whose pixel differs from Background; -1 when none.
  int FirstInk(int X1, int X2, int Y1, int Y2, COLORREF Background) const;
  void FocusTree();
  void FocusOther();
  static COLORREF Sys(int Index) { return GetSysColor(Index); }

 public:
  TForm* NewFormFor(int Width, int Height) { return NewForm(Width, Height); }
  void PlaceTree(TCustomzvTreeList* T, int Width, int Height) { Place(T, Width, Height); }
  // Pixel of the last screen taken, at client coordinates of the tree.
  COLORREF Px(int X, int Y) const;
  // Top of row Index on screen.
  int RowTop(int Index) const;
  // Lets the window server paint what is invalid and takes the screen.
  void Capture();
};
