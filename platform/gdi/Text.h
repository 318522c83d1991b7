#pragma once
// Text through pango: output, measurement, metrics, DrawText and the font families. Strings are UTF-8;
// counts are in bytes (-1: up to the terminating NUL where the call allows it), while per-character
// arrays (Dx, fit counts) have one entry per character.
//
// The classic faces map onto the installed fonts through one table (MapFontFace); metrics are pango's at
// 96 dpi with hinting off, so they are the same on every machine with the same fonts.

#include <string>
#include <string_view>

#include "platform/gdi/DC.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"

struct TEXTMETRIC {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  LONG tmDigitizedAspectX = ScreenDpi;
  LONG tmDigitizedAspectY = ScreenDpi;
  char tmFirstChar = 0x20;
  char tmLastChar = char(0x7E);
  char tmDefaultChar = '?';
  char tmBreakChar = ' ';
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};
using TTextMetric = TEXTMETRIC;
using TEXTMETRICA = TEXTMETRIC;

// tmPitchAndFamily bits (TMPF_FIXED_PITCH set means a variable-pitch font).
enum : BYTE { TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04, TMPF_DEVICE = 0x08 };

// ExtTextOut options.
enum : UINT { ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004 };

// DrawText formats.
enum : UINT {
  DT_TOP = 0x00000000,
  DT_LEFT = 0x00000000,
  DT_CENTER = 0x00000001,
  DT_RIGHT = 0x00000002,
  DT_VCENTER = 0x00000004,
  DT_BOTTOM = 0x00000008,
  DT_WORDBREAK = 0x00000010,
  DT_SINGLELINE = 0x00000020,
  DT_EXPANDTABS = 0x00000040,
  DT_TABSTOP = 0x00000080,
  DT_NOCLIP = 0x00000100,
  DT_EXTERNALLEADING = 0x00000200,
  DT_CALCRECT = 0x00000400,
  DT_NOPREFIX = 0x00000800,
  DT_INTERNAL = 0x00001000,
  DT_EDITCONTROL = 0x00002000,
  DT_PATH_ELLIPSIS = 0x00004000,
  DT_END_ELLIPSIS = 0x00008000,
  DT_MODIFYSTRING = 0x00010000,
  DT_RTLREADING = 0x00020000,
  DT_WORD_ELLIPSIS = 0x00040000,
  DT_NOFULLWIDTHCHARBREAK = 0x00080000,
  DT_HIDEPREFIX = 0x00100000,
  DT_PREFIXONLY = 0x00200000,
};

enum : DWORD { RASTER_FONTTYPE = 1, DEVICE_FONTTYPE = 2, TRUETYPE_FONTTYPE = 4 };
using FONTENUMPROC = int (*)(const LOGFONT* Font, const TEXTMETRIC* Metric, DWORD FontType, LPARAM Data);

BOOL TextOut(HDC DC, int X, int Y, const char* Text, int Count);
// Dx: the advance of each character (one entry per character), or nullptr.
BOOL ExtTextOut(HDC DC, int X, int Y, UINT Options, const TRect* Rect, const char* Text, UINT Count, const int* Dx);
// Returns the height of the text (with DT_VCENTER/DT_BOTTOM the offset from Rect->Top to its bottom).
// DT_MODIFYSTRING writes the shortened text back into Text, which must have room for Count + 4 bytes.
int DrawText(HDC DC, const char* Text, int Count, TRect* Rect, UINT Format);
int DrawText(HDC DC, char* Text, int Count, TRect* Rect, UINT Format);
// DT_MODIFYSTRING replaces Text with the text as drawn.
int DrawText(HDC DC, std::string& Text, TRect* Rect, UINT Format);

BOOL GetTextExtentPoint32(HDC DC, const char* Text, int Count, TSize* Size);
BOOL GetTextExtentPoint(HDC DC, const char* Text, int Count, TSize* Size);
// Fit: how many characters fit in MaxExtent; Dx: the extent after each character.
BOOL GetTextExtentExPoint(HDC DC, const char* Text, int Count, int MaxExtent, int* Fit, int* Dx, TSize* Size);
BOOL GetTextMetrics(HDC DC, TEXTMETRIC* Metric);
// Printable ASCII that a font's shaping cannot move (no substitution, no kerned pair) is measured from
// the font's advances, which gives what shaping gives at a fraction of the cost. Off, every text is
// shaped: for tests that compare the two. On from the start.
void SetMeasureFromAdvances(bool On);
// Such text is also drawn from the font's glyphs without shaping, to the same pixels. Off, drawing
// shapes every text: for tests that compare the two. On from the start.
void SetDrawFromAdvances(bool On);
BOOL GetCharWidth(HDC DC, UINT First, UINT Last, int* Widths);
BOOL GetCharWidth32(HDC DC, UINT First, UINT Last, int* Widths);
int GetTextFace(HDC DC, int Count, char* Face);

// Every installed family once (Family nullptr or empty), or the faces of one family. Returns the last
// value Proc returned (enumeration stops at 0).
int EnumFontFamilies(HDC DC, const char* Family, FONTENUMPROC Proc, LPARAM Data);
int EnumFonts(HDC DC, const char* Face, FONTENUMPROC Proc, LPARAM Data);
// The font type a face reports as fontconfig describes it: TRUETYPE_FONTTYPE for a scalable outline face
// (TrueType or CFF), else RASTER_FONTTYPE.
DWORD FontTypeOf(std::string_view FontFormat, bool Scalable, bool Outline);
// The installed family a face name (and pitch/family hint for an empty name) draws with.
std::string MapFontFace(const char* Face, BYTE PitchAndFamily = 0);
