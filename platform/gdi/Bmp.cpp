// BMP reading and writing. Every field read from the file is checked against the file's size and the
// surface limits before it is used, so a damaged file is an error and never a crash or a huge buffer.

#include "platform/gdi/Bmp.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/base/ByteOrder.h"
#include "platform/gdi/Internal.h"

namespace {

using zv::detail::AppendLE16;
using zv::detail::AppendLE32;

struct Reader {
  const BYTE* Data;
  size_t Size;
  // Written as N <= Size - Pos so that Pos + N cannot overflow. For example, Size 100, Pos 90 and
  // N 20 fail because 20 > 10.
  bool Has(size_t Pos, size_t N) const { return Pos <= Size && N <= Size - Pos; }
  DWORD U32(size_t Pos) const { return zv::detail::GetLE32(Data + Pos); }
  WORD U16(size_t Pos) const { return zv::detail::GetLE16(Data + Pos); }
  // Signed, because a negative height marks a top-down bitmap.
  LONG S32(size_t Pos) const { return LONG(U32(Pos)); }
};

// Returns false, so callers can write return Fail(...).
bool Fail(std::string* Error, const char* Why) {
  if (Error) *Error = Why;
  return false;
}

constexpr size_t FileHeaderSize = 14;

struct Header {
  // 64-bit, so Width * Height cannot overflow before it is checked against the limits.
  long long Width = 0, Height = 0;
  bool TopDown = false;
  int BitCount = 0;
  DWORD Compression = 0;
  DWORD ColorsUsed = 0;
  DWORD Masks[3] = {};
  size_t HeaderSize = 0;
  // 4 bytes per colour-table entry, or 3 for the 12-byte core header.
  size_t PaletteEntrySize = 4;
};

// Decodes the packed rows of an uncompressed bitmap into pixels through the colour table; the caller has
// checked that the file holds them.
bool DecodeRows(const Reader& R, size_t Offset, const Header& H, const std::vector<DWORD>& Palette, TSurface& Out,
                std::string* Error) {
  const size_t RowBytes = zv::detail::DibRowBytes(size_t(H.Width), H.BitCount);
  for (long long Row = 0; Row < H.Height; ++Row) {
    const BYTE* Src = R.Data + Offset + size_t(Row) * RowBytes;
    // Rows are stored bottom-up unless the height was negative, so the file's first row is the
    // picture's last.
    DWORD* Dst = Out.Row(int(H.TopDown ? Row : H.Height - 1 - Row));
    for (size_t X = 0; X < size_t(H.Width); ++X) {
      const DWORD V = zv::detail::GetDibValue(Src, X, H.BitCount);
      if (H.Compression == BI_BITFIELDS) {
        const DWORD Packed = R.U32(size_t(Src - R.Data) + X * 4);
        DWORD C = 0;
        for (int I = 0; I < 3; ++I) {
          const DWORD M = H.Masks[I];
          const int Shift = __builtin_ctz(M);
          const DWORD Max = M >> Shift;
          // Scales each mask's value to 0..255 and places it as red, green and blue in turn. For a
          // 5-bit mask 0x7C00, Max is 31 and a value of 16 gives 16 * 255 / 31 = 131.
          C |= DWORD(std::uint64_t((Packed & M) >> Shift) * 255 / Max) << (16 - 8 * I);
        }
        Dst[X] = C;
      } else if (H.BitCount > 8) {
        Dst[X] = V;
      } else if (V < Palette.size()) {
        Dst[X] = Palette[V];
      } else {
        return Fail(Error, "colour index outside the colour table");
      }
    }
  }
  return true;
}

// RLE8 and RLE4: runs, literal runs, end of line, end of bitmap and deltas; pixels outside the bitmap
// are dropped, reading past the data is an error.
bool DecodeRle(const Reader& R, size_t Offset, size_t Length, const Header& H, const std::vector<DWORD>& Palette,
               TSurface& Out, std::string* Error) {
  const bool Four = H.BitCount == 4;
  size_t P = Offset;
  const size_t End = Offset + Length;
  // Out.Row(Height - 1 - Y) turns Y, counted from the bottom, into a surface row.
  long long X = 0, Y = 0;  // Y counts rows from the bottom
  auto Put = [&](DWORD Index) {
    if (Index >= Palette.size()) return false;
    // Pixels outside the bitmap are dropped, but X still advances so later pixels land in place.
    if (X < H.Width && Y < H.Height) Out.Row(int(H.Height - 1 - Y))[X] = Palette[Index];
    ++X;
    return true;
  };
  while (true) {
    // Running out of data is accepted only after every row has been reached.
    if (P + 2 > End) return Y >= H.Height ? true : Fail(Error, "compressed data ends early");
    const BYTE Count = R.Data[P], Value = R.Data[P + 1];
    P += 2;
    if (Count > 0) {
      // RLE4 alternates the high and low nibble. Count 5 with Value 0x12 gives 1, 2, 1, 2, 1.
      for (int I = 0; I < Count; ++I)
        if (!Put(Four ? (I % 2 ? Value & 0xF : Value >> 4) : Value)) return Fail(Error, "colour index outside the colour table");
      continue;
    }
    switch (Value) {
      case 0:
        X = 0;
        ++Y;
        break;
      case 1: return true;
      case 2:
        if (P + 2 > End) return Fail(Error, "compressed data ends early");
        // A delta moves X right and Y up by the two following bytes.
        X += R.Data[P];
        Y += R.Data[P + 1];
        P += 2;
        break;
      default: {
        const size_t Bytes = Four ? (Value + 1) / 2 : Value;
        // Absolute runs are padded to an even byte count. In RLE4, Value 5 takes 3 bytes, padded
        // to 4.
        const size_t Padded = (Bytes + 1) & ~size_t(1);
        if (P + Padded > End) return Fail(Error, "compressed data ends early");
        for (int I = 0; I < Value; ++I) {
          const BYTE B = R.Data[P + (Four ? I / 2 : I)];
          if (!Put(Four ? (I % 2 ? B & 0xF : B >> 4) : B)) return Fail(Error, "colour index outside the colour table");
        }
        P += Padded;
      }
    }
    // Y may reach Height after a final end of line; only going beyond that is an error.
    if (Y > H.Height) return Fail(Error, "compressed data runs past the last row");
  }
}

bool ContiguousMask(DWORD M) {
  if (!M) return false;
  // Shifts out the trailing zeros; the ones are contiguous exactly when adding 1 gives a power of
  // two. 0x7C00 gives 0x1F, which passes; 0x5 fails. Zero is rejected first.
  const DWORD Shifted = M >> __builtin_ctz(M);
  return (Shifted & (Shifted + 1)) == 0;
}

}  // namespace

