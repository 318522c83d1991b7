// Image lists over the drawing layer's lists: editing, drawing, change links, streaming, drag images.

#include "platform/vcl/ImgList.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/ByteOrder.h"
#include "platform/base/Filer.h"
#include "platform/base/Streams.h"
#include "platform/gdi/Bmp.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"

namespace {

constexpr UINT SwapImages = 1;           // ImageList_Copy exchanges the two images
constexpr DWORD RopDSPDxax = 0x00E20746;  // the pattern where the source is white, else the destination
constexpr int MaxImageSide = 4096;

// Colours as the drawing layer's list takes them.
COLORREF DrawColor(TColor Color) {
  if (Color == clNone) return CLR_NONE;
  if (Color == clDefault) return CLR_DEFAULT;
  return ColorToRGB(Color);
}
COLORREF ListBackColor(TColor Color) { return Color == clNone || Color == clDefault ? CLR_NONE : ColorToRGB(Color); }

[[noreturn]] void IndexError() { throw EInvalidOperation("Invalid ImageList Index"); }

// Bitmaps made here are freed on every path.
struct TBitmapPair {
  HBITMAP Image = nullptr, Mask = nullptr;
  TBitmapPair() = default;
  TBitmapPair(const TBitmapPair&) = delete;
  TBitmapPair& operator=(const TBitmapPair&) = delete;
  ~TBitmapPair() {
    if (Image) DeleteObject(Image);
    if (Mask) DeleteObject(Mask);
  }
};

// The icon stretched to Width x Height, with its mask.
void ScaledIcon(TIcon* Icon, int Width, int Height, TBitmapPair& Out) {
  Out.Image = CreateBitmap(Width, Height, 1, 32, nullptr);
  Out.Mask = CreateBitmap(Width, Height, 1, 1, nullptr);
  HDC Src = CreateCompatibleDC(nullptr), Dst = CreateCompatibleDC(nullptr);
  for (auto [From, To] : {std::pair{Icon->ColorBitmap(), Out.Image}, std::pair{Icon->MaskBitmap(), Out.Mask}}) {
    HGDIOBJ OldSrc = SelectObject(Src, From), OldDst = SelectObject(Dst, To);
    StretchBlt(Dst, 0, 0, Width, Height, Src, 0, 0, Icon->Width(), Icon->Height(), SRCCOPY);
    SelectObject(Src, OldSrc);
    SelectObject(Dst, OldDst);
  }
  DeleteDC(Src);
  DeleteDC(Dst);
}

// The stream layout of the "Bitmap" property: this header, then a BMP of all images four to a row
// and, for a masked list, a BMP of their masks in the same places.
constexpr char Magic[4] = {'Z', 'V', 'I', 'L'};
constexpr std::uint16_t Version = 1;
constexpr size_t HeaderSize = 28;
constexpr std::int64_t MaxDataBytes = 256LL * 1024 * 1024;

[[noreturn]] void InvalidData(const std::string& Why) { throw EReadError("Image list data is not valid: " + Why); }

std::unique_ptr<TSurface> DecodeStrip(const std::uint8_t* Data, size_t Size, int Width, int Height, const char* What) {
  TBmpImage Image;
  std::string Error;
  if (!ReadBmp(Data, Size, Image, &Error)) InvalidData(std::string(What) + ": " + Error);
  if (Image.Pixels->Width() != Width || Image.Pixels->Height() != Height)
    InvalidData(std::string(What) + " does not have the size of the images");
  return std::move(Image.Pixels);
}

}  // namespace

// ---- TChangeLink ----

TChangeLink::~TChangeLink() {
  if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (OnChange) OnChange(FSender);
}

// ---- TCustomImageList ----

TCustomImageList::~TCustomImageList() {
  while (!FClients.empty()) UnRegisterChanges(FClients.back());
  FreeHandle();
  if (FMonoBitmap) FMonoBitmap->Free();
}

void TCustomImageList::HandleNeeded() {
  if (FHandle) return;
  FHandle = ImageList_Create(FWidth, FHeight, (FMasked ? UINT(ILC_MASK) : 0u) | ILC_COLORDDB, FAllocBy, FAllocBy);
  ImageList_SetBkColor(FHandle, ListBackColor(FBkColor));
}

