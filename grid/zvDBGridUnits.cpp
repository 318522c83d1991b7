// The grid unit: what the published grid streams, and its start-up.

#include "editors/zvCntner.h"
#include "grid/zvDBGrid.h"
#include "grid/zvDBGridColumnClasses.h"
#include "grid/zvGrClms.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"
#include "platform/db/DBUnits.h"

namespace {
// Cached text for the "columns locked" message. The unit's start-up lambda fills it from the
// string table and its shutdown lambda clears it, so it stays empty before the unit starts and
// after it stops.
std::string ColumnsLockedText;
}  // namespace

// Each call names a property, the getter and setter of the class that declares it, and, where one
// is given, its default value. The aliases pick that class: G for the DB grid, T for the tree
// list, C for the DB tree list control. Stored(...) attaches a predicate for properties that have
// no plain default.
void TzvDBGrid::Publish(TPropertyList& L) {
  using G = TCustomzvDBGrid;
  using T = TCustomzvTreeList;
  using C = TCustomzvDBTreeListControl;
  // Redeclared where the tree list's defaults differ from the control's.
  L.Property("Color", &TControl::Color, &TControl::SetColor, clWindow).Idents("TColor");
  // ParentColor false, TabStop true and BorderStyle bsSingle are the tree list's own defaults,
  // stated again here beside Color.
  L.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, false);
  L.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true);
  L.Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle, bsSingle);

  // DataSource, KeyField and the Ini and Registry entries below take no default argument, unlike
  // the flags and numbers around them.
  L.Property("DataSource", &G::DataSource, &G::SetDataSource);
  L.Property("DefaultFields", &G::DefaultFields, &G::SetDefaultFields, false);
  L.Property("KeyField", &G::KeyField, &G::SetKeyField);
  L.Property("PartialLoad", &G::PartialLoad, &G::SetPartialLoad, false);
  // The buffer count defaults to 100 and goes with PartialLoad, which defaults to off.
  L.Property("PartialLoadBufferCount", &G::PartialLoadBufferCount, &G::SetPartialLoadBufferCount, 100);
  L.Property("ShowGroupPanel", &G::ShowGroupPanel, &G::SetShowGroupPanel, false);
  L.Property("ShowSummaryFooter", &G::ShowSummaryFooter, &G::SetShowSummaryFooter, false);
  L.Property("SummaryGroups", &G::SummaryGroups, &G::SetSummaryGroups);
  L.Property("SummarySeparator", &G::SummarySeparator, &G::SetSummarySeparator, std::string(", "));
  L.Property("UseBookmarks", &G::UseBookmarks, &G::SetUseBookmarks, true);
  // GrIndicatorWidth comes from the DB tree list control class (C), not from the grid class like
  // its neighbours, and defaults to 12.
  L.Property("GrIndicatorWidth", &C::GrIndicatorWidth, &C::SetGrIndicatorWidth, 12);
  L.Property("GroupPanelColor", &G::GroupPanelColor, &G::SetGroupPanelColor, clBtnShadow).Idents("TColor");
  L.Property("GroupPanelFontColor", &G::GroupPanelFontColor, &G::SetGroupPanelFontColor, clBtnFace)
      .Idents("TColor");
  L.Property("IniFileName", &G::IniFileName, &G::SetIniFileName);
  L.Property("IniSectionName", &G::IniSectionName, &G::SetIniSectionName);
  L.Property("RegistryPath", &G::RegistryPath, &G::SetRegistryPath);
  // Options and OptionsEx take named default sets rather than literal values.
  L.Property("Options", &G::Options, &G::SetOptions, DefaultGridOptions);
  L.Property("OptionsEx", &G::OptionsEx, &G::SetOptionsEx, DefaultGridOptionsEx);
  L.Property("PreviewFieldName", &G::PreviewFieldName, &G::SetPreviewFieldName);
  L.Property("PreviewMaxLength", &G::PreviewMaxLength, &G::SetPreviewMaxLength, 0);

  L.Property("ArrowsColor", &T::ArrowsColor, &T::SetArrowsColor, clLime).Idents("TColor");
  L.Property("AutoExpandOnSearch", &T::AutoExpandOnSearch, &T::SetAutoExpandOnSearch, true);
  L.Property("AutoSearchColor", &T::AutoSearchColor, &T::SetAutoSearchColor, clNone).Idents("TColor");
  L.Property("AutoSearchTextColor", &T::AutoSearchTextColor, &T::SetAutoSearchTextColor, clNone).Idents("TColor");
  L.Property("BandColor", &T::BandColor, &T::SetBandColor, clBtnFace).Idents("TColor");
  // BandFont, HeaderFont and PreviewFont share the single predicate IsPanelFontStored to decide
  // whether they are written.
  L.Property("BandFont", &T::BandFont, &T::SetBandFont).Stored(&T::IsPanelFontStored);
  L.Property("CustomizingRowCount", &T::CustomizingRowCount, &T::SetCustomizingRowCount, 11);
  // DefaultRowHeight has no fixed default. Whether it is written depends only on
  // IsDefaultRowHeightStored.
  L.Property("DefaultRowHeight", &T::DefaultRowHeight, &T::SetDefaultRowHeight).Stored(&T::IsDefaultRowHeightStored);
  L.Property("DblClkExpanding", &T::DblClkExpanding, &T::SetDblClkExpanding, true);
  L.Property("FixedBandLineColor", &T::FixedBandLineColor, &T::SetFixedBandLineColor, clWindowFrame)
      .Idents("TColor");
  L.Property("FixedBandLineWidth", &T::FixedBandLineWidth, &T::SetFixedBandLineWidth, 2);
  L.Property("GridLineColor", &T::GridLineColor, &T::SetGridLineColor, clNone).Idents("TColor");
  L.Property("GroupNodeColor", &T::GroupNodeColor, &T::SetGroupNodeColor, clBtnFace).Idents("TColor");
  L.Property("GroupNodeTextColor", &T::GroupNodeTextColor, &T::SetGroupNodeTextColor, clNone).Idents("TColor");
  L.Property("HeaderColor", &T::HeaderColor, &T::SetHeaderColor, clBtnFace).Idents("TColor");
  L.Property("HeaderFont", &T::HeaderFont, &T::SetHeaderFont).Stored(&T::IsPanelFontStored);
  L.Property("HideFocusRect", &T::HideFocusRect, &T::SetHideFocusRect, false);
  L.Property("HideSelection", &T::HideSelection, &T::SetHideSelection, false);
  L.Property("HideSelectionColor", &T::HideSelectionColor, &T::SetHideSelectionColor, clHighlight).Idents("TColor");
  L.Property("HideSelectionTextColor", &T::HideSelectionTextColor, &T::SetHideSelectionTextColor, clHighlightText)
      .Idents("TColor");
  L.Property("HighlightColor", &T::HighlightColor, &T::SetHighlightColor, clHighlight).Idents("TColor");
  L.Property("HighlightTextColor", &T::HighlightTextColor, &T::SetHighlightTextColor, clHighlightText)
      .Idents("TColor");
  L.Property("IndentDesc", &T::IndentDesc, &T::SetIndentDesc, 20);
  L.Property("LookAndFeel", &T::LookAndFeel, &T::SetLookAndFeel, lfStandard);
  // MaxRowLineCount defaults to -1, unlike the other counts here, which default to positive
  // values.
  L.Property("MaxRowLineCount", &T::MaxRowLineCount, &T::SetMaxRowLineCount, -1);
  L.Property("PreviewFont", &T::PreviewFont, &T::SetPreviewFont).Stored(&T::IsPanelFontStored);
  L.Property("PreviewLines", &T::PreviewLines, &T::SetPreviewLines, 2);
  L.Property("RowFooterColor", &T::RowFooterColor, &T::SetRowFooterColor, cl3DLight).Idents("TColor");
  L.Property("RowFooterTextColor", &T::RowFooterTextColor, &T::SetRowFooterTextColor, clWindowText)
      .Idents("TColor");
  L.Property("RowSeparatorLineWidth", &T::RowSeparatorLineWidth, &T::SetRowSeparatorLineWidth, 1);
  L.Property("ScrollBars", &T::ScrollBars, &T::SetScrollBars, ssBoth);
  L.Property("ShowBands", &T::ShowBands, &T::SetShowBands, false);
  L.Property("ShowGrid", &T::ShowGrid, &T::SetShowGrid, true);
  // The cast picks the const noexcept overload of ShowHeader. Without it, &T::ShowHeader names an
  // overload set and the call cannot deduce the getter type.
  L.Property("ShowHeader", static_cast<bool (T::*)() const noexcept>(&T::ShowHeader), &T::SetShowHeader, true);
  L.Property("ShowHiddenInCustomizeBox", &T::ShowHiddenInCustomizeBox, &T::SetShowHiddenInCustomizeBox, false);
  L.Property("ShowNewItemRow", &T::ShowNewItemRow, &T::SetShowNewItemRow, false);
  L.Property("ShowPreviewGrid", &T::ShowPreviewGrid, &T::SetShowPreviewGrid, true);
  L.Property("ShowRowFooter", &T::ShowRowFooter, &T::SetShowRowFooter, false);
  L.Property("SimpleCustomizeBox", &T::SimpleCustomizeBox, &T::SetSimpleCustomizeBox, false);
  // Defaults to 500, the wait before a node expands.
  L.Property("WaitForExpandNodeTime", &T::WaitForExpandNodeTime, &T::SetWaitForExpandNodeTime, 500);

  // Event properties pass only the member pointer. They take no setter and no default.
  L.Property("OnAddGroupColumn", &G::OnAddGroupColumn);
  L.Property("OnBackgroundDrawEvent", &G::OnBackgroundDrawEvent);
  L.Property("OnChangeNodeEx", &G::OnChangeNodeEx);
  L.Property("OnClearNodeData", &G::OnClearNodeData);
  L.Property("OnColumnSorting", &G::OnColumnSorting);
  L.Property("OnEndDragGroupColumn", &G::OnEndDragGroupColumn);
  L.Property("OnGetPreviewText", &G::OnGetPreviewText);
  L.Property("OnRefreshNodeData", &G::OnRefreshNodeData);
  L.Property("OnReloadGroupList", &G::OnReloadGroupList);
  L.Property("OnColumnClick", &G::OnColumnClick);
  L.Property("OnCustomDraw", &G::OnCustomDraw);
  L.Property("OnHideColumn", &G::OnHideColumn);
  L.Property("OnShowColumn", &G::OnShowColumn);

  // These events belong to TCustomzvTreeListControl, which is named in full because none of the
  // three aliases covers it.
  L.Property("OnBandButtonClick", &TCustomzvTreeListControl::OnBandButtonClick);
  L.Property("OnBandClick", &TCustomzvTreeListControl::OnBandClick);
  L.Property("OnBeginDragNode", &T::OnBeginDragNode);
  L.Property("OnCalcRowLineHeight", &TCustomzvTreeListControl::OnCalcRowLineHeight);
  L.Property("OnCanBandDragging", &TCustomzvTreeListControl::OnCanBandDragging);
  L.Property("OnCanHeaderDragging", &TCustomzvTreeListControl::OnCanHeaderDragging);
  L.Property("OnCanNodeSelected", &T::OnCanNodeSelected);
  L.Property("OnChangeColumn", &T::OnChangeColumn);
  L.Property("OnChangedColumnsWidth", &TCustomzvTreeListControl::OnChangedColumnsWidth);
  L.Property("OnChangeLeftCoord", &T::OnChangeLeftCoord);
  L.Property("OnChangeNode", &T::OnChangeNode);
  L.Property("OnChangeTopVisibleNode", &T::OnChangeTopVisibleNode);
  L.Property("OnCollapsed", &T::OnCollapsed);
  L.Property("OnCollapsing", &T::OnCollapsing);
  L.Property("OnCompare", &T::OnCompare);
  L.Property("OnCustomDrawBand", &TCustomzvTreeListControl::OnCustomDrawBand);
  L.Property("OnCustomDrawCell", &TCustomzvTreeListControl::OnCustomDrawCell);
  L.Property("OnCustomDrawColumnHeader", &TCustomzvTreeListControl::OnCustomDrawColumnHeader);
  L.Property("OnCustomDrawFooter", &TCustomzvTreeListControl::OnCustomDrawFooter);
  L.Property("OnCustomDrawFooterNode", &TCustomzvTreeListControl::OnCustomDrawFooterNode);
  L.Property("OnCustomDrawPreview", &TCustomzvTreeListControl::OnCustomDrawPreview);
  L.Property("OnCustomDrawPreviewCell", &TCustomzvTreeListControl::OnCustomDrawPreviewCell);
  L.Property("OnDragEndBand", &TCustomzvTreeListControl::OnDragEndBand);
  L.Property("OnDragEndHeader", &TCustomzvTreeListControl::OnDragEndHeader);
  L.Property("OnDragOverBand", &TCustomzvTreeListControl::OnDragOverBand);
  L.Property("OnDragOverHeader", &TCustomzvTreeListControl::OnDragOverHeader);
  L.Property("OnDeletion", &T::OnDeletion);
  L.Property("OnEditColor", &T::OnEditColor);
  L.Property("OnEdited", &T::OnEdited);
  L.Property("OnEditing", &T::OnEditing);
  L.Property("OnEndColumnsCustomizing", &T::OnEndColumnsCustomizing);
  L.Property("OnExpanded", &T::OnExpanded);
  L.Property("OnExpanding", &T::OnExpanding);
  L.Property("OnGetLevelColor", &TCustomzvTreeListControl::OnGetLevelColor);
  L.Property("OnGetNodeDragText", &TCustomzvTreeListControl::OnGetNodeDragText);
  L.Property("OnHeaderButtonClick", &TCustomzvTreeListControl::OnHeaderButtonClick);
  L.Property("OnHeaderMoved", &TCustomzvTreeListControl::OnHeaderMoved);
  L.Property("OnHideBand", &TCustomzvTreeListControl::OnHideBand);
  L.Property("OnHideHeader", &TCustomzvTreeListControl::OnHideHeader);
  L.Property("OnIsExistFooterCell", &TCustomzvTreeListControl::OnIsExistFooterCell);
  L.Property("OnSelectedCountChange", &T::OnSelectedCountChange);
  L.Property("OnShowBand", &TCustomzvTreeListControl::OnShowBand);
  L.Property("OnShowHeader", &TCustomzvTreeListControl::OnShowHeader);
  L.Property("OnStartBandDragging", &TCustomzvTreeListControl::OnStartBandDragging);
  L.Property("OnStartHeaderDragging", &TCustomzvTreeListControl::OnStartHeaderDragging);
  L.Property("OnColumnMoved", &TCustomzvTreeListControl::OnColumnMoved);
}

