// Lines, shapes, rectangle fills and region painting. Everything is rasterised here, pixel-exact and
// without anti-aliasing, so mix modes and the platform's end-point rules hold.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gdi/Draw.h"
#include "platform/gdi/Internal.h"

using namespace zv::detail;

namespace {

TRect Normalized(int L, int T, int R, int B) { return {std::min(L, R), std::min(T, B), std::max(L, R), std::max(T, B)}; }

DWORD DeviceColor(DCObject* D, COLORREF C) {
  const DWORD P = ColorToPixel(ResolveColor(D, C));
  return D->IsMono() ? MonoPixel(P) : P;
}

BrushSampler SolidSampler(DCObject* D, COLORREF C) {
  BrushSampler S;
  S.Type = BrushSampler::Kind::Solid;
  S.Solid = DeviceColor(D, C);
  return S;
}

// On/off run lengths of the cosmetic line styles.
const std::vector<int>& DashPattern(int Style) {
  static const std::vector<int> Dash{18, 6}, Dot{3, 3}, DashDot{9, 6, 3, 6}, DashDotDot{9, 3, 3, 3, 3, 3},
      Alternate{1, 1}, Solid{};
  switch (Style) {
    case PS_DASH: return Dash;
    case PS_DOT: return Dot;
    case PS_DASHDOT: return DashDot;
    case PS_DASHDOTDOT: return DashDotDot;
    case PS_ALTERNATE: return Alternate;
    default: return Solid;
  }
}

bool IsNullPen(PenObject* P) { return !P || P->LineStyle() == PS_NULL; }

// Pixels of Box whose centre passes the test.
template <class Pred>
TRegionData PixelsWhere(const TRect& Box, Pred&& Test) {
  std::vector<TRect> Rects;
  for (int Y = Box.Top; Y < Box.Bottom; ++Y) {
    int Start = 0;
    bool In = false;
    for (int X = Box.Left; X <= Box.Right; ++X) {
      const bool Now = X < Box.Right && Test(X + 0.5, Y + 0.5);
      if (Now && !In) Start = X;
      if (!Now && In) Rects.push_back({Start, Y, X, Y + 1});
      In = Now;
    }
  }
  return TRegionData::FromRects(Rects);
}

// A pen stroke over surface points: one pixel wide lines by Bresenham without their end points, wider
// pens as the union of round-capped segments.
class Stroke {
 public:
  Stroke(DCObject* D, PenObject* Pen) : FD(D), FPen(Pen), FClip(D->EffectiveClip()) {
    FColor = DeviceColor(D, Pen->Color);
    FBack = DeviceColor(D, D->State.BkColor);
    FDashes = &DashPattern(Pen->Width <= 1 ? Pen->LineStyle() : int(PS_SOLID));
  }

  void Segment(TPoint A, TPoint B) {
    if (FPen->Width > 1) {
      Wide(A, B);
      return;
    }
    const int Dx = std::abs(B.X - A.X), Dy = std::abs(B.Y - A.Y);
    const int Sx = B.X > A.X ? 1 : -1, Sy = B.Y > A.Y ? 1 : -1;
    int X = A.X, Y = A.Y;
    if (Dx >= Dy) {
      int E = 2 * Dy - Dx;
      for (int I = 0; I < Dx; ++I) {
        Plot(X, Y);
        if (E > 0) Y += Sy, E -= 2 * Dx;
        E += 2 * Dy;
        X += Sx;
      }
    } else {
      int E = 2 * Dx - Dy;
      for (int I = 0; I < Dy; ++I) {
        Plot(X, Y);
        if (E > 0) X += Sx, E -= 2 * Dy;
        E += 2 * Dx;
        Y += Sy;
      }
    }
  }

  // Wide strokes are painted once, at the end, so a mix mode applies once per pixel.
  void Finish() {
    if (!FWide.IsEmpty()) FillRegionWith(FD, FWide, SolidSampler(FD, FPen->Color), FD->State.Rop2);
    if (!IsRectEmpty(&FTouched)) FD->Surface->AddDamage(FTouched);
  }

