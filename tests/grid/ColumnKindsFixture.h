#pragma once
// A grid test with columns of the kinds, and the user's ways into a cell.

#include <cstdlib>
#include <memory>
#include <vector>

#include "grid/zvGrClms.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Input.h"
#include "tests/grid/GridFixture.h"

// Text compared as it lies on the screen: the pixels of an area that differ from its background, cut to
// their bounding box, so that a text matches the same text drawn anywhere.
struct TInk {
  int Width = 0, Height = 0;
  std::vector<COLORREF> Pixels;  // the background where there is no ink
  bool operator==(const TInk&) const = default;
};

class ColumnKindsTest : public GridTest {
 protected:
  template <class C>
  C* Add(const std::string& FieldName) {
    auto* Column = static_cast<C*>(Grid->CreateNamedColumn(C::StaticClass(), Form));
    Column->SetFieldName(FieldName);
    return Column;
  }
  TPoint CellCenter(int Row, int VisibleColumn) {
    TRect R{};
    Grid->GetCellRect(Grid->Node(Row), VisibleColumn, R);
    return Grid->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  TRect CellRect(int Row, int VisibleColumn) {
    TRect R{};
    Grid->GetCellRect(Grid->Node(Row), VisibleColumn, R);
    TPoint P = Grid->ClientToScreen({R.Left, R.Top});
    return {P.X, P.Y, P.X + R.Width(), P.Y + R.Height()};
  }
  // Clicks the cell, waits out the double-click time and presses F2.
  void StartEditing(int Row, int VisibleColumn) {
    Grid->SetFocus();
    Pump();
    ClickCell(Row, VisibleColumn);
    THeadless::RunFor(GetDoubleClickTime() + 10);
    Pump();
    Key(VK_F2);
  }
  void ClickCell(int Row, int VisibleColumn) {
    TPoint P = CellCenter(Row, VisibleColumn);
    THeadless::Click(P.X, P.Y);
    Pump();
  }
  static void Key(UINT VirtualKey, UINT Modifiers = 0) {
    THeadless::KeyPress(VirtualKey, Modifiers);
    Pump();
  }

  template <class PixelAt>
  static TInk InkOf(const PixelAt& Pixel, const TRect& Area, COLORREF Background) {
    int L = Area.Right, T = Area.Bottom, R = Area.Left, B = Area.Top;
    for (int Y = Area.Top; Y < Area.Bottom; ++Y)
      for (int X = Area.Left; X < Area.Right; ++X)
        if (Pixel(X, Y) != Background)
          L = std::min(L, X), R = std::max(R, X + 1), T = std::min(T, Y), B = std::max(B, Y + 1);
    TInk Ink;
    if (L >= R) return Ink;
    Ink.Width = R - L, Ink.Height = B - T;
    for (int Y = T; Y < B; ++Y)
      for (int X = L; X < R; ++X) Ink.Pixels.push_back(Pixel(X, Y));
    return Ink;
  }
  // Whether Area of the screen (its background the colour near its right end) shows Text in the grid's
  // font: the same text drawn in the colours found there must leave the same ink.
  ::testing::AssertionResult ShowsText(const TSurface& Shot, const TRect& Area, const std::string& Text) {
    auto Screen = [&](int X, int Y) { return Shot.PixelColor(X, Y); };
    const COLORREF Background = Shot.PixelColor(Area.Right - 3, (Area.Top + Area.Bottom) / 2);
    const TInk Shown = InkOf(Screen, Area, Background);
    if (Shown.Pixels.empty()) return ::testing::AssertionFailure() << "no text where \"" << Text << "\" should be";
    // The text colour: the ink farthest from the background.
    COLORREF TextColor = Background;
    int Far = -1;
    auto Distance = [](COLORREF A, COLORREF B) {
      return std::abs(GetRValue(A) - GetRValue(B)) + std::abs(GetGValue(A) - GetGValue(B)) +
             std::abs(GetBValue(A) - GetBValue(B));
    };
    for (COLORREF C : Shown.Pixels)
      if (Distance(C, Background) > Far) Far = Distance(C, Background), TextColor = C;
    auto* Bitmap = New<TBitmap>();
    Bitmap->SetSize(Area.Width() + 8, Area.Height() + 8);
    TCanvas* C = Bitmap->Canvas();
    C->Brush()->SetColor(TColor(Background));
    C->FillRect({0, 0, Bitmap->Width(), Bitmap->Height()});
    C->Font()->Assign(Grid->Font());
    C->Font()->SetColor(TColor(TextColor));
    C->Brush()->SetStyle(bsClear);
    C->TextOut(4, 4, Text);
    const TInk Drawn = InkOf([&](int X, int Y) { return COLORREF(ColorToRGB(C->Pixels(X, Y))); },
                             {0, 0, Bitmap->Width(), Bitmap->Height()}, Background);
    Bitmap->Free();
    // Where no pixel is fully covered the colour found is only near the true one, so shades may differ a little.
    bool Same = Shown.Width == Drawn.Width && Shown.Height == Drawn.Height;
    for (size_t I = 0; Same && I < Shown.Pixels.size(); ++I) Same = Distance(Shown.Pixels[I], Drawn.Pixels[I]) <= 48;
    if (Same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen does not show \"" << Text << "\": ink " << Shown.Width
                                         << " x " << Shown.Height << ", the text's " << Drawn.Width << " x "
                                         << Drawn.Height;
  }
};
