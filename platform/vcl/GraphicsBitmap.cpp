// TGraphic and TBitmap with its canvas.

#include <cstring>

#include "platform/base/Filer.h"
#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "platform/gdi/Bmp.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/System.h"
#include "platform/vcl/GraphicsDib.h"

namespace {

// Reading the rest of a stream as an image: no bitmap within the pixel limit takes more than 4 bytes a
// pixel and its headers.
constexpr std::int64_t MaxImageBytes = 4 * TSurface::MaxPicturePixels + 64 * 1024;

// Returns every byte from the current position to the end of the stream. A stream already at or
// past its end gives an empty vector. The size limit is checked before anything is allocated or
// read.
std::vector<std::uint8_t> ReadRest(TStream* Stream) {
  const std::int64_t Count = Stream->Size() - Stream->Position();
  if (Count <= 0) return {};
  if (Count > MaxImageBytes) throw EInvalidGraphic("Bitmap image is too large");
  std::vector<std::uint8_t> Bytes(static_cast<size_t>(Count));
  Stream->ReadBuffer(Bytes.data(), Count);
  return Bytes;
}

// A monochrome bitmap gets 1 bit per pixel and any other gets 32. No initial bits are passed, so
// the caller fills the pixels.
HBITMAP NewBitmap(int Width, int Height, bool Monochrome) {
  return CreateBitmap(Width, Height, 1, Monochrome ? 1 : 32, nullptr);
}

// Maps the bit count stored in a BMP to the format the bitmap reports. Any count not listed, for
// example 2, becomes pfDevice.
TPixelFormat FormatOfBits(int BitCount, bool BlackAndWhite) {
  switch (BitCount) {
    case 1: return BlackAndWhite ? pf1bit : pf4bit;  // a coloured 1-bit image is kept in colour
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfDevice;
  }
}

// The image read from BMP bytes; raises EInvalidGraphic with the reader's reason.
TBmpImage DecodeBmp(const std::uint8_t* Data, std::size_t Size) {
  TBmpImage Image;
  std::string Error;
  if (!ReadBmp(Data, Size, Image, &Error)) throw EInvalidGraphic("Bitmap image is not valid: " + Error);
  return Image;
}

// Serialises the handle's pixels at the given bit depth. A writer failure becomes EInvalidGraphic
// carrying the writer's reason.
std::vector<std::uint8_t> EncodeBmp(HBITMAP Bitmap, int BitCount) {
  std::vector<BYTE> Bytes;
  std::string Error;
  if (!WriteBmp(*GetBitmapSurface(Bitmap), BitCount, Bytes, &Error))
    throw EInvalidGraphic("Bitmap image cannot be written: " + Error);
  return Bytes;
}

// The inverse of FormatOfBits when saving. pf16bit, pf24bit and pfDevice all save at 24 bits, so a
// 16-bit image is not written back at 16 bits.
int BitsOfFormat(TPixelFormat Format) {
  switch (Format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf32bit: return 32;
    default: return 24;
  }
}

}  // namespace

// ---- TGraphic ----

HDC TGraphic::CanvasDC(TCanvas* Canvas) { return Canvas ? Canvas->FHandle : nullptr; }

// Setting the current value again does not notify.
void TGraphic::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed(this);
}

// Setting true goes through Changed, so OnChange fires. Setting false only clears the flag and
// notifies no one.
void TGraphic::SetModified(bool Value) {
  if (Value)
    Changed(this);
  else
    FModified = false;
}

