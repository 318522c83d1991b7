// The tree list unit: its classes for form definitions, cursors, texts, timer records, the drop-arrow
// store and the screen context the word-wrapped measuring uses.

#include "platform/base/ClassRegistry.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "treelist/zvTLControl.h"
#include "treelist/zvTLPaint.h"

namespace {

// Screen device context for measuring text. It is got once in StartTreeListUnit and released and
// nulled in StopTreeListUnit, so it is nullptr outside that span.
HDC MeasuringDC = nullptr;
TBitmap* DropArrowStore = nullptr;
std::string CustomizeText, BandsPageText, HeadersPageText;

struct TCursorPicture {
  const char* Name;
  TCursor Id;
};
// Each cursor resource name paired with the cursor id it is installed under; Cursors keeps the
// loaded handle at the same index.
constexpr TCursorPicture CursorPictures[] = {
    {"ZVTLDELETECURSOR", crzvTLDelete},          {"ZVTL_FULLSCROLLCURSOR", crzvTLFullScroll},
    {"ZVTL_HORSCROLLCURSOR", crzvTLHorScroll},   {"ZVTL_VERSCROLLCURSOR", crzvTLVerScroll},
    {"ZVTL_UPSCROLLCURSOR", crzvTLUpScroll},     {"ZVTL_RIGHTSCROLLCURSOR", crzvTLRightScroll},
    {"ZVTL_DOWNSCROLLCURSOR", crzvTLDownScroll}, {"ZVTL_LEFTSCROLLCURSOR", crzvTLLeftScroll},
};
// Loaded handles in CursorPictures order; null where loading failed, and after StopTreeListUnit.
HCURSOR Cursors[std::size(CursorPictures)] = {};

// Null checks keep existing cursors, the drop-arrow store and the measuring context if start runs
// again before stop.
void StartTreeListUnit() {
  RegisterResourceString(SzvTLInvalidOwner, "Invalid Owner TzvTreeListNode");
  RegisterResourceString(SzvTLCustomize, "Customize");
  RegisterResourceString(SzvTLBandsPage, "    Bands    ");
  RegisterResourceString(SzvTLHeadersPage, "   Headers   ");
  RegisterClasses({TzvTreeListColumn::StaticClass(), TzvTreeListMaskColumn::StaticClass()});
  for (size_t I = 0; I < std::size(CursorPictures); ++I) {
    if (!Cursors[I]) Cursors[I] = LoadCursorPicture(CursorPictures[I].Name, -1, -1);  // hot spot in the middle
    // A cursor that failed to load leaves its id mapped to the default cursor's handle.
    SetCursorHandle(CursorPictures[I].Id, Cursors[I] ? Cursors[I] : GetCursorHandle(crDefault));
  }
  ResetTreeListTimerRecords();
  if (!DropArrowStore) DropArrowStore = New<TBitmap>();
  CreateTreeListExpandGlyphs();
  CreateTreeListIndicatorImages();
  // Read after the registrations above; TreeListCustomizeText hands out copies of these.
  CustomizeText = LoadStr(SzvTLCustomize);
  BandsPageText = LoadStr(SzvTLBandsPage);
  HeadersPageText = LoadStr(SzvTLHeadersPage);
  if (!MeasuringDC) MeasuringDC = GetDC(nullptr);
}

void StopTreeListUnit() {
  if (MeasuringDC) ReleaseDC(nullptr, MeasuringDC);
  MeasuringDC = nullptr;
  FreeTreeListIndicatorImages();
  FreeTreeListExpandGlyphs();
  FreeAndNil(DropArrowStore);
  for (size_t I = 0; I < std::size(CursorPictures); ++I) {
    // The id is cleared before its cursor is destroyed, so it never refers to a destroyed handle.
    SetCursorHandle(CursorPictures[I].Id, nullptr);
    if (Cursors[I]) DestroyCursor(Cursors[I]);
    Cursors[I] = nullptr;
  }
  CustomizeText.clear();
  BandsPageText.clear();
  HeadersPageText.clear();
}

}  // namespace

HDC TreeListMeasuringDC() { return MeasuringDC; }

TBitmap* TreeListDropArrowStore() { return DropArrowStore; }

// Only the three registered ids map to texts; any other id gives "", as do all three after
// StopTreeListUnit clears them.
std::string TreeListCustomizeText(int Id) {
  switch (Id) {
    case SzvTLCustomize: return CustomizeText;
    case SzvTLBandsPage: return BandsPageText;
    case SzvTLHeadersPage: return HeadersPageText;
    default: return {};
  }
}

// Registers the unit as "zvTL" with the unit names it lists, plus the start and stop pair.
void RegisterTreeListUnits() {
  RegisterUnit("zvTL", {"Controls", "ImgList", "zvCntner", "zvHalftone", "zvEditor"}, StartTreeListUnit,
               StopTreeListUnit);
}
