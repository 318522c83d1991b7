// Fonts, pens and brushes, and the names of colours and character sets.

#include <cstring>

#include "platform/base/IdentMaps.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/Graphics.h"

namespace {

constexpr TIdentMapEntry Colors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    // Other names of colours above: read, never written.
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

constexpr TIdentMapEntry Charsets[] = {
    {0, "ANSI_CHARSET"},       {1, "DEFAULT_CHARSET"},     {2, "SYMBOL_CHARSET"},     {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},   {130, "JOHAB_CHARSET"},    {134, "GB2312_CHARSET"},
    {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},  {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},   {178, "ARABIC_CHARSET"},    {186, "BALTIC_CHARSET"},   {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};

bool ColorNameToInt(std::string_view Ident, int& Int) { return IdentToColor(Ident, Int); }
bool IntToColorName(int Int, std::string& Ident) { return ColorToIdent(Int, Ident); }
bool CharsetNameToInt(std::string_view Ident, int& Int) { return IdentToCharset(Ident, Int); }
bool IntToCharsetName(int Int, std::string& Ident) { return CharsetToIdent(Int, Ident); }

// Form text names these types; registered with the objects that publish them.
[[maybe_unused]] const bool IdentsRegistered = [] {
  RegisterIntegerConsts("TColor", ColorNameToInt, IntToColorName);
  RegisterIntegerConsts("TFontCharset", CharsetNameToInt, IntToCharsetName);
  return true;
}();

// Replaces *Handle with nothing, tells the users (a canvas deselects it), then deletes the old one.
template <class H>
void DropHandle(H& Handle, const std::function<void()>& Tell) {
  H Old = Handle;
  Handle = nullptr;
  Tell();
  if (Old) DeleteObject(Old);
}

}  // namespace

bool ColorToIdent(int Color, std::string& Ident) { return IntToIdent(Color, Ident, Colors); }
bool IdentToColor(std::string_view Ident, int& Color) { return IdentToInt(Ident, Color, Colors); }

std::string ColorToString(TColor Color) {
  std::string Name;
  if (ColorToIdent(Color, Name)) return Name;
  Name = '$';
  Name += IntToHex(std::uint32_t(Color), 8);
  return Name;
}

TColor StringToColor(std::string_view S) {
  int Color = 0;
  if (IdentToColor(S, Color)) return Color;
  return StrToInt(S);
}

bool CharsetToIdent(int Charset, std::string& Ident) { return IntToIdent(Charset, Ident, Charsets); }
bool IdentToCharset(std::string_view Ident, int& Charset) { return IdentToInt(Ident, Charset, Charsets); }

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// ---- TFont ----

TFont::~TFont() {
  if (FHandle) DeleteObject(FHandle);
}

void TFont::Publish(TPropertyList& L) {
  L.Property("Charset", &TFont::Charset, &TFont::SetCharset).Idents("TFontCharset");
  L.Property("Color", &TFont::Color, &TFont::SetColor).Idents("TColor");
  L.Property("Height", &TFont::Height, &TFont::SetHeight);
  L.Property("Name", &TFont::Name, &TFont::SetName);
  L.Property("Pitch", &TFont::Pitch, &TFont::SetPitch, fpDefault);
  L.Property("Size", &TFont::Size, &TFont::SetSize).Stored(false);
  L.Property("Style", &TFont::Style, &TFont::SetStyle);
}

void TFont::HandleChanged() {
  DropHandle(FHandle, [this] { Changed(); });
}

void TFont::Assign(TPersistent* Source) {
  auto* Font = dynamic_cast<TFont*>(Source);
  if (!Font) {
    inherited::Assign(Source);
    return;
  }
  if (Font == this) return;
  FName = Font->FName;
  FHeight = Font->FPixelsPerInch == FPixelsPerInch ? Font->FHeight : -MulDiv(Font->Size(), FPixelsPerInch, 72);
  FStyle = Font->FStyle;
  FColor = Font->FColor;
  FCharset = Font->FCharset;
  FPitch = Font->FPitch;
  HandleChanged();
}

HFONT TFont::Handle() {
  if (!FHandle) {
    LOGFONT L;
    L.lfHeight = FHeight;
    L.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    L.lfItalic = FStyle.Contains(fsItalic);
    L.lfUnderline = FStyle.Contains(fsUnderline);
    L.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    L.lfCharSet = FCharset;
    L.lfOutPrecision = OUT_DEFAULT_PRECIS;
    L.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    L.lfQuality = DEFAULT_QUALITY;
    L.lfPitchAndFamily = FPitch == fpVariable ? VARIABLE_PITCH : FPitch == fpFixed ? FIXED_PITCH : DEFAULT_PITCH;
    const std::string Face = Utf8TruncateBytes(FName, LF_FACESIZE - 1);
    std::memcpy(L.lfFaceName, Face.data(), Face.size());
    FHandle = CreateFontIndirect(&L);
  }
  return FHandle;
}

void TFont::SetHandle(HFONT Value) {
  if (Value == FHandle) return;
  LOGFONT L;
  if (Value && GetObject(Value, sizeof(L), &L) == int(sizeof(L))) {
    FHeight = L.lfHeight;
    FStyle = {};
    if (L.lfWeight >= FW_BOLD) FStyle.Include(fsBold);
    if (L.lfItalic) FStyle.Include(fsItalic);
    if (L.lfUnderline) FStyle.Include(fsUnderline);
    if (L.lfStrikeOut) FStyle.Include(fsStrikeOut);
    FCharset = L.lfCharSet;
    const int Pitch = L.lfPitchAndFamily & 0x0F;
    FPitch = Pitch == VARIABLE_PITCH ? fpVariable : Pitch == FIXED_PITCH ? fpFixed : fpDefault;
    FName.assign(L.lfFaceName, strnlen(L.lfFaceName, LF_FACESIZE));
  }
  HFONT Old = FHandle;
  FHandle = Value;
  Changed();
  if (Old) DeleteObject(Old);
}

void TFont::SetName(const std::string& Value) {
  if (Value.empty() || Value == FName) return;
  FName = Value;
  HandleChanged();
}

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  HandleChanged();
}

