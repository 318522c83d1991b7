#pragma once
// Keyboard shortcuts of menu items and actions: a virtual key in the low byte plus modifier bits, and
// their display text ("Ctrl+S", "Shift+Del", "Alt+F4").

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/Controls.h"  // TShiftState

using TShortCut = std::uint16_t;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// 0 for a key that does not fit a byte.
TShortCut ShortCut(std::uint16_t Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, std::uint16_t& Key, TShiftState& Shift);
// Empty for 0 and for keys without a name.
std::string ShortCutToText(TShortCut ShortCut);
// Case-insensitive; modifiers "Shift+", "Ctrl+" (or "^"), "Alt+" in any order before the key name.
// 0 when the text names no key.
TShortCut TextToShortCut(std::string_view Text);
