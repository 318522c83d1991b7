#pragma once
// The data-aware grid: a tree list whose rows are the records of the dataset behind a data source,
// optionally grouped by columns into group rows; its options map onto the tree list's option words.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <string>
#include <vector>

#include "grid/zvDBGridNodes.h"
#include "grid/zvDBGridSelection.h"
#include "grid/zvDBGridSummaries.h"
#include "grid/zvDBTreeListControl.h"
#include "platform/base/Lists.h"

// "Columns cannot be changed while DefaultFields is set"
inline constexpr int SzvGridColumnsLocked = 38811;

enum TzvDBGridOption : uint8_t {
  egoColumnSizing, egoColumnMoving, egoEditing, egoTabs, egoTabThrough, egoRowSelect, egoMultiSelect,
  egoCanDelete, egoConfirmDelete, egoCanNavigation, egoCanAppend, egoCancelOnExit, egoImmediateEditor,
  egoCanInsert, egoLoadAllRecords, egoPreview, egoDrawEndEllipsis, egoStoreToRegistry, egoAutoWidth,
  egoShowHourGlass, egoCaseInsensitive, egoDblClick, egoIndicator, egoExtMultiSelect, egoResetColumnFocus,
  egoExtCustomizing, egoHideFocusRect, egoStoreToIniFile, egoUseLocate, egoSmartReload, egoSmartRefresh,
  egoSeekDetail
};
ZV_ENUM_NAMES(TzvDBGridOption, "egoColumnSizing", "egoColumnMoving", "egoEditing", "egoTabs", "egoTabThrough",
              "egoRowSelect", "egoMultiSelect", "egoCanDelete", "egoConfirmDelete", "egoCanNavigation",
              "egoCanAppend", "egoCancelOnExit", "egoImmediateEditor", "egoCanInsert", "egoLoadAllRecords",
              "egoPreview", "egoDrawEndEllipsis", "egoStoreToRegistry", "egoAutoWidth", "egoShowHourGlass",
              "egoCaseInsensitive", "egoDblClick", "egoIndicator", "egoExtMultiSelect", "egoResetColumnFocus",
              "egoExtCustomizing", "egoHideFocusRect", "egoStoreToIniFile", "egoUseLocate", "egoSmartReload",
              "egoSmartRefresh", "egoSeekDetail")
using TzvDBGridOptions = zv::TEnumSet<TzvDBGridOption>;

enum TzvDBGridOptionEx : uint8_t {
  egoInvertSelect, egoUseBitmap, egoBandHeaderWidth, egoAutoCalcPreviewLines, egoBandSizing, egoBandMoving,
  egoHorzThrough, egoVertThrough, egoCellMultiSelect, egoEnterThrough, egoEnterShowEditor, egoFullSizing,
  egoDragScroll, egoDragExpand, egoDragCollapse, egoRowAutoHeight, egoBandButtonClicking, egoBandPanelSizing,
  egoHeaderButtonClicking, egoHeaderPanelSizing, egoRowSizing, egoAutoSort, egoNotHideColumn, egoMultiSort,
  egoShowButtonAlways, egoAutoHeaderPanelHeight, egoKeepColumnWidth, egoSyncSelection, egoCollapsedReload,
  egoAnsiSort, egoMouseScroll, egoAutoSearch
};
ZV_ENUM_NAMES(TzvDBGridOptionEx, "egoInvertSelect", "egoUseBitmap", "egoBandHeaderWidth", "egoAutoCalcPreviewLines",
              "egoBandSizing", "egoBandMoving", "egoHorzThrough", "egoVertThrough", "egoCellMultiSelect",
              "egoEnterThrough", "egoEnterShowEditor", "egoFullSizing", "egoDragScroll", "egoDragExpand",
              "egoDragCollapse", "egoRowAutoHeight", "egoBandButtonClicking", "egoBandPanelSizing",
              "egoHeaderButtonClicking", "egoHeaderPanelSizing", "egoRowSizing", "egoAutoSort", "egoNotHideColumn",
              "egoMultiSort", "egoShowButtonAlways", "egoAutoHeaderPanelHeight", "egoKeepColumnWidth",
              "egoSyncSelection", "egoCollapsedReload", "egoAnsiSort", "egoMouseScroll", "egoAutoSearch")
using TzvDBGridOptionsEx = zv::TEnumSet<TzvDBGridOptionEx>;

inline constexpr TzvDBGridOptions DefaultGridOptions = TzvDBGridOptions::FromBits(0x3B97);
inline constexpr TzvDBGridOptionsEx DefaultGridOptionsEx = TzvDBGridOptionsEx::FromBits(0x2014B6);

// The tree list's option words for the grid's option sets; ShowHourGlass is the extended word's
// hourglass bit that Options decides.
TzvTreeListOptions GridOptionsToTLOptions(TzvDBGridOptions Options);
TzvTreeListOptionsEx GridOptionsExToTLOptionsEx(TzvDBGridOptionsEx Options, bool ShowHourGlass);

// What OnChangeNodeEx last reported.
struct TzvChangeNodeInfo {
  Variant Id;
  int Level = -1;
  bool Selected = false;
};