// The flag is set before OnChange runs, so a handler already sees the graphic as modified.
void TGraphic::Changed(TObject*) {
  FModified = true;
  if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const std::string& FileName) {
  // The file is opened read-only and other writers are denied while it is being loaded.
  TOwned<TFileStream> Stream(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
  LoadFromStream(Stream.get());
}

void TGraphic::SaveToFile(const std::string& FileName) {
  TOwned<TFileStream> Stream(New<TFileStream>(FileName, fmCreate));
  SaveToStream(Stream.get());
}

void TGraphic::LoadFromClipboardFormat(WORD, std::uintptr_t, HPALETTE) {
  throw EInvalidGraphic("Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat(WORD&, std::uintptr_t&, HPALETTE&) {
  throw EInvalidGraphic("Unsupported clipboard format");
}

// The "Data" property is streamed only when the graphic is not empty. ReadData and WriteData are
// the two hooks, which subclasses can change.
void TGraphic::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Data", [this](TStream& S) { ReadData(S); }, [this](TStream& S) { WriteData(S); }, !Empty());
}

void TGraphic::ReadData(TStream& Stream) { LoadFromStream(&Stream); }
void TGraphic::WriteData(TStream& Stream) { SaveToStream(&Stream); }

// ---- TBitmapCanvas ----

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

// HandleNeeded comes first so that saved BMP bytes are decoded and the DC draws on real pixels. An
// empty bitmap leaves the memory DC with its default bitmap and no saved original.
void TBitmapCanvas::CreateHandle() {
  FBitmap->HandleNeeded();
  FOwnDC = CreateCompatibleDC(nullptr);
  if (FBitmap->FHandle) FOldBitmap = SelectObject(FOwnDC, FBitmap->FHandle);
  SetHandle(FOwnDC);
}

// The canvas is detached before the DC goes away. The original bitmap is selected back so the
// bitmap is no longer held by the DC when it is deleted or replaced.
void TBitmapCanvas::FreeContext() {
  if (!FOwnDC) return;
  SetHandle(nullptr);
  if (FOldBitmap) SelectObject(FOwnDC, FOldBitmap);
  DeleteDC(FOwnDC);
  FOwnDC = nullptr;
  FOldBitmap = nullptr;
}

// ---- TBitmap ----

TBitmap::~TBitmap() {
  // The canvas is freed first because its DC may still have the handle selected.
  if (FCanvas) FCanvas->Free();
  if (FHandle) DeleteObject(FHandle);
}

// Handles a null source (clear) or another TBitmap (deep copy of the pixels). Any other source
// goes to the inherited Assign.
void TBitmap::Assign(TPersistent* Source) {
  auto* Bitmap = dynamic_cast<TBitmap*>(Source);
  if (!Source || Bitmap) {
    if (Bitmap == this) return;
    HBITMAP Copy = nullptr;
    // The copy is a new GDI bitmap, so the two bitmaps never share a handle.
    if (Bitmap && !Bitmap->Empty()) {
      Bitmap->HandleNeeded();
      Copy = CreateBitmapFromSurface(*GetBitmapSurface(Bitmap->FHandle), Bitmap->Monochrome());
    }
    ReplaceHandle(Copy, Bitmap ? Bitmap->FPixelFormat : pfDevice);
    if (Bitmap) {
      // ReplaceHandle has just cleared FImage, so the source's saved bytes are copied after it.
      FImage = Bitmap->FImage;
      FTransparentColor = Bitmap->FTransparentColor;
      FTransparentMode = Bitmap->FTransparentMode;
      FTransparent = Bitmap->FTransparent;
    }
    Changed(this);
    return;
  }
  inherited::Assign(Source);
}

// Created on first use. OnChanging drops the saved BMP bytes before any drawing, so they cannot go
// stale against the edited pixels.
TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = New<TBitmapCanvas>(this);
    FCanvas->OnChanging = [this](TObject*) { Changing(); };
    FCanvas->OnChange = [this](TObject*) { Changed(this); };
  }
  return FCanvas;
}

void TBitmap::Changing() { FreeImage(); }

void TBitmap::FreeContext() {
  if (FCanvas) FCanvas->FreeContext();
}

// Creates the canvas if needed and forces its DC to exist, so the result can be used as a blit
// source.
HDC TBitmap::SourceDC() {
  Canvas();
  FCanvas->RequiredState({csHandleValid});
  return CanvasDC(FCanvas);
}

// Rebuilds the GDI bitmap from the saved BMP bytes, for example after Dormant. It does nothing
// when a handle already exists, the bitmap is empty, or there are no bytes.
void TBitmap::HandleNeeded() {
  if (FHandle || Empty() || FImage.empty()) return;
  TBmpImage Image = DecodeBmp(FImage.data(), FImage.size());
  FHandle = CreateBitmapFromSurface(std::move(Image.Pixels), Monochrome());
}

