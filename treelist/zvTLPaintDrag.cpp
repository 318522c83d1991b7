// The pictures that follow the mouse while a band, a header or a node is dragged. The drag code starts
// and ends those drags; each picture replaces the drag image list.

#include <algorithm>

#include "platform/base/Guards.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/System.h"
#include "treelist/zvTLPaint.h"

namespace {

// A bitmap of the given size in Font, filled with Color, for one drag picture.
TBitmap* NewPicture(int Width, int Height, TFont* Font, TColor Color) {
  // The bitmap is returned to the caller, who frees it. The font is also selected into the raw DC
  // and its colour is set there, so that later plain GDI text calls on this canvas use Font's face
  // and colour.
  auto* Bitmap = New<TBitmap>();
  Bitmap->SetSize(Width, Height);
  TCanvas* Canvas = Bitmap->Canvas();
  Canvas->Font()->Assign(Font);
  Canvas->Brush()->SetColor(Color);
  Canvas->FillRect({0, 0, Width, Height});
  HDC DC = Canvas->Handle();
  SelectObject(DC, Canvas->Font()->Handle());
  SetTextColor(DC, ColorToRGB(Font->Color()));
  return Bitmap;
}

}  // namespace

// The list belongs to the control, so a drag that never ends does not outlive it.
static void CreateDragImageList(TComponent* Owner, TImageList*& List, TBitmap* Picture, TColor MaskColor) {
  // Any earlier picture list is freed first, so FDragImages only ever holds the latest drag
  // picture.
  if (List) List->Free();
  List = New<TImageList>(Owner);
  List->SetWidth(Picture->Width());
  List->SetHeight(Picture->Height());
  // Pixels of MaskColor turn transparent. The band and header pictures pass clNone, so nothing of
  // them is masked. The node picture passes the control's colour, so its background shows through.
  List->AddMasked(Picture, MaskColor);
}

void TCustomzvTreeList::CreateBandDragImage(int BandIndex) {
  const int Visible = GetVisibleBandIndex(BandIndex);
  // A shown band uses its display width. A band whose visible index is out of range falls back to
  // its set width.
  int Width = Visible >= 0 && Visible < GetVisibleBandCount() ? GetBandDisplayWidth(Visible) : GetBandWidth(BandIndex);
  if (BandIndex == 0) Width += GetFirstBandIndent();
  // The width stays between 1 and the screen width, and is at least 1 even if the metric reads 0,
  // so SetSize never gets a zero width.
  Width = std::clamp(Width, 1, std::max(GetSystemMetrics(SM_CXSCREEN), 1));
  const int Height = std::max(FBandPanelHeight, 1);
  TBitmap* Picture = NewPicture(Width, Height, FBandFont, FBandColor);
  TScopeExit Free([Picture] { Picture->Free(); });
  HBRUSH Brush = CreateSolidBrush(ColorToRGB(FBandColor));
  DrawHeaderCellDirect(Picture->Canvas()->Handle(), {0, 0, Width, Height}, Brush, 0, nullptr, 0,
                       GetBandAlignment(BandIndex), FBandRowCount > 1, false, IsFlatLook(), GetBandCaption(BandIndex));
  DeleteObject(Brush);
  CreateDragImageList(this, FDragImages, Picture, clNone);
}

void TCustomzvTreeList::CreateHeaderDragImage(int ColumnIndex) {
  int Width = IsColumnShown(ColumnIndex) ? GetColumnDisplayWidth(ColumnIndex) : GetColumnWidth(ColumnIndex);
  // A zero or negative width becomes 20 pixels, so the picture is never empty.
  if (Width < 1) Width = 20;
  Width = std::min(Width, std::max(GetSystemMetrics(SM_CXSCREEN), 1));
  const int Height = std::max(FHeaderRowHeight, 1);
  TBitmap* Picture = NewPicture(Width, Height, FHeaderFont, FHeaderColor);
  TScopeExit Free([Picture] { Picture->Free(); });
  HBRUSH Brush = CreateSolidBrush(ColorToRGB(FHeaderColor));
  TBitmap* Glyph = HasColumnHeaderGlyph(ColumnIndex) ? GetColumnHeaderGlyph(ColumnIndex) : nullptr;
  DrawHeaderCellDirect(Picture->Canvas()->Handle(), {0, 0, Width, Height}, Brush, 0, Glyph,
                       int(GetColumnSorted(ColumnIndex)), GetColumnHeaderAlignment(ColumnIndex), false, false,
                       IsFlatLook(), GetColumnHeaderCaption(ColumnIndex));
  DeleteObject(Brush);
  CreateDragImageList(this, FDragImages, Picture, clNone);
}

void TCustomzvTreeList::CreateNodeDragImage(TzvTreeListNode* Node, int ColumnIndex) {
  if (!Node) return;
  // The extra 26 pixels are the 20-pixel gap on the left plus three frame pixels on each side. For
  // example, a drag width of 100 gives Width 126, and after the frames the inner area runs from 23
  // to 123, exactly 100 wide.
  const int Width = GetNodeDragImageWidth(ColumnIndex) + 26;
  // The 6 extra rows are the three frame pixels at the top and three at the bottom.
  const int Height = CalcRowHeight(Node) + 6;
  TBitmap* Picture = NewPicture(Width, Height, Font(), Color());
  TScopeExit Free([Picture] { Picture->Free(); });
  TCanvas* Canvas = Picture->Canvas();
  HDC DC = Canvas->Handle();
  TRect R{20, 0, Width, Height};
  // Three focus rectangles, each one pixel inside the last, make a three-pixel dotted border. R is
  // left as the area inside it.
  for (int I = 0; I < 3; ++I) {
    DrawFocusRect(DC, &R);
    InflateRect(&R, -1, -1);
  }
  // The state image and then the normal image are laid left to right, and each advances X by its
  // list's width. An index of -1 leaves that image out.
  int X = R.Left + 1;
  const int State = GetNodeStateIndex(Node);
  if (FStateImages && State != -1) {
    DrawCenteredImage(Canvas, {X, R.Top, X + FStateImages->Width(), R.Bottom}, FStateImages, State);
    X += FStateImages->Width();
  }
  const int Image = GetNodeImageIndex(Node);
  if (FImages && Image != -1) {
    DrawCenteredImage(Canvas, {X, R.Top, X + FImages->Width(), R.Bottom}, FImages, Image);
    X += FImages->Width();
  }
  std::string Text;
  GetNodeDragText(Node, ColumnIndex, Text);
  // The text starts 2 pixels past the last image and stops 1 pixel short of the inner frame. It is
  // drawn only when that span has width.
  TRect T{X + 2, R.Top, R.Right - 1, R.Bottom};
  SetBkMode(DC, TRANSPARENT);
  if (!Text.empty() && T.Right > T.Left)
    DrawText(DC, Text.data(), int(Text.size()), &T, TLCellSingleLine | DT_END_ELLIPSIS);
  CreateDragImageList(this, FDragImages, Picture, Color());
}