using TAddGroupColumnEvent = std::function<void(TObject* Sender, TzvDBTreeListColumn* Column, bool& Allow)>;
using TzvDBGridBackgroundDrawEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect)>;
using TzvDBTreeListColumnSorting = std::function<void(TObject* Sender, TzvDBTreeListColumn* Column, bool& Allow)>;
using TEndDragGroupColumn =
    std::function<void(TObject* Sender, TzvDBTreeListColumn* Column, int NewGroupIndex, bool& Allow)>;
using TzvGetPreviewTextEvent = std::function<void(TObject* Sender, TzvTreeListNode* Node, std::string& Text)>;
using TTLExpandedEvent = std::function<void(TObject* Sender, TzvTreeListNode* Node)>;
using TzvDBTreeListColumnClick = std::function<void(TObject* Sender, TzvDBTreeListColumn* Column)>;
using THideColumnEvent = std::function<void(TObject* Sender, TzvDBTreeListColumn* Column)>;
using TShowColumnEvent = std::function<void(TObject* Sender, TzvDBTreeListColumn* Column)>;
using TzvGetGroupTextEvent = std::function<void(TObject* Sender, TzvTreeListNode* Node, std::string& Text)>;
using TzvGroupSummaryEvent =
    std::function<void(TObject* Sender, TzvTreeListNode* Node, TDataSet* DataSet, Extended& Value)>;

class TRegIniWrapper;

class TCustomzvDBGrid : public TCustomzvDBTreeListControl {
  ZV_CLASS(TCustomzvDBGrid, TCustomzvDBTreeListControl)
  explicit TCustomzvDBGrid(TComponent* AOwner);
  ~TCustomzvDBGrid() override;
  void BeforeDestruction() override;

  // Every grid in existence, in creation order; empty when there is none.
  static const std::vector<TCustomzvDBGrid*>& GridList();

  // ---- Properties. ----
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  bool DefaultFields() const noexcept { return FDefaultFields; }
  void SetDefaultFields(bool Value);
  const std::string& KeyField() const noexcept { return FKeyFieldName; }
  void SetKeyField(const std::string& Value);
  bool PartialLoad() const noexcept { return FPartialLoad; }
  void SetPartialLoad(bool Value);
  int PartialLoadBufferCount() const noexcept { return FPartialLoadBufferCount; }
  void SetPartialLoadBufferCount(int Value) { FPartialLoadBufferCount = Value; }
  bool ShowGroupPanel() const noexcept { return FShowGroupPanel; }
  void SetShowGroupPanel(bool Value);
  bool ShowSummaryFooter() const noexcept { return ShowFooter(); }
  void SetShowSummaryFooter(bool Value) { SetShowFooter(Value); }
  TzvDBGridSummaryGroups* SummaryGroups() const noexcept { return FSummaryGroups; }
  void SetSummaryGroups(TzvDBGridSummaryGroups* Value) { FSummaryGroups->Assign(Value); }
  const std::string& SummarySeparator() const noexcept { return FSummarySeparator; }
  void SetSummarySeparator(const std::string& Value);
  bool UseBookmarks() const noexcept { return FUseBookmarks; }
  void SetUseBookmarks(bool Value);
  TColor GroupPanelColor() const noexcept { return FGroupPanelColor; }
  void SetGroupPanelColor(TColor Value);
  TColor GroupPanelFontColor() const noexcept { return FGroupPanelFontColor; }
  void SetGroupPanelFontColor(TColor Value);
  const std::string& IniFileName() const noexcept { return FIniFileName; }
  void SetIniFileName(const std::string& Value) { FIniFileName = Value; }
  const std::string& IniSectionName() const noexcept { return FIniSectionName; }
  void SetIniSectionName(const std::string& Value) { FIniSectionName = Value; }
  const std::string& RegistryPath() const noexcept { return FRegistryPath; }
  void SetRegistryPath(const std::string& Value) { FRegistryPath = Value; }
  TzvDBGridOptions Options() const noexcept { return FOptions; }
  void SetOptions(TzvDBGridOptions Value);
  TzvDBGridOptionsEx OptionsEx() const noexcept { return FOptionsEx; }
  void SetOptionsEx(TzvDBGridOptionsEx Value);
  const std::string& PreviewFieldName() const noexcept { return FPreviewFieldName; }
  void SetPreviewFieldName(const std::string& Value);
  int PreviewMaxLength() const noexcept { return FPreviewMaxLength; }
  void SetPreviewMaxLength(int Value);
  TzvGridDataLink* DataLink() const noexcept { return FDataLink; }
  // Where the nodes and their cell records live; it outlives the grid while a node does.
  const TzvDBGridNodePool& NodePool() const noexcept { return *FNodePool; }
  TField* KeyFieldObject() const noexcept { return FKeyField; }
  TField* PreviewField() const noexcept { return FPreviewField; }
  const std::string& FormName() const noexcept { return FFormName; }
  int LastDataColumn() const noexcept { return FLastDataColumn; }
  const Variant& PendingKey() const noexcept { return FPendingKey; }
  TzvDBGridNode* PendingNode() const noexcept { return FPendingNode; }
  TzvDBTreeListColumn* PressedGroupColumn() const noexcept { return FPressedGroupColumn; }
  bool GroupsChanged() const noexcept { return FGroupsChanged; }
  bool LayoutChanging() const noexcept { return FLayoutChanging; }
  int RecordCount() const noexcept { return FRecordCount; }

