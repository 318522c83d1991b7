// Pictures as blob values: reading, writing, fitted drawing and the blob icons.

#include "editors/zvExEdtr/Pictures.h"

#include <algorithm>
#include <array>

#include "editors/zvHalftone.h"
#include "platform/base/ByteOrder.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Region.h"
#include "platform/vcl/ImgList.h"

// ---- reading ----

std::int64_t TMemoryStreamReadOnly::Write(const void*, std::int64_t) { return 0; }

// Reads the header's three fields little-endian at offsets 0, 2 and 4. A length field that
// disagrees with the bytes after the header makes the value count as headerless. For example, a
// 120-byte value whose length field is 100 (not 112) is read from byte 0.
bool IsGraphicHeader(const std::uint8_t* Data, std::size_t Size) noexcept {
  return Size >= GraphicHeaderSize && zv::detail::GetLE16(Data) == 1 && zv::detail::GetLE16(Data + 2) == 0x0100 &&
         zv::detail::GetLE32(Data + 4) == Size - GraphicHeaderSize;
}

void LoadPictureFromBlob(TPicture* Picture, TGraphicClass GraphicClass, const Variant& Value) {
  // Only a string variant has bytes to read; null or any other kind empties the picture.
  const std::string* Bytes = Value.StringPointer();
  if (!Bytes) {
    Picture->Assign(nullptr);
    return;
  }
  // Laid over the variant's own bytes: a large picture is never copied to be read.
  TOwned<TMemoryStreamReadOnly> Stream(New<TMemoryStreamReadOnly>());
  // A value shorter than the header never gets a buffer, so the size check below finds the stream
  // empty.
  if (Bytes->size() >= GraphicHeaderSize) {
    Stream->SetBuffer(Bytes->data(), std::int64_t(Bytes->size()));
    const auto* Data = reinterpret_cast<const std::uint8_t*>(Bytes->data());
    // With a header, reading starts after its 8 bytes; otherwise it starts at byte 0, so bare
    // bitmap bytes are read as they are.
    Stream->SetPosition(IsGraphicHeader(Data, Bytes->size()) ? GraphicHeaderSize : 0);
  }
  if (Stream->Size() == 0) {
    Picture->Assign(nullptr);
    return;
  }
  // Without a class, the picture's own bitmap reads the stream.
  if (!GraphicClass) {
    Picture->Bitmap()->LoadFromStream(Stream.get());
    return;
  }
  TObject* Object = GraphicClass->Create(nullptr);
  TOwned<TGraphic> Graphic(dynamic_cast<TGraphic*>(Object));
  // Create returns a TObject. One that is not a TGraphic leaves the owner holding nullptr, so it
  // is freed here before the error names the class.
  if (!Graphic) {
    Object->Free();
    throw EInvalidGraphic(std::string(GraphicClass->ClassName()) + " is not a graphic class");
  }
  Graphic->LoadFromStream(Stream.get());
  // Handed over rather than assigned: a copy would be a second pixel buffer.
  Picture->AdoptGraphic(Graphic.release());
}

// ---- writing ----

void SaveGraphicToBlob(TGraphic* Graphic, TField* Field) {
  // A null graphic or a field that is not a blob writes nothing; the write stream is released when
  // Stream goes out of scope.
  if (!Graphic || !dynamic_cast<TBlobField*>(Field)) return;
  TOwned<TStream> Stream(Field->DataSet()->CreateBlobStream(Field, bmWrite));
  Graphic->SaveToStream(Stream.get());
}

bool AssignGraphicToField(TPersistent* Source, std::string& Data) {
  auto* Bitmap = dynamic_cast<TBitmap*>(Source);
  // A picture is looked through to its graphic, which counts only when it is a bitmap. Any other
  // source returns false and leaves Data untouched.
  if (auto* Picture = dynamic_cast<TPicture*>(Source)) Bitmap = dynamic_cast<TBitmap*>(Picture->Graphic());
  if (!Bitmap) return false;
  Data.clear();
  // An empty bitmap gives empty Data and still counts as handled.
  if (Bitmap->Empty()) return true;
  TOwned<TMemoryStream> Stream(New<TMemoryStream>());
  Bitmap->SaveToStream(Stream.get());
  Data.assign(static_cast<const char*>(Stream->Memory()), std::size_t(Stream->Size()));
  return true;
}

// ---- drawing ----

