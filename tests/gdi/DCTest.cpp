// Device-context state: clipping, SaveDC/RestoreDC, origins, object selection and lifetime.

#include "GdiFixture.h"

namespace {

TEST(DeviceContext, ClipSaveRestoreThroughGetClipRgnNone) {
  TMemoryDC Dc(10, 10);
  HRGN Saved = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(Dc, Saved), 0);  // none
  IntersectClipRect(Dc, 2, 2, 5, 5);
  const TRect All{0, 0, 10, 10};
  FillRect(Dc, &All, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Dc.Row(1), "..........");
  EXPECT_EQ(Dc.Row(3), "..###.....");
  HRGN Now = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(Dc, Now), 1);
  TRect Box;
  GetRgnBox(Now, &Box);
  EXPECT_EQ(Box, (TRect{2, 2, 5, 5}));
  // Restoring "none" removes the clip region.
  SelectClipRgn(Dc, nullptr);
  EXPECT_EQ(GetClipRgn(Dc, Now), 0);
  GetClipBox(Dc, &Box);
  EXPECT_EQ(Box, All);
  DeleteObject(Saved);
  DeleteObject(Now);
}

TEST(DeviceContext, ExcludeAndExtSelectClip) {
  TMemoryDC Dc(10, 1);
  ExcludeClipRect(Dc, 3, 0, 6, 1);
  HRGN Extra = CreateRectRgn(0, 0, 2, 1);
  ExtSelectClipRgn(Dc, Extra, RGN_DIFF);
  EXPECT_FALSE(PtVisible(Dc, 1, 0));
  EXPECT_TRUE(PtVisible(Dc, 2, 0));
  const TRect R{3, 0, 6, 1}, R2{0, 0, 10, 1};
  EXPECT_FALSE(RectVisible(Dc, &R));
  FillRect(Dc, &R2, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Dc.Row(0), "..#...####");
  DeleteObject(Extra);
}

TEST(DeviceContext, SaveDCRestoresStateAndClip) {
  TMemoryDC Dc(4, 4);
  SetTextColor(Dc, RGB(1, 2, 3));
  const int Level = SaveDC(Dc);
  EXPECT_EQ(Level, 1);
  SetTextColor(Dc, RGB(9, 9, 9));
  IntersectClipRect(Dc, 0, 0, 1, 1);
  SetViewportOrgEx(Dc, 2, 2, nullptr);
  SaveDC(Dc);
  SetBkMode(Dc, TRANSPARENT);
  EXPECT_TRUE(RestoreDC(Dc, -1));
  EXPECT_EQ(GetBkMode(Dc), OPAQUE);
  EXPECT_TRUE(RestoreDC(Dc, Level));
  EXPECT_EQ(GetTextColor(Dc), RGB(1, 2, 3));
  HRGN R = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(Dc, R), 0);
  TPoint Org;
  GetViewportOrgEx(Dc, &Org);
  EXPECT_EQ(Org, (TPoint{0, 0}));
  EXPECT_FALSE(RestoreDC(Dc, -1));  // nothing saved any more
  DeleteObject(R);
}

TEST(DeviceContext, OriginsMoveDrawing) {
  TMemoryDC Dc(6, 1);
  SetViewportOrgEx(Dc, 3, 0, nullptr);
  SetWindowOrgEx(Dc, 1, 0, nullptr);
  SetPixel(Dc, 1, 0, 0);  // logical 1 -> device 3
  EXPECT_EQ(Dc.Row(0), "...#..");
  TPoint P{1, 0};
  LPtoDP(Dc, &P, 1);
  EXPECT_EQ(P, (TPoint{3, 0}));
  DPtoLP(Dc, &P, 1);
  EXPECT_EQ(P, (TPoint{1, 0}));
}