  // ---- Loading modes (decided on every call). ----
  bool IsGridMode();
  bool IsBufferMode() { return IsGridMode() && !FPartialLoad; }
  bool IsPartialMode() { return IsGridMode() && FPartialLoad; }
  bool IsLoadAllMode() { return !IsBufferMode() && !IsPartialMode(); }
  bool CanSmartReload();
  // Reload entry points.
  virtual void ReloadAll();
  virtual void RefreshAll();
  // Mode 0 around the current record, 1 the records after the loaded ones, 2 those before, 3 all;
  // TopMode 0 keeps the current row's place, 1 brings it to the top, 2 to the bottom.
  void PartialLoadRecords(int Mode, int TopMode, bool UseSelectionRange);
  bool FirstRecordReached() const noexcept { return FFirstRecordReached; }
  bool LastRecordReached() const noexcept { return FLastRecordReached; }
  // Rows whose heights vary with their contents.
  bool HasAutoRowHeights();

  // ---- Following the dataset and moving it. ----
  bool MoveToNodeRecord(TzvTreeListNode* FocusedNode, TzvTreeListNode* Node, const Variant& KeyValue,
                        bool UseLocate);
  void SyncFocusToRecord();
  void FindRecordNode();
  void FocusRecordNode(TzvTreeListNode* Node);
  void RefreshFocusedNode(TField* Field, TzvTreeListNode*& Node);
  void RefreshNodeFromRecord(TzvTreeListNode*& Node);
  void InsertRecordNode(bool Append);
  void SmartRefresh();
  bool CanSmartRefresh();
  void GetChangeNodeInfo(TzvChangeNodeInfo& Info);
  void CheckChangeNodeEx();
  // The first record node in tree order whose key equals Key (nil for Null, Unassigned or no match).
  TzvDBGridNode* FindKeyNode(const Variant& Key);
  // Heap bytes of the key index (for the memory measurements).
  size_t KeyIndexBytes() const noexcept;
  // A node's key changed: the index is built again when next asked.
  void KeyChanged() noexcept;
  // Makes the index now unless it is valid (a load does, so that the layout's search finds it ready).
  void BuildKeyIndex();

  // ---- Record nodes. ----
  // Looks the key field up by KeyField (nil without one), as every load does first.
  void BindKeyField();
  void FillNodeFromRecord(TzvDBGridNode* Node);
  void FillNodeColumn(TzvDBGridNode* Node, TzvDBTreeListColumn* Column);
  // The column's cell text of the current record, and its cell record written into Node.
  void ColumnCellText(TzvDBTreeListColumn* Column, std::string& Text);
  // Index: the column's own index.
  void FillNodeColumnData(TzvDBGridNode* Node, TzvDBTreeListColumn* Column, int Index);
  // Binds the preview field by PreviewFieldName (text and memo blobs only).
  void BindPreviewField();
  // Text cut to PreviewMaxLength characters, "..." after a cut.
  std::string CutPreviewText(const std::string& Text) const;

  // ---- Group columns. ----
  int GroupColumnCount() const noexcept { return int(FGroupColumns.size()); }
  TzvDBTreeListColumn* GroupColumns(int Index) const;
  void BeginGroupUpdate();
  void EndGroupUpdate();
  int GroupUpdateCount() const noexcept { return FGroupUpdateCount; }
  void ApplyGroupIndexes();
  void RegroupOrLayout();
  virtual void Regroup(TzvDBGridNode* RecordNode);

