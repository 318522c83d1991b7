// TPngImage: PNG pictures through the drawing layer's validating reader.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ByteOrder.h"
#include "platform/base/Streams.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/System.h"

namespace {

// More compressed bytes than this are no picture of ours: with the pixels of the largest picture they
// keep one read within about 300 MB.
constexpr std::int64_t MaxPngBytes = 64LL * 1024 * 1024;
constexpr std::uint8_t PngFileSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

[[noreturn]] void InvalidPng(const std::string& Why) { throw EInvalidGraphic("PNG image is not valid: " + Why); }

// The size the header chunk declares, refused before anything is decoded: a few kilobytes of data can
// declare gigabytes of pixels.
void CheckPngSize(const std::vector<std::uint8_t>& Bytes) {
  if (Bytes.size() < 24 || std::memcmp(&Bytes[12], "IHDR", 4) != 0) return;  // the reader rejects it
  const std::uint64_t Width = zv::detail::GetBE32(&Bytes[16]), Height = zv::detail::GetBE32(&Bytes[20]);
  if (Width > std::uint64_t(TSurface::MaxSide) || Height > std::uint64_t(TSurface::MaxSide) ||
      Width * Height > std::uint64_t(TSurface::MaxPicturePixels))
    InvalidPng("the image is " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels, more than the " +
               std::to_string(TSurface::MaxPicturePixels) + " a picture may have");
}

}  // namespace

UINT CF_PNG() {
  static const UINT Format = RegisterClipboardFormat("PNG");
  return Format;
}

TPngImage::~TPngImage() { Clear(); }

void TPngImage::Clear() {
  if (FColor) DeleteObject(FColor);
  if (FMask) DeleteObject(FMask);
  FColor = FMask = nullptr;
  FWidth = FHeight = 0;
  FTransparent = false;
  FImage.clear();
}

void TPngImage::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of a PNG image"); }
void TPngImage::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of a PNG image"); }

void TPngImage::SetPixels(std::unique_ptr<TSurface> Pixels, const std::vector<std::uint8_t>& Alpha) {
  const int Width = Pixels->Width(), Height = Pixels->Height();
  HBITMAP Mask = nullptr;
  if (!Alpha.empty()) {
    // Less than half opaque counts as transparent; the colour is black there, so drawing can AND the
    // mask and XOR the colour.
    auto Bits = std::make_unique<TSurface>(Width, Height);
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X)
        if (Alpha[size_t(Y) * size_t(Width) + size_t(X)] < 128) {
          Bits->Row(Y)[X] = 0xFFFFFF;
          Pixels->Row(Y)[X] = 0;
        }
    Mask = CreateBitmapFromSurface(std::move(Bits), true);
  }
  // The decoded pixels become the colour bitmap's own: no second pixel buffer.
  HBITMAP Color = CreateBitmapFromSurface(std::move(Pixels), false);
  Clear();
  FColor = Color;
  FMask = Mask;
  FWidth = Width;
  FHeight = Height;
  FTransparent = Mask != nullptr;
}

void TPngImage::ReadBytes(std::vector<std::uint8_t> Bytes) {
  if (Bytes.empty()) {
    Clear();
    Changed(this);
    return;
  }
  if (Bytes.size() < 8 || std::memcmp(Bytes.data(), PngFileSignature, 8) != 0) InvalidPng("no PNG signature");
  CheckPngSize(Bytes);
  std::vector<BYTE> Alpha;
  auto Pixels = TSurface::LoadPng(Bytes.data(), Bytes.size(), Alpha);
  if (!Pixels) InvalidPng("damaged data");
  SetPixels(std::move(Pixels), Alpha);
  // The bytes are kept (compressed, and with the alpha the pixels lose) to be written back unchanged.
  FImage = std::move(Bytes);
  Changed(this);
}

void TPngImage::LoadFromStream(TStream* Stream) {
  const std::int64_t Count = Stream->Size() - Stream->Position();
  if (Count > MaxPngBytes) InvalidPng("the data is too large");
  // A memory stream's bytes are copied once, into what the image keeps; other streams are read into it.
  if (auto* Memory = dynamic_cast<TCustomMemoryStream*>(Stream)) {
    const std::int64_t Position = Memory->Position();
    Memory->Seek(0, soEnd);
    if (Count <= 0 || !Memory->Memory()) {
      ReadBytes({});
      return;
    }
    const auto* Data = static_cast<const std::uint8_t*>(Memory->Memory()) + Position;
    ReadBytes(std::vector<std::uint8_t>(Data, Data + Count));
    return;
  }
  std::vector<std::uint8_t> Bytes(static_cast<size_t>(std::max<std::int64_t>(Count, 0)));
  if (Count > 0) Stream->ReadBuffer(Bytes.data(), Count);
  ReadBytes(std::move(Bytes));
}

