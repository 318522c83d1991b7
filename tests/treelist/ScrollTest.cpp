// Scrolling the tree list by its bars, thumbs and wheel; the bars coming and going; and the window
// messages that frame, cursor, re-font and ask the control.

#include "LayoutFixture.h"

#include "platform/gdi/Draw.h"
#include "platform/gdi/Region.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Queue.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace {

// Each test builds its own tree on a fresh form. The static helpers talk to the native window
// through its handle, so a test can check both what the control reports and what Windows holds in
// its style bits and scroll bars.
class ScrollTest : public TreeListTest {
 protected:
  // Roots r0 .. r<Count-1> and one band of ten 100-pixel columns.
  template <class T = TLayoutTreeList>
  T* NewScrollTree(int Count = 50, int Width = 250, int Height = 150) {
    TForm* Form = NewForm(500, 400);
    auto* Tree = New<T>(Form);
    Tree->SetBounds(0, 0, Width, Height);
    Tree->SetParent(Form);
    for (int I = 0; I < Count; ++I) Tree->Add()->SetStrings(0, "r" + std::to_string(I));
    std::vector<TColumnDecl> Columns(10, TColumnDecl{0, 0, 100});
    Tree->Declare({{1000}}, Columns);
    Pump();
    return Tree;
  }
  // SendMessage runs the window procedure at once and returns its LRESULT, so the result can be
  // checked on the next line.
  static LRESULT Send(TCustomzvTreeList* Tree, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0) {
    return SendMessage(Tree->Handle(), Msg, WParam, LParam);
  }
  // Sets only the bar's position, without redrawing. The tests send thumb codes with 0 in the
  // position word, so a case that expects the bar's value shows that the control reads it from the
  // bar.
  static void SetBarPos(TCustomzvTreeList* Tree, int Bar, int Pos) {
    SCROLLINFO Info{};
    Info.fMask = SIF_POS;
    Info.nPos = Pos;
    SetScrollInfo(Tree->Handle(), Bar, &Info, FALSE);
  }
  static SCROLLINFO BarInfo(TCustomzvTreeList* Tree, int Bar) {
    SCROLLINFO Info{};
    Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(Tree->Handle(), Bar, &Info);
    return Info;
  }
  static bool HasStyle(TCustomzvTreeList* Tree, LONG_PTR Style) {
    return GetWindowLong(Tree->Handle(), GWL_STYLE) & Style;
  }
  static TPoint OnScreen(TCustomzvTreeList* Tree, int X, int Y) { return Tree->ClientToScreen({X, Y}); }
};

// A BarPos of 0 leaves the bar untouched. Expected is the top row or left coordinate after the
// message, and also the bar's position.
struct TCode {
  const char* Name;
  WORD Code;
  int BarPos;  // set on the bar before a thumb code
  int Expected;
};

}  // namespace

TEST_F(ScrollTest, VerticalBarCodesMoveTheTopRow) {
  auto* Tree = NewScrollTree();
  // More than two rows per page keeps a page step distinct from a line step. Starting from row 10
  // with P = 6, page up lands on 4, page down on 16, and bottom on 44, which leaves rows 44 to 49
  // on the last page.
  int P = Tree->PageRowCount();
  ASSERT_GT(P, 2);
  const TCode Codes[] = {
      {"line up", SB_LINEUP, 0, 9},
      {"line down", SB_LINEDOWN, 0, 11},
      {"page up", SB_PAGEUP, 0, 10 - P},
      {"page down", SB_PAGEDOWN, 0, 10 + P},
      {"top", SB_TOP, 0, 0},
      {"bottom keeps the last page full", SB_BOTTOM, 0, 50 - P},
      {"thumb position", SB_THUMBPOSITION, 20, 20},
      {"thumb track", SB_THUMBTRACK, 30, 30},
      {"end of scrolling", SB_ENDSCROLL, 0, 10},
  };
  for (const TCode& C : Codes) {
    SCOPED_TRACE(C.Name);
    Tree->SetTopVisibleIndex(10);
    ASSERT_EQ(Tree->TopVisibleIndex(), 10);
    if (C.BarPos) SetBarPos(Tree, SB_VERT, C.BarPos);
    Send(Tree, WM_VSCROLL, MAKEWPARAM(C.Code, 0));
    EXPECT_EQ(Tree->TopVisibleIndex(), C.Expected);
    // The control must write its new position back to the native bar.
    EXPECT_EQ(BarInfo(Tree, SB_VERT).nPos, C.Expected);
  }
  // Beyond the end the last page stays full.
  Tree->SetTopVisibleIndex(1000);
  EXPECT_EQ(Tree->TopVisibleIndex(), 50 - P);
}

