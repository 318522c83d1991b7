// Block transfers: the ternary raster-operation engine over 32-bit pixels, with monochrome/colour
// conversion, stretching and masks.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/Draw.h"
#include "platform/gdi/Internal.h"

using namespace zv::detail;

namespace {

// The operation index of a ternary raster op is its third byte. For example, SRCCOPY 0x00CC0020
// gives 0xCC.
constexpr BYTE RopIndex(DWORD Rop) noexcept { return BYTE((Rop >> 16) & 0xFF); }
// In the index, bit P*4 + S*2 + D holds the result. An op uses the source when the bits with S = 1
// differ from those with S = 0. For 0xCC, (0x33 ^ 0xCC) & 0x33 is nonzero; for 0xF0 it is 0.
constexpr bool UsesSource(BYTE R) noexcept { return ((R >> 2) ^ R) & 0x33; }
// The same test for the pattern, comparing each upper half with its lower half. For 0xCC, (0x0C ^
// 0xCC) & 0x0F is 0, so no pattern is needed.
constexpr bool UsesPattern(BYTE R) noexcept { return ((R >> 4) ^ R) & 0x0F; }

// How source pixels become destination pixels.
struct SourceConversion {
  enum class Kind { None, MonoToColor, ColorToMono } Type = Kind::None;
  DWORD Fore = 0, Back = 0;  // mono 0 -> Fore (text colour), 1 -> Back (background colour)
  DWORD SourceBack = 0;      // colour -> mono: this colour becomes white, every other black

