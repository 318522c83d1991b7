// Fonts and text output over pango and cairo.

#include "platform/gdi/Text.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <string_view>
#include <vector>

#include "platform/gdi/Internal.h"
#include "platform/gdi/PlainRuns.h"

using namespace zv::detail;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZV_ASAN)
// Fontconfig keeps its patterns through encoded offsets the leak checker cannot follow, so every font
// pango caches shows up as a leak. Any program linking the drawing layer gets this suppression.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZV_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(ZV_TSAN)
// Pango starts fontconfig on a thread of its own ("[pango] FcInit"), and the font and drawing libraries
// are not built with ThreadSanitizer, so their hand-overs between threads are invisible to it. Reports
// are dropped only where one of those libraries is on a stack; a race in our own code is still reported.
// Any program linking the drawing layer gets these suppressions, with no TSAN_OPTIONS to set.
extern "C" __attribute__((used)) const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\n"
         "race:libglib-2.0.so\n"
         "race:libpango-1.0.so\n"
         "race:libpangoft2-1.0.so\n"
         "race:libharfbuzz.so\n"
         "race:libcairo.so\n";
}
#endif

namespace {

// UTF-8 with invalid bytes replaced, as pango only takes valid text.
std::string ValidUtf8(std::string_view S) {
  if (g_utf8_validate(S.data(), gssize(S.size()), nullptr)) return std::string(S);
  gchar* V = g_utf8_make_valid(S.data(), gssize(S.size()));
  std::string R(V);
  g_free(V);
  return R;
}

// Byte offsets where each character starts, plus the end.
std::vector<size_t> CharStarts(const std::string& S) {
  std::vector<size_t> R;
  for (size_t I = 0; I < S.size(); I = size_t(g_utf8_next_char(S.c_str() + I) - S.c_str())) R.push_back(I);
  R.push_back(S.size());
  return R;
}

struct Pango {
  PangoFontMap* Map = nullptr;
  PangoContext* Context = nullptr;
  std::set<std::string> Families;  // lower case
  std::vector<std::string> FamilyNames;
  std::set<std::string> OutlineFamilies;  // lower case: a face of the family is TRUETYPE_FONTTYPE