TEST_F(ScrollTest, HorizontalBarCodesMoveLeftCoord) {
  auto* Tree = NewScrollTree();
  int Bands = Tree->GetScrollableBandsWidth(), Area = Tree->GetScrollableAreaWidth();
  ASSERT_EQ(Bands, 1000);
  // A 1x1 bitmap supplies a canvas that carries the tree's font, so the width of "0" matches the
  // control's horizontal line step.
  auto* Measure = New<TBitmap>();
  Measure->SetSize(1, 1);
  Measure->Canvas()->Font()->Assign(Tree->Font());
  int Zero = Measure->Canvas()->TextWidth("0");
  Measure->Free();
  // Last is the greatest left coordinate: at that value the right end of the bands meets the right
  // end of the scrollable area.
  int Last = Bands - Area;
  // From 100, page left goes back a whole area width and stops at 0. Thumb cases follow (pos + 1)
  // / 4 * 4: bar 10 gives 11 / 4 * 4 = 8, and bar 13 gives 14 / 4 * 4 = 12.
  const TCode Codes[] = {
      {"line left", SB_LINELEFT, 0, 100 - Zero},
      {"line right", SB_LINERIGHT, 0, 100 + Zero},
      {"page left", SB_PAGELEFT, 0, 0},
      {"page right", SB_PAGERIGHT, 0, std::min(100 + Area, Last)},
      {"left", SB_LEFT, 0, 0},
      {"right", SB_RIGHT, 0, Last},
      // The thumb moves in steps of 4 while there is room, and to the exact position + 1 near the end.
      {"thumb at 10", SB_THUMBPOSITION, 10, 8},
      {"thumb at 13", SB_THUMBTRACK, 13, 12},
      {"thumb near the end", SB_THUMBPOSITION, Last - 1, Last},
      {"other codes", SB_ENDSCROLL, 0, 100},
  };
  for (const TCode& C : Codes) {
    SCOPED_TRACE(C.Name);
    Tree->SetLeftCoord(100);
    ASSERT_EQ(Tree->LeftCoord(), 100);
    if (C.BarPos) SetBarPos(Tree, SB_HORZ, C.BarPos);
    Send(Tree, WM_HSCROLL, MAKEWPARAM(C.Code, 0));
    EXPECT_EQ(Tree->LeftCoord(), C.Expected);
    EXPECT_EQ(BarInfo(Tree, SB_HORZ).nPos, C.Expected);
  }
  // Without a shown column the bar does nothing.
  for (auto& Column : Tree->DeclColumns) Column.Shown = false;
  Tree->LayoutChanged();
  Tree->SetLeftCoord(100);
  Send(Tree, WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0));
  EXPECT_EQ(Tree->LeftCoord(), 100);
}