  // ---- Grouping, the group panel and sorting. ----
  // False when CanAddGroupColumn refuses; Index is clamped to the list.
  bool InsertGroupColumn(int Index, TzvDBTreeListColumn* Column);
  void RemoveGroupColumn(int Index);
  // Searches the group nodes of Sibling's level (its parent's children, or the roots) from From on for
  // Value: true with Position on the equal node, else Position is the node to insert before (nil: append).
  bool FindGroupNode(TzvTreeListNode* Sibling, const Variant& Value, TzvTreeListNode*& Position, bool Descending,
                     int From);
  // Every group node takes the key and record index of its first child, deepest first.
  void AssignFirstRecordToGroups();
  // The value a record node holds for Column: its stored cell value, else its value with "" read as Null.
  Variant GetNodeColumnValue(TzvTreeListNode* Node, TzvDBTreeListColumn* Column);
  // The record nodes filed again from their own values (the regroup of a smart reload); answers their count.
  int RegroupRecordNodes();
  // The text of a group row: caption, value, group summary and OnGetGroupText's text.
  std::string GetGroupRowText(TzvTreeListNode* Node);
  int GetFirstBandIndent() override;
  int GetTopPanelHeight() override;
  // Group panel geometry: the panel's height for Count boxes, box Index, and the drop place at a point.
  int PanelHeight(int Count);
  TRect GroupBoxRect(int Index);
  int DropIndexAt(TPoint Point);
  // The group column whose box holds a client point; nil elsewhere.
  TzvDBTreeListColumn* GroupBoxAt(TPoint Point);
  void DrawTopPanel(TCanvas* Canvas, const TRect& Rect, HBRUSH Brush) override;
  // The group panel's part of a press (MouseDown calls it first); it may take ssDouble out of Shift.
  void GroupPanelMouseDown(TMouseButton Button, TShiftState& Shift, int X, int Y);
  bool IsCustomizing() override;
  void GetDragCursor(TPoint ClientPoint, TCursor& Cursor) override;
  void CalcDropTarget(TPoint& ScreenPoint, TzvHeaderPosInfo* PosInfo, bool IsBand, int PanelIndex,
                      int ItemIndex) override;
  void EndHeaderDragging(bool Accept) override;
  // Sorting: what may sort, which level a column sorts, a node's sort value and the last tie-break.
  bool CanMultiSort(int ColumnIndex) override;
  bool CanColumnSorting(TzvTreeListColumn* Column) override;
  void ColumnSortChanging(TzvTreeListColumn* Column) override;
  void ColumnSortChanged(TzvTreeListColumn* Column) override;
  void SortingChanged() override;
  TzvDBTreeListColumn* GetFirstSortedColumn();
  void SortNodes(int Level, int ColumnIndex, bool Descending) override;
  Variant GetNodeSortValue(TzvTreeListNode* Node, int ColumnIndex) override;
  // Final: the grid's own sibling sort reads the record keys once and breaks ties as this does.
  int CompareNodes(TzvTreeListNode* Node1, TzvTreeListNode* Node2) final;
  void SortSiblings(TzvTreeListNodeList& List, int ColumnIndex, bool Descending) override;
  bool IsSortedBySummary(int ColumnIndex);
  void SortGroupsBySummary();
  // Where the summaries join a regroup: bind and begin, add one record node, finish.
  virtual void BeginRegroupSummaries();
  virtual void AddRegroupSummaries(TzvDBGridNode* RecordNode);
  virtual void FinishRegroupSummaries();
  // The group summary's part of a group row's text.
  virtual std::string GroupRowSummaryText(TzvTreeListNode* Node);
  // Slides the group panel in (Hiding false) or out over the rows, as ShowGroupPanel changes it.
  void SlideGroupPanel(bool Hiding);
  // ScrollWindowEx calls of the last slide, for tests.
  int LastSlideSteps() const noexcept { return FLastSlideSteps; }

  // ---- Focus and the nodes it is about to reach. ----
  bool TryFocusNode(TzvTreeListNode* Node) override;
  void SetFocusedNode(TzvTreeListNode* Node, int ColumnIndex, bool MakeVisible) override;
  void SetFocusedVisibleIndex(int Index) override;
  void SetTopVisibleNode(TzvTreeListNode* Node) override;
  void FinishLayout() override;
  bool InFocusGuard(const TzvTreeListNode* Node) const;

  // ---- Summaries and footers. ----
  // The group columns' summary fields and groups, and the summary items' fields; frees the group nodes'
  // summary arrays when summary groups exist.
  void BindColumnFields() override;
  // Every column's footer field, its footer value reset.
  void BindFooterFields();
  Extended GetNodeGroupSummary(TzvTreeListNode* Node) override;
  // Per group column, the column bound to its SummaryField (nil when none).
  void GetGroupFieldColumns(std::vector<TzvDBTreeListColumn*>& List);
  // Per column, the column bound to its SummaryFooterField, or to its own field when that is empty.
  void GetFooterFieldColumns(std::vector<TzvDBTreeListColumn*>& List);
  // A record node's value for Column as a number; 0 for anything not numeric or a date.
  Extended GetNodeNumber(TzvTreeListNode* Node, TzvDBTreeListColumn* Column);
  // One record into the footer: from RecordNode's data (Columns from GetFooterFieldColumns), or, for nil,
  // from the current record's fields.
  void AccumulateFooter(TzvTreeListNode* RecordNode, const std::vector<TzvDBTreeListColumn*>& FieldColumns);
  // One record into GroupNode and its ancestors (Columns from GetGroupFieldColumns).
  void AccumulateGroups(TzvTreeListNode* GroupNode, TzvTreeListNode* RecordNode,
                        const std::vector<TzvDBTreeListColumn*>& FieldColumns);
  // Every record node into the group nodes above it.
  void AccumulateGroupsFromNodes(const std::vector<TzvDBTreeListColumn*>& FieldColumns);
  // Counts and averages per group and in the footer; the footer average stays undivided when kept.
  void FinishSummaries(bool KeepFooterAverage);
  static std::string FormatSummaryText(TzvSummaryType Type, const std::string& Format, TFieldType DateKind,
                                       bool Footer, Extended Value);
  // The summaries a group row of Column shows after its value.
  std::string GetGroupSummaryText(TzvTreeListNode* Node, TzvDBTreeListColumn* Column);
  bool HasFooterCell(int ColumnIndex) override;
  bool HasRowFooter(int Level) override;
  bool HasRowFooterCell(TzvTreeListNode* Node, int ColumnIndex, int FooterIndex) override;
  std::string GetFooterCellText(TzvTreeListNode* Node, int ColumnIndex, int FooterIndex) override;
  void BuildCaches() override;
  void ClearCaches() override;
  void ColumnNameChanged(const std::string& OldName, const std::string& NewName) override;
  // The row footer map of a group level: per column the summary item shown there, or -1.
  const std::vector<int>* RowFooterMap(int Level) const;