 private:
  void Plot(int X, int Y) {
    bool On = true;
    if (!FDashes->empty()) {
      int Pos = FStep++ % FCycle();
      for (size_t I = 0; I < FDashes->size(); ++I) {
        if (Pos < (*FDashes)[I]) {
          On = (I % 2) == 0;
          break;
        }
        Pos -= (*FDashes)[I];
      }
    }
    if (!On && FD->State.BkMode == TRANSPARENT) return;
    PlotPixel(FD, FClip, X, Y, On ? FColor : FBack, FD->State.Rop2);
    const TRect R{X, Y, X + 1, Y + 1};
    UnionRect(&FTouched, &FTouched, &R);
  }

  int FCycle() const {
    int N = 0;
    for (int V : *FDashes) N += V;
    return N;
  }

  // Pixels whose centre lies within half the pen width of the segment between the pixel centres.
  void Wide(TPoint A, TPoint B) {
    const double H = FPen->Width / 2.0;
    const double Ax = A.X + 0.5, Ay = A.Y + 0.5, Vx = B.X - A.X, Vy = B.Y - A.Y, L2 = Vx * Vx + Vy * Vy;
    const int Pad = FPen->Width / 2 + 1;
    const TRect Box{std::min(A.X, B.X) - Pad, std::min(A.Y, B.Y) - Pad, std::max(A.X, B.X) + Pad + 1,
                    std::max(A.Y, B.Y) + Pad + 1};
    FWide = FWide.Union(PixelsWhere(Box, [&](double X, double Y) {
      double T = L2 > 0 ? ((X - Ax) * Vx + (Y - Ay) * Vy) / L2 : 0;
      T = std::clamp(T, 0.0, 1.0);
      const double Dx = X - (Ax + T * Vx), Dy = Y - (Ay + T * Vy);
      return Dx * Dx + Dy * Dy <= H * H;
    }));
  }