void TCustomImageList::FreeHandle() {
  if (FHandle && !FShareImages) ImageList_Destroy(FHandle);
  FHandle = nullptr;
}

HIMAGELIST TCustomImageList::Handle() {
  HandleNeeded();
  return FHandle;
}

void TCustomImageList::SetHandle(HIMAGELIST Value) {
  if (Value == FHandle) return;
  FreeHandle();
  FHandle = Value;
  int W = 0, H = 0;
  if (FHandle && ImageList_GetIconSize(FHandle, &W, &H)) {
    FWidth = W;
    FHeight = H;
  }
  Change();
}

int TCustomImageList::Count() const { return FHandle ? ImageList_GetImageCount(FHandle) : 0; }

void TCustomImageList::SetWidth(int Value) {
  if (Value == FWidth) return;
  if (Value < 1 || Value > MaxImageSide) throw EInvalidOperation("Invalid image size");
  FWidth = Value;
  if (FHandle) ImageList_SetIconSize(FHandle, FWidth, FHeight);
  Change();
}

void TCustomImageList::SetHeight(int Value) {
  if (Value == FHeight) return;
  if (Value < 1 || Value > MaxImageSide) throw EInvalidOperation("Invalid image size");
  FHeight = Value;
  if (FHandle) ImageList_SetIconSize(FHandle, FWidth, FHeight);
  Change();
}

void TCustomImageList::SetMasked(bool Value) {
  if (Value == FMasked) return;
  FMasked = Value;
  if (FHandle) {
    // The images move into a list of the new kind.
    HIMAGELIST Old = FHandle;
    FHandle = nullptr;
    HandleNeeded();
    for (int I = 0, N = ImageList_GetImageCount(Old); I < N; ++I) {
      TBitmapPair Copy;
      CopyImage(Old, I, Copy.Image, Copy.Mask);
      ImageList_Add(FHandle, Copy.Image, Copy.Mask);
    }
    if (!FShareImages) ImageList_Destroy(Old);
  }
  Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
  if (Value == FBkColor) return;
  FBkColor = Value;
  if (FHandle) ImageList_SetBkColor(FHandle, ListBackColor(FBkColor));
  Change();
}

void TCustomImageList::SetBlendColor(TColor Value) {
  if (Value == FBlendColor) return;
  FBlendColor = Value;
  Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
  if (Value == FDrawingStyle) return;
  FDrawingStyle = Value;
  Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
  if (Value == FImageType) return;
  FImageType = Value;
  Change();
}

void TCustomImageList::Assign(TPersistent* Source) {
  auto* List = dynamic_cast<TCustomImageList*>(Source);
  if (!List) {
    inherited::Assign(Source);
    return;
  }
  if (List == this) return;
  FreeHandle();
  FWidth = List->FWidth;
  FHeight = List->FHeight;
  FMasked = List->FMasked;
  FImageType = List->FImageType;
  FDrawingStyle = List->FDrawingStyle;
  FBkColor = List->FBkColor;
  FBlendColor = List->FBlendColor;
  FAllocBy = List->FAllocBy;
  FShareImages = false;
  if (List->FHandle) {
    FHandle = ImageList_Duplicate(List->FHandle);
    ImageList_SetBkColor(FHandle, ListBackColor(FBkColor));
  }
  Change();
}

// ---- editing ----

void TCustomImageList::CheckImage(TBitmap* Image) const {
  if (!Image || Image->Width() < FWidth || Image->Height() < FHeight) throw EInvalidOperation("Invalid image size");
}

void TCustomImageList::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit) IndexError();
}