  // ---- Multi-selection, search, preview and export. ----
  TzvBookmarkList* SelectionList() const noexcept { return FSelection; }
  // Selected records are kept by bookmark (else by node).
  bool UsesBookmarks() { return FUseBookmarks || IsBufferMode(); }
  int GetSelectedCount() override { return FSelection->Count(); }
  TzvTreeListNode* GetSelectedNode(int Index) override;
  std::string GetSelectedBookmark(int Index) const { return FSelection->Strings(Index); }
  // Binary search of the bookmark list; Index is the entry or the insertion point.
  bool FindBookmark(const std::string& Bookmark, int& Index);
  // Binary search of the node list by address.
  bool FindNodeEntry(TzvTreeListNode* Node, int& Index) const;
  bool IsNodeSelected(TzvTreeListNode* Node) override;
  void SetNodeSelected(TzvTreeListNode* Node, bool Value) override;
  void ClearSelection() override;
  void InvalidateSelection() override;
  bool CanNodeSelected(TzvTreeListNode* Node) override;
  bool CanRangeSelect() override { return !IsBufferMode(); }
  int CompareToAnchor(TzvTreeListNode* Node) override;
  void SetSelectionAnchor(TzvTreeListNode* Node) override;
  void SelectRange(TzvTreeListNode* FromNode, TzvTreeListNode* ToNode) override;
  // Record-buffer mode: the records from the anchor to Count records before (Backward) or after the current
  // one, or to the first or last record for Count 0, become the selection; the dataset stays on the target.
  void SelectRecords(bool Backward, int Count);
  const std::string& AnchorBookmark() const noexcept { return FAnchorBookmark; }
  // The selection was extended with Shift over records since it was last cleared.
  bool SelectionExtended() const noexcept { return FSelectionExtended; }
  void SaveSelection();
  void DiscardSavedSelection();
  // A reloaded record found in the saved selection joins the selection again.
  void RestoreByBookmark(TzvTreeListNode* Node, const std::string& Bookmark, bool Prepend);
  void RestoreByKey(TzvTreeListNode* Node);
  bool HasSavedSelection() const noexcept { return FSavedSelectionBookmarks->Count() > 0 || !FSavedSelectionKeys.empty(); }
  // Drops repeated bookmarks; with DropNodes also every entry's node reference.
  void CompactSelection(bool DropNodes);
  bool FindNodeByText(int Column, const std::string& Text, int Mode, TzvTreeListNode*& Node) override;
  std::string GetPreviewText(TzvTreeListNode* Node) override;
  void SaveAllToStrings(TStrings* Strings) override;
  void SaveSelectedToStrings(TStrings* Strings) override;

  // ---- Editing and focus. ----
  bool AcquireFocus() override;
  // The field of the focused column; nil without one.
  TField* FocusedField();
  int GetEditLimit() override;
  void GetEditMask(std::string& Mask) override;
  bool CanEditAcceptKey(char32_t Key) override;
  bool CanEditModify() override;
  bool IsEditReadOnly() override;
  void GetEditText(std::string& Text) override;
  void ApplyEditText(TzvTreeListNode* Node, int ColumnIndex, const std::string& Text) override;
  const std::string& LastEditText() const noexcept { return FLastEditText; }

  // ---- Deleting records. ----
  // Asks before a delete when egoConfirmDelete is set; false when the answer is Cancel.
  virtual bool ConfirmDelete();
  virtual void DeleteNodeRecord(TzvTreeListNode* Node);

  // ---- Layout storage: bands, columns, grouping, sorting and a few switches in an INI file or the
  // registry. A bare file name lives in the settings folder; a store's write errors reach the caller. ----
  void LoadFromIniFile(const std::string& FileName);
  void LoadFromRegistry(const std::string& Key);
  void SaveToIniFile(const std::string& FileName);
  void SaveToRegistry(const std::string& Key);
  void LoadLayout(TRegIniWrapper& Store, const std::string& Base);
  void SaveLayout(TRegIniWrapper& Store, const std::string& Base);
  // The section the INI file calls load from (the present form's name) and save to (the name stored
  // when the parent was set, as the grid may have left its form by the time it is freed).
  std::string IniLoadSection() const;
  std::string IniSaveSection() const;
  // The automatic use under egoStoreToRegistry and egoStoreToIniFile, registry first, outside the
  // designing state: loading when the grid is loaded, saving before it is freed. The save never raises:
  // its first failure goes to the application's exception handler.
  void LoadStoredLayout();
  void SaveStoredLayout() noexcept;