  DCObject* FD;
  PenObject* FPen;
  const TRegionData& FClip;
  DWORD FColor = 0, FBack = 0;
  const std::vector<int>* FDashes;
  int FStep = 0;
  TRegionData FWide;
  TRect FTouched{};
};

void StrokePath(DCObject* D, const TPoint* Points, int Count, bool Closed) {
  PenObject* Pen = CurrentPen(D);
  if (IsNullPen(Pen) || Count < 2 || !D->Surface) return;
  Stroke S(D, Pen);
  for (int I = 0; I + 1 < Count; ++I) S.Segment(D->ToSurface(Points[I]), D->ToSurface(Points[I + 1]));
  if (Closed) S.Segment(D->ToSurface(Points[Count - 1]), D->ToSurface(Points[0]));
  S.Finish();
}

// Pixels of S whose four neighbours are all in S, Times times over.
TRegionData Erode(const TRegionData& S, int Dx, int Dy) {
  TRegionData R = S;
  for (int I = 0; I < std::max(Dx, Dy); ++I) {
    TRegionData N = R;
    for (auto [Ox, Oy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      if ((Ox && I >= Dx) || (Oy && I >= Dy)) continue;
      TRegionData M = R;
      M.Offset(Ox, Oy);
      N = N.Intersect(M);
    }
    R = std::move(N);
  }
  return R;
}

// A closed shape with the pen around its inside edge and the brush inside. Shape is in surface
// coordinates, already sized for the pen.
void PaintShape(DCObject* D, const TRegionData& Shape, int PenWidth) {
  PenObject* Pen = CurrentPen(D);
  const int W = IsNullPen(Pen) ? 0 : std::max(1, PenWidth);
  const TRegionData Inside = W ? Erode(Shape, W, W) : Shape;
  FillRegionWith(D, Inside, MakeSampler(D, CurrentBrush(D)), D->State.Rop2);
  if (W) FillRegionWith(D, Shape.Subtract(Inside), SolidSampler(D, Pen->Color), D->State.Rop2);
}

// The outer bounds of a shape drawn with the current pen around the logical rectangle R: a null pen
// leaves out the right and bottom edge; a wide pen spreads outward unless it is an inside-frame pen.
TRect ShapeBounds(DCObject* D, TRect R, int& PenWidth) {
  PenObject* Pen = CurrentPen(D);
  R = D->ToSurface(R);
  R = Normalized(R.Left, R.Top, R.Right, R.Bottom);
  PenWidth = IsNullPen(Pen) ? 0 : std::max(1, Pen->Width);
  if (PenWidth == 0) {
    R.Right -= 1;
    R.Bottom -= 1;
  } else if (PenWidth > 1 && Pen->LineStyle() != PS_INSIDEFRAME) {
    const int Out = (PenWidth - 1) / 2;
    InflateRect(&R, Out, Out);
    R.Right += PenWidth - 1 - 2 * Out;
    R.Bottom += PenWidth - 1 - 2 * Out;
  }
  return R;
}

enum class ArcKind { Arc, Pie, Chord };

BOOL DrawArcShape(HDC DC, ArcKind Kind, int L, int T, int R, int B, int X1, int Y1, int X2, int Y2) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  if (!D->Surface) return TRUE;
  int W = 0;
  const TRect Box = ShapeBounds(D, Normalized(L, T, R, B), W);
  if (IsRectEmpty(&Box)) return TRUE;
  const double Cx = (Box.Left + Box.Right) / 2.0, Cy = (Box.Top + Box.Bottom) / 2.0;
  const TPoint S1 = D->ToSurface(TPoint{X1, Y1}), S2 = D->ToSurface(TPoint{X2, Y2});
  const double A1 = std::atan2(-(S1.Y - Cy), S1.X - Cx), A2 = std::atan2(-(S2.Y - Cy), S2.X - Cx);
  auto Wrap = [](double A) {
    A = std::fmod(A, 2 * std::numbers::pi);
    return A < 0 ? A + 2 * std::numbers::pi : A;
  };
  const double Sweep = A1 == A2 ? 2 * std::numbers::pi : Wrap(A2 - A1);
  auto InSector = [&](double X, double Y) { return Wrap(std::atan2(-(Y - Cy), X - Cx) - A1) <= Sweep; };
  // The chord's inside: the side of the line from start to end point where the arc lies.
  const double Ex1 = Cx + std::cos(A1), Ey1 = Cy - std::sin(A1), Ex2 = Cx + std::cos(A2), Ey2 = Cy - std::sin(A2);
  auto ChordSide = [&](double X, double Y) { return (Ex2 - Ex1) * (Y - Ey1) - (Ey2 - Ey1) * (X - Ex1) <= 0; };
  const TRegionData Ellipse = TRegionData::Ellipse(Box);
  PenObject* Pen = CurrentPen(D);
  const int PW = IsNullPen(Pen) ? 0 : std::max(1, W);
  const TRegionData Ring = PW ? Ellipse.Subtract(Erode(Ellipse, PW, PW)) : TRegionData();
  if (Kind != ArcKind::Arc) {
    const TRegionData Area =
        Kind == ArcKind::Pie ? Ellipse.Intersect(PixelsWhere(Box, InSector)) : Ellipse.Intersect(PixelsWhere(Box, ChordSide));
    FillRegionWith(D, Area.Subtract(Ring), MakeSampler(D, CurrentBrush(D)), D->State.Rop2);
  }
  if (!PW) return TRUE;
  const TRegionData Outline = Ring.Intersect(Kind == ArcKind::Chord ? PixelsWhere(Box, ChordSide) : PixelsWhere(Box, InSector));
  FillRegionWith(D, Outline, SolidSampler(D, Pen->Color), D->State.Rop2);
  // The straight edges, from the arc's end points.
  const double Rx = (Box.Right - Box.Left) / 2.0, Ry = (Box.Bottom - Box.Top) / 2.0;
  auto OnEllipse = [&](double A) {
    return TPoint{int(std::floor(Cx + (Rx - 0.5) * std::cos(A))), int(std::floor(Cy - (Ry - 0.5) * std::sin(A)))};
  };
  const TPoint P1 = OnEllipse(A1), P2 = OnEllipse(A2), C{int(std::floor(Cx)), int(std::floor(Cy))};
  Stroke S(D, Pen);
  if (Kind == ArcKind::Pie) {
    S.Segment(P2, C);
    S.Segment(C, P1);
  } else if (Kind == ArcKind::Chord) {
    S.Segment(P2, P1);
  }
  S.Finish();
  return TRUE;
}

// Surface-coordinate region of a logical region handle.
bool RegionOnSurface(DCObject* D, HRGN Rgn, TRegionData& Out) {
  if (!GetRegionData(Rgn, Out)) return false;
  const TPoint O = D->ToSurface(TPoint{0, 0});
  Out.Offset(O.X, O.Y);
  return true;
}

TRegionData RectOnSurface(DCObject* D, const TRect& R) {
  const TRect S = D->ToSurface(R);
  return TRegionData(S);
}

}  // namespace

