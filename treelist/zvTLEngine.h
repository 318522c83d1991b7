#pragma once
// The tree list engine (included by treelist/zvTL.h): nodes, option words, update locks, focus and the
// visible-node caches. Bands, columns and cell data are asked of descendants through virtual operations,
// which stand in a fixed order after the editing host's: descendants override many of them.

#include <functional>
#include <memory>
#include <optional>

#include "platform/base/Alignment.h"
#include "platform/base/LargePages.h"
#include "platform/vcl/ImgList.h"

class TImageList;

enum TzvLookAndFeel { lfStandard, lfFlat };

// The engine's mouse and editing states; changed only through SetState.
enum TzvTreeListState : uint8_t {
  tlsNone, tlsColumnSizing, tlsEditing, tlsHeaderDragging, tlsHeaderPressed, tlsNodeDragging, tlsRowPressed,
  tlsHeaderButtonPressed, tlsBandSizing, tlsBandDragging, tlsBandPressed, tlsBandButtonPressed,
  tlsBandPanelSizing, tlsHeaderPanelSizing, tlsRowSizing
};

// Option word of 16 bits.
using TzvTreeListOptions = uint16_t;
inline constexpr TzvTreeListOptions tloColumnSizing = 1u << 0, tloColumnMoving = 1u << 1, tloEditing = 1u << 2,
    tloTabs = 1u << 3, tloTabThrough = 1u << 4, tloRowSelect = 1u << 5, tloMultiSelect = 1u << 6,
    tloImmediateEditor = 1u << 7, tloPreview = 1u << 8, tloDrawEndEllipsis = 1u << 9, tloAutoWidth = 1u << 10,
    tloExtMultiSelect = 1u << 11, tloExtCustomizing = 1u << 12, tloHideFocusRect = 1u << 13,
    tloAutoSort = 1u << 14, tloCaseInsensitive = 1u << 15;
inline constexpr TzvTreeListOptions DefaultTLOptions = 0x37;

// Option word of 32 bits; bits 30 and 31 have no meaning.
using TzvTreeListOptionsEx = uint32_t;
inline constexpr TzvTreeListOptionsEx tlxInvertSelect = 1u << 0, tlxUseBitmap = 1u << 1,
    tlxBandHeaderWidth = 1u << 2, tlxAutoCalcPreviewLines = 1u << 3, tlxBandSizing = 1u << 4,
    tlxBandMoving = 1u << 5, tlxHorzThrough = 1u << 6, tlxVertThrough = 1u << 7, tlxCellMultiSelect = 1u << 8,
    tlxEnterThrough = 1u << 9, tlxEnterShowEditor = 1u << 10, tlxFullSizing = 1u << 11, tlxDragScroll = 1u << 12,
    tlxDragExpand = 1u << 13, tlxDragCollapse = 1u << 14, tlxRowAutoHeight = 1u << 15,
    tlxShowHourGlass = 1u << 16, tlxBandButtonClicking = 1u << 17, tlxBandPanelSizing = 1u << 18,
    tlxHeaderButtonClicking = 1u << 19, tlxHeaderPanelSizing = 1u << 20, tlxRowSizing = 1u << 21,
    tlxMultiSort = 1u << 22, tlxBit23 = 1u << 23, tlxShowButtonAlways = 1u << 24,
    tlxAutoHeaderPanelHeight = 1u << 25, tlxKeepColumnWidth = 1u << 26, tlxAnsiSort = 1u << 27,
    tlxMouseScroll = 1u << 28, tlxAutoSearch = 1u << 29;
inline constexpr TzvTreeListOptionsEx DefaultTLOptionsEx = 0x303E;

// What lies under a client point.
enum TzvTreeListHitTest : uint8_t {
  thtNowhere, thtHeader, thtHeaderEdge, thtButton, thtImage, thtStateImage, thtIndent, thtCell, thtRowEnd,
  thtOutside, thtTopPanel, thtBandButton, thtBand, thtBandEdge, thtHeaderButton, thtIndicator, thtNewItemRow,
  thtRowFooter, thtFooter, thtBandPanelEdge, thtHeaderPanelEdge, thtRowEdge, thtPreview
};

struct TzvTreeListHitInfo {
  int BandIndex = -1;  // visible band index
  int Column = -1;     // absolute column
  TzvTreeListNode* Node = nullptr;
  int RowIndex = -1;  // among the rows on screen
  int FooterIndex = -1;
  TzvTreeListHitTest HitTest = thtOutside;
};

enum TzvTreeListColumnSort : uint8_t { csNone, csDown, csUp };

// A drop place in the header panel. Column holds an absolute column or a marker: -1 no place,
// -2 no move, -3 insert at (BandIndex, RowIndex) as a new header row.
struct TzvHeaderPosInfo {
  int BandIndex = -1;
  int RowIndex = -1;
  int ColIndex = -1;
  int Column = -1;
};

enum TzvPanDirection : uint8_t { pdNone, pdLeft, pdUp, pdRight, pdDown };
struct TzvPanStep {
  TzvPanDirection Direction = pdNone;
  int Speed = 0;
  int Cursor = 0;
  bool Outside = false;  // the pointer is out of the dead zone
};

// Entries of the layout record; only what is on screen gets one.
struct TzvDrawBand {
  int VisibleIndex = -1;
  TRect BandRect{};
  TRect ClipRect{};
};

struct TzvDrawHeaderCell {
  int Column = -1;
  int BandIndex = -1;  // visible band index
  int RowIndex = 0;
  int Position = 0;
  int RowSpan = 1;
  TRect CellRect{};
  TRect ClipRect{};
  TRect BelowRect{};
  bool FirstInRow = false;
  bool LastInRow = false;
  bool FirstColumnOfFirstBand = false;
  bool LastColumnOfLastBand = false;
  bool MultiLine = false;
};

struct TzvDrawEmptyBand {
  int BandIndex = -1;  // visible band index
  TRect Rect{};
  bool CutRight = false;
};

struct TzvDrawRow {
  TzvTreeListNode* Node = nullptr;
  bool GroupRow = false;
  bool Selected = false;
  int Height = 0;
  int RowFooterCount = 0;
  int RowFootersHeight = 0;
  uint8_t IndicatorKind = 0;
  int PreviewLineCount = 0;
  int RowLineCount = -1;
  int ContentIndent = 0;
};

// The layout of the client area, computed afresh for each paint and hit test.
struct TzvTreeListDrawInfo {
  TRect ClientRect{};
  TRect TopPanelRect{};
  TRect BandPanelRect{};
  TRect BandIndicatorRect{};
  TRect HeaderPanelRect{};
  TRect HeaderIndicatorRect{};
  TRect IndicatorRect{};
  TRect NewItemRowRect{};
  TRect RowsRect{};
  TRect EmptyAreaRect{};
  TRect EmptyRowsRect{};
  TRect FooterRect{};
  TRect LeftFixedBandRect{};
  TRect RightFixedBandRect{};
  int LeftFixedBand = -1;
  int RightFixedBand = -1;
  int LastScrollingBand = -1;
  int ColumnsRight = 0;
  int LastRowBottom = -1;
  int FirstBandWidth = 0;
  int GridLineWidth = 0;
  std::vector<TzvDrawBand> Bands;
  std::vector<TzvDrawHeaderCell> HeaderCells;
  std::vector<TzvDrawEmptyBand> EmptyBands;
  std::vector<TzvDrawRow> Rows;
};

using TzvTreeListNodeEvent = std::function<void(TObject* Sender, TzvTreeListNode* Node)>;
using TzvTreeListNodeAllowEvent = std::function<void(TObject* Sender, TzvTreeListNode* Node, bool& Allow)>;
using TzvTreeListChangeNodeEvent =
    std::function<void(TObject* Sender, TzvTreeListNode* OldNode, TzvTreeListNode* Node)>;
using TzvTreeListChangeColumnEvent = std::function<void(TObject* Sender, TzvTreeListNode* Node, int Column)>;
using TzvTreeListCompareEvent =
    std::function<void(TObject* Sender, TzvTreeListNode* Node1, TzvTreeListNode* Node2, int& Compare)>;
using TzvTreeListCanSelectedEvent = std::function<void(TObject* Sender, TzvTreeListNode* Node, bool& Allow)>;
using TzvTreeListEditColorEvent = std::function<void(TObject* Sender, TColor& Color)>;

class TCustomzvTreeList : public TCustomzvContainer {
  ZV_CLASS(TCustomzvTreeList, TCustomzvContainer)
  explicit TCustomzvTreeList(TComponent* AOwner);
  ~TCustomzvTreeList() override;
  void BeforeDestruction() override;

