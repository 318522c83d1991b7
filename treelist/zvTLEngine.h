#pragma once
// The tree list engine (included by treelist/zvTL.h): nodes, option words, update locks, focus and the
// visible-node caches. Bands, columns and cell data are asked of descendants through virtual operations.

#include <functional>
#include <memory>

#include "platform/vcl/ImgList.h"

enum TzvLookAndFeel { lfStandard, lfFlat };

// The engine's mouse and editing states; changed only through SetState.
enum TzvTreeListState : uint8_t {
  tlsNone, tlsColumnSizing, tlsColumnDown, tlsHeaderDragging, tlsBandSizing, tlsBandDown, tlsBandDragging,
  tlsRowPressed, tlsEditing, tlsBandPanelSizing, tlsHeaderPanelSizing, tlsRowSizing, tlsNodeDragging,
  tlsButtonDown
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

using TzvTreeListNodeEvent = std::function<void(TObject* Sender, TzvTreeListNode* Node)>;
using TzvTreeListNodeAllowEvent = std::function<void(TObject* Sender, TzvTreeListNode* Node, bool& Allow)>;
using TzvTreeListChangeNodeEvent =
    std::function<void(TObject* Sender, TzvTreeListNode* OldNode, TzvTreeListNode* Node)>;
using TzvTreeListChangeColumnEvent = std::function<void(TObject* Sender, TzvTreeListNode* Node, int Column)>;
using TzvTreeListCompareEvent =
    std::function<void(TObject* Sender, TzvTreeListNode* Node1, TzvTreeListNode* Node2, int& Compare)>;
using TzvTreeListCanSelectedEvent = std::function<void(TObject* Sender, TzvTreeListNode* Node, bool& Allow)>;

class TCustomzvTreeList : public TCustomzvContainer {
  ZV_CLASS(TCustomzvTreeList, TCustomzvContainer)
  explicit TCustomzvTreeList(TComponent* AOwner);
  ~TCustomzvTreeList() override;
  void BeforeDestruction() override;

  // Nodes.
  TzvTreeListNode* Add();
  // BeforeNode nil appends; a BeforeNode that is not a root raises before anything is made.
  TzvTreeListNode* Insert(TzvTreeListNode* BeforeNode);
  int Count() const noexcept { return int(FNodes.size()); }
  TzvTreeListNode* Items(int Index) const noexcept;
  const TzvTreeListNodeList& RootNodes() const noexcept { return FNodes; }
  TzvTreeListNode* GetFirstNode() const noexcept { return FNodes.empty() ? nullptr : FNodes.front(); }
  TzvTreeListNode* GetLastVisibleNode() const noexcept;
  void ClearNodes();
  void ResetFocusAndTop();
  bool Clearing() const noexcept { return FClearing; }
  int LockCount() const noexcept { return FLockCount; }
  bool CachesValid() const noexcept { return FCachesValid; }
  uint32_t SizeCacheGeneration() const noexcept { return FSizeGeneration; }

  // Locks.
  void BeginUpdate();
  void EndUpdate();
  void EndUpdateWithoutLayout();
  void LockFeedback() { ++FFeedbackLockCount; }
  void UnlockFeedback() { if (FFeedbackLockCount > 0) --FFeedbackLockCount; }

  // Focus and position.
  TzvTreeListNode* FocusedNode() const noexcept { return FFocusedNode; }
  int FocusedColumn();
  void SetFocusedColumn(int Value);
  int GetFocusedAbsoluteIndex();
  TzvTreeListNode* TopVisibleNode() const noexcept { return FTopVisibleNode; }
  TzvTreeListNode* SelectionAnchor() const noexcept { return FSelectionAnchor; }
  TzvTreeListNode* PrevFocusedNode() const noexcept { return FPrevFocusedNode; }
  TzvTreeListNode* PressedNode() const noexcept { return FPressedNode; }
  int LeftCoord() const noexcept { return FLeftCoord; }
  void MakeNodeVisible(TzvTreeListNode* Node);
  int TopVisibleIndex() { return GetVisibleIndex(FTopVisibleNode); }
  int FocusedVisibleIndex() { return GetVisibleIndex(FFocusedNode); }
  void SetTopVisibleIndex(int Index);
  int GetTopIndexForLastRow(int Row);
  int PageRowCount() const noexcept { return FPageRowCount; }
  void UpdateNow();
  TzvTreeListState State() const noexcept { return FState; }
  void SetState(TzvTreeListState Value);