COLORREF GetPixel(HDC DC, int X, int Y) {
  DCObject* D = FindDC(DC);
  if (!D || !D->Surface) return CLR_INVALID;
  const int Sx = D->SX(X), Sy = D->SY(Y);
  if (!D->EffectiveClip().Contains(Sx, Sy)) return CLR_INVALID;
  return PixelToColor(D->Surface->Pixel(Sx, Sy));
}

COLORREF SetPixel(HDC DC, int X, int Y, COLORREF Color) {
  DCObject* D = FindDC(DC);
  if (!D || !D->Surface) return CLR_INVALID;
  const int Sx = D->SX(X), Sy = D->SY(Y);
  if (!D->EffectiveClip().Contains(Sx, Sy)) return CLR_INVALID;
  const DWORD P = DeviceColor(D, Color & 0x03FFFFFF);
  D->Surface->SetPixel(Sx, Sy, P);
  D->Surface->AddDamage({Sx, Sy, Sx + 1, Sy + 1});
  return PixelToColor(P);
}

BOOL SetPixelV(HDC DC, int X, int Y, COLORREF Color) { return SetPixel(DC, X, Y, Color) != CLR_INVALID; }

BOOL LineTo(HDC DC, int X, int Y) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  const TPoint Pts[2] = {D->State.CurrentPos, {X, Y}};
  StrokePath(D, Pts, 2, false);
  D->State.CurrentPos = {X, Y};
  return TRUE;
}

BOOL Polyline(HDC DC, const TPoint* Points, int Count) {
  DCObject* D = FindDC(DC);
  if (!D || !Points || Count < 2) return FALSE;
  StrokePath(D, Points, Count, false);
  return TRUE;
}

BOOL PolylineTo(HDC DC, const TPoint* Points, int Count) {
  DCObject* D = FindDC(DC);
  if (!D || !Points || Count < 1) return FALSE;
  std::vector<TPoint> Pts{D->State.CurrentPos};
  Pts.insert(Pts.end(), Points, Points + Count);
  StrokePath(D, Pts.data(), int(Pts.size()), false);
  D->State.CurrentPos = Points[Count - 1];
  return TRUE;
}

BOOL PolyPolyline(HDC DC, const TPoint* Points, const DWORD* Counts, int PolyCount) {
  DCObject* D = FindDC(DC);
  if (!D || !Points || !Counts || PolyCount < 1) return FALSE;
  for (int I = 0; I < PolyCount; ++I) {
    StrokePath(D, Points, int(Counts[I]), false);
    Points += Counts[I];
  }
  return TRUE;
}

