// Bars of a manager: names, clamps, the main menu role, the docking test, showing and the move loop.

#include "ToolbarFixture.h"
#include "platform/base/Filer.h"

// A bar's name comes from its first caption, and repeats get a counter from 1: the second "Tools"
// bar becomes Tools1 and the third Tools2.
TEST_F(ToolbarTest, BarsOfOneCaptionGetNumberedNamesThatLaterCaptionsKeep) {
  TzvBar* A = Manager->Bars()->Add();
  TzvBar* B = Manager->Bars()->Add();
  TzvBar* C = Manager->Bars()->Add();
  for (TzvBar* Bar : {A, B, C}) Bar->SetCaption("Tools");
  EXPECT_EQ(A->Name(), "Tools");
  EXPECT_EQ(B->Name(), "Tools1");
  EXPECT_EQ(C->Name(), "Tools2");
  // A later caption change keeps the name already given, so names set earlier stay unique.
  B->SetCaption("Format");
  EXPECT_EQ(B->Name(), "Tools1");
  EXPECT_EQ(B->Caption(), "Format");
}

TEST_F(ToolbarTest, PlacesAreClampedAtZero) {
  TzvBar* Bar = Manager->Bars()->Add();
  // Docked places and the row are clamped to 0 by their setters.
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
  // Setting the main menu bar also makes that bar take the whole row.
  First->SetIsMainMenu(true);
  EXPECT_EQ(Manager->MainMenuBar(), First);
  EXPECT_TRUE(First->WholeRow());
  // The role is single: the new bar takes it, and the old one loses both the flag and WholeRow.
  Second->SetIsMainMenu(true);
  EXPECT_EQ(Manager->MainMenuBar(), Second);
  EXPECT_FALSE(First->IsMainMenu());
  EXPECT_FALSE(First->WholeRow());
  EXPECT_TRUE(Second->WholeRow());
  // A whole-row bar shares its row with no other.
  EXPECT_EQ(Dock(dsTop)->RowCount(), 2);
  // The two bars sit on different rows of the top dock.
  EXPECT_EQ(Dock(dsTop)->RowIndexOf(Second->BarControl()) == Dock(dsTop)->RowIndexOf(First->BarControl()), false);
}

TEST_F(ToolbarTest, ADockedBarThickensItsDockAndTheClientControlShrinks) {
  // Taken before docking, so the client's shift can be compared with the dock's height.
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
  // Hiding the bar frees its control (BarControl becomes null), and the dock shrinks back to zero
  // once pending messages are processed.
  THeadless::ProcessMessages();
  EXPECT_EQ(Bar->BarControl(), nullptr);
  EXPECT_EQ(Dock(dsTop)->Height(), 0);
  EXPECT_EQ(Client->Top(), ClientTop);
}

TEST_F(ToolbarTest, DockingTestAroundTheFourSites) {
  TzvBar* Bar = Manager->Bars()->Add();
  TzvBars* Bars = Manager->Bars();
  TRect F{};
  GetWindowRect(Form->Handle(), &F);
  TPoint O = Form->ClientToScreen({0, 0});
  int W = Form->ClientWidth(), H = Form->ClientHeight();
  // Z is the dock zone: a point within Z of a client edge, inside or above the form, picks that
  // site. For example, O.Y + Z - 2 is still top and O.Y + Z + 2 is none.
  int Z = Bars->DockZoneSize();
  struct Case {
    const char* Where;
    TPoint P;
    TzvBarDockingStyle Expected;
  } Cases[] = {
      {"middle of the form", {O.X + W / 2, O.Y + H / 2}, dsNone},
      {"top edge inside", {O.X + W / 2, O.Y + 2}, dsTop},
      {"within the zone below the top dock", {O.X + W / 2, O.Y + Z - 2}, dsTop},
      {"beyond the top zone", {O.X + W / 2, O.Y + Z + 2}, dsNone},
      {"above the form within the zone", {O.X + W / 2, O.Y - Z + 2}, dsTop},
      {"left edge", {O.X + 1, O.Y + H / 2}, dsLeft},
      {"within the left zone", {O.X + Z - 2, O.Y + H / 2}, dsLeft},
      {"beyond the left zone", {O.X + Z + 2, O.Y + H / 2}, dsNone},
      {"right edge", {O.X + W - 2, O.Y + H / 2}, dsRight},
      {"bottom edge", {O.X + W / 2, O.Y + H - 2}, dsBottom},
      {"top-left corner: left wins", {O.X + 2, O.Y + 2}, dsLeft},
      {"bottom-right corner: right wins", {O.X + W - 2, O.Y + H - 2}, dsRight},
  };
  // Where labels each failing case in the message.
  for (const Case& C : Cases) EXPECT_EQ(Bars->GetDockingStyleAt(Bar, C.P), C.Expected) << C.Where;
  // Vetoes: the bar's own, the manager's and the event's.
  Bar->SetNotDocking({dsLeft});
  EXPECT_EQ(Bars->GetDockingStyleAt(Bar, {O.X + 2, O.Y + 2}), dsTop);
  // The manager's veto of top adds to the bar's veto of left, so the same corner gets no site.
  Manager->SetNotDocking({dsTop});
  EXPECT_EQ(Bars->GetDockingStyleAt(Bar, {O.X + 2, O.Y + 2}), dsNone);
  Manager->SetNotDocking({});
  // The event can refuse a site through Can; here it refuses only bottom, so the bottom edge
  // yields dsNone.
  Manager->OnDocking = [](TObject*, TzvBarDockingStyle S, bool& Can) { Can = S != dsBottom; };
  EXPECT_EQ(Bars->GetDockingStyleAt(Bar, {O.X + W / 2, O.Y + H - 2}), dsNone);
}

