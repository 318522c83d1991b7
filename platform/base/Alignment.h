#pragma once
// Horizontal alignment of text in fields, labels, panels and columns.

#include "platform/base/TypInfo.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
ZV_ENUM_NAMES(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")