// A new handle (or none) with everything that described the old one dropped; no notification.
void TBitmap::ReplaceHandle(HBITMAP Value, TPixelFormat Format) {
  FreeContext();
  // A handle equal to Value is kept rather than deleted, so passing the current handle back is
  // allowed.
  if (FHandle && FHandle != Value) DeleteObject(FHandle);
  FHandle = nullptr;
  FImage.clear();
  const TSurface* Pixels = Value ? GetBitmapSurface(Value) : nullptr;
  if (Pixels && Pixels->Width() > 0 && Pixels->Height() > 0) {
    FHandle = Value;
    FWidth = Pixels->Width();
    FHeight = Pixels->Height();
  } else {
    // A handle with no surface or a zero dimension is deleted here and the bitmap becomes empty.
    if (Value) DeleteObject(Value);
    FWidth = FHeight = 0;
  }
  // The pixels decide monochrome. A mono handle always reports pf1bit. A request for pf1bit with a
  // colour handle becomes pfDevice, so pf1bit never labels colour pixels.
  const bool Mono = FHandle && IsMonochromeBitmap(FHandle);
  FPixelFormat = Mono ? pf1bit : Format == pf1bit ? pfDevice : Format;
}

HBITMAP TBitmap::Handle() {
  HandleNeeded();
  return FHandle;
}

void TBitmap::SetHandle(HBITMAP Value) {
  // Only a no-op when the handle is the same and no saved bytes exist. Otherwise this also drops
  // the saved bytes and resets the format to pfDevice (or pf1bit).
  if (Value == FHandle && FImage.empty()) return;
  ReplaceHandle(Value, pfDevice);
  Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
  HandleNeeded();
  FreeContext();
  HBITMAP Result = FHandle;
  // The handle is cleared before ReplaceHandle so it is not deleted. The caller receives it and
  // the bitmap becomes empty.
  FHandle = nullptr;
  ReplaceHandle(nullptr, FPixelFormat);
  Changed(this);
  return Result;
}

void TBitmap::Dormant() {
  if (!FHandle) return;
  // Keeps the image as BMP bytes so the GDI bitmap can be deleted. HandleNeeded later decodes it
  // back.
  if (FImage.empty()) FImage = EncodeBmp(FHandle, BitsOfFormat(FPixelFormat));
  FreeContext();
  DeleteObject(FHandle);
  FHandle = nullptr;
}

// The bytes are decoded into a handle before they are dropped, so the image itself survives.
void TBitmap::FreeImage() {
  if (FImage.empty()) return;
  HandleNeeded();
  FImage.clear();
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  // Negative sizes clamp to 0, and either dimension at 0 means no pixels at all.
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (AWidth == FWidth && AHeight == FHeight) return;
  HandleNeeded();
  const TPixelFormat Format = FPixelFormat;
  HBITMAP Resized = nullptr;
  if (AWidth > 0 && AHeight > 0) {
    Resized = NewBitmap(AWidth, AHeight, Monochrome());
    TSurface* Pixels = GetBitmapSurface(Resized);
    // New area takes the canvas brush colour, or white when there is no canvas yet.
    COLORREF Back = ColorToRGB(FCanvas ? FCanvas->Brush()->Color() : clWhite);
    DWORD Fill = ColorToPixel(Back);
    // Monochrome fills use a threshold on the channel sum: (128,128,128) sums to 384 and gives
    // white, while (127,127,128) sums to 382 and gives black.
    if (Monochrome()) Fill = GetRValue(Back) + GetGValue(Back) + GetBValue(Back) > 382 ? 0xFFFFFF : 0;
    Pixels->Fill(Fill);
    // The old pixels keep their place at the top-left corner.
    if (FHandle) Pixels->CopyFrom(*GetBitmapSurface(FHandle), {0, 0, FWidth, FHeight}, 0, 0);
  }
  ReplaceHandle(Resized, Format);
  // With no pixels yet the sizes are kept, so that setting the width and then the height makes a bitmap.
  FWidth = AWidth;
  FHeight = AHeight;
  Changed(this);
}

