// The classic look: edges, frame controls and embossed drawing, pixel by pixel in the system colours.

#include "platform/gdi/Classic.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/Draw.h"
#include "platform/gdi/Internal.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Text.h"

using namespace zv::detail;

namespace {

void Fill(DCObject* D, const TRegionData& SurfaceArea, COLORREF C) {
  BrushSampler S;
  S.Type = BrushSampler::Kind::Solid;
  S.Solid = D->IsMono() ? MonoPixel(ColorToPixel(C)) : ColorToPixel(C);
  FillRegionWith(D, SurfaceArea, S, R2_COPYPEN);
}

void FillLogical(DCObject* D, const TRect& R, COLORREF C) {
  if (R.Right > R.Left && R.Bottom > R.Top) Fill(D, TRegionData(D->ToSurface(R)), C);
}

COLORREF Sys(int Index) { return GetSysColor(Index); }

// A glyph as pixel rows; '#' is ink.
struct Glyph {
  std::vector<std::string> Rows;
  int Width() const { return Rows.empty() ? 0 : int(Rows[0].size()); }
  int Height() const { return int(Rows.size()); }
};

// Pixels of a glyph at logical (X, Y), magnified Scale times, as a surface region.
TRegionData GlyphRegion(DCObject* D, const Glyph& G, int X, int Y, int Scale) {
  std::vector<TRect> Rects;
  for (int Row = 0; Row < G.Height(); ++Row)
    for (int Col = 0; Col < G.Width(); ++Col)
      if (G.Rows[size_t(Row)][size_t(Col)] == '#')
        Rects.push_back(D->ToSurface(Bounds(X + Col * Scale, Y + Row * Scale, Scale, Scale)));
  return TRegionData::FromRects(Rects);
}

// Centres the glyph in R; an inactive glyph is embossed (highlight below right, shadow on top).
void DrawGlyph(DCObject* D, const TRect& R, const Glyph& G, COLORREF Ink, bool Inactive, int Shift = 0) {
  const int Scale = std::max(1, std::min(R.Width() / std::max(1, G.Width() + 6), R.Height() / std::max(1, G.Height() + 6)));
  const int X = R.Left + (R.Width() - G.Width() * Scale) / 2 + Shift;
  const int Y = R.Top + (R.Height() - G.Height() * Scale) / 2 + Shift;
  if (Inactive) {
    Fill(D, GlyphRegion(D, G, X + 1, Y + 1, Scale), Sys(COLOR_BTNHIGHLIGHT));
    Fill(D, GlyphRegion(D, G, X, Y, Scale), Sys(COLOR_BTNSHADOW));
  } else {
    Fill(D, GlyphRegion(D, G, X, Y, Scale), Ink);
  }
}

// A solid triangle with its tip in the given direction: 0 up, 1 down, 2 left, 3 right.
Glyph Triangle(int Rows, int Direction) {
  const int Long = 2 * Rows - 1;
  auto Ink = [&](int Along, int Across) { return std::abs(Across - (Rows - 1)) <= Along; };
  Glyph G;
  if (Direction <= 1) {
    for (int R = 0; R < Rows; ++R) {
      std::string Line;
      for (int X = 0; X < Long; ++X) Line += Ink(Direction == 0 ? R : Rows - 1 - R, X) ? '#' : '.';
      G.Rows.push_back(Line);
    }
  } else {
    for (int Y = 0; Y < Long; ++Y) {
      std::string Line;
      for (int C = 0; C < Rows; ++C) Line += Ink(Direction == 2 ? C : Rows - 1 - C, Y) ? '#' : '.';
      G.Rows.push_back(Line);
    }
  }
  return G;
}

// Made on first use: another file's start-up may draw a frame control before this file's initialisers run.
const Glyph& CheckMark() {
  static const Glyph G{{"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."}};
  return G;
}
const Glyph& CloseGlyph() {
  static const Glyph G{{"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##"}};
  return G;
}
const Glyph& MinimizeGlyph() {
  static const Glyph G{{"......", "......", "......", "......", "......", "......", "######", "######"}};
  return G;
}
const Glyph& MaximizeGlyph() {
  static const Glyph G{{"#########", "#########", "#.......#", "#.......#", "#.......#", "#.......#",
                         "#.......#", "#.......#", "#########"}};
  return G;
}
const Glyph& RestoreGlyph() {
  static const Glyph G{{"..######", "..######", "..#....#", "######.#", "######.#", "#....###", "#....#..",
                         "######.."}};
  return G;
}
const Glyph& HelpGlyph() {
  static const Glyph G{{".####.", "##..##", "....##", "...##.", "..##..", "..##..", "......", "..##..", "..##.."}};
  return G;
}

struct EdgeColours {
  COLORREF OuterTopLeft, OuterBottomRight, InnerTopLeft, InnerBottomRight;
};

// Draws one ring of an edge inside R: top and left in TopLeft, bottom and right (with the far corners)
// in BottomRight.
void Ring(DCObject* D, const TRect& R, UINT Sides, COLORREF TopLeft, COLORREF BottomRight) {
  if (Sides & BF_TOP) FillLogical(D, {R.Left, R.Top, R.Right - 1, R.Top + 1}, TopLeft);
  if (Sides & BF_LEFT) FillLogical(D, {R.Left, R.Top, R.Left + 1, R.Bottom - 1}, TopLeft);
  if (Sides & BF_BOTTOM) FillLogical(D, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, BottomRight);
  if (Sides & BF_RIGHT) FillLogical(D, {R.Right - 1, R.Top, R.Right, R.Bottom}, BottomRight);
}

void Shrink(TRect& R, UINT Sides) {
  if (Sides & BF_LEFT) ++R.Left;
  if (Sides & BF_TOP) ++R.Top;
  if (Sides & BF_RIGHT) --R.Right;
  if (Sides & BF_BOTTOM) --R.Bottom;
}

void Diagonal(DCObject* D, TRect R, UINT Flags, COLORREF Outer, COLORREF Inner, bool HasOuter, bool HasInner) {
  auto Line = [&](TPoint A, TPoint B, COLORREF C) {
    const int N = std::max(std::abs(B.X - A.X), std::abs(B.Y - A.Y));
    std::vector<TRect> Rects;
    for (int I = 0; I < N; ++I) {
      const int X = A.X + (B.X - A.X) * I / std::max(1, N), Y = A.Y + (B.Y - A.Y) * I / std::max(1, N);
      Rects.push_back(D->ToSurface(Bounds(X, Y, 1, 1)));
    }
    Fill(D, TRegionData::FromRects(Rects), C);
  };
  const UINT End = Flags & BF_RECT;
  for (int Pass = 0; Pass < 2; ++Pass) {
    if ((Pass == 0 && !HasOuter) || (Pass == 1 && !HasInner)) continue;
    const COLORREF C = Pass == 0 ? Outer : Inner;
    switch (End) {
      case BF_TOPRIGHT: Line({R.Left, R.Bottom - 1}, {R.Right, R.Top - 1}, C); break;
      case BF_TOPLEFT: Line({R.Right - 1, R.Bottom - 1}, {R.Left - 1, R.Top - 1}, C); break;
      case BF_BOTTOMLEFT: Line({R.Right - 1, R.Top}, {R.Left - 1, R.Bottom}, C); break;
      default: Line({R.Left, R.Top}, {R.Right, R.Bottom}, C); break;
    }
    InflateRect(&R, -1, -1);
  }
}

}  // namespace