TEST_F(ScrollTest, DraggingTheThumbAndTurningTheWheel) {
  auto* Tree = NewScrollTree();
  int Bands = Tree->GetScrollableBandsWidth(), Area = Tree->GetScrollableAreaWidth();
  // Each OnChangeLeftCoord call logs the bar's track position next to the new left coordinate, so
  // every step of the drag is checked.
  std::vector<std::pair<int, int>> Seen;  // track position, LeftCoord
  Tree->OnChangeLeftCoord = [&](TObject*) {
    SCROLLINFO Info{};
    Info.fMask = SIF_TRACKPOS;
    GetScrollInfo(Tree->Handle(), SB_HORZ, &Info);
    Seen.emplace_back(Info.nTrackPos, Tree->LeftCoord());
  };
  TRect Window;
  GetWindowRect(Tree->Handle(), &Window);
  // Two pixels in from the bottom edge and half a bar height up is the middle of the horizontal
  // bar. The arrow button's width plus 3 puts the press on the thumb at the start of the bar.
  int Y = Window.Bottom - 2 - GetSystemMetrics(SM_CYHSCROLL) / 2;
  int X = Window.Left + 2 + GetSystemMetrics(SM_CXHSCROLL) + 3;
  THeadless::MouseMove(X, Y);
  THeadless::MouseDown();
  for (int Step = 1; Step <= 12; ++Step) THeadless::MouseMove(X + 3 * Step, Y);
  THeadless::MouseUp();
  Pump();
  ASSERT_FALSE(Seen.empty());
  for (auto [T, Left] : Seen) {
    SCOPED_TRACE(T);
    // While the area plus T + 1 stays short of the bands, the result is T + 1 rounded down to a
    // multiple of 4; for example, track 6 gives 4. Otherwise the result is T + 1 capped at Bands -
    // Area.
    EXPECT_EQ(Left, Area + T + 1 < Bands ? (T + 1) / 4 * 4 : std::min(T + 1, Bands - Area));
  }
  EXPECT_GT(Tree->LeftCoord(), 0);
  // Dragged to the far end, the last pixel of the bands shows.
  THeadless::MouseMove(X + 3 * 12, Y);
  THeadless::MouseDown();
  THeadless::MouseMove(Window.Right + 50, Y);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(Tree->LeftCoord(), Bands - Area);

  // A wheel notch scrolls one row, whatever its size.
  EXPECT_FALSE(Tree->IsFocusInside());
  Tree->SetFocus();
  Pump();
  EXPECT_TRUE(Tree->IsFocusInside());
  THeadless::MouseMove(Window.Left + 50, Window.Top + 50);
  // From row 0, one notch down (-120) gives row 1. Three notches at once (-360) still move only
  // one more row, to 2. One notch up (120) returns to 1.
  for (auto [Delta, Top] : {std::pair{-120, 1}, {-360, 2}, {120, 1}}) {
    SCOPED_TRACE(Delta);
    THeadless::Wheel(Delta);
    Pump();
    EXPECT_EQ(Tree->TopVisibleIndex(), Top);
  }
}

TEST_F(ScrollTest, BarsComeAndGoWithRowsBandsAndSize) {
  auto* Tree = NewScrollTree(3);
  Tree->Declare({{100}}, {{0, 0, 100}});
  EXPECT_FALSE(HasStyle(Tree, WS_VSCROLL));
  EXPECT_FALSE(HasStyle(Tree, WS_HSCROLL));
  for (int I = 3; I < 50; ++I) Tree->Add();
  Pump();
  ASSERT_TRUE(HasStyle(Tree, WS_VSCROLL));
  SCROLLINFO V = BarInfo(Tree, SB_VERT);
  // Rows 0 to 49 give a range up to 49, and the page equals the whole rows shown, so the thumb
  // reaches row 50 - page at the bottom.
  EXPECT_EQ(V.nMax, 49);
  EXPECT_EQ(int(V.nPage), Tree->PageRowCount());
  EXPECT_FALSE(HasStyle(Tree, WS_HSCROLL));
  // There is no Pump here: the new declaration alone shows the horizontal bar, whose range runs 0
  // to 999 over the 1000-pixel band.
  Tree->Declare({{1000}}, {{0, 0, 1000}});
  ASSERT_TRUE(HasStyle(Tree, WS_HSCROLL));
  SCROLLINFO H = BarInfo(Tree, SB_HORZ);
  EXPECT_EQ(H.nMax, 999);
  EXPECT_EQ(int(H.nPage), Tree->GetScrollableAreaWidth());

  // At the last page, a taller control moves the top row up so the last page stays full.
  Tree->SetTopVisibleIndex(1000);
  int OldTop = Tree->TopVisibleIndex();
  Tree->SetBounds(0, 0, 250, 300);
  Pump();
  EXPECT_LT(Tree->TopVisibleIndex(), OldTop);
  EXPECT_EQ(Tree->TopVisibleIndex(), 50 - Tree->PageRowCount());
}

