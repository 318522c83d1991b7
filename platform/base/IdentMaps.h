#pragma once
// Names for integer values of a type, so form definitions can write clWindow instead of a number.
// Each type registers a pair of conversions under its type name ("TColor", "TCursor"); the property
// tables name the type of an integer property that has such names.

#include <span>
#include <string>
#include <string_view>

struct TIdentMapEntry {
  int Value;
  const char* Name;
};

// Case-insensitive search of a map; false when the name or value is not in it.
bool IdentToInt(std::string_view Ident, int& Int, std::span<const TIdentMapEntry> Map);
bool IntToIdent(int Int, std::string& Ident, std::span<const TIdentMapEntry> Map);

using TIdentToInt = bool (*)(std::string_view Ident, int& Int);
using TIntToIdent = bool (*)(int Int, std::string& Ident);

// Registering a type name again replaces its conversions.
void RegisterIntegerConsts(std::string_view TypeName, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn);
void UnRegisterIntegerConsts(std::string_view TypeName);
// nullptr when the type has no names.
TIdentToInt FindIdentToInt(std::string_view TypeName);
TIntToIdent FindIntToIdent(std::string_view TypeName);