TEST(DeviceContext, SurfaceDCDrawsThroughOriginAndVisibleRegion) {
  auto Surface = std::make_shared<TSurface>(10, 1);
  Surface->Fill(0xFFFFFF);
  Surface->TakeDamage();
  HDC Dc = CreateSurfaceDC(Surface, {2, 0}, TRegionData(TRect{0, 0, 6, 1}));
  const TRect R{0, 0, 10, 1};
  FillRect(Dc, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  std::string Row;
  for (int X = 0; X < 10; ++X) Row += Surface->Pixel(X, 0) ? '.' : '#';
  EXPECT_EQ(Row, "..####....");
  EXPECT_EQ(Surface->TakeDamage(), (TRect{2, 0, 6, 1}));
  // The server moves the window: new origin and visible part; the DC's own clip stays.
  IntersectClipRect(Dc, 0, 0, 1, 1);
  SetDCVisibleRegion(Dc, {7, 0}, TRegionData(Surface->BoundsRect()));
  Surface->Fill(0xFFFFFF);
  FillRect(Dc, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Row.clear();
  for (int X = 0; X < 10; ++X) Row += Surface->Pixel(X, 0) ? '.' : '#';
  EXPECT_EQ(Row, ".......#..");
  HWND W = reinterpret_cast<HWND>(UINT_PTR(0x1234));
  SetDCWindow(Dc, W);
  EXPECT_EQ(WindowFromDC(Dc), W);
  DeleteDC(Dc);
  EXPECT_EQ(GetDCSurface(Dc), nullptr);
}

TEST(DeviceContext, SelectedObjectsCannotBeDeleted) {
  const int Before = GdiObjectCount();
  TMemoryDC Dc(2, 2);
  HPEN Pen = CreatePen(PS_SOLID, 1, 0);
  HGDIOBJ Old = SelectObject(Dc, Pen);
  EXPECT_EQ(Old, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(Pen));
  EXPECT_EQ(GetCurrentObject(Dc, OBJ_PEN), Pen);
  SelectObject(Dc, Old);
  EXPECT_TRUE(DeleteObject(Pen));
  EXPECT_FALSE(DeleteObject(Pen));
  EXPECT_EQ(SelectObject(Dc, Pen), nullptr);  // stale handle
  EXPECT_FALSE(DeleteObject(Dc.Bitmap));     // selected into the DC
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_NE(GetObjectType(GetStockObject(BLACK_BRUSH)), 0u);  // stock objects stay
  // A bitmap is in at most one DC.
  HDC Other = CreateCompatibleDC(0);
  EXPECT_EQ(SelectObject(Other, Dc.Bitmap), nullptr);
  DeleteDC(Other);
  EXPECT_EQ(GdiObjectCount(), Before + 2);  // the fixture's DC and bitmap
}

TEST(DeviceContext, CompatibleBitmapOfFreshMemoryDCIsMonochrome) {
  HDC Dc = CreateCompatibleDC(0);
  HBITMAP Mono = CreateCompatibleBitmap(Dc, 4, 4);
  BITMAP Info;
  EXPECT_EQ(GetObject(Mono, sizeof Info, &Info), int(sizeof Info));
  EXPECT_EQ(Info.bmBitsPixel, 1);
  HBITMAP Colour = CreateCompatibleBitmap(0, 4, 4);
  GetObject(Colour, sizeof Info, &Info);
  EXPECT_EQ(Info.bmBitsPixel, 32);
  EXPECT_EQ(Info.bmWidth, 4);
  DeleteObject(Mono);
  DeleteObject(Colour);
  DeleteDC(Dc);
  EXPECT_FALSE(DeleteDC(Dc));
}

TEST(DeviceContext, GetObjectDescribesPensBrushesAndFonts) {
  HPEN Pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  LOGPEN LP;
  EXPECT_EQ(GetObject(Pen, sizeof LP, &LP), int(sizeof LP));
  EXPECT_EQ(LP.lopnStyle, UINT(PS_DASH));
  EXPECT_EQ(LP.lopnColor, RGB(1, 2, 3));
  HBRUSH Brush = CreateHatchBrush(HS_CROSS, RGB(4, 5, 6));
  LOGBRUSH LB;
  GetObject(Brush, sizeof LB, &LB);
  EXPECT_EQ(LB.lbStyle, UINT(BS_HATCHED));
  EXPECT_EQ(LB.lbHatch, ULONG_PTR(HS_CROSS));
  LOGFONT LF;
  LF.lfHeight = -11;
  std::strcpy(LF.lfFaceName, "MS Sans Serif");
  HFONT Font = CreateFontIndirect(&LF);
  LOGFONT Back;
  EXPECT_EQ(GetObject(Font, sizeof Back, &Back), int(sizeof Back));
  EXPECT_EQ(Back.lfHeight, -11);
  EXPECT_STREQ(Back.lfFaceName, "MS Sans Serif");
  for (HGDIOBJ O : {HGDIOBJ(Pen), HGDIOBJ(Brush), HGDIOBJ(Font)}) DeleteObject(O);
}

TEST(DeviceContext, SystemColoursResolveThroughTheTable) {
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
  EXPECT_EQ(ColorToRGB(TColor(PALETTEINDEX(13))), RGB(255, 0, 0));
  SetSysColorValue(COLOR_BTNFACE, RGB(1, 2, 3));
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(1, 2, 3));
  LOGBRUSH LB;
  GetObject(GetSysColorBrush(COLOR_BTNFACE), sizeof LB, &LB);
  EXPECT_EQ(LB.lbColor, RGB(1, 2, 3));  // the system brush follows the table
  ResetSysColors();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
}

}  // namespace