TEST_F(ScrollTest, BothBarsGoWhenTogetherTheyAreAllThatDoesNotFit) {
  // Returns a field that the loop sets, so one subclass tests both answers.
  struct TPermanent : TLayoutTreeList {
    using TLayoutTreeList::TLayoutTreeList;
    bool HasPermanentScrollBars() override { return Permanent; }
    bool Permanent = false;
  };
  for (bool Permanent : {false, true}) {
    SCOPED_TRACE(Permanent);
    auto* Tree = NewScrollTree<TPermanent>(5, 150, 80);
    Tree->Permanent = Permanent;
    Tree->Declare({{300}}, {{0, 0, 300}});
    ASSERT_TRUE(HasStyle(Tree, WS_VSCROLL) && HasStyle(Tree, WS_HSCROLL));
    // Exactly room for the rows and the band once neither bar takes any.
    int Border = Tree->Width() - Tree->ClientRect().Width() - GetSystemMetrics(SM_CXVSCROLL);
    TRect Rows;
    Tree->GetRowsRect(Rows);
    // This height is the space above the rows, plus five rows, plus the frame. With a width of 300
    // plus the frame, rows and band fit exactly only once neither bar is shown. So without
    // permanent bars both go, each having been needed only for the space the other took.
    int Height = Rows.Top + 5 * Tree->DefaultRowHeight() + Border;
    Tree->SetBounds(0, 0, 300 + Border, Height);
    Pump();
    EXPECT_EQ(HasStyle(Tree, WS_VSCROLL), Permanent);
    EXPECT_EQ(HasStyle(Tree, WS_HSCROLL), Permanent);
    // Freeing the owning form also frees the tree, so the next pass starts fresh.
    Tree->Owner()->Free();
  }
}

TEST_F(ScrollTest, MakeBandVisibleAndTheFocusedCellsRepaint) {
  auto* Tree = NewScrollTree(5);
  // The two bands declared with true take no part in horizontal scrolling. The scrollable bands
  // are 300 pixels each, with band 2 starting at 300.
  Tree->Declare({{100, 0, true, -1}, {300}, {300}}, {{0, 0, 100}, {1, 0, 300}, {2, 0, 300}});
  Tree->SetLeftCoord(50);
  ASSERT_EQ(Tree->LeftCoord(), 50);
  // Band 0 lies outside scrolling, so showing it leaves the left coordinate at 50.
  Tree->MakeBandVisible(0);
  EXPECT_EQ(Tree->LeftCoord(), 50);
  int A = Tree->GetScrollableAreaWidth();
  Tree->MakeBandVisible(2);
  // Band 2 starts at 300, so the view moves there unless that would pass the last position, 600 -
  // A.
  EXPECT_EQ(Tree->LeftCoord(), std::min(300, 600 - A));
  Tree->Declare({{1000}}, {{0, 0, 1000}});
  Tree->SetLeftCoord(100);
  // A band wider than the area that already fills it moves nothing, even with its left edge
  // scrolled out.
  Tree->MakeBandVisible(0);
  EXPECT_EQ(Tree->LeftCoord(), 100);

  // Moving the focus between two cells of one row repaints those two cells only.
  Tree->Declare({{210}}, {{0, 0, 70}, {0, 0, 70}, {0, 0, 70}});
  ASSERT_EQ(Tree->LeftCoord(), 0);
  Tree->SetTLOptions(Tree->TLOptions() & ~tloRowSelect);
  Tree->SetFocusedNode(Tree->Items(0), 0, false);
  // Pump clears anything pending, so the update region then holds only what the focus move
  // invalidated.
  Pump();
  Tree->SetFocusedNode(Tree->Items(0), 2, false);
  HRGN Region = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(Tree->Handle(), Region, FALSE);
  TRect Row;
  Tree->GetNodeRect(Tree->Items(0), Row);
  int Y = (Row.Top + Row.Bottom) / 2;
  // 35 and 175 are the middles of cells 0 and 2. The point 105, the middle of cell 1, must stay
  // out, as must a point just below the row.
  EXPECT_TRUE(PtInRegion(Region, 35, Y));
  EXPECT_TRUE(PtInRegion(Region, 175, Y));
  EXPECT_FALSE(PtInRegion(Region, 105, Y));
  EXPECT_FALSE(PtInRegion(Region, 35, Row.Bottom + 2));
  DeleteObject(Region);
}