void TCustomImageList::CopyImage(HIMAGELIST List, int Index, HBITMAP& Image, HBITMAP& Mask) {
  IMAGEINFO Info;
  Image = Mask = nullptr;
  if (!ImageList_GetImageInfo(List, Index, &Info)) return;
  const TRect& R = Info.rcImage;
  TSurface Pixels(R.Width(), R.Height());
  Pixels.CopyFrom(*GetBitmapSurface(Info.hbmImage), R, 0, 0);
  Image = CreateBitmapFromSurface(Pixels, false);
  if (Info.hbmMask) {
    Pixels.CopyFrom(*GetBitmapSurface(Info.hbmMask), R, 0, 0);
    Mask = CreateBitmapFromSurface(Pixels, true);
  }
}

void TCustomImageList::MoveImages(int From, int Count, int To) {
  for (int K = 0; K < Count; ++K)
    for (int J = From + K; J > To + K; --J) ImageList_Copy(FHandle, J, FHandle, J - 1, SwapImages);
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  CheckImage(Image);
  HandleNeeded();
  const int Result = ImageList_Add(FHandle, Image->Handle(), Mask && !Mask->Empty() ? Mask->Handle() : nullptr);
  Change();
  return Result;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  CheckImage(Image);
  HandleNeeded();
  const int Result = ImageList_AddMasked(FHandle, Image->Handle(), ColorToRGB(MaskColor));
  Change();
  return Result;
}

int TCustomImageList::AddIcon(TIcon* Icon) {
  if (!Icon || Icon->Empty()) return -1;
  HandleNeeded();
  TBitmapPair Scaled;
  ScaledIcon(Icon, FWidth, FHeight, Scaled);
  const int Result = ImageList_Add(FHandle, Scaled.Image, Scaled.Mask);
  Change();
  return Result;
}

void TCustomImageList::Insert(int Index, TBitmap* Image, TBitmap* Mask) {
  CheckIndex(Index, Count() + 1);
  CheckImage(Image);
  HandleNeeded();
  const int Old = Count();
  ImageList_Add(FHandle, Image->Handle(), Mask && !Mask->Empty() ? Mask->Handle() : nullptr);
  MoveImages(Old, Count() - Old, Index);
  Change();
}

void TCustomImageList::InsertMasked(int Index, TBitmap* Image, TColor MaskColor) {
  CheckIndex(Index, Count() + 1);
  CheckImage(Image);
  HandleNeeded();
  const int Old = Count();
  ImageList_AddMasked(FHandle, Image->Handle(), ColorToRGB(MaskColor));
  MoveImages(Old, Count() - Old, Index);
  Change();
}

void TCustomImageList::InsertIcon(int Index, TIcon* Icon) {
  CheckIndex(Index, Count() + 1);
  if (!Icon || Icon->Empty()) return;
  HandleNeeded();
  TBitmapPair Scaled;
  ScaledIcon(Icon, FWidth, FHeight, Scaled);
  const int Old = Count();
  ImageList_Add(FHandle, Scaled.Image, Scaled.Mask);
  MoveImages(Old, Count() - Old, Index);
  Change();
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
  CheckIndex(Index, Count());
  CheckImage(Image);
  if (!ImageList_Replace(FHandle, Index, Image->Handle(), Mask && !Mask->Empty() ? Mask->Handle() : nullptr))
    throw EInvalidOperation("Failed to replace image");
  Change();
}

void TCustomImageList::ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor) {
  CheckIndex(Index, Count());
  CheckImage(NewImage);
  // A masked copy made the way AddMasked makes one, then put in place.
  HIMAGELIST Temp = ImageList_Create(FWidth, FHeight, ILC_MASK, 1, 1);
  ImageList_AddMasked(Temp, NewImage->Handle(), ColorToRGB(MaskColor));
  TBitmapPair Copy;
  CopyImage(Temp, 0, Copy.Image, Copy.Mask);
  ImageList_Destroy(Temp);
  if (!ImageList_Replace(FHandle, Index, Copy.Image, Copy.Mask)) throw EInvalidOperation("Failed to replace image");
  Change();
}

void TCustomImageList::ReplaceIcon(int Index, TIcon* Icon) {
  CheckIndex(Index, Count());
  if (!Icon || Icon->Empty()) throw EInvalidOperation("Invalid image size");
  TBitmapPair Scaled;
  ScaledIcon(Icon, FWidth, FHeight, Scaled);
  if (!ImageList_Replace(FHandle, Index, Scaled.Image, Scaled.Mask)) throw EInvalidOperation("Failed to replace image");
  Change();
}