  DWORD operator()(DWORD P) const noexcept {
    switch (Type) {
      case Kind::MonoToColor: return P ? Back : Fore;
      case Kind::ColorToMono: return (P & 0xFFFFFF) == SourceBack ? 0xFFFFFF : 0;
      // Same depth: the pixel is used as is, with only the top byte dropped.
      default: return P & 0xFFFFFF;
    }
  }
};

// A conversion applies only when exactly one side is monochrome. Mono to colour takes the
// destination's text and background colours; colour to mono takes the source's background colour.
SourceConversion ConversionFor(DCObject* Dst, DCObject* Src) {
  SourceConversion C;
  if (!Src) return C;
  const bool SrcMono = Src->IsMono(), DstMono = Dst->IsMono();
  if (SrcMono && !DstMono) {
    C.Type = SourceConversion::Kind::MonoToColor;
    C.Fore = ColorToPixel(Dst->State.TextColor);
    C.Back = ColorToPixel(Dst->State.BkColor);
  } else if (!SrcMono && DstMono) {
    C.Type = SourceConversion::Kind::ColorToMono;
    C.SourceBack = ColorToPixel(Src->State.BkColor);
  }
  return C;
}

// Maps destination offsets 0..N-1 onto source offsets; each destination pixel covers the source
// range [First, Last).
struct AxisMap {
  std::vector<int> First, Last;
  AxisMap(int Dst, int Src, bool Mirror) : First(size_t(Dst)), Last(size_t(Dst)) {
    for (int U = 0; U < Dst; ++U) {
      // [A, B) is the source range in proportion. Shrinking 5 to 2 gives [0,2) and [2,5).
      int A = int((long long)U * Src / Dst), B = int((long long)(U + 1) * Src / Dst);
      // When enlarging, the range can be empty, so the pixel takes the source pixel under its
      // centre. Enlarging 2 to 5 gives 0, 0, 0, 1, 1.
      if (B <= A) {
        A = int(((long long)U * 2 + 1) * Src / (2LL * Dst));  // enlarging: the pixel under the centre
        B = A + 1;
      }
      // Reflects [A, B) to [Src - B, Src - A). For example, with Src 5, [0,2) becomes [3,5).
      if (Mirror) std::swap(A, B), A = Src - A, B = Src - B;
      First[size_t(U)] = A;
      Last[size_t(U)] = B;
    }
  }
};

struct Blit {
  DCObject* Dst = nullptr;
  DCObject* Src = nullptr;
  DWORD Rop = SRCCOPY;
  DWORD BackRop = SRCCOPY;  // where the mask is 0
  // A monochrome mask: a nonzero mask pixel selects Rop, a zero pixel BackRop.
  const TSurface* Mask = nullptr;
  int MaskX = 0, MaskY = 0;
  // Source pixels of the Transparent colour leave the destination pixel untouched.
  bool HasTransparent = false;
  DWORD Transparent = 0;
  int StretchMode = COLORONCOLOR;
};

// Source pixel for one destination pixel, combining the covered block by the stretch mode.
DWORD SampleBlock(const TSurface& S, int X0, int X1, int Y0, int Y1, int Mode) {
  // A block of one pixel, the common case when not shrinking, is read directly whatever the mode.
  if (X1 - X0 == 1 && Y1 - Y0 == 1) return S.Row(Y0)[X0] & 0xFFFFFF;
  switch (Mode) {
    case HALFTONE: {
      unsigned long R = 0, G = 0, B = 0, N = 0;
      for (int Y = Y0; Y < Y1; ++Y)
        for (int X = X0; X < X1; ++X) {
          const DWORD P = S.Row(Y)[X];
          R += (P >> 16) & 0xFF, G += (P >> 8) & 0xFF, B += P & 0xFF, ++N;
        }
      // Averages each channel with rounding. Two red values 10 and 11 give (21 + 1) / 2 = 11.
      return DWORD(((R + N / 2) / N) << 16 | ((G + N / 2) / N) << 8 | ((B + N / 2) / N));
    }
    case BLACKONWHITE:
    case WHITEONBLACK: {
      // BLACKONWHITE ANDs the block, so dark pixels survive shrinking; WHITEONBLACK ORs it, so
      // light pixels survive.
      DWORD Acc = Mode == BLACKONWHITE ? 0xFFFFFF : 0;
      for (int Y = Y0; Y < Y1; ++Y)
        for (int X = X0; X < X1; ++X) Acc = Mode == BLACKONWHITE ? Acc & S.Row(Y)[X] : Acc | S.Row(Y)[X];
      return Acc & 0xFFFFFF;
    }
    // Other modes take the block's top-left pixel.
    default: return S.Row(Y0)[X0] & 0xFFFFFF;
  }
}

// The two-operand operations the highlight and masking routines lean on, without the general
// per-pixel evaluation: D & S, D | S and a pattern without transparent (hatch background) pixels.
enum class TwoOperandOp { None, And, Or, Pattern };

void TransferTwoOperandRow(TwoOperandOp Op, DWORD* Dst, int Count, const DWORD* Src, const std::vector<DWORD>& PatRow,
                           int Phase) {
  switch (Op) {
    case TwoOperandOp::And:
      for (int I = 0; I < Count; ++I) Dst[I] = (Dst[I] & Src[I]) & 0xFFFFFF;
      break;
    case TwoOperandOp::Or:
      for (int I = 0; I < Count; ++I) Dst[I] = (Dst[I] | Src[I]) & 0xFFFFFF;
      break;
    case TwoOperandOp::Pattern: {
      // Phase must lie in [0, Period); it cycles with the destination x so the pattern stays
      // aligned with the brush origin.
      const int Period = int(PatRow.size());
      for (int I = 0; I < Count; ++I) {
        Dst[I] = PatRow[size_t(Phase)] & 0xFFFFFF;
        if (++Phase == Period) Phase = 0;
      }
      break;
    }
    case TwoOperandOp::None: break;
  }
}

// Destination rectangle (logical, extents may be negative) from source rectangle (logical).
BOOL Transfer(const Blit& B, int X, int Y, int W, int H, int SX, int SY, int SW, int SH) {
  DCObject* D = B.Dst;
  // A DC with no surface accepts the call and draws nothing.
  if (!D->Surface) return TRUE;
  const BYTE Fore = RopIndex(B.Rop), Back = RopIndex(B.BackRop);
  // A transparent colour needs source pixels even when the raster op itself ignores them.
  const bool NeedSource = UsesSource(Fore) || UsesSource(Back) || B.HasTransparent;
  const bool NeedPattern = UsesPattern(Fore) || UsesPattern(Back);
  if (NeedSource && (!B.Src || !B.Src->Surface)) return FALSE;
  if (W == 0 || H == 0) return TRUE;
  bool MirrorX = false, MirrorY = false;
  // A negative extent is normalized to a positive one and toggles mirroring. For example, X 50
  // with W -10 becomes X 40, W 10, mirrored. Negative extents on both destination and source
  // cancel out.
  if (W < 0) X += W, W = -W, MirrorX = !MirrorX;
  if (H < 0) Y += H, H = -H, MirrorY = !MirrorY;
  if (NeedSource) {
    // Zero source extents with a source fail, unlike a zero destination, which returned TRUE
    // above.
    if (SW == 0 || SH == 0) return FALSE;
    if (SW < 0) SX += SW, SW = -SW, MirrorX = !MirrorX;
    if (SH < 0) SY += SH, SH = -SH, MirrorY = !MirrorY;
  }
  const TRect DR = D->ToSurface(Bounds(X, Y, W, H));
  TRegionData Area = D->EffectiveClip().Intersect(DR);
  if (Area.IsEmpty()) return TRUE;

  // The source block, copied when it shares pixels with the destination.
  const TSurface* SrcSurf = nullptr;
  TSurface Copy(0, 0);
  int SrcX0 = 0, SrcY0 = 0;
  // Unequal sizes or any mirroring go through the axis maps; everything else maps pixels one to
  // one.
  const bool Stretch = NeedSource && (SW != W || SH != H || MirrorX || MirrorY);
  if (NeedSource) {
    SrcX0 = B.Src->SX(SX);
    SrcY0 = B.Src->SY(SY);
    SrcSurf = B.Src->Surface.get();
    // Source and destination on the same surface are copied first, so the operation reads the
    // pixels as they were before the blit.
    if (SrcSurf == D->Surface.get()) {
      Copy = TSurface(SW, SH);
      Copy.CopyFrom(*SrcSurf, Bounds(SrcX0, SrcY0, SW, SH), 0, 0);
      // Pixels outside the source surface: leave them out of the operation.
      const TRect Inside{std::max(0, -SrcX0), std::max(0, -SrcY0), std::min(SW, SrcSurf->Width() - SrcX0),
                         std::min(SH, SrcSurf->Height() - SrcY0)};
      if (IsRectEmpty(&Inside)) return TRUE;
      SrcSurf = &Copy;
      // Without stretching, destination pixels whose source lies outside the surface are left out.
      if (!Stretch) Area = Area.Intersect(TRegionData(TRect{DR.Left + Inside.Left, DR.Top + Inside.Top,
                                                            DR.Left + Inside.Right, DR.Top + Inside.Bottom}));
      SrcX0 = 0;
      SrcY0 = 0;
    } else if (!Stretch) {
      // Source column 0 lands at destination DR.Left - SrcX0. For example, DR.Left 20, SrcX0 5 and
      // width 100 give destination columns 15..115.
      Area = Area.Intersect(TRegionData(TRect{DR.Left - SrcX0, DR.Top - SrcY0, DR.Left - SrcX0 + SrcSurf->Width(),
                                              DR.Top - SrcY0 + SrcSurf->Height()}));
    }
    if (Area.IsEmpty()) return TRUE;
  }
  const SourceConversion Convert = ConversionFor(D, NeedSource ? B.Src : nullptr);
  const BrushSampler Pattern = NeedPattern ? MakeSampler(D, CurrentBrush(D)) : BrushSampler{};
  const bool MonoDst = D->IsMono();

  std::optional<AxisMap> MapX, MapY;
  if (Stretch) MapX.emplace(W, SW, MirrorX), MapY.emplace(H, SH, MirrorY);

  TSurface& Out = *D->Surface;
  const Rop3Eval Eval(Fore);
  // One period of pattern pixels for the current scanline; size 1 without a pattern, so the
  // buffers are never empty.
  std::vector<DWORD> PatRow(size_t(NeedPattern ? Pattern.Period() : 1));
  // Marks pattern pixels that are transparent hatch background; those take the destination pixel.
  std::unique_ptr<bool[]> PatSkip(new bool[PatRow.size()]);
  const bool Simple = !Stretch && !B.Mask && !B.HasTransparent;
  // 0xCC is SRCCOPY. At equal depth with nothing else to apply, each span is a plain row copy.
  const bool PlainCopy = Fore == 0xCC && !B.Mask && !B.HasTransparent && !Stretch &&
                         Convert.Type == SourceConversion::Kind::None;
  TwoOperandOp TwoOperand = TwoOperandOp::None;
  bool RowHasSkips = false;
  // 0x88 (D AND S) and 0xEE (D OR S) read the raw source, so they need no depth conversion. 0xF0
  // is a plain pattern copy.
  if (Simple && !MonoDst && B.Rop == B.BackRop) {
    if ((Fore == 0x88 || Fore == 0xEE) && Convert.Type == SourceConversion::Kind::None)
      TwoOperand = Fore == 0x88 ? TwoOperandOp::And : TwoOperandOp::Or;
    else if (Fore == 0xF0 && !NeedSource)
      TwoOperand = TwoOperandOp::Pattern;  // for rows without transparent pattern pixels
  }
  for (const auto& Band : Area.Bands()) {
    for (int Yd = Band.Top; Yd < Band.Bottom; ++Yd) {
      DWORD* Row = Out.Row(Yd);
      // V is the row within the destination rectangle; it indexes the source row, the axis map and
      // the mask.
      const int V = Yd - DR.Top;
      for (size_t I = 0; I + 1 < Band.Xs.size(); I += 2) {
        const int X0 = Band.Xs[I], X1 = Band.Xs[I + 1];
        if (PlainCopy) {
          std::memmove(Row + X0, SrcSurf->Row(SrcY0 + V) + SrcX0 + (X0 - DR.Left), size_t(X1 - X0) * 4);
          continue;
        }
        if (Simple) {
          // One row of the pattern period and straight pointers: the common blits stay tight.
          if (NeedPattern && (I == 0)) {
            // A lone span narrower than the period (a dotted vertical line) samples only its own phases.
            const int Period = int(PatRow.size());
            // A span narrower than the period reads only the phases it touches, so only those are
            // filled.
            if (Band.Xs.size() == 2 && X1 - X0 < Period) {
              RowHasSkips = false;
              for (int Xd = X0, Ph = Pattern.Phase(X0); Xd < X1; ++Xd, Ph = Ph + 1 == Period ? 0 : Ph + 1) {
                bool Skip = false;
                PatRow[size_t(Ph)] = Pattern.At(Xd, Yd, Skip);
                PatSkip[size_t(Ph)] = Skip;
                RowHasSkips = RowHasSkips || Skip;
              }
            } else {
              Pattern.RowPeriod(Yd, PatRow.data(), PatSkip.get());
              RowHasSkips = std::any_of(PatSkip.get(), PatSkip.get() + PatRow.size(), [](bool B) { return B; });
            }
          }
          // The pattern shortcut is taken only for rows whose period has no transparent pixel.
          if (TwoOperand != TwoOperandOp::None && !(TwoOperand == TwoOperandOp::Pattern && RowHasSkips)) {
            TransferTwoOperandRow(TwoOperand, Row + X0, X1 - X0,
                                  NeedSource ? SrcSurf->Row(SrcY0 + V) + SrcX0 + (X0 - DR.Left) : nullptr, PatRow,
                                  NeedPattern ? Pattern.Phase(X0) : 0);
            continue;
          }
          const int Period = int(PatRow.size());
          int Ph = NeedPattern ? Pattern.Phase(X0) : 0;
          const DWORD* Src = NeedSource ? SrcSurf->Row(SrcY0 + V) + SrcX0 + (X0 - DR.Left) : nullptr;
          for (int Xd = X0; Xd < X1; ++Xd) {
            const DWORD S = NeedSource ? Convert(*Src++) : 0;
            // A transparent pattern pixel uses the destination pixel as its pattern value.
            const DWORD P = NeedPattern ? (PatSkip[size_t(Ph)] ? Row[Xd] : PatRow[size_t(Ph)]) : 0;
            if (++Ph == Period) Ph = 0;
            const DWORD R = Eval(P, S, Row[Xd]);
            Row[Xd] = MonoDst ? MonoPixel(R) : R;
          }
          continue;
        }
        for (int Xd = X0; Xd < X1; ++Xd) {
          const int U = Xd - DR.Left;
          DWORD S = 0;
          if (NeedSource) {
            if (Stretch) {
              // U is the column within the destination rectangle, indexing the axis map.
              int A = SrcX0 + (*MapX).First[size_t(U)], Bx = SrcX0 + (*MapX).Last[size_t(U)];
              int C = SrcY0 + (*MapY).First[size_t(V)], Dy = SrcY0 + (*MapY).Last[size_t(V)];
              A = std::max(A, 0), C = std::max(C, 0);
              Bx = std::min(Bx, SrcSurf->Width()), Dy = std::min(Dy, SrcSurf->Height());
              // A destination pixel whose block lies wholly outside the source surface is left
              // unchanged.
              if (A >= Bx || C >= Dy) continue;
              S = SampleBlock(*SrcSurf, A, Bx, C, Dy, B.StretchMode);
            } else {
              S = SrcSurf->Row(SrcY0 + V)[SrcX0 + U] & 0xFFFFFF;
            }
            // The transparent colour is compared with the raw source pixel, before depth
            // conversion.
            if (B.HasTransparent && S == B.Transparent) continue;
            S = Convert(S);
          }
          bool Skip = false;
          DWORD P = NeedPattern ? Pattern.At(Xd, Yd, Skip) : 0;
          if (Skip) P = Row[Xd];  // transparent hatch background: the pattern is the destination
          BYTE Op = Fore;
          if (B.Mask) {
            const DWORD M = B.Mask->Pixel(B.MaskX + U, B.MaskY + V);
            Op = M ? Fore : Back;
          }
          // Eval is prepared for the foreground op; the background op, used only where the mask is
          // 0, is applied per pixel.
          DWORD R = Op == Fore ? Eval(P, S, Row[Xd]) : Rop3Apply(Op, P, S, Row[Xd]);
          Row[Xd] = MonoDst ? MonoPixel(R) : R;
        }
      }
    }
  }
  Out.AddDamage(Area.Box());
  return TRUE;
}

}  // namespace