// Returns a copy of the cached text. It is empty unless the grid unit has started and not yet
// stopped.
std::string GridColumnsLockedText() { return ColumnsLockedText; }

// Registers the editor, tree list and DB units before the grid unit, then registers the column
// kinds unit after it.
void RegisterGridUnits() {
  RegisterEditorUnits();
  RegisterTreeListUnits();
  RegisterDbUnits();
  // The name list gives the units "zvDBGrid" depends on. The first lambda runs at start-up and the
  // second at shutdown.
  RegisterUnit(
      "zvDBGrid", {"zvTL", "zvCntner", "zvEditor", "DB"},
      [] {
        // The default text is registered under the resource id before LoadStr reads it, so the
        // load finds text under that id.
        RegisterResourceString(SzvGridColumnsLocked, "Columns cannot be changed while DefaultFields is set");
        // Read once here, so GridColumnsLockedText need not reach the string table on each call.
        ColumnsLockedText = LoadStr(SzvGridColumnsLocked);
        LoadGridTexts();
        // Registers the grid and its four column classes with the class registry, so each can be
        // found by its class.
        RegisterClasses({TzvDBGrid::StaticClass(), TzvDBTreeListColumn::StaticClass(),
                         TzvDBTreeListMaskColumn::StaticClass(), TzvDBGridColumn::StaticClass(),
                         TzvDBGridMaskColumn::StaticClass()});
      },
      [] {
        // Shutdown reverses start-up: it drops the cached text and the grid texts loaded by
        // LoadGridTexts.
        ColumnsLockedText.clear();
        ClearGridTexts();
      });
  // Called after RegisterUnit for "zvDBGrid", so the column kinds come after the grid unit in
  // registration order.
  RegisterColumnKindsUnit();
}