void TCustomImageList::Delete(int Index) {
  if (Index != -1) CheckIndex(Index, Count());
  if (FHandle) ImageList_Remove(FHandle, Index);
  Change();
}

void TCustomImageList::Move(int CurIndex, int NewIndex) {
  CheckIndex(CurIndex, Count());
  CheckIndex(NewIndex, Count());
  if (CurIndex == NewIndex) return;
  for (int J = CurIndex; J < NewIndex; ++J) ImageList_Copy(FHandle, J, FHandle, J + 1, SwapImages);
  for (int J = CurIndex; J > NewIndex; --J) ImageList_Copy(FHandle, J, FHandle, J - 1, SwapImages);
  Change();
}

bool TCustomImageList::Overlay(int ImageIndex, TOverlay Overlay) {
  if (Overlay > 3) return false;
  HandleNeeded();
  const bool Result = ImageList_SetOverlayImage(FHandle, ImageIndex, Overlay + 1);
  if (Result) Change();
  return Result;
}

HBITMAP TCustomImageList::GetImageBitmap() {
  IMAGEINFO Info;
  return Count() > 0 && ImageList_GetImageInfo(FHandle, 0, &Info) ? Info.hbmImage : nullptr;
}

HBITMAP TCustomImageList::GetMaskBitmap() {
  IMAGEINFO Info;
  return Count() > 0 && ImageList_GetImageInfo(FHandle, 0, &Info) ? Info.hbmMask : nullptr;
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
  if (!Image || Index < 0 || Index >= Count()) return false;
  Image->SetSize(FWidth, FHeight);
  Draw(Image->Canvas(), 0, 0, Index);
  return true;
}

// ---- drawing ----

namespace {

UINT StyleFlags(TDrawingStyle Style, TImageType Type) {
  static constexpr UINT Styles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
  return Styles[Style] | (Type == itMask ? UINT(ILD_MASK) : 0u);
}

}  // namespace

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  if (FHandle && Canvas) DoDraw(Index, Canvas, X, Y, StyleFlags(FDrawingStyle, FImageType), Enabled);
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, TOverlay Overlay, bool Enabled) {
  if (!FHandle || !Canvas || Overlay > 3) return;
  DoDraw(ImageIndex, Canvas, X, Y, StyleFlags(FDrawingStyle, FImageType) | INDEXTOOVERLAYMASK(Overlay + 1u), Enabled);
}

void TCustomImageList::DoDraw(int Index, TCanvas* Canvas, int X, int Y, UINT Style, bool Enabled) {
  if (Enabled) {
    ImageList_DrawEx(FHandle, Index, Canvas->Handle(), X, Y, 0, 0, DrawColor(FBkColor), DrawColor(FBlendColor), Style);
    return;
  }
  // Disabled: the image's shape in black on white, stamped in the highlight colour one pixel down
  // and right, then in the shadow colour in place.
  if (!FMonoBitmap) {
    FMonoBitmap = New<TBitmap>();
    FMonoBitmap->SetMonochrome(true);
  }
  FMonoBitmap->SetSize(FWidth, FHeight);
  FMonoBitmap->Canvas()->Brush()->SetColor(clWhite);
  FMonoBitmap->Canvas()->FillRect(Rect(0, 0, FWidth, FHeight));
  ImageList_DrawEx(FHandle, Index, FMonoBitmap->Canvas()->Handle(), 0, 0, 0, 0, CLR_NONE, 0, ILD_NORMAL);
  HDC Src = FMonoBitmap->Canvas()->Handle();
  for (auto [Color, Offset] : {std::pair{clBtnHighlight, 1}, std::pair{clBtnShadow, 0}}) {
    Canvas->Brush()->SetColor(Color);
    HDC Dst = Canvas->Handle();
    ::SetTextColor(Dst, RGB(255, 255, 255));
    ::SetBkColor(Dst, RGB(0, 0, 0));
    BitBlt(Dst, X + Offset, Y + Offset, FWidth, FHeight, Src, 0, 0, RopDSPDxax);
  }
}

