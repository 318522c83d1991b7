// Device-independent bitmaps: the BMP reader and writer behind TBitmap and TIcon.

#include "platform/vcl/GraphicsBmp.h"

#include <bit>
#include <string>
#include <unordered_map>

#include "platform/base/Exceptions.h"
#include "platform/gdi/Objects.h"

namespace zv::detail {
namespace {

[[noreturn]] void Invalid(const char* Why) {
  throw EInvalidGraphic(std::string("Bitmap image is not valid: ") + Why);
}

constexpr size_t FileHeaderSize = 14;

constexpr bool IsLight(DWORD C) noexcept { return ((C >> 16) & 0xFF) + ((C >> 8) & 0xFF) + (C & 0xFF) > 382; }
constexpr size_t CoreHeaderSize = 12;
constexpr size_t InfoHeaderSize = 40;

// Little-endian reads that never leave the data.
struct TBytes {
  std::span<const std::uint8_t> Data;

  bool Has(std::uint64_t Offset, std::uint64_t Count) const noexcept {
    return Offset <= Data.size() && Count <= Data.size() - Offset;
  }
  std::uint8_t U8(std::uint64_t O) const {
    if (!Has(O, 1)) Invalid("the data is truncated");
    return Data[size_t(O)];
  }
  std::uint16_t U16(std::uint64_t O) const {
    if (!Has(O, 2)) Invalid("the data is truncated");
    return std::uint16_t(Data[size_t(O)] | Data[size_t(O) + 1] << 8);
  }
  std::uint32_t U32(std::uint64_t O) const {
    if (!Has(O, 4)) Invalid("the data is truncated");
    const auto* P = Data.data() + O;
    return std::uint32_t(P[0]) | std::uint32_t(P[1]) << 8 | std::uint32_t(P[2]) << 16 | std::uint32_t(P[3]) << 24;
  }
  std::int32_t I32(std::uint64_t O) const { return std::int32_t(U32(O)); }
};

struct TInfo {
  std::uint64_t HeaderSize = 0;
  int Width = 0;
  int Height = 0;  // of the colour image
  bool TopDown = false;
  int BitCount = 0;
  std::uint32_t Compression = BI_RGB;
  std::uint32_t SizeImage = 0;
  std::uint32_t Masks[4] = {};  // red, green, blue, alpha
  std::uint64_t TableOffset = 0;
  std::uint64_t TableCount = 0;
  int TableEntrySize = 4;
  std::uint64_t TableEnd = 0;
};

TInfo ReadInfo(const TBytes& B, std::uint64_t Start, bool IconImage) {
  TInfo I;
  I.HeaderSize = B.U32(Start);
  std::int64_t Width = 0, Height = 0;
  int Planes = 0;
  if (I.HeaderSize == CoreHeaderSize) {
    Width = B.U16(Start + 4);
    Height = std::int16_t(B.U16(Start + 6));
    Planes = B.U16(Start + 8);
    I.BitCount = B.U16(Start + 10);
    I.TableEntrySize = 3;
  } else if (I.HeaderSize == InfoHeaderSize || I.HeaderSize == 52 || I.HeaderSize == 56 ||
             I.HeaderSize == 108 || I.HeaderSize == 124) {
    if (!B.Has(Start, I.HeaderSize)) Invalid("the header is truncated");
    Width = B.I32(Start + 4);
    Height = B.I32(Start + 8);
    Planes = B.U16(Start + 12);
    I.BitCount = B.U16(Start + 14);
    I.Compression = B.U32(Start + 16);
    I.SizeImage = B.U32(Start + 20);
    if (I.HeaderSize >= 52)
      for (int K = 0; K < (I.HeaderSize >= 56 ? 4 : 3); ++K) I.Masks[K] = B.U32(Start + 40 + 4 * std::uint64_t(K));
  } else {
    Invalid("unknown header size");
  }
  if (Planes != 1) Invalid("the plane count is not 1");
  if (Height < 0) {
    I.TopDown = true;
    Height = -Height;
  }
  if (IconImage) {
    if (I.TopDown) Invalid("an icon image is stored top-down");
    Height /= 2;
  }
  if (Width <= 0 || Height <= 0) Invalid("the image has no pixels");
  if (Width > TSurface::MaxSide || Height > TSurface::MaxSide || Width * Height > TSurface::MaxPixels)
    Invalid("the image is too large");
  I.Width = int(Width);
  I.Height = int(Height);

  switch (I.BitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: Invalid("unsupported bits per pixel");
  }
  switch (I.Compression) {
    case BI_RGB: break;
    case BI_RLE8:
      if (I.BitCount != 8) Invalid("RLE8 needs 8 bits per pixel");
      break;
    case BI_RLE4:
      if (I.BitCount != 4) Invalid("RLE4 needs 4 bits per pixel");
      break;
    case BI_BITFIELDS:
      if (I.BitCount != 16 && I.BitCount != 32) Invalid("bit fields need 16 or 32 bits per pixel");
      break;
    default: Invalid("unsupported compression");
  }
  if (I.TopDown && (I.Compression == BI_RLE8 || I.Compression == BI_RLE4)) Invalid("compressed images are bottom-up");

  std::uint64_t After = Start + I.HeaderSize;
  if (I.Compression == BI_BITFIELDS && I.HeaderSize == InfoHeaderSize) {
    for (int K = 0; K < 3; ++K) I.Masks[K] = B.U32(After + 4 * std::uint64_t(K));
    After += 12;
  } else if (I.Compression != BI_BITFIELDS) {
    if (I.BitCount == 16) I.Masks[0] = 0x7C00, I.Masks[1] = 0x03E0, I.Masks[2] = 0x001F, I.Masks[3] = 0;
    if (I.BitCount == 32) I.Masks[0] = 0xFF0000, I.Masks[1] = 0xFF00, I.Masks[2] = 0xFF, I.Masks[3] = 0;
  }
  I.TableOffset = After;
  const std::uint32_t ClrUsed = I.HeaderSize == CoreHeaderSize ? 0 : B.U32(Start + 32);
  if (I.BitCount <= 8)
    I.TableCount = ClrUsed ? ClrUsed : std::uint64_t(1) << I.BitCount;
  else
    I.TableCount = ClrUsed;
  if (!B.Has(I.TableOffset, I.TableCount * std::uint64_t(I.TableEntrySize))) Invalid("the colour table is truncated");
  I.TableEnd = I.TableOffset + I.TableCount * std::uint64_t(I.TableEntrySize);
  return I;
}

std::vector<DWORD> ReadTable(const TBytes& B, const TInfo& I) {
  std::vector<DWORD> Table;
  if (I.BitCount > 8) return Table;
  const std::uint64_t Count = std::min<std::uint64_t>(I.TableCount, 256);
  for (std::uint64_t K = 0; K < Count; ++K) {
    const std::uint64_t O = I.TableOffset + K * std::uint64_t(I.TableEntrySize);
    Table.push_back(DWORD(B.U8(O + 2)) << 16 | DWORD(B.U8(O + 1)) << 8 | B.U8(O));
  }
  return Table;
}

// One colour channel taken out through a mask and scaled to 8 bits.
struct TChannel {
  std::uint32_t Mask = 0;
  int Shift = 0;
  std::uint32_t Max = 0;
  explicit TChannel(std::uint32_t M) : Mask(M) {
    if (!M) return;
    Shift = std::countr_zero(M);
    Max = M >> Shift;
  }
  DWORD operator()(std::uint32_t V) const noexcept {
    if (!Max) return 0;
    return DWORD((std::uint64_t((V & Mask) >> Shift) * 255 + Max / 2) / Max) & 0xFF;
  }
};

std::uint64_t RowStride(int Width, int BitCount) {
  return (std::uint64_t(Width) * std::uint64_t(BitCount) + 31) / 32 * 4;
}

// Uncompressed rows; Alpha (when given) receives the alpha channel of 32-bit pixels.
void DecodeRows(const TBytes& B, const TInfo& I, const std::vector<DWORD>& Table, std::uint64_t Offset,
                TSurface& Out, std::vector<std::uint8_t>* Alpha) {
  const std::uint64_t Stride = RowStride(I.Width, I.BitCount);
  // The last row may go without its padding.
  const std::uint64_t Needed = Stride * std::uint64_t(I.Height - 1) + (std::uint64_t(I.Width) * I.BitCount + 7) / 8;
  if (!B.Has(Offset, Needed)) Invalid("the pixel data is truncated");
  const TChannel R(I.Masks[0]), G(I.Masks[1]), Bl(I.Masks[2]), A(I.Masks[3]);
  const auto FromTable = [&](unsigned Index) { return Index < Table.size() ? Table[Index] : DWORD(0); };
  for (int Row = 0; Row < I.Height; ++Row) {
    const std::uint8_t* P = B.Data.data() + Offset + Stride * std::uint64_t(Row);
    DWORD* Dst = Out.Row(I.TopDown ? Row : I.Height - 1 - Row);
    std::uint8_t* AlphaRow = Alpha ? Alpha->data() + size_t(I.TopDown ? Row : I.Height - 1 - Row) * I.Width : nullptr;
    for (int X = 0; X < I.Width; ++X) {
      switch (I.BitCount) {
        case 1: Dst[X] = FromTable((P[X >> 3] >> (7 - (X & 7))) & 1); break;
        case 4: Dst[X] = FromTable((P[X >> 1] >> ((X & 1) ? 0 : 4)) & 0x0F); break;
        case 8: Dst[X] = FromTable(P[X]); break;
        case 16: {
          const std::uint32_t V = std::uint32_t(P[2 * X]) | std::uint32_t(P[2 * X + 1]) << 8;
          Dst[X] = R(V) << 16 | G(V) << 8 | Bl(V);
          break;
        }
        case 24: Dst[X] = DWORD(P[3 * X + 2]) << 16 | DWORD(P[3 * X + 1]) << 8 | P[3 * X]; break;
        case 32: {
          const std::uint8_t* Q = P + 4 * X;
          const std::uint32_t V = std::uint32_t(Q[0]) | std::uint32_t(Q[1]) << 8 | std::uint32_t(Q[2]) << 16 |
                                  std::uint32_t(Q[3]) << 24;
          Dst[X] = R(V) << 16 | G(V) << 8 | Bl(V);
          if (AlphaRow) AlphaRow[X] = std::uint8_t(I.Masks[3] ? A(V) : Q[3]);
          break;
        }
      }
    }
  }
}

// RLE4/RLE8 (bottom-up); pixels the data skips keep the first colour of the table.
void DecodeRle(const TBytes& B, const TInfo& I, const std::vector<DWORD>& Table, std::uint64_t Offset,
               TSurface& Out) {
  if (!B.Has(Offset, 0)) Invalid("the pixel data is missing");
  std::uint64_t End = B.Data.size();
  if (I.SizeImage && B.Has(Offset, I.SizeImage)) End = Offset + I.SizeImage;
  Out.Fill(Table.empty() ? 0 : Table[0]);
  const bool Rle8 = I.Compression == BI_RLE8;
  const auto Put = [&](std::int64_t X, std::int64_t Y, unsigned Index) {
    if (X >= 0 && X < I.Width && Y >= 0 && Y < I.Height)
      Out.Row(int(I.Height - 1 - Y))[X] = Index < Table.size() ? Table[Index] : 0;
  };
  std::int64_t X = 0, Y = 0;
  std::uint64_t Pos = Offset;
  while (Pos + 2 <= End && Y < I.Height) {
    const unsigned Count = B.Data[size_t(Pos)], Code = B.Data[size_t(Pos) + 1];
    Pos += 2;
    if (Count) {
      for (unsigned K = 0; K < Count; ++K, ++X) Put(X, Y, Rle8 ? Code : (K & 1) ? Code & 0x0F : Code >> 4);
      continue;
    }
    if (Code == 0) {
      X = 0, ++Y;
    } else if (Code == 1) {
      return;
    } else if (Code == 2) {
      if (Pos + 2 > End) Invalid("an RLE delta is truncated");
      X += B.Data[size_t(Pos)];
      Y += B.Data[size_t(Pos) + 1];
      Pos += 2;
    } else {
      const std::uint64_t Bytes = Rle8 ? Code : (Code + 1) / 2;
      if (Pos + Bytes > End) Invalid("an RLE run is truncated");
      for (unsigned K = 0; K < Code; ++K, ++X) {
        const unsigned Byte = B.Data[size_t(Pos + (Rle8 ? K : K / 2))];
        Put(X, Y, Rle8 ? Byte : (K & 1) ? Byte & 0x0F : Byte >> 4);
      }
      Pos += Bytes + (Bytes & 1);
    }
  }
}

bool IsBlackAndWhite(const TInfo& I, const std::vector<DWORD>& Table) {
  if (I.BitCount != 1 || Table.size() < 2) return false;
  return (Table[0] == 0 && Table[1] == 0xFFFFFF) || (Table[0] == 0xFFFFFF && Table[1] == 0);
}

TDibImage Decode(const TBytes& B, std::uint64_t InfoStart, std::uint64_t PixelOffset, bool FromFile, bool IconImage) {
  const TInfo I = ReadInfo(B, InfoStart, IconImage);
  if (!FromFile || PixelOffset == 0) PixelOffset = I.TableEnd;
  const std::vector<DWORD> Table = ReadTable(B, I);
  TDibImage Result;
  Result.BitCount = I.BitCount;
  Result.BlackAndWhite = IsBlackAndWhite(I, Table);
  Result.Pixels = std::make_unique<TSurface>(I.Width, I.Height);
  std::vector<std::uint8_t> Alpha;
  if (IconImage && I.BitCount == 32) Alpha.assign(size_t(I.Width) * I.Height, 0);
  if (I.Compression == BI_RLE8 || I.Compression == BI_RLE4)
    DecodeRle(B, I, Table, PixelOffset, *Result.Pixels);
  else
    DecodeRows(B, I, Table, PixelOffset, *Result.Pixels, Alpha.empty() ? nullptr : &Alpha);
  if (!IconImage) return Result;

  Result.Mask = std::make_unique<TSurface>(I.Width, I.Height);
  bool HasAlpha = false;
  for (std::uint8_t V : Alpha) HasAlpha = HasAlpha || V;
  if (HasAlpha) {
    for (int Y = 0; Y < I.Height; ++Y)
      for (int X = 0; X < I.Width; ++X)
        if (Alpha[size_t(Y) * I.Width + X] < 128) {
          Result.Mask->Row(Y)[X] = 0xFFFFFF;
          Result.Pixels->Row(Y)[X] = 0;
        }
    return Result;
  }
  // The 1-bit mask follows the colour rows; an icon without one is opaque.
  if (I.Compression != BI_RGB && I.Compression != BI_BITFIELDS) return Result;
  const std::uint64_t MaskOffset = PixelOffset + RowStride(I.Width, I.BitCount) * std::uint64_t(I.Height);
  const std::uint64_t MaskStride = RowStride(I.Width, 1);
  if (!B.Has(MaskOffset, MaskStride * std::uint64_t(I.Height))) return Result;
  for (int Row = 0; Row < I.Height; ++Row) {
    const std::uint8_t* P = B.Data.data() + MaskOffset + MaskStride * std::uint64_t(Row);
    DWORD* Dst = Result.Mask->Row(I.Height - 1 - Row);
    for (int X = 0; X < I.Width; ++X) Dst[X] = (P[X >> 3] >> (7 - (X & 7))) & 1 ? 0xFFFFFF : 0;
  }
  return Result;
}

void Put16(std::vector<std::uint8_t>& Out, unsigned V) {
  Out.push_back(std::uint8_t(V));
  Out.push_back(std::uint8_t(V >> 8));
}
void Put32(std::vector<std::uint8_t>& Out, std::uint32_t V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}

void PutInfoHeader(std::vector<std::uint8_t>& Out, int Width, int Height, int BitCount, std::uint32_t ImageSize,
                   std::uint32_t Colors) {
  Put32(Out, InfoHeaderSize);
  Put32(Out, std::uint32_t(Width));
  Put32(Out, std::uint32_t(Height));
  Put16(Out, 1);
  Put16(Out, unsigned(BitCount));
  Put32(Out, BI_RGB);
  Put32(Out, ImageSize);
  Put32(Out, 3780);  // 96 dpi
  Put32(Out, 3780);
  Put32(Out, Colors);
  Put32(Out, 0);
}

// The image's colours when there are at most Max of them.
bool CollectColors(const TSurface& P, size_t Max, std::vector<DWORD>& Table, std::unordered_map<DWORD, unsigned>& Index) {
  for (int Y = 0; Y < P.Height(); ++Y)
    for (int X = 0; X < P.Width(); ++X) {
      const DWORD C = P.Row(Y)[X] & 0xFFFFFF;
      if (Index.contains(C)) continue;
      if (Table.size() == Max) return false;
      Index.emplace(C, unsigned(Table.size()));
      Table.push_back(C);
    }
  return true;
}

}  // namespace

TDibImage ReadBmpFile(std::span<const std::uint8_t> Data) {
  const TBytes B{Data};
  if (!B.Has(0, FileHeaderSize) || Data[0] != 'B' || Data[1] != 'M') Invalid("no BMP file header");
  const std::uint32_t OffBits = B.U32(10);
  if (OffBits != 0 && (OffBits < FileHeaderSize + CoreHeaderSize || OffBits > Data.size()))
    Invalid("the pixel offset is outside the file");
  return Decode(B, FileHeaderSize, OffBits, true, false);
}

TDibImage ReadDib(std::span<const std::uint8_t> Data, bool IconImage) {
  return Decode(TBytes{Data}, 0, 0, false, IconImage);
}

std::vector<std::uint8_t> WriteBmpFile(const TSurface& Pixels, int BitCount) {
  const int W = Pixels.Width(), H = Pixels.Height();
  std::vector<DWORD> Table;
  std::unordered_map<DWORD, unsigned> Index;
  if (BitCount == 1) {
    Table = {0x000000, 0xFFFFFF};
  } else if (BitCount == 4 || BitCount == 8) {
    if (!CollectColors(Pixels, size_t(1) << BitCount, Table, Index)) {
      BitCount = 24;
      Table.clear();
    }
  } else if (BitCount != 32) {
    BitCount = 24;
  }
  const std::uint64_t Stride = RowStride(W, BitCount);
  const std::uint32_t ImageSize = std::uint32_t(Stride * std::uint64_t(H));
  const std::uint32_t OffBits = std::uint32_t(FileHeaderSize + InfoHeaderSize + Table.size() * 4);

  std::vector<std::uint8_t> Out;
  Out.reserve(OffBits + ImageSize);
  Out.push_back('B');
  Out.push_back('M');
  Put32(Out, OffBits + ImageSize);
  Put32(Out, 0);
  Put32(Out, OffBits);
  PutInfoHeader(Out, W, H, BitCount, ImageSize, std::uint32_t(Table.size()));
  for (DWORD C : Table) Put32(Out, C);  // B, G, R, 0 in memory order

  std::vector<std::uint8_t> Row(static_cast<size_t>(Stride), 0);
  for (int Y = H - 1; Y >= 0; --Y) {
    std::fill(Row.begin(), Row.end(), 0);
    const DWORD* Src = Pixels.Row(Y);
    for (int X = 0; X < W; ++X) {
      const DWORD C = Src[X] & 0xFFFFFF;
      switch (BitCount) {
        case 1:
          if (IsLight(C)) Row[size_t(X >> 3)] |= std::uint8_t(0x80 >> (X & 7));
          break;
        case 4: Row[size_t(X >> 1)] |= std::uint8_t(Index[C] << ((X & 1) ? 0 : 4)); break;
        case 8: Row[size_t(X)] = std::uint8_t(Index[C]); break;
        case 24:
          Row[size_t(3 * X)] = std::uint8_t(C);
          Row[size_t(3 * X + 1)] = std::uint8_t(C >> 8);
          Row[size_t(3 * X + 2)] = std::uint8_t(C >> 16);
          break;
        case 32:
          Row[size_t(4 * X)] = std::uint8_t(C);
          Row[size_t(4 * X + 1)] = std::uint8_t(C >> 8);
          Row[size_t(4 * X + 2)] = std::uint8_t(C >> 16);
          break;
      }
    }
    Out.insert(Out.end(), Row.begin(), Row.end());
  }
  return Out;
}

std::vector<std::uint8_t> WriteIconDib(const TSurface& Pixels, const TSurface* Mask) {
  const int W = Pixels.Width(), H = Pixels.Height();
  const std::uint64_t MaskStride = RowStride(W, 1);
  std::vector<std::uint8_t> Out;
  PutInfoHeader(Out, W, 2 * H, 32, std::uint32_t((std::uint64_t(W) * 4 + MaskStride) * std::uint64_t(H)), 0);
  const auto Transparent = [&](int X, int Y) { return Mask && Mask->Pixel(X, Y) != 0; };
  for (int Y = H - 1; Y >= 0; --Y)
    for (int X = 0; X < W; ++X) {
      const DWORD C = Transparent(X, Y) ? 0 : Pixels.Row(Y)[X] & 0xFFFFFF;
      Put32(Out, C | (Transparent(X, Y) ? 0u : 0xFF000000u));
    }
  std::vector<std::uint8_t> Row(static_cast<size_t>(MaskStride));
  for (int Y = H - 1; Y >= 0; --Y) {
    std::fill(Row.begin(), Row.end(), 0);
    for (int X = 0; X < W; ++X)
      if (Transparent(X, Y)) Row[size_t(X >> 3)] |= std::uint8_t(0x80 >> (X & 7));
    Out.insert(Out.end(), Row.begin(), Row.end());
  }
  return Out;
}

}  // namespace zv::detail
