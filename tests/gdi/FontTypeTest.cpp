// The font type a face reports: outline faces are TrueType, everything else raster.

#include <string>
#include <utility>
#include <vector>

#include "GdiFixture.h"

namespace {

TEST(FontType, ScalableOutlineFacesOnlyAreTrueType) {
  struct TCase {
    const char* Format;
    bool Scalable, Outline;
    DWORD Expected;
  };
  const TCase Cases[] = {
      {"TrueType", true, true, TRUETYPE_FONTTYPE},
      {"CFF", true, true, TRUETYPE_FONTTYPE},
      {"TrueType", false, false, RASTER_FONTTYPE},  // bitmap strikes in an sfnt wrapper
      {"TrueType", true, false, RASTER_FONTTYPE},
      {"Type 1", true, true, RASTER_FONTTYPE},
      {"PCF", false, false, RASTER_FONTTYPE},
      {"BDF", false, false, RASTER_FONTTYPE},
      {"", true, true, RASTER_FONTTYPE},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Format << " " << C.Scalable << C.Outline);
    EXPECT_EQ(FontTypeOf(C.Format, C.Scalable, C.Outline), C.Expected);
  }
}

int Collect(const LOGFONT* Font, const TEXTMETRIC*, DWORD Type, LPARAM Data) {
  reinterpret_cast<std::vector<std::pair<std::string, DWORD>>*>(Data)->emplace_back(Font->lfFaceName, Type);
  return 1;
}

TEST(FontType, EnumFontsWalksTheFamiliesWithTheirTypes) {
  TMemoryDC Dc(1, 1);
  std::vector<std::pair<std::string, DWORD>> Families, Fonts;
  EnumFontFamilies(Dc, nullptr, Collect, LPARAM(&Families));
  EnumFonts(Dc, nullptr, Collect, LPARAM(&Fonts));
  EXPECT_EQ(Fonts, Families);
  // The test fonts are TrueType files.
  Fonts.clear();
  EnumFonts(Dc, "DejaVu Sans", Collect, LPARAM(&Fonts));
  EXPECT_EQ(Fonts, (std::vector<std::pair<std::string, DWORD>>{{"DejaVu Sans", TRUETYPE_FONTTYPE}}));
}

}  // namespace
