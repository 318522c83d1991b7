#pragma once
// Conversion between a table's single-byte code page and UTF-8.
//
// Tables name their code page in the header (437, 850, 1252, 1251, ...). A code page we have no table
// for is read and written as 1252. Encoding never fails: a character the code page lacks, or a broken
// UTF-8 sequence, becomes '?', and text longer than the field is cut at a character boundary.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv::detail {

class TCodePage {
 public:
  explicit TCodePage(int Number);

  // The number asked for, and the one actually used (1252 when Number has no table).
  int Number() const noexcept { return FNumber; }
  int EffectiveNumber() const noexcept { return FEffective; }

  // Decodes Count bytes.
  std::string ToUtf8(const uint8_t* Bytes, size_t Count) const;
  // Decodes Count bytes into Out, replacing what it held (its capacity is kept).
  void ToUtf8(const uint8_t* Bytes, size_t Count, std::string& Out) const;
  // Encodes Text into at most Capacity bytes; returns the number written (the rest is untouched).
  size_t FromUtf8(std::string_view Text, uint8_t* Out, size_t Capacity) const;
  // Encodes all of Text (for memos).
  std::string FromUtf8(std::string_view Text) const;

  static bool IsKnown(int Number) noexcept;

 private:
  int FNumber;
  int FEffective;
  const uint16_t* FHigh;  // code points of bytes 0x80..0xFF
  uint8_t Encode(uint32_t CodePoint) const noexcept;
};

extern const uint16_t CodePage437High[128];
extern const uint16_t CodePage850High[128];
extern const uint16_t CodePage852High[128];
extern const uint16_t CodePage865High[128];
extern const uint16_t CodePage866High[128];
extern const uint16_t CodePage1250High[128];
extern const uint16_t CodePage1251High[128];
extern const uint16_t CodePage1252High[128];
extern const uint16_t CodePage1253High[128];
extern const uint16_t CodePage1254High[128];
extern const uint16_t CodePage1257High[128];

}  // namespace zv::detail