void GetAspectFitRect(const TRect& Bounds, int Width, int Height, TRect& Result) {
  // Negative sides count as zero, and 64-bit products avoid overflow. Example: Bounds 200x100 with
  // a 40x40 picture gives 200*40 >= 100*40, so the height binds: width 40*100/40 = 100, a 100x100
  // rectangle at the top-left.
  const std::int64_t BoundsWidth = std::max(Bounds.Width(), 0), BoundsHeight = std::max(Bounds.Height(), 0);
  if (Width <= 0 || Height <= 0) {
    Result = {Bounds.Left, Bounds.Top, Bounds.Left, Bounds.Top};
    return;
  }
  // BoundsWidth / BoundsHeight >= Width / Height, without dividing by a zero side.
  if (BoundsWidth * Height >= BoundsHeight * Width)
    Result = {Bounds.Left, Bounds.Top, Bounds.Left + int(Width * BoundsHeight / Height), Bounds.Top + int(BoundsHeight)};
  else
    Result = {Bounds.Left, Bounds.Top, Bounds.Left + int(BoundsWidth), Bounds.Top + int(Height * BoundsWidth / Width)};
}

namespace {

// Keeps the clip region a drawing found and puts it back (or none) on every path.
class TClipScope {
 public:
  // GetClipRgn returns 1 only when the DC has a clip region, copying it into FSaved. Otherwise the
  // destructor selects nullptr, removing any clip added meanwhile.
  explicit TClipScope(HDC DC) : FDC(DC), FSaved(CreateRectRgn(0, 0, 0, 0)) { FHad = GetClipRgn(DC, FSaved) == 1; }
  ~TClipScope() {
    SelectClipRgn(FDC, FHad ? FSaved : nullptr);
    // SelectClipRgn takes a copy of the region, so the saved one can be deleted right after.
    DeleteObject(FSaved);
  }
  TClipScope(const TClipScope&) = delete;
  TClipScope& operator=(const TClipScope&) = delete;

 private:
  HDC FDC;
  HRGN FSaved;
  bool FHad = false;
};

// Fills Target except Inner with the canvas brush.
void FillAround(TCanvas* Canvas, const TRect& Target, const TRect& Inner) {
  TRect Picture{};
  // Picture is the part of Inner inside Target; with no overlap, all of Target is filled.
  if (!IntersectRect(&Picture, &Target, &Inner)) {
    Canvas->FillRect(Target);
    return;
  }
  // Top and bottom strips span Target's width; side strips span only the picture's height, so no
  // pixel is filled twice. Example: Target 0,0,100,50 with Picture 20,0,80,50 gives empty top and
  // bottom strips and sides 0..20 and 80..100.
  const std::array<TRect, 4> Strips = {TRect{Target.Left, Target.Top, Target.Right, Picture.Top},
                                       TRect{Target.Left, Picture.Bottom, Target.Right, Target.Bottom},
                                       TRect{Target.Left, Picture.Top, Picture.Left, Picture.Bottom},
                                       TRect{Picture.Right, Picture.Top, Target.Right, Picture.Bottom}};
  for (const TRect& Strip : Strips)
    if (!IsRectEmpty(&Strip)) Canvas->FillRect(Strip);
}

void DrawInto(TCanvas* Target, const TRect& R, TGraphic* Graphic, bool Stretch) {
  // With no picture, the whole rectangle is filled with the brush.
  if (!Graphic || Graphic->Empty()) {
    Target->FillRect(R);
    return;
  }
  TRect Picture{};
  const int W = Graphic->Width(), H = Graphic->Height();
  if (Stretch) {
    GetAspectFitRect(R, W, H, Picture);
  } else {
    // Unstretched, the picture keeps its size and is centred on each axis where it is smaller than
    // R. Example: 40 wide in 100 is offset by (100-40)/2 = 30. A larger picture stays at R's
    // top-left and is cut by the clip.
    Picture = Bounds(R.Left, R.Top, W, H);
    if (W < R.Width()) OffsetRect(&Picture, (R.Width() - W) / 2, 0);
    if (H < R.Height()) OffsetRect(&Picture, 0, (R.Height() - H) / 2);
  }
  HDC DC = Target->Handle();
  TClipScope Clip(DC);
  // The clip narrows to R here; Clip's destructor puts back the caller's clip.
  IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  // A transparent graphic gets its background filled first so its clear pixels show the brush. An
  // opaque one covers its rectangle, so only the strips around it are filled.
  if (Graphic->Transparent()) {
    Target->FillRect(R);
    Target->StretchDraw(Picture, Graphic);
  } else {
    Target->StretchDraw(Picture, Graphic);
    FillAround(Target, R, Picture);
  }
}

}  // namespace

