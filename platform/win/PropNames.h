// Property names resolved once, for window procedures that look one property up on every message.
#pragma once

#include <cstdint>

#include "platform/win/Types.h"

namespace zv::win {
// The number of a property name (the same for every spelling that GetProp takes as equal): the look-up by
// number compares numbers, not strings, and answers what GetProp of the name answers.
using TPropName = std::uint32_t;
TPropName PropName(LPCSTR Name);
HANDLE GetProp(HWND Wnd, TPropName Name);
}  // namespace zv::win