// ---- change links ----

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  if (!Value) return;
  if (Value->Sender() && Value->Sender() != this) Value->Sender()->UnRegisterChanges(Value);
  Value->SetSender(this);
  if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  if (!Value) return;
  std::erase(FClients, Value);
  if (Value->Sender() == this) Value->SetSender(nullptr);
}

void TCustomImageList::Change() {
  // A link may leave (or free another) while the links are told.
  const std::vector<TChangeLink*> Links = FClients;
  for (TChangeLink* Link : Links)
    if (std::find(FClients.begin(), FClients.end(), Link) != FClients.end()) Link->Change();
  if (OnChange) OnChange(this);
}

// ---- streaming ----

void TCustomImageList::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Bitmap", [this](TStream& S) { ReadData(S); }, [this](TStream& S) { WriteData(S); }, Count() > 0);
}

void TCustomImageList::WriteData(TStream& Stream) {
  std::vector<BYTE> Image, Mask;
  const int N = Count();
  if (N > 0) {
    IMAGEINFO Info;
    ImageList_GetImageInfo(FHandle, 0, &Info);
    WriteBmp(*GetBitmapSurface(Info.hbmImage), 24, Image);
    if (Info.hbmMask) WriteBmp(*GetBitmapSurface(Info.hbmMask), 1, Mask);
  }
  std::vector<std::uint8_t> Header(Magic, Magic + 4);
  zv::detail::AppendLE16(Header, Version);
  zv::detail::AppendLE16(Header, FMasked ? 1 : 0);
  zv::detail::AppendLE32(Header, std::uint32_t(FWidth));
  zv::detail::AppendLE32(Header, std::uint32_t(FHeight));
  zv::detail::AppendLE32(Header, std::uint32_t(N));
  zv::detail::AppendLE32(Header, std::uint32_t(Image.size()));
  zv::detail::AppendLE32(Header, std::uint32_t(Mask.size()));
  Stream.WriteBuffer(Header.data(), std::int64_t(Header.size()));
  if (!Image.empty()) Stream.WriteBuffer(Image.data(), std::int64_t(Image.size()));
  if (!Mask.empty()) Stream.WriteBuffer(Mask.data(), std::int64_t(Mask.size()));
}

void TCustomImageList::ReadData(TStream& Stream) {
  const std::int64_t Size = Stream.Size() - Stream.Position();
  if (Size < std::int64_t(HeaderSize)) InvalidData("the header is truncated");
  if (Size > MaxDataBytes) InvalidData("the data is too large");
  std::vector<std::uint8_t> Data(static_cast<size_t>(Size));
  Stream.ReadBuffer(Data.data(), Size);
  if (std::memcmp(Data.data(), Magic, 4) != 0) InvalidData("wrong signature");
  if ((Data[4] | Data[5] << 8) != Version) InvalidData("unknown version");
  const bool Masked = (Data[6] | Data[7] << 8) & 1;
  using zv::detail::GetLE32;
  const std::uint32_t Width = GetLE32(&Data[8]), Height = GetLE32(&Data[12]), N = GetLE32(&Data[16]);
  const std::uint64_t ImageBytes = zv::detail::GetLE32(&Data[20]), MaskBytes = zv::detail::GetLE32(&Data[24]);
  if (Width < 1 || Width > MaxImageSide || Height < 1 || Height > MaxImageSide) InvalidData("wrong image size");
  if (N > 65536) InvalidData("too many images");
  if (HeaderSize + ImageBytes + MaskBytes > Data.size()) InvalidData("the bitmaps are truncated");
  if ((N > 0) != (ImageBytes > 0) || (N > 0 && Masked) != (MaskBytes > 0)) InvalidData("bitmaps missing or extra");

  const int W = int(Width), H = int(Height), Rows = int((N + 3) / 4);
  std::unique_ptr<TSurface> Images, Masks;
  if (N > 0) {
    Images = DecodeStrip(&Data[HeaderSize], size_t(ImageBytes), 4 * W, Rows * H, "the image bitmap");
    if (Masked) Masks = DecodeStrip(&Data[HeaderSize + ImageBytes], size_t(MaskBytes), 4 * W, Rows * H, "the mask bitmap");
  }
  HIMAGELIST List = ImageList_Create(W, H, (Masked ? UINT(ILC_MASK) : 0u) | ILC_COLORDDB, FAllocBy, FAllocBy);
  TSurface Piece(W, H);
  for (std::uint32_t I = 0; I < N; ++I) {
    const TRect R = Bounds(int(I % 4) * W, int(I / 4) * H, W, H);
    TBitmapPair Bitmaps;
    Piece.CopyFrom(*Images, R, 0, 0);
    Bitmaps.Image = CreateBitmapFromSurface(Piece, false);
    if (Masks) {
      Piece.CopyFrom(*Masks, R, 0, 0);
      Bitmaps.Mask = CreateBitmapFromSurface(Piece, true);
    }
    ImageList_Add(List, Bitmaps.Image, Bitmaps.Mask);
  }
  FreeHandle();
  FWidth = W;
  FHeight = H;
  FMasked = Masked;
  FHandle = List;
  ImageList_SetBkColor(FHandle, ListBackColor(FBkColor));
  Change();
}

