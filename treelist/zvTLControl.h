/*
 * Declares the column-based tree list: bands in a TzvTreeListBands collection, column components,
 * and TCustomzvTreeListControl, which overrides the engine's query slots (band counts and widths,
 * column captions and widths, node text and values) and answers them from its bands and columns.
 * Each column records its band by absolute index, its header row and position, and its sort state.
 * The control caches the visible-band index maps and the per-band header-row column lists, and
 * flags each cache as built or being built so that readers can skip a half-made one. Sorting keeps
 * an ordered list of sorted columns that the engine reads by position. The free functions at the
 * end compare nodes through chains of TNodeVariant keys, one key per sorted column.
 */
#pragma once
// The column-based tree list: bands, columns and the control that answers the engine's band, column and
// node-data questions from them, with the sorted-column list the sort reads.

#include <string>
#include <vector>

#include "editors/zvEditor.h"
#include "platform/base/Collection.h"
#include "platform/base/TypInfo.h"
#include "treelist/zvTL.h"

// Forward declarations, because bands, columns and the control refer to one another before their
// definitions.
class TCustomzvTreeListControl;
class TzvTreeListColumn;
class TzvTreeListBands;

// The side, if any, a band is fixed to; each band keeps one in FFixed, with bfNone as the default.
enum TzvGridBandFixed : uint8_t { bfNone, bfLeft, bfRight };
// Gives each enumerator a name string, listed in the enum's value order, for the property and
// streaming machinery.
ZV_ENUM_NAMES(TzvGridBandFixed, "bfNone", "bfLeft", "bfRight")
ZV_ENUM_NAMES(TzvTreeListColumnSort, "csNone", "csDown", "csUp")

// ---- bands ----

class TzvTreeListBand : public TCollectionItem {
  // One band, as an item of the control's band collection: caption, width and minimum width,
  // alignment, fixed side, visibility and drag or customize locks. Its header rows are read by row
  // index, then by position within the row.
  ZV_CLASS(TzvTreeListBand, TCollectionItem)
  explicit TzvTreeListBand(TCollection* Collection);
  ~TzvTreeListBand() override;
  static void Publish(TPropertyList& L);

  // Copies the band's settings from Source.
  void Assign(TPersistent* Source) override;
  // Virtual, so a derived band kind can add its own defaults.
  virtual void RestoreDefaults();
  // Moves the band and renumbers the columns' BandIndex so that every column keeps its band.
  void SetIndex(int Value) override;

  // Reaches the control through the owning band collection.
  TCustomzvTreeListControl* GetTreeList() const;
  // The band's place among the visible bands, as opposed to its Index in the collection.
  int GetVisibleIndex() const;
  // GetRowCount bounds the RowIndex of GetRowColumnCount, and GetRowColumnCount bounds the
  // Position of GetRowColumn.
  int GetRowCount() const;
  int GetRowColumnCount(int RowIndex) const;
  TzvTreeListColumn* GetRowColumn(int RowIndex, int Position) const;

  TAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment Value);
  const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(const std::string& Value);
  bool DisableCustomizing() const noexcept { return FDisableCustomizing; }
  void SetDisableCustomizing(bool Value);
  bool DisableDragging() const noexcept { return FDisableDragging; }
  // Written straight into the field by this inline setter, so no change notification or relayout
  // follows, unlike the out-of-line setters around it.
  void SetDisableDragging(bool Value) { FDisableDragging = Value; }
  TzvGridBandFixed Fixed() const noexcept { return FFixed; }
  void SetFixed(TzvGridBandFixed Value);
  int MinWidth() const noexcept { return FMinWidth; }
  void SetMinWidth(int Value);
  bool OnlyOwnColumns() const noexcept { return FOnlyOwnColumns; }
  // Also a bare field write; GetVisibleBandOnlyOwnColumns on the control reads it later.
  void SetOnlyOwnColumns(bool Value) { FOnlyOwnColumns = Value; }
  bool Sizing() const noexcept { return FSizing; }
  void SetSizing(bool Value);
  bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool Value);
  int Width() const noexcept { return FWidth; }
  void SetWidth(int Value);

 protected:
  // Runs before the destructor, while the band is still in its collection and can still reach the
  // control.
  void BeforeDestruction() override;

 private:
  // Lets the collection read and write the band's private fields directly.
  friend class TzvTreeListBands;
  // Defaults: a centered caption, a width of 250 with a minimum of 30, visible, sizable, not
  // fixed, and customizing and dragging allowed.
  TAlignment FAlignment = taCenter;
  std::string FCaption;
  bool FDisableCustomizing = false;
  bool FDisableDragging = false;
  TzvGridBandFixed FFixed = bfNone;
  int FMinWidth = 30;
  bool FOnlyOwnColumns = false;
  bool FSizing = true;
  bool FVisible = true;
  int FWidth = 250;
};

// The control's bands in absolute order. It converts between absolute indexes and positions among
// the visible bands.
class TzvTreeListBands : public TCollection {
  ZV_CLASS(TzvTreeListBands, TCollection)
  TzvTreeListBands(TCustomzvTreeListControl* TreeList, TClass ItemClass);

  TPersistent* GetOwner() override;
  TCustomzvTreeListControl* TreeList() const noexcept { return FTreeList; }
  // The static_cast holds only if the ItemClass given to the constructor is TzvTreeListBand or a
  // class derived from it.
  TzvTreeListBand* Add() { return static_cast<TzvTreeListBand*>(TCollection::Add()); }
  TzvTreeListBand* Items(int Index) const { return static_cast<TzvTreeListBand*>(TCollection::Items(Index)); }
  TzvTreeListBand* operator[](int Index) const { return Items(Index); }

  int GetVisibleCount() const;
  // Maps a position among the visible bands to the band's index in the collection;
  // GetVisibleIndexOf maps the other way.
  int GetAbsoluteIndex(int VisibleIndex) const;
  int GetVisibleIndexOf(int AbsoluteIndex) const;
  TzvTreeListBand* GetVisibleItem(int VisibleIndex) const;
  // Settles the bands' Fixed values against one another.
  void ValidateFixedBands();

