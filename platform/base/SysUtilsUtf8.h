#pragma once
// UTF-8 decoding and case mapping shared by the string, formatting and date code.

#include <cstddef>
#include <string>
#include <string_view>

namespace zv::detail {

// A malformed byte B decodes as kMalformedBase + B: above every code point, so it sorts last, stays
// distinct and encodes back to the same byte.
constexpr char32_t kMalformedBase = 0x110000;

// Decodes the character at byte I and advances I past it (by one byte for a malformed sequence).
char32_t DecodeUtf8(std::string_view S, std::size_t& I);
void AppendUtf8(std::string& Out, char32_t Cp);
char32_t FoldCase(char32_t Cp);  // simple case folding
char32_t ToUpper(char32_t Cp);
char32_t ToLower(char32_t Cp);

}  // namespace zv::detail
