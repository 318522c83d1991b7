// Pixel-level painting shared by lines, shapes and fills: mix modes, raster operations and brush
// patterns aligned to the brush origin.

#include <algorithm>

#include "platform/gdi/Internal.h"

namespace zv::detail {

// Rop2 minus one, kept to its low four bits, is a truth table: bit P*2+D says whether the result
// is 1 for that pen bit and destination bit. For example, Rop2 13 gives C = 12, so bits 4 and 8
// set, and the result is P. The mask drops the top byte that ~ sets.
DWORD Rop2Apply(int Rop2, DWORD P, DWORD D) noexcept {
  const unsigned C = unsigned(Rop2 - 1) & 15;  // truth table indexed by P*2 + D
  DWORD R = 0;
  if (C & 1) R |= ~P & ~D;
  if (C & 2) R |= ~P & D;
  if (C & 4) R |= P & ~D;
  if (C & 8) R |= P & D;
  return R & 0xFFFFFF;
}

// Codes with a short formula are answered directly; any other code goes through the callable that
// Rop3Eval returns for it.
DWORD Rop3Apply(BYTE Rop, DWORD P, DWORD S, DWORD D) noexcept {
  switch (Rop) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0xCC: return S & 0xFFFFFF;
    case 0xF0: return P & 0xFFFFFF;
    case 0xAA: return D & 0xFFFFFF;
    case 0x55: return ~D & 0xFFFFFF;
    case 0x33: return ~S & 0xFFFFFF;
    case 0x66: return (S ^ D) & 0xFFFFFF;
    case 0x88: return S & D & 0xFFFFFF;
    case 0xEE: return (S | D) & 0xFFFFFF;
    case 0x5A: return (P ^ D) & 0xFFFFFF;
    default: break;
  }
  return Rop3Eval(Rop)(P, S, D);
}

namespace {

// One 8x8 hatch cell: true where the line is.
bool HatchBit(int Hatch, int X, int Y) noexcept {
  // The line sits in row or column 7 of the cell, or on one of its diagonals; an unknown style
  // draws nothing.
  switch (Hatch) {
    case HS_HORIZONTAL: return Y == 7;
    case HS_VERTICAL: return X == 7;
    case HS_FDIAGONAL: return X == Y;
    case HS_BDIAGONAL: return X + Y == 7;
    case HS_CROSS: return X == 7 || Y == 7;
    case HS_DIAGCROSS: return X == Y || X + Y == 7;
    default: return false;
  }
}

// The remainder is kept non-negative for B > 0, so patterns repeat left of and above the origin:
// Mod(-3, 8) = 5.
int Mod(int A, int B) noexcept {
  const int M = A % B;
  return M < 0 ? M + B : M;
}

}  // namespace

// A monochrome pattern maps 0 to Fore (the text colour) and any other value to Back. A hatch's
// gaps are skipped under transparent background mode.
DWORD BrushSampler::At(int X, int Y, bool& Skip) const noexcept {
  Skip = false;
  switch (Type) {
    case Kind::Solid: return Solid;
    case Kind::Pattern: {
      DWORD V = Pattern->Pixel(Mod(X - OrgX, Pattern->Width()), Mod(Y - OrgY, Pattern->Height()));
      if (PatternMono) V = V ? Back : Fore;
      return MonoTarget ? MonoPixel(V) : V;
    }
    case Kind::Hatch: {
      if (HatchBit(Hatch, Mod(X - OrgX, 8), Mod(Y - OrgY, 8))) return Fore;
      Skip = TransparentBack;
      return Back;
    }
    default: Skip = true; return 0;
  }
}

// The horizontal repeat in pixels: the pattern width, 8 for a hatch, otherwise 1.
int BrushSampler::Period() const noexcept {
  switch (Type) {
    case Kind::Pattern: return Pattern->Width();
    case Kind::Hatch: return 8;
    default: return 1;
  }
}

// Example: OrgX 3 and X 10 with period 8 gives phase 7.
int BrushSampler::Phase(int X) const noexcept { return Type == Kind::Solid || Type == Kind::None ? 0 : Mod(X - OrgX, Period()); }

void BrushSampler::RowPeriod(int Y, DWORD* Values, bool* Skips) const noexcept {
  const int N = Period();
  for (int I = 0; I < N; ++I) Values[I] = At(OrgX + I, Y, Skips[I]);
}