 protected:
  // The collection calls this when an item, or the collection as a whole, changes.
  void Update(TCollectionItem* Item) override;

 private:
  // Lets the control set and read FTreeList.
  friend class TCustomzvTreeListControl;
  // Back pointer to the control that built this collection.
  TCustomzvTreeListControl* FTreeList = nullptr;
};

// ---- columns ----

using TzvTLCustomDrawCell = std::function<void(
    TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TzvTreeListNode* ANode, TzvTreeListColumn* AColumn,
    bool ASelected, bool AFocused, bool ANewItemRow, std::string& AText, TColor& AColor, TFont* AFont,
    TAlignment& AAlignment, bool& ADone)>;
using TzvTLCustomDrawHeader = std::function<void(TObject* Sender, TzvTreeListColumn* AColumn, TCanvas* ACanvas,
                                                 const TRect& ARect, std::string& AText, TColor& AColor,
                                                 TFont* AFont, TAlignment& AAlignment,
                                                 TzvTreeListColumnSort& ASorted, bool& ADone)>;

// A column is a TComponent, not a collection item. It has its own owner, and through HasParent and
// Get/SetParentComponent it is streamed as a child of its tree list. Its values come back as
// assigned or as the virtual defaults of its kind.
class TzvTreeListColumn : public TComponent {
  ZV_CLASS(TzvTreeListColumn, TComponent)
  explicit TzvTreeListColumn(TComponent* AOwner);
  ~TzvTreeListColumn() override;
  static void Publish(TPropertyList& L);

  void Assign(TPersistent* Source) override;
  TCustomzvTreeListControl* TreeList() const noexcept { return FTreeList; }
  // Moves the column to another tree list, or to none when Value is null.
  void SetTreeList(TCustomzvTreeListControl* Value);
  // Tells the tree list of a change of this column, or of all of them.
  void Changed(bool AllColumns);
  // Copies the tree list's font into an unassigned font, without a change notification.
  void SyncFont();
  // Applies the width of this column kind's GetDefaultWidth.
  void ApplyDefaultWidth();
  int GetSortedOrder() const;
  // Frames a cell so that the cells of one row join into one frame; shrinks Rect inside the lines.
  static void DrawCellBorders(HDC DC, TRect& Rect, bool LeftLine, bool RightLine, HBRUSH Brush);