BOOL PatBlt(HDC DC, int X, int Y, int Width, int Height, DWORD Rop) {
  DCObject* D = FindDC(DC);
  // Ops that read a source are refused, since PatBlt has none.
  if (!D || UsesSource(RopIndex(Rop))) return FALSE;
  Blit B;
  B.Dst = D;
  B.Rop = B.BackRop = Rop;
  return Transfer(B, X, Y, Width, Height, 0, 0, Width, Height);
}

BOOL BitBlt(HDC Dst, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, DWORD Rop) {
  DCObject* D = FindDC(Dst);
  if (!D) return FALSE;
  Blit B;
  B.Dst = D;
  B.Src = FindDC(Src);
  B.Rop = B.BackRop = Rop;
  if (Width < 0) SrcX += Width;  // a plain copy with negative extents covers the same pixels
  if (Height < 0) SrcY += Height;
  return Transfer(B, X, Y, Width, Height, SrcX, SrcY, std::abs(Width), std::abs(Height));
}

BOOL StretchBlt(HDC Dst, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth,
                int SrcHeight, DWORD Rop) {
  DCObject* D = FindDC(Dst);
  if (!D) return FALSE;
  Blit B;
  B.Dst = D;
  B.Src = FindDC(Src);
  B.Rop = B.BackRop = Rop;
  // Only StretchBlt uses the DC's stretch mode; the other calls keep COLORONCOLOR.
  B.StretchMode = D->State.StretchMode;
  return Transfer(B, X, Y, Width, Height, SrcX, SrcY, SrcWidth, SrcHeight);
}