TEST_F(ScrollTest, DialogCodesAndErasing) {
  auto* Tree = NewScrollTree(3);
  struct Case {
    const char* Name;
    TzvTreeListOptions Options;
    TzvTreeListOptionsEx OptionsEx;
    bool Alt;
    LRESULT Expected;
  };
  const TzvTreeListOptions Base = DefaultTLOptions & ~(tloRowSelect | tloEditing);
  // Arrows are wanted in every case here. Tab is added only with tloTabs. Characters are added
  // with tloTabs, editing or auto search, and Alt drops the characters that auto search would
  // take.
  const Case Cases[] = {
      {"row select", DefaultTLOptions, DefaultTLOptionsEx, false, DLGC_WANTARROWS},
      {"row select with tabs", DefaultTLOptions | tloTabs, DefaultTLOptionsEx, false,
       DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS},
      {"cells, no editing", Base, DefaultTLOptionsEx, false, DLGC_WANTARROWS},
      {"cells with editing", Base | tloEditing, DefaultTLOptionsEx, false, DLGC_WANTARROWS | DLGC_WANTCHARS},
      {"auto search", Base, DefaultTLOptionsEx | tlxAutoSearch, false, DLGC_WANTARROWS | DLGC_WANTCHARS},
      {"auto search with Alt held", Base, DefaultTLOptionsEx | tlxAutoSearch, true, DLGC_WANTARROWS},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Tree->SetTLOptions(C.Options);
    Tree->SetTLOptionsEx(C.OptionsEx);
    // The key goes through the headless input, so the control sees Alt held down when it answers.
    // It is released afterwards so the next case starts with Alt up.
    if (C.Alt) THeadless::KeyDown(VK_MENU);
    Pump();
    EXPECT_EQ(Send(Tree, WM_GETDLGCODE), C.Expected);
    if (C.Alt) THeadless::KeyUp(VK_MENU);
    Pump();
  }

  // A panel repaint paints at once.
  Pump();
  Tree->Paints = 0;
  Tree->InvalidateHeaderPanel();
  EXPECT_EQ(Tree->Paints, 1);

  // Erasing is left to painting: the message answers 1 and leaves the pixels.
  HDC DC = GetDC(Tree->Handle());
  SetPixel(DC, 5, 5, RGB(255, 0, 0));
  // A nonzero answer to WM_ERASEBKGND tells Windows the background is handled.
  EXPECT_EQ(Send(Tree, WM_ERASEBKGND, WPARAM(DC)), 1);
  EXPECT_EQ(GetPixel(DC, 5, 5), RGB(255, 0, 0));
  ReleaseDC(Tree->Handle(), DC);
}