  // Virtual operations the column kinds override.
  virtual bool IsCustomDrawCell() { return bool(OnCustomDrawCell); }
  // Gets the row's first and last column flags and a border brush as well as the handler's values.
  // Text, Color, Alignment and Done are references, so their changes reach the caller.
  virtual void DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode, bool ASelected,
                                bool AFocused, bool ANewItemRow, bool FirstColumn, bool LastColumn, HBRUSH Brush,
                                std::string& AText, TColor& AColor, TFont* AFont, TAlignment& AAlignment,
                                bool& ADone);
  // The editor class CreateEditor looks up in the control's cache of one editor per class.
  virtual TClass GetEditorClass();
  virtual bool IsEditorEnabled() { return !FDisableEditor; }
  virtual int GetIndex() const;
  // Zero asks for no minimum row height for this column.
  virtual int GetMinRowHeight(TCanvas* Canvas) { (void)Canvas; return 0; }
  virtual bool IsMultiLine() { return false; }
  // The base column has no edit button, so no point hits one.
  virtual bool IsEditButtonHit(int X, int Y, bool Focused) { (void)X, (void)Y, (void)Focused; return false; }
  // Virtual, so derived kinds can react to being moved among the control's columns.
  virtual void SetIndex(int Value);
  virtual TAlignment GetDefaultAlignment() { return taLeftJustify; }
  virtual std::string GetDefaultCaption() { return {}; }
  virtual bool GetDefaultReadOnly() { return false; }
  // Matches the FWidth default of 100, so a new column and one reset to defaults get the same
  // width.
  virtual int GetDefaultWidth() { return 100; }
  virtual int GetTextWidth(TCanvas* Canvas, const std::string& Text);
  // Turns a node's Value into the text shown; derived kinds may format it their own way.
  virtual void GetDisplayText(TzvTreeListNode* Node, const Variant& Value, std::string& Text);
  virtual void RestoreDefaults();

  // These getters are not const, because the defaults they fall back to come from virtual calls.
  TAlignment Alignment();
  void SetAlignment(TAlignment Value);
  std::string Caption();
  void SetCaption(const std::string& Value);
  TColor Color();
  void SetColor(TColor Value);
  bool ReadOnly();
  void SetReadOnly(bool Value);
  TFont* Font();
  void SetFont(TFont* Value);
  // Bit 32 of FAssigned marks a font that was set on this column; SyncFont leaves such a font
  // alone.
  bool IsFontAssigned() const noexcept { return FAssigned & 32; }
  int Width() const noexcept { return FWidth; }
  void SetWidth(int Value);
  // Bit 8 of FAssigned marks a width that was set, as opposed to the default.
  bool IsWidthAssigned() const noexcept { return FAssigned & 8; }
  int MinWidth() const noexcept { return FMinWidth; }
  void SetMinWidth(int Value);
  bool DisableCaption() const noexcept { return FDisableCaption; }
  void SetDisableCaption(bool Value);
  bool DisableCustomizing() const noexcept { return FDisableCustomizing; }
  void SetDisableCustomizing(bool Value);
  bool DisableDragging() const noexcept { return FDisableDragging; }
  void SetDisableDragging(bool Value) { FDisableDragging = Value; }
  bool DisableEditor() const noexcept { return FDisableEditor; }
  void SetDisableEditor(bool Value) { FDisableEditor = Value; }
  TAlignment HeaderAlignment() const noexcept { return FHeaderAlignment; }
  void SetHeaderAlignment(TAlignment Value);
  int HeaderMaxLineCount() const noexcept { return FHeaderMaxLineCount; }
  void SetHeaderMaxLineCount(int Value);
  TBitmap* HeaderGlyph();
  void SetHeaderGlyph(TBitmap* Value);
  // Tests the field without calling HeaderGlyph(), so it can be const.
  bool HasHeaderGlyph() const noexcept { return FHeaderGlyph != nullptr; }
  bool Sizing() const noexcept { return FSizing; }
  void SetSizing(bool Value);
  bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool Value);
  bool TabStop() const noexcept { return FTabStop; }
  void SetTabStop(bool Value) { FTabStop = Value; }
  TzvTreeListColumnSort Sorted() const noexcept { return FSorted; }
  // Unlike StoreSorted, this goes through the control's sorted-column handling.
  void SetSorted(TzvTreeListColumnSort Value);
  // Writes the sort state alone: no notification, the sorted-column list untouched.
  void StoreSorted(TzvTreeListColumnSort Value) noexcept { FSorted = Value; }
  // An absolute index into the control's Bands, not a visible position; the engine reads it
  // through GetColumnBandIndex.
  int BandIndex() const noexcept { return FBandIndex; }
  void SetBandIndex(int Value);
  // The row the column actually takes, which may differ from the wanted row below.
  int RowIndex() const;
  void SetRowIndex(int Value);
  // The header row asked for; streamed as "StoredRowIndex".
  int WantedRowIndex() const noexcept { return FWantedRow; }
  // The column's position within its header row.
  int ColIndex() const;
  void SetColIndex(int Value);
  // The sorted-list position read back from a stored layout; it starts at -1.
  int LoadedSortOrder() const noexcept { return FLoadedSortOrder; }
  // For a stored layout read back: the wanted header row written as is (no clamp, no notification; the
  // next normalising settles it) and the position RebuildSortedColumns gives the column.
  void SetWantedRowIndex(int Value) noexcept { FWantedRow = Value; }
  void SetLoadedSortOrder(int Value) noexcept { FLoadedSortOrder = Value; }

  // Overrides the naming step of the component; the column also has an OnNameChanged event.
  void SetName(const TComponentName& Value) override;
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }
  void SetParentComponent(TComponent* Value) override;
  // Reads the column's own stored values when it is loaded as a child of the tree list.
  void ReadState(TReader* Reader) override;
  // Adds properties that are not published, such as the stored wanted row.
  void DefineProperties(TFiler* Filer) override;

  // Handlers for this column alone; the control has its own cell and header drawing events as
  // well.
  TNotifyEvent OnNameChanged;
  TzvTLCustomDrawCell OnCustomDrawCell;
  TzvTLCustomDrawHeader OnCustomDrawColumnHeader;

 protected:
  // Runs before destruction, while the column can still reach its tree list.
  void BeforeDestruction() override;

 private:
  // The control and the band class read and write the private fields directly.
  friend class TCustomzvTreeListControl;
  friend class TzvTreeListBand;
  // Bit 1 of FAssigned marks an alignment that was set; the stored-checks decide what gets
  // streamed.
  bool IsAlignmentStored() const { return FAssigned & 1; }
  bool IsCaptionStored() const;
  bool IsColorStored() const;
  bool IsReadOnlyStored() const;
  bool IsFontStored() const { return FAssigned & 32; }
  bool IsWidthStored() const { return FAssigned & 8; }
  // Change handler for FFont.
  void FontChanged(TObject* Sender);
  // Reads and writes the assigned values; the getters answer defaults otherwise.
  void SetAssigned(int Bit) { FAssigned |= uint8_t(Bit); }

  // The control the column belongs to; null until SetTreeList or SetParentComponent gives it one.
  TCustomzvTreeListControl* FTreeList = nullptr;
  TAlignment FAlignment = taLeftJustify;
  std::string FCaption;
  TColor FColor = clWindow;
  bool FDisableCaption = false;
  bool FDisableCustomizing = false;
  bool FDisableEditor = false;
  bool FDisableDragging = false;
  // Null until the column has a font.
  TFont* FFont = nullptr;
  HFONT FFontSource = nullptr;  // the tree list font handle an unassigned font last copied
  bool FFontSyncing = false;
  TAlignment FHeaderAlignment = taLeftJustify;
  // Null until a header glyph is set; HasHeaderGlyph tests this pointer.
  TBitmap* FHeaderGlyph = nullptr;
  int FMinWidth = 20;
  bool FReadOnly = false;
  // -1 until a stored layout sets a sort order.
  int FLoadedSortOrder = -1;
  bool FSizing = true;
  bool FTabStop = true;
  bool FVisible = true;
  int FWidth = 100;
  // Bit set of values assigned on this column: 1 alignment, 8 width, 32 font; the other
  // stored-checks are out of line.
  uint8_t FAssigned = 0;
  // Starts in band 0, the first band in absolute order.
  int FBandIndex = 0;
  int FRowIndex = 0;
  // One header text line until set otherwise.
  int FHeaderMaxLineCount = 1;
  int FWantedRow = 0;
  TzvTreeListColumnSort FSorted = csNone;
};

// A column with an edit mask; it uses the base constructors and keeps FEditMask through Assign and
// RestoreDefaults.
class TzvTreeListMaskColumn : public TzvTreeListColumn {
  ZV_CLASS(TzvTreeListMaskColumn, TzvTreeListColumn)
  using TzvTreeListColumn::TzvTreeListColumn;
  static void Publish(TPropertyList& L);

  void Assign(TPersistent* Source) override;
  // Picks the editor class for masked input.
  TClass GetEditorClass() override;
  void RestoreDefaults() override;
  const std::string& EditMask() const noexcept { return FEditMask; }
  // A bare field write, with no change notification.
  void SetEditMask(const std::string& Value) { FEditMask = Value; }

 private:
  std::string FEditMask;
};

// The mask editor of a mask column: the column's mask, else the container's.
class TzvInplaceTreeListMaskEdit : public TzvInplaceMaskEdit {
  // Per its comment, the editor uses the mask column's EditMask when it has one, else the
  // container's mask.
  ZV_CLASS(TzvInplaceTreeListMaskEdit, TzvInplaceMaskEdit)
  using TzvInplaceMaskEdit::TzvInplaceMaskEdit;
  // Fills Mask by the rule given above the class.
  void GetEditMask(std::string& Mask) override;
};

// ---- the control ----