  // Queries on the visible-node caches, walking the tree while they are not usable.
  int GetVisibleNodeCount();
  int GetVisibleIndex(const TzvTreeListNode* Node);
  TzvTreeListNode* GetVisibleNode(int Index);
  TzvTreeListNode* GetNextVisibleNode(const TzvTreeListNode* Node);
  bool IsNodeVisible(const TzvTreeListNode* Node) const;

  // Option words: every bit is read through its predicate.
  TzvTreeListOptions TLOptions() const noexcept { return FTLOptions; }
  void SetTLOptions(TzvTreeListOptions Value);
  TzvTreeListOptionsEx TLOptionsEx() const noexcept { return FTLOptionsEx; }
  void SetTLOptionsEx(TzvTreeListOptionsEx Value);

  // Settings.
  TFont* BandFont() const noexcept { return FBandFont; }
  TFont* HeaderFont() const noexcept { return FHeaderFont; }
  TFont* PreviewFont() const noexcept { return FPreviewFont; }
  TzvLookAndFeel LookAndFeel() const noexcept { return FLookAndFeel; }
  int DefaultRowHeight() const noexcept { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int Value);
  bool IsDefaultRowHeightStored() const noexcept { return FDefaultRowHeightSet; }
  int RowHeight() const noexcept { return FRowHeight; }
  int TextHeight() const noexcept { return FTextHeight; }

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
  TzvTreeListNodeEvent OnEdited;
  TzvTreeListNodeAllowEvent OnEditing;
  TNotifyEvent OnEndColumnsCustomizing;
  TzvTreeListNodeEvent OnExpanded;
  TzvTreeListNodeAllowEvent OnExpanding;
  TNotifyEvent OnSelectedCountChange;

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

  // Band and column queries used by the engine's own code; a tree list without bands answers none.
  virtual int GetVisibleBandCount() { return 0; }
  virtual int GetTotalColumnCount() { return 0; }
  virtual int GetVisibleColumnCount() { return 0; }
  virtual int GetAbsoluteColumnIndex(int VisibleIndex) { return VisibleIndex; }
  virtual int GetTopPanelHeight() { return 0; }
  virtual int GetGrIndicatorWidth() { return 12; }
  virtual int GetMaxColumnRowHeight(TCanvas* Canvas) { (void)Canvas; return 0; }
  virtual int GetBandRowCount() { return 1; }
  virtual int GetHeaderPanelRowCount() { return 1; }
  virtual int GetHeaderMinRowCount() { return 1; }

  // Option predicates.
  virtual bool IsAutoCalcPreviewLines() { return FTLOptionsEx & tlxAutoCalcPreviewLines; }
  virtual bool IsEditingEnabled() { return FTLOptions & tloEditing; }
  virtual bool IsMultiSelect() { return FTLOptions & tloMultiSelect; }
  virtual bool IsNewItemRowActive() { return FNewItemRowActive; }
  virtual bool IsNewItemRowVisible() { return FShowNewItemRow && FNewItemRowHeight > 0; }
  virtual bool IsRowSelect() { return FTLOptions & tloRowSelect; }
  virtual bool IsInvertSelect() { return FTLOptionsEx & tlxInvertSelect; }
  bool IsShowButtonAlways() override { return FTLOptionsEx & tlxShowButtonAlways; }
  bool IsHideFocusRect() override { return FTLOptions & tloHideFocusRect; }
  bool IsFlatLook() override { return FLookAndFeel == lfFlat; }

  // Sizing, scrolling and editing used by the engine's own code.
  virtual int CalcVisibleRowCount();
  virtual void UpdateScrollBars() { CalcVisibleRowCount(); }
  virtual void ClampScrollPositions() {}
  virtual void DropUnneededScrollBars() {}
  virtual void UpdateEditor(bool Show) { (void)Show; }
  virtual void CloseEditor(bool TakeFocus) { (void)TakeFocus; }
  virtual int CalcRowHeight(TzvTreeListNode* Node);

  // Selection.
  virtual bool CanRangeSelect() { return true; }
  virtual bool CanNodeSelected(TzvTreeListNode* Node) { (void)Node; return true; }
  virtual void ClearSelection();
  virtual int CompareToAnchor(TzvTreeListNode* Node);
  virtual void DeleteSelection() { FRangeSelecting = false; }
  virtual void DoSelectedCountChange();
  virtual int GetSelectedCount() { return 0; }
  virtual TzvTreeListNode* GetSelectedNode(int Index) { (void)Index; return nullptr; }
  virtual bool IsNodeSelected(TzvTreeListNode* Node) { (void)Node; return false; }
  virtual void SetNodeSelected(TzvTreeListNode* Node, bool Value);
  virtual void SetSelectionAnchor(TzvTreeListNode* Node) { FSelectionAnchor = Node; }
  virtual int CompareNodes(TzvTreeListNode* Node1, TzvTreeListNode* Node2);
  virtual void BeginSelectionUpdate();
  virtual void EndSelectionUpdate();