TEST_F(ToolbarTest, DraggingADockedBarOffTheDockFloatsItAtOnceAndBackDocksAfterTheWait) {
  TzvBar* Bar = NewBar("Standard", dsTop, 4);
  TPoint Grip = GripPoint(Bar);
  TPoint O = Form->ClientToScreen({0, 0});
  TPoint Middle{O.X + 250, O.Y + 200};
  // Leaving the dock floats the bar at once, with no docking wait; the top dock then has no rows
  // and no height.
  Drag(Grip, {{Grip.X + 40, Grip.Y + 60}, Middle});
  EXPECT_EQ(Bar->DockingStyle(), dsNone);
  ASSERT_NE(Bar->BarControl(), nullptr);
  EXPECT_TRUE(IsWindowVisible(Bar->BarControl()->Handle()));
  EXPECT_EQ(Dock(dsTop)->RowCount(), 0);
  EXPECT_EQ(Dock(dsTop)->Height(), 0);
  // The move loop releases the mouse capture when it ends.
  EXPECT_EQ(GetCapture(), nullptr);
  // The floating bar's place was written back.
  TRect R = ScreenRect(Bar->BarControl());
  EXPECT_EQ(Bar->FloatLeft(), R.Left);
  EXPECT_EQ(Bar->FloatTop(), R.Top);

  // Over the top dock it floats on until the pointer rests there for the docking wait (21 ms).
  TPoint Caption = GripPoint(Bar);
  TPoint OverDock{O.X + 100, O.Y + 3};
  std::vector<TzvBarDockingStyle> Seen;
  THeadless::MouseMove(Caption.X, Caption.Y);
  THeadless::MouseDown();
  THeadless::Delay(5);
  THeadless::MouseMove(OverDock.X, OverDock.Y);
  THeadless::Delay(10);
  // The pointer moves a pixel while it stays over the dock, so the resting time counts from this
  // move.
  THeadless::MouseMove(OverDock.X + 1, OverDock.Y);
  THeadless::Delay(60);
  THeadless::MouseUp();
  // 15 ms after the last move: still floating; 40 ms after it: docked.
  After(5 + 10 + 15, [&] { Seen.push_back(Bar->DockingStyle()); });
  After(5 + 10 + 40, [&] { Seen.push_back(Bar->DockingStyle()); });
  // RunFor drives the scheduled checks and the held release; the end state must be docked with one
  // row.
  THeadless::RunFor(200);
  EXPECT_EQ(Seen, (std::vector<TzvBarDockingStyle>{dsNone, dsTop}));
  EXPECT_EQ(Bar->DockingStyle(), dsTop);
  EXPECT_EQ(Dock(dsTop)->RowCount(), 1);
  EXPECT_GT(Dock(dsTop)->Height(), 0);
}