using TzvTreeListColumnClass = TClass;
using TzvTLGetIndexEvent = std::function<void(TObject* Sender, TzvTreeListNode* Node, int& Index)>;
using TzvTLCustomDrawBand =
    std::function<void(TObject* Sender, TzvTreeListBand* ABand, TCanvas* ACanvas, const TRect& ARect,
                       std::string& AText, TColor& AColor, TFont* AFont, TAlignment& AAlignment, bool& ADone)>;
using TzvTLCustomDrawFooter = std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect,
                                                 TzvTreeListNode* ANode, TzvTreeListColumn* AColumn,
                                                 std::string& AText, TColor& AColor, TFont* AFont,
                                                 TAlignment& AAlignment, bool& ADone)>;
using TzvTLCustomDrawFooterNode = std::function<void(
    TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TzvTreeListNode* ANode, TzvTreeListColumn* AColumn,
    int AFooterIndex, std::string& AText, TColor& AColor, TFont* AFont, TAlignment& AAlignment, bool& ADone)>;
using TzvTLCustomDrawPreviewCell =
    std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TzvTreeListNode* ANode,
                       bool ASelected, std::string& AText, TColor& AColor, TColor& ATextColor, TFont* AFont,
                       bool& ADone)>;
using TzvTLCustomDrawPreview = std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect,
                                                  TzvTreeListNode* ANode, bool ASelected, std::string AText,
                                                  bool& ADone)>;
using TzvTLCustomDrawCellEx = std::function<void(
    TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TzvTreeListNode* ANode, TzvTreeListColumn* AColumn,
    std::string AText, TFont* AFont, TColor& AColor, bool ASelected, bool AFocused, bool& ADone)>;
using TzvTLGetLevelColorEvent = std::function<void(TObject* Sender, int ALevel, TColor& AColor)>;
using TzvTLIsExistFooterCellEvent = std::function<void(TObject* Sender, int AColumn, bool& AExist)>;
using TzvTLBandEvent = std::function<void(TObject* Sender, TzvTreeListBand* ABand)>;
using TzvTLBandAllowEvent = std::function<void(TObject* Sender, TzvTreeListBand* ABand, bool& Allow)>;
using TzvTLDragOverBandEvent =
    std::function<void(TObject* Sender, TzvTreeListBand* ABand, TPoint P, bool& Accept)>;
using TzvTLDragEndBandEvent = std::function<void(TObject* Sender, TzvTreeListBand* ABand, TPoint P,
                                                 int AbsoluteIndex, int VisibleIndex, int& NewIndex, bool& Accept)>;
using TzvTLColumnEvent = std::function<void(TObject* Sender, TzvTreeListColumn* AColumn)>;
using TzvTLColumnAllowEvent = std::function<void(TObject* Sender, TzvTreeListColumn* AColumn, bool& Allow)>;
using TzvTLDragOverHeaderEvent =
    std::function<void(TObject* Sender, TzvTreeListColumn* AColumn, TPoint P, bool& Accept)>;
using TzvTLDragEndHeaderEvent = std::function<void(TObject* Sender, TzvTreeListColumn* AColumn, TPoint P,
                                                   TzvHeaderPosInfo& NewPosInfo, bool& Accept)>;
using TzvTLGetColumnSortedEvent =
    std::function<void(TObject* Sender, TzvTreeListColumn* AColumn, TzvTreeListColumnSort& Sorted)>;
using TzvTLColumnMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;
using TzvTLHeaderDroppedEvent =
    std::function<void(TObject* Sender, int X, int Y, TzvTreeListColumn* AColumn, int& ColIndex)>;
using TzvTLCalcRowLineHeightEvent = std::function<void(
    TObject* Sender, TzvTreeListNode* Node, TzvTreeListColumn* Column, const std::string& Text, int BoundsWidth,
    int TextHeight, int MaxLineCount, bool InflateFlag, bool GridFlag, int& LineCount, int& LineHeight,
    bool& Done)>;
using TzvTLGetNodeDragTextEvent =
    std::function<void(TObject* Sender, TzvTreeListNode* Node, int Column, std::string& AText)>;

// The control on top of the TCustomzvTreeList engine. Most overrides below are one-line answers
// from FBands and FColumns; the rest rely on the visible-band maps, the row lists and the width
// cache, each rebuilt through the Build and Clear slots.
class TCustomzvTreeListControl : public TCustomzvTreeList {
  ZV_CLASS(TCustomzvTreeListControl, TCustomzvTreeList)
  explicit TCustomzvTreeListControl(TComponent* AOwner);
  ~TCustomzvTreeListControl() override;
  // Runs first in teardown; FTearingDown marks that the control is being taken apart.
  void BeforeDestruction() override;
  static void Publish(TPropertyList& L);

  // The default BandMaxRowCount and HeaderPanelMaxRowCount are both 5, the same as these limits.
  static constexpr int MaxBandRows = 5;
  static constexpr int MaxHeaderRows = 5;

  // Columns.
  int ColumnCount() const noexcept { return int(FColumns.size()); }
  // Raises EListError for an index out of range.
  TzvTreeListColumn* Columns(int Index) const;
  // The vector itself, in column-index order: ColumnList()[i] is Columns(i).
  const std::vector<TzvTreeListColumn*>& ColumnList() const noexcept { return FColumns; }
  TzvTreeListColumn* GetVisibleColumn(int Index) const;
  // A position in the sorted-column list, not a column index; the engine's IsSortedColumnDown and
  // GetSortedColumnIndex both read through it.
  TzvTreeListColumn* GetSortedColumn(int Index) const;
  TzvTreeListColumn* FindColumnByName(std::string_view Name) const;
  // Makes a column of ColumnClass under Owner, the component that owns it.
  TzvTreeListColumn* CreateColumn(TzvTreeListColumnClass ColumnClass, TComponent* Owner);
  void AddColumn(TzvTreeListColumn* Column);
  void ApplyDefaultWidths();
  // Counted in FSortUpdateCount: each BeginSortUpdate needs one EndSortUpdate, and IsSortUpdating
  // stays true until the count is back to zero.
  void BeginSortUpdate();
  void EndSortUpdate();
  bool IsSortUpdating() const noexcept { return FSortUpdateCount != 0; }
  void AddToSortedColumns(TzvTreeListColumn* Column);
  // Orders the sorted-column list again; for a stored layout, by each column's LoadedSortOrder.
  void RebuildSortedColumns();
  // The column's position in the sorted-column list.
  int SortedColumnListIndex(const TzvTreeListColumn* Column) const;
  void ResetDefaultLayout();
  void NormalizeHeaderRows();
  // The editors made so far, one per editor class; the control owns them.
  const std::vector<TzvInplaceEdit*>& EditorCache() const noexcept { return FEditors; }

