#pragma once
// The string table: texts by numeric id. Each unit registers its texts in its initialization
// (Modules.h); LoadStr looks them up.

#include <cstddef>
#include <string>

struct TResourceStringEntry {
  int Id;
  const char* Text;
};

// A later registration of an id replaces the earlier text.
void RegisterResourceString(int Id, std::string Text);
void RegisterResourceStrings(const TResourceStringEntry* Entries, std::size_t Count);
template <std::size_t N>
void RegisterResourceStrings(const TResourceStringEntry (&Entries)[N]) {
  RegisterResourceStrings(Entries, N);
}

// The text of Id; "" when no unit registered it.
std::string LoadStr(int Id);