TEST_F(ToolbarTest, EscEndsADragWhereTheBarIs) {
  TzvBar* Bar = NewBar("Standard", dsTop, 3);
  TPoint Grip = GripPoint(Bar);
  TPoint O = Form->ClientToScreen({0, 0});
  THeadless::MouseMove(Grip.X, Grip.Y);
  THeadless::MouseDown();
  THeadless::Delay(2);
  THeadless::MouseMove(O.X + 200, O.Y + 200);
  THeadless::Delay(2);
  // Esc ends the move loop with the bar floating where it was dragged; the later move and the
  // release must not move it.
  THeadless::KeyDown(VK_ESCAPE);
  THeadless::Delay(2);
  THeadless::MouseMove(O.X + 20, O.Y + 150);  // after the loop: no longer moves the bar
  THeadless::Delay(2);
  THeadless::KeyUp(VK_ESCAPE);
  THeadless::MouseUp();
  THeadless::RunFor(50);
  EXPECT_EQ(Bar->DockingStyle(), dsNone);
  EXPECT_FALSE(Manager->Bars()->Dragging());
  EXPECT_EQ(GetCapture(), nullptr);
  TRect R = ScreenRect(Bar->BarControl());
  // O.X + 100 lies between the Esc point (O.X + 200) and the later move (O.X + 20).
  EXPECT_GT(R.Left, O.X + 100);  // it stayed near the point of the Esc
}

TEST_F(ToolbarTest, ABarThatMayNotDockAnywhereCannotBeDragged) {
  TzvBar* Bar = NewBar("Standard", dsTop, 3);
  // Forbidding every style, floating (dsNone) included, leaves no target, so the drag never starts
  // and the bar keeps its docked rectangle.
  Bar->SetNotDocking({dsNone, dsLeft, dsTop, dsRight, dsBottom});
  TRect Before = ScreenRect(Bar->BarControl());
  TPoint Grip = GripPoint(Bar);
  Drag(Grip, {{Grip.X + 100, Grip.Y + 150}});
  EXPECT_EQ(Bar->DockingStyle(), dsTop);
  EXPECT_EQ(ScreenRect(Bar->BarControl()), Before);
  // Left only forbidden: over the left dock it stays floating.
  Bar->SetNotDocking({dsLeft});
  TPoint O = Form->ClientToScreen({0, 0});
  // With left forbidden, resting over the left edge never docks, so the bar stays floating from
  // the first waypoint.
  Drag(GripPoint(Bar), {{O.X + 200, O.Y + 150}, {O.X + 2, O.Y + 150}}, 30);
  EXPECT_EQ(Bar->DockingStyle(), dsNone);
}

TEST_F(ToolbarTest, AFormDefinitionBringsBackDockedBarsDockHeightsAndDockColour) {
  TzvBar* Top = NewBar("Standard", dsTop, 3);
  TzvBar* Left = NewBar("Side", dsLeft, 2);
  Top->BarControl()->Owner();
  Manager->SetDockColor(clBlue);
  std::string Text = WriteComponent(Form);
  int TopHeight = Dock(dsTop)->Height(), LeftWidth = Dock(dsLeft)->Width();
  // The stream writes the left dock's width first and the top dock's height third, with zeros for
  // the two empty docks.
  EXPECT_NE(Text.find("DockControlHeights = (\n      " + std::to_string(LeftWidth) + "\n      0\n      " +
                      std::to_string(TopHeight) + "\n      0)"),
            std::string::npos)
      << Text;
  EXPECT_NE(Text.find("DockColor = clBlue"), std::string::npos);
  (void)Left;

  // Shown and processed so that the read bars create their controls before they are checked.
  auto* Read = static_cast<TForm*>(ReadComponent(Text, New<TForm>(Application, 0)));
  Read->Show();
  THeadless::ProcessMessages();
  TzvBarManager* M = GetBarManagerByForm(Read);
  ASSERT_NE(M, nullptr);
  ASSERT_EQ(M->Bars()->Count(), 2);
  TzvBar* RTop = M->Bars()->Items(0);
  EXPECT_EQ(RTop->Name(), "Standard");
  // A bar read from a form definition is marked FromResource.
  EXPECT_TRUE(RTop->FromResource());
  EXPECT_EQ(RTop->DockingStyle(), dsTop);
  ASSERT_NE(RTop->BarControl(), nullptr);
  EXPECT_EQ(RTop->ItemLinks()->Count(), 3);
  EXPECT_EQ(M->Bars()->DockControls(dsTop)->Height(), TopHeight);
  EXPECT_EQ(M->Bars()->DockControls(dsLeft)->Width(), LeftWidth);
  EXPECT_EQ(M->DockColor(), clBlue);
  // The explicit dock colour is read back with AutoDockColor off.
  EXPECT_FALSE(M->AutoDockColor());
  // The dock shows its colour where no bar covers it.
  auto Shot = THeadless::Screenshot();
  TzvDockControl* D = M->Bars()->DockControls(dsTop);
  TPoint P = D->ClientToScreen({D->ClientWidth() - 2, 2});
  EXPECT_EQ(Shot->PixelColor(P.X, P.Y), ColorToRGB(clBlue));
  Read->Free();
}

