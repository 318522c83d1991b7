#pragma once
// Little- and big-endian integers in byte buffers, for the readers and writers of file formats.

#include <cstdint>
#include <vector>

namespace zv::detail {

inline std::uint16_t GetLE16(const std::uint8_t* P) noexcept { return std::uint16_t(P[0] | (P[1] << 8)); }
inline std::uint32_t GetLE32(const std::uint8_t* P) noexcept {
  return std::uint32_t(P[0]) | (std::uint32_t(P[1]) << 8) | (std::uint32_t(P[2]) << 16) | (std::uint32_t(P[3]) << 24);
}
inline std::uint64_t GetLE64(const std::uint8_t* P) noexcept {
  return std::uint64_t(GetLE32(P)) | (std::uint64_t(GetLE32(P + 4)) << 32);
}
inline std::uint32_t GetBE32(const std::uint8_t* P) noexcept {
  return (std::uint32_t(P[0]) << 24) | (std::uint32_t(P[1]) << 16) | (std::uint32_t(P[2]) << 8) | std::uint32_t(P[3]);
}

inline void PutLE16(std::uint8_t* P, std::uint32_t V) noexcept {
  P[0] = std::uint8_t(V);
  P[1] = std::uint8_t(V >> 8);
}
inline void PutLE32(std::uint8_t* P, std::uint32_t V) noexcept {
  PutLE16(P, V);
  PutLE16(P + 2, V >> 16);
}

inline void AppendLE16(std::vector<std::uint8_t>& Out, std::uint32_t V) {
  Out.push_back(std::uint8_t(V));
  Out.push_back(std::uint8_t(V >> 8));
}
inline void AppendLE32(std::vector<std::uint8_t>& Out, std::uint32_t V) {
  AppendLE16(Out, V);
  AppendLE16(Out, V >> 16);
}
inline void AppendLE64(std::vector<std::uint8_t>& Out, std::uint64_t V) {
  AppendLE32(Out, std::uint32_t(V));
  AppendLE32(Out, std::uint32_t(V >> 32));
}

}  // namespace zv::detail
