#pragma once
// BMP files: reading 1, 4, 8, 24 and 32 bits per pixel (RLE4/RLE8 compressed too) with every header
// field and size checked before it is trusted, and writing them back. Named bitmaps come from the
// embedded resources ("NAME" of type BMP) or from the built-in system images.

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/Types.h"

struct TBmpImage {
  std::unique_ptr<TSurface> Pixels;
  int BitCount = 0;
  bool Monochrome = false;  // 1 bit per pixel with a black and white colour table
};

// False, with the reason in Error, for anything but a well-formed file.
bool ReadBmp(const BYTE* Data, size_t Size, TBmpImage& Image, std::string* Error = nullptr);
// BitCount 1 (black and white), 4 and 8 (a colour table of the image's colours, or the nearest standard
// colours when there are too many), 24 or 32.
bool WriteBmp(const TSurface& Pixels, int BitCount, std::vector<BYTE>& Out, std::string* Error = nullptr);

// A bitmap from BMP bytes (monochrome for a black and white 1-bit file); nullptr for a damaged file.
HBITMAP CreateBitmapFromBmp(const BYTE* Data, size_t Size);
// From a file: BMP, or PNG by its signature; nullptr when missing or damaged.
HBITMAP LoadBitmapFile(const std::string& FileName);
bool SaveBitmapFile(HBITMAP Bitmap, const std::string& FileName, int BitCount = 24);

// System images for LoadBitmap(0, MAKEINTRESOURCE(...)).
enum : WORD { OBM_CHECKBOXES = 32759, OBM_CHECK = 32760, OBM_MNARROW = 32739, OBM_COMBO = 32738 };
// A resource name, or a system image number cast to a pointer (values below 0x10000).
HBITMAP LoadBitmap(HINSTANCE Instance, const char* Name);