void DrawPicture(TCanvas* Canvas, const TRect& Rect, TPicture* Picture, TBitmap* Buffer, bool Selected,
                 bool IgnorePalette, bool Stretch) {
  TGraphic* Graphic = Picture ? Picture->Graphic() : nullptr;
  // Our graphics carry no palettes; a bitmap only remembers the choice.
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Graphic)) Bitmap->SetIgnorePalette(IgnorePalette);
  // Unselected, or without a buffer, the picture is drawn straight onto the canvas and the
  // highlight is laid over it.
  if (!(Selected && Buffer)) {
    DrawInto(Canvas, Rect, Graphic, Stretch);
    if (Selected) DrawHalftoneHighlight(Canvas->Handle(), Rect);
    return;
  }
  const TRect Target{0, 0, Rect.Width(), Rect.Height()};
  // The buffered path draws at 0,0 in buffer coordinates; a zero or negative size draws nothing at
  // all.
  if (Target.Right <= 0 || Target.Bottom <= 0) return;
  EnsureBitmapSize(Buffer, Target.Right, Target.Bottom);
  TCanvas* BufferCanvas = Buffer->Canvas();
  // The buffer takes the canvas's brush and font so the fill around the picture matches the direct
  // path.
  BufferCanvas->SetBrush(Canvas->Brush());
  BufferCanvas->SetFont(Canvas->Font());
  DrawInto(BufferCanvas, Target, Graphic, Stretch);
  // The buffer takes the phase the canvas has at Rect, so the highlight lands on the same pixels.
  HDC CanvasDC = Canvas->Handle(), BufferDC = BufferCanvas->Handle();
  TPoint Org{}, Corner{Rect.Left, Rect.Top}, OldOrg{};
  GetBrushOrgEx(CanvasDC, &Org);
  LPtoDP(CanvasDC, &Corner, 1);
  // Corner is Rect's top-left in device units. The buffer's brush origin becomes the canvas origin
  // minus Corner; for example, canvas origin 0,0 and Rect at 10,20 give -10,-20.
  SetBrushOrgEx(BufferDC, Org.X - Corner.X, Org.Y - Corner.Y, &OldOrg);
  DrawHalftoneHighlight(BufferDC, Target);
  // The buffer's old origin is put back so later drawing into it is not shifted.
  SetBrushOrgEx(BufferDC, OldOrg.X, OldOrg.Y, nullptr);
  BitBlt(CanvasDC, Rect.Left, Rect.Top, Target.Right, Target.Bottom, BufferDC, 0, 0, SRCCOPY);
}

// ---- blob icons ----

int GetBlobImageIndex(TField* Field) {
  // A missing field gets the plain blob icon. These are the non-null indexes; for example, a null
  // picture value uses 4.
  if (!Field) return 1;
  switch (Field->DataType()) {
    case ftMemo:
    case ftFmtMemo: return 3;
    case ftGraphic: return 5;
    case ftParadoxOle:
    case ftDBaseOle: return 7;
    default: return 1;
  }
}

namespace {

// One static list serves BlobImages, CreateBlobImages and FreeBlobImages; returning a reference
// lets FreeAndNil clear it.
TCustomImageList*& BlobImageList() {
  static TCustomImageList* List = nullptr;
  return List;
}

}  // namespace

TCustomImageList* BlobImages() noexcept { return BlobImageList(); }

void CreateBlobImages() {
  // The names are in index order, null form first, so index 2k is the null icon and 2k+1 the
  // non-null icon of each kind.
  static constexpr const char* Names[] = {"ZVINPLACE_BLOB_NULL", "ZVINPLACE_BLOB", "ZVINPLACE_MEMO_NULL",
                                          "ZVINPLACE_MEMO",      "ZVINPLACE_PICT_NULL", "ZVINPLACE_PICT",
                                          "ZVINPLACE_OLE_NULL",  "ZVINPLACE_OLE"};
  // Any earlier list is freed first, so a second call replaces the list rather than keeping two.
  FreeBlobImages();
  TOwned<TImageList> List(New<TImageList>(nullptr));
  TOwned<TBitmap> Bitmap(New<TBitmap>());
  for (const char* Name : Names) {
    Bitmap->LoadFromResourceName(nullptr, Name);
    // The list takes the first picture's size.
    if (List->Count() == 0) {
      List->SetWidth(Bitmap->Width());
      List->SetHeight(Bitmap->Height());
    }
    // Gray pixels become the transparent part of the mask.
    List->AddMasked(Bitmap.get(), clGray);
  }
  // The list is published only after all eight icons load; a failed load leaves BlobImages at
  // nullptr, since the old list was already freed.
  BlobImageList() = List.release();
}

void FreeBlobImages() { FreeAndNil(BlobImageList()); }