  // Properties.
  TzvTreeListBands* Bands() const noexcept { return FBands; }
  // Copies the given bands into the control's own collection, so FBands keeps pointing at the same
  // object.
  void SetBands(TzvTreeListBands* Value) { FBands->Assign(Value); }
  int BandMaxRowCount() const noexcept { return FBandMaxRowCount; }
  void SetBandMaxRowCount(int Value);
  int BandRowCount() const noexcept { return FBandRowCount; }
  void SetBandRowCount(int Value);
  bool DefaultLayout() const noexcept { return FDefaultLayout; }
  void SetDefaultLayout(bool Value);
  int HeaderMinRowCount() const noexcept { return FHeaderMinRowCount; }
  void SetHeaderMinRowCount(int Value);
  int HeaderPanelMaxRowCount() const noexcept { return FHeaderPanelMaxRowCount; }
  void SetHeaderPanelMaxRowCount(int Value);
  int HeaderPanelRowCount() const noexcept { return FHeaderPanelRowCount; }
  void SetHeaderPanelRowCount(int Value);
  // Not streamed while tlxAutoHeaderPanelHeight is set.
  bool IsHeaderPanelRowCountStored() const { return !(TLOptionsEx() & tlxAutoHeaderPanelHeight); }

  // Events, in the order they are declared for the grid.
  TzvTLGetIndexEvent OnGetImageIndex;
  TzvTLGetIndexEvent OnGetSelectedIndex;
  TzvTLGetIndexEvent OnGetStateIndex;
  TzvTLCustomDrawBand OnCustomDrawBand;
  TzvTLCustomDrawHeader OnCustomDrawColumnHeader;
  TzvTLCustomDrawCell OnCustomDrawCell;
  TzvTLCustomDrawFooterNode OnCustomDrawFooterNode;
  TzvTLCustomDrawFooter OnCustomDrawFooter;
  TzvTLCustomDrawPreviewCell OnCustomDrawPreviewCell;
  TzvTLGetLevelColorEvent OnGetLevelColor;
  TzvTLIsExistFooterCellEvent OnIsExistFooterCell;
  // Raised through DoChangedColumnsWidth.
  TNotifyEvent OnChangedColumnsWidth;
  TzvTLBandAllowEvent OnCanBandDragging;
  TzvTLBandEvent OnStartBandDragging;
  TzvTLDragOverBandEvent OnDragOverBand;
  TzvTLDragEndBandEvent OnDragEndBand;
  TzvTLBandEvent OnShowBand;
  TzvTLBandEvent OnHideBand;
  TzvTLBandEvent OnBandClick;
  TzvTLColumnAllowEvent OnCanHeaderDragging;
  TzvTLColumnEvent OnStartHeaderDragging;
  TzvTLDragOverHeaderEvent OnDragOverHeader;
  TzvTLDragEndHeaderEvent OnDragEndHeader;
  TzvTLColumnEvent OnShowHeader;
  TzvTLColumnEvent OnHideHeader;
  TzvTLColumnEvent OnHeaderClick;
  TNotifyEvent OnBandButtonClick;
  TNotifyEvent OnHeaderButtonClick;
  TzvTLColumnAllowEvent OnCanColumnSorting;
  TzvTLGetColumnSortedEvent OnGetColumnSorted;
  TzvTLColumnEvent OnHeaderMoved;
  TzvTLColumnMovedEvent OnColumnMoved;
  TzvTLCustomDrawCellEx OnCustomDrawCellEx;
  TzvTLCustomDrawPreview OnCustomDrawPreview;
  TzvTLHeaderDroppedEvent OnHeaderDropped;
  TzvTLCalcRowLineHeightEvent OnCalcRowLineHeight;
  TzvTLGetNodeDragTextEvent OnGetNodeDragText;

  // ---- Virtual operations of the control, in slot order. ----
  virtual void MoveNodeTexts(int FromIndex, int ToIndex);
  virtual void DisableAutoHeaderPanelHeight();
  virtual void BandsChanged();
  virtual void ColumnChanged(TzvTreeListColumn* Column);
  // By default only asks the engine to lay out again.
  virtual void HeaderRowCountChanged() { LayoutChanged(); }
  virtual bool CanColumnSorting(TzvTreeListColumn* Column);
  virtual void ToggleColumnSort(TzvTreeListColumn* Column);
  // An empty hook by default; derived controls can act before a column's sort changes.
  virtual void ColumnSortChanging(TzvTreeListColumn* Column) { (void)Column; }
  virtual void ColumnSortChanged(TzvTreeListColumn* Column);
  virtual void RemoveColumn(TzvTreeListColumn* Column);
  virtual void BestFit(TzvTreeListColumn* Column);
  virtual void AssignColumns(TCustomzvTreeListControl* Source);
  virtual void DestroyColumns();
  // Empty by default; derived controls can react when the sorting changes.
  virtual void SortingChanged() {}

  // ---- The engine's slots this control answers. ----
  void ClearColumnWidthCache() override;
  void ClearCaches() override;
  void ClearSizeCaches() override;
  void DoEditing(TzvTreeListNode* Node, bool& Allow) override;
  void BestFitBand(int VisibleBandIndex) override;
  void BestFitColumn(int ColumnIndex) override;
  // Passes true, so the band caches are made again rather than reused.
  void PrepareLayout() override { BuildBandCaches(true); }
  void BuildBandCaches(bool Rebuild) override;
  void BuildColumnWidthCache() override;
  void BuildCaches() override;
  bool CanShowEditorOnMouseDown(int X, int Y, bool WasFocused) override;
  // One editor per editor class, made on first use and owned by the control.
  TzvInplaceEdit* CreateEditor(int VisibleColumnIndex) override;
  // Looks in the editor cache only, where CreateEditor would make the editor.
  TzvInplaceEdit* FindEditor(int VisibleColumnIndex) override;
  bool CanEditModify() override;

