#include "platform/db/paradox/CodePage.h"

namespace zv::detail {

namespace {

struct TKnownPage {
  int Number;
  const uint16_t* High;
};

const TKnownPage KnownPages[] = {
    {437, CodePage437High},   {850, CodePage850High},   {852, CodePage852High},   {865, CodePage865High},
    {866, CodePage866High},   {1250, CodePage1250High}, {1251, CodePage1251High}, {1252, CodePage1252High},
    {1253, CodePage1253High}, {1254, CodePage1254High}, {1257, CodePage1257High},
};

const uint16_t* FindPage(int Number) {
  for (const TKnownPage& Page : KnownPages)
    if (Page.Number == Number) return Page.High;
  return nullptr;
}

void AppendUtf8(std::string& Out, uint32_t C) {
  if (C < 0x80) {
    Out += char(C);
  } else if (C < 0x800) {
    Out += char(0xC0 | (C >> 6));
    Out += char(0x80 | (C & 0x3F));
  } else {
    Out += char(0xE0 | (C >> 12));
    Out += char(0x80 | ((C >> 6) & 0x3F));
    Out += char(0x80 | (C & 0x3F));
  }
}

// Reads one code point at Text[Pos], advancing Pos; a malformed sequence yields U+FFFD and skips one byte.
uint32_t NextCodePoint(std::string_view Text, size_t& Pos) {
  auto Byte = [&](size_t I) { return uint8_t(Text[I]); };
  uint8_t B0 = Byte(Pos);
  if (B0 < 0x80) {
    ++Pos;
    return B0;
  }
  int Length = B0 >= 0xF0 && B0 <= 0xF4 ? 4 : B0 >= 0xE0 ? 3 : B0 >= 0xC2 && B0 <= 0xDF ? 2 : 0;
  if (Length == 0 || Pos + Length > Text.size()) {
    ++Pos;
    return 0xFFFD;
  }
  uint32_t C = B0 & (0x7F >> Length);
  for (int I = 1; I < Length; ++I) {
    uint8_t B = Byte(Pos + I);
    if ((B & 0xC0) != 0x80) {
      ++Pos;
      return 0xFFFD;
    }
    C = (C << 6) | (B & 0x3F);
  }
  bool Overlong = (Length == 3 && C < 0x800) || (Length == 4 && C < 0x10000);
  if (Overlong || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) {
    ++Pos;
    return 0xFFFD;
  }
  Pos += Length;
  return C;
}

}  // namespace

TCodePage::TCodePage(int Number) : FNumber(Number) {
  FHigh = FindPage(Number);
  FEffective = FHigh ? Number : 1252;
  if (!FHigh) FHigh = CodePage1252High;
}

bool TCodePage::IsKnown(int Number) noexcept { return FindPage(Number) != nullptr; }

std::string TCodePage::ToUtf8(const uint8_t* Bytes, size_t Count) const {
  std::string Out;
  Out.reserve(Count);
  for (size_t I = 0; I < Count; ++I) {
    uint8_t B = Bytes[I];
    if (B < 0x80)
      Out += char(B);
    else
      AppendUtf8(Out, FHigh[B - 0x80]);
  }
  return Out;
}

uint8_t TCodePage::Encode(uint32_t CodePoint) const noexcept {
  if (CodePoint < 0x80) return uint8_t(CodePoint);
  for (int I = 0; I < 128; ++I)
    if (FHigh[I] == CodePoint) return uint8_t(0x80 + I);
  return '?';
}

size_t TCodePage::FromUtf8(std::string_view Text, uint8_t* Out, size_t Capacity) const {
  size_t Written = 0, Pos = 0;
  while (Pos < Text.size() && Written < Capacity) {
    uint32_t C = NextCodePoint(Text, Pos);
    if (C == 0) break;  // the field ends at a NUL anyway
    Out[Written++] = Encode(C);
  }
  return Written;
}

std::string TCodePage::FromUtf8(std::string_view Text) const {
  std::string Out;
  Out.reserve(Text.size());
  size_t Pos = 0;
  while (Pos < Text.size()) Out += char(Encode(NextCodePoint(Text, Pos)));
  return Out;
}

}  // namespace zv::detail