  // ---- Keys, mouse, leaving, the new-item row and deleting the selection. ----
  void KeyDown(WORD& Key, TShiftState Shift) override;
  // Deletes every selected record in one batch of the table, last entry first.
  void DeleteSelection() override;
  bool CanShowEditor() override;
  void DoEditing(TzvTreeListNode* Node, bool& Allow) override;
  void DoEditingNewItem(bool& Allow) override;
  void StartNewItem() override;
  bool HasNewItemRowData() override;
  std::string GetNewItemRowText(int ColumnIndex) override;

 protected:
  void CMExit(TMessage& Message) override;

 private:
  // The steps of KeyDown; each answers true when the key goes no further.
  bool DeleteKey(WORD Key, TShiftState Shift);
  bool BufferModeKey(WORD Key, TShiftState Shift);
  bool OtherModesKey(WORD Key, TShiftState Shift);
  void TreeListKey(WORD& Key, TShiftState Shift);
  // Inserting, neither the dataset nor the link modified yet.
  bool UntouchedInsert();
  // A single selected record loses its selection before an append (unless Shift made the selection).
  void UnselectBeforeAppend(TShiftState Shift);

 public:

  // ---- Options answered by the grid. ----
  bool CanDblClick() override { return FOptions.Contains(egoDblClick); }
  bool IsAutoSort() override;
  bool IsMultiSort() override;
  bool IsDragScroll() override;
  bool CanCacheRowHeights() override;
  bool HasPermanentScrollBars() override;
  TColor GetGridLineColor() override;
  // The colour of the grid lines over a background of Background.
  TColor GetGridLineColorFor(TColor Background);
  void DisableAutoHeaderPanelHeight() override;

  // Events.
  TAddGroupColumnEvent OnAddGroupColumn;
  TzvDBGridBackgroundDrawEvent OnBackgroundDrawEvent;
  TNotifyEvent OnSummaryBegin;
  TNotifyEvent OnSummaryEnd;
  TNotifyEvent OnChangeNodeEx;
  TNotifyEvent OnClearNodeData;
  TzvDBTreeListColumnSorting OnColumnSorting;
  TEndDragGroupColumn OnEndDragGroupColumn;
  TzvGetGroupTextEvent OnGetGroupText;
  TzvGetPreviewTextEvent OnGetPreviewText;
  TTLExpandedEvent OnRefreshNodeData;
  TNotifyEvent OnReloadGroupList;
  TzvGroupSummaryEvent OnGroupSummary;
  TzvDBTreeListColumnClick OnColumnClick;
  TCustomDrawEvent OnCustomDraw;
  THideColumnEvent OnHideColumn;
  TShowColumnEvent OnShowColumn;

  // ---- Virtual operations the grid introduces, in order. ----
  virtual void DoEndDragGroupColumn(TzvDBTreeListColumn* Column, int NewGroupIndex, bool& Allow);
  virtual void DoInternalNotify();
  virtual void DoClearNodeData();
  virtual void DoRefreshNodeData(TzvTreeListNode* Node);
  virtual void DoChangeNodeEx();
  virtual TzvDBTreeListColumn* CreateColumnObject(TClass ColumnClass);
  virtual void UpdateDataLinkFields();
  virtual void DataLinkActiveChanged(bool Active);
  virtual void LoadAllRecords(TList* ReuseList);
  virtual void DataLinkDataSetScrolled(int Distance);
  virtual bool CanAddGroupColumn(TzvDBTreeListColumn* Column);
  virtual void CreateColumnsFromFields(TDataSet* DataSet, TComponent* AOwner);
  virtual TClass GetDefaultColumnClass();
  virtual TClass GetColumnClassForField(TField* Field);

  // ---- The data-aware control's operations. ----
  TDataLink* GetDataLink() override { return FDataLink; }
  TDataSource* GetDataSource() override { return DataSource(); }
  bool GetDefaultFields() override { return FDefaultFields; }
  void ValidateColumnGroupIndex(TzvDBTreeListColumn* Column) override;
  void ChangeColumnGroupIndex(TzvDBTreeListColumn* Column, int NewGroupIndex) override;
  void ClearGroupColumns() override;
  TzvDBTreeListColumn* CreateNamedColumn(TClass ColumnClass, TComponent* AOwner) override;