  Pango() {
    Map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(Map), ScreenDpi);
    Context = pango_font_map_create_context(Map);
    cairo_font_options_t* O = cairo_font_options_create();
    // No hinting: outlines and advances are the same whatever the machine's settings.
    cairo_font_options_set_hint_style(O, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(O, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(O, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(O, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(Context, O);
    cairo_font_options_destroy(O);
    pango_cairo_context_set_resolution(Context, ScreenDpi);
    PangoFontFamily** List = nullptr;
    int N = 0;
    pango_font_map_list_families(Map, &List, &N);
    for (int I = 0; I < N; ++I) {
      std::string Name = pango_font_family_get_name(List[I]);
      FamilyNames.push_back(Name);
      Families.insert(Lower(Name));
    }
    g_free(List);
    std::sort(FamilyNames.begin(), FamilyNames.end());
    ListOutlineFamilies();
  }

  // Asks fontconfig, which the font map reads, what each family draws with: the face it matches (for
  // an alias such as "Sans", the face the alias stands for).
  void ListOutlineFamilies() {
    for (const std::string& Name : FamilyNames) {
      FcPattern* Wanted = FcPatternCreate();
      FcPatternAddString(Wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(Name.c_str()));
      FcConfigSubstitute(nullptr, Wanted, FcMatchPattern);
      FcDefaultSubstitute(Wanted);
      FcResult Result = FcResultNoMatch;
      if (FcPattern* Font = FcFontMatch(nullptr, Wanted, &Result)) {
        FcChar8* Format = nullptr;
        FcBool Scalable = FcFalse, Outline = FcFalse;
        FcPatternGetString(Font, FC_FONTFORMAT, 0, &Format);
        FcPatternGetBool(Font, FC_SCALABLE, 0, &Scalable);
        FcPatternGetBool(Font, FC_OUTLINE, 0, &Outline);
        if (FontTypeOf(Format ? reinterpret_cast<const char*>(Format) : "", Scalable, Outline) == TRUETYPE_FONTTYPE)
          OutlineFamilies.insert(Lower(Name));
        FcPatternDestroy(Font);
      }
      FcPatternDestroy(Wanted);
    }
  }

  static std::string Lower(std::string S) {
    for (auto& C : S) C = char(std::tolower(static_cast<unsigned char>(C)));
    return S;
  }
};

Pango& P() {
  static Pango* Instance = new Pango;  // lives to the end of the process, as pango's own caches do
  return *Instance;
}

struct FaceMapping {
  const char* Classic;
  const char* Installed;
};

// The one table from the classic faces to the installed ones.
constexpr FaceMapping FaceTable[] = {
    {"MS Sans Serif", "Liberation Sans"}, {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"}, {"Tahoma", "Liberation Sans"},
    {"Arial", "Liberation Sans"},         {"Helvetica", "Liberation Sans"},
    {"Small Fonts", "Liberation Sans"},   {"System", "Liberation Sans"},
    {"Verdana", "DejaVu Sans"},           {"Times New Roman", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},     {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},   {"Courier", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},      {"Terminal", "Liberation Mono"},
};

bool IsSystemFace(const char* Face) { return Face && g_ascii_strcasecmp(Face, "System") == 0; }

}  // namespace

std::string MapFontFace(const char* Face, BYTE PitchAndFamily) {
  if (Face && *Face) {
    for (const auto& M : FaceTable)
      if (g_ascii_strcasecmp(Face, M.Classic) == 0) return M.Installed;
    if (P().Families.count(Pango::Lower(Face))) return Face;
  }
  if ((PitchAndFamily & 0x03) == FIXED_PITCH || (PitchAndFamily & 0xF0) == FF_MODERN) return "Liberation Mono";
  if ((PitchAndFamily & 0xF0) == FF_ROMAN) return "Liberation Serif";
  return "Liberation Sans";
}

namespace zv::detail {

struct FontInfo {
  PangoFontDescription* Desc = nullptr;
  PangoLayout* Layout = nullptr;
  TEXTMETRIC Metric{};
  double Angle = 0;   // radians, counter-clockwise
  double ScaleX = 1;  // from lfWidth
  bool Underline = false, StrikeOut = false;
  int UnderlineOffset = 1, UnderlineThickness = 1, StrikeOffset = 3;  // from the baseline
  std::string Family;

  ~FontInfo() {
    if (FGlyphFont) g_object_unref(FGlyphFont);
    if (Layout) g_object_unref(Layout);
    if (Desc) pango_font_description_free(Desc);
  }

  // Width of S in pango units, unscaled.
  int RawWidth(const std::string& S) {
    if (FromAdvances(S)) return Plain().Width(S);
    return ShapedWidth(S);
  }

  // Whether S may be measured from the advances: shaping would not move a character of it.
  bool FromAdvances(const std::string& S);

  // Width of S in pango units, shaped: the layout keeps S, ready to draw.
  int ShapedWidth(const std::string& S) {
    pango_layout_set_text(Layout, S.data(), int(S.size()));
    PangoRectangle Log;
    pango_layout_get_extents(Layout, nullptr, &Log);
    return Log.width;
  }

  // What of printable ASCII this font measures without shaping.
  TPlainRuns& Plain();

  // For a text FromAdvances accepts: its glyphs as shaping gives them, in Glyphs, and the font they
  // come from; null when a character's glyph is not known alone (then the text is shaped).
  PangoFont* PlainGlyphs(const std::string& S, PangoGlyphString* Glyphs);

 private:
  static constexpr int FirstPlain = 0x20, PlainCount = 0x7F - 0x20;
  // A character's glyph as shaping it alone gives: the same in any plain text.
  bool GlyphOf(char C, PangoGlyphInfo& Info);

  std::unique_ptr<TPlainRuns> FPlain;
  int FTextsMeasured = 0;
  PangoFont* FGlyphFont = nullptr;
  std::array<PangoGlyphInfo, PlainCount> FGlyph{};
  std::bitset<PlainCount> FGlyphKnown, FGlyphBad;
};

namespace {
bool MeasureFromAdvances = true;
bool DrawFromAdvances = true;
}  // namespace

// Reading the font's tables costs what shaping a hundred texts does: a font is read once it has
// measured that many.
constexpr int TextsBeforeReading = 100;

bool FontInfo::FromAdvances(const std::string& S) {
  if (!MeasureFromAdvances || (!FPlain && ++FTextsMeasured < TextsBeforeReading)) return false;
  return Plain().IsPlain(S);
}

bool FontInfo::GlyphOf(char C, PangoGlyphInfo& Info) {
  const std::size_t I = std::size_t(C - FirstPlain);
  if (!FGlyphKnown[I] && !FGlyphBad[I]) {
    // Shaped alone: one run of one glyph, from the font every other plain character uses.
    pango_layout_set_text(Layout, &C, 1);
    PangoLayoutLine* Line = pango_layout_get_line_readonly(Layout, 0);
    const auto* Run = Line && Line->runs && !Line->runs->next ? static_cast<PangoGlyphItem*>(Line->runs->data) : nullptr;
    PangoFont* Font = Run ? Run->item->analysis.font : nullptr;
    if (Font && Run->glyphs->num_glyphs == 1 && (!FGlyphFont || FGlyphFont == Font) &&
        Run->item->analysis.level == 0 && !(Run->glyphs->glyphs[0].glyph & PANGO_GLYPH_UNKNOWN_FLAG)) {
      if (!FGlyphFont) FGlyphFont = PANGO_FONT(g_object_ref(Font));
      FGlyph[I] = Run->glyphs->glyphs[0];
      FGlyphKnown[I] = true;
    } else {
      FGlyphBad[I] = true;
    }
  }
  Info = FGlyph[I];
  return FGlyphKnown[I];
}

PangoFont* FontInfo::PlainGlyphs(const std::string& S, PangoGlyphString* Glyphs) {
  pango_glyph_string_set_size(Glyphs, int(S.size()));
  for (std::size_t I = 0; I < S.size(); ++I) {
    if (!GlyphOf(S[I], Glyphs->glyphs[I])) return nullptr;
    Glyphs->log_clusters[I] = int(I);
  }
  return FGlyphFont;
}

TPlainRuns& FontInfo::Plain() {
  if (!FPlain)
    FPlain = std::make_unique<TPlainRuns>(P().Context, Desc, [this](char C) { return ShapedWidth(std::string(1, C)); });
  return *FPlain;
}

}  // namespace zv::detail

namespace {

std::shared_ptr<FontInfo> BuildFont(const LOGFONT& L) {
  auto F = std::make_shared<FontInfo>();
  F->Family = MapFontFace(L.lfFaceName, L.lfPitchAndFamily);
  F->Desc = pango_font_description_new();
  pango_font_description_set_family(F->Desc, F->Family.c_str());
  int Weight = L.lfWeight <= 0 ? FW_NORMAL : std::clamp(int(L.lfWeight), 100, 1000);
  if (IsSystemFace(L.lfFaceName)) Weight = std::max(Weight, int(FW_BOLD));
  pango_font_description_set_weight(F->Desc, PangoWeight(Weight));
  pango_font_description_set_style(F->Desc, L.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  PangoContext* Ctx = P().Context;

  auto MetricsAt = [&](double Em, double& Ascent, double& Descent) {
    pango_font_description_set_absolute_size(F->Desc, Em * PANGO_SCALE);
    PangoFontMetrics* M = pango_context_get_metrics(Ctx, F->Desc, nullptr);
    Ascent = pango_font_metrics_get_ascent(M) / double(PANGO_SCALE);
    Descent = pango_font_metrics_get_descent(M) / double(PANGO_SCALE);
    pango_font_metrics_unref(M);
  };
  double Em = 12, Ascent = 0, Descent = 0;
  if (L.lfHeight < 0) {
    Em = -double(L.lfHeight);
  } else if (L.lfHeight > 0) {
    // A cell height: scale the character height so ascent + descent make the cell.
    MetricsAt(L.lfHeight, Ascent, Descent);
    if (Ascent + Descent > 0) Em = L.lfHeight * L.lfHeight / (Ascent + Descent);
  }
  Em = std::clamp(Em, 1.0, 2000.0);
  MetricsAt(Em, Ascent, Descent);
  PangoFontMetrics* M = pango_context_get_metrics(Ctx, F->Desc, nullptr);

  // Ascent and descent round up so the cell holds every glyph; a tiny tolerance keeps exact sizes.
  TEXTMETRIC& T = F->Metric;
  T.tmAscent = LONG(std::ceil(Ascent - 0.01));
  T.tmDescent = LONG(std::ceil(Descent - 0.01));
  if (L.lfHeight > 0) T.tmDescent = std::max(LONG(0), LONG(L.lfHeight) - T.tmAscent);  // the asked-for cell
  T.tmHeight = T.tmAscent + T.tmDescent;
  T.tmInternalLeading = std::max(LONG(0), LONG(T.tmHeight - std::lround(Em)));
  T.tmExternalLeading = 0;
  T.tmWeight = Weight;
  T.tmItalic = L.lfItalic ? 1 : 0;
  T.tmUnderlined = L.lfUnderline ? 1 : 0;
  T.tmStruckOut = L.lfStrikeOut ? 1 : 0;
  T.tmCharSet = L.lfCharSet == DEFAULT_CHARSET ? BYTE(ANSI_CHARSET) : L.lfCharSet;
  F->Layout = pango_layout_new(Ctx);
  pango_layout_set_font_description(F->Layout, F->Desc);
  pango_layout_set_single_paragraph_mode(F->Layout, TRUE);
  const bool Mono = F->Family == "Liberation Mono" || F->Family == "DejaVu Sans Mono";
  const BYTE Family = Mono ? FF_MODERN : F->Family.find("Serif") != std::string::npos ? FF_ROMAN : FF_SWISS;
  T.tmPitchAndFamily = BYTE(Family | TMPF_VECTOR | TMPF_TRUETYPE | (Mono ? 0 : TMPF_FIXED_PITCH));
  const double Natural = pango_font_metrics_get_approximate_char_width(M) / double(PANGO_SCALE);
  if (L.lfWidth > 0 && Natural > 0) F->ScaleX = L.lfWidth / Natural;
  T.tmAveCharWidth = LONG(std::lround(Natural * F->ScaleX));
  int Max = 0;
  for (const char* S : {"W", "M", "@", "m", "w"}) Max = std::max(Max, F->ShapedWidth(S));
  T.tmMaxCharWidth = LONG(std::ceil(Max * F->ScaleX / PANGO_SCALE));
  F->Underline = L.lfUnderline != 0;
  F->StrikeOut = L.lfStrikeOut != 0;
  F->UnderlineThickness = std::max(1, int(std::lround(pango_font_metrics_get_underline_thickness(M) / double(PANGO_SCALE))));
  F->UnderlineOffset = std::max(1, int(std::lround(-pango_font_metrics_get_underline_position(M) / double(PANGO_SCALE))));
  F->StrikeOffset = std::max(1, int(std::lround(pango_font_metrics_get_strikethrough_position(M) / double(PANGO_SCALE))));
  pango_font_metrics_unref(M);
  F->Angle = L.lfEscapement * std::numbers::pi / 1800.0;
  return F;
}

std::string FontKey(const LOGFONT& L) {
  char Buf[160];
  std::snprintf(Buf, sizeof Buf, "%d/%d/%d/%d/%d/%d/%d/%d/%s", int(L.lfHeight), int(L.lfWidth), int(L.lfEscapement),
                int(L.lfWeight), L.lfItalic, L.lfUnderline, L.lfStrikeOut, L.lfPitchAndFamily, L.lfFaceName);
  return Pango::Lower(Buf);
}

FontInfo& InfoOf(FontObject* F) {
  if (!F->Info) {
    static std::map<std::string, std::shared_ptr<FontInfo>> Cache;
    const std::string Key = FontKey(F->Log);
    auto It = Cache.find(Key);
    if (It == Cache.end()) {
      if (Cache.size() > 256) Cache.clear();  // fonts in use keep their own reference
      It = Cache.emplace(Key, BuildFont(F->Log)).first;
    }
    F->Info = It->second;
  }
  return *F->Info;
}

std::string TextArg(const char* Text, int Count) {
  if (!Text) return {};
  const size_t N = Count < 0 ? std::strlen(Text) : size_t(Count);
  return ValidUtf8(std::string_view(Text, N));
}

// Right edge of every character (cumulative, rounded once per character so sums stay exact), with the
// DC's character extra added.
std::vector<int> CharExtents(DCObject* D, FontInfo& F, const std::string& S) {
  std::vector<int> R;
  if (S.empty()) return R;
  const int Extra = D->State.CharExtra;
  auto Add = [&](int Right) { R.push_back(int(std::lround(Right * F.ScaleX / PANGO_SCALE)) + Extra * int(R.size() + 1)); };
  if (F.FromAdvances(S)) {
    // One byte per character, each where shaping would place it: after the advances before it.
    std::vector<int> Right(S.size());
    F.Plain().RightEdges(S, Right.data());
    R.reserve(S.size());
    for (int X : Right) Add(X);
  } else {
    const size_t Chars = CharStarts(S).size() - 1;
    R.reserve(Chars);
    pango_layout_set_text(F.Layout, S.data(), int(S.size()));
    PangoLayoutIter* It = pango_layout_get_iter(F.Layout);
    do {
      PangoRectangle Char;
      pango_layout_iter_get_char_extents(It, &Char);
      if (R.size() < Chars) Add(Char.x + Char.width);
    } while (pango_layout_iter_next_char(It));
    pango_layout_iter_free(It);
    while (R.size() < Chars) R.push_back(R.empty() ? 0 : R.back());
  }
  // Keep the extents non-decreasing (combining marks, shaping).
  for (size_t I = 1; I < R.size(); ++I) R[I] = std::max(R[I], R[I - 1]);
  return R;
}

int TextWidth(DCObject* D, FontInfo& F, const std::string& S) {
  if (S.empty()) return 0;
  const int Chars = int(CharStarts(S).size()) - 1;
  return int(std::lround(F.RawWidth(S) * F.ScaleX / PANGO_SCALE)) + D->State.CharExtra * Chars;
}

cairo_surface_t* WrapSurface(TSurface& S) {
  return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(S.Bits()), CAIRO_FORMAT_RGB24,
                                             S.Width(), S.Height(), S.Stride() * 4);
}

void SetColor(cairo_t* Cr, DWORD Pixel) {
  cairo_set_source_rgb(Cr, ((Pixel >> 16) & 0xFF) / 255.0, ((Pixel >> 8) & 0xFF) / 255.0, (Pixel & 0xFF) / 255.0);
}

}  // namespace

void SetMeasureFromAdvances(bool On) { MeasureFromAdvances = On; }
void SetDrawFromAdvances(bool On) { DrawFromAdvances = On; }

BOOL GetTextMetrics(HDC DC, TEXTMETRIC* Metric) {
  DCObject* D = FindDC(DC);
  if (!D || !Metric) return FALSE;
  *Metric = InfoOf(CurrentFont(D)).Metric;
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC DC, const char* Text, int Count, TSize* Size) {
  DCObject* D = FindDC(DC);
  if (!D || !Size || Count < 0 || (!Text && Count > 0)) return FALSE;
  FontInfo& F = InfoOf(CurrentFont(D));
  *Size = {TextWidth(D, F, TextArg(Text, Count)), F.Metric.tmHeight};
  return TRUE;
}

BOOL GetTextExtentPoint(HDC DC, const char* Text, int Count, TSize* Size) {
  return GetTextExtentPoint32(DC, Text, Count, Size);
}

BOOL GetTextExtentExPoint(HDC DC, const char* Text, int Count, int MaxExtent, int* Fit, int* Dx, TSize* Size) {
  DCObject* D = FindDC(DC);
  if (!D || Count < 0 || (!Text && Count > 0)) return FALSE;
  FontInfo& F = InfoOf(CurrentFont(D));
  const std::string S = TextArg(Text, Count);
  const std::vector<int> Ext = CharExtents(D, F, S);
  if (Fit) {
    int N = 0;
    while (N < int(Ext.size()) && Ext[size_t(N)] <= MaxExtent) ++N;
    *Fit = N;
  }
  if (Dx) std::copy(Ext.begin(), Ext.end(), Dx);
  if (Size) *Size = {Ext.empty() ? 0 : Ext.back(), F.Metric.tmHeight};
  return TRUE;
}

BOOL GetCharWidth32(HDC DC, UINT First, UINT Last, int* Widths) {
  DCObject* D = FindDC(DC);
  if (!D || !Widths || Last < First || Last - First > 0x10000) return FALSE;
  FontInfo& F = InfoOf(CurrentFont(D));
  for (UINT C = First; C <= Last; ++C) {
    char Buf[8] = {};
    const int N = g_unichar_validate(gunichar(C)) ? g_unichar_to_utf8(gunichar(C), Buf) : 0;
    Widths[C - First] = N ? int(std::lround(F.RawWidth(std::string(Buf, size_t(N))) * F.ScaleX / PANGO_SCALE)) : 0;
  }
  return TRUE;
}

BOOL GetCharWidth(HDC DC, UINT First, UINT Last, int* Widths) { return GetCharWidth32(DC, First, Last, Widths); }

int GetTextFace(HDC DC, int Count, char* Face) {
  DCObject* D = FindDC(DC);
  if (!D) return 0;
  const char* Name = CurrentFont(D)->Log.lfFaceName;
  const int Len = int(std::strlen(Name));
  if (!Face) return Len + 1;
  if (Count <= 0) return 0;
  const int N = std::min(Len, Count - 1);
  std::memcpy(Face, Name, size_t(N));
  Face[N] = 0;
  return N;
}

BOOL TextOut(HDC DC, int X, int Y, const char* Text, int Count) {
  if (Count < 0) return FALSE;
  return ExtTextOut(DC, X, Y, 0, nullptr, Text, UINT(Count), nullptr);
}

BOOL ExtTextOut(HDC DC, int X, int Y, UINT Options, const TRect* Rect, const char* Text, UINT Count, const int* Dx) {
  DCObject* D = FindDC(DC);
  if (!D || (!Text && Count > 0) || Count > (1u << 24)) return FALSE;
  const std::string S = TextArg(Text, int(Count));
  FontInfo& F = InfoOf(CurrentFont(D));
  const TEXTMETRIC& T = F.Metric;
  const std::vector<size_t> Starts = CharStarts(S);
  const size_t Chars = Starts.size() - 1;

  // Pen position of each character, from the Dx array or from the font.
  // Natural text is shaped once, measured and drawn from the same layout.
  const bool Natural = !Dx && D->State.CharExtra == 0;
  std::vector<int> Left(Chars + 1, 0);
  if (Dx) {
    for (size_t I = 0; I < Chars; ++I) Left[I + 1] = Left[I] + Dx[I];
  } else if (!Natural && Chars) {
    const std::vector<int> Ext = CharExtents(D, F, S);
    for (size_t I = 0; I < Chars; ++I) Left[I + 1] = Ext[I];
  }
  // Natural plain text is drawn from the font's glyphs as shaping would place them, at the sum of their
  // advances; other natural text is shaped here, and the layout shaped is the one drawn below.
  struct GlyphsDeleter {
    void operator()(PangoGlyphString* G) const { pango_glyph_string_free(G); }
  };
  std::unique_ptr<PangoGlyphString, GlyphsDeleter> Glyphs;
  PangoFont* GlyphFont = nullptr;
  if (Natural && DrawFromAdvances && Chars && F.FromAdvances(S)) {
    Glyphs.reset(pango_glyph_string_new());
    GlyphFont = F.PlainGlyphs(S, Glyphs.get());
  }
  int Raw = 0;
  if (GlyphFont) {
    for (int I = 0; I < Glyphs->num_glyphs; ++I) Raw += Glyphs->glyphs[I].geometry.width;
  } else if (Natural) {
    Raw = F.ShapedWidth(S);
  }
  const int Width = Natural ? int(std::lround(Raw * F.ScaleX / PANGO_SCALE)) : Left[Chars];

  const UINT Align = D->State.TextAlign;
  TPoint Ref{X, Y};
  if (Align & TA_UPDATECP) Ref = D->State.CurrentPos;
  // Offsets of the cell's top-left corner from the reference point, along the text's own axes.
  double Ox = 0, Oy = 0;
  switch (Align & TA_CENTER) {
    case TA_CENTER: Ox = -(Width / 2); break;
    case TA_RIGHT: Ox = -Width; break;
    default: break;
  }
  switch (Align & TA_BASELINE) {
    case TA_BASELINE: Oy = -T.tmAscent; break;
    case TA_BOTTOM: Oy = -T.tmHeight; break;
    default: break;
  }
  if (Align & TA_UPDATECP) {
    if ((Align & TA_CENTER) == TA_LEFT) D->State.CurrentPos.X = Ref.X + Width;
    if ((Align & TA_CENTER) == TA_RIGHT) D->State.CurrentPos.X = Ref.X - Width;
  }
  if (!D->Surface) return TRUE;

  TRegionData Clip = D->EffectiveClip();
  if (Rect && (Options & ETO_OPAQUE)) {
    BrushSampler Bk;
    Bk.Type = BrushSampler::Kind::Solid;
    Bk.Solid = D->IsMono() ? MonoPixel(ColorToPixel(D->State.BkColor)) : ColorToPixel(D->State.BkColor);
    FillRegionWith(D, TRegionData(D->ToSurface(*Rect)), Bk, R2_COPYPEN);
  }
  if (Rect && (Options & ETO_CLIPPED)) Clip = Clip.Intersect(D->ToSurface(*Rect));
  if (Clip.IsEmpty() || Chars == 0) return TRUE;

  const TPoint S0 = D->ToSurface(Ref);
  const double Cs = std::cos(F.Angle), Sn = std::sin(F.Angle);
  // Text space (x right along the text, y down) to surface: rotation counter-clockwise by the angle.
  auto ToSurf = [&](double Tx, double Ty) {
    return std::pair{S0.X + Tx * Cs + Ty * Sn, S0.Y - Tx * Sn + Ty * Cs};
  };
  const double Pad = T.tmHeight;  // glyphs may reach beyond the cell (italics, accents)
  double MinX = 1e9, MinY = 1e9, MaxX = -1e9, MaxY = -1e9;
  std::vector<TPoint> Cell;
  for (auto [Cx, Cy] : {std::pair{Ox, Oy}, {Ox + Width, Oy}, {Ox + Width, Oy + T.tmHeight}, {Ox, Oy + T.tmHeight}}) {
    auto [Sx, Sy] = ToSurf(Cx, Cy);
    Cell.push_back({int(std::lround(Sx)), int(std::lround(Sy))});
    MinX = std::min(MinX, Sx), MinY = std::min(MinY, Sy), MaxX = std::max(MaxX, Sx), MaxY = std::max(MaxY, Sy);
  }
  const TRect Box{int(std::floor(MinX - Pad)), int(std::floor(MinY - Pad)), int(std::ceil(MaxX + Pad)),
                  int(std::ceil(MaxY + Pad))};
  Clip = Clip.Intersect(Box);
  if (Clip.IsEmpty()) return TRUE;

  if (D->State.BkMode == OPAQUE && !(Rect && (Options & ETO_OPAQUE))) {
    BrushSampler Bk;
    Bk.Type = BrushSampler::Kind::Solid;
    Bk.Solid = D->IsMono() ? MonoPixel(ColorToPixel(D->State.BkColor)) : ColorToPixel(D->State.BkColor);
    const TRegionData Area = F.Angle == 0 ? TRegionData(TRect{Cell[0].X, Cell[0].Y, Cell[2].X, Cell[2].Y})
                                          : TRegionData::Polygon(Cell.data(), 4, ALTERNATE);
    FillRegionWith(D, Area.Intersect(Clip), Bk, R2_COPYPEN);
  }

  TSurface& Surf = *D->Surface;
  cairo_surface_t* CS = WrapSurface(Surf);
  cairo_t* Cr = cairo_create(CS);
  for (const TRect& R : Clip.Rects()) cairo_rectangle(Cr, R.Left, R.Top, R.Width(), R.Height());
  cairo_clip(Cr);
  const DWORD Ink = ColorToPixel(D->State.TextColor);
  SetColor(Cr, D->IsMono() ? MonoPixel(Ink) : Ink);
  cairo_translate(Cr, S0.X, S0.Y);
  cairo_rotate(Cr, -F.Angle);
  cairo_translate(Cr, Ox, Oy);
  cairo_scale(Cr, F.ScaleX, 1);
  if (GlyphFont) {
    cairo_move_to(Cr, 0, T.tmAscent);
    pango_cairo_show_glyph_string(Cr, GlyphFont, Glyphs.get());
  } else if (Natural) {
    cairo_move_to(Cr, 0, T.tmAscent);
    pango_cairo_show_layout_line(Cr, pango_layout_get_line_readonly(F.Layout, 0));
  } else {
    for (size_t I = 0; I < Chars; ++I) {
      pango_layout_set_text(F.Layout, S.data() + Starts[I], int(Starts[I + 1] - Starts[I]));
      cairo_move_to(Cr, Left[I] / F.ScaleX, T.tmAscent);
      pango_cairo_show_layout_line(Cr, pango_layout_get_line_readonly(F.Layout, 0));
    }
  }
  cairo_identity_matrix(Cr);
  if (F.Underline || F.StrikeOut) {
    cairo_set_antialias(Cr, CAIRO_ANTIALIAS_NONE);
    cairo_translate(Cr, S0.X, S0.Y);
    cairo_rotate(Cr, -F.Angle);
    cairo_translate(Cr, Ox, Oy);
    if (F.Underline)
      cairo_rectangle(Cr, 0, T.tmAscent + F.UnderlineOffset, Width, F.UnderlineThickness);
    if (F.StrikeOut)
      cairo_rectangle(Cr, 0, T.tmAscent - F.StrikeOffset, Width, F.UnderlineThickness);
    cairo_fill(Cr);
  }
  cairo_destroy(Cr);
  cairo_surface_flush(CS);
  cairo_surface_destroy(CS);

  // Monochrome targets only hold black and white. (Cairo may set the unused top byte elsewhere; every
  // reader of pixels ignores it.)
  const TRect Touched = Clip.Box();
  if (D->IsMono())
    for (int Y0 = Touched.Top; Y0 < Touched.Bottom; ++Y0) {
      DWORD* Row = Surf.Row(Y0);
      for (int X0 = Touched.Left; X0 < Touched.Right; ++X0) Row[X0] = MonoPixel(Row[X0]);
    }
  Surf.AddDamage(Touched);
  return TRUE;
}

DWORD FontTypeOf(std::string_view FontFormat, bool Scalable, bool Outline) {
  const bool OutlineFormat = FontFormat == "TrueType" || FontFormat == "CFF";
  return Scalable && Outline && OutlineFormat ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
}

int EnumFonts(HDC DC, const char* Face, FONTENUMPROC Proc, LPARAM Data) { return EnumFontFamilies(DC, Face, Proc, Data); }

int EnumFontFamilies(HDC DC, const char* Family, FONTENUMPROC Proc, LPARAM Data) {
  if (!Proc) return 0;
  (void)DC;
  std::vector<std::string> Names;
  if (Family && *Family) {
    if (!P().Families.count(Pango::Lower(Family))) return 1;
    Names.push_back(Family);
  } else {
    Names = P().FamilyNames;
  }
  int Result = 1;
  for (const auto& Name : Names) {
    LOGFONT L;
    L.lfHeight = -11;
    std::strncpy(L.lfFaceName, Name.c_str(), LF_FACESIZE - 1);
    auto Info = BuildFont(L);
    L.lfHeight = Info->Metric.tmHeight;
    L.lfPitchAndFamily = BYTE((Info->Metric.tmPitchAndFamily & TMPF_FIXED_PITCH ? VARIABLE_PITCH : FIXED_PITCH) |
                              (Info->Metric.tmPitchAndFamily & 0xF0));
    L.lfCharSet = ANSI_CHARSET;
    const DWORD Type = P().OutlineFamilies.count(Pango::Lower(Name)) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
    Result = Proc(&L, &Info->Metric, Type, Data);
    if (Result == 0) break;
  }
  return Result;
}