BOOL PolyPolygon(HDC DC, const TPoint* Points, const int* Counts, int PolyCount) {
  DCObject* D = FindDC(DC);
  if (!D || !Points || !Counts || PolyCount < 1) return FALSE;
  if (!D->Surface) return TRUE;
  std::vector<TPoint> Surf;
  int Total = 0;
  for (int I = 0; I < PolyCount; ++I) {
    if (Counts[I] < 0) return FALSE;
    Total += Counts[I];
  }
  for (int I = 0; I < Total; ++I) Surf.push_back(D->ToSurface(Points[I]));
  FillRegionWith(D, TRegionData::PolyPolygon(Surf.data(), Counts, PolyCount, D->State.PolyFillMode),
                 MakeSampler(D, CurrentBrush(D)), D->State.Rop2);
  for (int I = 0; I < PolyCount; ++I) {
    StrokePath(D, Points, Counts[I], true);
    Points += Counts[I];
  }
  return TRUE;
}

BOOL Polygon(HDC DC, const TPoint* Points, int Count) { return PolyPolygon(DC, Points, &Count, 1); }

BOOL Rectangle(HDC DC, int Left, int Top, int Right, int Bottom) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  if (!D->Surface) return TRUE;
  int W = 0;
  const TRect R = ShapeBounds(D, Normalized(Left, Top, Right, Bottom), W);
  PenObject* Pen = CurrentPen(D);
  if (W == 1 && Pen->LineStyle() != PS_SOLID && Pen->LineStyle() != PS_INSIDEFRAME) {
    // Styled outline: the dash pattern runs around the rectangle.
    TRect Inner = R;
    InflateRect(&Inner, -1, -1);
    FillRegionWith(D, TRegionData(Inner), MakeSampler(D, CurrentBrush(D)), D->State.Rop2);
    Stroke S(D, Pen);
    S.Segment({R.Left, R.Top}, {R.Right - 1, R.Top});
    S.Segment({R.Right - 1, R.Top}, {R.Right - 1, R.Bottom - 1});
    S.Segment({R.Right - 1, R.Bottom - 1}, {R.Left, R.Bottom - 1});
    S.Segment({R.Left, R.Bottom - 1}, {R.Left, R.Top});
    S.Finish();
    return TRUE;
  }
  PaintShape(D, TRegionData(R), W);
  return TRUE;
}

BOOL RoundRect(HDC DC, int Left, int Top, int Right, int Bottom, int Width, int Height) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  if (!D->Surface) return TRUE;
  int W = 0;
  const TRect R = ShapeBounds(D, Normalized(Left, Top, Right, Bottom), W);
  PaintShape(D, TRegionData::RoundRect(R, std::abs(Width), std::abs(Height)), W);
  return TRUE;
}

BOOL Ellipse(HDC DC, int Left, int Top, int Right, int Bottom) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  if (!D->Surface) return TRUE;
  int W = 0;
  const TRect R = ShapeBounds(D, Normalized(Left, Top, Right, Bottom), W);
  PaintShape(D, TRegionData::Ellipse(R), W);
  return TRUE;
}

BOOL Arc(HDC DC, int L, int T, int R, int B, int X1, int Y1, int X2, int Y2) {
  return DrawArcShape(DC, ArcKind::Arc, L, T, R, B, X1, Y1, X2, Y2);
}
BOOL Pie(HDC DC, int L, int T, int R, int B, int X1, int Y1, int X2, int Y2) {
  return DrawArcShape(DC, ArcKind::Pie, L, T, R, B, X1, Y1, X2, Y2);
}
BOOL Chord(HDC DC, int L, int T, int R, int B, int X1, int Y1, int X2, int Y2) {
  return DrawArcShape(DC, ArcKind::Chord, L, T, R, B, X1, Y1, X2, Y2);
}

int FillRect(HDC DC, const TRect* R, HBRUSH Brush) {
  DCObject* D = FindDC(DC);
  BrushObject* B = BrushArgument(Brush);
  if (!D || !R || !B) return FALSE;
  if (D->Surface) FillRegionWith(D, RectOnSurface(D, *R), MakeSampler(D, B), R2_COPYPEN);
  return TRUE;
}

