// TIcon, TPicture and the registry of graphic file formats.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/ByteOrder.h"
#include "platform/base/Filer.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Bmp.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/GraphicsDib.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"

namespace {

struct TFileFormat {
  std::string Extension;  // lower case, without the dot
  std::string Description;
  TGraphicClass GraphicClass;
};

// Searched newest first, so a later registration of an extension wins.
std::vector<TFileFormat>& FileFormats() {
  static std::vector<TFileFormat> List = {{"ico", "Icons", TIcon::StaticClass()},
                                          {"png", "PNG images", TPngImage::StaticClass()},
                                          {"bmp", "Bitmaps", TBitmap::StaticClass()}};
  return List;
}

std::vector<std::pair<WORD, TGraphicClass>>& ClipboardFormatList() {
  static std::vector<std::pair<WORD, TGraphicClass>> List = {{WORD(CF_BITMAP), TBitmap::StaticClass()},
                                                             {WORD(CF_PNG()), TPngImage::StaticClass()}};
  return List;
}

std::string NormalExtension(std::string_view Extension) {
  if (!Extension.empty() && Extension.front() == '.') Extension.remove_prefix(1);
  return AnsiLowerCase(Extension);
}

TGraphicClass FindClassName(std::string_view Name) {
  const auto& List = FileFormats();
  for (auto It = List.rbegin(); It != List.rend(); ++It)
    if (SameText(It->GraphicClass->ClassName(), Name)) return It->GraphicClass;
  return nullptr;
}

TGraphic* NewGraphicOf(TGraphicClass Class) {
  TObject* Object = Class->Create(nullptr);
  auto* Graphic = dynamic_cast<TGraphic*>(Object);
  if (!Graphic) {
    Object->Free();
    throw EInvalidGraphic(std::string(Class->ClassName()) + " is not a graphic class");
  }
  return Graphic;
}

// Icon files: a directory of images; we read the first.
constexpr std::int64_t MaxIconBytes = 64LL * 1024 * 1024;
constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The format's largest image (a directory entry's size byte 0 stands for 256).
constexpr std::int64_t MaxIconSide = 256;

[[noreturn]] void InvalidIcon(const std::string& Why) { throw EInvalidGraphic("Icon image is not valid: " + Why); }

// Checked before anything is decoded: a small file can declare an image of gigabytes.
void CheckIconSize(std::int64_t Width, std::int64_t Height) {
  if (Width > MaxIconSide || Height > MaxIconSide || Height < -MaxIconSide)
    InvalidIcon("the image is " + std::to_string(Width) + " x " + std::to_string(Height < 0 ? -Height : Height) +
                " pixels, larger than an icon's 256 x 256");
}

// The colour image through the BMP reader, then the mask: from the alpha of a 32-bit image that has
// one, else the 1-bit rows after the colour rows (an image without them is opaque).
void ReadIconDib(std::span<const std::uint8_t> Dib, std::unique_ptr<TSurface>& Pixels, std::unique_ptr<TSurface>& Mask) {
  const zv::detail::TDibLayout L = zv::detail::DibLayout(Dib, true);
  CheckIconSize(L.Width, L.Height);
  if (L.Height < 0) InvalidIcon("the image is stored top-down");
  const std::vector<std::uint8_t> File = zv::detail::DibToBmpFile(Dib, L);
  TBmpImage Image;
  std::string Error;
  if (!ReadBmp(File.data(), File.size(), Image, &Error)) InvalidIcon(Error);
  Pixels = std::move(Image.Pixels);
  Mask = std::make_unique<TSurface>(L.Width, L.Height);
  const std::uint64_t Colour = L.PixelOffset, ColourBytes = L.RowBytes * std::uint64_t(L.Height);
  // Compressed colour rows are shorter than RowBytes * Height: such an image has neither alpha nor a
  // mask that can be found, and is drawn opaque.
  const bool Uncompressed = Colour + ColourBytes <= Dib.size();
  bool HasAlpha = false;
  if (L.BitCount == 32 && Uncompressed)
    for (std::uint64_t K = 3; K < ColourBytes && !HasAlpha; K += 4) HasAlpha = Dib[Colour + K] != 0;
  const std::uint64_t MaskRow = (std::uint64_t(L.Width) + 31) / 32 * 4;
  const bool HasMask = Uncompressed && Dib.size() - Colour - ColourBytes >= MaskRow * std::uint64_t(L.Height);
  for (int Y = 0; Y < L.Height; ++Y) {
    const int Row = L.Height - 1 - Y;  // bottom-up
    for (int X = 0; X < L.Width; ++X) {
      bool Transparent = false;
      if (HasAlpha)
        Transparent = Dib[Colour + L.RowBytes * std::uint64_t(Row) + 4 * std::uint64_t(X) + 3] < 128;
      else if (HasMask)
        Transparent = (Dib[Colour + ColourBytes + MaskRow * std::uint64_t(Row) + std::uint64_t(X) / 8] >> (7 - X % 8)) & 1;
      if (Transparent) Mask->Row(Y)[X] = 0xFFFFFF;
    }
  }
}