  // The rectangle of a node's row, (-1, -1, -1, -1) when it is not on screen.
  void GetNodeRect(TzvTreeListNode* Node, TRect& Rect);
  void GetRowsRect(TRect& Rect);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Loaded() override;
  virtual void CalcMetrics();
  // Forgets the edited cell and, unless destroying, ends editing.
  void EndEditing();
  // Clears every reference to nodes: top, focus, anchor, pressed and the node focused before a click.
  void ResetNodeState();
  bool Destroying() const noexcept { return ComponentState().Contains(csDestroying); }
  bool LoadingOrDestroying() const noexcept;

 private:
  friend class TzvTreeListNode;
  void FontChanged(TObject* Sender);
  void WalkVisible(TzvTreeListNode* Node, int& Row);

  TzvTreeListNodeList FNodes;
  int FLockCount = 0;
  TzvTreeListNode* FFocusedNode = nullptr;
  TzvTreeListNode* FPrevFocusedNode = nullptr;
  bool FClickSelecting = false;
  bool FReduceSelectionOnUp = false;
  bool FPressPending = false;
  std::vector<int> FVisibleRowNumbers;
  TzvTreeListNodeList FVisibleByAddress;
  TzvTreeListNodeList FVisibleNodes;
  bool FCachesValid = false;

 public:
  TColor ArrowsColor = clLime;
  TColor BandColor = clBtnFace;
  TBorderStyle BorderStyle = bsSingle;
  bool DblClkExpanding = true;
  TColor FixedBandLineColor = clWindowFrame;
  TColor RowFooterColor = cl3DLight;
  TColor RowFooterTextColor = clWindowText;
  TColor GridLineColor = clNone;
  TColor GroupNodeColor = clBtnFace;
  TColor GroupNodeTextColor = clNone;
  TColor HeaderColor = clBtnFace;
  bool HideFocusRect = true;
  bool HideSelection = true;
  TColor HideSelectionColor = clBtnFace;
  TColor HideSelectionTextColor = clBtnText;
  TColor HighlightColor = clHighlight;
  TColor HighlightTextColor = clHighlightText;
  bool GridStyle = false;
  TScrollStyle ScrollBars = ssBoth;
  bool ShowBands = false;
  bool ShowFooter = false;
  bool ShowGrid = false;
  bool ShowHeader = true;
  bool ShowIndicator = false;
  bool ShowPreviewGrid = true;
  bool ShowRowFooter = false;
  int FixedBandLineWidth = 2;
  int RowSeparatorLineWidth = 1;
  int MaxRowLineCount = -1;
  int IndentDesc = 20;
  int PreviewLines = 2;
  int WaitForExpandNodeTime = 500;
  int CustomizingRowCount = 11;
  bool SimpleCustomizeBox = false;
  bool ShowHiddenInCustomizeBox = false;
  bool AutoExpandOnSearch = true;
  TColor AutoSearchColor = clNone;
  TColor AutoSearchTextColor = clNone;

 private:
  TFont* FBandFont = nullptr;
  bool FFlatLook = false;
  TColor FDefaultGridLineColor = clBtnShadow;
  TFont* FHeaderFont = nullptr;
  TzvLookAndFeel FLookAndFeel = lfStandard;
  bool FTreeMode = true;
  TFont* FPreviewFont = nullptr;
  bool FShowNewItemRow = false;
  static constexpr bool FShowButtons = true, FShowLines = true, FShowRoot = true;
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
  int FDefaultRowHeight = 18;
  bool FDefaultRowHeightSet = false;
  int FFocusedAbsIndexCache = -1;
  int FFocusedColumn = -1;
  int FLeftCoord = 0;
  TzvTreeListNode* FTopVisibleNode = nullptr;
  TzvTreeListNode* FPressedNode = nullptr;
  TzvTreeListNode* FHitNode = nullptr;  // the node of the last press's hit record
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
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
  int FSearchColumn = -1;
  std::string FSearchText;
  int FVisibleRowCount = 1, FPageRowCount = 1;
  bool FRangeSelecting = false;
  bool FSortShift = false, FSortCtrl = false;
  int FDraggedColumn = -1;
  bool FCacheUpkeepSuspended = false;
  bool FClearing = false;
  bool FSearching = false;
  int FSearchDepth = 0;
  uint32_t FSizeGeneration = 1;  // a node's cached row height counts only when stamped with this
};
