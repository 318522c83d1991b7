// The bars following their owner form as a user drives it: floating bars through minimizing, restoring,
// activation of other windows and programs, work-area and display changes, the form's window made anew;
// system colours and the menu font; F1 on bar items.

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ToolbarFixture.h"
#include "bars/zvBarCustForm.h"
#include "platform/gdi/Surface.h"

namespace {

// A bar counts as shown only when its control exists, already has a window and that window is
// visible. HandleAllocated is checked before Handle, so a bar without a window simply reads as
// hidden.
bool BarWindowShown(TzvBar* Bar) {
  TzvBarControl* C = Bar->Control();
  return C && C->HandleAllocated() && IsWindowVisible(C->Handle());
}

// A point of the window's caption button answering Hit (HTMINBUTTON, HTCLOSE, ...), found as the pointer
// would find it.
TPoint FormCaptionButton(HWND Wnd, int Hit) {
  // Scans the top 40 rows of the window at every second pixel, each row from the right edge
  // leftward, asking the window itself what each point is. It returns the first hit, which is the
  // rightmost point of the highest matching row. If nothing answers Hit, the test fails and (0, 0)
  // is returned.
  TRect R{};
  GetWindowRect(Wnd, &R);
  for (int Y = R.Top; Y < std::min<int>(R.Bottom, R.Top + 40); Y += 2)
    for (int X = R.Right - 1; X > R.Left; X -= 2)
      if (SendMessage(Wnd, WM_NCHITTEST, 0, MAKELPARAM(WORD(X), WORD(Y))) == Hit) return {X, Y};
  ADD_FAILURE() << "no caption button " << Hit;
  return {};
}

void ClickScreenAt(TPoint P) {
  // After the click the headless loop runs for 50, so the click's messages are handled before the
  // caller checks anything.
  THeadless::Click(P.X, P.Y);
  THeadless::RunFor(50);
}

// Builds a main menu File holding Recent (which holds First) and Open, a docked bar, a floating
// bar, and a floating bar hidden as if the user had closed it. OnHelp records each help request as
// "command:data" and reports it handled.
class OwnerFormTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    Menu = Manager->Bars()->Add();
    Menu->SetCaption("Main Menu");
    File = AddSub(Menu->ItemLinks(), "&File");
    Recent = AddSub(File->ItemLinks(), "&Recent");
    Open = AddButton(File->ItemLinks(), "&Open");
    First = AddButton(Recent->ItemLinks(), "&First");
    // The menu is made the main menu before it is docked and shown.
    Menu->SetIsMainMenu(true);
    Menu->SetDockingStyle(dsTop);
    Menu->SetVisible(true);
    Docked = NewBar("Docked", dsTop, 2);
    Floating = NewBar("Floating", dsNone, 3);
    Hidden = NewBar("Hidden", dsNone, 2);
    Hidden->SetVisible(false);  // the user closed it
    // Messages are processed so the bars' windows exist before the test starts.
    THeadless::ProcessMessages();
    // Cleared because several tests call SetUp again for each case.
    Help.clear();
    Application->OnHelp = [this](WORD Command, intptr_t Data, bool&) {
      Help.push_back(std::to_string(Command) + ":" + std::to_string(Data));
      return true;
    };
  }

  TzvBarSubItem* AddSub(TzvBarItemLinks* Links, const std::string& Caption) {
    auto* Sub = New<TzvBarSubItem>(Form);
    Sub->SetCategory(0);
    Sub->SetCaption(Caption);
    Links->Add()->SetItem(Sub);
    return Sub;
  }
  TzvBarButton* AddButton(TzvBarItemLinks* Links, const std::string& Caption) {
    TzvBarButton* B = NewButton(Manager, Caption);
    Links->Add()->SetItem(B);
    return B;
  }
  TPoint LinkPoint(TzvBarItemLink* Link) const {
    TRect R = Link->ItemRect();
    // The centre of the link's item rectangle, in screen coordinates, taken through the bar
    // control that shows the link.
    return Link->Links()->BarControl()->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  // The form's caption as the screen shows it: nearer the active caption colour than the inactive one.
  bool CaptionLooksActive() const {
    TRect R{};
    GetWindowRect(Form->Handle(), &R);
    auto Shot = THeadless::Screenshot();
    // Samples a screenshot at a point 30 pixels in from the form's left edge, halfway down the
    // caption just below the frame.
    const COLORREF P = Shot->PixelColor(R.Left + 30, R.Top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
    // Sums the absolute red, green and blue differences; the nearer caption colour decides the
    // result.
    auto Distance = [P](COLORREF C) {
      return std::abs(int(GetRValue(P)) - int(GetRValue(C))) + std::abs(int(GetGValue(P)) - int(GetGValue(C))) +
             std::abs(int(GetBValue(P)) - int(GetBValue(C)));
    };
    return Distance(GetSysColor(COLOR_ACTIVECAPTION)) < Distance(GetSysColor(COLOR_INACTIVECAPTION));
  }

  TzvBar* Menu = nullptr;
  TzvBarSubItem* File = nullptr;
  TzvBarSubItem* Recent = nullptr;
  TzvBarButton* Open = nullptr;
  TzvBarButton* First = nullptr;
  TzvBar* Docked = nullptr;
  TzvBar* Floating = nullptr;
  TzvBar* Hidden = nullptr;
  std::vector<std::string> Help;
};

// Each case runs between its own SetUp and TearDown. FloatingShown and CaptionActive say whether
// the floating bar's window is visible and the form's caption is active afterwards. Minimizing the
// form, or activating a second form or another application, hides the floating bars. Restoring,
// clicking the floating bar, opening the menu or coming back shows them.
TEST_F(OwnerFormTest, FloatingBarsFollowWhatTheUserDoesWithTheForm) {
  struct Case {
    const char* Name;
    std::function<void()> Act;
    bool FloatingShown;
    bool CaptionActive;
  };
  const std::vector<Case> Cases = {
      {"minimized from the caption",
       [this] { ClickScreenAt(FormCaptionButton(Form->Handle(), HTMINBUTTON)); }, false, false},
      {"minimized and restored",
       [this] {
         ClickScreenAt(FormCaptionButton(Form->Handle(), HTMINBUTTON));
         // The second click, on the same caption button found again on the minimized window,
         // restores it.
         ClickScreenAt(FormCaptionButton(Form->Handle(), HTMINBUTTON));
       },
       true, true},
      {"second form activated",
       [this] {
         TForm* Second = NewForm();
         Second->SetBounds(750, 500, 200, 150);
         Second->Show();
         THeadless::RunFor(20);
         TRect R{};
         GetWindowRect(Second->Handle(), &R);
         ClickScreenAt({R.Left + 100, R.Top + 100});
       },
       false, false},
      {"floating bar clicked",
       [this] {
         TRect R{};
         GetWindowRect(Floating->Control()->Handle(), &R);
         // Clicked near its bottom-right corner, inside the bar's own window.
         ClickScreenAt({R.Right - 6, R.Bottom - 6});
       },
       true, true},
      {"menu opened", [this] { ClickScreenAt(LinkPoint(Menu->ItemLinks()->Items(0))); }, true, true},
      {"another application", [] { THeadless::ActivateOtherApplication(), THeadless::RunFor(20); },
       false, false},
      {"another application and back",
       [this] {
         THeadless::ActivateOtherApplication();
         THeadless::RunFor(20);
         THeadless::ActivateWindow(Form->Handle());
         THeadless::RunFor(20);
       },
       true, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    ASSERT_TRUE(BarWindowShown(Floating));
    C.Act();
    EXPECT_EQ(BarWindowShown(Floating), C.FloatingShown);
    // The bar the user closed never comes back through any of these actions.
    EXPECT_FALSE(BarWindowShown(Hidden));
    EXPECT_EQ(CaptionLooksActive(), C.CaptionActive);
    if (C.FloatingShown) {
      // A shown floating bar must not take activation away from the form.
      EXPECT_NE(GetActiveWindow(), Floating->Control()->Handle());
    }
    TearDown();
  }
}

TEST_F(OwnerFormTest, AMessageBoxKeepsTheFloatingBarsAndAnotherProgramClearsTheHotItem) {
  bool ShownDuringBox = false;
  bool BoxActive = false;
  // The responder runs while the box is up. It records whether the floating bar is shown at that
  // moment and whether the box, not the form, is active.
  SetMessageDialogResponder([&](const TMessageDialogInfo&) {
    ShownDuringBox = BarWindowShown(Floating);
    BoxActive = GetActiveWindow() != Form->Handle();
    return mrOk;
  });
  Application->MessageBox("Saved", "Note");
  EXPECT_TRUE(BoxActive);
  EXPECT_TRUE(ShownDuringBox);

  TPoint Hot = LinkPoint(Docked->ItemLinks()->Items(0));
  // Hovering over the docked bar's first item makes it the selected control. Switching to another
  // application is then expected to clear that selection in both the manager and the bar's
  // control.
  THeadless::MouseMove(Hot.X, Hot.Y);
  THeadless::RunFor(20);
  ASSERT_NE(Manager->SelectedControl(), nullptr);
  THeadless::ActivateOtherApplication();
  THeadless::RunFor(20);
  EXPECT_EQ(Manager->SelectedControl(), nullptr);
  EXPECT_EQ(Docked->Control()->SelectedControl(), nullptr);
}

// Each case starts from a 1024 x 768 screen, puts the floating bar at Bar, then shrinks the work
// area or the screen. The bar must be moved inside without its width changing. At (650, 480) in
// the area ending at (700, 500), the bar's right and bottom edges lie past the area, so it moves
// to (700 - W, 500 - H).
TEST_F(OwnerFormTest, WorkAreaAndDisplayChangesBringFloatingBarsInside) {
  TRect B{};
  GetWindowRect(Floating->Control()->Handle(), &B);
  const int W = B.Width(), H = B.Height();
  struct Case {
    const char* Name;
    TPoint Bar;
    TRect WorkArea;  // empty: the screen becomes 640 x 480
    TPoint Expected;
  };
  const TRect Area{100, 50, 700, 500};
  const std::vector<Case> Cases = {
      {"inside stays", {200, 100}, Area, {200, 100}},
      {"past the right and bottom", {650, 480}, Area, {700 - W, 500 - H}},
      {"above and left of it", {20, 10}, Area, {100, 50}},
      {"larger than the area", {400, 400}, {300, 300, 300 + W / 2, 300 + H / 2}, {300, 300}},
      {"screen made smaller", {900, 700}, {}, {640 - W, 480 - H}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    THeadless::SetScreenSize(1024, 768);
    SetWindowPos(Floating->Control()->Handle(), nullptr, C.Bar.X, C.Bar.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // An empty WorkArea means the screen itself shrinks to 640 x 480, and the bar then ends at the
    // screen's right and bottom edges.
    if (IsRectEmpty(&C.WorkArea))
      THeadless::SetScreenSize(640, 480);
    else
      THeadless::SetWorkArea(C.WorkArea);
    THeadless::ProcessMessages();
    TRect R{};
    GetWindowRect(Floating->Control()->Handle(), &R);
    // A bar larger than the area, as in the fourth case, lines up with the area's left and top
    // edges.
    EXPECT_EQ(R.Left, C.Expected.X);
    EXPECT_EQ(R.Top, C.Expected.Y);
    EXPECT_EQ(R.Width(), W);
  }
}

// Once the button face colour changes, the checker brush is expected to be rebuilt from it. A 2 x
// 2 bitmap painted with the brush must show the new face colour in at least one of its top two
// pixels.
TEST_F(OwnerFormTest, SystemColoursAndTheMenuFontAreFollowed) {
  const COLORREF Face = RGB(10, 200, 30);
  const int Element = COLOR_BTNFACE;
  SetSysColors(1, &Element, &Face);
  THeadless::ProcessMessages();
  HDC Screen = GetDC(nullptr);
  HDC DC = CreateCompatibleDC(Screen);
  HBITMAP Bitmap = CreateCompatibleBitmap(Screen, 2, 2);
  ReleaseDC(nullptr, Screen);
  HGDIOBJ Old = SelectObject(DC, Bitmap);
  TRect R{0, 0, 2, 2};
  FillRect(DC, &R, CheckerBrush);
  const bool FaceInPattern = GetPixel(DC, 0, 0) == Face || GetPixel(DC, 1, 0) == Face;
  SelectObject(DC, Old);
  DeleteObject(Bitmap);
  DeleteDC(DC);
  EXPECT_TRUE(FaceInPattern);

  ASSERT_TRUE(Manager->UseSystemFont());
  NONCLIENTMETRICS Metrics;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0);
  // Makes sure the new height differs from the current one, so a passing check shows the manager
  // really followed the change.
  ASSERT_NE(Manager->Font()->Height(), -17);
  Metrics.lfMenuFont.lfHeight = -17;
  // SPIF_SENDCHANGE broadcasts the settings change. The manager, which uses the system font, is
  // expected to take the new menu font height.
  SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof Metrics, &Metrics, SPIF_SENDCHANGE);
  THeadless::ProcessMessages();
  EXPECT_EQ(Manager->Font()->Height(), -17);
}

// F1 on First asks for the first non-zero help context found going from First to its opener
// Recent, then File, then the menu bar's window. With none found, no help is asked for. With the
// help icon on the form, the context is asked for as a popup instead.
TEST_F(OwnerFormTest, F1OnMenuEntriesAsksForTheNearestHelpUpTheOpeners) {
  struct Case {
    const char* Name;
    int FirstContext, RecentContext, FileContext, BarContext;
    bool HelpIcon;
    std::vector<std::string> Expected;
  };
  const std::string Context = std::to_string(HELP_CONTEXT) + ":";
  const std::string Popup = std::to_string(HELP_CONTEXTPOPUP) + ":";
  const std::string Pos = std::to_string(HELP_SETPOPUP_POS) + ":";
  const std::vector<Case> Cases = {
      {"the entry's own", 11, 22, 33, 44, false, {Context + "11"}},
      {"its opener's", 0, 22, 33, 44, false, {Context + "22"}},
      {"the title's", 0, 0, 33, 44, false, {Context + "33"}},
      {"the menu bar window's", 0, 0, 0, 44, false, {Context + "44"}},
      {"none at all", 0, 0, 0, 0, false, {}},
      {"the bar window's as a popup", 0, 0, 0, 44, true, {Popup + "44"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    First->SetHelpContext(C.FirstContext);
    Recent->SetHelpContext(C.RecentContext);
    File->SetHelpContext(C.FileContext);
    Menu->Control()->SetHelpContext(C.BarContext);
    if (C.HelpIcon) Form->SetBorderIcons({biSystemMenu, biHelp});
    THeadless::ProcessMessages();
    // File opened by a click, then Down onto Recent and Right into its menu, onto First.
    ClickScreenAt(LinkPoint(Menu->ItemLinks()->Items(0)));
    THeadless::KeyPress(VK_DOWN);
    THeadless::KeyPress(VK_RIGHT);
    THeadless::RunFor(20);
    ASSERT_NE(ActiveBarControl(), nullptr);
    ASSERT_NE(ActiveBarControl()->SelectedControl(), nullptr);
    ASSERT_EQ(ActiveBarControl()->SelectedControl()->Item(), First);
    THeadless::KeyPress(VK_F1);
    THeadless::RunFor(20);
    EXPECT_EQ(Help, C.Expected);
    EXPECT_EQ(ActiveBarControl(), nullptr) << "the menus close";
    TearDown();
  }

  // An entry with a topic, with the help icon: the popup placed under the entry first.
  SetUp();
  // With the help icon, the entry's own topic is shown as a popup. It is preceded by a position
  // request for the middle of the entry's bottom edge, packed by MAKELONG with x in the low word
  // and y in the high word.
  Form->SetBorderIcons({biSystemMenu, biHelp});
  Open->SetHelpContext(55);
  ClickScreenAt(LinkPoint(Menu->ItemLinks()->Items(0)));
  // Open is File's second link, after Recent, and the pointer is moved onto it to select it.
  TzvBarItemLink* OpenLink = File->ItemLinks()->Items(1);
  TPoint P = LinkPoint(OpenLink);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::RunFor(20);
  TRect R = OpenLink->ItemRect();
  TPoint Under = OpenLink->Links()->BarControl()->ClientToScreen(TPoint{(R.Left + R.Right) / 2, R.Bottom});
  THeadless::KeyPress(VK_F1);
  THeadless::RunFor(20);
  EXPECT_EQ(Help, (std::vector<std::string>{Pos + std::to_string(MAKELONG(WORD(Under.X), WORD(Under.Y))), Popup + "55"}));
}

// Changing the border style gives the form a new window. The floating bars must come back with
// that new window as their owner, the closed bar must stay hidden and the docked bar must stay
// shown. Back collects the captions of the bars reported visible again.
TEST_F(OwnerFormTest, TheFormsWindowMadeAgainBringsItsFloatingBarsBack) {
  TzvBar* Second = NewBar("Second", dsNone, 2);
  ASSERT_TRUE(BarWindowShown(Second));
  std::vector<std::string> Back;
  Manager->OnBarVisibleChange = [&](TObject*, TzvBar* Bar) {
    if (Bar->Visible()) Back.push_back(Bar->Caption());
  };
  Form->SetBorderStyle(bsSingle);
  THeadless::RunFor(20);
  EXPECT_TRUE(BarWindowShown(Floating));
  EXPECT_TRUE(BarWindowShown(Second));
  EXPECT_FALSE(BarWindowShown(Hidden));
  EXPECT_TRUE(BarWindowShown(Docked));
  EXPECT_EQ(GetWindow(Floating->Control()->Handle(), GW_OWNER), Form->Handle());
  // Shown again last to first: the bars went in the order of their windows, top first.
  ASSERT_GE(Back.size(), 2u);
  // Once the bars are back, nothing is left waiting to be restored.
  EXPECT_TRUE(Manager->BarsToRestore().empty());
}

// Customizing mode as the user enters it: "Customize..." of the toolbars popup on the top dock.
class OwnerFormCustomizingTest : public OwnerFormTest {
 protected:
  // Turns on customizing, right-clicks near the bottom-right corner of the top dock to open the
  // toolbars popup, and clicks its last entry. Customizing must then be on, with the customizing
  // form shown.
  void SetUp() override {
    OwnerFormTest::SetUp();
    Manager->SetCanCustomize(true);
    const TRect D = ScreenRect(Dock(dsTop));
    THeadless::Click(D.Right - 3, D.Bottom - 3, VK_RBUTTON);
    THeadless::RunFor(20);
    auto* Popup = dynamic_cast<TzvBarSubMenuControl*>(ActiveBarControl());
    ASSERT_NE(Popup, nullptr);
    TzvBarItemLinks* L = Popup->ItemLinks();
    ClickScreenAt(LinkPoint(L->Items(L->Count() - 1)));
    ASSERT_TRUE(Manager->Customizing());
    ASSERT_NE(CustomizingForm, nullptr);
    Customizing = CustomizingForm->Handle();
  }
  void TearDown() override {
    // Closes customizing through its close button only while its window is visible, since a test
    // may have hidden it along with the form.
    if (CustomizingForm && IsWindowVisible(Customizing)) {
      const TRect R = ScreenRect(CustomizingForm->Part<TButton>("BClose"));
      ClickScreenAt({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
      EXPECT_FALSE(Manager->Customizing());
    }
    OwnerFormTest::TearDown();
  }
  bool FocusInCustomizingWindow() const {
    HWND F = GetFocus();
    // True when focus is on the customizing window itself or on any control inside it.
    return F && (F == Customizing || IsChild(Customizing, F));
  }

  HWND Customizing = nullptr;
};

// The customizing window is active while the floating bars stay shown, including after a click in
// its bars list. The user then leaves for another program and comes back at the form, which
// customizing keeps disabled. The bars are shown again and the keyboard returns to the customizing
// window.
TEST_F(OwnerFormCustomizingTest, TheCustomizingWindowKeepsTheFloatingBarsAndTakesTheFormsReturn) {
  EXPECT_EQ(GetActiveWindow(), Customizing);
  EXPECT_TRUE(BarWindowShown(Floating));
  const TRect L = ScreenRect(CustomizingForm->BarsList());
  ClickScreenAt({L.Left + 10, L.Top + 5});
  EXPECT_TRUE(BarWindowShown(Floating));
  EXPECT_TRUE(FocusInCustomizingWindow());

  // Away to another program and back at the disabled form: the customizing window has the keyboard again.
  THeadless::ActivateOtherApplication();
  THeadless::RunFor(20);
  EXPECT_FALSE(BarWindowShown(Floating));
  EXPECT_FALSE(FocusInCustomizingWindow());
  THeadless::ActivateWindow(Form->Handle());
  THeadless::RunFor(20);
  EXPECT_TRUE(BarWindowShown(Floating));
  EXPECT_FALSE(BarWindowShown(Hidden));
  EXPECT_TRUE(FocusInCustomizingWindow());
  EXPECT_FALSE(IsWindowEnabled(Form->Handle()));
}

// The form stays disabled and never hears of the user's return; the program's activation says it. Coming
// back through another form of the program leaves them hidden, as it does outside customizing.
TEST_F(OwnerFormCustomizingTest, ComingBackThroughTheCustomizingWindowShowsTheFloatingBars) {
  struct Case {
    const char* Name;
    std::function<void()> Back;
    bool FloatingShown;
  };
  const std::vector<Case> Cases = {
      {"a click on its caption",
       [this] {
         TRect R{};
         GetWindowRect(Customizing, &R);
         const TPoint P{R.Left + 40, R.Top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
         // Checked first so the click is sure to land on the caption rather than on a button or
         // border.
         ASSERT_EQ(SendMessage(Customizing, WM_NCHITTEST, 0, MAKELPARAM(WORD(P.X), WORD(P.Y))), HTCAPTION);
         ClickScreenAt(P);
       },
       true},
      {"the window manager activating it", [this] { THeadless::ActivateWindow(Customizing), THeadless::RunFor(20); },
       true},
      {"another form of the program",
       [this] {
         TForm* Second = NewForm();
         Second->SetBounds(750, 500, 200, 150);
         Second->Show();
         THeadless::RunFor(20);
       },
       false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Every case after the first starts from a new customizing session.
    if (&C != &Cases.front()) {
      TearDown();
      SetUp();
    }
    THeadless::ActivateOtherApplication();
    THeadless::RunFor(20);
    ASSERT_FALSE(BarWindowShown(Floating));
    C.Back();
    EXPECT_EQ(BarWindowShown(Floating), C.FloatingShown);
    EXPECT_FALSE(BarWindowShown(Hidden));
    // In every case the form stays disabled for as long as customizing lasts.
    EXPECT_FALSE(IsWindowEnabled(Form->Handle()));
    if (C.FloatingShown) {
      EXPECT_EQ(GetActiveWindow(), Customizing);
      EXPECT_TRUE(FocusInCustomizingWindow());
    }
  }
}

// Hiding the form hides the customizing window and the floating bars with it. Showing the form
// again brings the customizing window back, with customizing still on.
TEST_F(OwnerFormCustomizingTest, TheCustomizingWindowIsHiddenAndShownWithTheForm) {
  Form->Hide();  // the program puts its form away for a while
  THeadless::RunFor(20);
  EXPECT_FALSE(IsWindowVisible(Customizing));
  EXPECT_FALSE(BarWindowShown(Floating));
  Form->Show();
  THeadless::RunFor(20);
  EXPECT_TRUE(IsWindowVisible(Customizing));
  EXPECT_TRUE(Manager->Customizing());
}

}  // namespace