int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  HandleChanged();
}

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (Value == FCharset) return;
  FCharset = Value;
  HandleChanged();
}

void TFont::SetPitch(TFontPitch Value) {
  if (Value == FPitch) return;
  FPitch = Value;
  HandleChanged();
}

// ---- TPen ----

int PenModeToRop2(TPenMode Mode) {
  static constexpr int Rops[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                 R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                 R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                 R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  return unsigned(Mode) < std::size(Rops) ? Rops[Mode] : R2_COPYPEN;
}

TPen::~TPen() {
  if (FHandle) DeleteObject(FHandle);
}

void TPen::Publish(TPropertyList& L) {
  L.Property("Color", &TPen::Color, &TPen::SetColor, clBlack).Idents("TColor");
  L.Property("Mode", &TPen::Mode, &TPen::SetMode, pmCopy);
  L.Property("Style", &TPen::Style, &TPen::SetStyle, psSolid);
  L.Property("Width", &TPen::Width, &TPen::SetWidth, 1);
}

void TPen::HandleChanged() {
  DropHandle(FHandle, [this] { Changed(); });
}

void TPen::Assign(TPersistent* Source) {
  auto* Pen = dynamic_cast<TPen*>(Source);
  if (!Pen) {
    inherited::Assign(Source);
    return;
  }
  if (Pen == this) return;
  FColor = Pen->FColor;
  FWidth = Pen->FWidth;
  FStyle = Pen->FStyle;
  FMode = Pen->FMode;
  HandleChanged();
}

HPEN TPen::Handle() {
  if (!FHandle) {
    static constexpr int Styles[] = {PS_SOLID,      PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT,
                                     PS_NULL,       PS_INSIDEFRAME};
    FHandle = CreatePen(Styles[FStyle], FWidth, ColorToRGB(FColor));
  }
  return FHandle;
}

void TPen::SetHandle(HPEN Value) {
  if (Value == FHandle) return;
  LOGPEN L;
  if (Value && GetObject(Value, sizeof(L), &L) == int(sizeof(L))) {
    FColor = TColor(L.lopnColor);
    FWidth = L.lopnWidth.X > 0 ? L.lopnWidth.X : 1;
    const UINT Style = L.lopnStyle & PS_STYLE_MASK;
    FStyle = Style <= PS_INSIDEFRAME ? TPenStyle(Style) : psSolid;
  }
  HPEN Old = FHandle;
  FHandle = Value;
  Changed();
  if (Old) DeleteObject(Old);
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  HandleChanged();
}

void TPen::SetWidth(int Value) {
  if (Value < 1 || Value == FWidth) return;
  FWidth = Value;
  HandleChanged();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  HandleChanged();
}

void TPen::SetMode(TPenMode Value) {
  if (Value == FMode) return;
  FMode = Value;
  Changed();
}

// ---- TBrush ----

TBrush::~TBrush() {
  if (FHandle) DeleteObject(FHandle);
}

void TBrush::Publish(TPropertyList& L) {
  L.Property("Color", &TBrush::Color, &TBrush::SetColor, clWhite).Idents("TColor");
  L.Property("Style", &TBrush::Style, &TBrush::SetStyle, bsSolid);
}

void TBrush::HandleChanged() {
  DropHandle(FHandle, [this] { Changed(); });
}

void TBrush::Assign(TPersistent* Source) {
  auto* Brush = dynamic_cast<TBrush*>(Source);
  if (!Brush) {
    inherited::Assign(Source);
    return;
  }
  if (Brush == this) return;
  FColor = Brush->FColor;
  FStyle = Brush->FStyle;
  FBitmap = Brush->FBitmap;
  HandleChanged();
}

HBRUSH TBrush::Handle() {
  if (!FHandle) {
    if (FBitmap && !FBitmap->Empty()) {
      FHandle = CreatePatternBrush(FBitmap->Handle());
    } else if (FStyle == bsSolid) {
      FHandle = CreateSolidBrush(ColorToRGB(FColor));
    } else if (FStyle == bsClear) {
      LOGBRUSH L;
      L.lbStyle = BS_NULL;
      FHandle = CreateBrushIndirect(&L);
    } else {
      FHandle = CreateHatchBrush(int(FStyle) - int(bsHorizontal) + HS_HORIZONTAL, ColorToRGB(FColor));
    }
  }
  return FHandle;
}

void TBrush::SetHandle(HBRUSH Value) {
  if (Value == FHandle) return;
  LOGBRUSH L;
  if (Value && GetObject(Value, sizeof(L), &L) == int(sizeof(L))) {
    FColor = TColor(L.lbColor);
    FBitmap = nullptr;
    if (L.lbStyle == BS_NULL)
      FStyle = bsClear;
    else if (L.lbStyle == BS_HATCHED && L.lbHatch <= HS_DIAGCROSS)
      FStyle = TBrushStyle(int(bsHorizontal) + int(L.lbHatch));
    else
      FStyle = bsSolid;
  }
  HBRUSH Old = FHandle;
  FHandle = Value;
  Changed();
  if (Old) DeleteObject(Old);
}

void TBrush::SetColor(TColor Value) {
  if (Value == FColor && FStyle != bsClear) return;
  FColor = Value;
  if (FStyle == bsClear) FStyle = bsSolid;
  HandleChanged();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  HandleChanged();
}

void TBrush::SetBitmap(TBitmap* Value) {
  if (Value == FBitmap) return;
  FBitmap = Value;
  HandleChanged();
}
