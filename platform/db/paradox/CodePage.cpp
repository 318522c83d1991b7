/*
 * Converts text between a table's single-byte code page and UTF-8, using a table of 128 code
 * points for bytes 0x80 and up; bytes below 0x80 stay as they are. A page number with no table
 * uses the 1252 table, while Number() still reports the number asked for. Decoding copies a
 * leading ASCII run whole. Encoding maps each code point back to a byte by searching the table.
 */
#include "platform/db/paradox/CodePage.h"

#include <cstring>

#include "platform/base/SysUtilsUtf8.h"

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

}  // namespace

TCodePage::TCodePage(int Number) : FNumber(Number) {
  FHigh = FindPage(Number);
  // The effective number and FHigh always agree, so EffectiveNumber() names the table actually
  // used.
  FEffective = FHigh ? Number : 1252;
  if (!FHigh) FHigh = CodePage1252High;
}

bool TCodePage::IsKnown(int Number) noexcept { return FindPage(Number) != nullptr; }

std::string TCodePage::ToUtf8(const uint8_t* Bytes, size_t Count) const {
  std::string Out;
  ToUtf8(Bytes, Count, Out);
  return Out;
}

void TCodePage::ToUtf8(const uint8_t* Bytes, size_t Count, std::string& Out) const {
  // Most text is plain ASCII, the same bytes in UTF-8: copied whole up to the first byte that is not,
  // looked for eight bytes at a time.
  size_t Plain = 0;
  // Any set top bit in the 8-byte word means one of its bytes is 0x80 or above. The byte loop
  // after it finds which one, and also covers a tail shorter than eight bytes.
  for (uint64_t Word; Plain + 8 <= Count; Plain += 8) {
    std::memcpy(&Word, Bytes + Plain, 8);
    if (Word & 0x8080808080808080u) break;
  }
  while (Plain < Count && Bytes[Plain] < 0x80) ++Plain;
  Out.assign(reinterpret_cast<const char*>(Bytes), Plain);
  if (Plain == Count) return;
  // Reserves enough for each remaining byte to grow to three UTF-8 bytes, the most a 16-bit code
  // point takes.
  Out.reserve(Count + (Count - Plain) * 2);
  for (size_t I = Plain; I < Count; ++I) {
    uint8_t B = Bytes[I];
    if (B < 0x80)
      Out += char(B);
    else
      AppendUtf8(Out, FHigh[B - 0x80]);
  }
}

uint8_t TCodePage::Encode(uint32_t CodePoint) const noexcept {
  if (CodePoint < 0x80) return uint8_t(CodePoint);
  // A linear search over the 128 entries. If a code point appears twice, the lower byte is used.
  for (int I = 0; I < 128; ++I)
    if (FHigh[I] == CodePoint) return uint8_t(0x80 + I);
  return '?';
}

size_t TCodePage::FromUtf8(std::string_view Text, uint8_t* Out, size_t Capacity) const {
  size_t Written = 0, Pos = 0;
  // Writes one byte per code point and stops at Capacity, so the cut always falls between
  // characters.
  while (Pos < Text.size() && Written < Capacity) {
    const char32_t C = DecodeUtf8(Text, Pos);
    if (C == 0) break;  // the field ends at a NUL anyway
    Out[Written++] = Encode(C);
  }
  return Written;
}

std::string TCodePage::FromUtf8(std::string_view Text) const {
  std::string Out;
  Out.reserve(Text.size());
  size_t Pos = 0;
  while (Pos < Text.size()) Out += char(Encode(DecodeUtf8(Text, Pos)));
  return Out;
}

}  // namespace zv::detail
