#pragma once
// The tree-view control's window object, shared by its implementation files: messages and items
// (TreeViewCtl.cpp), painting (TreeViewCtlPaint.cpp), mouse and keyboard (TreeViewCtlInput.cpp), label
// editing, tooltips and drag images (TreeViewCtlEdit.cpp).

#include <climits>
#include <cstdint>
#include <string>

#include "platform/vcl/native/TreeViewCtl.h"
#include "platform/vcl/native/TreeViewCtlItems.h"

namespace zv::detail {

// The tooltip's window class: a popup of our own showing the full text of a truncated item.
constexpr const char* TreeViewTipClass = "zvTreeViewTip";
// Timers of the control window.
enum : UINT_PTR { TimerEdit = 1, TimerTip = 2 };

// Fills R with a solid colour (TreeViewCtlPaint.cpp).
void FillColor(HDC DC, const TRect& R, COLORREF Color);

// Screen rows from a first one down that are already invalid, so that invalidating them again costs
// nothing. The memory holds only until the window server next validates the window, on whatever path
// the window is painted (our own BeginPaint, a class library painting into its own, ValidateRect ...).
class TInvalidRows {
 public:
  int From(HWND Wnd) {
    if (FFirst != INT_MAX && GetValidateCount(Wnd) != FStamp) FFirst = INT_MAX;
    return FFirst;
  }
  void Set(HWND Wnd, int First) {
    FFirst = First;
    FStamp = GetValidateCount(Wnd);
  }
  void Forget() { FFirst = INT_MAX; }

 private:
  int FFirst = INT_MAX;
  std::uint64_t FStamp = 0;
};

class TTreeViewCtl {
 public:
  using TIndex = TTreeItems::TIndex;
  static constexpr TIndex None = TTreeItems::Root;

  explicit TTreeViewCtl(HWND Wnd);
  ~TTreeViewCtl();
  TTreeViewCtl(const TTreeViewCtl&) = delete;
  TTreeViewCtl& operator=(const TTreeViewCtl&) = delete;

  static LRESULT StaticWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  static LRESULT StaticEditProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  static LRESULT StaticTipProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

 private:
  // Keeps the object alive while a message is handled; WM_NCDESTROY frees it when the last one returns.
  class TGuard {
   public:
    explicit TGuard(TTreeViewCtl* C) : FCtl(C) { ++FCtl->FDepth; }
    ~TGuard() {
      if (--FCtl->FDepth == 0 && FCtl->FDestroyed) delete FCtl;
    }
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;

   private:
    TTreeViewCtl* FCtl;
  };
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam);
  bool Alive() const noexcept { return !FDestroyed; }

  // --- Notifications
  LRESULT Notify(NMHDR& Header, UINT Code);
  LRESULT NotifyTreeView(UINT Code, UINT Action, TIndex Old, TIndex New, TPoint Drag = {});
  void FillItem(TVITEM& Item, TIndex I) const;
  // TVN_GETDISPINFO for the callback fields in Mask; stores the answer with TVIF_DI_SETITEM.
  void GetDispInfo(TIndex I, UINT Mask, TVITEM& Answer, std::string& Text);

  // --- Items
  TIndex ItemOf(LPARAM Handle) const noexcept { return FItems.Find(reinterpret_cast<HTREEITEM>(Handle)); }
  HTREEITEM HandleOf(TIndex I) const noexcept { return FItems.Handle(I); }
  std::string ItemText(TIndex I);
  int ItemImage(TIndex I, bool Selected);
  bool HasChildren(TIndex I);
  LRESULT InsertItem(const TVINSERTSTRUCT* Insert);
  bool DeleteItem(TIndex I);
  void DeleteAll(bool NotifySelection);
  void ReleaseItem(TIndex I);  // forgets an item about to be deleted in every field that names it
  BOOL GetItem(TVITEM* Item);
  BOOL SetItem(const TVITEM* Item);
  HTREEITEM NextItem(UINT Code, TIndex I);
  // TVM_EXPAND; User: a mouse or key action, which always notifies.
  bool Expand(TIndex I, UINT Code, bool User);
  void ExpandAllBelow(TIndex I);
  void SetExpandedState(TIndex I, bool Expand);
  bool Select(TIndex I, UINT Action);
  void SetDropHilite(TIndex I);
  bool SortChildren(TIndex Parent, bool Recurse, PFNTVCOMPARE Compare, LPARAM SortParam);