// Both origins are added, so the pattern stays fixed in surface pixels. A null or BS_NULL brush
// returns the default sampler.
BrushSampler MakeSampler(DCObject* D, BrushObject* B) {
  BrushSampler S;
  if (!B || B->Style == BS_NULL) return S;
  S.MonoTarget = D->IsMono();
  auto Dev = [&](COLORREF C) {
    C = ResolveColor(D, C);
    return S.MonoTarget ? MonoPixel(ColorToPixel(C)) : ColorToPixel(C);
  };
  S.OrgX = D->Origin.X + D->State.BrushOrg.X;
  S.OrgY = D->Origin.Y + D->State.BrushOrg.Y;
  switch (B->Style) {
    case BS_SOLID:
      S.Type = BrushSampler::Kind::Solid;
      S.Solid = Dev(B->CurrentColor());
      break;
    case BS_HATCHED:
      S.Type = BrushSampler::Kind::Hatch;
      S.Hatch = B->Hatch;
      S.Fore = Dev(B->Color);
      S.Back = Dev(D->State.BkColor);
      S.TransparentBack = D->State.BkMode == TRANSPARENT;
      break;
    case BS_PATTERN:
      // A pattern brush with no bitmap gets the default sampler, like a null brush.
      if (!B->Pattern) return S;
      S.Type = BrushSampler::Kind::Pattern;
      S.Pattern = B->Pattern.get();
      S.PatternMono = B->PatternMono;
      // Pattern colours bypass ResolveColor and the monochrome mapping of Dev; At applies
      // MonoPixel afterwards.
      S.Fore = ColorToPixel(D->State.TextColor);
      S.Back = ColorToPixel(D->State.BkColor);
      break;
    default: break;
  }
  return S;
}

void FillRegionWith(DCObject* D, const TRegionData& Area, const BrushSampler& S, int Rop2) {
  if (S.IsNull() || !D->Surface || Rop2 == R2_NOP) return;
  // Only the part of Area inside the DC's effective clip is touched.
  const TRegionData Clip = Area.Intersect(D->EffectiveClip());
  if (Clip.IsEmpty()) return;
  TSurface& Surf = *D->Surface;
  const bool Copy = Rop2 == R2_COPYPEN;
  // Spans of a period or more take the pattern's row once and repeat it (a dotted line as one run).
  const int Period = S.Period();
  DWORD Values[64];
  bool Skips[64];
  // The row cache needs the period to fit in the 64-entry arrays. Solid brushes always take the
  // other paths.
  const bool Runs = Period <= 64 && S.Type != BrushSampler::Kind::Solid;
  for (const auto& B : Clip.Bands()) {
    for (int Y = B.Top; Y < B.Bottom; ++Y) {
      DWORD* Row = Surf.Row(Y);
      // The sampled period depends only on Y, so it is sampled at most once per row, shared by all
      // the spans.
      bool HaveRow = false;
      for (size_t I = 0; I + 1 < B.Xs.size(); I += 2) {
        const int X0 = B.Xs[I], X1 = B.Xs[I + 1];
        if (S.Type == BrushSampler::Kind::Solid && Copy) {
          std::fill(Row + X0, Row + X1, S.Solid);
          continue;
        }
        // Spans shorter than a period sample each pixel; sampling a whole period would cost more.
        if (Runs && X1 - X0 >= Period) {
          if (!HaveRow) S.RowPeriod(Y, Values, Skips), HaveRow = true;
          for (int X = X0, Ph = S.Phase(X0); X < X1; ++X, Ph = Ph + 1 == Period ? 0 : Ph + 1)
            if (!Skips[Ph]) Row[X] = Copy ? Values[Ph] : Rop2Apply(Rop2, Values[Ph], Row[X]);
          continue;
        }
        bool Skip = false;
        for (int X = X0; X < X1; ++X) {
          const DWORD P = S.At(X, Y, Skip);
          if (!Skip) Row[X] = Copy ? P : Rop2Apply(Rop2, P, Row[X]);
        }
      }
    }
  }
  // Damage covers the clipped area's bounding box, even where pixels were skipped.
  Surf.AddDamage(Clip.Box());
}

// Only the Clip passed in is checked, not the DC's clip.
void PlotPixel(DCObject* D, const TRegionData& Clip, int X, int Y, DWORD P, int Rop2) {
  if (!Clip.Contains(X, Y)) return;
  DWORD* Px = D->Surface->Row(Y) + X;
  *Px = Rop2 == R2_COPYPEN ? P : Rop2Apply(Rop2, P, *Px);
}

}  // namespace zv::detail