BOOL DrawEdge(HDC DC, TRect* Rect, UINT Edge, UINT Flags) {
  DCObject* D = FindDC(DC);
  if (!D || !Rect) return FALSE;
  TRect R = *Rect;
  const bool Soft = Flags & BF_SOFT;
  EdgeColours C{};
  const UINT Outer = Edge & BDR_OUTER, Inner = Edge & BDR_INNER;
  if (Flags & BF_MONO) {
    C = {Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOW), Sys(COLOR_WINDOW)};
  } else if (Flags & BF_FLAT) {
    C = {Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE)};
  } else {
    if (Outer == BDR_RAISEDOUTER)
      C.OuterTopLeft = Sys(Soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT), C.OuterBottomRight = Sys(COLOR_3DDKSHADOW);
    else if (Outer == BDR_SUNKENOUTER)
      C.OuterTopLeft = Sys(Soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW), C.OuterBottomRight = Sys(COLOR_BTNHIGHLIGHT);
    if (Inner == BDR_RAISEDINNER)
      C.InnerTopLeft = Sys(Soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT), C.InnerBottomRight = Sys(COLOR_BTNSHADOW);
    else if (Inner == BDR_SUNKENINNER)
      C.InnerTopLeft = Sys(Soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW), C.InnerBottomRight = Sys(COLOR_3DLIGHT);
  }
  const bool HasOuter = Outer == BDR_RAISEDOUTER || Outer == BDR_SUNKENOUTER;
  const bool HasInner = Inner == BDR_RAISEDINNER || Inner == BDR_SUNKENINNER;
  if (Flags & BF_DIAGONAL) {
    Diagonal(D, R, Flags, C.OuterTopLeft, C.InnerTopLeft, HasOuter, HasInner);
    return TRUE;
  }
  const UINT Sides = Flags & BF_RECT;
  if (HasOuter) {
    Ring(D, R, Sides, C.OuterTopLeft, C.OuterBottomRight);
    Shrink(R, Sides);
  }
  if (HasInner) {
    Ring(D, R, Sides, C.InnerTopLeft, C.InnerBottomRight);
    Shrink(R, Sides);
  }
  if (Flags & BF_MIDDLE) FillLogical(D, R, Sys((Flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
  if (Flags & BF_ADJUST) *Rect = R;
  return TRUE;
}

namespace {

// A square of side min(w, h) in the middle of R.
TRect CentredSquare(const TRect& R, int Max = 1 << 20) {
  const int S = std::min({R.Width(), R.Height(), Max});
  const int X = R.Left + (R.Width() - S) / 2, Y = R.Top + (R.Height() - S) / 2;
  return Bounds(X, Y, S, S);
}

void CheckBox(DCObject* D, HDC DC, const TRect& Area, UINT State) {
  TRect Box = CentredSquare(Area);
  const bool ThreeState = (State & 0xFF) == DFCS_BUTTON3STATE;
  const bool Inactive = State & DFCS_INACTIVE;
  TRect Inner = Box;
  if (State & DFCS_MONO) {
    DrawEdge(DC, &Inner, BDR_SUNKENOUTER, BF_RECT | BF_MONO | BF_ADJUST);
  } else if (State & DFCS_FLAT) {
    DrawEdge(DC, &Inner, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
    InflateRect(&Inner, 1, 1);
    Inner = {Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1};
  } else {
    DrawEdge(DC, &Inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  }
  const bool Grey = (State & DFCS_PUSHED) || Inactive || (ThreeState && (State & DFCS_CHECKED));
  FillLogical(D, Inner, Sys(Grey ? COLOR_BTNFACE : COLOR_WINDOW));
  if (State & DFCS_CHECKED) {
    const COLORREF Ink = Sys(Inactive || ThreeState ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
    DrawGlyph(D, Inner, CheckMark(), Ink, false);
  }
}

void RadioButton(DCObject* D, const TRect& Area, UINT State) {
  const TRect Box = D->ToSurface(CentredSquare(Area, 12));
  const TRegionData Outer = TRegionData::Ellipse(Box);
  auto Shrunk = [](const TRegionData& R) {
    TRegionData Out = R;
    for (auto [Dx, Dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      TRegionData M = R;
      M.Offset(Dx, Dy);
      Out = Out.Intersect(M);
    }
    return Out;
  };
  const TRegionData Middle = Shrunk(Outer), Inside = Shrunk(Middle);
  // The upper-left half of a ring takes the shadow side, the lower-right the light side.
  std::vector<TRect> Upper;
  for (int Y = Box.Top; Y < Box.Bottom; ++Y) {
    const int Cut = Box.Left + (Box.Bottom - 1 - Y) + (Box.Width() - Box.Height());
    Upper.push_back({Box.Left, Y, std::max(Box.Left, Cut), Y + 1});
  }
  const TRegionData UpperLeft = TRegionData::FromRects(Upper);
  const TRegionData OuterRing = Outer.Subtract(Middle), InnerRing = Middle.Subtract(Inside);
  const bool Mono = State & (DFCS_MONO | DFCS_FLAT);
  Fill(D, OuterRing.Intersect(UpperLeft), Sys(Mono ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW));
  Fill(D, OuterRing.Subtract(UpperLeft), Sys(Mono ? COLOR_WINDOWFRAME : COLOR_BTNHIGHLIGHT));
  if (!Mono) {
    Fill(D, InnerRing.Intersect(UpperLeft), Sys(COLOR_3DDKSHADOW));
    Fill(D, InnerRing.Subtract(UpperLeft), Sys(COLOR_3DLIGHT));
  } else {
    Fill(D, InnerRing, Sys(COLOR_WINDOW));
  }
  const bool Grey = State & (DFCS_PUSHED | DFCS_INACTIVE);
  Fill(D, Inside, Sys(Grey ? COLOR_BTNFACE : COLOR_WINDOW));
  if (State & DFCS_CHECKED) {
    TRect Dot = Box;
    InflateRect(&Dot, -Box.Width() / 3, -Box.Height() / 3);
    Fill(D, TRegionData::Ellipse(Dot), Sys(State & DFCS_INACTIVE ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT));
  }
}

// A push button face: raised, sunken when pushed, flat or mono on request; the rectangle inside.
TRect ButtonFace(HDC DC, const TRect& R, UINT State, bool FlatWhenPushed) {
  TRect Inner = R;
  UINT Flags = BF_RECT | BF_MIDDLE | BF_ADJUST;
  if (State & DFCS_MONO) Flags |= BF_MONO;
  if (State & DFCS_FLAT) Flags |= BF_FLAT;
  if (State & (DFCS_PUSHED | DFCS_CHECKED)) {
    if (FlatWhenPushed) Flags |= BF_FLAT;
    DrawEdge(DC, &Inner, FlatWhenPushed ? BDR_SUNKENOUTER : EDGE_SUNKEN, Flags);
  } else {
    DrawEdge(DC, &Inner, EDGE_RAISED, Flags | BF_SOFT);
  }
  return Inner;
}

void SizeGrip(DCObject* D, const TRect& R) {
  FillLogical(D, R, Sys(COLOR_BTNFACE));
  const int N = std::min(R.Width(), R.Height());
  // Diagonal stripes from the bottom-right corner: light, shadow, shadow, gap.
  std::vector<TRect> Light, Dark;
  for (int Dist = 1; Dist < N; ++Dist) {
    const int Phase = (Dist - 1) % 4;
    if (Phase == 3) continue;
    for (int I = 0; I <= Dist; ++I) {
      const TRect Px = D->ToSurface(Bounds(R.Right - 1 - Dist + I, R.Bottom - 1 - I, 1, 1));
      (Phase == 0 ? Light : Dark).push_back(Px);
    }
  }
  Fill(D, TRegionData::FromRects(Light), Sys(COLOR_BTNHIGHLIGHT));
  Fill(D, TRegionData::FromRects(Dark), Sys(COLOR_BTNSHADOW));
}

}  // namespace

BOOL DrawFrameControl(HDC DC, TRect* Rect, UINT Type, UINT State) {
  DCObject* D = FindDC(DC);
  if (!D || !Rect) return FALSE;
  const TRect R = *Rect;
  const bool Inactive = State & DFCS_INACTIVE;
  const int Shift = (State & DFCS_PUSHED) ? 1 : 0;
  switch (Type) {
    case DFC_BUTTON: {
      const UINT Kind = State & 0xFF;
      if (Kind & DFCS_BUTTONPUSH) {
        const TRect Inner = ButtonFace(DC, R, State, false);
        if (State & DFCS_ADJUSTRECT) *Rect = Inner;
      } else if (Kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        if (Kind & DFCS_BUTTONRADIOMASK) {
          FillLogical(D, R, RGB(255, 255, 255));
          Fill(D, TRegionData::Ellipse(D->ToSurface(CentredSquare(R, 12))), RGB(0, 0, 0));
        } else {
          RadioButton(D, R, State);
        }
      } else {
        CheckBox(D, DC, R, State);
      }
      return TRUE;
    }
    case DFC_CAPTION: {
      const TRect Inner = ButtonFace(DC, R, State, false);
      const Glyph* G = &CloseGlyph();
      switch (State & 0xFF) {
        case DFCS_CAPTIONMIN: G = &MinimizeGlyph(); break;
        case DFCS_CAPTIONMAX: G = &MaximizeGlyph(); break;
        case DFCS_CAPTIONRESTORE: G = &RestoreGlyph(); break;
        case DFCS_CAPTIONHELP: G = &HelpGlyph(); break;
        default: break;
      }
      DrawGlyph(D, Inner, *G, Sys(COLOR_BTNTEXT), Inactive, Shift);
      return TRUE;
    }
    case DFC_SCROLL: {
      const UINT Kind = State & 0xFF;
      if (Kind == DFCS_SCROLLSIZEGRIP || Kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        SizeGrip(D, R);
        return TRUE;
      }
      const TRect Inner = ButtonFace(DC, R, State, true);
      // A half-height spin button still shows which way it points: two rows from 8 pixels on.
      const int Side = std::min(R.Width(), R.Height());
      const int Rows = std::max(Side >= 8 ? 2 : 1, (Side - 4) / 3);
      int Direction = 1;
      switch (Kind) {
        case DFCS_SCROLLUP: Direction = 0; break;
        case DFCS_SCROLLLEFT: Direction = 2; break;
        case DFCS_SCROLLRIGHT: Direction = 3; break;
        default: Direction = 1; break;
      }
      Glyph G = Triangle(Rows, Direction);
      // Glyphs are drawn unscaled: the triangle already follows the button size.
      const int X = Inner.Left + (Inner.Width() - G.Width()) / 2 + Shift;
      const int Y = Inner.Top + (Inner.Height() - G.Height()) / 2 + Shift;
      if (Inactive) {
        Fill(D, GlyphRegion(D, G, X + 1, Y + 1, 1), Sys(COLOR_BTNHIGHLIGHT));
        Fill(D, GlyphRegion(D, G, X, Y, 1), Sys(COLOR_BTNSHADOW));
      } else {
        Fill(D, GlyphRegion(D, G, X, Y, 1), Sys(COLOR_BTNTEXT));
      }
      return TRUE;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
      // Menu glyphs are black on white so that they can serve as masks.
      FillLogical(D, R, RGB(255, 255, 255));
      switch (State & 0xFF) {
        case DFCS_MENUCHECK: DrawGlyph(D, R, CheckMark(), 0, false); break;
        case DFCS_MENUBULLET: {
          TRect Dot = CentredSquare(R);
          InflateRect(&Dot, -Dot.Width() * 5 / 16, -Dot.Height() * 5 / 16);
          Fill(D, TRegionData::Ellipse(D->ToSurface(Dot)), 0);
          break;
        }
        default: {
          const int Rows = std::max(2, std::min(R.Width(), R.Height()) / 4);
          DrawGlyph(D, R, Triangle(Rows, (State & 0xFF) == DFCS_MENUARROWRIGHT ? 2 : 3), 0, false);
          break;
        }
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

namespace {

// Which pixels of a white-background rendering are ink (darker than mid grey).
TRegionData InkRegion(const TSurface& S, int X, int Y, DCObject* D) {
  std::vector<TRect> Rects;
  for (int Row = 0; Row < S.Height(); ++Row) {
    int Start = -1;
    for (int Col = 0; Col <= S.Width(); ++Col) {
      const bool Ink = Col < S.Width() && MonoPixel(S.Pixel(Col, Row)) == 0;
      if (Ink && Start < 0) Start = Col;
      if (!Ink && Start >= 0) {
        Rects.push_back(D->ToSurface(TRect{X + Start, Y + Row, X + Col, Y + Row + 1}));
        Start = -1;
      }
    }
  }
  return TRegionData::FromRects(Rects);
}

}  // namespace

BOOL DrawState(HDC DC, HBRUSH Brush, DRAWSTATEPROC Proc, LPARAM Data, WPARAM Extra, int X, int Y, int Width,
               int Height, UINT Flags) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  const UINT Kind = Flags & 0x000F;
  std::string Text;
  HBITMAP Bitmap = nullptr;
  if (Kind == DST_TEXT || Kind == DST_PREFIXTEXT) {
    const char* S = reinterpret_cast<const char*>(Data);
    if (!S) return FALSE;
    Text.assign(S, Extra ? size_t(Extra) : std::strlen(S));
    if (Width == 0 || Height == 0) {
      TRect Calc{0, 0, 0, 0};
      DrawText(DC, Text.c_str(), int(Text.size()), &Calc,
               DT_CALCRECT | DT_SINGLELINE | (Kind == DST_TEXT ? UINT(DT_NOPREFIX) : 0u));
      if (Width == 0) Width = Calc.Right;
      if (Height == 0) Height = Calc.Bottom;
    }
  } else if (Kind == DST_BITMAP) {
    Bitmap = reinterpret_cast<HBITMAP>(Data);
    const TSurface* S = GetBitmapSurface(Bitmap);
    if (!S) return FALSE;
    if (Width == 0) Width = S->Width();
    if (Height == 0) Height = S->Height();
  } else if (Kind == DST_COMPLEX) {
    if (!Proc || Width <= 0 || Height <= 0) return FALSE;
  } else {
    return FALSE;
  }
  if (Width <= 0 || Height <= 0) return TRUE;

  // Render the item on white in an off-screen DC with the caller's font and colours.
  HDC Mem = CreateCompatibleDC(DC);
  HBITMAP Canvas = CreateCompatibleBitmap(nullptr, Width, Height);
  HGDIOBJ OldBitmap = SelectObject(Mem, Canvas);
  HGDIOBJ OldFont = SelectObject(Mem, D->State.Font.Handle());
  GetBitmapSurface(Canvas)->Fill(0xFFFFFF);
  SetTextColor(Mem, RGB(0, 0, 0));
  SetBkMode(Mem, TRANSPARENT);
  const bool Plain = !(Flags & (DSS_DISABLED | DSS_UNION | DSS_MONO));
  if (Kind == DST_TEXT || Kind == DST_PREFIXTEXT) {
    TRect R{0, 0, Width, Height};
    UINT Format = DT_SINGLELINE | DT_NOCLIP | (Kind == DST_TEXT ? UINT(DT_NOPREFIX) : 0u) |
                  ((Flags & DSS_HIDEPREFIX) ? UINT(DT_HIDEPREFIX) : 0u) | ((Flags & DSS_RIGHT) ? UINT(DT_RIGHT) : 0u);
    if (Plain) {
      // Normal text goes straight to the target with its own colours.
      SelectObject(Mem, OldFont);
      SelectObject(Mem, OldBitmap);
      DeleteObject(Canvas);
      DeleteDC(Mem);
      TRect Target = Bounds(X, Y, Width, Height);
      const int Mode = SetBkMode(DC, TRANSPARENT);
      DrawText(DC, Text.c_str(), int(Text.size()), &Target, Format);
      SetBkMode(DC, Mode);
      return TRUE;
    }
    DrawText(Mem, Text.c_str(), int(Text.size()), &R, Format);
  } else if (Kind == DST_BITMAP) {
    HDC Src = CreateCompatibleDC(DC);
    HGDIOBJ Old = SelectObject(Src, Bitmap);
    if (Plain) {
      BitBlt(DC, X, Y, Width, Height, Src, 0, 0, SRCCOPY);
    } else {
      SetBkColor(Src, RGB(255, 255, 255));
      HDC MonoDC = CreateCompatibleDC(DC);
      HBITMAP Mono = CreateBitmap(Width, Height, 1, 1, nullptr);
      HGDIOBJ OldMono = SelectObject(MonoDC, Mono);
      BitBlt(MonoDC, 0, 0, Width, Height, Src, 0, 0, SRCCOPY);  // white stays background
      BitBlt(Mem, 0, 0, Width, Height, MonoDC, 0, 0, SRCCOPY);
      SelectObject(MonoDC, OldMono);
      DeleteObject(Mono);
      DeleteDC(MonoDC);
    }
    SelectObject(Src, Old);
    DeleteDC(Src);
  } else {
    if (Plain) {
      SelectObject(Mem, OldFont);
      SelectObject(Mem, OldBitmap);
      DeleteObject(Canvas);
      DeleteDC(Mem);
      const int Saved = SaveDC(DC);
      OffsetViewportOrgEx(DC, X, Y, nullptr);
      Proc(DC, Data, Extra, Width, Height);
      RestoreDC(DC, Saved);
      return TRUE;
    }
    Proc(Mem, Data, Extra, Width, Height);
  }
  const TSurface& Img = *GetBitmapSurface(Canvas);
  if (Plain) {
    // (bitmaps were drawn directly)
  } else if (Flags & DSS_DISABLED) {
    Fill(D, InkRegion(Img, X + 1, Y + 1, D), Sys(COLOR_BTNHIGHLIGHT));
    Fill(D, InkRegion(Img, X, Y, D), Sys(COLOR_BTNSHADOW));
  } else if (Flags & DSS_MONO) {
    BrushObject* B = BrushArgument(Brush);
    Fill(D, InkRegion(Img, X, Y, D), B ? ResolveColor(D, B->CurrentColor()) : D->State.TextColor);
  } else {
    // DSS_UNION: every other pixel of the item in the highlight colour.
    const TRegionData Ink = InkRegion(Img, X, Y, D);
    std::vector<TRect> Checker;
    for (const TRect& R : Ink.Rects())
      for (int Yy = R.Top; Yy < R.Bottom; ++Yy)
        for (int Xx = R.Left; Xx < R.Right; ++Xx)
          if (((Xx + Yy) & 1) == 0) Checker.push_back({Xx, Yy, Xx + 1, Yy + 1});
    Fill(D, TRegionData::FromRects(Checker), Sys(COLOR_HIGHLIGHT));
  }
  SelectObject(Mem, OldFont);
  SelectObject(Mem, OldBitmap);
  DeleteObject(Canvas);
  DeleteDC(Mem);
  return TRUE;
}