  // Each node the engine needs comes from here.
  TzvTreeListNode* CreateNode() override;
  int GetNodeImageIndex(TzvTreeListNode* Node) override;
  int GetNodeSelectedIndex(TzvTreeListNode* Node) override;
  int GetNodeStateIndex(TzvTreeListNode* Node) override;
  // Value and text by column index; SetNodeValue and SetNodeText are the writing side.
  Variant GetNodeValue(TzvTreeListNode* Node, int ColumnIndex) override;
  std::string GetNodeText(TzvTreeListNode* Node, int ColumnIndex) override;
  void SetNodeImageIndex(TzvTreeListNode* Node, int Value) override;
  void SetNodeSelectedIndex(TzvTreeListNode* Node, int Value) override;
  void SetNodeStateIndex(TzvTreeListNode* Node, int Value) override;
  void SetNodeText(TzvTreeListNode* Node, int ColumnIndex, const std::string& Text) override;
  void SetNodeValue(TzvTreeListNode* Node, int ColumnIndex, const Variant& Value) override;

  // Absolute-index band queries go through Band() and visible-index ones through VisibleBand();
  // both raise EListError for an index out of range.
  TAlignment GetBandAlignment(int BandIndex) override { return Band(BandIndex)->Alignment(); }
  int GetBandCount() override { return FBands->Count(); }
  int GetAbsoluteBandIndex(int VisibleIndex) override { return FBands->GetAbsoluteIndex(VisibleIndex); }
  std::string GetBandCaption(int BandIndex) override { return Band(BandIndex)->Caption(); }
  int GetBandWidth(int BandIndex) override { return Band(BandIndex)->Width(); }
  TAlignment GetVisibleBandAlignment(int VisibleIndex) override { return VisibleBand(VisibleIndex)->Alignment(); }
  int GetVisibleBandCount() override { return FBands->GetVisibleCount(); }
  // The band fixed to the left side, read from the bands' Fixed values.
  int GetLeftFixedBandIndex() override;
  int GetRightFixedBandIndex() override;
  int GetVisibleBandMinWidth(int VisibleIndex) override { return VisibleBand(VisibleIndex)->MinWidth(); }
  int GetVisibleBandWidth(int VisibleIndex) override { return VisibleBand(VisibleIndex)->Width(); }
  std::string GetVisibleBandCaption(int VisibleIndex) override { return VisibleBand(VisibleIndex)->Caption(); }
  int GetVisibleBandIndex(int BandIndex) override { return FBands->GetVisibleIndexOf(BandIndex); }
  bool GetVisibleBandOnlyOwnColumns(int VisibleIndex) override;

  // The column queries index through Columns(), so an index outside 0 to ColumnCount()-1 raises
  // EListError.
  int GetTotalColumnCount() override { return ColumnCount(); }
  // Which column sits at Position in the header row RowIndex of a visible band.
  int GetHeaderRowColumn(int VisibleBandIndex, int RowIndex, int Position) override;
  TAlignment GetColumnHeaderAlignment(int ColumnIndex) override { return Columns(ColumnIndex)->HeaderAlignment(); }
  int GetColumnBandIndex(int ColumnIndex) override { return Columns(ColumnIndex)->BandIndex(); }
  // The width used to lay the column out, as opposed to the stored Width that GetColumnWidth
  // answers.
  int GetColumnDisplayWidth(int ColumnIndex) override;
  int GetHeaderRowColumnCount(int VisibleBandIndex, int RowIndex) override;
  int GetColumnColIndex(int ColumnIndex) override { return Columns(ColumnIndex)->ColIndex(); }
  TBitmap* GetColumnHeaderGlyph(int ColumnIndex) override { return Columns(ColumnIndex)->HeaderGlyph(); }
  int GetColumnHeaderMaxLineCount(int ColumnIndex) override { return Columns(ColumnIndex)->HeaderMaxLineCount(); }
  int GetColumnMinWidth(int ColumnIndex) override;
  int GetBandHeaderRowCount(int VisibleBandIndex) override;
  int GetColumnRowIndex(int ColumnIndex) override { return Columns(ColumnIndex)->RowIndex(); }
  // The sort state the engine draws for a column.
  TzvTreeListColumnSort GetColumnSorted(int ColumnIndex) override;
  bool GetColumnTabStop(int ColumnIndex) override { return Columns(ColumnIndex)->TabStop(); }
  std::string GetColumnHeaderCaption(int ColumnIndex) override;
  std::string GetColumnCaption(int ColumnIndex) override { return Columns(ColumnIndex)->Caption(); }
  int GetColumnWidth(int ColumnIndex) override { return Columns(ColumnIndex)->Width(); }
  TColor GetColumnColor(int ColumnIndex) override { return Columns(ColumnIndex)->Color(); }
  TFont* GetColumnFont(int ColumnIndex) override { return Columns(ColumnIndex)->Font(); }
  bool IsColumnFontAssigned(int ColumnIndex) override { return Columns(ColumnIndex)->IsFontAssigned(); }
  bool HasColumnHeaderGlyph(int ColumnIndex) override { return Columns(ColumnIndex)->HasHeaderGlyph(); }

  TAlignment GetCellAlignment(TzvTreeListNode* Node, int ColumnIndex) override;
  // Cell text and node text are the same here.
  std::string GetCellText(TzvTreeListNode* Node, int ColumnIndex) override { return GetNodeText(Node, ColumnIndex); }
  bool IsColumnMultiLine(int ColumnIndex) override { return Columns(ColumnIndex)->IsMultiLine(); }
  int GetColumnRowHeight(TCanvas* Canvas, int ColumnIndex) override;
  // Offers the line count and height for a cell to OnCalcRowLineHeight; the result tells whether
  // the handler settled them.
  bool DoCalcRowLineHeight(TzvTreeListNode* Node, int ColumnIndex, const std::string& Text, int BoundsWidth,
                           int TextHeight, int MaxLineCount, bool InflateFlag, bool GridFlag, int& LineCount,
                           int& LineHeight) override;
  void AdjustHeaderPanelRowCount() override;
  bool HasFooterCell(int ColumnIndex) override;