std::vector<std::uint8_t> IconDib(const TSurface& Pixels, const TSurface& Mask) {
  const int W = Pixels.Width(), H = Pixels.Height();
  const std::uint64_t MaskRow = (std::uint64_t(W) + 31) / 32 * 4;
  std::vector<std::uint8_t> Out;
  const auto Put32 = [&](std::uint32_t V) {
    for (int K = 0; K < 4; ++K) Out.push_back(std::uint8_t(V >> (8 * K)));
  };
  Put32(40), Put32(std::uint32_t(W)), Put32(std::uint32_t(2 * H)), Put32(1 | 32 << 16), Put32(BI_RGB);
  Put32(std::uint32_t((4 * std::uint64_t(W) + MaskRow) * std::uint64_t(H))), Put32(0), Put32(0), Put32(0), Put32(0);
  for (int Y = H - 1; Y >= 0; --Y)
    for (int X = 0; X < W; ++X) Put32(Mask.Row(Y)[X] ? 0u : (Pixels.Row(Y)[X] & 0xFFFFFF) | 0xFF000000u);
  std::vector<std::uint8_t> Row(static_cast<size_t>(MaskRow));
  for (int Y = H - 1; Y >= 0; --Y) {
    std::fill(Row.begin(), Row.end(), 0);
    for (int X = 0; X < W; ++X)
      if (Mask.Row(Y)[X]) Row[size_t(X / 8)] |= std::uint8_t(0x80 >> (X % 8));
    Out.insert(Out.end(), Row.begin(), Row.end());
  }
  return Out;
}

}  // namespace

// ---- registry ----