namespace {

// A palette index draws with the entry of the palette selected into the DC: brushes, pens and text
// colour; with the default palette the 20 standard colours answer as before.
TEST(DeviceContext, PaletteIndexResolvesThroughTheSelectedPalette) {
  // The entries run past the structure's declared one, as it is meant to be used.
  std::vector<BYTE> Bytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
  auto* L = reinterpret_cast<LOGPALETTE*>(Bytes.data());
  L->palVersion = 0x300;
  L->palNumEntries = 2;
  const PALETTEENTRY Entries[2] = {{212, 208, 200, 0}, {10, 20, 30, 0}};
  std::memcpy(reinterpret_cast<BYTE*>(L->palPalEntry), Entries, sizeof(Entries));
  HPALETTE Palette = CreatePalette(L);
  ASSERT_NE(Palette, nullptr);

  TMemoryDC Dc(6, 1);
  HBRUSH Brush = CreateSolidBrush(PALETTEINDEX(0));
  HPEN Pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(1));
  auto Draw = [&] {
    const TRect R{0, 0, 2, 1};
    FillRect(Dc, &R, Brush);
    HGDIOBJ OldPen = SelectObject(Dc, Pen);
    MoveToEx(Dc, 2, 0, nullptr);
    LineTo(Dc, 4, 0);
    SelectObject(Dc, OldPen);
    SetTextColor(Dc, PALETTEINDEX(1));
  };
  Draw();
  // Default palette: entry 0 black, entry 1 dark red.
  EXPECT_EQ(Dc.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(Dc.At(2, 0), RGB(128, 0, 0));
  EXPECT_EQ(GetTextColor(Dc), RGB(128, 0, 0));

  HPALETTE Old = SelectPalette(Dc, Palette, FALSE);
  RealizePalette(Dc);
  Draw();
  EXPECT_EQ(Dc.At(1, 0), RGB(212, 208, 200));
  EXPECT_EQ(Dc.At(3, 0), RGB(10, 20, 30));
  EXPECT_EQ(GetTextColor(Dc), RGB(10, 20, 30));
  // An index past the palette's entries falls back to the standard colours.
  SetTextColor(Dc, PALETTEINDEX(13));
  EXPECT_EQ(GetTextColor(Dc), RGB(255, 0, 0));

  EXPECT_EQ(SelectPalette(Dc, Old, FALSE), Palette);
  Draw();
  EXPECT_EQ(Dc.At(0, 0), RGB(0, 0, 0));
  DeleteObject(Brush);
  DeleteObject(Pen);
  DeleteObject(Palette);
}

}  // namespace

