// The toolbar window: its frame per style, floating sizing in whole rows, docking by double click, the
// close button, the chevron with its hidden-links mark, and what the screen shows.

#include "ToolbarFixture.h"

TEST_F(ToolbarTest, NonClientSizesMatchTheManagersFramesForEverySide) {
  TzvBar* Bar = NewBar("Standard", dsTop, 3);
  for (TzvBarDockingStyle S : {dsTop, dsLeft, dsBottom, dsRight, dsNone}) {
    Bar->SetDockingStyle(S);
    THeadless::ProcessMessages();
    TzvBarControl* C = Bar->BarControl();
    ASSERT_NE(C, nullptr);
    TRect W = ScreenRect(C);
    TRect R = C->ClientRect();
    EXPECT_EQ(W.Width() - R.Width(), Manager->GetBarNonClientWidth(S)) << int(S);
    EXPECT_EQ(W.Height() - R.Height(), Manager->GetBarNonClientHeight(S)) << int(S);
  }
}

TEST_F(ToolbarTest, ShrinkingAFloatingBarWrapsWholeGroupsIntoWholeRows) {
  // Three groups of three buttons.
  TzvBar* Bar = NewBar("Float", dsNone, 9, 3);
  TzvBarControl* C = Bar->BarControl();
  int Button = C->ItemLinks()->Items(0)->Control()->GetWidth();
  int Row = C->ItemLinks()->Items(0)->Control()->GetHeight();
  int NW = Manager->GetBarNonClientWidth(dsNone), NH = Manager->GetBarNonClientHeight(dsNone);
  TSize Full = C->GetFloatingSizeForWidth(10000);
  EXPECT_EQ(Full.cy, Row);
  // Narrower than the whole line: the last group moves down whole.
  TSize Two = C->GetFloatingSizeForWidth(Full.cx - 1);
  EXPECT_EQ(Two.cx, 6 * Button + 6);
  EXPECT_EQ(Two.cy, 2 * Row + 6);
  EXPECT_TRUE(C->ItemLinks()->Items(6)->Control()->LineBreak());
  EXPECT_FALSE(C->ItemLinks()->Items(3)->Control()->LineBreak());
  // Sizing by the right edge through the size loop gives whole rows, never a part of one.
  TRect W = ScreenRect(C);
  TPoint Edge{W.Right - 1, (W.Top + W.Bottom) / 2};
  Drag(Edge, {{Edge.X - 40, Edge.Y}, {Edge.X - 3 * Button - 2, Edge.Y + 3}});
  TRect After = ScreenRect(C);
  EXPECT_EQ(After.Width() - NW, Two.cx);
  EXPECT_EQ(After.Height() - NH, Two.cy);
  EXPECT_EQ((After.Height() - NH - 6) % Row, 0);
  // Sizing by the bottom edge asks for a height.
  TSize Tall = C->GetFloatingSizeForHeight(3 * Row + 12);
  EXPECT_EQ(Tall.cy, 3 * Row + 12);
  EXPECT_EQ(Tall.cx, 3 * Button);
}

TEST_F(ToolbarTest, TheCaptionOfAFloatingBarIsNeverSizedAboveMinus15) {
  TzvBar* Bar = NewBar("Float", dsNone, 4);
  TzvBarControl* C = Bar->BarControl();
  TRect R = ScreenRect(C);
  OffsetRect(&R, 0, -R.Top - 40);
  TMessage M{WM_SIZING, WMSZ_TOP, reinterpret_cast<LPARAM>(&R), 0};
  C->Perform(M.Msg, M.WParam, M.LParam);
  EXPECT_EQ(R.Top, -15);
}

TEST_F(ToolbarTest, DoubleClickOnTheCaptionDocksANeverDockedBarOnItsOwnRowAndFloatsItBack) {
  TzvBar* Other = NewBar("Other", dsTop, 2);
  TzvBar* Bar = NewBar("Float", dsNone, 3);
  Bar->SetFloatLeft(300);
  Bar->SetFloatTop(300);
  TPoint Caption = GripPoint(Bar);
  THeadless::DoubleClick(Caption.X, Caption.Y);
  THeadless::RunFor(50);
  EXPECT_EQ(Bar->DockingStyle(), dsTop);
  TzvDockControl* D = Dock(dsTop);
  ASSERT_EQ(D->RowCount(), 2);
  EXPECT_EQ(D->RowIndexOf(Bar->BarControl()), 1);
  EXPECT_EQ(D->RowIndexOf(Other->BarControl()), 0);
  // And back to its floating place.
  TPoint Grip = GripPoint(Bar);
  THeadless::DoubleClick(Grip.X, Grip.Y);
  THeadless::RunFor(50);
  EXPECT_EQ(Bar->DockingStyle(), dsNone);
  EXPECT_EQ(D->RowCount(), 1);
}

