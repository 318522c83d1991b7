// The unit's start-up and shut-down: the font glyphs, the shared colour dialog, the calendar's first day of
// the week, the date texts and the item classes with their controls.

#include <vector>

#include "bars/zvBarExtItems.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"

// Glyphs for the font-name combos. They are made at start-up and freed at shut-down. LoadGlyph
// always gives a bitmap here, though it may be empty.
TBitmap* TrueTypeFontBitmap = nullptr;
TBitmap* NonTrueTypeFontBitmap = nullptr;
// The dialog has no owner, so shut-down frees it itself through FreeAndNil.
TColorDialog* BarColorDialog = nullptr;
// The calendar's first weekday, counted from 0. Start-up derives it from the format settings.
BYTE StartOfWeek = 0;
std::string TodayText;
std::string ClearText;

namespace {

// The customize entry of the toolbars list, made by the manager.
constexpr int CustomizeEntryText = 39300;

// These are the default texts for their identifiers. Start-up registers them before anything reads
// them, so the two LoadStr calls below find Today and Clear.
const TResourceStringEntry ExtItemStrings[] = {
    {SzvBarColorFirst + 0, "Black"},    {SzvBarColorFirst + 1, "Maroon"},   {SzvBarColorFirst + 2, "Green"},
    {SzvBarColorFirst + 3, "Olive"},    {SzvBarColorFirst + 4, "Navy"},     {SzvBarColorFirst + 5, "Purple"},
    {SzvBarColorFirst + 6, "Teal"},     {SzvBarColorFirst + 7, "Gray"},     {SzvBarColorFirst + 8, "Silver"},
    {SzvBarColorFirst + 9, "Red"},      {SzvBarColorFirst + 10, "Lime"},    {SzvBarColorFirst + 11, "Yellow"},
    {SzvBarColorFirst + 12, "Blue"},    {SzvBarColorFirst + 13, "Fuchsia"}, {SzvBarColorFirst + 14, "Aqua"},
    {SzvBarColorFirst + 15, "White"},   {SzvBarAutoColorText, "(automatic)"},
    {SzvBarCustomColorText, "(custom)"}, {SzvBarTodayText, "Today"},      {SzvBarClearText, "Clear"},
    {SzvBarSelectDateCaption, "Select the date"}, {SzvBarTreeChooserCaption, "Select item"},
    {CustomizeEntryText, "&Customize..."},
    {SzvBarOKText, "OK"},               {SzvBarCancelText, "Cancel"},     {SzvBarImageChooserCaption, "Select item"},
};

// Pairs an item class with the control class that shows its links.
struct TExtClass {
  TClass Item;
  TzvBarItemControlClass Control;
};

// In registration order.
std::vector<TExtClass> ExtClasses() {
  // Each call builds the list anew, so start-up and shut-down walk the same classes in the same
  // order.
  return {
      {TzvBarStatic::StaticClass(), BarItemControlClass<TzvBarStaticControl>()},
      {TzvBarLargeButton::StaticClass(), BarItemControlClass<TzvBarLargeButtonControl>()},
      {TzvBarColorCombo::StaticClass(), BarItemControlClass<TzvBarColorComboControl>()},
      {TzvBarFontNameCombo::StaticClass(), BarItemControlClass<TzvBarComboControl>()},
      {TzvBarDateCombo::StaticClass(), BarItemControlClass<TCustomzvBarComboControl>()},
      {TzvBarTreeViewCombo::StaticClass(), BarItemControlClass<TzvBarTreeViewComboControl>()},
      {TzvBarImageCombo::StaticClass(), BarItemControlClass<TzvBarImageComboControl>()},
      {TzvBarToolbarsListItem::StaticClass(), BarItemControlClass<TzvBarToolbarsListItemControl>()},
      {TzvBarSpinEdit::StaticClass(), BarItemControlClass<TzvBarSpinEditControl>()},
  };
}

// The caller owns the returned bitmap. Any exception from the load is swallowed, so start-up
// carries on without the picture.
TBitmap* LoadGlyph(const char* Name) {
  TBitmap* B = New<TBitmap>();
  try {
    B->LoadFromResourceName(nullptr, Name);
  } catch (...) {
    // A missing picture leaves an empty glyph: the combos then draw the names alone.
  }
  return B;
}

void StartUpExtItems() {
  RegisterResourceStrings(ExtItemStrings);
  TrueTypeFontBitmap = LoadGlyph("ZVBARTRUETYPEFONT");
  NonTrueTypeFontBitmap = LoadGlyph("ZVBARNONTRUETYPEFONT");
  BarColorDialog = New<TColorDialog>(nullptr);
  // The settings count 1 = Sunday; the calendar counts from 0.
  StartOfWeek = BYTE((FormatSettings().FirstDayOfWeek + 6) % 7);
  // Reads the texts registered in the first step, so this must run after RegisterResourceStrings.
  TodayText = LoadStr(SzvBarTodayText);
  ClearText = LoadStr(SzvBarClearText);
  for (const TExtClass& C : ExtClasses()) RegisterBarItemClass(C.Item, C.Control, true);
}

void ShutDownExtItems() {
  auto Classes = ExtClasses();
  // Unregisters in reverse order of registration.
  for (auto It = Classes.rbegin(); It != Classes.rend(); ++It) UnregisterBarItemClass(It->Item);
  // Frees in reverse order of creation. FreeAndNil leaves each pointer null, so a later start-up
  // begins from the same state.
  FreeAndNil(BarColorDialog);
  FreeAndNil(NonTrueTypeFontBitmap);
  FreeAndNil(TrueTypeFontBitmap);
  TodayText.clear();
  ClearText.clear();
}

}  // namespace

// Registers the unit under its name with "zvBar" listed beside it, and hands over its start-up and
// shut-down routines.
void RegisterBarExtItemsUnit() { RegisterUnit("zvBarExtItems", {"zvBar"}, StartUpExtItems, ShutDownExtItems); }