// ---- drag images ----

TDragImageList::~TDragImageList() {
  if (FDragging) EndDrag();
}

bool TDragImageList::SetDragImage(int Index, int HotSpotX, int HotSpotY) {
  if (!HandleAllocated() || !ImageList_BeginDrag(Handle(), Index, HotSpotX, HotSpotY)) return false;
  FDragIndex = Index;
  FDragHotspot = {HotSpotX, HotSpotY};
  FDragging = true;
  return true;
}

bool TDragImageList::BeginDrag(HWND Window, int X, int Y) {
  if (!HandleAllocated()) return false;
  if (!FDragging && !SetDragImage(FDragIndex, FDragHotspot.X, FDragHotspot.Y)) return false;
  return DragLock(Window, X, Y);
}

bool TDragImageList::DragLock(HWND Window, int XPos, int YPos) {
  if (!HandleAllocated() || Window == FDragWindow) return false;
  DragUnlock();
  FDragWindow = Window;
  return ImageList_DragEnter(Window, XPos, YPos);
}

bool TDragImageList::DragMove(int X, int Y) { return HandleAllocated() && ImageList_DragMove(X, Y); }

void TDragImageList::DragUnlock() {
  if (!FDragWindow) return;
  ImageList_DragLeave(FDragWindow);
  FDragWindow = nullptr;
}

bool TDragImageList::EndDrag() {
  if (!FDragging) return false;
  DragUnlock();
  ImageList_EndDrag();
  FDragging = false;
  return true;
}

void TDragImageList::HideDragImage() {
  if (FDragWindow) ImageList_DragShowNolock(FALSE);
}

void TDragImageList::ShowDragImage() {
  if (FDragWindow) ImageList_DragShowNolock(TRUE);
}

// ---- TImageList ----

void TImageList::Publish(TPropertyList& L) {
  L.Property("BlendColor", &TImageList::BlendColor, &TImageList::SetBlendColor, clNone).Idents("TColor");
  L.Property("BkColor", &TImageList::BkColor, &TImageList::SetBkColor, clNone).Idents("TColor");
  L.Property("AllocBy", &TImageList::AllocBy, &TImageList::SetAllocBy, 4);
  L.Property("DrawingStyle", &TImageList::DrawingStyle, &TImageList::SetDrawingStyle, dsNormal);
  L.Property("Height", &TImageList::Height, &TImageList::SetHeight, 16);
  L.Property("ImageType", &TImageList::ImageType, &TImageList::SetImageType, itImage);
  L.Property("Masked", &TImageList::Masked, &TImageList::SetMasked, true);
  L.Property("OnChange", &TImageList::OnChange);
  L.Property("ShareImages", &TImageList::ShareImages, &TImageList::SetShareImages, false);
  L.Property("Width", &TImageList::Width, &TImageList::SetWidth, 16);
}