  // Nodes.
  TzvTreeListNode* Add();
  // BeforeNode nil appends; a BeforeNode that is not a root raises before anything is made.
  TzvTreeListNode* Insert(TzvTreeListNode* BeforeNode);
  // A new node at Index (0 to the count) among Parent's children, the roots for nil; for a caller that
  // knows the place already, so that no sibling's place is looked up. A place out of range raises before
  // anything is made.
  TzvTreeListNode* InsertAt(TzvTreeListNode* Parent, int Index);
  int Count() const noexcept { return int(FNodes.size()); }
  TzvTreeListNode* Items(int Index) const noexcept;
  const TzvTreeListNodeList& RootNodes() const noexcept { return FNodes; }
  TzvTreeListNode* GetFirstNode() const noexcept { return FNodes.empty() ? nullptr : FNodes.front(); }
  TzvTreeListNode* GetLastVisibleNode() const noexcept;
  void ClearNodes();
  void ResetFocusAndTop();
  // Bulk refiling without a search per node: the children of Parent (the roots for nil) leave it for the
  // end of List, in order and parentless; AttachNode appends such a node as Parent's last child (the last
  // root for nil). Nothing is notified: callers run inside an update bracket.
  void DetachChildren(TzvTreeListNode* Parent, TzvTreeListNodeList& List);
  void AttachNode(TzvTreeListNode* Node, TzvTreeListNode* Parent);
  bool Clearing() const noexcept { return FClearing; }
  int LockCount() const noexcept { return FLockCount; }
  bool CachesValid() const noexcept { return FCachesValid; }
  uint32_t SizeCacheGeneration() const noexcept { return FSizeGeneration; }

  // Locks.
  void BeginUpdate();
  void EndUpdate();
  void EndUpdateWithoutLayout();
  // While locked, the XOR feedback (sizing line, drop arrows, drag images) is off the screen.
  void LockFeedback();
  void UnlockFeedback();
  int FeedbackLockCount() const noexcept { return FFeedbackLockCount; }

  // Focus and position.
  TzvTreeListNode* FocusedNode() const noexcept { return FFocusedNode; }
  int FocusedColumn();
  int GetFocusedColumn() { return FocusedColumn(); }
  void SetFocusedColumn(int Value);
  int GetFocusedAbsoluteIndex();
  TzvTreeListNode* TopVisibleNode() const noexcept { return FTopVisibleNode; }
  TzvTreeListNode* SelectionAnchor() const noexcept { return FSelectionAnchor; }
  TzvTreeListNode* PrevFocusedNode() const noexcept { return FPrevFocusedNode; }
  TzvTreeListNode* PressedNode() const noexcept { return FPressedNode; }
  const TzvTreeListHitInfo& PressHitInfo() const noexcept { return FPressHitInfo; }
  bool PressPending() const noexcept { return FPressPending; }
  int LeftCoord() const noexcept { return FLeftCoord; }
  void SetLeftCoord(int Value);
  void MakeNodeVisible(TzvTreeListNode* Node);
  void MakeBandVisible(int VisibleBandIndex);
  void MakeColumnVisible(int Column);
  int GetBandOffset(int VisibleBandIndex);
  int GetScrollableBandsWidth();
  void GetScrollableAreaRect(TRect& Rect);
  int GetScrollableAreaWidth();
  void ScrollColumns(int DeltaX);
  void ScrollRows(int DeltaY);
  int TopVisibleIndex() { return GetVisibleIndex(FTopVisibleNode); }
  void SetTopVisibleIndex(int Value);
  int FocusedVisibleIndex() { return GetVisibleIndex(FFocusedNode); }
  int PageRowCount() const noexcept { return FPageRowCount; }
  void UpdateNow();
  TzvTreeListState State() const noexcept { return FState; }
  void SetState(TzvTreeListState Value);
  bool Searching() const noexcept { return FSearching; }
  void EndSearch();

  // Rows and scrolling arithmetic.
  int CalcPageRows(TzvTreeListNode* TopNode, int Height, int& RowCount, int& FullRowCount);
  // Pixels the rows move when the top moves up by Delta rows (down when negative); nullopt past Limit rows,
  // where the move repaints everything instead.
  std::optional<int> GetScrollDistance(int Delta, int Limit);
  int GetTopIndexForLastRow(int Index);
  void SetNewItemRowActive(bool Value);
  void InvalidateArea(const TRect& Rect);
  void InvalidateNewItemRow();

  // Queries on the visible-node caches, walking the tree while they are not usable.
  int GetVisibleNodeCount();
  int GetVisibleIndex(const TzvTreeListNode* Node);
  TzvTreeListNode* GetVisibleNode(int Index);
  TzvTreeListNode* GetNextVisibleNode(const TzvTreeListNode* Node);
  bool IsNodeVisible(const TzvTreeListNode* Node) const;

  // Column orders: absolute (place in the column list) and visible (focus order).
  int GetAbsoluteColumnIndex(int VisibleIndex);
  int GetVisibleColumnIndex(int AbsoluteIndex);
  int GetVisibleColumnCount();

  // The layout record, hit testing and cell rectangles.
  void CalcDrawInfoAreas(TzvTreeListDrawInfo& DrawInfo);
  void CalcDrawInfo(TzvTreeListDrawInfo& DrawInfo);
  void FreeDrawInfo(TzvTreeListDrawInfo& DrawInfo);
  void GetHitInfo(TPoint Point, TzvTreeListHitInfo& HitInfo);
  TzvTreeListHitTest GetHitTestAt(int X, int Y);
  TzvTreeListNode* GetNodeAt(int X, int Y);
  void GetCellRect(TzvTreeListNode* Node, int VisibleColumn, TRect& Rect);
  void GetEditorRect(TzvTreeListNode* Node, int VisibleColumn, TRect& Rect);
  // The rectangle of a node's row, (-1, -1, -1, -1) when it is not on screen.
  void GetNodeRect(TzvTreeListNode* Node, TRect& Rect);
  void GetNodeRectToBottom(TzvTreeListNode* Node, TRect& Rect);

  // Row heights and widths.
  int CalcRowHeight(TzvTreeListNode* Node, int LineHeight, bool NoCache = false);
  int CalcRowHeight(TzvTreeListNode* Node) { return CalcRowHeight(Node, FDefaultRowHeight, false); }
  bool IsAutoRowHeightActive();
  int GetRowFooterCount(TzvTreeListNode* Node);
  void GetNodeIndent(TzvTreeListNode* Node, int& IndentWidth, int& ContentIndent);
  bool IsRootLevelIndented() { return FShowRoot || GridStyle(); }
  int CalcTextLineCount(const std::string& Text, int Width, int LineHeight, int MaxLineCount, TFont* Font,
                        bool GridFlag, bool InflateFlag, int& Height);
  int GetPreviewAreaWidth(TzvTreeListNode* Node);
  int GetBandPanelHeight(int RowCount);
  int GetBandDisplayWidth(int VisibleBandIndex);
  int GetBandsTotalWidth();
  void FreezeDisplayWidths();
  void ClampScrollPositions();
  void DropUnneededScrollBars();
  // Renders the shared plus and minus glyphs again.
  static void CreateExpandGlyphs();

  // Editing entry points: the editor is shown through UpdateEditor.
  void ShowEditor();
  void ShowEditorChar(char32_t Key);
  void ShowEditorMouse(int X, int Y);
  void ShowEditorClick();
  void HideEditor();
  void HideEditorAndFocus();
  void CancelEditCell();
  void UpdateEditor(bool UserAction);
  void CloseEditor(bool ForceFocus);
  TzvInplaceEdit* InplaceEditor() const noexcept { return FInplaceEditor; }
  // The visible column the editor was opened for; -1 when none.
  int EditingColumn() const noexcept { return FEditingColumn; }
  // The modifier keys a header click held: Ctrl drops a column's sort, Shift keeps the other sorted columns.
  bool SortCtrl() const noexcept { return FSortCtrl; }
  bool SortShift() const noexcept { return FSortShift; }
  void SetSortKeys(bool Shift, bool Ctrl) noexcept { FSortShift = Shift, FSortCtrl = Ctrl; }

  // Input, search and export pieces whose behaviour comes with the input and drag code.
  void DrawSizingLine();
  void DrawDropArrows(bool CheckImage);
  void TrackBandDrag();
  void TrackHeaderDrag();
  // Auto-scroll on window timer 1. The unit keeps one record of it (window, kind, direction): arming any
  // kind replaces it, a stop or a tick of one kind ends it only while the record is of that kind.
  void StartHorzAutoScroll(bool Left);
  void StartVertAutoScroll(bool Up);
  void StopHorzAutoScroll();
  void StopVertAutoScroll();
  static void HorzScrollTimerProc(HWND Wnd, UINT Msg, UINT_PTR Id, DWORD Time);
  static void VertScrollTimerProc(HWND Wnd, UINT Msg, UINT_PTR Id, DWORD Time);
  static void RowPressTimerProc(HWND Wnd, UINT Msg, UINT_PTR Id, DWORD Time);
  // 0 none, 1 horizontal, 2 vertical, 3 row press; the window and direction of the armed auto-scroll.
  static int AutoScrollKind();
  static HWND AutoScrollWindow();
  static bool AutoScrollBackward();
  bool IsEmptyBandDropSkipped() { return false; }
  bool IsHeaderDropSkipped(int Column) { (void)Column; return false; }
  bool PointInCustomizeBox(TPoint ScreenPoint) { (void)ScreenPoint; return false; }

