#pragma once
// Valid picture files of any size that take a few kilobytes: every pixel black (palette index 0), so a
// test can hand a reader the small file that declares a huge picture. PNG data is deflated as one run
// of zeros (a literal, then matches of 258 bytes at distance 1, in the fixed codes).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace blankpictures {

using TBytes = std::vector<std::uint8_t>;

inline void Put32BE(TBytes& Out, std::uint32_t V) {
  for (int K = 3; K >= 0; --K) Out.push_back(std::uint8_t(V >> (8 * K)));
}
inline void Put32LE(TBytes& Out, std::uint32_t V) {
  for (int K = 0; K < 4; ++K) Out.push_back(std::uint8_t(V >> (8 * K)));
}
// Byte by byte: GCC 12 warns falsely of an overflow where a short list is inserted into an empty vector.
inline void Append(TBytes& Out, std::initializer_list<std::uint8_t> Bytes) {
  for (std::uint8_t B : Bytes) Out.push_back(B);
}
inline void Put16LE(TBytes& Out, std::uint16_t V) { Append(Out, {std::uint8_t(V), std::uint8_t(V >> 8)}); }

inline std::uint32_t Crc32(const std::uint8_t* Data, std::size_t Size) {
  std::uint32_t C = 0xFFFFFFFFu;
  for (std::size_t I = 0; I < Size; ++I) {
    C ^= Data[I];
    for (int K = 0; K < 8; ++K) C = (C >> 1) ^ (0xEDB88320u & (0u - (C & 1)));
  }
  return ~C;
}

inline void Chunk(TBytes& Out, const char* Type, const TBytes& Data) {
  Put32BE(Out, std::uint32_t(Data.size()));
  const std::size_t Start = Out.size();
  Out.insert(Out.end(), Type, Type + 4);
  Out.insert(Out.end(), Data.begin(), Data.end());
  Put32BE(Out, Crc32(Out.data() + Start, Out.size() - Start));
}

// A zlib stream of Count zero bytes.
inline TBytes DeflatedZeros(std::uint64_t Count) {
  TBytes Out = {0x78, 0x01};
  std::uint32_t Bits = 0;
  int Held = 0;
  const auto Put = [&](std::uint32_t V, int N) {  // least significant bit first
    Bits |= V << Held;
    for (Held += N; Held >= 8; Held -= 8, Bits >>= 8) Out.push_back(std::uint8_t(Bits));
  };
  const auto Code = [&](std::uint32_t V, int N) {  // Huffman codes go most significant bit first
    for (int K = N - 1; K >= 0; --K) Put((V >> K) & 1, 1);
  };
  Put(1, 1);  // the last block
  Put(1, 2);  // fixed codes
  std::uint64_t Left = Count;
  if (Left > 0) Code(0x30, 8), --Left;                            // literal 0
  for (; Left >= 258; Left -= 258) Code(0xC5, 8), Code(0, 5);     // length 258, distance 1
  for (; Left > 0; --Left) Code(0x30, 8);
  Code(0, 7);  // end of block
  if (Held > 0) Out.push_back(std::uint8_t(Bits));
  Put32BE(Out, std::uint32_t(Count % 65521) << 16 | 1);  // Adler-32 of zeros
  return Out;
}

// 1 bit a pixel: grey (opaque), or a palette whose one colour is transparent (every pixel then goes
// through the reader's alpha and mask).
inline TBytes BlankPng(std::uint32_t Width, std::uint32_t Height, bool Transparent = false) {
  TBytes Out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  TBytes Header;
  Put32BE(Header, Width);
  Put32BE(Header, Height);
  Append(Header, {1, std::uint8_t(Transparent ? 3 : 0), 0, 0, 0});
  Chunk(Out, "IHDR", Header);
  if (Transparent) {
    Chunk(Out, "PLTE", {0, 0, 0, 255, 255, 255});
    Chunk(Out, "tRNS", {0});
  }
  Chunk(Out, "IDAT", DeflatedZeros((1 + (std::uint64_t(Width) + 7) / 8) * Height));
  Chunk(Out, "IEND", {});
  return Out;
}

// An icon file of one image: Image is PNG data or a DIB (header, colours, rows, mask).
inline TBytes IconFile(const TBytes& Image, int Width, int Height) {
  TBytes Out;
  Put16LE(Out, 0), Put16LE(Out, 1), Put16LE(Out, 1);
  Append(Out, {std::uint8_t(Width >= 256 ? 0 : Width), std::uint8_t(Height >= 256 ? 0 : Height), 0, 0});
  Put16LE(Out, 1), Put16LE(Out, 32);
  Put32LE(Out, std::uint32_t(Image.size()));
  Put32LE(Out, 6 + 16);
  Out.insert(Out.end(), Image.begin(), Image.end());
  return Out;
}

// A black and white DIB as an icon holds it: the height counts the colour rows and the mask's.
inline TBytes BlankIconDib(int Width, int Height) {
  const std::uint32_t Row = (std::uint32_t(Width) + 31) / 32 * 4;
  TBytes Out;
  Put32LE(Out, 40), Put32LE(Out, std::uint32_t(Width)), Put32LE(Out, std::uint32_t(2 * Height));
  Put16LE(Out, 1), Put16LE(Out, 1);
  Put32LE(Out, 0), Put32LE(Out, 2 * Row * std::uint32_t(Height));
  for (int K = 0; K < 4; ++K) Put32LE(Out, 0);
  Put32LE(Out, 0), Put32LE(Out, 0xFFFFFF);
  Out.resize(Out.size() + 2 * Row * std::size_t(Height));
  return Out;
}

// An RLE8 bitmap that ends at once: every pixel black, Padding bytes of compressed data after the end.
inline TBytes BlankRleBmp(int Width, int Height, std::size_t Padding) {
  TBytes Out = {'B', 'M'};
  const std::uint32_t Offset = 14 + 40 + 4;
  Put32LE(Out, Offset + 2 + std::uint32_t(Padding)), Put32LE(Out, 0), Put32LE(Out, Offset);
  Put32LE(Out, 40), Put32LE(Out, std::uint32_t(Width)), Put32LE(Out, std::uint32_t(Height));
  Put16LE(Out, 1), Put16LE(Out, 8);
  Put32LE(Out, 1 /* BI_RLE8 */), Put32LE(Out, 2 + std::uint32_t(Padding));
  Put32LE(Out, 0), Put32LE(Out, 0), Put32LE(Out, 1), Put32LE(Out, 0);
  Put32LE(Out, 0);  // the one colour: black
  Append(Out, {0, 1});  // end of bitmap
  Out.resize(Out.size() + Padding);
  return Out;
}

}  // namespace blankpictures
