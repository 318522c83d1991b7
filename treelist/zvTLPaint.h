#pragma once
// The tree list's drawing routines: header-style cells, indicator cells, sort marks, tree buttons, cell
// and preview text, focus marks and centred images; and the shared indicator image list.

#include <string>
#include <vector>

#include "platform/base/Alignment.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"
#include "treelist/zvTL.h"

class TCustomImageList;
class TImageList;

// DrawText formats of header captions, cell texts and previews.
inline constexpr UINT TLHeaderSingleLine = DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER;
inline constexpr UINT TLMultiLine = DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK;
inline constexpr UINT TLCellSingleLine = DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER;
inline constexpr UINT TLPreviewFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK;
UINT TLAlignmentFormat(TAlignment Alignment);

void DrawTreeButton(TCanvas* Canvas, const TRect& Rect, int MidY, bool Collapsed);
void DrawExpandGlyph12(TCanvas* Canvas, const TRect& Rect, bool Collapsed);
void DrawSortMark(HDC DC, const TRect& Rect, bool Up);
// EdgeKind: 0 a single cell, 1 last in its row, 2 first, 3 middle. Leaves Rect as the inner area.
void DrawLookFrame(HDC DC, TRect& Rect, HBRUSH Brush, int EdgeKind, bool Pressed, bool Flat);
void DrawCornerButton(HDC DC, const TRect& Rect, HBRUSH Brush, bool Pressed, bool Flat);
// Sorted: 0 none, 1 down, 2 up.
void DrawHeaderCellDirect(HDC DC, const TRect& Rect, HBRUSH Brush, int EdgeKind, TBitmap* Glyph, int Sorted,
                          TAlignment Alignment, bool MultiLine, bool Pressed, bool Flat, const std::string& Text);
// The same composed in WorkBitmap and copied to DC within ClipRect, so that the cell does not flicker.
void DrawHeaderCell(HDC DC, const TRect& Rect, const TRect& ClipRect, int EdgeKind, TBitmap* Glyph, int Sorted,
                    TAlignment Alignment, bool MultiLine, bool Pressed, bool Flat, const std::string& Text,
                    TBitmap* WorkBitmap, HBRUSH Brush);
void DrawIndicatorCell(HDC DC, const TRect& Rect, const TRect& ClipRect, int Kind, bool Flat, TBitmap* WorkBitmap,
                       HBRUSH Brush);
// Length counts characters; a multi-byte character is never split.
void DrawCellText(HDC DC, const TRect& Rect, HBRUSH Brush, int V, TAlignment Alignment, bool MultiLine,
                  bool EndEllipsis, int Length, const std::string& Text);
void DrawCellTextFast(HDC DC, const TRect& Rect, HBRUSH Brush, COLORREF BkColor, TBitmap* WorkBitmap,
                      const std::string& Text, int Length, bool MultiLine, bool EndEllipsis, TAlignment Alignment,
                      bool UseBitmap, bool InvertSelect, bool OverDraw);
void DrawPreviewText(HDC DC, const TRect& Rect, HBRUSH Brush, int Indent, const std::string& Text,
                     TColor TextColor, TFont* Font, TBitmap* WorkBitmap, bool UseBitmap);
void DrawFocusMark(HDC DC, const TRect& Rect);
void DrawInvertedFrame(HDC DC, const TRect& Rect);
void DrawCenteredImage(TCanvas* Canvas, const TRect& Rect, TCustomImageList* ImageList, int Index);
void DrawCenteredBitmap(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap);

// The five indicator images (arrow, edit, insert, multi-dot, multi-arrow); nil before the unit starts.
TImageList* TreeListIndicatorImages();
void CreateTreeListIndicatorImages();
void FreeTreeListIndicatorImages();

// Line segments for one PolyPolyline call; each given by its end points, both drawn.
struct TTreeListLines {
  std::vector<TPoint> Points;
  std::vector<DWORD> Counts;
  void Vert(int X, int Y1, int Y2) {
    if (Y2 < Y1) return;
    Points.push_back({X, Y1});
    Points.push_back({X, Y2 + 1});
    Counts.push_back(2);
  }
  void Horz(int X1, int X2, int Y) {
    if (X2 < X1) return;
    Points.push_back({X1, Y});
    Points.push_back({X2 + 1, Y});
    Counts.push_back(2);
  }
  void Clear() {
    Points.clear();
    Counts.clear();
  }
  // One call for all of them, in a pen of Color.
  void Draw(HDC DC, TColor Color);
};

// The objects of one paint: the work bitmap and the brushes, made at its start and freed on every path.
struct TCustomzvTreeList::TPaintObjects {
  TBitmap* Bitmap = nullptr;
  HBRUSH Band = nullptr, Header = nullptr, Group = nullptr, Color = nullptr, Highlight = nullptr,
         TreeLine = nullptr, HideSelection = nullptr, RowFooter = nullptr, FixedBandLine = nullptr,
         Shadow = nullptr;
  std::vector<HBRUSH> ColumnBrushes;  // per header cell of the layout; nil where the column has Color
  std::vector<TColor> ColumnColors;
  std::vector<HBRUSH> LevelBrushes;   // custom level colours, made as the levels come up
  std::vector<HBRUSH> Extra;          // colours a custom-draw handler asked for
  TTreeListLines Lines;               // the rows' grid lines, drawn at the end
  TPaintObjects() = default;
  TPaintObjects(const TPaintObjects&) = delete;
  TPaintObjects& operator=(const TPaintObjects&) = delete;
  ~TPaintObjects();
  HBRUSH Make(TColor Value) {
    Extra.push_back(CreateSolidBrush(ColorToRGB(Value)));
    return Extra.back();
  }
};
