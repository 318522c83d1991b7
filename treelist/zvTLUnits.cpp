// The tree list unit: its texts and the screen context the word-wrapped measuring uses.

#include "platform/base/ClassRegistry.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"
#include "platform/win/Paint.h"
#include "treelist/zvTLControl.h"
#include "treelist/zvTLPaint.h"

namespace {
HDC MeasuringDC = nullptr;
}

HDC TreeListMeasuringDC() { return MeasuringDC; }

void RegisterTreeListUnits() {
  RegisterUnit(
      "zvTL", {"Controls", "ImgList", "zvCntner", "zvHalftone", "zvEditor"},
      [] {
        RegisterResourceString(SzvTLInvalidOwner, "Invalid Owner TzvTreeListNode");
        if (!MeasuringDC) MeasuringDC = GetDC(nullptr);
        RegisterClasses({TzvTreeListColumn::StaticClass(), TzvTreeListMaskColumn::StaticClass()});
        CreateTreeListExpandGlyphs();
        CreateTreeListIndicatorImages();
      },
      [] {
        FreeTreeListIndicatorImages();
        FreeTreeListExpandGlyphs();
        if (MeasuringDC) ReleaseDC(nullptr, MeasuringDC);
        MeasuringDC = nullptr;
      });
}