TEST_F(ToolbarTest, TheCloseButtonClosesOnlyWhenReleasedOnIt) {
  TzvBar* Bar = NewBar("Float", dsNone, 3);
  int Closed = 0;
  Manager->OnBarClose = [&](TObject*, TzvBar* B) { Closed += B == Bar; };
  TRect W = ScreenRect(Bar->BarControl());
  int FX = GetSystemMetrics(SM_CXSIZEFRAME), FY = GetSystemMetrics(SM_CYSIZEFRAME);
  TPoint Close{W.Right - FX - GetSystemMetrics(SM_CXSMSIZE) / 2, W.Top + FY + GetSystemMetrics(SM_CYSMCAPTION) / 2};
  // Pressed, slid off and released outside: nothing.
  Drag(Close, {{Close.X - 60, Close.Y + 40}});
  EXPECT_TRUE(Bar->Visible());
  EXPECT_EQ(Closed, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  // Released on it: hidden, the event once.
  Drag(Close, {{Close.X - 60, Close.Y}, Close});
  EXPECT_FALSE(Bar->Visible());
  EXPECT_EQ(Bar->BarControl(), nullptr);
  EXPECT_EQ(Closed, 1);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ToolbarTest, AShortEnhancedBarShowsTheChevronWithTheHiddenLinksMark) {
  TzvBar* Bar = NewBar("Long", dsTop, 30);
  TzvBarControl* C = Bar->BarControl();
  ASSERT_TRUE(C->Truncated());  // thirty buttons do not fit 600 pixels
  THeadless::ProcessMessages();
  // Trailing links have no room; the ones shown end before the chevron.
  TRect Chevron = C->ChevronRect();
  int Shown = 0;
  for (int I = 0; I < C->ItemLinks()->ShownCount(); ++I) {
    TRect R = C->ItemLinks()->ShownItems(I)->ItemRect();
    if (R.Right > R.Left) {
      ++Shown;
      EXPECT_LE(R.Right, Chevron.Left);
    }
  }
  EXPECT_GT(Shown, 0);
  EXPECT_LT(Shown, 30);
  // The mark: dark strokes in the chevron's upper part, on the composed screen.
  auto Shot = THeadless::Screenshot();
  TPoint O = C->ClientToScreen({Chevron.Left, Chevron.Top});
  int Dark = 0;
  for (int Y = 4; Y < 9; ++Y)
    for (int X = 1; X < 10; ++X)
      if (Shot->PixelColor(O.X + X, O.Y + Y) == ColorToRGB(clBtnText)) ++Dark;
  EXPECT_GE(Dark, 8);
  // A bar that fits has no mark.
  Form->SetClientWidth(2000);
  THeadless::ProcessMessages();
  EXPECT_FALSE(C->Truncated());
}

TEST_F(ToolbarTest, TheComposedScreenShowsTheGripAndTheFloatingCaption) {
  TzvBar* Docked = NewBar("Docked", dsTop, 3);
  TzvBar* Floating = NewBar("Floating", dsBottom, 3);
  Floating->SetFloatLeft(200);
  Floating->SetFloatTop(250);
  Floating->SetDockingStyle(dsNone);
  THeadless::ProcessMessages();
  auto Shot = THeadless::Screenshot();
  // The grip: a raised bar, its highlight on the left, inside the 2-pixel border of the docked bar.
  TRect D = ScreenRect(Docked->BarControl());
  int GX = D.Left + 2 + Manager->GripOffset();
  EXPECT_EQ(Shot->PixelColor(GX, (D.Top + D.Bottom) / 2), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(Shot->PixelColor(GX + 2, (D.Top + D.Bottom) / 2), ColorToRGB(clBtnShadow));
  // The floating caption is in the active caption colour.
  TRect F = ScreenRect(Floating->BarControl());
  EXPECT_EQ(F.Left, 200);
  EXPECT_EQ(F.Top, 250);
  EXPECT_EQ(Shot->PixelColor(F.Left + F.Width() / 2, F.Top + GetSystemMetrics(SM_CYSIZEFRAME) + 1),
            ColorToRGB(clActiveCaption));
}

TEST_F(ToolbarTest, KeyboardMenuModeWalksTheTitlesOpensAMenuAndGivesTheFocusBack) {
  auto* Edit = New<TEdit>(Form);
  Edit->SetParent(Client);
  Edit->SetBounds(10, 10, 100, 21);
  TzvBar* Menu = Manager->Bars()->Add();
  Menu->SetCaption("Main Menu");
  std::vector<TzvBarSubItem*> Titles;
  for (const char* Caption : {"&File", "&Edit", "&View"}) {
    auto* Sub = New<TzvBarSubItem>(Form);
    Sub->SetCategory(0);
    Sub->SetCaption(Caption);
    Sub->ItemLinks()->Add()->SetItem(NewButton(Manager, std::string("First of ") + Caption));
    Sub->ItemLinks()->Add()->SetItem(NewButton(Manager, std::string("Second of ") + Caption));
    Menu->ItemLinks()->Add()->SetItem(Sub);
    Titles.push_back(Sub);
  }
  Menu->SetIsMainMenu(true);
  Menu->SetDockingStyle(dsTop);
  Menu->SetVisible(true);
  Edit->SetFocus();
  THeadless::ProcessMessages();
  TzvBarControl* Bar = Menu->BarControl();
  auto Selected = [&] { return Bar->SelectedControl() ? Bar->SelectedControl()->Item() : nullptr; };

  THeadless::KeyPress(VK_MENU);  // Alt alone
  THeadless::ProcessMessages();
  EXPECT_TRUE(Manager->IsInMenuMode());
  EXPECT_EQ(Selected(), Titles[0]);
  THeadless::KeyPress(VK_RIGHT);
  THeadless::ProcessMessages();
  EXPECT_EQ(Selected(), Titles[1]);
  THeadless::KeyPress(VK_LEFT);
  THeadless::KeyPress(VK_LEFT);  // wraps to the last title
  THeadless::ProcessMessages();
  EXPECT_EQ(Selected(), Titles[2]);
  // Down opens the title's menu with its first entry selected.
  THeadless::KeyPress(VK_DOWN);
  THeadless::ProcessMessages();
  auto* Open = dynamic_cast<TzvBarSubMenuControl*>(Titles[2]->ItemLinks()->BarControl());
  ASSERT_NE(Open, nullptr);
  ASSERT_NE(Open->SelectedControl(), nullptr);
  EXPECT_EQ(Open->SelectedControl()->ItemLink(), Titles[2]->ItemLinks()->Items(0));
  // Esc closes the menu, a second Esc leaves menu mode and the edit has the focus again.
  THeadless::KeyPress(VK_ESCAPE);
  THeadless::ProcessMessages();
  EXPECT_EQ(Titles[2]->ItemLinks()->BarControl(), nullptr);
  EXPECT_TRUE(Manager->IsInMenuMode());
  THeadless::KeyPress(VK_ESCAPE);
  THeadless::ProcessMessages();
  EXPECT_FALSE(Manager->IsInMenuMode());
  EXPECT_EQ(ActiveBarControl(), nullptr);
  EXPECT_EQ(GetFocus(), Edit->Handle());
}

TEST_F(ToolbarTest, LiveMovingKeepsAnEditsTextAndLeavesNoWindowBehind) {
  TzvBar* Bar = NewBar("Standard", dsTop, 2);
  auto* Edit = New<TzvBarEdit>(Form);
  Edit->SetCategory(0);
  Edit->SetCaption("Find");
  Edit->SetText("hello");
  Bar->ItemLinks()->Add()->SetItem(Edit);
  THeadless::ProcessMessages();
  auto EditControl = [&] { return dynamic_cast<TzvBarWinControl*>(Bar->ItemLinks()->Items(2)->Control()); };
  auto ChildWindows = [&] {
    int N = 0;
    for (HWND W = GetWindow(Bar->BarControl()->Handle(), GW_CHILD); W; W = GetWindow(W, GW_HWNDNEXT)) ++N;
    return N;
  };
  ASSERT_NE(EditControl(), nullptr);
  ASSERT_NE(EditControl()->EditWindow(), nullptr);
  EXPECT_EQ(ChildWindows(), 1);
  TPoint O = Form->ClientToScreen({0, 0});
  Drag(GripPoint(Bar), {{O.X + 200, O.Y + 150}, {O.X + 220, O.Y + 160}}, 3);
  EXPECT_EQ(Bar->DockingStyle(), dsNone);
  ASSERT_NE(EditControl(), nullptr);
  HWND W = EditControl()->EditWindow();
  ASSERT_NE(W, nullptr);
  char Text[32] = {};
  GetWindowText(W, Text, sizeof(Text));
  EXPECT_STREQ(Text, "hello");
  EXPECT_EQ(Edit->Text(), "hello");
  EXPECT_EQ(ChildWindows(), 1);
}

TEST_F(ToolbarTest, TheLoneCloseButtonOfTheMainMenuBarFiresOnlyWhenReleasedOnIt) {
  TzvBar* Menu = NewBar("MainMenu", dsTop, 3);
  Menu->SetIsMainMenu(true);
  int Clicks = 0;
  Manager->OnCloseButtonClick = [&](TObject*) { ++Clicks; };
  for (bool Flat : {false, true}) {
    SCOPED_TRACE(Flat);
    Manager->SetFlatCloseButton(Flat);
    Manager->SetShowCloseButton(true);
    Menu->BarControl()->Rebuild();
    THeadless::ProcessMessages();
    TzvBarControl* C = Menu->BarControl();
    TRect R = C->LoneCloseButtonRect();
    ASSERT_FALSE(IsRectEmpty(&R));
    TRect Client = C->ClientRect();
    EXPECT_EQ(R.Right, Client.Right);  // at the very right, past every link
    for (int I = 0; I < 3; ++I) EXPECT_LE(C->ItemLinks()->Items(I)->ItemRect().Right, R.Left);
    TPoint O = C->ClientToScreen({R.Left, R.Top});
    TPoint Mid{O.X + R.Width() / 2, O.Y + R.Height() / 2};
    auto Glyph = [&] {
      auto Shot = THeadless::Screenshot();
      int Dark = 0;
      for (int Y = 2; Y < R.Height() - 2; ++Y)
        for (int X = 2; X < R.Width() - 2; ++X) Dark += Shot->PixelColor(O.X + X, O.Y + Y) == ColorToRGB(clBtnText);
      return std::pair{Dark, Shot->PixelColor(O.X, O.Y)};
    };
    auto [Dark, Corner] = Glyph();
    EXPECT_GE(Dark, 6) << "the close glyph shows";
    // Held: drawn pushed; slid off: raised again; released outside: nothing.
    THeadless::MouseMove(Mid.X, Mid.Y);
    THeadless::MouseDown();
    THeadless::ProcessMessages();
    EXPECT_EQ(GetCapture(), C->Handle());
    EXPECT_NE(Glyph().second, Corner);
    THeadless::MouseMove(Mid.X - 80, Mid.Y + 60);
    THeadless::ProcessMessages();
    EXPECT_EQ(Glyph().second, Corner);
    THeadless::MouseUp();
    THeadless::ProcessMessages();
    EXPECT_EQ(Clicks, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // Released on it: the event once, the bar stays.
    Drag(Mid, {{Mid.X - 80, Mid.Y}, Mid});
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Menu->Visible());
    EXPECT_EQ(Glyph().second, Corner);
    EXPECT_EQ(Menu->DockingStyle(), dsTop) << "a press on the button never starts a move";
    Clicks = 0;
  }
  // Not on a toolbar that is not the main menu bar.
  TzvBar* Other = NewBar("Other", dsTop, 2);
  TRect None = Other->BarControl()->LoneCloseButtonRect();
  EXPECT_TRUE(IsRectEmpty(&None));
}

TEST_F(ToolbarTest, DraggingAnEditsEdgeWhileDesigningSetsItsWidthWithinLimits) {
  Form->Free();
  THeadless::ProcessMessages();
  Form = NewForm();
  Form->SetDesigning(true);
  Form->SetBounds(100, 100, 900, 300);
  Form->Show();
  Manager = NewManager(Form);
  Client = New<TPanel>(Form);
  Client->SetParent(Form);
  Client->SetAlign(alClient);
  THeadless::ProcessMessages();
  ASSERT_TRUE(Manager->IsCustomizing());
  TzvBar* Bar = Manager->Bars()->Add();
  Bar->SetCaption("Standard");
  Bar->ItemLinks()->Add()->SetItem(NewButton(Manager, "Go"));
  auto* Edit = New<TzvBarEdit>(Form);
  Edit->SetCategory(0);
  Edit->SetWidth(100);
  Bar->ItemLinks()->Add()->SetItem(Edit);
  Bar->SetDockingStyle(dsTop);
  Bar->SetVisible(true);
  THeadless::ProcessMessages();
  TzvBarControl* C = Bar->BarControl();
  TzvBarItemLink* L = Bar->ItemLinks()->Items(1);
  auto EditRect = [&] {
    TRect R = L->ItemRect();
    TPoint O = C->ClientToScreen({0, 0});
    OffsetRect(&R, O.X, O.Y);
    return R;
  };
  TRect R = EditRect();
  ASSERT_EQ(R.Width(), 100);
  // A press selects the edit; its right edge then takes the sizing cursor.
  TPoint Middle{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  THeadless::Click(Middle.X, Middle.Y);
  THeadless::ProcessMessages();
  ASSERT_EQ(Manager->SelectedControl(), L->Control());
  auto Before = THeadless::Screenshot();
  struct Case {
    int Dx;        // cursor's distance from the control's left edge at the release
    int Expected;  // the stored width
  };
  for (Case K : {Case{160, 160}, Case{5, 20}, Case{900, 600}}) {
    SCOPED_TRACE(K.Dx);
    R = EditRect();
    TPoint Edge{R.Right - 3, Middle.Y};
    THeadless::MouseMove(Edge.X, Edge.Y);
    THeadless::ProcessMessages();
    EXPECT_TRUE(C->EditSizing());
    EXPECT_EQ(GetCursor(), GetCursorHandle(crzvBarEditSizing));
    THeadless::MouseDown();
    THeadless::ProcessMessages();
    auto Unframed = THeadless::Screenshot();
    // A first frame 40 pixels wider, then the one asked for: the first leaves no trace.
    THeadless::MouseMove(R.Left + K.Dx + 40, Edge.Y + 4);
    THeadless::ProcessMessages();
    int First = C->EditSizingWidth();
    THeadless::MouseMove(R.Left + K.Dx, Edge.Y + 4);
    THeadless::ProcessMessages();
    EXPECT_EQ(C->EditSizingWidth(), K.Expected);
    if (First != K.Expected) {
      auto Shot = THeadless::Screenshot();
      int X = R.Left + First - 1, Y = R.Top + 5;
      EXPECT_EQ(Shot->PixelColor(X, Y), Unframed->PixelColor(X, Y));
    }
    // The frame: the screen's pixels inverted along the new right edge.
    if (K.Expected < 600) {
      auto Shot = THeadless::Screenshot();
      int X = R.Left + K.Expected - 1, Y = R.Top + 5;
      EXPECT_EQ(Shot->PixelColor(X, Y), Before->PixelColor(X, Y) ^ 0xFFFFFF);
    }
    THeadless::MouseUp();
    THeadless::ProcessMessages();
    EXPECT_EQ(L->UserWidth(), K.Expected);
    EXPECT_EQ(EditRect().Width(), K.Expected);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(C->EditSizingWidth(), 0);
  }
  // Once the frame is gone the screen is as before outside the bar, whose edit is now 600 wide.
  auto After = THeadless::Screenshot();
  TRect Far = ScreenRect(Client);
  for (int Y = Far.Top + 2; Y < Far.Bottom; Y += 17)
    for (int X = Far.Left; X < Far.Right; X += 13) ASSERT_EQ(After->PixelColor(X, Y), Before->PixelColor(X, Y));
}

TEST_F(ToolbarTest, ALiveMoveRunsOnTwoKeptWindowsAndFreesTheOneLeftUnused) {
  TzvBar* Bar = NewBar("Standard", dsTop, 2);
  HWND Docked = Bar->BarControl()->Handle();
  HWND InUse = nullptr, KeptDocked = nullptr, KeptFloating = nullptr;
  bool DockedParked = false;
  After(15, [&] {
    TzvBarControl* C = Bar->BarControl();
    InUse = C->Handle();
    KeptDocked = C->DockedHandle();
    KeptFloating = C->FloatingHandle();
    DockedParked = IsWindow(Docked) && !IsWindowVisible(Docked);
  });
  TPoint O = Form->ClientToScreen({0, 0});
  Drag(GripPoint(Bar), {{O.X + 200, O.Y + 150}, {O.X + 220, O.Y + 160}}, 10);
  ASSERT_EQ(Bar->DockingStyle(), dsNone);
  // Mid-move the bar floats on the second window while the docked one waits, parked and hidden.
  EXPECT_EQ(KeptDocked, Docked);
  EXPECT_NE(KeptFloating, nullptr);
  EXPECT_EQ(InUse, KeptFloating);
  EXPECT_TRUE(DockedParked);
  // Once the move ends the floating window stays and the docked one is gone.
  EXPECT_EQ(Bar->BarControl()->Handle(), KeptFloating);
  EXPECT_FALSE(IsWindow(Docked));
  EXPECT_EQ(Bar->BarControl()->DockedHandle(), nullptr);
  EXPECT_EQ(Bar->BarControl()->FloatingHandle(), nullptr);

  // Back onto the dock: the docked window made for the move is the one that stays, in the top dock.
  HWND Floating = KeptFloating;
  HWND DockedMade = nullptr;
  After(5, [&] { DockedMade = Bar->BarControl()->DockedHandle(); });
  TPoint Caption = GripPoint(Bar);
  TPoint OverDock{O.X + 100, O.Y + 3};
  THeadless::MouseMove(Caption.X, Caption.Y);
  THeadless::MouseDown();
  THeadless::Delay(10);
  THeadless::MouseMove(OverDock.X, OverDock.Y);
  THeadless::Delay(10);
  THeadless::MouseMove(OverDock.X + 1, OverDock.Y);
  THeadless::Delay(60);
  THeadless::MouseUp();
  THeadless::RunFor(200);
  ASSERT_EQ(Bar->DockingStyle(), dsTop);
  EXPECT_NE(DockedMade, nullptr);
  EXPECT_EQ(Bar->BarControl()->Handle(), DockedMade);
  EXPECT_EQ(GetParent(DockedMade), Dock(dsTop)->Handle());
  EXPECT_FALSE(IsWindow(Floating));
}

TEST_F(ToolbarTest, APressedButtonFollowsThePointerAndClicksOnlyWhenReleasedOnIt) {
  TzvBar* Bar = NewBar("Standard", dsTop, 3);
  int Clicks = 0;
  Bar->ItemLinks()->Items(1)->Item()->OnClick = [&](TObject*) { ++Clicks; };
  TzvBarControl* C = Bar->BarControl();
  auto Centre = [&](int I) {
    TRect R = Bar->ItemLinks()->Items(I)->ItemRect();
    return C->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  };
  struct Case {
    const char* Name;
    std::vector<TPoint> Slide;
    int Clicks;
  };
  TPoint Off = Centre(2);
  Off.Y += 80;
  const Case Cases[] = {
      {"released on it", {}, 1},
      {"slid off and back", {Off, Centre(1)}, 1},
      {"released off the bar", {Off}, 0},
      {"released on the next button", {Centre(2)}, 0},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    Clicks = 0;
    THeadless::RunFor(GetDoubleClickTime() + 10);  // no press pairs with the last one
    THeadless::MouseMove(Centre(1).X, Centre(1).Y);
    THeadless::MouseDown();
    THeadless::ProcessMessages();
    EXPECT_EQ(GetCapture(), C->Handle());
    for (TPoint P : K.Slide) {
      THeadless::MouseMove(P.X, P.Y);
      THeadless::ProcessMessages();
      EXPECT_EQ(C->PressedUnderCursor(), P.X == Centre(1).X && P.Y == Centre(1).Y);
    }
    THeadless::MouseUp();
    THeadless::ProcessMessages();
    EXPECT_EQ(Clicks, K.Clicks);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(ActiveBarControl(), nullptr);
  }
}

TEST_F(ToolbarTest, ADropDownButtonsPressThatClosesItsMenuDoesNotOpenItAgain) {
  TzvBar* Bar = NewBar("Standard", dsTop, 1);
  TzvBar* Other = NewBar("Other", dsTop, 2);
  auto* Menu = New<TzvBarPopupMenu>(Form);
  Menu->SetBarManager(Manager);
  Menu->ItemLinks()->Add()->SetItem(NewButton(Manager, "First"));
  auto* Button = dynamic_cast<TzvBarButton*>(Bar->ItemLinks()->Items(0)->Item());
  Button->SetButtonStyle(bsDropDown);
  Button->SetDropDownMenu(Menu);
  THeadless::ProcessMessages();
  TzvBarControl* C = Bar->BarControl();
  TRect R = Bar->ItemLinks()->Items(0)->ItemRect();
  TPoint Arrow = C->ClientToScreen({R.Right - 3, (R.Top + R.Bottom) / 2});
  auto MenuOpen = [&] { return Menu->ItemLinks()->BarControl() != nullptr; };
  THeadless::Click(Arrow.X, Arrow.Y);
  THeadless::ProcessMessages();
  ASSERT_TRUE(MenuOpen());
  // While the menu is open another toolbar takes no part: its buttons do not light up.
  TzvBarControl* O = Other->BarControl();
  TRect OR = Other->ItemLinks()->Items(1)->ItemRect();
  TPoint OtherButton = O->ClientToScreen({(OR.Left + OR.Right) / 2, (OR.Top + OR.Bottom) / 2});
  THeadless::MouseMove(OtherButton.X, OtherButton.Y);
  THeadless::ProcessMessages();
  EXPECT_EQ(O->SelectedControl(), nullptr);
  EXPECT_TRUE(MenuOpen());
  // A second press on the arrow closes the menu, and its release opens nothing.
  THeadless::RunFor(GetDoubleClickTime() + 10);
  THeadless::Click(Arrow.X, Arrow.Y);
  THeadless::ProcessMessages();
  EXPECT_FALSE(MenuOpen());
  EXPECT_FALSE(C->SkipNextClick());
  EXPECT_EQ(ActiveBarControl(), nullptr);
  // The next press opens it again.
  THeadless::RunFor(GetDoubleClickTime() + 10);
  THeadless::Click(Arrow.X, Arrow.Y);
  THeadless::ProcessMessages();
  EXPECT_TRUE(MenuOpen());
  THeadless::KeyPress(VK_ESCAPE);
  THeadless::ProcessMessages();
}

TEST_F(ToolbarTest, ALeftDockedBarTurnsItsCaptionsDownTheDockUnlessTold) {
  for (bool Rotate : {true, false}) {
    SCOPED_TRACE(Rotate);
    TzvBar* Bar = Manager->Bars()->Add();
    Bar->SetCaption(Rotate ? "Turned" : "Upright");
    Bar->SetRotateWhenVertical(Rotate);
    for (const char* Caption : {"Line", "Arrow", "Rectangle"}) {
      TzvBarButton* B = NewButton(Manager, Caption);
      B->SetPaintStyle(psCaption);
      Bar->ItemLinks()->Add()->SetItem(B);
    }
    Bar->SetDockingStyle(dsLeft);
    Bar->SetVisible(true);
    THeadless::ProcessMessages();
    TzvBarControl* C = Bar->BarControl();
    EXPECT_EQ(IsRotatedBar(C), Rotate);
    TRect R = Bar->ItemLinks()->Items(2)->ItemRect();
    // Turned, the long caption runs down the dock; upright, the buttons keep their width.
    if (Rotate)
      EXPECT_GT(R.Height(), R.Width());
    else
      EXPECT_GT(R.Width(), R.Height());
    LOGFONT LF{};
    GetObject(C->Canvas()->Font()->Handle(), sizeof(LF), &LF);
    EXPECT_EQ(LF.lfEscapement, Rotate ? -900 : 0);
    Bar->SetVisible(false);
  }
}

TEST_F(ToolbarTest, AFloatingBarKeepsTheSizeTheUserGaveItWhenDockedAndFloatedAgain) {
  TPoint O = Form->ClientToScreen({0, 0});
  const auto DoubleClickGrip = [this](TzvBar* Bar) {
    TPoint P = GripPoint(Bar);
    THeadless::DoubleClick(P.X, P.Y);
    THeadless::RunFor(50);
  };
  struct Sizing {
    const char* Name;
    const char* Caption;
    bool ByHeight;
  };
  for (Sizing Z : {Sizing{"narrowed by the right edge", "Narrowed", false},
                   Sizing{"made taller by the bottom edge", "Taller", true}}) {
    SCOPED_TRACE(Z.Name);
    // Three groups of three buttons, sized by the user.
    TzvBar* Bar = NewBar(Z.Caption, dsNone, 9, 3);
    Bar->BarControl()->SetBounds(300, 200, Bar->BarControl()->Width(), Bar->BarControl()->Height());
    const int Button = Bar->ItemLinks()->Items(0)->Control()->GetWidth();
    const TRect W = ScreenRect(Bar->BarControl());
    if (Z.ByHeight) {
      TPoint Edge{(W.Left + W.Right) / 2, W.Bottom - 1};
      Drag(Edge, {{Edge.X, Edge.Y + 20}, {Edge.X, Edge.Y + 100}});
    } else {
      TPoint Edge{W.Right - 1, (W.Top + W.Bottom) / 2};
      Drag(Edge, {{Edge.X - 40, Edge.Y}, {Edge.X - 3 * Button - 2, Edge.Y + 3}});
    }
    const TRect Sized = ScreenRect(Bar->BarControl());
    ASSERT_GT(Sized.Height(), W.Height());
    struct Step {
      const char* Name;
      std::function<void()> Do;
      TzvBarDockingStyle Then;
    };
    const Step Steps[] = {
        {"dragged onto the top dock",
         [&] { Drag(GripPoint(Bar), {{O.X + 100, O.Y + 2}, {O.X + 101, O.Y + 2}}, 40); }, dsTop},
        {"dragged off it again", [&] { Drag(GripPoint(Bar), {{O.X + 200, O.Y + 150}, {O.X + 250, O.Y + 200}}); },
         dsNone},
        {"docked by a double click on the caption", [&] { DoubleClickGrip(Bar); }, dsTop},
        {"floated by a double click on the grip", [&] { DoubleClickGrip(Bar); }, dsNone},
    };
    for (const Step& S : Steps) {
      SCOPED_TRACE(S.Name);
      S.Do();
      ASSERT_EQ(Bar->DockingStyle(), S.Then);
      if (S.Then != dsNone) continue;
      const TRect Now = ScreenRect(Bar->BarControl());
      EXPECT_EQ(Now.Width(), Sized.Width());
      EXPECT_EQ(Now.Height(), Sized.Height());
      // The rows fill the bar as they did after the sizing: the last button ends at the client's bottom.
      TzvBarItemControl* Last = Bar->ItemLinks()->Items(8)->Control();
      EXPECT_EQ(Last->ItemRect().Bottom, Bar->BarControl()->ClientRect().Bottom);
    }
    Bar->SetVisible(false);
  }
}

TEST_F(ToolbarTest, FreeingAFormWhileItsMenuIsOpenClosesTheWholeChain) {
  TzvBar* Menu = Manager->Bars()->Add();
  auto* File = New<TzvBarSubItem>(Form);
  File->SetCategory(0);
  File->SetCaption("&File");
  File->ItemLinks()->Add()->SetItem(NewButton(Manager, "Open"));
  Menu->ItemLinks()->Add()->SetItem(File);
  Menu->SetIsMainMenu(true);
  Menu->SetDockingStyle(dsTop);
  Menu->SetVisible(true);
  THeadless::ProcessMessages();
  THeadless::KeyPress(VK_MENU);
  THeadless::KeyPress(VK_DOWN);
  THeadless::ProcessMessages();
  TCustomzvBarControl* Open = File->ItemLinks()->BarControl();
  ASSERT_NE(Open, nullptr);
  TRect Shown{};
  GetWindowRect(Open->Handle(), &Shown);
  Form->Free();
  Form = nullptr;
  THeadless::ProcessMessages();
  EXPECT_EQ(ActiveBarControl(), nullptr);
  // Nothing of the menu is left on the screen.
  EXPECT_EQ(WindowFromPoint({Shown.Left + 5, Shown.Top + 5}), nullptr);
}