  // --- Layout and scrolling
  int FullRows() const noexcept;
  int PartialRows() const noexcept;
  std::uint32_t MaxTopRow() const noexcept;
  int ScreenRow(TIndex I) const noexcept;  // -1 when not on screen
  long long RowFromTop(TIndex I) const noexcept;
  TRect RowRect(int ScreenRow) const noexcept;
  int ItemIndentLeft(TIndex I) const noexcept;  // left of the state image, content minus scroll
  struct TItemGeometry {
    TRect Row{};
    int ButtonCenter = 0;
    TRect StateImage{};
    TRect Image{};
    TRect Label{};
    int TextWidth = 0;
    std::string Text;
  };
  TItemGeometry Geometry(TIndex I, int ScreenRow, HDC MeasureDC = nullptr);
  int TextWidth(TIndex I, const std::string& Text);
  void UpdateItemHeight();
  void ResetTextWidths();
  bool GetItemRect(TIndex I, bool TextOnly, TRect& R);
  TIndex HitTest(TPoint P, UINT& Flags);
  void RowsInserted(TIndex First, std::uint32_t Count);
  // Keeps the top row in range after rows went away or the view grew.
  void AfterRowsRemoved();
  void ScrollToRow(long long Row);
  void ScrollHorizontal(int X);
  bool EnsureVisible(TIndex I);
  void ScheduleScrollBars();
  void SyncScrollBars();
  void InvalidateFrom(TIndex I);
  void InvalidateItem(TIndex I);
  // The rows of I's siblings whose lines change as I comes or goes; I is linked in.
  void InvalidateSiblingLines(TIndex I);
  void InvalidateAll();
  void OnVScroll(WORD Code);
  void OnHScroll(WORD Code);

  // --- Painting (TreeViewCtlPaint.cpp)
  void Paint(HDC DC, const TRect& Update);
  LRESULT CustomDraw(HDC DC, DWORD Stage, const TRect& R, TIndex I, UINT ItemState, COLORREF& Text,
                     COLORREF& Back);
  void PaintRow(HDC DC, TIndex I, int ScreenRow, LRESULT PrePaint);
  void PaintLines(HDC DC, TIndex I, const TItemGeometry& G);
  void PaintButton(HDC DC, TIndex I, const TItemGeometry& G);
  COLORREF BackColor() const noexcept;
  COLORREF TextColor() const noexcept;
  HFONT Font() const noexcept;
  HFONT BoldFont();

  // --- Mouse and keyboard (TreeViewCtlInput.cpp)
  void OnButtonDown(bool Right, TPoint P);
  void OnButtonUp(bool Right, TPoint P);
  void OnDoubleClick(bool Right, TPoint P);
  void OnMouseMove(WPARAM Keys, TPoint P);
  void CancelPress();
  void OnKeyDown(UINT Key);
  void OnChar(UINT Char);
  void OnFocus(bool Focused);
  void OnTimer(UINT_PTR Id);
  void SetHot(TIndex I);

  // --- Label editing, tooltips, drag images (TreeViewCtlEdit.cpp)
  HWND EditLabel(TIndex I);
  bool EndEdit(bool Cancel);
  // Widens or narrows the label editor to its text.
  void FitEditToText();
  LRESULT EditProc(HWND Edit, UINT Msg, WPARAM WParam, LPARAM LParam);
  void EnsureTip();
  void TrackTip(TIndex I);
  void ShowTip();
  void HideTip();
  LRESULT NeedTipText(NMTTDISPINFO* Info);
  HIMAGELIST CreateDragImage(TIndex I);

  HWND FWnd = nullptr;
  int FDepth = 0;
  bool FDestroyed = false;
  TTreeItems FItems;
  TIndex FCaret = None;
  TIndex FDropHilite = None;
  TIndex FHot = None;
  TIndex FTop = None;
  std::uint32_t FTopRow = 0;
  int FScrollX = 0;
  int FMaxWidth = 0;
  int FIndent = 19;
  int FItemHeight = 16;
  bool FItemHeightSet = false;
  HIMAGELIST FImages = nullptr;
  HIMAGELIST FStateImages = nullptr;
  HFONT FFont = nullptr;
  HFONT FBoldFont = nullptr;
  HFONT FBoldFor = nullptr;  // the font FBoldFont was made from
  HDC FMeasureDC = nullptr;
  HBRUSH FDotBrush = nullptr;
  COLORREF FBkColor = CLR_NONE;
  COLORREF FTextColor = CLR_NONE;
  bool FFocused = false;
  bool FRedraw = true;
  bool FRightClickSelect = false;
  TInvalidRows FInvalid;
  bool FScrollDirty = false;
  bool FScrollPosted = false;
  bool FInScrollSync = false;
  // A button held down over the control.
  enum class TPress { None, Left, Right } FPress = TPress::None;
  HTREEITEM FPressItem = nullptr;
  TPoint FPressPoint{};
  bool FPressCanDrag = false;
  bool FPressEditCandidate = false;
  HTREEITEM FSavedDropHilite = nullptr;
  HTREEITEM FEditPending = nullptr;
  // Label editing.
  HWND FEdit = nullptr;
  WNDPROC FEditPrev = nullptr;
  HTREEITEM FEditItem = nullptr;
  int FEditMinWidth = 0;  // the editor's width when it opened
  bool FEditEnding = false;
  // Incremental search.
  std::string FSearch;
  DWORD FSearchTime = 0;
  bool FSearchRefused = false;
  // Tooltip.
  HWND FTip = nullptr;
  HTREEITEM FTipItem = nullptr;
  bool FTipShown = false;
  bool FTracking = false;
  std::string FTipText;
};

}  // namespace zv::detail