bool ReadBmp(const BYTE* Data, size_t Size, TBmpImage& Image, std::string* Error) {
  // Cleared first, so a failed read leaves an empty image.
  Image = TBmpImage{};
  if (!Data) return Fail(Error, "no data");
  const Reader R{Data, Size};
  // The smallest acceptable file holds the 14-byte file header and a 12-byte core header.
  if (!R.Has(0, FileHeaderSize + 12)) return Fail(Error, "file too short");
  if (Data[0] != 'B' || Data[1] != 'M') return Fail(Error, "not a BMP file");
  const DWORD FileSize = R.U32(2), PixelOffset = R.U32(10);
  // A stored size of 0 is accepted; otherwise the data must be at least as long as the header
  // says.
  if (FileSize != 0 && FileSize > Size) return Fail(Error, "file shorter than its header says");
  Header H;
  H.HeaderSize = R.U32(FileHeaderSize);
  if (H.HeaderSize != 12 && H.HeaderSize != 40 && H.HeaderSize != 52 && H.HeaderSize != 56 && H.HeaderSize != 108 &&
      H.HeaderSize != 124)
    return Fail(Error, "unknown info header size");
  if (!R.Has(FileHeaderSize, H.HeaderSize)) return Fail(Error, "info header past the end of the file");
  const size_t I = FileHeaderSize;
  WORD Planes;
  if (H.HeaderSize == 12) {
    // The core header has unsigned 16-bit sizes, so it cannot be top-down.
    H.Width = R.U16(I + 4);
    H.Height = R.U16(I + 6);
    Planes = R.U16(I + 8);
    H.BitCount = R.U16(I + 10);
    H.PaletteEntrySize = 3;
  } else {
    H.Width = R.S32(I + 4);
    H.Height = R.S32(I + 8);
    Planes = R.U16(I + 12);
    H.BitCount = R.U16(I + 14);
    H.Compression = R.U32(I + 16);
    H.ColorsUsed = R.U32(I + 32);
  }
  if (Planes != 1) return Fail(Error, "planes must be 1");
  if (H.BitCount != 1 && H.BitCount != 4 && H.BitCount != 8 && H.BitCount != 24 && H.BitCount != 32)
    return Fail(Error, "unsupported bits per pixel");
  if (H.Height < 0) H.TopDown = true, H.Height = -H.Height;
  if (H.Width <= 0 || H.Height <= 0) return Fail(Error, "empty or negative size");
  // Each side is checked before the product, which a 64-bit value holds for any sides within the
  // limit.
  if (H.Width > TSurface::MaxSide || H.Height > TSurface::MaxSide || H.Width * H.Height > TSurface::MaxPicturePixels)
    return Fail(Error, "more pixels than a picture may have");
  switch (H.Compression) {
    case BI_RGB: break;
    case BI_RLE8:
    case BI_RLE4:
      if (H.BitCount != (H.Compression == BI_RLE8 ? 8 : 4)) return Fail(Error, "compression does not match the depth");
      if (H.TopDown) return Fail(Error, "compressed bitmaps are bottom-up");
      break;
    case BI_BITFIELDS: {
      if (H.BitCount != 32) return Fail(Error, "bit fields only for 32 bits per pixel");
      // The masks follow a 40-byte header, or are part of the longer ones.
      const size_t MaskPos = I + 40;
      if (!R.Has(MaskPos, 12)) return Fail(Error, "bit field masks past the end of the file");
      for (int K = 0; K < 3; ++K) {
        H.Masks[K] = R.U32(MaskPos + size_t(K) * 4);
        if (!ContiguousMask(H.Masks[K])) return Fail(Error, "bad bit field mask");
      }
      if ((H.Masks[0] & H.Masks[1]) || (H.Masks[1] & H.Masks[2]) || (H.Masks[0] & H.Masks[2]))
        return Fail(Error, "overlapping bit field masks");
      break;
    }
    default: return Fail(Error, "unsupported compression");
  }

  std::vector<DWORD> Palette;
  // The colour table follows the info header, after the 12 bytes of masks when the header is 40
  // bytes long.
  size_t TablePos = I + H.HeaderSize + (H.Compression == BI_BITFIELDS && H.HeaderSize == 40 ? 12 : 0);
  if (H.BitCount <= 8) {
    const DWORD Max = 1u << H.BitCount;
    // ColorsUsed 0 means the full table the depth allows, for example 256 entries at 8 bits.
    const DWORD Count = H.ColorsUsed ? H.ColorsUsed : Max;
    if (Count > Max) return Fail(Error, "colour table larger than the depth allows");
    if (!R.Has(TablePos, Count * H.PaletteEntrySize) || TablePos + Count * H.PaletteEntrySize > PixelOffset)
      return Fail(Error, "colour table overlaps the pixels or the end of the file");
    for (DWORD K = 0; K < Count; ++K) {
      const BYTE* E = Data + TablePos + K * H.PaletteEntrySize;
      Palette.push_back(DWORD(E[0]) | DWORD(E[1]) << 8 | DWORD(E[2]) << 16);
    }
  }
  // The pixels must start after the colour table and inside the file.
  if (PixelOffset < TablePos || PixelOffset >= Size) return Fail(Error, "pixel offset outside the file");

  // The pixels are only allocated once the file is known to hold enough data for them.
  const bool Rle = H.Compression == BI_RLE8 || H.Compression == BI_RLE4;
  DWORD Length = 0;
  if (Rle) {
    // For compressed data, the image size field gives the data's length; 0 or a length past the
    // file means the rest of the file.
    Length = H.HeaderSize >= 40 ? R.U32(I + 20) : 0;
    if (Length == 0 || Length > Size - PixelOffset) Length = DWORD(Size - PixelOffset);
    // Compressed rows can skip whole areas, but not without limit: at most 1024 pixels per byte.
    if (H.Width * H.Height > (long long)std::max<DWORD>(Length, 64) * 1024)
      return Fail(Error, "compressed data too short for the image size");
  } else {
    const size_t RowBytes = zv::detail::DibRowBytes(size_t(H.Width), H.BitCount);
    if (!R.Has(PixelOffset, RowBytes * size_t(H.Height))) return Fail(Error, "pixel data past the end of the file");
  }
  auto Pixels = std::make_unique<TSurface>(int(H.Width), int(H.Height));
  const bool Ok = Rle ? DecodeRle(R, PixelOffset, Length, H, Palette, *Pixels, Error)
                      : DecodeRows(R, PixelOffset, H, Palette, *Pixels, Error);
  if (!Ok) return false;
  Pixels->TakeDamage();
  Image.Pixels = std::move(Pixels);
  Image.BitCount = H.BitCount;
  // Monochrome only for a 1-bit image whose two entries are black and white, in either order.
  Image.Monochrome = H.BitCount == 1 && Palette.size() == 2 &&
                     ((Palette[0] == 0 && Palette[1] == 0xFFFFFF) || (Palette[0] == 0xFFFFFF && Palette[1] == 0));
  return true;
}