namespace {

// Each kind of object a DC holds, made fresh, with the type GetCurrentObject asks for.
struct THeldKind {
  const char* Name;
  UINT Type;
  HGDIOBJ (*Make)();
};

HPALETTE MakeTwoColourPalette() {
  std::vector<BYTE> Bytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
  auto* L = reinterpret_cast<LOGPALETTE*>(Bytes.data());
  L->palVersion = 0x300;
  L->palNumEntries = 2;
  return CreatePalette(L);
}

const THeldKind HeldKinds[] = {
    {"pen", OBJ_PEN, [] { return HGDIOBJ(CreatePen(PS_DOT, 1, RGB(1, 2, 3))); }},
    {"brush", OBJ_BRUSH, [] { return HGDIOBJ(CreateSolidBrush(RGB(4, 5, 6))); }},
    {"font", OBJ_FONT, [] { return HGDIOBJ(CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial")); }},
    {"palette", OBJ_PAL, [] { return HGDIOBJ(MakeTwoColourPalette()); }},
    {"bitmap", OBJ_BITMAP, [] { return HGDIOBJ(CreateCompatibleBitmap(nullptr, 3, 3)); }},
};

// An object held by a DC's current state or by any of its saved states is not freed by DeleteObject, which
// answers FALSE and leaves it working; nothing is remembered of the refusal: once no state holds the object
// it lives on until its creator deletes it again. Deselecting, RestoreDC (also past a saved state that held
// it) and DeleteDC all let go.
TEST(DeviceContext, ObjectsHeldByACurrentOrSavedStateAreNotFreed) {
  for (const THeldKind& Kind : HeldKinds) {
    SCOPED_TRACE(Kind.Name);
    const int Before = GdiObjectCount();
    HDC Dc = CreateCompatibleDC(nullptr);
    auto Refused = [](HGDIOBJ X) { return !DeleteObject(X) && GetObjectType(X) != 0; };

    HGDIOBJ X = Kind.Make();
    const HGDIOBJ Default = SelectObject(Dc, X);
    ASSERT_NE(Default, nullptr);
    EXPECT_TRUE(Refused(X));
    // Only a saved state holds it.
    EXPECT_EQ(SaveDC(Dc), 1);
    SelectObject(Dc, Default);
    EXPECT_TRUE(Refused(X));
    EXPECT_TRUE(RestoreDC(Dc, -1));
    EXPECT_EQ(GetCurrentObject(Dc, Kind.Type), X);
    EXPECT_TRUE(Refused(X));
    SelectObject(Dc, Default);
    EXPECT_NE(GetObjectType(X), 0u);  // the refusals freed nothing later
    EXPECT_TRUE(DeleteObject(X));
    EXPECT_EQ(GetObjectType(X), 0u);

    // A saved state that held it is dropped by restoring an earlier one.
    X = Kind.Make();
    SaveDC(Dc);
    SelectObject(Dc, X);
    SaveDC(Dc);
    SaveDC(Dc);
    SelectObject(Dc, Default);
    EXPECT_TRUE(Refused(X));
    EXPECT_TRUE(RestoreDC(Dc, 1));
    EXPECT_EQ(GetCurrentObject(Dc, Kind.Type), Default);
    EXPECT_TRUE(DeleteObject(X));

    // Selected twice into the same state, deselected once.
    X = Kind.Make();
    SelectObject(Dc, X);
    SelectObject(Dc, X);
    SelectObject(Dc, Default);
    EXPECT_TRUE(DeleteObject(X));

    // Deleting the DC lets go of its current and saved states.
    X = Kind.Make();
    HGDIOBJ Y = Kind.Make();
    SelectObject(Dc, X);
    SaveDC(Dc);
    SelectObject(Dc, Y);
    EXPECT_TRUE(Refused(X));
    EXPECT_TRUE(Refused(Y));
    EXPECT_TRUE(DeleteDC(Dc));
    EXPECT_TRUE(DeleteObject(X));
    EXPECT_TRUE(DeleteObject(Y));

    // Held by two DCs (a bitmap is in one at most) until both let go.
    if (Kind.Type != OBJ_BITMAP) {
      X = Kind.Make();
      HDC First = CreateCompatibleDC(nullptr), Second = CreateCompatibleDC(nullptr);
      SelectObject(First, X);
      SelectObject(Second, X);
      SelectObject(First, Default);
      EXPECT_TRUE(Refused(X));
      DeleteDC(Second);
      EXPECT_TRUE(DeleteObject(X));
      DeleteDC(First);
    }
    EXPECT_EQ(GdiObjectCount(), Before);
  }
}

}  // namespace
