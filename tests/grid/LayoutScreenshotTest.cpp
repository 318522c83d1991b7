// A user's grid and a second grid that loaded the layout the first one saved, side by side on the
// composed screen and written to a PNG for a person to look at.

#include <filesystem>

#include "LayoutStoreFixture.h"

TEST_F(LayoutStoreTest, TheUsersGridAndTheLoadedOneSideBySide) {
  const std::string Text =
      GridFormText("Form1", "DBGrid1", "    IniSectionName = 'Layout'\n    ShowGroupPanel = True\n");
  auto* Mine = ReadForm(Text, 20);
  TTestGrid* G = GridOf(Mine);
  TPoint Edge{HeaderRect(G, "DBGrid1Plain").Right - 1, Middle(HeaderRect(G, "DBGrid1Plain")).Y};
  Drag(G, Edge, {Edge.X + 25, Edge.Y});
  TRect Day = HeaderRect(G, "DBGrid1Day");
  Drag(G, Middle(HeaderRect(G, "DBGrid1Id")), {Day.Right - 5, Middle(Day).Y});
  Click(G, Middle(HeaderRect(G, "DBGrid1Amount")));
  Click(G, Middle(HeaderRect(G, "DBGrid1Plain")), THeadless::Shift);
  Click(G, Middle(HeaderRect(G, "DBGrid1Plain")), THeadless::Shift);
  Drag(G, Middle(HeaderRect(G, "DBGrid1Kind")), {30, BandRect(G, 0).Top / 2});
  ASSERT_EQ(G->GroupColumnCount(), 1);
  G->SaveToIniFile("layout.ini");

  auto* Again = ReadForm(Text, 500, false);
  TTestGrid* Loaded = GridOf(Again);
  Loaded->LoadFromIniFile("layout.ini");
  G->SetFocus();
  Pump();
  EXPECT_EQ(LayoutOf(Loaded), LayoutOf(G));
  // The headers and group panels match pixel for pixel.
  TzvTreeListDrawInfo D;
  G->CalcDrawInfo(D);
  const int Bottom = D.RowsRect.Top;
  G->FreeDrawInfo(D);
  auto Screen = THeadless::Screenshot();
  TPoint A = G->ClientToScreen({0, 0}), B = Loaded->ClientToScreen({0, 0});
  int Differ = 0;
  for (int Y = 0; Y < Bottom; ++Y)
    for (int X = 0; X < G->ClientWidth(); ++X)
      Differ += Screen->Pixel(A.X + X, A.Y + Y) != Screen->Pixel(B.X + X, B.Y + Y);
  EXPECT_EQ(Differ, 0);
  EXPECT_TRUE(THeadless::SaveScreenshot(ShotFile("grid6-layout.png")));
}