  // With DefaultLayout on, this reports true even when the engine alone would not.
  bool IsBandHeaderWidth() override { return TCustomzvTreeList::IsBandHeaderWidth() || FDefaultLayout; }
  bool IsBandSizable(int VisibleBandIndex) override;
  bool IsColumnSizable(int ColumnIndex) override { return Columns(ColumnIndex)->Sizing(); }

  // The engine's changes go through the public setters, so they are checked the same way as direct
  // property writes.
  void ChangeBandRowCount(int Value) override { SetBandRowCount(Value); }
  void SetVisibleBandWidth(int VisibleBandIndex, int Width) override;
  void ChangeHeaderPanelRowCount(int Value) override { SetHeaderPanelRowCount(Value); }
  void SetColumnWidth(int ColumnIndex, int Width) override;
  void ScaleHiddenBands(int Numerator, int Denominator) override;
  void ScaleHiddenColumns(int VisibleBandIndex, int Numerator, int Denominator) override;
  void DoBandButtonClick() override;
  void DoBandClick(int VisibleBandIndex) override;
  void DoChangedColumnsWidth() override;
  void DoHeaderButtonClick() override;
  void DoHeaderClick(int ColumnIndex) override;
  int GetBandMaxRowCount() override { return FBandMaxRowCount; }
  int GetBandRowCount() override { return FBandRowCount; }
  int GetHeaderPanelMaxRowCount() override { return FHeaderPanelMaxRowCount; }
  int GetHeaderPanelRowCount() override { return FHeaderPanelRowCount; }
  // A value below 1 is answered as 1: with FHeaderMinRowCount 0 the engine is told 1.
  int GetHeaderMinRowCount() override { return std::max(FHeaderMinRowCount, 1); }

  void GetNodeDragText(TzvTreeListNode* Node, int ColumnIndex, std::string& Text) override;
  // Both indexes are positions among the visible bands.
  void MoveBand(int FromVisibleIndex, int ToVisibleIndex) override;
  bool CanBandDragging(int VisibleBandIndex) override;
  void DoDragOverBand(TPoint ClientPoint, int BandIndex, bool& Accept) override;
  void DoDragEndBand(TPoint ClientPoint, int BandIndex, int VisibleIndex, int& NewIndex, bool& Accept) override;
  bool IsBandCustomizingDisabled(int BandIndex) override { return Band(BandIndex)->DisableCustomizing(); }
  void HideBand(int BandIndex) override;
  bool IsBandHidden(int BandIndex) override { return !Band(BandIndex)->Visible(); }
  // Checks whether a column may start a header drag.
  bool CanHeaderDragging(int ColumnIndex) override;
  void DoDragOverHeader(TPoint ClientPoint, int ColumnIndex, bool& Accept) override;
  bool IsColumnCustomizingDisabled(int ColumnIndex) override { return Columns(ColumnIndex)->DisableCustomizing(); }
  void HideHeader(int ColumnIndex) override;
  // Whether the column shows in the header area, as opposed to being hidden.
  bool IsColumnShown(int ColumnIndex) override;
  // Dragging bands and headers: the events of the two starts and the drops' moves and shows.
  void StartBandDragging(int BandIndex) override;
  void StartHeaderDragging(int ColumnIndex) override;
  void ShowBand(int VisibleIndex, int BandIndex) override;
  void MoveHeader(int ColumnIndex, int VisibleBandIndex, int RowIndex, int ColIndex) override;
  void ShowHeader(int VisibleBandIndex, int RowIndex, int ColIndex, int ColumnIndex) override;
  // The override above would hide the engine's ShowHeader property getter.
  using TCustomzvTreeList::ShowHeader;
  void DoDragEndHeader(TPoint ClientPoint, int ColumnIndex, TzvHeaderPosInfo& PosInfo, bool& Accept) override;
  // Whether the column is in the customize box.
  bool IsColumnInCustomizeBox(int ColumnIndex) override;

  // Empties the list only; each column's own Sorted value is left as it was.
  void ClearSorting() override { FSortedColumns.clear(); }
  int GetSortedColumnCount() override { return int(FSortedColumns.size()); }
  // Index is a position in the sorted list, not a column index. With a list of [column 3 csUp,
  // column 0 csDown], the count is 2, IsSortedColumnDown(1) is true and GetSortedColumnIndex(0) is
  // 3.
  bool IsSortedColumnDown(int Index) override { return GetSortedColumn(Index)->Sorted() == csDown; }
  int GetSortedColumnIndex(int Index) override { return GetSortedColumn(Index)->GetIndex(); }

  // Hands the columns to Proc, so they are streamed as children of the control.
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;

 protected:
  // Runs after streaming, once the columns and their stored values are all in.
  void Loaded() override;
  void DefineProperties(TFiler* Filer) override;
  void CMFontChanged(TMessage& Message) override;
  // The component framework calls this when a related component is inserted or removed.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Keeps ColumnChanged from normalising the header rows while many columns change place; counted, so
  // holds nest. Pair every hold with a release on every path (a scope guard); after the last release one
  // ColumnChanged(nil) settles the rows.
  void HoldNormalizeLock() noexcept { ++FNormalizeLock; }
  // Never goes below zero, so a surplus release is ignored.
  void ReleaseNormalizeLock() noexcept {
    if (FNormalizeLock > 0) --FNormalizeLock;
  }
  int NormalizeLockCount() const noexcept { return FNormalizeLock; }

 private:
  friend class TzvTreeListColumn;
  friend class TzvTreeListBand;
  friend class TzvTreeListBands;
  // Raise EListError for an index out of range.
  TzvTreeListBand* Band(int BandIndex) const;
  // Indexes by position among the visible bands.
  TzvTreeListBand* VisibleBand(int VisibleIndex) const;
  // The row lists may be read only when they are built and no rebuild is under way; a read during
  // a rebuild would see half-filled lists.
  bool RowListsUsable() const noexcept { return FRowListsBuilt && !FRowListsBuilding; }
  // The same rule for the visible-band maps.
  bool BandListsUsable() const noexcept { return FBandListsBuilt && !FBandCachesBuilding; }
  // Writes the header panel row count for AdjustHeaderPanelRowCount.
  void SetAdjustedHeaderPanelRowCount(int Value);
  // The per-node step that MoveNodeTexts applies.
  void MoveTexts(TzvTreeListNode* Node, int FromIndex, int ToIndex);

