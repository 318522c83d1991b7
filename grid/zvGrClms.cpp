// The column kinds' frame: the unit's texts and start-up, the default kind per field type, how an editor
// finds its column, the whole-cell painting start and the published grid columns.

#include "grid/zvGrClms.h"

#include "platform/base/ClassRegistry.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Gdi.h"

namespace {
// These stay empty until the unit's start-up loads them from resource strings, and its shutdown
// clears them again.
std::string TrueText, FalseText;
}  // namespace

// Each accessor returns a reference to the unit's string, so it sees later loads and clears.
const std::string& GridTrueText() { return TrueText; }
const std::string& GridFalseText() { return FalseText; }

// A lookup field gets the lookup column whatever its data type. Otherwise the data type chooses
// the kind, and anything not listed falls back to the mask column. For example, ftDateTime gives
// the date column, ftString gives the mask column, and a lookup ftBoolean gives the lookup column.
void DefaultColumnClassForFieldType(TFieldType FieldType, TFieldKind FieldKind, TzvColumnClassEntry& Entry) {
  TClass Class = TzvDBGridMaskColumn::StaticClass();
  if (FieldKind == fkLookup) {
    Class = TzvDBGridLookupColumn::StaticClass();
  } else {
    switch (FieldType) {
      case ftBoolean: Class = TzvDBGridCheckColumn::StaticClass(); break;
      case ftCurrency: Class = TzvDBGridCurrencyColumn::StaticClass(); break;
      case ftDate:
      case ftDateTime: Class = TzvDBGridDateColumn::StaticClass(); break;
      case ftTime: Class = TzvDBGridTimeColumn::StaticClass(); break;
      case ftBytes:
      case ftVarBytes:
      case ftBlob:
      case ftFmtMemo:
      case ftParadoxOle:
      case ftDBaseOle:
      case ftTypedBinary: Class = TzvDBGridBlobColumn::StaticClass(); break;
      case ftMemo: Class = TzvDBGridMemoColumn::StaticClass(); break;
      case ftGraphic: Class = TzvDBGridGraphicColumn::StaticClass(); break;
      default: break;
    }
  }
  Entry = {Class, 1};
}

// ---- the editor side ----

TzvTreeListColumn* GridEditorColumn(TzvInplaceEdit* Editor, TClass ColumnClass) {
  // The editor's container must be a tree list control, and the focused column must map to an
  // absolute index within range; otherwise the result is null. A column of another class throws
  // EInvalidCast instead of returning.
  auto* Host = dynamic_cast<TCustomzvTreeListControl*>(Editor->Container());
  if (!Host) return nullptr;
  int Index = Host->GetAbsoluteColumnIndex(Host->FocusedColumn());
  if (Index < 0 || Index >= Host->ColumnCount()) return nullptr;
  TzvTreeListColumn* Column = Host->Columns(Index);
  if (!Column->InheritsFrom(ColumnClass)) throw EInvalidCast("Invalid class typecast");
  return Column;
}

void GridEditorFocusNextColumn(TzvInplaceEdit* Editor, bool Backward) {
  auto* Host = dynamic_cast<TCustomzvTreeList*>(Editor->Container());
  if (!Host) return;
  // The editor is hidden first, then focus moves one column back or forward from the current
  // focused column.
  Host->HideEditorAndFocus();
  Host->SetFocusedColumn(Host->FocusedColumn() + (Backward ? -1 : 1));
}

// ---- whole-cell painting ----

void BeginWholeCell(TzvDBTreeListColumn* Column, TCanvas* Canvas, TRect& Rect, bool FirstColumn, bool LastColumn,
                    TColor Color) {
  // The whole rectangle is filled with Color. Rect is then shrunk by one pixel on each side, and
  // the caller paints inside what remains.
  Canvas->Brush()->SetColor(Color);
  Canvas->FillRect(Rect);
  InflateRect(&Rect, -1, -1);
  // The column may have no tree list. In that case, or without inverted selection, no cell borders
  // are drawn.
  TCustomzvTreeListControl* Tree = Column->TreeList();
  if (Tree && Tree->IsInvertSelect())
    TzvTreeListColumn::DrawCellBorders(Canvas->Handle(), Rect, FirstColumn, LastColumn, Canvas->Brush()->Handle());
}

// ---- the published grid columns ----

void TzvDBGridButtonColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }
// Like the button column, these kinds publish only the shared grouping and summary properties,
// with none of their own.
void TzvDBGridDateColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }
void TzvDBGridSpinColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }
void TzvDBGridLookupColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }
void TzvDBGridPickColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }
void TzvDBGridCalcColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }
void TzvDBGridBlobColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }
void TzvDBGridHyperLinkColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }
void TzvDBGridTimeColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }
void TzvDBGridCurrencyColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }
void TzvDBGridMemoColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }
void TzvDBGridGraphicColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }
void TzvDBGridImageColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }

// The three display texts go between the group summary and footer summary properties, each with an
// empty string as its default.
void TzvDBGridCheckColumn::Publish(TPropertyList& L) {
  using C = TzvDBGridCheckColumn;
  PublishGridColumnGroupSummary(L);
  L.Property("DisplayChecked", &C::DisplayChecked, &C::SetDisplayChecked, std::string());
  L.Property("DisplayUnChecked", &C::DisplayUnChecked, &C::SetDisplayUnChecked, std::string());
  L.Property("DisplayNull", &C::DisplayNull, &C::SetDisplayNull, std::string());
  PublishGridColumnFooterSummary(L);
}

// ---- the unit ----

void RegisterColumnKindsUnit() {
  // The unit is registered under its name with the units it depends on. The first lambda is its
  // start-up and the second its shutdown.
  RegisterUnit(
      "zvGrClms", {"zvDBGrid", "zvEditor", "zvExEdtr", "zvGrDate", "zvExEdtrDateTime", "zvDBEdtr"},
      [] {
        // The resource strings are registered before LoadStr reads them into the cached true and
        // false texts.
        RegisterResourceString(SzvGridTrueText, "True");
        RegisterResourceString(SzvGridFalseText, "False");
        TrueText = LoadStr(SzvGridTrueText);
        FalseText = LoadStr(SzvGridFalseText);
        RegisterClasses({TzvDBGridButtonColumn::StaticClass(), TzvDBGridDateColumn::StaticClass(),
                         TzvDBGridCheckColumn::StaticClass(), TzvDBGridImageColumn::StaticClass(),
                         TzvDBGridSpinColumn::StaticClass(), TzvDBGridLookupColumn::StaticClass(),
                         TzvDBGridPickColumn::StaticClass(), TzvDBGridCalcColumn::StaticClass(),
                         TzvDBGridBlobColumn::StaticClass(), TzvDBGridHyperLinkColumn::StaticClass(),
                         TzvDBGridTimeColumn::StaticClass(), TzvDBGridCurrencyColumn::StaticClass(),
                         TzvDBGridMemoColumn::StaticClass(), TzvDBGridGraphicColumn::StaticClass()});
        // New columns created for a field take their kind from DefaultColumnClassForFieldType.
        RegisterDefaultColumnClasses(DefaultColumnClassForFieldType);
      },
      [] {
        // Shutdown removes that mapping and empties the cached texts.
        ResetDefaultColumnClasses();
        TrueText.clear();
        FalseText.clear();
      });
}