void TPngImage::SaveToStream(TStream* Stream) {
  if (Empty()) return;
  if (FImage.empty()) {
    std::vector<BYTE> Bytes;
    if (!GetBitmapSurface(FColor)->SavePng(Bytes)) throw EInvalidGraphic("PNG image cannot be written");
    Stream->WriteBuffer(Bytes.data(), std::int64_t(Bytes.size()));
  } else {
    Stream->WriteBuffer(FImage.data(), std::int64_t(FImage.size()));
  }
}

void TPngImage::Assign(TPersistent* Source) {
  if (!Source) {
    Clear();
    Changed(this);
    return;
  }
  if (auto* Png = dynamic_cast<TPngImage*>(Source)) {
    if (Png == this) return;
    if (Png->Empty()) {
      Clear();
    } else {
      std::vector<std::uint8_t> Image = Png->FImage;
      HBITMAP Color = CreateBitmapFromSurface(*GetBitmapSurface(Png->FColor), false);
      HBITMAP Mask = Png->FMask ? CreateBitmapFromSurface(*GetBitmapSurface(Png->FMask), true) : nullptr;
      Clear();
      FColor = Color;
      FMask = Mask;
      FWidth = Png->FWidth;
      FHeight = Png->FHeight;
      FTransparent = Mask != nullptr;
      FImage = std::move(Image);
    }
    Changed(this);
    return;
  }
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Source)) {
    if (Bitmap->Empty()) {
      Clear();
    } else {
      SetPixels(std::make_unique<TSurface>(*GetBitmapSurface(Bitmap->Handle())), {});
    }
    Changed(this);
    return;
  }
  inherited::Assign(Source);
}

void TPngImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (Empty()) return;
  HDC Dst = CanvasDC(ACanvas);
  HDC Src = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = nullptr;
  if (FMask) {
    // A monochrome source turns 0 into the text colour and 1 into the background colour.
    const COLORREF OldText = SetTextColor(Dst, RGB(0, 0, 0));
    const COLORREF OldBack = SetBkColor(Dst, RGB(255, 255, 255));
    Old = SelectObject(Src, FMask);
    StretchBlt(Dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Src, 0, 0, FWidth, FHeight, SRCAND);
    SelectObject(Src, FColor);
    StretchBlt(Dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Src, 0, 0, FWidth, FHeight, SRCINVERT);
    SetTextColor(Dst, OldText);
    SetBkColor(Dst, OldBack);
  } else {
    Old = SelectObject(Src, FColor);
    StretchBlt(Dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Src, 0, 0, FWidth, FHeight,
               DWORD(ACanvas->CopyMode()));
  }
  SelectObject(Src, Old);
  DeleteDC(Src);
}

void TPngImage::LoadFromClipboardFormat(WORD Format, std::uintptr_t Data, HPALETTE Palette) {
  if (Format == CF_BITMAP) {
    const TSurface* Pixels = GetBitmapSurface(reinterpret_cast<HBITMAP>(Data));
    if (!Pixels) InvalidPng("no bitmap on the clipboard");
    SetPixels(std::make_unique<TSurface>(*Pixels), {});
    Changed(this);
    return;
  }
  if (Format != CF_PNG()) {
    inherited::LoadFromClipboardFormat(Format, Data, Palette);
    return;
  }
  auto Block = reinterpret_cast<HGLOBAL>(Data);
  const auto* P = static_cast<const std::uint8_t*>(GlobalLock(Block));
  if (!P) InvalidPng("no data on the clipboard");
  const std::size_t Size = GlobalSize(Block);
  if (std::int64_t(Size) > MaxPngBytes) {
    GlobalUnlock(Block);
    InvalidPng("the data is too large");
  }
  std::vector<std::uint8_t> Bytes(P, P + Size);
  GlobalUnlock(Block);
  if (Bytes.empty()) InvalidPng("no data on the clipboard");
  ReadBytes(std::move(Bytes));
}

void TPngImage::SaveToClipboardFormat(WORD& Format, std::uintptr_t& Data, HPALETTE& Palette) {
  Format = WORD(CF_PNG());
  Palette = nullptr;
  Data = 0;
  if (Empty()) return;
  TOwned<TMemoryStream> Bytes(New<TMemoryStream>());
  SaveToStream(Bytes.get());
  HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE, size_t(Bytes->Size()));
  if (!Block) throw EOutOfMemory("Out of memory");
  if (void* P = GlobalLock(Block)) {
    std::memcpy(P, Bytes->Memory(), size_t(Bytes->Size()));
    GlobalUnlock(Block);
  }
  Data = reinterpret_cast<std::uintptr_t>(Block);
}
