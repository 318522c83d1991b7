#pragma once
// Regions as exact sets of pixels, kept as y-x banded rectangles: bands sorted top to bottom, each band a
// sorted list of disjoint x spans, neighbouring bands with equal spans merged. TRegionData is the value
// type (the window server keeps update and visible regions in it); HRGN wraps one for the drawing API.

#include <vector>

#include "platform/gdi/Types.h"

enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// Region kinds returned by CombineRgn, GetRgnBox, SelectClipRgn ...
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
constexpr int ERROR = RGN_ERROR;
// Polygon fill modes.
enum : int { ALTERNATE = 1, WINDING = 2 };

class TRegionData {
 public:
  TRegionData() = default;
  explicit TRegionData(const TRect& R);

  static TRegionData Ellipse(const TRect& Bounds);
  // A rectangle with elliptic corners W x H.
  static TRegionData RoundRect(const TRect& Bounds, int W, int H);
  static TRegionData Polygon(const TPoint* Points, int Count, int FillMode);
  static TRegionData PolyPolygon(const TPoint* Points, const int* Counts, int PolyCount, int FillMode);
  // Rectangles in any order and overlapping.
  static TRegionData FromRects(const std::vector<TRect>& Rects);

  bool IsEmpty() const noexcept { return FBands.empty(); }
  TRect Box() const noexcept;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const noexcept;
  // The banded rectangles, top to bottom, left to right.
  std::vector<TRect> Rects() const;
  int RectCount() const noexcept;
  bool Contains(int X, int Y) const noexcept;
  bool Intersects(const TRect& R) const noexcept;
  bool ContainsRect(const TRect& R) const noexcept;

  void Offset(int Dx, int Dy) noexcept;
  TRegionData Combine(const TRegionData& Other, int Mode) const;
  TRegionData Intersect(const TRegionData& Other) const { return Combine(Other, RGN_AND); }
  TRegionData Union(const TRegionData& Other) const { return Combine(Other, RGN_OR); }
  TRegionData Subtract(const TRegionData& Other) const { return Combine(Other, RGN_DIFF); }
  TRegionData Xor(const TRegionData& Other) const { return Combine(Other, RGN_XOR); }
  TRegionData Intersect(const TRect& R) const { return Combine(TRegionData(R), RGN_AND); }

  friend bool operator==(const TRegionData&, const TRegionData&) = default;

  struct Band {
    int Top = 0;
    int Bottom = 0;
    std::vector<int> Xs;  // pairs: left, right (exclusive)
    friend bool operator==(const Band&, const Band&) = default;
  };
  const std::vector<Band>& Bands() const noexcept { return FBands; }

 private:
  // Builds from one span list per row starting at Top (rows may be empty).
  static TRegionData FromRows(int Top, const std::vector<std::vector<int>>& Rows);
  void Append(int Top, int Bottom, std::vector<int>&& Xs);

  std::vector<Band> FBands;
};

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateRectRgnIndirect(const TRect* R);
HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateEllipticRgnIndirect(const TRect* R);
HRGN CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int Width, int Height);
HRGN CreatePolygonRgn(const TPoint* Points, int Count, int FillMode);
HRGN CreatePolyPolygonRgn(const TPoint* Points, const int* Counts, int PolyCount, int FillMode);
HRGN CreateRegion(const TRegionData& Data);
// Dst may be one of the sources; Src2 is ignored for RGN_COPY.
int CombineRgn(HRGN Dst, HRGN Src1, HRGN Src2, int Mode);
int OffsetRgn(HRGN Rgn, int Dx, int Dy);
BOOL SetRectRgn(HRGN Rgn, int Left, int Top, int Right, int Bottom);
BOOL PtInRegion(HRGN Rgn, int X, int Y);
BOOL RectInRegion(HRGN Rgn, const TRect* R);
int GetRgnBox(HRGN Rgn, TRect* R);
BOOL EqualRgn(HRGN A, HRGN B);
// The region's rectangles; false for an invalid handle.
bool GetRegionData(HRGN Rgn, TRegionData& Data);
bool SetRegionData(HRGN Rgn, const TRegionData& Data);