  TzvTreeListBands* FBands = nullptr;
  // Defaults: up to 5 band rows with 1 in use, and up to 5 header panel rows with 1 in use.
  int FBandMaxRowCount = 5;
  int FBandRowCount = 1;
  // Column index order; AddColumn appends to it and RemoveColumn removes from it.
  std::vector<TzvTreeListColumn*> FColumns;
  // On by default; IsBandHeaderWidth answers true while it is set.
  bool FDefaultLayout = true;
  std::vector<TzvInplaceEdit*> FEditors;
  int FHeaderMinRowCount = 1;
  int FHeaderPanelMaxRowCount = 5;
  int FHeaderPanelRowCount = 1;
  // Depth of BeginSortUpdate calls not yet matched by EndSortUpdate.
  int FSortUpdateCount = 0;
  bool FAdjusting = false;
  // The sorted columns in the order the engine reads them by position.
  std::vector<TzvTreeListColumn*> FSortedColumns;
  // For bands 0, 1 and 2 with band 1 hidden: FVisibleBands is [0, 2] and FBandToVisible is [0, -1,
  // 1].
  std::vector<int> FVisibleBands;    // visible index -> absolute index
  std::vector<int> FBandToVisible;   // absolute index -> visible index, -1 for hidden bands
  bool FBandListsBuilt = false;
  bool FBandCachesBuilding = false;
  // Indexed first by visible band, then by occupied header row, then by position within the row.
  std::vector<std::vector<std::vector<int>>> FRowColumns;  // per visible band, per occupied row
  bool FRowListsBuilt = false;
  bool FRowListsBuilding = false;
  // Column widths kept between BuildColumnWidthCache and ClearColumnWidthCache.
  std::vector<int> FWidthCache;
  // Set while the width cache is being filled.
  bool FWidthCacheFilling = false;
  // Nesting depth of the normalize hold; zero means ColumnChanged may normalise the header rows.
  int FNormalizeLock = 0;
  bool FTearingDown = false;

  // ---- Custom drawing: the events, then the column's own drawing. ----
 public:
  bool IsCustomDrawBand() override { return bool(OnCustomDrawBand); }
  // Asked per node and column, so both the control's events and the column's own drawing can
  // count.
  bool IsCustomDrawCell(TzvTreeListNode* Node, int ColumnIndex) override;
  bool IsCustomDrawFooter(TzvTreeListNode* Node, int ColumnIndex, int FooterIndex) override;
  bool IsCustomDrawHeader(int ColumnIndex) override;
  // Either preview handler is enough.
  bool IsCustomDrawPreview() override { return OnCustomDrawPreviewCell || OnCustomDrawPreview; }
  bool IsCustomLevelColor() override { return bool(OnGetLevelColor); }
  // Text, Color, Alignment and Done are references the handler may change, so the engine paints
  // with the results.
  void DoCustomDrawBand(int VisibleBandIndex, TCanvas* Canvas, const TRect& Rect, const TRect& ClipRect,
                        std::string& Text, TColor& Color, TFont* Font, TAlignment& Alignment, bool& Done) override;
  void DoCustomDrawCell(TCanvas* Canvas, TRect& Rect, TzvTreeListNode* Node, int ColumnIndex, bool Selected,
                        bool Focused, bool NewItemRow, bool FirstColumn, bool LastColumn, HBRUSH Brush,
                        std::string& Text, TColor& Color, TFont* Font, TAlignment& Alignment, bool& Done) override;
  void DoCustomDrawFooter(TCanvas* Canvas, const TRect& Rect, TzvTreeListNode* Node, int ColumnIndex,
                          int FooterIndex, std::string& Text, TColor& Color, TFont* Font, TAlignment& Alignment,
                          bool& Done) override;
  void DoCustomDrawHeader(int ColumnIndex, TCanvas* Canvas, const TRect& Rect, const TRect& ClipRect,
                          std::string& Text, TColor& Color, TFont* Font, TAlignment& Alignment,
                          TzvTreeListColumnSort& Sorted, bool& Done) override;
  void DoCustomDrawPreview(TCanvas* Canvas, const TRect& Rect, TzvTreeListNode* Node, bool Selected,
                           std::string& Text, TColor& Color, TColor& TextColor, TFont* Font, bool& Done) override;
  // Lets OnGetLevelColor choose the color of a node level.
  void DoGetLevelColor(int Level, TColor& Color) override;
};

// The order of two nodes in the tree (pre-order): negative when Node1 comes first.
int CompareNodesByPosition(TzvTreeListNode* Node1, TzvTreeListNode* Node2);
// Three-way comparison of two addresses.
int ComparePointers(const void* P1, const void* P2);

// ---- sort keys ----

// One sort key of one node during one sort run; Next is the same node's key for the next sorted column.
struct TNodeVariant {
  // The node this key belongs to.
  TzvTreeListNode* Node = nullptr;
  // The node's value in the key's column, which the comparison functions compare.
  Variant Value;
  // Kept per key, so in a multi-column sort each column can have its own direction.
  bool Descending = false;
  // Null ends the chain; the comparison then falls back to the tree's CompareNodes.
  TNodeVariant* Next = nullptr;
};

// Orders one sibling list of Tree by its key column (or the sorted-column chain when multi-sorting).
// A comparison that raises leaves the list as it was.
void SortNodeList(TCustomzvTreeList* Tree, TzvTreeListNodeList& List, int ColumnIndex, bool Descending);
// The key chains of two nodes compared: the first unequal pair decides, then the tree's CompareNodes.
// Raises EVariantError for values that cannot be compared.
int CompareNodeVariants(TCustomzvTreeList* Tree, const TNodeVariant* A, const TNodeVariant* B);
// The same, with strings in the locale-aware order.
int CompareNodeVariantsAnsi(TCustomzvTreeList* Tree, const TNodeVariant* A, const TNodeVariant* B);
