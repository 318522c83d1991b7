#pragma once
// Pictures as blob values: reading a value (with or without the 8-byte graphic header a graphic field
// puts before a bitmap) into a picture over the value's own bytes, writing a graphic back into a field,
// drawing a picture fitted into a cell, and the icons that stand for blob values.

#include <cstdint>

#include "platform/base/Streams.h"
#include "platform/base/Variants.h"
#include "platform/vcl/Graphics.h"

class TField;
class TCustomImageList;

// A memory stream over a caller's buffer, which must outlive it: reading only, never a copy.
class TMemoryStreamReadOnly : public TCustomMemoryStream {
  ZV_CLASS(TMemoryStreamReadOnly, TCustomMemoryStream)
  TMemoryStreamReadOnly() = default;

  void SetBuffer(const void* Ptr, std::int64_t Size) noexcept { SetPointer(const_cast<void*>(Ptr), Size); }
  // Writes nothing.
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
};

// The graphic header: 1 and 0x0100 as 16-bit words, then the count of the bytes that follow, all
// little-endian. Recognised only when all three match.
inline constexpr int GraphicHeaderSize = 8;
bool IsGraphicHeader(const std::uint8_t* Data, std::size_t Size) noexcept;

// A value that is not a string, or shorter than the header, empties the picture. Otherwise the picture
// is read from the value's bytes after the header when there is one: through an instance of
// GraphicClass, or as a bitmap when it is nullptr. The graphic's exceptions pass to the caller.
void LoadPictureFromBlob(TPicture* Picture, TGraphicClass GraphicClass, const Variant& Value);
// Into a blob field's stream, without a header; other fields are left alone.
void SaveGraphicToBlob(TGraphic* Graphic, TField* Field);

// The picture's Width x Height scaled to fill Bounds at one side, keeping its aspect, at Bounds'
// top-left corner; a zero side gives an empty rectangle there.
void GetAspectFitRect(const TRect& Bounds, int Width, int Height, TRect& Result);
// Draws the picture into Rect, centred (or fitted when Stretch), the rest in the canvas brush, clipped to
// Rect. Selected: highlighted by the halftone, drawn through Buffer (grown, never shrunk) when one is
// given, with the same pixels as directly.
void DrawPicture(TCanvas* Canvas, const TRect& Rect, TPicture* Picture, TBitmap* Buffer, bool Selected,
                 bool IgnorePalette, bool Stretch);

// The icon of a blob field's values: 1 blob, 3 memo, 5 picture, 7 OLE; one less for a null value.
int GetBlobImageIndex(TField* Field);
// The eight blob icons (null and not, for blob, memo, picture and OLE), made at the editors' start-up;
// nullptr before.
TCustomImageList* BlobImages() noexcept;
void CreateBlobImages();
void FreeBlobImages();

// Lets a graphic field take a bitmap (or a picture holding one) by Assign: its BMP bytes, with the
// header the field puts before them. Registered at the editors' start-up.
bool AssignGraphicToField(TPersistent* Source, std::string& Data);