  // ---- Tree list operations the grid answers. ----
  TzvTreeListNode* CreateNode() override;
  void NodeDeleted(TzvTreeListNode* Node, TzvTreeListNode* PrevNode, TzvTreeListNode* NextNode, bool WasLast,
                   bool WasVisible) override;
  void DeleteColumnData(TzvTreeListNode* Node, int ColumnIndex) override;
  void MoveNodeTexts(int FromIndex, int ToIndex) override;
  Variant GetNodeValue(TzvTreeListNode* Node, int ColumnIndex) override;
  std::string GetNodeText(TzvTreeListNode* Node, int ColumnIndex) override;
  bool IsGroupNode(TzvTreeListNode* Node) override;
  TAlignment GetCellAlignment(TzvTreeListNode* Node, int ColumnIndex) override;
  void PrepareLayout() override;
  void DestroyColumns() override;
  void AssignColumns(TCustomzvTreeListControl* Source) override;
  void RemoveColumn(TzvTreeListColumn* Column) override;
  bool IsCustomDrawCell(TzvTreeListNode* Node, int ColumnIndex) override;
  void DoCustomDrawCell(TCanvas* Canvas, TRect& Rect, TzvTreeListNode* Node, int ColumnIndex, bool Selected,
                        bool Focused, bool NewItemRow, bool FirstColumn, bool LastColumn, HBRUSH Brush,
                        std::string& Text, TColor& Color, TFont* Font, TAlignment& Alignment, bool& Done) override;
  void DoHeaderClick(int ColumnIndex) override;
  void HideHeader(int ColumnIndex) override;
  void ShowHeader(int VisibleBandIndex, int RowIndex, int ColIndex, int ColumnIndex) override;
  using TCustomzvTreeListControl::ShowHeader;
  void SetParent(TWinControl* Value) override;
  void GetRowsScrollRect(TRect& Rect) override;
  bool IsLastNode(TzvTreeListNode* Node) override;
  bool IsFirstNode(TzvTreeListNode* Node) override;
  int GetVisibleRowCount() override;
  void GetVertScrollInfo(int& Min, int& Max, int& Pos, int& Page, UINT& Mask) override;
  int CalcVisibleRowCount() override;
  void UpdateScrollBars() override;
  void DoSelectedCountChange() override;
  void BeginReadNode(TzvTreeListNode* Node) override;
  void EndReadNode(TzvTreeListNode* Node) override;
  void BeginSelectionUpdate() override;
  void EndSelectionUpdate() override;

  // Streamed state and tests read these.
  const TzvChangeNodeInfo& LastChangeInfo() const noexcept { return FLastChangeInfo; }
  bool ColumnDestructionAllowed() const noexcept { return FColumnDestructionAllowed; }
  bool ReadingRecords() const noexcept { return FReadingRecords; }

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Dispatch(TMessage& Message) override;
  void WMHScroll(TMessage& Message) override;
  void WMVScroll(TMessage& Message) override;
  // The form designer's question whether the mouse at a point belongs to the grid.
  void CMDesignHitTest(TMessage& Message);
  // Double clicks on record rows, and the group panel's presses, drags out of it and clicks on its boxes.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // A selection entry for tests of the node references the grid clears.
  void AddSelectionEntry(const std::string& Bookmark, TzvTreeListNode* Node);

 private:
  friend class TzvGridDataLink;
  void DataLinkFocusControl(TField*& Field);
  void DataLinkDataSetChanged();
  void DataLinkRecordChanged(TField* Field);
  // Posts or cancels an edit in progress before a load, with the reading flag set.
  void PostBeforeLoad();
  // Fills the grid's roots in record-buffer mode to the link's record count.
  void FitBufferRoots();
  // The buffer row of a root node; -1 for other nodes.
  int BufferRow(TzvTreeListNode* Node) const;
  // The deepest group node for the current record, made when missing (grouping fills it in).
  TzvTreeListNode* FileCurrentRecord(int Counter);
  // The group node of a level whose value is Value among Parent's children (the roots for nil).
  TzvTreeListNode* FindGroupNode(TzvTreeListNode* Parent, int Level, const Variant& Value);
  // A record node and the group nodes it leaves empty.
  void FreeRecordNode(TzvTreeListNode* Node);
  struct TKeyHash {
    size_t operator()(const Variant& V) const;
  };
  struct TKeyEqual {
    bool operator()(const Variant& A, const Variant& B) const;
  };
  void ApplyOptionWords();
  void ClearUngroupedSortingInGridModes();
  void RemoveGroupColumnAt(int Index);
  void InsertGroupColumnAt(int Index, TzvDBTreeListColumn* Column);
  void ForgetNode(TzvTreeListNode* Node);
  int SnapColumnLeft(int Coord, bool Backwards);