TEST_F(ToolbarTest, HidingTheOnlyCategoryOfABarsItemsHidesTheBarAndShowingItShowsItAgain) {
  Manager->SetAutoHideEmptyBars(true);
  TzvBar* Bar = NewBar("Standard", dsTop, 3);
  TzvBar* Empty = NewBar("Empty", dsTop, 0);
  // With AutoHideEmptyBars on, a bar all of whose items become invisible is hidden and flagged
  // HiddenWhenEmpty. A bar with no links is left alone.
  Manager->SetCategoryItemsVisible(0, ivNever);
  EXPECT_FALSE(Bar->Visible());
  EXPECT_TRUE(Bar->HiddenWhenEmpty());
  EXPECT_TRUE(Empty->Visible());  // it was empty before
  EXPECT_FALSE(Empty->HiddenWhenEmpty());
  // Showing the category again clears the flag and rebuilds the bar's control at its old docking
  // style.
  Manager->SetCategoryItemsVisible(0, ivAlways);
  EXPECT_TRUE(Bar->Visible());
  EXPECT_FALSE(Bar->HiddenWhenEmpty());
  ASSERT_NE(Bar->BarControl(), nullptr);
  EXPECT_EQ(Bar->DockingStyle(), dsTop);
}

TEST_F(ToolbarTest, AFloatingBarShownWhileItsFormIsInactiveGetsAHiddenWindow) {
  TForm* Other = NewForm();
  Other->SetBounds(700, 100, 200, 200);
  Other->Show();
  THeadless::ProcessMessages();
  // Precondition: the other form, not the bar's form, must be active.
  ASSERT_NE(GetActiveWindow(), Form->Handle());
  TzvBar* Bar = NewBar("Float", dsNone, 3);
  ASSERT_NE(Bar->BarControl(), nullptr);
  // The floating bar gets a window handle, but the window stays hidden while its form is inactive.
  EXPECT_TRUE(Bar->BarControl()->HandleAllocated());
  EXPECT_FALSE(IsWindowVisible(Bar->BarControl()->Handle()));
  // With its form active it shows at once.
  Bar->SetVisible(false);
  SetActiveWindow(Form->Handle());
  Bar->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(Bar->BarControl()->Handle()));
}

TEST_F(ToolbarTest, DockingByDraggingTellsTheManagerOfEveryNewStyleOnce) {
  TzvBar* Bar = NewBar("Standard", dsTop, 4);
  std::vector<TzvBarDockingStyle> Told;
  // Records the style at each notification, so a repeat or a missed change shows in Told.
  Manager->OnBarDockingStyleChange = [&](TObject*, TzvBar* ABar) {
    EXPECT_EQ(ABar, Bar);
    Told.push_back(ABar->DockingStyle());
  };
  TPoint O = Form->ClientToScreen({0, 0});
  // Off the top dock into the middle: floating at once.
  TPoint Grip = GripPoint(Bar);
  Drag(Grip, {{Grip.X + 40, Grip.Y + 60}, {O.X + 250, O.Y + 200}});
  ASSERT_EQ(Bar->DockingStyle(), dsNone);
  // The floating bar rests over the left dock until it docks there.
  Drag(GripPoint(Bar), {{O.X + 2, O.Y + 150}, {O.X + 3, O.Y + 150}}, 40);
  ASSERT_EQ(Bar->DockingStyle(), dsLeft);
  // From the left dock straight onto the bottom one.
  TRect Client = Form->ClientRect();
  // A bar dragged straight from one dock to another reports only the new dock, with no dsNone
  // between them.
  Drag(GripPoint(Bar), {{O.X + 200, O.Y + Client.Bottom - 3}});
  ASSERT_EQ(Bar->DockingStyle(), dsBottom);
  EXPECT_EQ(Told, (std::vector<TzvBarDockingStyle>{dsNone, dsLeft, dsBottom}));
  // A layout being read changes the style silently.
  Told.clear();
  // While the layout-reading flag is set, a style change sends no OnBarDockingStyleChange.
  Manager->Bars()->SetReadingLayout(true);
  Bar->SetDockingStyle(dsRight);
  Manager->Bars()->SetReadingLayout(false);
  EXPECT_EQ(Bar->DockingStyle(), dsRight);
  EXPECT_TRUE(Told.empty());
}