BOOL TransparentBlt(HDC Dst, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth,
                    int SrcHeight, UINT Transparent) {
  DCObject* D = FindDC(Dst);
  // Negative extents are refused, so a transparent blit never mirrors.
  if (!D || !FindDC(Src) || Width < 0 || Height < 0 || SrcWidth < 0 || SrcHeight < 0) return FALSE;
  Blit B;
  B.Dst = D;
  B.Src = FindDC(Src);
  B.HasTransparent = true;
  B.Transparent = ColorToPixel(Transparent & 0xFFFFFF);
  B.StretchMode = COLORONCOLOR;
  return Transfer(B, X, Y, Width, Height, SrcX, SrcY, SrcWidth, SrcHeight);
}

BOOL MaskBlt(HDC Dst, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, HBITMAP Mask, int MaskX,
             int MaskY, DWORD Rop) {
  DCObject* D = FindDC(Dst);
  if (!D) return FALSE;
  Blit B;
  B.Dst = D;
  B.Src = FindDC(Src);
  B.Rop = Rop & 0x00FFFFFF;
  // A four-operand op keeps the background op's index in its top byte; shifting right by 8 puts
  // that index where RopIndex reads it.
  B.BackRop = (Rop >> 8) & 0x00FF0000;
  if (Mask) {
    auto* M = FindBitmap(Mask);
    // Only a monochrome bitmap can serve as a mask. Without a mask, every pixel uses the
    // foreground op.
    if (!M || !M->Mono) return FALSE;
    B.Mask = M->Surface.get();
    B.MaskX = MaskX;
    B.MaskY = MaskY;
  }
  return Transfer(B, X, Y, Width, Height, SrcX, SrcY, Width, Height);
}