namespace {

// A 6x6x6 colour cube and a grey ramp for 8-bit files with too many colours.
const std::vector<DWORD>& StandardColors256() {
  static const std::vector<DWORD> C = [] {
    std::vector<DWORD> V;
    for (int R = 0; R < 6; ++R)
      for (int G = 0; G < 6; ++G)
        for (int B = 0; B < 6; ++B) V.push_back(DWORD(R * 51) << 16 | DWORD(G * 51) << 8 | DWORD(B * 51));
    for (int K = 1; K <= 40; ++K) {
      // 40 greys from 6 to 248, leaving out black and white, which the cube already holds; 256
      // colours in all.
      const DWORD L = DWORD(K * 255 / 41);
      V.push_back(L << 16 | L << 8 | L);
    }
    return V;
  }();
  return C;
}

}  // namespace

bool WriteBmp(const TSurface& Pixels, int BitCount, std::vector<BYTE>& Out, std::string* Error) {
  Out.clear();
  if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 24 && BitCount != 32)
    return Fail(Error, "unsupported bits per pixel");
  const int W = Pixels.Width(), H = Pixels.Height();
  if (W <= 0 || H <= 0) return Fail(Error, "empty image");
  std::vector<DWORD> Palette;
  std::map<DWORD, BYTE> Index;
  if (BitCount == 1) {
    // 1-bit output always uses black and white; pixels are mapped through MonoPixel below.
    Palette = {0x000000, 0xFFFFFF};
  } else if (BitCount <= 8) {
    const size_t Max = size_t(1) << BitCount;
    // Collects distinct colours until there is one more than the depth can index, which is enough
    // to know they do not fit.
    for (int Y = 0; Y < H && Palette.size() <= Max; ++Y)
      for (int X = 0; X < W && Palette.size() <= Max; ++X) {
        const DWORD P = Pixels.Pixel(X, Y);
        if (!Index.count(P)) Index[P] = BYTE(Palette.size()), Palette.push_back(P);
      }
    if (Palette.size() > Max) {
      // Too many colours: the standard palette is used, and each pixel takes its nearest entry.
      Palette = BitCount == 4 ? zv::detail::StandardColors16() : StandardColors256();
      Index.clear();
    }
  }
  const size_t RowBytes = zv::detail::DibRowBytes(size_t(W), BitCount);
  // The offset covers the 14-byte file header, the 40-byte info header and 4 bytes per
  // colour-table entry.
  const size_t Offset = FileHeaderSize + 40 + Palette.size() * 4;
  const size_t Total = Offset + RowBytes * size_t(H);
  Out.reserve(Total);
  Out.push_back('B'), Out.push_back('M');
  AppendLE32(Out, DWORD(Total));
  AppendLE32(Out, 0);
  AppendLE32(Out, DWORD(Offset));
  AppendLE32(Out, 40);
  AppendLE32(Out, DWORD(W));
  AppendLE32(Out, DWORD(H));
  AppendLE16(Out, 1);
  AppendLE16(Out, WORD(BitCount));
  AppendLE32(Out, BI_RGB);
  AppendLE32(Out, DWORD(RowBytes * size_t(H)));
  AppendLE32(Out, 3780);  // 96 dpi in pixels per metre
  AppendLE32(Out, 3780);
  // The number of colour-table entries; the next field, 0, marks every colour as important.
  AppendLE32(Out, DWORD(Palette.size()));
  AppendLE32(Out, 0);
  for (DWORD C : Palette) AppendLE32(Out, C);
  std::vector<BYTE> Row(RowBytes);
  // A positive height means bottom-up, so the picture's last row is written first.
  for (int Y = H - 1; Y >= 0; --Y) {
    // Cleared for each row, so the padding bytes at the end of the row are zero.
    std::fill(Row.begin(), Row.end(), 0);
    for (int X = 0; X < W; ++X) {
      const DWORD P = Pixels.Pixel(X, Y);
      DWORD V = P;
      if (BitCount == 1) {
        V = zv::detail::MonoPixel(P);
      } else if (BitCount <= 8) {
        const auto It = Index.find(P);
        V = It != Index.end() ? It->second : zv::detail::NearestColorIndex(Palette, P);
      }
      zv::detail::PutDibValue(Row.data(), size_t(X), BitCount, V);
    }
    Out.insert(Out.end(), Row.begin(), Row.end());
  }
  return true;
}

