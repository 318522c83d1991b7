// TPanel: alignment of panels, bevels and borders, and Frame3D.

#include "StdCtrlsFixture.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

class Panels : public StdCtrlsTest {
 protected:
  static COLORREF PixelAt(TControl* C, int X, int Y) {
    auto Shot = THeadless::Screenshot();
    TPoint P = C->ClientToScreen({X, Y});
    return Shot->PixelColor(P.X, P.Y);
  }
};

TEST_F(Panels, AlignedPanelsShareTheClientArea) {
  auto* Top = Add<TPanel>(0, 0, 50, 30);
  auto* Bottom = Add<TPanel>(0, 0, 50, 20);
  auto* Left = Add<TPanel>(0, 0, 60, 50);
  auto* Client = Add<TPanel>(0, 0, 10, 10);
  Top->SetAlign(alTop);
  Bottom->SetAlign(alBottom);
  Left->SetAlign(alLeft);
  Client->SetAlign(alClient);
  ShowForm();
  const TRect C = Form->ClientRect();
  EXPECT_EQ(Top->BoundsRect(), (TRect{0, 0, C.Right, 30}));
  EXPECT_EQ(Bottom->BoundsRect(), (TRect{0, C.Bottom - 20, C.Right, C.Bottom}));
  EXPECT_EQ(Left->BoundsRect(), (TRect{0, 30, 60, C.Bottom - 20}));
  EXPECT_EQ(Client->BoundsRect(), (TRect{60, 30, C.Right, C.Bottom - 20}));
  // Following the form's size.
  Form->SetWidth(Form->Width() + 40);
  Pump();
  EXPECT_EQ(Top->Width(), Form->ClientWidth());
  EXPECT_EQ(Client->Width(), Form->ClientWidth() - 60);
  // Hiding one gives its room to the others.
  Left->Hide();
  EXPECT_EQ(Client->Left(), 0);
}

TEST_F(Panels, ChildrenLieInsideBevelsAndBorder) {
  auto* P = Add<TPanel>(10, 10, 200, 100);
  P->SetBevelOuter(bvRaised);
  P->SetBevelInner(bvLowered);
  P->SetBevelWidth(2);
  P->SetBorderWidth(3);
  auto* Child = Add<TPanel>(0, 0, 10, 10, P);
  Child->SetAlign(alClient);
  ShowForm();
  EXPECT_EQ(Child->BoundsRect(), (TRect{7, 7, 193, 93}));
  P->SetBevelInner(bvNone);
  EXPECT_EQ(Child->BoundsRect(), (TRect{5, 5, 195, 95}));
}

TEST_F(Panels, Looks) {
  auto* P = Add<TPanel>(10, 10, 200, 60);
  P->SetBevelInner(bvLowered);
  P->SetBorderWidth(2);
  P->SetCaption("Panel");
  ShowForm();
  const COLORREF Light = GetSysColor(COLOR_BTNHIGHLIGHT), Dark = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF Face = GetSysColor(COLOR_BTNFACE);
  struct TCase {
    int X, Y;
    COLORREF Expected;
  };
  const TCase Cases[] = {
      {0, 0, Light},     {100, 0, Light},  {0, 30, Light},  {199, 30, Dark},  {100, 59, Dark},  // raised outer
      {1, 1, Face},      {2, 2, Face},                                                          // border
      {3, 3, Dark},      {100, 3, Dark},   {196, 30, Light}, {100, 56, Light},                 // lowered inner
      {10, 10, Face},
  };
  for (const auto& C : Cases) EXPECT_EQ(PixelAt(P, C.X, C.Y), C.Expected) << C.X << "," << C.Y;
  // The caption is in the middle.
  auto Shot = THeadless::Screenshot();
  int Ink = 0;
  for (int X = 80; X < 120; ++X)
    for (int Y = 22; Y < 38; ++Y) {
      TPoint S = P->ClientToScreen({X, Y});
      if (Shot->PixelColor(S.X, S.Y) != Face) ++Ink;
    }
  EXPECT_GT(Ink, 20);
  // A single border is the window's frame.
  P->SetBorderStyle(bsSingle);
  EXPECT_TRUE(GetWindowLongPtr(P->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_EQ(P->ClientWidth(), 196);
}

TEST_F(Panels, Frame3DShrinksTheRectangle) {
  auto* B = New<TBitmap>();
  B->SetSize(10, 10);
  TRect R{0, 0, 10, 10};
  Frame3D(B->Canvas(), R, clRed, clBlue, 2);
  EXPECT_EQ(R, (TRect{2, 2, 8, 8}));
  HDC DC = B->Canvas()->Handle();
  EXPECT_EQ(GetPixel(DC, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(DC, 0, 9), RGB(0, 0, 255));  // the bottom row wins the corner
  EXPECT_EQ(GetPixel(DC, 9, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(DC, 1, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(DC, 8, 5), RGB(0, 0, 255));
  B->Free();
}

}  // namespace