void TPicture::RegisterFileFormat(std::string_view Extension, std::string_view Description,
                                  TGraphicClass GraphicClass) {
  if (!GraphicClass || !GraphicClass->InheritsFrom(TGraphic::StaticClass()))
    throw EInvalidGraphic("Only graphic classes can be registered for a file format");
  FileFormats().push_back({NormalExtension(Extension), std::string(Description), GraphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass GraphicClass) {
  std::erase_if(FileFormats(), [&](const TFileFormat& F) { return F.GraphicClass->InheritsFrom(GraphicClass); });
  std::erase_if(ClipboardFormatList(), [&](const auto& F) { return F.second->InheritsFrom(GraphicClass); });
}

void TPicture::RegisterClipboardFormat(WORD Format, TGraphicClass GraphicClass) {
  if (!GraphicClass || !GraphicClass->InheritsFrom(TGraphic::StaticClass()))
    throw EInvalidGraphic("Only graphic classes can be registered for a clipboard format");
  ClipboardFormatList().emplace_back(Format, GraphicClass);
}

bool TPicture::SupportsClipboardFormat(WORD Format) {
  for (const auto& F : ClipboardFormatList())
    if (F.first == Format) return true;
  return false;
}

std::vector<std::pair<WORD, TGraphicClass>> TPicture::ClipboardFormats() {
  const auto& List = ClipboardFormatList();
  return {List.rbegin(), List.rend()};
}

TGraphicClass FindGraphicClass(std::string_view Extension) {
  const std::string Ext = NormalExtension(Extension);
  const auto& List = FileFormats();
  for (auto It = List.rbegin(); It != List.rend(); ++It)
    if (It->Extension == Ext) return It->GraphicClass;
  return nullptr;
}

std::string GraphicExtension(TGraphicClass GraphicClass) {
  const auto& List = FileFormats();
  for (auto It = List.rbegin(); It != List.rend(); ++It)
    if (It->GraphicClass == GraphicClass) return It->Extension;
  return {};
}

namespace {

void BuildFilters(TGraphicClass GraphicClass, std::string& Descriptions, std::string& Masks) {
  int Count = 0;
  const auto& List = FileFormats();
  for (auto It = List.rbegin(); It != List.rend(); ++It) {
    if (It->Extension.empty() || !It->GraphicClass->InheritsFrom(GraphicClass)) continue;
    if (Count++) {
      Descriptions += '|';
      Masks += ';';
    }
    Descriptions += It->Description + " (*." + It->Extension + ")|*." + It->Extension;
    Masks += "*." + It->Extension;
  }
  if (Count > 1) Descriptions = "All (" + Masks + ")|" + Masks + "|" + Descriptions;
}

}  // namespace

std::string GraphicFilter(TGraphicClass GraphicClass) {
  std::string Descriptions, Masks;
  BuildFilters(GraphicClass, Descriptions, Masks);
  return Descriptions;
}

std::string GraphicFileMask(TGraphicClass GraphicClass) {
  std::string Descriptions, Masks;
  BuildFilters(GraphicClass, Descriptions, Masks);
  return Masks;
}

// ---- TIcon ----

TIcon::TIcon() { FTransparent = true; }

TIcon::~TIcon() { Clear(); }

void TIcon::Clear() {
  if (FHandle) DestroyIcon(FHandle);
  FHandle = nullptr;
  if (FColor) DeleteObject(FColor);
  if (FMask) DeleteObject(FMask);
  FColor = FMask = nullptr;
  FWidth = FHeight = 0;
}

void TIcon::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

void TIcon::Assign(TPersistent* Source) {
  auto* Icon = dynamic_cast<TIcon*>(Source);
  if (!Source || Icon) {
    if (Icon == this) return;
    if (Icon && !Icon->Empty())
      SetBitmaps(Icon->FColor, Icon->FMask);
    else {
      Clear();
      Changed(this);
    }
    return;
  }
  inherited::Assign(Source);
}

void TIcon::SetBitmaps(HBITMAP Color, HBITMAP Mask) {
  const TSurface* ColorPixels = GetBitmapSurface(Color);
  if (!ColorPixels || ColorPixels->Width() == 0 || ColorPixels->Height() == 0) {
    Clear();
    Changed(this);
    return;
  }
  TSurface Image(ColorPixels->Width(), ColorPixels->Height());
  Image.CopyFrom(*ColorPixels, ColorPixels->BoundsRect(), 0, 0);
  TSurface Bits(Image.Width(), Image.Height());
  if (const TSurface* MaskPixels = GetBitmapSurface(Mask)) {
    // Any colour but white is opaque, as a blit to a monochrome bitmap decides.
    for (int Y = 0; Y < Bits.Height(); ++Y)
      for (int X = 0; X < Bits.Width(); ++X)
        Bits.Row(Y)[X] = (MaskPixels->Pixel(X, Y) & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
  }
  // The colour is black under the mask, so drawing can AND the mask and XOR the colour.
  for (int Y = 0; Y < Bits.Height(); ++Y)
    for (int X = 0; X < Bits.Width(); ++X)
      if (Bits.Row(Y)[X]) Image.Row(Y)[X] = 0;
  Clear();
  FColor = CreateBitmapFromSurface(Image, false);
  FMask = CreateBitmapFromSurface(Bits, true);
  FWidth = Image.Width();
  FHeight = Image.Height();
  Changed(this);
}

HICON TIcon::Handle() {
  if (FHandle || Empty()) return FHandle;
  const TSurface* Colour = GetBitmapSurface(FColor);
  const TSurface* Mask = GetBitmapSurface(FMask);
  if (!Colour || !Mask) return nullptr;
  std::vector<DWORD> Pixels(size_t(FWidth) * size_t(FHeight));
  std::vector<BYTE> Transparent(Pixels.size());
  for (int Y = 0; Y < FHeight; ++Y)
    for (int X = 0; X < FWidth; ++X) {
      const size_t I = size_t(Y) * size_t(FWidth) + size_t(X);
      Pixels[I] = Colour->Pixel(X, Y) & 0xFFFFFF;
      Transparent[I] = (Mask->Pixel(X, Y) & 0xFFFFFF) == 0xFFFFFF;
    }
  FHandle = CreateIconFromPixels(FWidth, FHeight, Pixels.data(), Transparent.data());
  return FHandle;
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (Empty()) return;
  HDC Dst = CanvasDC(ACanvas);
  HDC Src = CreateCompatibleDC(nullptr);
  // A monochrome source turns 0 into the text colour and 1 into the background colour.
  const COLORREF OldText = SetTextColor(Dst, RGB(0, 0, 0));
  const COLORREF OldBack = SetBkColor(Dst, RGB(255, 255, 255));
  HGDIOBJ Old = SelectObject(Src, FMask);
  StretchBlt(Dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Src, 0, 0, FWidth, FHeight, SRCAND);
  SelectObject(Src, FColor);
  StretchBlt(Dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Src, 0, 0, FWidth, FHeight, SRCINVERT);
  SelectObject(Src, Old);
  DeleteDC(Src);
  SetTextColor(Dst, OldText);
  SetBkColor(Dst, OldBack);
}

void TIcon::LoadFromStream(TStream* Stream) {
  const std::int64_t Count = Stream->Size() - Stream->Position();
  if (Count > MaxIconBytes) InvalidIcon("the file is too large");
  std::vector<std::uint8_t> Bytes(size_t(std::max<std::int64_t>(Count, 0)));
  Stream->ReadBuffer(Bytes.data(), std::int64_t(Bytes.size()));
  if (Bytes.empty()) {
    Clear();
    Changed(this);
    return;
  }
  if (Bytes.size() < 6 + 16 || Bytes[0] != 0 || Bytes[1] != 0 || Bytes[2] != 1 || Bytes[3] != 0)
    InvalidIcon("no icon file header");
  if (Bytes[4] == 0 && Bytes[5] == 0) InvalidIcon("the file holds no image");
  const std::uint32_t Size = zv::detail::GetLE32(&Bytes[6 + 8]), Offset = zv::detail::GetLE32(&Bytes[6 + 12]);
  if (Offset > Bytes.size() || Size > Bytes.size() - Offset) InvalidIcon("the image lies outside the file");
  const std::span<const std::uint8_t> Image(Bytes.data() + Offset, Size);

  std::unique_ptr<TSurface> Pixels, Mask;
  if (Image.size() >= 8 && std::equal(PngSignature, PngSignature + 8, Image.begin())) {
    // The header chunk comes first: its width and height follow the signature and the chunk's length and type.
    if (Image.size() >= 24 && std::memcmp(&Image[12], "IHDR", 4) == 0)
      CheckIconSize(zv::detail::GetBE32(&Image[16]), zv::detail::GetBE32(&Image[20]));
    Pixels = TSurface::LoadPng(Image.data(), Image.size());
    if (!Pixels || Pixels->Width() == 0) InvalidIcon("the PNG image cannot be read");
  } else {
    ReadIconDib(Image, Pixels, Mask);
  }
  HBITMAP Color = CreateBitmapFromSurface(*Pixels, false);
  HBITMAP MaskBitmap = Mask ? CreateBitmapFromSurface(*Mask, true) : nullptr;
  SetBitmaps(Color, MaskBitmap);
  DeleteObject(Color);
  if (MaskBitmap) DeleteObject(MaskBitmap);
}

void TIcon::SaveToStream(TStream* Stream) {
  if (Empty()) return;
  const std::vector<std::uint8_t> Dib = IconDib(*GetBitmapSurface(FColor), *GetBitmapSurface(FMask));
  std::vector<std::uint8_t> Out = {0, 0, 1, 0, 1, 0};
  const auto Put32 = [&](std::uint32_t V) {
    for (int K = 0; K < 4; ++K) Out.push_back(std::uint8_t(V >> (8 * K)));
  };
  Out.push_back(std::uint8_t(FWidth >= 256 ? 0 : FWidth));
  Out.push_back(std::uint8_t(FHeight >= 256 ? 0 : FHeight));
  Out.insert(Out.end(), {0, 0, 1, 0, 32, 0});
  Put32(std::uint32_t(Dib.size()));
  Put32(6 + 16);
  Out.insert(Out.end(), Dib.begin(), Dib.end());
  Stream->WriteBuffer(Out.data(), std::int64_t(Out.size()));
}

// ---- TPicture ----

TPicture::~TPicture() {
  if (FGraphic) FGraphic->Free();
}

void TPicture::Changed(TObject*) {
  if (OnChange) OnChange(this);
}

void TPicture::SetNewGraphic(TGraphic* Value) {
  if (FGraphic) FGraphic->Free();
  FGraphic = Value;
  if (FGraphic) FGraphic->OnChange = [this](TObject* Sender) { Changed(Sender); };
  Changed(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
  if (Value == FGraphic) return;
  TGraphic* Copy = nullptr;
  if (Value) {
    Copy = NewGraphicOf(Value->ClassType());
    try {
      Copy->Assign(Value);
    } catch (...) {
      Copy->Free();
      throw;
    }
  }
  SetNewGraphic(Copy);
}

void TPicture::AdoptGraphic(TGraphic* Value) {
  if (Value != FGraphic) SetNewGraphic(Value);
}

template <class T>
T* TPicture::ForceGraphic() {
  if (auto* Typed = dynamic_cast<T*>(FGraphic)) return Typed;
  T* Typed = New<T>();
  SetNewGraphic(Typed);
  return Typed;
}

TBitmap* TPicture::Bitmap() { return ForceGraphic<TBitmap>(); }
TIcon* TPicture::Icon() { return ForceGraphic<TIcon>(); }

void TPicture::Assign(TPersistent* Source) {
  if (!Source)
    SetGraphic(nullptr);
  else if (auto* Picture = dynamic_cast<TPicture*>(Source))
    SetGraphic(Picture->FGraphic);
  else if (auto* Graphic = dynamic_cast<TGraphic*>(Source))
    SetGraphic(Graphic);
  else
    inherited::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest) {
  if (FGraphic && Dest && FGraphic->InheritsFrom(Dest->ClassType()))
    Dest->Assign(FGraphic);
  else
    inherited::AssignTo(Dest);
}

void TPicture::LoadFromFile(const std::string& FileName) {
  const std::string Ext = NormalExtension(ExtractFileExt(FileName));
  TGraphicClass Class = FindGraphicClass(Ext);
  if (!Class) throw EInvalidGraphic("Unknown picture file extension (." + Ext + ")");
  TGraphic* Graphic = NewGraphicOf(Class);
  try {
    Graphic->LoadFromFile(FileName);
  } catch (...) {
    Graphic->Free();
    throw;
  }
  SetNewGraphic(Graphic);
}

void TPicture::SaveToFile(const std::string& FileName) {
  if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Data", [this](TStream& S) { ReadData(S); }, [this](TStream& S) { WriteData(S); }, FGraphic != nullptr);
}

// The class name as a length byte and its characters, then the graphic's own data.
void TPicture::ReadData(TStream& Stream) {
  std::uint8_t Length = 0;
  Stream.ReadBuffer(&Length, 1);
  std::string Name(Length, '\0');
  Stream.ReadBuffer(Name.data(), Length);
  if (Name.empty()) {
    SetNewGraphic(nullptr);
    return;
  }
  TGraphicClass Class = FindClassName(Name);
  if (!Class) throw EInvalidGraphic("Unknown picture format " + Name);
  TGraphic* Graphic = NewGraphicOf(Class);
  try {
    Graphic->ReadData(Stream);
  } catch (...) {
    Graphic->Free();
    throw;
  }
  SetNewGraphic(Graphic);
}

void TPicture::WriteData(TStream& Stream) {
  const std::string Name = FGraphic ? FGraphic->ClassName().substr(0, 255) : std::string();
  const std::uint8_t Length = std::uint8_t(Name.size());
  Stream.WriteBuffer(&Length, 1);
  Stream.WriteBuffer(Name.data(), Length);
  if (FGraphic) FGraphic->WriteData(Stream);
}