void TBitmap::SetMonochrome(bool Value) {
  if (Value != Monochrome()) SetPixelFormat(Value ? pf1bit : pfDevice);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  // Formats that keep the same monochrome state, and any change on an empty bitmap, only relabel
  // the pixels. Switching between mono and colour converts them.
  if (Value == FPixelFormat) return;
  const bool ToMono = Value == pf1bit;
  if (Empty() || ToMono == Monochrome()) {
    FreeImage();  // saved data follows the new format
    FPixelFormat = Value;
    Changed(this);
    return;
  }
  HandleNeeded();
  // As a blit converts: white stays white, every other colour turns black.
  const TSurface& Old = *GetBitmapSurface(FHandle);
  HBITMAP Converted = NewBitmap(FWidth, FHeight, ToMono);
  TSurface& New = *GetBitmapSurface(Converted);
  if (ToMono) {
    for (int Y = 0; Y < FHeight; ++Y)
      for (int X = 0; X < FWidth; ++X) New.Row(Y)[X] = (Old.Row(Y)[X] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
  } else {
    New.CopyFrom(Old, Old.BoundsRect(), 0, 0);
  }
  ReplaceHandle(Converted, Value);
  Changed(this);
}

// In auto mode the colour comes from the pixel in column 0 of the last row, except that a
// monochrome bitmap always gives white and an empty one gives clNone.
TColor TBitmap::TransparentColor() {
  if (FTransparentMode == tmFixed) return FTransparentColor;
  if (Monochrome()) return clWhite;
  if (Empty()) return clNone;
  HandleNeeded();
  return TColor(GetBitmapSurface(FHandle)->PixelColor(0, FHeight - 1));
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  // clDefault is the value that switches back to automatic.
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  FTransparentColor = Value;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  // Switching to fixed captures the current automatic colour, so the colour itself stays the same
  // but no longer follows the pixels.
  SetTransparentColor(Value == tmAuto ? clDefault : TransparentColor());
}

// The whole bitmap is stretched to Rect. Transparent bitmaps skip the transparent colour, and
// others use the target canvas's CopyMode as the raster operation.
void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (Empty()) return;
  HDC Dst = CanvasDC(ACanvas);
  HDC Src = SourceDC();
  if (Transparent())
    TransparentBlt(Dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Src, 0, 0, FWidth, FHeight,
                   ColorToRGB(TransparentColor()));
  else
    StretchBlt(Dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Src, 0, 0, FWidth, FHeight,
               DWORD(ACanvas->CopyMode()));
}

void TBitmap::ReadBytes(const std::uint8_t* Data, std::size_t Size) {
  // Zero bytes is a valid empty image: the bitmap is cleared and a change is still reported.
  if (Size == 0) {
    ReplaceHandle(nullptr, pfDevice);
    Changed(this);
    return;
  }
  TBmpImage Image = DecodeBmp(Data, Size);  // raises before anything changes
  // The decoded pixels become the handle's: one pixel buffer, and no copy of the bytes is kept.
  const TPixelFormat Format = FormatOfBits(Image.BitCount, Image.Monochrome);
  ReplaceHandle(CreateBitmapFromSurface(std::move(Image.Pixels), Image.Monochrome), Format);
  Changed(this);
}

void TBitmap::LoadFromStream(TStream* Stream) {
  // A memory stream is read where its bytes are: a picture in a blob value is never copied to be read.
  if (auto* Memory = dynamic_cast<TCustomMemoryStream*>(Stream)) {
    // The size limit is checked before the seek, so a refused image leaves the stream position
    // where it was.
    const std::int64_t Position = Memory->Position(), Count = Memory->Size() - Position;
    if (Count > MaxImageBytes) throw EInvalidGraphic("Bitmap image is too large");
    Memory->Seek(0, soEnd);  // the rest is consumed, as a read of it would
    // A memory stream with no buffer, or nothing left to read, loads as an empty bitmap.
    if (Count <= 0 || !Memory->Memory()) {
      ReadBytes(nullptr, 0);
      return;
    }
    ReadBytes(static_cast<const std::uint8_t*>(Memory->Memory()) + Position, std::size_t(Count));
    return;
  }
  const std::vector<std::uint8_t> Bytes = ReadRest(Stream);
  ReadBytes(Bytes.data(), Bytes.size());
}

