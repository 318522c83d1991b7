// Bars of a manager: names, clamps, the main menu role, the docking test, showing and the move loop.

#include "ToolbarFixture.h"

TEST_F(ToolbarTest, BarsOfOneCaptionGetNumberedNamesThatLaterCaptionsKeep) {
  TzvBar* A = Manager->Bars()->Add();
  TzvBar* B = Manager->Bars()->Add();
  TzvBar* C = Manager->Bars()->Add();
  for (TzvBar* Bar : {A, B, C}) Bar->SetCaption("Tools");
  EXPECT_EQ(A->Name(), "Tools");
  EXPECT_EQ(B->Name(), "Tools1");
  EXPECT_EQ(C->Name(), "Tools2");
  B->SetCaption("Format");
  EXPECT_EQ(B->Name(), "Tools1");
  EXPECT_EQ(B->Caption(), "Format");
}

TEST_F(ToolbarTest, PlacesAreClampedAtZero) {
  TzvBar* Bar = Manager->Bars()->Add();
  Bar->SetDockedLeft(-5);
  Bar->SetDockedTop(-1);
  Bar->SetRow(-3);
  EXPECT_EQ(Bar->DockedLeft(), 0);
  EXPECT_EQ(Bar->DockedTop(), 0);
  EXPECT_EQ(Bar->Row(), 0);
  Bar->SetFloatLeft(-40);
  EXPECT_EQ(Bar->FloatLeft(), -40);  // a floating place may lie off screen
}

TEST_F(ToolbarTest, ASecondMainMenuBarTakesTheRoleAndTheFirstLosesItsWholeRow) {
  TzvBar* First = NewBar("Menu", dsTop, 3);
  TzvBar* Second = NewBar("Other", dsTop, 3);
  First->SetIsMainMenu(true);
  EXPECT_EQ(Manager->MainMenuBar(), First);
  EXPECT_TRUE(First->WholeRow());
  Second->SetIsMainMenu(true);
  EXPECT_EQ(Manager->MainMenuBar(), Second);
  EXPECT_FALSE(First->IsMainMenu());
  EXPECT_FALSE(First->WholeRow());
  EXPECT_TRUE(Second->WholeRow());
  // A whole-row bar shares its row with no other.
  EXPECT_EQ(Dock(dsTop)->RowCount(), 2);
  EXPECT_EQ(Dock(dsTop)->RowIndexOf(Second->BarControl()) == Dock(dsTop)->RowIndexOf(First->BarControl()), false);
}

TEST_F(ToolbarTest, ADockedBarThickensItsDockAndTheClientControlShrinks) {
  int ClientTop = Client->Top();
  TzvBar* Bar = NewBar("Standard", dsTop, 4);
  ASSERT_NE(Bar->BarControl(), nullptr);
  EXPECT_TRUE(IsWindowVisible(Bar->BarControl()->Handle()));
  EXPECT_EQ(Dock(dsTop)->RowCount(), 1);
  EXPECT_EQ(Dock(dsTop)->Height(), Bar->BarControl()->Height());
  EXPECT_GT(Dock(dsTop)->Height(), 0);
  EXPECT_EQ(Client->Top(), ClientTop + Dock(dsTop)->Height());
  // Hidden again, the dock gives the room back.
  Bar->SetVisible(false);
  THeadless::ProcessMessages();
  EXPECT_EQ(Bar->BarControl(), nullptr);
  EXPECT_EQ(Dock(dsTop)->Height(), 0);
  EXPECT_EQ(Client->Top(), ClientTop);
}