TEST_F(ScrollTest, FlatBorderAndCornerSquare) {
  auto* Tree = NewScrollTree(50, 250, 150);
  TRect Before = Tree->ClientRect();
  Tree->SetLookAndFeel(lfFlat);
  Pump();
  ASSERT_TRUE(HasStyle(Tree, WS_VSCROLL) && HasStyle(Tree, WS_HSCROLL));
  int Bar = GetSystemMetrics(SM_CXVSCROLL);
  // The client edge's two pixels become one.
  EXPECT_EQ(Tree->ClientRect().Width(), Before.Width() + 2);
  // One pixel of frame on each side plus the vertical bar leaves 250 - 2 - Bar for the client.
  EXPECT_EQ(Tree->ClientRect().Width(), 250 - 2 - Bar);
  auto Shot = THeadless::WindowScreenshot(Tree->Handle());
  // Pixel (249, 149) is the last pixel of the 250 by 150 window.
  EXPECT_EQ(Shot->PixelColor(0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Shot->PixelColor(249, 149), GetSysColor(COLOR_BTNHIGHLIGHT));
  // 248 is just inside the one-pixel frame. Half a bar in from there is the middle of the square
  // where the two bars meet.
  EXPECT_EQ(Shot->PixelColor(248 - Bar / 2, 148 - Bar / 2), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ScrollTest, ParentFontReachesThePanelAndPreviewFonts) {
  auto* Tree = NewScrollTree(3);
  ASSERT_TRUE(Tree->ParentFont());
  TFont* Form = static_cast<TForm*>(Tree->Owner())->Font();
  Form->SetSize(14);
  Form->SetStyle(TFontStyles{fsBold});
  Pump();
  EXPECT_TRUE(Tree->ParentFont());
  EXPECT_EQ(Tree->PreviewFont()->Size(), 14);
  EXPECT_EQ(Tree->PreviewFont()->Name(), Form->Name());
  EXPECT_TRUE(Tree->PreviewFont()->Style().Contains(fsBold));
  // The preview font takes size, name and style from the parent but keeps its own colour.
  EXPECT_EQ(Tree->PreviewFont()->Color(), clBlue);
  EXPECT_EQ(Tree->HeaderFont()->Size(), 14);
  EXPECT_EQ(Tree->BandFont()->Size(), 14);
  EXPECT_GT(Tree->HeaderRowHeight(), 0);
}

TEST_F(ScrollTest, CursorsOverEdgesAndDesignTimeHits) {
  auto* Tree = NewScrollTree(5);
  Tree->Declare({{200}}, {{0, 0, 100}, {0, 0, 100}});
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxRowSizing);
  TRect Rows;
  Tree->GetRowsRect(Rows);
  // Edge lies two pixels above the bottom of the first row, where tlxRowSizing lets the row be
  // sized.
  int Header = Tree->HeaderRowHeight() / 2, Edge = Rows.Top + Tree->DefaultRowHeight() - 2;
  struct Case {
    const char* Name;
    int X, Y;
    TCursor Cursor;
    LRESULT Designing;
  };
  // The columns meet at 100, so x = 98 is on the header edge. At design time the header and the
  // row edge answer 1, and a cell answers 0.
  const Case Cases[] = {
      {"header edge", 98, Header, crHSplit, 1},
      {"header", 50, Header, crDefault, 1},
      {"row edge", 150, Edge, crVSplit, 1},
      {"cell", 150, Rows.Top + 3, crDefault, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPoint P = OnScreen(Tree, C.X, C.Y);
    THeadless::MouseMove(P.X, P.Y);
    Pump();
    EXPECT_EQ(GetCursor(), Screen->Cursors(C.Cursor));
    EXPECT_EQ(Tree->Perform(CM_DESIGNHITTEST, 0, MAKELPARAM(C.X, C.Y)), 0);
    Tree->SetDesigning(true);
    EXPECT_EQ(Tree->Perform(CM_DESIGNHITTEST, 0, MAKELPARAM(C.X, C.Y)), C.Designing);
    Tree->SetDesigning(false);
  }
}

TEST_F(ScrollTest, ExpandGlyphsFollowTheSystemColours) {
  auto* Tree = NewScrollTree(1);
  (void)Tree;
  // The glyph bitmaps belong to the class, not to a tree. The lambda reads a pixel straight from a
  // glyph's canvas.
  auto Pixel = [](bool Plus, int X, int Y) {
    return GetPixel(TCustomzvTreeList::ExpandGlyph(Plus)->Canvas()->Handle(), X, Y);
  };
  COLORREF Text = GetSysColor(COLOR_BTNTEXT), Face = GetSysColor(COLOR_BTNFACE);
  // Text-coloured pixels at the ends of a horizontal and a vertical stroke, with face colour one
  // pixel beyond each end, form the plus.
  for (auto [X, Y] : {std::pair{3, 5}, {8, 6}, {5, 3}, {6, 8}}) EXPECT_EQ(Pixel(true, X, Y), Text);
  for (auto [X, Y] : {std::pair{2, 5}, {9, 6}, {5, 2}, {6, 9}}) EXPECT_EQ(Pixel(true, X, Y), Face);
  // The minus glyph has only the horizontal stroke, so (5, 3) is face colour.
  EXPECT_EQ(Pixel(false, 3, 5), Text);
  EXPECT_EQ(Pixel(false, 5, 3), Face);
  EXPECT_EQ(Pixel(true, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  int Element = COLOR_BTNTEXT;
  COLORREF Red = RGB(255, 0, 0);
  // SetSysColors changes a system colour for every window. After Pump, both glyphs are redrawn in
  // the new text colour.
  SetSysColors(1, &Element, &Red);
  Pump();
  EXPECT_EQ(Pixel(true, 3, 5), Red);
  EXPECT_EQ(Pixel(false, 8, 6), Red);
}

TEST_F(ScrollTest, WhatRestsOnTheDisplayWidths) {
  auto* Tree = NewScrollTree(20);
  // The bands of 100 and 60 declared with true take 160 pixels of the client. Band 1 (two
  // 150-pixel columns) and band 2 (one 300-pixel column) make up the 600 scrollable pixels.
  Tree->Declare({{100, 0, true, -1}, {300}, {300}, {60, 0, true, 1}},
                {{0, 0, 100}, {1, 0, 150}, {1, 0, 150}, {2, 0, 300}, {3, 0, 60}});
  int Client = Tree->ClientRect().Width();
  EXPECT_EQ(Tree->GetScrollableBandsWidth(), 600);
  EXPECT_EQ(Tree->GetScrollableAreaWidth(), Client - 160);
  EXPECT_EQ(Tree->GetBandOffset(2), 300);
  Tree->SetLeftCoord(10000);
  // 10000 is capped at the last position: 600 minus the area width.
  EXPECT_EQ(Tree->LeftCoord(), 600 - (Client - 160));
  Tree->MakeColumnVisible(2);
  // Column 2 spans 150 to 300. The view moves just far enough to show its right edge (300 - area),
  // but never past its left edge at 150. With an area of 200, the left coordinate becomes 100.
  EXPECT_EQ(Tree->LeftCoord(), std::min(150, 300 - (Client - 160)));
  Tree->MakeColumnVisible(1);
  EXPECT_EQ(Tree->LeftCoord(), 0);

  // Scrolling rows with dotted tree lines repaints only the uncovered strip: the moved dots stay in step.
  Tree->Declare({{100}, {100}}, {{0, 0, 100}, {1, 0, 100}});
  Pump();
  // There is no Pump, so the region holds only what scrolling by one row invalidated.
  Tree->SetTopVisibleIndex(1);
  HRGN Region = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(Tree->Handle(), Region, FALSE);
  TRect Rows;
  Tree->GetRowsRect(Rows);
  EXPECT_TRUE(PtInRegion(Region, 50, Rows.Bottom - 2));
  EXPECT_FALSE(PtInRegion(Region, 50, Rows.Top + Tree->RowHeight() + 2));
  EXPECT_FALSE(PtInRegion(Region, 150, Rows.Top + 2));
  DeleteObject(Region);

  // Line counts wrap over the columns' display widths.
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxRowAutoHeight);
  // The six words wrap over several lines in a 100-pixel column but fit on one line at 300.
  Tree->Declare({{400}}, {{0, 0, 300}, {0, 0, 100}});
  TzvTreeListNode* Node = Tree->Items(0);
  Node->SetStrings(1, "one two three four five six");
  int LineHeight = Tree->TextHeight();
  int Narrow = Tree->GetRowLineCount(Node, LineHeight);
  Tree->Declare({{400}}, {{0, 0, 100}, {0, 0, 300}});
  int Wide = Tree->GetRowLineCount(Node, LineHeight);
  EXPECT_GT(Narrow, 1);
  EXPECT_EQ(Wide, 1);
  Tree->Preview = "one two three four five six seven eight nine ten eleven twelve";
  Tree->SetPreviewLines(5);
  int Lines400 = Tree->GetPreviewLineCount(Node);
  // The preview wraps to the band width: 150 pixels take more lines than 400.
  Tree->Declare({{150}}, {{0, 0, 150}});
  EXPECT_GT(Tree->GetPreviewLineCount(Node), Lines400);
}