  bool FColumnDestructionAllowed = false;
  bool FReadingRecords = false;
  bool FLocating = false;
  bool FSkipSmartRefresh = false;
  TzvGridDataLink* FDataLink = nullptr;
  TzvDBGridNodePool* FNodePool = nullptr;
  bool FDefaultFields = false;
  bool FFirstRecordReached = false;
  bool FLastRecordReached = false;
  bool FSynchronising = false;
  TField* FKeyField = nullptr;
  std::string FKeyFieldName;
  bool FMovingByRows = false;
  int FReadNodeDepth = 0;
  int FSavedActiveRecord = 0;
  Variant FTopRowKey;
  int FTopRowLevel = 0;
  bool FPartialLoad = false;
  int FPartialLoadBufferCount = 100;
  Variant FPendingKey;
  TField* FPreviewField = nullptr;
  std::string FPreviewFieldName;
  int FPreviewMaxLength = 0;
  TzvChangeNodeInfo FLastChangeInfo;
  int FPartialLoadDepth = 0;
  bool FUpdatingScrollBars = false;
  TzvDBGridNode* FPendingNode = nullptr;
  bool FUseBookmarks = true;
  TzvDBTreeListColumn* FPressedGroupColumn = nullptr;
  bool FGroupValidationRunning = false;
  bool FPanelDragPending = false;
  TPoint FPressPoint{};
  std::vector<TzvDBTreeListColumn*> FGroupColumns;
  TStringList* FGroupSnapshot = nullptr;
  int FGroupUpdateCount = 0;
  uint8_t FSnapshotMode = 0;
  bool FRegrouping = false;
  bool FRefreshing = false;
  TzvDBGridSummaryGroups* FSummaryGroups = nullptr;
  std::string FSummarySeparator = ", ";
  int FRecordCount = 0;
  TzvBookmarkList* FSelection = nullptr;
  std::string FSearchCacheBookmark;
  bool FSearchCacheFound = false;
  int FSearchCachePosition = -1;
  std::string FAnchorBookmark;
  TzvSavedBookmarks* FSavedSelectionBookmarks = nullptr;
  TzvTakeList<Variant> FSavedSelectionKeys;
  std::string FLastEditText;
  TColor FGroupPanelColor = clBtnShadow;
  TColor FGroupPanelFontColor = clBtnFace;
  bool FShowGroupPanel = false;
  std::string FIniFileName, FIniSectionName;
  std::vector<TzvTreeListNode*> FFocusGuard;
  // A fill's bound columns by index (nil where none) and texts, kept so that a load does not make them
  // anew for every record; and the columns they were found from, each as a data-aware one or nil.
  struct TFillScratch {
    uint32_t Removals = 0;  // FColumnRemovals when Listed was taken: a freed column's place may be reused
    std::vector<TzvTreeListColumn*> Listed;
    std::vector<TzvDBTreeListColumn*> Bound;
    std::vector<TzvDBTreeListColumn*> Columns;
    std::vector<std::string> Texts;
  };
  TFillScratch FFill;
  bool FFillBusy = false;  // FFill is in use by a fill
  uint32_t FColumnRemovals = 0;
  int FLastDataColumn = -1;
  TzvDBGridOptions FOptions = DefaultGridOptions;
  TzvDBGridOptionsEx FOptionsEx = DefaultGridOptionsEx;
  std::string FFormName;
  std::string FRegistryPath;
  bool FGroupsChanged = false;
  bool FLayoutChanging = false;
  int FFullRowCount = 1;
  int FSelectionUpdateDepth = 0;
  // Open addressing over the nodes themselves (their keys are not copied): a power-of-two slot count at
  // least twice the entries, linear probing from the hash's top bits.
  std::vector<TzvDBGridNode*> FKeyIndex;
  int FKeyIndexShift = 64;
  bool FKeyIndexValid = false;
  // Some record nodes share a key: the index holds the first in tree order, which a sort may change.
  bool FKeyIndexRepeats = false;

  // Summaries and selection.
  std::vector<std::vector<int>> FRowFooterMaps;
  bool FRowFooterMapsBuilt = false;
  bool FSelectionExtended = false;
  std::vector<TzvDBTreeListColumn*> FRegroupGroupColumns, FRegroupFooterColumns;
  // The bookmark of a root row in record-buffer mode (its buffer record made active for the call).
  std::string RowBookmark(TzvTreeListNode* Node);
  std::string CurrentBookmark();
  int CompareBookmarks(const std::string& A, const std::string& B);
  void BuildRowFooterMaps();
  bool SearchDataSet(int ColumnIndex, const std::string& Text, int Mode);
  void SelectRangeByKeys(TzvTreeListNode* FromNode, TzvTreeListNode* ToNode);
  void SelectRangeInLoadAll(TzvTreeListNode* FromNode, TzvTreeListNode* ToNode);
  std::string CurrentRecordExportText();
  // Record-buffer export: the header line, then Walk's records, with the controls held and the current
  // record put back afterwards.
  void ExportRecords(TStrings* Strings, const std::function<void(TDataSet*)>& Walk);
  // Grouping, the group panel and sorting.
  int FLastSlideSteps = 0;
  std::vector<std::pair<int, uint8_t>> FSortKinds;
  bool FSortKindsKept = false;
  // Sorts one sibling list by values and record keys read once; false, leaving List as it was, for values
  // or keys it does not order.
  bool SortSiblingsByReadKeys(TzvTreeListNodeList& List, int ColumnIndex, bool Descending);
  bool SortSiblingsByWholeWords(TzvTreeListNodeList& List, int ColumnIndex, bool Descending);
  // What a column sorts by: nothing, its group summary, the node's text or the stored cell value.
  enum : uint8_t { SortByNothing, SortBySummaryValue, SortByText, SortByStoredValue };
  uint8_t SortValueKind(int ColumnIndex);
  // Files a record (the current one, or Record with FromNode) under the group nodes of its Values, making
  // the missing ones; Deepest receives the deepest.
  void FileRecordNode(TzvDBGridNode* Record, TzvTreeListNode*& Deepest, const Variant* Values, int RecordIndex,
                      bool FromNode);
};

// The published grid.
class TzvDBGrid : public TCustomzvDBGrid {
  ZV_CLASS(TzvDBGrid, TCustomzvDBGrid)
  using TCustomzvDBGrid::TCustomzvDBGrid;
  static void Publish(TPropertyList& L);
};

// Registers the grid unit (and the units it uses) for InitializeUnits.
void RegisterGridUnits();
// The text the unit put under SzvGridColumnsLocked; empty outside the unit's life.
std::string GridColumnsLockedText();