int FrameRect(HDC DC, const TRect* R, HBRUSH Brush) {
  DCObject* D = FindDC(DC);
  BrushObject* B = BrushArgument(Brush);
  if (!D || !R || !B) return FALSE;
  if (!D->Surface || R->Right <= R->Left || R->Bottom <= R->Top) return TRUE;
  const TRect S = D->ToSurface(*R);
  TRect Inner = S;
  InflateRect(&Inner, -1, -1);
  FillRegionWith(D, TRegionData(S).Subtract(TRegionData(Inner)), MakeSampler(D, B), R2_COPYPEN);
  return TRUE;
}

BOOL InvertRect(HDC DC, const TRect* R) {
  DCObject* D = FindDC(DC);
  if (!D || !R) return FALSE;
  if (D->Surface) FillRegionWith(D, RectOnSurface(D, *R), SolidSampler(D, 0), R2_NOT);
  return TRUE;
}

BOOL DrawFocusRect(HDC DC, const TRect* R) {
  DCObject* D = FindDC(DC);
  if (!D || !R) return FALSE;
  if (!D->Surface || R->Right <= R->Left || R->Bottom <= R->Top) return TRUE;
  const TRect S = D->ToSurface(*R);
  TRect Inner = S;
  InflateRect(&Inner, -1, -1);
  // Every other pixel of the frame, counted from the DC's own origin, inverted: the frame's edges clipped,
  // then every second pixel of each span.
  const TRegionData Area = TRegionData(S).Subtract(TRegionData(Inner)).Intersect(D->EffectiveClip());
  if (Area.IsEmpty()) return TRUE;
  const DWORD Ink = DeviceColor(D, RGB(255, 255, 255));
  const int Ox = D->Origin.X, Oy = D->Origin.Y;
  TSurface& Surf = *D->Surface;
  for (const auto& B : Area.Bands()) {
    for (int Y = B.Top; Y < B.Bottom; ++Y) {
      DWORD* Row = Surf.Row(Y);
      for (size_t I = 0; I + 1 < B.Xs.size(); I += 2) {
        const int X1 = B.Xs[I + 1];
        for (int X = B.Xs[I] + ((B.Xs[I] - Ox + Y - Oy) & 1); X < X1; X += 2) Row[X] = (Row[X] ^ Ink) & 0xFFFFFF;
      }
    }
  }
  Surf.AddDamage(Area.Box());
  return TRUE;
}

BOOL FillRgn(HDC DC, HRGN Rgn, HBRUSH Brush) {
  DCObject* D = FindDC(DC);
  BrushObject* B = BrushArgument(Brush);
  TRegionData Area;
  if (!D || !B || !RegionOnSurface(D, Rgn, Area)) return FALSE;
  if (D->Surface) FillRegionWith(D, Area, MakeSampler(D, B), R2_COPYPEN);
  return TRUE;
}

BOOL PaintRgn(HDC DC, HRGN Rgn) {
  DCObject* D = FindDC(DC);
  TRegionData Area;
  if (!D || !RegionOnSurface(D, Rgn, Area)) return FALSE;
  if (D->Surface) FillRegionWith(D, Area, MakeSampler(D, CurrentBrush(D)), D->State.Rop2);
  return TRUE;
}

BOOL InvertRgn(HDC DC, HRGN Rgn) {
  DCObject* D = FindDC(DC);
  TRegionData Area;
  if (!D || !RegionOnSurface(D, Rgn, Area)) return FALSE;
  if (D->Surface) FillRegionWith(D, Area, SolidSampler(D, 0), R2_NOT);
  return TRUE;
}

BOOL FrameRgn(HDC DC, HRGN Rgn, HBRUSH Brush, int Width, int Height) {
  DCObject* D = FindDC(DC);
  BrushObject* B = BrushArgument(Brush);
  TRegionData Area;
  if (!D || !B || Width < 0 || Height < 0 || !RegionOnSurface(D, Rgn, Area)) return FALSE;
  if (D->Surface) FillRegionWith(D, Area.Subtract(Erode(Area, Width, Height)), MakeSampler(D, B), R2_COPYPEN);
  return TRUE;
}