HBITMAP CreateBitmapFromBmp(const BYTE* Data, size_t Size) {
  TBmpImage Image;
  if (!ReadBmp(Data, Size, Image)) return nullptr;
  // The monochrome flag from ReadBmp is passed on, so black-and-white files become monochrome
  // bitmaps.
  return CreateBitmapFromSurface(std::move(Image.Pixels), Image.Monochrome);
}

HBITMAP LoadBitmapFile(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  if (!In) return nullptr;
  In.seekg(0, std::ios::end);
  const std::streamoff Length = In.tellg();
  // No picture within the pixel limit takes more bytes than 4 a pixel and its headers.
  if (Length <= 0 || Length > 4 * TSurface::MaxPicturePixels + 64 * 1024) return nullptr;
  In.seekg(0);
  std::vector<BYTE> Data(static_cast<size_t>(Length));
  if (!In.read(reinterpret_cast<char*>(Data.data()), Length)) return nullptr;
  static const BYTE PngSignature[] = {0x89, 'P', 'N', 'G'};
  // The first four bytes of a PNG signature send the file to the PNG loader; everything else is
  // read as BMP.
  if (Data.size() >= 4 && std::equal(PngSignature, PngSignature + 4, Data.begin())) {
    auto S = TSurface::LoadPng(Data.data(), Data.size());
    return S ? CreateBitmapFromSurface(std::move(S)) : nullptr;
  }
  return CreateBitmapFromBmp(Data.data(), Data.size());
}

bool SaveBitmapFile(HBITMAP Bitmap, const std::string& FileName, int BitCount) {
  const TSurface* S = GetBitmapSurface(Bitmap);
  std::vector<BYTE> Data;
  if (!S || !WriteBmp(*S, BitCount, Data)) return false;
  std::ofstream Out(FileName, std::ios::binary);
  Out.write(reinterpret_cast<const char*>(Data.data()), std::streamsize(Data.size()));
  // The stream's state reports a failed open or write; no error text is given.
  return bool(Out);
}