void TBitmap::SaveToStream(TStream* Stream) {
  // An empty bitmap writes nothing. Saved BMP bytes are written as they are, and otherwise the
  // pixels are encoded at the depth of FPixelFormat.
  if (Empty()) return;
  if (FImage.empty()) {
    HandleNeeded();
    const std::vector<std::uint8_t> Bytes = EncodeBmp(FHandle, BitsOfFormat(FPixelFormat));
    Stream->WriteBuffer(Bytes.data(), std::int64_t(Bytes.size()));
  } else {
    Stream->WriteBuffer(FImage.data(), std::int64_t(FImage.size()));
  }
}

void TBitmap::ReadData(TStream& Stream) {
  // The stored form is a 32-bit length followed by that many BMP bytes. The length is checked
  // against what the stream still holds before anything is allocated.
  std::int32_t Size = 0;
  Stream.ReadBuffer(&Size, sizeof(Size));
  if (Size < 0 || Size > Stream.Size() - Stream.Position()) throw EInvalidGraphic("Bitmap image is not valid: wrong size");
  std::vector<std::uint8_t> Bytes(static_cast<size_t>(Size));
  Stream.ReadBuffer(Bytes.data(), Size);
  ReadBytes(Bytes.data(), Bytes.size());
}

void TBitmap::WriteData(TStream& Stream) {
  TOwned<TMemoryStream> Image(New<TMemoryStream>());
  SaveToStream(Image.get());
  // An empty bitmap writes a length of 0, which ReadData turns back into an empty bitmap.
  const std::int32_t Size = std::int32_t(Image->Size());
  Stream.WriteBuffer(&Size, sizeof(Size));
  Stream.WriteBuffer(Image->Memory(), Size);
}

void TBitmap::LoadFromResourceName(HINSTANCE, std::string_view ResName) {
  // A "BMP" resource is taken as a complete BMP file. The instance argument is not used.
  if (auto Bytes = FindResource(ResName, "BMP")) {
    ReadBytes(Bytes->data(), Bytes->size());
    return;
  }
  auto Bytes = FindResource(ResName, "BITMAP");
  if (!Bytes) throw EResNotFound("Resource " + std::string(ResName) + " not found");
  // A "BITMAP" resource starting with "BM" already carries a file header, so it is read directly.
  if (Bytes->size() >= 2 && (*Bytes)[0] == 'B' && (*Bytes)[1] == 'M') {
    ReadBytes(Bytes->data(), Bytes->size());
    return;
  }
  // A bitmap resource without its file header.
  const std::vector<std::uint8_t> File = zv::detail::DibToBmpFile(*Bytes, zv::detail::DibLayout(*Bytes, false));
  ReadBytes(File.data(), File.size());
}

void TBitmap::LoadFromClipboardFormat(WORD Format, std::uintptr_t Data, HPALETTE Palette) {
  // Only CF_BITMAP is handled here; every other format goes to TGraphic, which raises.
  if (Format != CF_BITMAP) {
    inherited::LoadFromClipboardFormat(Format, Data, Palette);
    return;
  }
  const auto Source = reinterpret_cast<HBITMAP>(Data);
  const TSurface* Pixels = GetBitmapSurface(Source);
  if (!Pixels) throw EInvalidGraphic("Bitmap image is not valid: no bitmap on the clipboard");
  // A new bitmap is built from the clipboard bitmap's pixels. A mono source comes out as pf1bit
  // through ReplaceHandle.
  ReplaceHandle(CreateBitmapFromSurface(*Pixels, IsMonochromeBitmap(Source)), pfDevice);
  Changed(this);
}

void TBitmap::SaveToClipboardFormat(WORD& Format, std::uintptr_t& Data, HPALETTE& Palette) {
  Format = CF_BITMAP;
  Palette = nullptr;
  // Data stays 0 for an empty bitmap. Otherwise each call produces a new bitmap that the bitmap
  // does not keep.
  Data = 0;
  HandleNeeded();
  if (FHandle)
    Data = reinterpret_cast<std::uintptr_t>(CreateBitmapFromSurface(*GetBitmapSurface(FHandle), Monochrome()));
}
