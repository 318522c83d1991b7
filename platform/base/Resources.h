#pragma once
// Resources embedded in the program: named blobs of bytes with a type, found by name at run time.
//
// The build embeds every file under resources/ (cmake/EmbedResources.cmake): the name is the file name
// without its extension in upper case, the type the extension in upper case, so
// resources/bitmaps/ZVTREEDRAGCOPY.bmp is found as FindResource("ZVTREEDRAGCOPY", "BMP"); form
// definitions (.dfm) have the type "RCDATA", where the form reader looks for them. The generated
// tables register themselves through a static TResourceRegistrar; the CMake function builds them into an
// OBJECT library, whose objects the linker always keeps, so nothing has to reference them by name.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct TResourceEntry {
  const char* Name;  // upper case
  const char* Type;  // upper case
  const unsigned char* Data;
  std::size_t Size;
};

// Adds a table; the entries are kept by pointer and must live as long as the program. When a name and
// type are registered twice, the first stays.
void RegisterResources(const TResourceEntry* Entries, std::size_t Count);

struct TResourceRegistrar {
  TResourceRegistrar(const TResourceEntry* Entries, std::size_t Count) { RegisterResources(Entries, Count); }
};

using TResourceBytes = std::span<const std::uint8_t>;

// The bytes of the resource; name and type are matched without regard to case.
std::optional<TResourceBytes> FindResource(std::string_view Name, std::string_view Type);