  // Keyboard and mouse: the class library's handlers, the sizing line and the click-again timer.
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  // Moves the sizing line to Pos clamped to Min .. Max, redrawing it only when it moves.
  void MoveSizingLine(int Pos, int Min, int Max);
  int SizingPos() const noexcept { return FSizingPos; }
  // Stops the click-again timer, on whichever tree list armed it.
  static void KillEditTimer();
  static bool EditTimerArmed();
  // The middle-button pan: modal until a button, Esc, or a middle release after leaving the dead zone.
  // False when the control was freed meanwhile.
  bool PanMode();
  // Direction, speed (steps every 13 - speed ticks of 20 ms) and cursor of the pan for the pointer at
  // Point when the pan started at Start with a mark MarkWidth pixels wide.
  static TzvPanStep CalcPanStep(TPoint Start, TPoint Point, int MarkWidth, bool HasH, bool HasV);
  // The step the pan last computed.
  const TzvPanStep& PanStep() const noexcept { return FPanStep; }

  // In-place editing: the host's answers and the steps of binding, applying and reloading.
  TColor GetEditColor() override;
  TFont* GetEditFont() override;
  bool CanEditModify() override { return true; }
  bool CanEditAcceptKey(char32_t Key) override { (void)Key; return true; }
  void EditorFocusChanged() override { InvalidateSelection(); }
  bool IsEditColumnChanged() override { return GetFocusedColumn() != FOpenedColumn; }
  TBorderStyle GetEditBorderStyle() override { return FShowGrid ? bsNone : bsSingle; }
  void ApplyEditorValue();
  void ReloadEditor();
  TzvTreeListNode* EditingNode() const noexcept { return FEditingNode; }

  // Selection: the first selected node, else the node focused before the click.
  TzvTreeListNode* GetSelectionLevelNode();

  // Incremental search and export as text.
  bool StartSearch(int Column, const std::string& Text);
  void SyncSearchColumn();
  void DoSearchStep(std::string& Text, int Mode, bool ClearOnFail);
  const std::string& SearchText() const noexcept { return FSearchText; }
  int SearchColumn() const noexcept { return FSearchColumn; }
  void GetHeaderExportText(std::string& S);
  void GetNodeExportText(TzvTreeListNode* Node, std::string& S);
  void CopyToClipboard();

  // Option words: every bit is read through its predicate.
  TzvTreeListOptions TLOptions() const noexcept { return FTLOptions; }
  void SetTLOptions(TzvTreeListOptions Value);
  TzvTreeListOptionsEx TLOptionsEx() const noexcept { return FTLOptionsEx; }
  void SetTLOptionsEx(TzvTreeListOptionsEx Value);

  // Properties the descendants publish; each setter does nothing for an unchanged value.
  TColor ArrowsColor() const noexcept { return FArrowsColor; }
  void SetArrowsColor(TColor Value) { FArrowsColor = Value; }
  TColor BandColor() const noexcept { return FBandColor; }
  void SetBandColor(TColor Value) { SetAndRepaint(FBandColor, Value); }
  TColor FixedBandLineColor() const noexcept { return FFixedBandLineColor; }
  void SetFixedBandLineColor(TColor Value) { SetAndRepaint(FFixedBandLineColor, Value); }
  TColor GridLineColor() const noexcept { return FGridLineColor; }
  void SetGridLineColor(TColor Value) { SetAndRepaint(FGridLineColor, Value); }
  TColor GroupNodeColor() const noexcept { return FGroupNodeColor; }
  void SetGroupNodeColor(TColor Value) { SetAndRepaint(FGroupNodeColor, Value); }
  TColor GroupNodeTextColor() const noexcept { return FGroupNodeTextColor; }
  void SetGroupNodeTextColor(TColor Value) { SetAndRepaint(FGroupNodeTextColor, Value); }
  TColor HeaderColor() const noexcept { return FHeaderColor; }
  void SetHeaderColor(TColor Value) { SetAndRepaint(FHeaderColor, Value); }
  TColor HideSelectionColor() const noexcept { return FHideSelectionColor; }
  void SetHideSelectionColor(TColor Value) { SetAndRepaint(FHideSelectionColor, Value); }
  TColor HideSelectionTextColor() const noexcept { return FHideSelectionTextColor; }
  void SetHideSelectionTextColor(TColor Value) { SetAndRepaint(FHideSelectionTextColor, Value); }
  TColor HighlightColor() const noexcept { return FHighlightColor; }
  void SetHighlightColor(TColor Value) { SetAndRepaint(FHighlightColor, Value); }
  TColor HighlightTextColor() const noexcept { return FHighlightTextColor; }
  void SetHighlightTextColor(TColor Value) { SetAndRepaint(FHighlightTextColor, Value); }
  TColor RowFooterColor() const noexcept { return FRowFooterColor; }
  void SetRowFooterColor(TColor Value) { SetAndRepaint(FRowFooterColor, Value); }
  TColor RowFooterTextColor() const noexcept { return FRowFooterTextColor; }
  void SetRowFooterTextColor(TColor Value) { SetAndRepaint(FRowFooterTextColor, Value); }
  TColor AutoSearchColor() const noexcept { return FAutoSearchColor; }
  void SetAutoSearchColor(TColor Value) { FAutoSearchColor = Value; }
  TColor AutoSearchTextColor() const noexcept { return FAutoSearchTextColor; }
  void SetAutoSearchTextColor(TColor Value) { FAutoSearchTextColor = Value; }
  bool HideFocusRect() const noexcept { return FHideFocusRect; }
  void SetHideFocusRect(bool Value) { SetAndRepaint(FHideFocusRect, Value); }
  bool HideSelection() const noexcept { return FHideSelection; }
  void SetHideSelection(bool Value) { SetAndRepaint(FHideSelection, Value); }
  bool DblClkExpanding() const noexcept { return FDblClkExpanding; }
  void SetDblClkExpanding(bool Value) { FDblClkExpanding = Value; }
  bool AutoExpandOnSearch() const noexcept { return FAutoExpandOnSearch; }
  void SetAutoExpandOnSearch(bool Value) { FAutoExpandOnSearch = Value; }
  int WaitForExpandNodeTime() const noexcept { return FWaitForExpandNodeTime; }
  void SetWaitForExpandNodeTime(int Value) { FWaitForExpandNodeTime = Value; }
  bool SimpleCustomizeBox() const noexcept { return FSimpleCustomizeBox; }
  void SetSimpleCustomizeBox(bool Value) { FSimpleCustomizeBox = Value; }
  bool ShowHiddenInCustomizeBox() const noexcept { return FShowHiddenInCustomizeBox; }
  void SetShowHiddenInCustomizeBox(bool Value) { FShowHiddenInCustomizeBox = Value; }
  int CustomizingRowCount() const noexcept { return FCustomizingRowCount; }
  void SetCustomizingRowCount(int Value);
  int FixedBandLineWidth() const noexcept { return FFixedBandLineWidth; }
  void SetFixedBandLineWidth(int Value);
  int IndentDesc() const noexcept { return FIndentDesc; }
  // The width one tree level indents by.
  int IndentWidth() const noexcept { return FIndent; }
  // The column a header drag carries; -1 when none runs.
  int DraggedColumn() const noexcept { return FDraggedColumn; }
  void SetIndentDesc(int Value);
  int MaxRowLineCount() const noexcept { return FMaxRowLineCount; }
  void SetMaxRowLineCount(int Value);
  int PreviewLines() const noexcept { return FPreviewLines; }
  void SetPreviewLines(int Value);
  int RowSeparatorLineWidth() const noexcept { return std::max(FRowSeparatorLineWidth, 1); }
  void SetRowSeparatorLineWidth(int Value);
  int DefaultRowHeight() const noexcept { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int Value);
  bool IsDefaultRowHeightStored() const noexcept { return FDefaultRowHeightSet; }
  TFont* BandFont() const noexcept { return FBandFont; }
  void SetBandFont(TFont* Value) { FBandFont->Assign(Value); }
  TFont* HeaderFont() const noexcept { return FHeaderFont; }
  void SetHeaderFont(TFont* Value) { FHeaderFont->Assign(Value); }
  TFont* PreviewFont() const noexcept { return FPreviewFont; }
  void SetPreviewFont(TFont* Value) { FPreviewFont->Assign(Value); }
  // The panel fonts are stored only while they are the control's own.
  bool IsPanelFontStored() const noexcept { return !ParentFont(); }
  bool ShowBands() const noexcept { return FShowBands; }
  void SetShowBands(bool Value) { SetAndLayout(FShowBands, Value); }
  bool ShowHeader() const noexcept { return FShowHeader; }
  void SetShowHeader(bool Value) { SetAndLayout(FShowHeader, Value); }
  bool ShowGrid() const noexcept { return FShowGrid; }
  void SetShowGrid(bool Value) { SetAndLayout(FShowGrid, Value); }
  bool ShowPreviewGrid() const noexcept { return FShowPreviewGrid; }
  void SetShowPreviewGrid(bool Value) { SetAndLayout(FShowPreviewGrid, Value); }
  bool ShowRowFooter() const noexcept { return FShowRowFooter; }
  void SetShowRowFooter(bool Value) { SetAndLayout(FShowRowFooter, Value); }
  bool ShowNewItemRow() const noexcept { return FShowNewItemRow; }
  void SetShowNewItemRow(bool Value);
  bool ShowFooter() const noexcept { return FShowFooter; }
  void SetShowFooter(bool Value) { SetAndLayout(FShowFooter, Value); }
  bool ShowIndicator() const noexcept { return FShowIndicator; }
  void SetShowIndicator(bool Value) { SetAndLayout(FShowIndicator, Value); }
  bool GridStyle() const noexcept { return FGridStyle; }
  void SetGridStyle(bool Value) { SetAndLayout(FGridStyle, Value); }
  TzvLookAndFeel LookAndFeel() const noexcept { return FLookAndFeel; }
  void SetLookAndFeel(TzvLookAndFeel Value);
  TBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TScrollStyle ScrollBars() const noexcept { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  TCustomImageList* Images() const noexcept { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* StateImages() const noexcept { return FStateImages; }
  void SetStateImages(TCustomImageList* Value);

  // Metrics of the last layout pass.
  int RowHeight() const noexcept { return FRowHeight; }
  int TextHeight() const noexcept { return FTextHeight; }
  int BandPanelHeight() const noexcept { return FBandPanelHeight; }
  int HeaderRowHeight() const noexcept { return FHeaderRowHeight; }
  int HeaderPanelHeight() const noexcept { return FHeaderPanelHeight; }
  int FooterHeight() const noexcept { return FFooterHeight; }
  int RowFooterHeight() const noexcept { return FRowFooterHeight; }
  int NewItemRowHeight() const noexcept { return FNewItemRowHeight; }
  int PreviewLineHeight() const noexcept { return FPreviewLineHeight; }
  int IndicatorWidth() const noexcept { return FIndicatorWidth; }
  bool FlatLook() const noexcept { return FFlatLook; }
  bool TreeMode() const noexcept { return FTreeMode; }

  // Events.
  TzvTreeListNodeEvent OnBeginDragNode;
  TzvTreeListCanSelectedEvent OnCanNodeSelected;
  TzvTreeListChangeColumnEvent OnChangeColumn;
  TNotifyEvent OnChangeLeftCoord;
  TzvTreeListChangeNodeEvent OnChangeNode;
  TNotifyEvent OnChangeTopVisibleNode;
  TzvTreeListNodeEvent OnCollapsed;
  TzvTreeListNodeAllowEvent OnCollapsing;
  TzvTreeListCompareEvent OnCompare;
  TzvTreeListNodeEvent OnDeletion;
  TzvTreeListEditColorEvent OnEditColor;
  TzvTreeListNodeEvent OnEdited;
  TzvTreeListNodeAllowEvent OnEditing;
  TNotifyEvent OnEndColumnsCustomizing;
  TzvTreeListNodeEvent OnExpanded;
  TzvTreeListNodeAllowEvent OnExpanding;
  TNotifyEvent OnSelectedCountChange;

  // ---- The virtual operations, in slot order after the editing host's. ----

  // Notifications and vetoes.
  virtual bool AcquireFocus() { return true; }
  virtual void NodeAdded(TzvTreeListNode* Node);
  virtual void PrepareLayout() {}
  virtual bool CanDblClick() { return true; }
  virtual bool HasChildNodes(TzvTreeListNode* Node) { return Node->Count() != 0; }
  virtual void ClearColumnWidthCache() {}
  virtual void ClearCaches();
  virtual void ClearSizeCaches();
  virtual void DoCollapsed(TzvTreeListNode* Node);
  virtual void DoEdited(TzvTreeListNode* Node);
  virtual void DoExpanded(TzvTreeListNode* Node);
  virtual void DoCollapsing(TzvTreeListNode* Node, bool& Allow);
  virtual void DoEditing(TzvTreeListNode* Node, bool& Allow);
  virtual void DoExpanding(TzvTreeListNode* Node, bool& Allow);
  virtual void BestFitBand(int VisibleBandIndex) { (void)VisibleBandIndex; }
  virtual void BestFitColumn(int ColumnIndex) { (void)ColumnIndex; }
  virtual void DoChangeColumn(TzvTreeListNode* Node, int Column);
  virtual void DoChangeLeftCoord();
  virtual void DoChangeNode(TzvTreeListNode* OldNode, TzvTreeListNode* Node);
  virtual void NodeDeleted(TzvTreeListNode* Node, TzvTreeListNode* PrevNode, TzvTreeListNode* NextNode,
                           bool WasLast, bool WasVisible);
  virtual void DeleteColumnData(TzvTreeListNode* Node, int ColumnIndex);
  virtual void FinishLayout() {}
  virtual void GetRowsScrollRect(TRect& Rect);
  virtual void LayoutChanged();
  virtual void BuildBandCaches(bool Rebuild) { (void)Rebuild; }
  virtual void BuildColumnWidthCache() {}
  virtual void BuildCaches();
  virtual bool TryFocusNode(TzvTreeListNode* Node);
  virtual bool CanShowEditorOnMouseDown(int X, int Y, bool WasFocused);
  virtual void InvalidateNode(TzvTreeListNode* Node, bool ToBottom);
  virtual bool ReservedTrueHook() { return true; }

  // Node data: descendants decide where it lives.
  virtual TzvTreeListNode* CreateNode() = 0;
  virtual int GetNodeImageIndex(TzvTreeListNode* Node) = 0;
  virtual int GetNodeSelectedIndex(TzvTreeListNode* Node) = 0;
  virtual int GetNodeStateIndex(TzvTreeListNode* Node) = 0;
  virtual Variant GetNodeValue(TzvTreeListNode* Node, int ColumnIndex) = 0;
  virtual std::string GetNodeText(TzvTreeListNode* Node, int ColumnIndex) = 0;
  virtual Variant GetNodeSortValue(TzvTreeListNode* Node, int ColumnIndex);
  virtual void SetFocusedNode(TzvTreeListNode* Node, int ColumnIndex, bool MakeVisible);
  virtual void SetFocusedVisibleIndex(int Index);
  virtual void SetNodeImageIndex(TzvTreeListNode* Node, int Value) = 0;
  virtual void SetNodeSelectedIndex(TzvTreeListNode* Node, int Value) = 0;
  virtual void SetNodeStateIndex(TzvTreeListNode* Node, int Value) = 0;
  virtual void SetNodeText(TzvTreeListNode* Node, int ColumnIndex, const std::string& Text) = 0;
  virtual void SetNodeValue(TzvTreeListNode* Node, int ColumnIndex, const Variant& Value) = 0;
  virtual void SetTopVisibleNode(TzvTreeListNode* Node);

  // Band queries; the engine's answers describe no bands.
  virtual int GetTopPanelHeight() { return 0; }
  virtual TAlignment GetBandAlignment(int BandIndex) { (void)BandIndex; return taLeftJustify; }
  virtual int GetBandCount() { return 0; }
  virtual int GetAbsoluteBandIndex(int VisibleIndex) { return VisibleIndex; }
  virtual std::string GetBandCaption(int BandIndex) { (void)BandIndex; return {}; }
  virtual int GetBandWidth(int BandIndex) { (void)BandIndex; return 0; }
  virtual TAlignment GetVisibleBandAlignment(int VisibleIndex) { (void)VisibleIndex; return taLeftJustify; }
  virtual int GetVisibleBandCount() { return 0; }
  virtual int GetLeftFixedBandIndex() { return -1; }
  virtual int GetRightFixedBandIndex() { return -1; }
  virtual int GetVisibleBandMinWidth(int VisibleIndex) { (void)VisibleIndex; return 0; }
  virtual int GetVisibleBandWidth(int VisibleIndex) { (void)VisibleIndex; return 0; }
  virtual std::string GetVisibleBandCaption(int VisibleIndex) { (void)VisibleIndex; return {}; }
  virtual int GetFirstBandIndent() { return 0; }
  virtual int GetVisibleBandIndex(int BandIndex) { return BandIndex; }
  virtual bool GetVisibleBandOnlyOwnColumns(int VisibleIndex) { (void)VisibleIndex; return false; }

  // Column queries; ColumnIndex is absolute.
  virtual int GetTotalColumnCount() { return 0; }
  virtual int GetHeaderRowColumn(int VisibleBandIndex, int RowIndex, int Position) {
    (void)VisibleBandIndex, (void)RowIndex, (void)Position;
    return -1;
  }
  virtual TAlignment GetColumnHeaderAlignment(int ColumnIndex) { (void)ColumnIndex; return taLeftJustify; }
  virtual int GetColumnBandIndex(int ColumnIndex) { (void)ColumnIndex; return 0; }
  virtual int GetColumnDisplayWidth(int ColumnIndex);
  virtual int GetHeaderRowColumnCount(int VisibleBandIndex, int RowIndex) {
    (void)VisibleBandIndex, (void)RowIndex;
    return 0;
  }
  virtual int GetColumnColIndex(int ColumnIndex) { (void)ColumnIndex; return 0; }
  virtual TBitmap* GetColumnHeaderGlyph(int ColumnIndex) { (void)ColumnIndex; return nullptr; }
  virtual int GetColumnHeaderMaxLineCount(int ColumnIndex) { (void)ColumnIndex; return 1; }
  virtual int GetColumnMinWidth(int ColumnIndex) { (void)ColumnIndex; return 0; }
  virtual int GetBandHeaderRowCount(int VisibleBandIndex) { (void)VisibleBandIndex; return 0; }
  virtual int GetColumnRowIndex(int ColumnIndex) { (void)ColumnIndex; return 0; }
  virtual TzvTreeListColumnSort GetColumnSorted(int ColumnIndex) { (void)ColumnIndex; return csNone; }
  virtual bool GetColumnTabStop(int ColumnIndex) { (void)ColumnIndex; return true; }
  virtual std::string GetColumnHeaderCaption(int ColumnIndex) { (void)ColumnIndex; return {}; }
  virtual std::string GetColumnCaption(int ColumnIndex) { return GetColumnHeaderCaption(ColumnIndex); }
  virtual int GetColumnWidth(int ColumnIndex) { (void)ColumnIndex; return 0; }
  virtual TColor GetColumnColor(int ColumnIndex) { (void)ColumnIndex; return Color(); }
  virtual TFont* GetColumnFont(int ColumnIndex) { (void)ColumnIndex; return Font(); }
  virtual bool IsColumnFontAssigned(int ColumnIndex) { (void)ColumnIndex; return false; }
  virtual bool HasColumnHeaderGlyph(int ColumnIndex) { (void)ColumnIndex; return false; }

  // Cell, row and footer queries.
  virtual TAlignment GetCellAlignment(TzvTreeListNode* Node, int ColumnIndex);
  virtual std::string GetCellText(TzvTreeListNode* Node, int ColumnIndex);
  virtual std::string GetNewItemRowText(int ColumnIndex) { (void)ColumnIndex; return {}; }
  virtual bool IsColumnMultiLine(int ColumnIndex) { (void)ColumnIndex; return false; }
  virtual bool HasNewItemRowData() { return true; }
  virtual int GetGrIndicatorWidth() { return 12; }
  virtual int GetColumnRowHeight(TCanvas* Canvas, int ColumnIndex);
  virtual std::string GetPreviewText(TzvTreeListNode* Node) { (void)Node; return {}; }
  // 0 none, 1 arrow, 2 edit, 3 insert, 4 multi-dot, 5 multi-arrow.
  virtual uint8_t GetIndicatorKind(TzvTreeListNode* Node, bool Selected);
  virtual int GetRowLineCount(TzvTreeListNode* Node, int& LineHeight);
  virtual bool DoCalcRowLineHeight(TzvTreeListNode* Node, int ColumnIndex, const std::string& Text,
                                   int BoundsWidth, int TextHeight, int MaxLineCount, bool InflateFlag,
                                   bool GridFlag, int& LineCount, int& LineHeight);
  virtual int GetMaxColumnRowHeight(TCanvas* Canvas);
  virtual int GetPreviewLineCount(TzvTreeListNode* Node);
  virtual int GetRowSeparatorLineWidth() { return RowSeparatorLineWidth(); }
  virtual void AdjustHeaderPanelRowCount() {}
  virtual bool IsGroupNode(TzvTreeListNode* Node) { (void)Node; return false; }
  virtual TAlignment GetFooterCellAlignment(TzvTreeListNode* Node, int ColumnIndex, int FooterIndex);
  // FooterIndex -1 is the footer at the bottom, 0 and up the row footers.
  virtual std::string GetFooterCellText(TzvTreeListNode* Node, int ColumnIndex, int FooterIndex);
  virtual bool HasFooterCell(int ColumnIndex) { (void)ColumnIndex; return false; }
  virtual bool HasRowFooterCell(TzvTreeListNode* Node, int ColumnIndex, int FooterIndex);
  virtual bool HasRowFooter(int Level) { (void)Level; return false; }

  // Option predicates.
  virtual bool IsAnsiSort() { return FTLOptionsEx & tlxAnsiSort; }
  virtual bool IsAutoCalcPreviewLines() { return FTLOptionsEx & tlxAutoCalcPreviewLines; }
  virtual bool IsAutoHeaderPanelHeight() { return FTLOptionsEx & tlxAutoHeaderPanelHeight; }
  virtual bool IsAutoSearch() { return FTLOptionsEx & tlxAutoSearch; }
  virtual bool IsAutoSort() { return FTLOptions & tloAutoSort; }
  virtual bool IsOptionExBit23() { return FTLOptionsEx & tlxBit23; }
  virtual bool IsAutoWidth() { return FTLOptions & tloAutoWidth; }
  virtual bool IsBandHeaderWidth() { return FTLOptionsEx & tlxBandHeaderWidth; }
  virtual bool IsCaseInsensitive() { return FTLOptions & tloCaseInsensitive; }
  virtual bool IsCellMultiSelect() { return FTLOptionsEx & tlxCellMultiSelect; }
  virtual bool IsDragCollapse() { return FTLOptionsEx & tlxDragCollapse; }
  virtual bool IsDrawEndEllipsis() { return FTLOptions & tloDrawEndEllipsis; }
  virtual bool IsDragExpand() { return FTLOptionsEx & tlxDragExpand; }
  virtual bool IsDragScroll() { return FTLOptionsEx & tlxDragScroll; }
  virtual bool IsEditingEnabled() { return FTLOptions & tloEditing; }
  virtual bool IsEnterShowEditor() { return FTLOptionsEx & tlxEnterShowEditor; }
  virtual bool IsEnterThrough() { return (FTLOptionsEx & tlxEnterThrough) && IsEnterShowEditor(); }
  virtual bool IsExtCustomizing() { return FTLOptions & tloExtCustomizing; }
  virtual bool IsExtMultiSelect() { return FTLOptions & tloExtMultiSelect; }
  virtual bool IsHorzThrough() { return FTLOptionsEx & tlxHorzThrough; }
  virtual bool HasHorzScrollBar() { return FScrollBars == ssHorizontal || FScrollBars == ssBoth; }
  virtual bool IsMouseScroll() { return (FTLOptionsEx & tlxMouseScroll) && (IsRowSelect() || !IsEditingEnabled()); }
  virtual bool IsMultiSelect() { return FTLOptions & tloMultiSelect; }
  virtual bool IsMultiSort() { return FTLOptionsEx & tlxMultiSort; }
  virtual bool IsNewItemRowActive() { return FNewItemRowActive; }
  virtual bool IsNewItemRowVisible() { return FShowNewItemRow && FNewItemRowHeight > 0; }
  virtual bool IsRowAutoHeight() { return (FTLOptionsEx & tlxRowAutoHeight) && FMaxRowLineCount != 0; }
  virtual bool IsRowSelect() { return FTLOptions & tloRowSelect; }
  virtual bool IsShowHourGlass() { return FTLOptionsEx & tlxShowHourGlass; }
  virtual bool IsShowRowFooter() { return FShowRowFooter; }
  virtual bool IsShowPreview() { return (FTLOptions & tloPreview) && FPreviewLines != 0; }
  virtual bool CanCacheRowHeights() { return true; }
  virtual bool IsTabThrough() { return FTLOptions & tloTabThrough; }
  virtual bool IsVertThrough() { return FTLOptionsEx & tlxVertThrough; }
  virtual bool HasPermanentScrollBars() { return false; }
  virtual bool HasVertScrollBar() { return FScrollBars == ssVertical || FScrollBars == ssBoth; }
  virtual bool IsUseBitmap() { return FTLOptionsEx & tlxUseBitmap; }
  virtual bool IsBandButtonClicking() { return FTLOptionsEx & tlxBandButtonClicking; }
  virtual bool IsBandFullSizing(int VisibleBandIndex) { (void)VisibleBandIndex; return FTLOptionsEx & tlxFullSizing; }
  virtual bool IsBandPanelSizing() { return FTLOptionsEx & tlxBandPanelSizing; }
  virtual bool IsBandSizable(int VisibleBandIndex) { (void)VisibleBandIndex; return true; }
  virtual bool IsBandSizedByHeaders() { return IsBandHeaderWidth() && !FShowBands; }
  virtual bool IsHeaderButtonClicking() { return FTLOptionsEx & tlxHeaderButtonClicking; }
  virtual bool IsHeaderFullSizing(int ColumnIndex) { (void)ColumnIndex; return FTLOptionsEx & tlxFullSizing; }
  virtual bool IsHeaderPanelSizing() { return FTLOptionsEx & tlxHeaderPanelSizing; }
  virtual bool IsColumnSizable(int ColumnIndex) { (void)ColumnIndex; return true; }
  virtual bool CanSizeColumn(int ColumnIndex) { return (FTLOptions & tloColumnSizing) && IsColumnSizable(ColumnIndex); }
  virtual bool IsRowSizing() { return FTLOptionsEx & tlxRowSizing; }

  // Sizing and row-count hooks.
  virtual void ChangeBandRowCount(int Value) { (void)Value; }
  virtual void SetVisibleBandWidth(int VisibleBandIndex, int Width) { (void)VisibleBandIndex, (void)Width; }
  virtual void ChangeHeaderPanelRowCount(int Value) { (void)Value; }
  virtual void SetColumnWidth(int ColumnIndex, int Width) { (void)ColumnIndex, (void)Width; }
  virtual void ScaleHiddenBands(int Numerator, int Denominator) { (void)Numerator, (void)Denominator; }
  virtual void ScaleHiddenColumns(int VisibleBandIndex, int Numerator, int Denominator);
  virtual void ChangeDefaultRowHeight(int Value) { SetDefaultRowHeight(Value); }
  virtual void DoBandButtonClick() {}
  virtual void DoBandClick(int VisibleBandIndex) { (void)VisibleBandIndex; }
  virtual void DoChangedColumnsWidth() {}
  virtual void DoHeaderButtonClick() {}
  virtual void DoHeaderClick(int ColumnIndex) { (void)ColumnIndex; }
  virtual int GetBandMaxRowCount() { return 5; }
  virtual int GetBandRowCount() { return 1; }
  virtual int GetHeaderPanelMaxRowCount() { return 4; }
  virtual int GetHeaderPanelRowCount() { return 1; }
  virtual int GetHeaderMinRowCount() { return 1; }

  // Drag and drop of bands, headers and nodes.
  // PosInfo (may be nil) receives the band target in its first field, or the header place.
  virtual void CalcDropTarget(TPoint& ScreenPoint, TzvHeaderPosInfo* PosInfo, bool IsBand, int PanelIndex,
                              int ItemIndex);
  virtual void GetDragCursor(TPoint ClientPoint, TCursor& Cursor);
  virtual bool IsCustomizing() { return false; }
  virtual void GetNodeDragText(TzvTreeListNode* Node, int ColumnIndex, std::string& Text);
  virtual void MoveBand(int FromVisibleIndex, int ToVisibleIndex) { (void)FromVisibleIndex, (void)ToVisibleIndex; }
  virtual bool CanBandDragging(int VisibleBandIndex) { (void)VisibleBandIndex; return FTLOptionsEx & tlxBandMoving; }
  virtual void DoDragOverBand(TPoint ClientPoint, int BandIndex, bool& Accept);
  virtual void DoDragEndBand(TPoint ClientPoint, int BandIndex, int VisibleIndex, int& NewIndex, bool& Accept);
  virtual void EndBandDragging(bool Accept);
  virtual bool IsBandCustomizingDisabled(int BandIndex) { (void)BandIndex; return false; }
  virtual void HideBand(int BandIndex) { (void)BandIndex; }
  virtual bool IsBandHidden(int BandIndex) { (void)BandIndex; return false; }
  virtual void StartBandDragging(int BandIndex);
  virtual void ShowBand(int VisibleIndex, int BandIndex) { (void)VisibleIndex, (void)BandIndex; }
  virtual bool CanHeaderDragging(int ColumnIndex) { (void)ColumnIndex; return FTLOptions & tloColumnMoving; }
  virtual void DoDragOverHeader(TPoint ClientPoint, int ColumnIndex, bool& Accept);
  virtual void DoDragEndHeader(TPoint ClientPoint, int ColumnIndex, TzvHeaderPosInfo& PosInfo, bool& Accept);
  virtual void EndHeaderDragging(bool Accept);
  virtual int GetNodeDragImageWidth(int ColumnIndex) { (void)ColumnIndex; return 100; }
  virtual bool IsColumnCustomizingDisabled(int ColumnIndex) { (void)ColumnIndex; return false; }
  virtual void MoveHeader(int ColumnIndex, int VisibleBandIndex, int RowIndex, int ColIndex);
  virtual void HideHeader(int ColumnIndex) { (void)ColumnIndex; }
  virtual bool IsColumnInCustomizeBox(int ColumnIndex) { (void)ColumnIndex; return false; }
  virtual bool IsColumnShown(int ColumnIndex) { (void)ColumnIndex; return true; }
  virtual void StartHeaderDragging(int ColumnIndex);
  virtual void ShowHeader(int VisibleBandIndex, int RowIndex, int ColIndex, int ColumnIndex);
  virtual void DoBeginDragNode(TzvTreeListNode* Node);

  // Rows and scrolling.
  virtual bool IsLastNode(TzvTreeListNode* Node);
  virtual bool IsFirstNode(TzvTreeListNode* Node) { return Node && Node == GetFirstNode(); }
  virtual int GetVisibleRowCount() { return FVisibleRowCount; }
  virtual void GetVertScrollInfo(int& Min, int& Max, int& Pos, int& Page, UINT& Mask);
  virtual int CalcVisibleRowCount();
  virtual void UpdateScrollBars();

  // In-place editing.
  virtual bool CanShowEditor();
  virtual bool CanProcessKey(WORD Key, TShiftState Shift) { (void)Key, (void)Shift; return true; }
  virtual TzvInplaceEdit* CreateEditor(int VisibleColumnIndex);
  virtual void DoEditingNewItem(bool& Allow) { (void)Allow; }
  virtual void StartNewItem() {}
  virtual TzvInplaceEdit* FindEditor(int VisibleColumnIndex) { (void)VisibleColumnIndex; return FInplaceEditor; }
  virtual void GetEditorText(std::string& Text);
  virtual void SetEditorText(const std::string& Text);
  virtual void ApplyEditText(TzvTreeListNode* Node, int ColumnIndex, const std::string& Text);

  // Selection.
  virtual bool CanRangeSelect() { return true; }
  virtual bool CanNodeSelected(TzvTreeListNode* Node);
  virtual void ClearSelection();
  virtual int CompareToAnchor(TzvTreeListNode* Node);
  virtual void DeleteSelection() { FRangeSelecting = false; }
  virtual void DoSelectedCountChange();
  virtual int GetSelectedCount() { return 0; }
  virtual TzvTreeListNode* GetSelectedNode(int Index) { (void)Index; return nullptr; }
  virtual void InvalidateSelection();
  virtual bool IsNodeSelected(TzvTreeListNode* Node) { (void)Node; return false; }
  virtual void SetNodeSelected(TzvTreeListNode* Node, bool Value);
  virtual void SelectRange(TzvTreeListNode* FromNode, TzvTreeListNode* ToNode);
  virtual void SetSelectionAnchor(TzvTreeListNode* Node) { FSelectionAnchor = Node; }

  // Sorting.
  virtual void ClearSorting() {}
  // Three-way comparison of the node addresses: the last tie-break of a sort.
  virtual int CompareNodes(TzvTreeListNode* Node1, TzvTreeListNode* Node2);
  virtual void SortNodes(int Level, int ColumnIndex, bool Descending);
  // Orders one sibling list for SortNodes (SortNodeList); a descendant that knows its keys may do it faster.
  virtual void SortSiblings(TzvTreeListNodeList& List, int ColumnIndex, bool Descending);
  virtual int GetSortedColumnCount() { return 0; }
  virtual bool IsSortedColumnDown(int Index) { (void)Index; return false; }
  virtual int GetSortedColumnIndex(int Index) { return Index; }
  virtual bool CanMultiSort(int ColumnIndex) { (void)ColumnIndex; return IsMultiSort(); }

  // Custom draw and cell drawing. CellKind: 0 data, 1 footer, 2 new-item row, 3 group row.
  virtual bool IsCustomDrawBand() { return false; }
  virtual bool IsCustomDrawCell(TzvTreeListNode* Node, int ColumnIndex) { (void)Node, (void)ColumnIndex; return false; }
  virtual bool IsCustomDrawFooter(TzvTreeListNode* Node, int ColumnIndex, int FooterIndex);
  virtual bool IsCustomDrawHeader(int ColumnIndex) { (void)ColumnIndex; return false; }
  virtual bool IsCustomDrawPreview() { return false; }
  virtual bool IsCustomLevelColor() { return false; }
  virtual void DoCustomDrawBand(int VisibleBandIndex, TCanvas* Canvas, const TRect& Rect, const TRect& ClipRect,
                                std::string& Text, TColor& Color, TFont* Font, TAlignment& Alignment, bool& Done);
  virtual void DoCustomDrawCell(TCanvas* Canvas, TRect& Rect, TzvTreeListNode* Node, int ColumnIndex,
                                bool Selected, bool Focused, bool NewItemRow, bool FirstColumn, bool LastColumn,
                                HBRUSH Brush, std::string& Text, TColor& Color, TFont* Font, TAlignment& Alignment,
                                bool& Done);
  virtual void DoCustomDrawFooter(TCanvas* Canvas, const TRect& Rect, TzvTreeListNode* Node, int ColumnIndex,
                                  int FooterIndex, std::string& Text, TColor& Color, TFont* Font,
                                  TAlignment& Alignment, bool& Done);
  virtual void DoCustomDrawHeader(int ColumnIndex, TCanvas* Canvas, const TRect& Rect, const TRect& ClipRect,
                                  std::string& Text, TColor& Color, TFont* Font, TAlignment& Alignment,
                                  TzvTreeListColumnSort& Sorted, bool& Done);
  virtual void DoCustomDrawPreview(TCanvas* Canvas, const TRect& Rect, TzvTreeListNode* Node, bool Selected,
                                   std::string& Text, TColor& Color, TColor& TextColor, TFont* Font, bool& Done);
  virtual void DoGetLevelColor(int Level, TColor& Color) { (void)Level, (void)Color; }
  virtual void DrawCell(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap, TzvTreeListNode* Node,
                        int ColumnIndex, int FooterIndex, bool Selected, bool Focused, TColor Color, HBRUSH Brush,
                        bool MultiLine, int CellKind, bool FirstColumn, bool LastColumn);
  virtual void DrawTopPanel(TCanvas* Canvas, const TRect& Rect, HBRUSH Brush);
  virtual void DrawPreview(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap, TzvTreeListNode* Node,
                           TColor Color, TColor TextColor, HBRUSH Brush, bool Selected);
  virtual TColor GetGridLineColor() { return FGridLineColor == clNone ? FDefaultGridLineColor : FGridLineColor; }
  virtual void BeginReadNode(TzvTreeListNode* Node) { (void)Node; }
  virtual void EndReadNode(TzvTreeListNode* Node) { (void)Node; }

  // Search, export and the selection bracket. Mode 0 from the focused node, 1 upward, 2 downward.
  virtual bool FindNodeByText(int Column, const std::string& Text, int Mode, TzvTreeListNode*& Node);
  virtual bool IsInvertSelect() { return FTLOptionsEx & tlxInvertSelect; }
  virtual void SaveAllToStrings(TStrings* Strings);
  virtual void SaveSelectedToStrings(TStrings* Strings);
  virtual void BeginSelectionUpdate();
  virtual void EndSelectionUpdate();

  // ---- End of the virtual operations. ----

  // Host answers taken from the option words.
  bool IsImmediateEditor() override { return FTLOptions & tloImmediateEditor; }
  bool IsTabKeyWanted() override;
  bool IsShowButtonAlways() override { return FTLOptionsEx & tlxShowButtonAlways; }
  bool IsHideFocusRect() override { return FTLOptions & tloHideFocusRect; }
  bool IsFlatLook() override { return FLookAndFeel == lfFlat; }

  void GetRowsRect(TRect& Rect);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void DoExit() override;
  // Painting runs inside the feedback lock, so the XOR feedback survives repaints.
  void PaintWindow(HDC DC) override;
  void CalcMetrics();
  // Forgets the edited cell and, unless destroying, ends editing.
  void EndEditing();
  // Clears every reference to nodes: top, focus, anchor, pressed and the node focused before a click.
  void ResetNodeState();
  bool Destroying() const noexcept { return ComponentState().Contains(csDestroying); }
  bool LoadingOrDestroying() const noexcept;
  bool CachesUsable() const noexcept { return FCachesValid && !FVisibleNodes.empty() && !Destroying(); }
  // Clears option bits without the setter's side effects.
  void ClearOptionExBits(TzvTreeListOptionsEx Bits) noexcept { FTLOptionsEx &= ~Bits; }
  // Writes both option words without the setters' side effects (a descendant's constructor defaults).
  void StoreOptionWords(TzvTreeListOptions Options, TzvTreeListOptionsEx OptionsEx) noexcept {
    FTLOptions = Options;
    FTLOptionsEx = OptionsEx;
  }
  // A node drag the engine started (it began it itself, in automatic drag mode).
  bool IsAutoNodeDragging() const { return FState == tlsNodeDragging && Dragging(); }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  void WMLButtonDown(TMessage& Message) override;
  // The click-again timer fired (window timer 2).
  void EditTimerFired();
  // Node drags: the class library's steps, foreign drags over the control and the expand timer.
  void DoStartDrag(TDragObject*& DragObject) override;
  void DoEndDrag(TObject* Target, int X, int Y) override;
  TDragImageList* GetDragImages() override;
  void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  void CMDrag(TMessage& Message) override;
  void SetDragObject(TDragObject* Value);
  void ExpandTimerFired();
  // Forgets the click-again timer when it belongs to this control.
  void ReleaseEditTimer();

 private:
  friend class TzvTreeListNode;
  void FontChanged(TObject* Sender) override;
  void ImageListChange(TObject* Sender);
  void TrimCacheStorage();
  bool AddToCaches(TzvTreeListNode* Node);
  // Marks the visible rows out of date after a change made under the update lock.
  void DropVisibleRows() noexcept;
  void SetImageList(TCustomImageList*& Field, TChangeLink* Link, TCustomImageList* Value);
  template <class T>
  void SetAndRepaint(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    Invalidate();
  }
  template <class T>
  void SetAndLayout(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    LayoutChanged();
  }
  // Input steps.
  void ArmEditTimer();
  void MoveFocusRow(bool Down, bool ShiftHeld);
  void MoveFocusPage(bool Down);
  int MoveHeaderRow(bool Down);
  int TabStopColumn(int From, int Step);
  void FocusNeighbourRow(bool Down, int Column);
  void FocusRowDirect(int VisibleIndex);
  void SelectFocusedAlone();
  void StartSizing(TzvTreeListState State, int Pos);
  void ApplySizing();
  void UpdatePressedLooks(const TzvTreeListHitInfo& Hit);
  void StartRowPressScroll(bool Up);
  void StopRowPressScroll();
  // Band and header drags: the picture started at the cursor, the picture and arrows taken away, the
  // tracking of one mouse move.
  void StartDragImage();
  void StopDragFeedback();
  void TrackDrag(bool IsBand);
  // The node drag's expand timer (window timer 101).
  void ArmExpandTimer(UINT Interval);
  void KillExpandTimer();
  // Kills the timers this control armed and forgets the unit's records naming its window.
  void ReleaseTimers();
  bool DoSearchKey(WORD Key, TShiftState Shift);
  void ShowFeedback();
  void HideFeedback();

  TzvTreeListNodeList FNodes;
  int FLockCount = 0;
  TzvTreeListNode* FFocusedNode = nullptr;
  TzvTreeListNode* FPrevFocusedNode = nullptr;
  bool FClickSelecting = false;
  bool FReduceSelectionOnUp = false;
  bool FPressPending = false;
  // The visible nodes in display order; each node in it holds its row number (FVisibleRow), so a node's
  // row is looked up without a list ordered by address. A million rows take large pages, faulted as
  // written: on small ones the first layout after a load spent over a quarter of its time making pages.
  std::vector<TzvTreeListNode*, zv::TLargePageAllocator<TzvTreeListNode*, false>> FVisibleNodes;
  bool FCachesValid = false;
  TColor FArrowsColor = clLime;
  TColor FBandColor = clBtnFace;
  TFont* FBandFont = nullptr;
  TBorderStyle FBorderStyle = bsSingle;
  bool FDblClkExpanding = true;
  TColor FFixedBandLineColor = clWindowFrame;
  bool FFlatLook = false;
  TColor FRowFooterColor = cl3DLight;
  TColor FRowFooterTextColor = clWindowText;
  TColor FDefaultGridLineColor = clBtnShadow;
  TColor FGridLineColor = clNone;
  TColor FGroupNodeColor = clBtnFace;
  TColor FGroupNodeTextColor = clNone;
  TColor FHeaderColor = clBtnFace;
  TFont* FHeaderFont = nullptr;
  bool FHideFocusRect = true;
  bool FHideSelection = true;
  TColor FHideSelectionColor = clBtnFace;
  TColor FHideSelectionTextColor = clBtnText;
  TColor FHighlightColor = clHighlight;
  TColor FHighlightTextColor = clHighlightText;
  TzvLookAndFeel FLookAndFeel = lfStandard;
  bool FTreeMode = true;
  bool FGridStyle = false;
  TFont* FPreviewFont = nullptr;
  TScrollStyle FScrollBars = ssBoth;
  bool FShowBands = false;
  static constexpr bool FShowButtons = true;
  bool FShowFooter = false;
  bool FShowGrid = false;
  bool FShowHeader = true;
  bool FShowIndicator = false;
  static constexpr bool FShowLines = true;
  bool FShowNewItemRow = false;
  bool FShowPreviewGrid = true;
  static constexpr bool FShowRoot = true;
  bool FShowRowFooter = false;
  TColor FTreeLineColor = clGrayText;
  uint8_t FTreeLineStyle = 1;
  // Metrics of the layout pass.
  int FBandRowCount = 1, FHeaderRowCount = 1, FHeaderLineCount = 1;
  int FBandTextHeight = 0, FBandPanelHeight = 0, FHeaderRowHeight = 0, FHeaderPanelHeight = 0;
  TRect FDropArrowBox{};
  int FTopPanelHeight = 0, FIndicatorWidth = 0, FTextHeight = 0, FFooterLineHeight = 0, FFooterHeight = 0;
  int FRowFooterHeight = 0, FZeroWidth = 0, FImageWidth = 0, FImageHeight = 0, FStateImageWidth = 0;
  int FStateImageHeight = 0, FIndent = 16, FMinRowHeight = 16, FRowHeight = 0, FNewItemRowHeight = 0;
  int FPreviewLineHeight = 0;
  int FFixedBandLineWidth = 2;
  int FDefaultRowHeight = 18;
  bool FDefaultRowHeightSet = false;
  int FRowSeparatorLineWidth = 1;
  int FMaxRowLineCount = -1;
  int FIndentDesc = 20;
  int FPreviewLines = 2;
  // Mouse state of the last press.
  int FPressedBand = -1, FPressedColumn = -1;
  TzvTreeListHitInfo FPressHitInfo;
  TPoint FPressPoint{};
  int FSizingPos = 0, FSizingStart = 0;
  TPoint FDropArrowPos{-100, -100};
  int FFocusedAbsIndexCache = -1;
  int FFocusedColumn = -1;
  int FLeftCoord = 0;
  TzvTreeListNode* FTopVisibleNode = nullptr;
  // Parity of the rows scrolled by: the dots of the tree lines follow the rows they belong to.
  int FTreeLinePhase = 0;
  TImageList* FDragImages = nullptr;
  TzvTreeListNode* FPressedNode = nullptr;
  TDragObject* FDragOverObject = nullptr;
  // The node drag: the dragged node, the node whose button it hovers, the expand timer (101) while armed.
  TzvTreeListNode* FDragNode = nullptr;
  TzvPanStep FPanStep;
  TzvTreeListNode* FHoveredNode = nullptr;
  bool FExpandTimerArmed = false;
  bool FArrowsShown = false;
  bool FDragImageHidden = false;
  TCursor FDragCursor = crDefault;
  int FDraggedBand = -1;
  int FWaitForExpandNodeTime = 500;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
  TChangeLink* FImageChangeLink = nullptr;
  TChangeLink* FStateChangeLink = nullptr;
  int FFeedbackLockCount = 0;
  int FSelectionLockCount = 0;
  bool FNewItemRowActive = false;
  TzvTreeListOptions FTLOptions = DefaultTLOptions;
  TzvTreeListOptionsEx FTLOptionsEx = DefaultTLOptionsEx;
  int FSavedSelectedCount = 0;
  TFont* FWorkFont = nullptr;
  TzvTreeListNode* FSelectionAnchor = nullptr;
  TzvTreeListState FState = tlsNone;
  TzvInplaceEdit* FInplaceEditor = nullptr;
  int FEditingColumn = -1;
  TzvTreeListNode* FEditingNode = nullptr;
  int FOpenedColumn = -1;
  int FCustomizingRowCount = 11;
  bool FSimpleCustomizeBox = false;
  bool FShowHiddenInCustomizeBox = false;
  int FSearchColumn = -1;
  std::string FSearchText;
  bool FAutoExpandOnSearch = true;
  TColor FAutoSearchColor = clNone;
  TColor FAutoSearchTextColor = clNone;
  int FVisibleRowCount = 1, FPageRowCount = 1;
  bool FRangeSelecting = false;
  TBitmap* FWorkBitmap = nullptr;
  bool FSortShift = false, FSortCtrl = false;
  int FDraggedColumn = -1;
  bool FCacheUpkeepSuspended = false;
  bool FClearing = false;
  bool FSearching = false;
  int FSearchDepth = 0;
  bool FParentFontUpdating = false;
  uint32_t FSizeGeneration = 1;  // a node's cached row height counts only when stamped with this

  // ---- Layout, widths, sizing arithmetic and scrolling messages (none of them virtual). ----
 public:
  int GetBandMinWidth(int VisibleBandIndex);
  int GetBandNaturalWidth(int VisibleBandIndex);
  int GetRowWidthSum(int VisibleBandIndex, int RowIndex);
  int GetRowMinWidthSum(int VisibleBandIndex, int RowIndex);
  // The display widths of one header row's columns sharing BandWidth, the last taking what is left.
  void CalcRowColumnWidths(int VisibleBandIndex, int RowIndex, int BandWidth, std::vector<int>& Widths);
  void GetWidthClientRect(TRect& Rect);
  int GetRowFooterLevel(TzvTreeListNode* Node, int FooterIndex);
  int CountRowFootersBelowLevel(TzvTreeListNode* Node, int Level);
  void GetRowFooterRect(TzvTreeListNode* Node, int FooterIndex, TRect& Rect, const TzvTreeListDrawInfo& DrawInfo,
                        int GridLine, int RowFootersTop);
  // A band's edge may be dragged.
  bool CanSizeBand(int VisibleBandIndex);
  // Where a sizing line may go; the panel edges snap to one position (Min = Max).
  void GetBandSizingLimits(int VisibleBandIndex, int& Min, int& Max);
  void GetColumnSizingLimits(int ColumnIndex, int& Min, int& Max);
  void GetBandPanelSizingPos(int Y, int& Min, int& Max);
  void GetHeaderPanelSizingPos(int Y, int& Min, int& Max);
  void GetRowSizingLimits(TzvTreeListNode* Node, int& Min, int& Max);
  // What a sizing line released at X or Y sets.
  int BandRowCountAt(int Y);
  int HeaderRowCountAt(int Y);
  int RowLineHeightFor(TzvTreeListNode* Node, int Height);
  int BandWidthAt(int VisibleBandIndex, int X);
  int ColumnWidthAt(int ColumnIndex, int X);
  void SetBandWidthAuto(int VisibleBandIndex, int Width);
  void SetBandWidthScaled(int VisibleBandIndex, int Width);
  void SetColumnWidthShared(int VisibleBandIndex, int ColumnIndex, int Width);
  void SetColumnWidthInBand(int VisibleBandIndex, int ColumnIndex, int Width);
  bool IsFocusInside();
  void InvalidateBandPanel();
  void InvalidateBandButton();
  void InvalidateHeaderPanel();
  void InvalidateHeaderButton();
  // Ends a sizing, pressing or dragging state of the mouse.
  void CancelMouseState();
  // The shared expand glyphs (nil before the unit starts).
  static TBitmap* ExpandGlyph(bool Plus);

 protected:
  void Dispatch(TMessage& Message) override;
  void WMHScroll(TMessage& Message) override;
  void WMVScroll(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message) override;
  void WMSize(TMessage& Message) override;
  void WMSetCursor(TMessage& Message) override;
  void CMColorChanged(TMessage& Message) override;
  void CMCtl3DChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void CMSysColorChange(TMessage& Message) override;

 private:
  void CalcAutoBandWidths(std::vector<int>& Widths);
  bool FindHeaderPlace(int ColumnIndex, int& VisibleBandIndex, int& RowIndex, int& Position);
  int EntryLeft(int VisibleBandIndex, int ColumnIndex);
  TzvTreeListHitTest IndentPartAt(TzvTreeListNode* Node, int X, int FirstBandWidth);
  void CellRectIn(const TzvTreeListDrawInfo& DrawInfo, const TzvDrawHeaderCell& Cell, TzvTreeListNode* Node,
                  const TRect& Row, TRect& Rect);
  void InvalidatePanelArea(TRect TzvTreeListDrawInfo::*Area);
  bool DesignHitTest(int X, int Y);
  void PaintFlatBorder();
  TPoint FHitPoint{};  // screen point of the last WM_NCHITTEST

  // ---- Painting, cell colours and drag images (none of them virtual). ----
 public:
  struct TCellColors {
    HBRUSH Brush = nullptr;
    TColor TextColor = clWindowText;
    TColor BkColor = clWindow;
  };
  // The colours of a cell during a paint; HeaderCell indexes the layout's header cells (-1: none).
  TCellColors GetCellColors(TzvTreeListNode* Node, bool Selected, bool ControlFocused, int HeaderCell, int Level,
                            bool HasChildren, bool IsGroupRow);
  // Focused, or its editor is.
  bool IsControlFocused();
  // The drag images of a band (absolute index), a header and a node, each replacing FDragImages.
  void CreateBandDragImage(int BandIndex);
  void CreateHeaderDragImage(int ColumnIndex);
  void CreateNodeDragImage(TzvTreeListNode* Node, int ColumnIndex);
  TImageList* DragImages() const noexcept { return FDragImages; }

 protected:
  void Paint() override;
  // Set by the input and drag code, read by the paint: the pressed looks of the band and the header held
  // down, the two corner buttons held down.
  bool FBandPressedLook = false, FHeaderPressedLook = false;
  bool FBandButtonDown = false, FHeaderButtonDown = false;
  void SetPressedBand(int VisibleBandIndex) { FPressedBand = VisibleBandIndex; }
  void SetPressedColumn(int ColumnIndex) { FPressedColumn = ColumnIndex; }
  void SetDragOverObject(TDragObject* Value) { FDragOverObject = Value; }
  void SetSearchState(bool Searching, int Column, const std::string& Text) {
    FSearching = Searching;
    FSearchColumn = Column;
    FSearchText = Text;
  }

 private:
  struct TPaintObjects;
  TPaintObjects* FPaint = nullptr;  // only during Paint
  void PaintAll();
  void PaintBands(const TzvTreeListDrawInfo& D);
  void PaintHeaders(const TzvTreeListDrawInfo& D);
  void PaintNewItemRow(const TzvTreeListDrawInfo& D);
  void PaintIndicator(const TzvTreeListDrawInfo& D);
  void PaintFooter(const TzvTreeListDrawInfo& D);
  void PaintRows(const TzvTreeListDrawInfo& D);
  void PaintTreePart(const TzvTreeListDrawInfo& D, const TzvDrawRow& Row, int Top, TzvTreeListNode* Next);
  void PaintRowCells(const TzvTreeListDrawInfo& D, const TzvDrawRow& Row, int Top, TzvTreeListNode* Next,
                     TzvTreeListNode* LastVisible);
  // The focus mark on Rect by the focus and drag rules (dotted, inverted frame or none).
  void DrawFocusMarkByRule(HDC DC, const TRect& Rect);
  HBRUSH LevelBrush(int Level);
};

// ---- Sets of hit kinds the input and drag code test a hit against. ----
using TzvTreeListHitTests = zv::TEnumSet<TzvTreeListHitTest>;
// A press on one of these focuses the row.
inline constexpr TzvTreeListHitTests TreeListRowHits{thtImage,    thtStateImage, thtCell,
                                                     thtNewItemRow, thtRowFooter,  thtPreview};
// Where a dragged node may be dropped on a row, and the part a drag expands.
inline constexpr TzvTreeListHitTests TreeListDragOverHits{thtButton, thtImage,  thtStateImage, thtIndent,
                                                          thtCell,   thtRowEnd, thtRowFooter,  thtPreview};
inline constexpr TzvTreeListHitTests TreeListButtonHits{thtButton};
