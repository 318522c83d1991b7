// Customizing mode as the user drives it: the owner form disabled while the customizing window is up, and
// links dragged on, between and off the toolbars.

#include "ToolbarFixture.h"
#include "bars/zvBarCustForm.h"
#include "bars/zvBarNameEd.h"
#include "platform/vcl/ComCtrlsPages.h"
#include "platform/vcl/StdCtrls.h"

namespace {

class CustomizingDragTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    Standard = NewBar("Standard", dsTop, 3);
    Manager->SetCustomizing(true);
    THeadless::ProcessMessages();
  }
  void TearDown() override {
    Manager->SetCustomizing(false);
    ToolbarTest::TearDown();
  }
  TPoint LinkPoint(int Index) const {
    TzvBarItemLink* L = Standard->ItemLinks()->Items(Index);
    TRect R = L->ItemRect();
    return Standard->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> Result;
    for (int I = 0; I < Standard->ItemLinks()->Count(); ++I)
      Result.push_back(Standard->ItemLinks()->Items(I)->Item()->Caption());
    return Result;
  }
  // A screen point on no bar and outside the customizing window.
  static constexpr TPoint Nowhere{1000, 740};

  TzvBar* Standard = nullptr;
};

TEST_F(CustomizingDragTest, TheWindowDisablesTheOwnerFormAndClosingItEndsTheMode) {
  ASSERT_NE(CustomizingForm, nullptr);
  EXPECT_FALSE(IsWindowEnabled(Form->Handle()));
  // A second manager cannot start customizing meanwhile.
  TForm* Other = NewForm();
  TzvBarManager* OtherManager = NewManager(Other);
  OtherManager->SetCustomizing(true);
  EXPECT_FALSE(OtherManager->Customizing());
  SendMessage(CustomizingFormHandle(), WM_CLOSE, 0, 0);
  THeadless::ProcessMessages();
  EXPECT_EQ(CustomizingForm, nullptr);
  EXPECT_FALSE(Manager->Customizing());
  EXPECT_TRUE(IsWindowEnabled(Form->Handle()));
}

TEST_F(CustomizingDragTest, SlightDragsSetAndRemoveTheSeparatorBeforeTheLink) {
  struct TCase {
    int Dx;
    bool Before, After;
  };
  const TCase Cases[] = {{2, false, false}, {4, false, true}, {-2, true, true}, {-4, true, false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Dx);
    Standard->ItemLinks()->Items(1)->SetBeginGroup(C.Before);
    THeadless::ProcessMessages();
    TPoint P = LinkPoint(1);
    Drag(P, {{P.X + C.Dx / 2, P.Y}, {P.X + C.Dx, P.Y}});
    EXPECT_EQ(Captions(), (std::vector<std::string>{"B0", "B1", "B2"}));
    EXPECT_EQ(Standard->ItemLinks()->Items(1)->BeginGroup(), C.After);
    EXPECT_FALSE(Manager->Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(CustomizingDragTest, DroppedOffAllBarsALinkGoesUnlessCtrlIsDown) {
  TPoint P = LinkPoint(0);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(P.X + 10, P.Y + 10);
  THeadless::MouseMove(Nowhere.X, Nowhere.Y);
  THeadless::KeyDown(VK_CONTROL);
  THeadless::MouseUp();
  THeadless::KeyUp(VK_CONTROL);
  THeadless::RunFor(50);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"B0", "B1", "B2"}));
  Drag(P, {{P.X + 10, P.Y + 10}, Nowhere});
  EXPECT_EQ(Captions(), (std::vector<std::string>{"B1", "B2"}));
}

TEST_F(CustomizingDragTest, MovingOntoAnotherLinkAndCopyingWithCtrl) {
  // Onto the right half of the last link: the dragged one moves behind it.
  TPoint From = LinkPoint(0), To = LinkPoint(2);
  Drag(From, {{From.X + 10, From.Y}, {To.X + 4, To.Y}});
  EXPECT_EQ(Captions(), (std::vector<std::string>{"B1", "B2", "B0"}));
  // With Ctrl the link stays and a copy goes there.
  From = LinkPoint(0);
  To = LinkPoint(2);
  THeadless::MouseMove(From.X, From.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(From.X + 10, From.Y);
  THeadless::KeyDown(VK_CONTROL);
  THeadless::MouseMove(To.X + 4, To.Y);
  THeadless::MouseUp();
  THeadless::KeyUp(VK_CONTROL);
  THeadless::RunFor(50);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"B1", "B2", "B0", "B1"}));
}

TEST_F(CustomizingDragTest, TheCursorFollowsTargetAndCtrlAndEscLeavesNoTrace) {
  TPoint From = LinkPoint(0), To = LinkPoint(2);
  std::vector<TCursor> Seen;
  auto Sample = [&Seen] { Seen.push_back(Screen->Cursor()); };
  THeadless::MouseMove(From.X, From.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(From.X + 10, From.Y);
  THeadless::Delay(1);
  THeadless::MouseMove(To.X, To.Y);
  After(20, Sample);
  THeadless::Delay(40);
  THeadless::KeyDown(VK_CONTROL);
  After(60, Sample);
  THeadless::Delay(40);
  THeadless::KeyUp(VK_CONTROL);
  THeadless::MouseMove(Nowhere.X, Nowhere.Y);
  After(100, Sample);
  THeadless::Delay(40);
  THeadless::KeyDown(VK_ESCAPE);
  THeadless::KeyUp(VK_ESCAPE);
  THeadless::Delay(10);
  THeadless::MouseUp();
  THeadless::RunFor(200);
  EXPECT_EQ(Seen, (std::vector<TCursor>{crzvBarDrag, crzvBarDragCopy, crzvBarDragNoDrop}));
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(Manager->Dragging());
  EXPECT_EQ(Captions(), (std::vector<std::string>{"B0", "B1", "B2"}));
}

TEST_F(CustomizingDragTest, ACommandGoesOntoAnEmptyToolbarAndBeforeAGroupStart) {
  TzvBar* Empty = NewBar("Empty", dsBottom, 0);
  TzvBarButton* Command = NewButton(Manager, "Cmd");
  TRect R = ScreenRect(Empty->BarControl());
  TPoint Middle{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  THeadless::MouseMove(Middle.X, Middle.Y);
  THeadless::Delay(1);
  THeadless::MouseMove(Middle.X + 1, Middle.Y);
  THeadless::MouseUp();
  Manager->DragItemLink(Command, nullptr);
  THeadless::ProcessMessages();
  ASSERT_EQ(Empty->ItemLinks()->Count(), 1);
  EXPECT_EQ(Empty->ItemLinks()->Items(0)->Item(), Command);
  // Onto the left half of a link that begins a group: inserted before it, taking its separator.
  Standard->ItemLinks()->Items(2)->SetBeginGroup(true);
  THeadless::ProcessMessages();
  TzvBarItemLink* Target = Standard->ItemLinks()->Items(2);
  TRect T = Target->ItemRect();
  TPoint P = Standard->BarControl()->ClientToScreen({T.Left + 2, (T.Top + T.Bottom) / 2});
  THeadless::MouseMove(P.X, P.Y);
  THeadless::Delay(1);
  THeadless::MouseMove(P.X + 1, P.Y);
  THeadless::MouseUp();
  Manager->DragItemLink(Command, nullptr);
  THeadless::ProcessMessages();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"B0", "B1", "Cmd", "B2"}));
  EXPECT_TRUE(Standard->ItemLinks()->Items(2)->BeginGroup());
  EXPECT_FALSE(Standard->ItemLinks()->Items(3)->BeginGroup());
}

TEST_F(CustomizingDragTest, TheInsertionMarkDrawnTwiceRestoresThePixels) {
  auto Differing = [](const TSurface& A, const TSurface& B) {
    int N = 0;
    for (int Y = 0; Y < A.Height(); ++Y)
      for (int X = 0; X < A.Width(); ++X) N += A.Pixel(X, Y) != B.Pixel(X, Y);
    return N;
  };
  auto Before = THeadless::Screenshot();
  TzvBarItemControl* C = Standard->ItemLinks()->Items(1)->Control();
  TRect R = Standard->ItemLinks()->Items(1)->ItemRect();
  for (bool Vertical : {false, true}) {
    SCOPED_TRACE(Vertical);
    Manager->DrawInsertMark(C, false, Vertical, true);
    auto Marked = THeadless::Screenshot();
    // Horizontal: two 6-pixel bars and a 2-pixel stem; turned, the same across the link's width.
    int Stem = Vertical ? 2 * (R.Width() - 4) : 2 * (R.Height() - 4);
    EXPECT_EQ(Differing(*Before, *Marked), 6 + 4 + Stem + 4 + 6);
    Manager->DrawInsertMark(C, false, Vertical, true);
    EXPECT_EQ(Differing(*Before, *THeadless::Screenshot()), 0);
  }
}

}  // namespace

namespace {

class CustomizingWindowTest : public ToolbarTest {
 protected:
  void Open() {
    Manager->SetCustomizing(true);
    THeadless::ProcessMessages();
    ASSERT_NE(CustomizingForm, nullptr);
  }
  void TearDown() override {
    Manager->SetCustomizing(false);
    ToolbarTest::TearDown();
  }
  // Shows the options page and clicks the named box as a user would.
  void ClickOption(const char* Name) {
    auto* Pages = CustomizingForm->Part<TPageControl>("PageControl");
    Pages->SetActivePage(CustomizingForm->Part<TTabSheet>("TabSheet3"));
    THeadless::ProcessMessages();
    TRect R = ScreenRect(CustomizingForm->Part<TWinControl>(Name));
    THeadless::Click(R.Left + 6, (R.Top + R.Bottom) / 2);
    THeadless::ProcessMessages();
  }
};

TEST_F(CustomizingWindowTest, EachOptionChangesTheManagerAtOnce) {
  struct TCase {
    TzvBarManagerStyle Style;
    const char* Box;
    std::function<bool()> Value;
  };
  const TCase Cases[] = {
      {bmsStandard, "CBLargeIcons", [this] { return Manager->LargeIcons(); }},
      {bmsStandard, "CBHint1", [this] { return Manager->ShowHint(); }},
      {bmsEnhanced, "CBLargeIconsEx", [this] { return Manager->LargeIcons(); }},
      {bmsEnhanced, "CBMenusShowRecentItemsFirst", [this] { return Manager->MenusShowRecentItemsFirst(); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Box);
    Manager->SetStyle(C.Style);
    Open();
    // Only the panel of the manager's style shows.
    EXPECT_EQ(CustomizingForm->Part<TPanel>("EnhancedOptionsPanel")->Visible(), C.Style == bmsEnhanced);
    EXPECT_EQ(CustomizingForm->Part<TPanel>("StandardOptionsPanel")->Visible(), C.Style == bmsStandard);
    bool Was = C.Value();
    ClickOption(C.Box);
    EXPECT_NE(C.Value(), Was);
    Manager->SetCustomizing(false);
  }
}

// The open window follows the manager: a style switched by the program switches the options panels, and the
// page then looks as in a window opened with that style; options set by the program show in the boxes.
TEST_F(CustomizingWindowTest, TheOpenWindowFollowsTheManagersStyleAndOptions) {
  auto ShowOptions = [] {
    CustomizingForm->Part<TPageControl>("PageControl")->SetActivePage(CustomizingForm->Part<TTabSheet>("TabSheet3"));
    THeadless::ProcessMessages();
  };
  auto PagePixels = [] {
    const TRect Page = ScreenRect(CustomizingForm->Part<TTabSheet>("TabSheet3"));
    auto Shot = THeadless::Screenshot();
    std::vector<COLORREF> Result;
    for (int Y = Page.Top; Y < Page.Bottom; ++Y)
      for (int X = Page.Left; X < Page.Right; ++X) Result.push_back(Shot->Pixel(X, Y));
    return Result;
  };
  std::vector<COLORREF> Opened[2];
  for (TzvBarManagerStyle Style : {bmsStandard, bmsEnhanced}) {
    Manager->SetStyle(Style);
    Open();
    ShowOptions();
    Opened[Style] = PagePixels();
    Manager->SetCustomizing(false);
    THeadless::ProcessMessages();
  }
  ASSERT_TRUE(Opened[bmsStandard] != Opened[bmsEnhanced]);
  Open();
  ShowOptions();
  for (TzvBarManagerStyle Style : {bmsStandard, bmsEnhanced}) {
    SCOPED_TRACE(Style);
    Manager->SetStyle(Style);
    THeadless::ProcessMessages();
    EXPECT_EQ(CustomizingForm->Part<TPanel>("EnhancedOptionsPanel")->Visible(), Style == bmsEnhanced);
    EXPECT_EQ(CustomizingForm->Part<TPanel>("StandardOptionsPanel")->Visible(), Style == bmsStandard);
    EXPECT_TRUE(PagePixels() == Opened[Style]);
  }

  auto Box = [](const char* Name) { return CustomizingForm->Part<TCheckBox>(Name); };
  struct TCase {
    const char* Name;
    std::function<void(TzvBarManager*)> Set;
    std::function<void()> Check;
  };
  const TCase Cases[] = {
      {"tooltips off", [](auto* M) { M->SetShowHint(false); },
       [&] {
         EXPECT_FALSE(Box("CBHint1")->Checked());
         EXPECT_FALSE(Box("CBHint1Ex")->Checked());
         EXPECT_FALSE(Box("CBHint2Ex")->Enabled());
       }},
      {"shortcuts in tooltips", [](auto* M) { M->SetShowShortCutInHint(true); },
       [&] {
         EXPECT_TRUE(Box("CBHint2")->Checked());
         EXPECT_TRUE(Box("CBHint2Ex")->Checked());
       }},
      {"large icons", [](auto* M) { M->SetLargeIcons(true); },
       [&] {
         EXPECT_TRUE(Box("CBLargeIcons")->Checked());
         EXPECT_TRUE(Box("CBLargeIconsEx")->Checked());
       }},
      {"recent items not first", [](auto* M) { M->SetMenusShowRecentItemsFirst(false); },
       [&] {
         EXPECT_FALSE(Box("CBMenusShowRecentItemsFirst")->Checked());
         EXPECT_FALSE(Box("CBShowFullMenusAfterDelay")->Enabled());
       }},
      {"no full menus after a delay", [](auto* M) { M->SetShowFullMenusAfterDelay(false); },
       [&] { EXPECT_FALSE(Box("CBShowFullMenusAfterDelay")->Checked()); }},
      {"sliding menus", [](auto* M) { M->SetMenuAnimations(maSlide); },
       [&] {
         EXPECT_EQ(CustomizingForm->Part<TComboBox>("ComboBoxMenuAnimations")->ItemIndex(), int(maSlide));
         EXPECT_EQ(CustomizingForm->Part<TComboBox>("ComboBoxMenuAnimationsEx")->ItemIndex(), int(maSlide));
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Set(Manager);
    THeadless::ProcessMessages();
    C.Check();
  }
}

TEST_F(CustomizingWindowTest, ToolbarRowsAndTheirButtons) {
  TzvBar* HiddenBar = NewBar("Hidden", dsTop, 1);
  HiddenBar->SetHidden(true);
  TzvBar* FromResource = NewBar("Resource", dsTop, 1);
  FromResource->SetFromResource(true);
  FromResource->SetAllowReset(true);
  NewBar("New", dsTop, 1);
  Open();
  TListBox* Rows = CustomizingForm->BarsList();
  ASSERT_EQ(Rows->Items()->Count(), 2);
  EXPECT_EQ(Rows->Items()->Strings(0), "Resource");
  EXPECT_EQ(Rows->ItemIndex(), 0);
  struct TCase {
    int Row;
    bool Rename, Delete, Reset;
  };
  for (const TCase& C : {TCase{0, false, false, true}, TCase{1, true, true, false}}) {
    SCOPED_TRACE(C.Row);
    Rows->SetItemIndex(C.Row);
    CustomizingForm->UpdateToolbarButtons();
    EXPECT_EQ(CustomizingForm->Part<TButton>("BBarRename")->Enabled(), C.Rename);
    EXPECT_EQ(CustomizingForm->Part<TButton>("BBarDelete")->Enabled(), C.Delete);
    EXPECT_EQ(CustomizingForm->Part<TButton>("BBarReset")->Enabled(), C.Reset);
  }
}

// A press in a list moves the focus off the page tabs: the page control repaints and must leave its page's
// labels and the lists' frames as they were.
TEST_F(CustomizingWindowTest, APageStaysDrawnWhenAListTakesTheFocus) {
  NewButton(Manager, "Command");
  Open();
  auto* Pages = CustomizingForm->Part<TPageControl>("PageControl");
  Pages->SetActivePage(CustomizingForm->Part<TTabSheet>("TabSheet2"));
  Pages->SetFocus();
  THeadless::ProcessMessages();
  auto* Label = CustomizingForm->Part<TControl>("LabelCategories");
  auto* List = CustomizingForm->Part<TListBox>("LCategories");
  TPoint L = Label->Parent()->ClientToScreen({Label->Left(), Label->Top()});
  TRect Frame = ScreenRect(List);
  auto Pixels = [&] {
    auto Shot = THeadless::Screenshot();
    std::vector<COLORREF> R;
    for (int Y = 0; Y < Label->Height(); ++Y)
      for (int X = 0; X < Label->Width(); ++X) R.push_back(Shot->Pixel(L.X + X, L.Y + Y));
    for (int X = Frame.Left; X < Frame.Right; ++X) R.push_back(Shot->Pixel(X, Frame.Top));
    return R;
  };
  const auto Before = Pixels();
  TRect Row = List->ItemRect(0);
  TPoint P = List->ClientToScreen({Row.Left + 5, (Row.Top + Row.Bottom) / 2});
  THeadless::Click(P.X, P.Y);
  THeadless::ProcessMessages();
  ASSERT_EQ(GetFocus(), List->Handle());
  EXPECT_TRUE(Pixels() == Before);
}

TEST_F(CustomizingWindowTest, ACommandDraggedOutOfTheListGoesOntoAToolbar) {
  TzvBar* Empty = NewBar("Empty", dsBottom, 0);
  TzvBarButton* Command = NewButton(Manager, "&Command");
  Command->SetDescription("Runs it");
  Open();
  CustomizingForm->Part<TPageControl>("PageControl")->SetActivePage(CustomizingForm->Part<TTabSheet>("TabSheet2"));
  THeadless::ProcessMessages();
  TCommandsListBox* List = CustomizingForm->CommandsList();
  ASSERT_EQ(List->Items()->Count(), 1);
  EXPECT_EQ(List->ItemRect(0).Height(), 22);
  // A destroyed command leaves the list at once.
  TzvBarButton* Gone = NewButton(Manager, "Gone");
  EXPECT_EQ(List->Items()->Count(), 2);
  Gone->Free();
  EXPECT_EQ(List->Items()->Count(), 1);
  TRect Row = List->ItemRect(0);
  TPoint From = List->ClientToScreen({Row.Left + 30, (Row.Top + Row.Bottom) / 2});
  TRect Target = ScreenRect(Empty->BarControl());
  TPoint To{(Target.Left + Target.Right) / 2, (Target.Top + Target.Bottom) / 2};
  Drag(From, {{From.X + 10, From.Y}, {To.X - 1, To.Y}, To});
  EXPECT_EQ(CustomizingForm->Part<TLabel>("DescriptionLabel")->Caption(), "Runs it");
  ASSERT_EQ(Empty->ItemLinks()->Count(), 1);
  EXPECT_EQ(Empty->ItemLinks()->Items(0)->Item(), Command);
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace

namespace {

class CustomizingToolbarsTest : public ToolbarTest {
 protected:
  void Open() {
    Manager->SetCustomizing(true);
    THeadless::ProcessMessages();
    ASSERT_NE(CustomizingForm, nullptr);
    Rows = CustomizingForm->BarsList();
  }
  void TearDown() override {
    Manager->SetCustomizing(false);
    Application->OnModalBegin = nullptr;
    ToolbarTest::TearDown();
  }
  void ClickButton(const char* Name) {
    TRect R = ScreenRect(CustomizingForm->Part<TWinControl>(Name));
    THeadless::Click((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    THeadless::ProcessMessages();
  }
  // The middle of a row's check square, or of its text, on the screen.
  TPoint RowPoint(int Row, bool InSquare) const {
    TRect R = Rows->ItemRect(Row);
    int X = InSquare ? R.Left + Rows->CheckWidth() / 2 : R.Left + Rows->CheckWidth() + 20;
    return Rows->ClientToScreen({X, (R.Top + R.Bottom) / 2});
  }
  // Pixels of a row's check square that are drawn in the window-text colour (the check mark).
  int MarkPixels(int Row) const {
    auto Shot = THeadless::Screenshot();
    TRect R = Rows->ItemRect(Row);
    TPoint O = Rows->ClientToScreen({R.Left, R.Top});
    int N = 0;
    for (int Y = 3; Y < R.Height() - 3; ++Y)
      for (int X = 3; X < Rows->CheckWidth() - 3; ++X) N += Shot->Pixel(O.X + X, O.Y + Y) == GetSysColor(COLOR_WINDOWTEXT);
    return N;
  }
  // Runs the steps inside the name dialog once it is up, 10 ms apart, so the input of each is taken
  // before the next looks.
  using TStep = std::function<void(TzvBarNameEd*)>;
  void InNameDialog(std::vector<TStep> Steps) {
    Application->OnModalBegin = [Steps](TObject*) {
      auto Left = std::make_shared<std::vector<TStep>>(Steps);
      Application->OnModalBegin = nullptr;  // frees this handler: only locals from here on
      RunSteps(Left);
    };
  }
  static void RunSteps(std::shared_ptr<std::vector<TStep>> Left) {
    After(10, [Left] {
      auto* Dialog = dynamic_cast<TzvBarNameEd*>(Screen->ActiveForm());
      ASSERT_NE(Dialog, nullptr);
      TStep Step = Left->front();
      Left->erase(Left->begin());
      Step(Dialog);
      if (!Left->empty()) RunSteps(Left);
    });
  }
  static TEdit* NameEdit(TzvBarNameEd* D) { return static_cast<TEdit*>(D->FindComponent("EName")); }
  static TButton* OKButton(TzvBarNameEd* D) { return static_cast<TButton*>(D->FindComponent("BOK")); }

  TCheckListBox* Rows = nullptr;
};

TEST_F(CustomizingToolbarsTest, CheckSquaresShowAndHideBarsAndTheMainMenuBeeps) {
  TzvBar* Menu = NewBar("Menu", dsTop, 2);
  Menu->SetIsMainMenu(true);
  TzvBar* Tools = NewBar("Tools", dsTop, 2);
  Open();
  ASSERT_EQ(Rows->Items()->Count(), 2);
  EXPECT_EQ(Rows->CheckWidth(), Rows->ItemRect(0).Height());
  const int Checked = MarkPixels(1);
  EXPECT_GT(Checked, 0);
  // The main menu's square is inactive: its mark is drawn grey, and pressing it only beeps.
  EXPECT_EQ(MarkPixels(0), 0);
  THeadless::ClearSounds();
  TPoint P = RowPoint(0, true);
  THeadless::Click(P.X, P.Y);
  THeadless::ProcessMessages();
  EXPECT_EQ(THeadless::Sounds(), (std::vector<std::string>{"Beep:0"}));
  EXPECT_TRUE(Menu->Visible());
  // A press in a closable bar's square hides it and the square shows it at once.
  P = RowPoint(1, true);
  THeadless::Click(P.X, P.Y);
  THeadless::ProcessMessages();
  EXPECT_FALSE(Tools->Visible());
  EXPECT_EQ(MarkPixels(1), 0);
  // Space, a double click on the text, and a double click in the square (two presses).
  THeadless::KeyPress(VK_SPACE);
  THeadless::ProcessMessages();
  EXPECT_TRUE(Tools->Visible());
  EXPECT_EQ(MarkPixels(1), Checked);
  THeadless::RunFor(600);  // no double click with the press before
  P = RowPoint(1, false);
  THeadless::DoubleClick(P.X, P.Y);
  THeadless::ProcessMessages();
  EXPECT_FALSE(Tools->Visible());
  THeadless::RunFor(600);  // no double click with the press before
  P = RowPoint(1, true);
  THeadless::DoubleClick(P.X, P.Y);
  THeadless::ProcessMessages();
  EXPECT_FALSE(Tools->Visible());
  EXPECT_EQ(THeadless::Sounds().size(), 1u);
}

TEST_F(CustomizingToolbarsTest, NewRenameAndDeleteThroughTheNameDialog) {
  NewBar("Standard", dsTop, 2);
  Open();
  // The window at the work area's left edge: the new bar floats right of it.
  CustomizingForm->SetBounds(0, 60, CustomizingForm->Width(), CustomizingForm->Height());
  THeadless::ProcessMessages();
  InNameDialog({
      [](TzvBarNameEd* D) {
        EXPECT_EQ(D->Caption(), "New Toolbar");
        EXPECT_EQ(static_cast<TLabel*>(D->FindComponent("LName"))->Caption(), "&Toolbar name:");
        EXPECT_EQ(NameEdit(D)->Text(), "New Toolbar");
        EXPECT_TRUE(OKButton(D)->Enabled());
        THeadless::KeyPress('A', THeadless::Ctrl);
        THeadless::KeyPress(VK_DELETE);
      },
      // An empty name cannot be confirmed.
      [](TzvBarNameEd* D) {
        EXPECT_FALSE(OKButton(D)->Enabled());
        THeadless::KeyPress(VK_RETURN);
      },
      [](TzvBarNameEd* D) {
        EXPECT_EQ(Screen->ActiveForm(), D);
        THeadless::TypeText("Mine");
      },
      [](TzvBarNameEd* D) {
        EXPECT_TRUE(OKButton(D)->Enabled());
        THeadless::KeyPress(VK_RETURN);
      },
  });
  ClickButton("BBarNew");
  ASSERT_EQ(Manager->Bars()->Count(), 2);
  TzvBar* Mine = Manager->Bars()->Items(1);
  EXPECT_EQ(Mine->Caption(), "Mine");
  EXPECT_TRUE(Mine->Visible());
  EXPECT_EQ(Mine->DockingStyle(), dsNone);
  EXPECT_EQ(Mine->FloatLeft(), CustomizingForm->Left() + CustomizingForm->Width() + 10);
  EXPECT_EQ(Mine->FloatTop(), 60);
  ASSERT_EQ(Rows->Items()->Count(), 2);
  EXPECT_EQ(Rows->ItemIndex(), 1);
  EXPECT_EQ(Rows->Items()->Strings(1), "Mine");
  // A bar of the user's own can get a new name and be deleted, not reset.
  EXPECT_TRUE(CustomizingForm->Part<TButton>("BBarRename")->Enabled());
  EXPECT_TRUE(CustomizingForm->Part<TButton>("BBarDelete")->Enabled());
  EXPECT_FALSE(CustomizingForm->Part<TButton>("BBarReset")->Enabled());

  // Rename: Cancel changes nothing; OK renames row and bar.
  InNameDialog({[](TzvBarNameEd* D) {
    EXPECT_EQ(D->Caption(), "Rename Toolbar");
    EXPECT_EQ(NameEdit(D)->Text(), "Mine");
    THeadless::TypeText("Lost");
    THeadless::KeyPress(VK_ESCAPE);
  }});
  ClickButton("BBarRename");
  EXPECT_EQ(Mine->Caption(), "Mine");
  InNameDialog({[](TzvBarNameEd*) {
    THeadless::KeyPress('A', THeadless::Ctrl);
    THeadless::TypeText("Ours");
    THeadless::KeyPress(VK_RETURN);
  }});
  ClickButton("BBarRename");
  EXPECT_EQ(Mine->Caption(), "Ours");
  EXPECT_EQ(Rows->Items()->Strings(1), "Ours");

  // Delete asks first; Cancel keeps the bar, OK frees it and selects the row before.
  std::vector<std::string> Asked;
  TModalResult Answer = mrCancel;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    Asked.push_back(Info.Text);
    return Answer;
  });
  ClickButton("BBarDelete");
  EXPECT_EQ(Manager->Bars()->Count(), 2);
  Answer = mrOk;
  ClickButton("BBarDelete");
  SetMessageDialogResponder(nullptr);
  EXPECT_EQ(Asked, (std::vector<std::string>(2, "Are you sure you want to delete the 'Ours' toolbar?")));
  EXPECT_EQ(Manager->Bars()->Count(), 1);
  EXPECT_EQ(Rows->Items()->Count(), 1);
  EXPECT_EQ(Rows->ItemIndex(), 0);
}

// Rows of the command list drawn as previews of their items, sampled on the screen.
TEST_F(CustomizingToolbarsTest, TheHelpButtonAsksForTheManagersHelpAndActivationRefreshesThePage) {
  TzvBar* Bar = NewBar("Tools", dsTop, 1);
  Manager->SetShowHelpButton(true);
  Manager->SetHelpContext(77);
  int Clicks = 0;
  Manager->OnHelpButtonClick = [&](TObject*) { ++Clicks; };
  std::vector<std::pair<WORD, intptr_t>> Asked;
  Application->OnHelp = [&](WORD Command, intptr_t Data, bool&) {
    Asked.emplace_back(Command, Data);
    return true;
  };
  Open();
  ClickButton("BHelp");
  Application->OnHelp = nullptr;
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Asked, (std::vector<std::pair<WORD, intptr_t>>{{WORD(HELP_CONTEXT), 77}}));

  // The bar changes while another window is active; coming back to the window shows it.
  Rows->SetItemIndex(Rows->Items()->IndexOfObject(Bar));
  CustomizingForm->UpdateToolbarButtons();
  ASSERT_TRUE(CustomizingForm->Part<TButton>("BBarDelete")->Enabled());
  TForm* Other = NewForm();
  Other->Show();
  THeadless::ProcessMessages();
  ASSERT_NE(GetActiveWindow(), CustomizingForm->Handle());
  Bar->SetAllowClose(false);
  TRect W{};
  GetWindowRect(CustomizingForm->Handle(), &W);
  THeadless::Click((W.Left + W.Right) / 2, W.Top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
  THeadless::ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), CustomizingForm->Handle());
  EXPECT_FALSE(CustomizingForm->Part<TButton>("BBarDelete")->Enabled());
  // Changes made while the window is active show in the bar's row at once.
  Bar->SetAllowClose(true);
  EXPECT_TRUE(CustomizingForm->Part<TButton>("BBarDelete")->Enabled());
  Bar->SetCaption("Renamed");
  EXPECT_EQ(Rows->Items()->Strings(Rows->Items()->IndexOfObject(Bar)), "Renamed");
  EXPECT_EQ(Rows->ItemIndex(), Rows->Items()->IndexOfObject(Bar));
}

TEST_F(CustomizingToolbarsTest, CommandRowsPreviewTheirItems) {
  TzvBarButton* Plain = NewButton(Manager, "&Plain");
  auto* Edit = New<TzvBarEdit>(Form);
  Edit->SetCategory(0);
  Edit->SetCaption("Edit");
  auto* Combo = New<TzvBarCombo>(Form);
  Combo->SetCategory(0);
  Combo->SetCaption("Combo");
  auto* Sub = New<TzvBarSubItem>(Form);
  Sub->SetCategory(0);
  Sub->SetCaption("Sub");
  TzvBarButton* Drop = NewButton(Manager, "Drop");
  Drop->SetButtonStyle(bsDropDown);
  Open();
  CustomizingForm->Part<TPageControl>("PageControl")->SetActivePage(CustomizingForm->Part<TTabSheet>("TabSheet2"));
  THeadless::ProcessMessages();
  TCommandsListBox* List = CustomizingForm->CommandsList();
  std::vector<TzvBarItem*> Order;
  for (int I = 0; I < List->Items()->Count(); ++I) Order.push_back(List->RowItem(I));
  auto RowOf = [&](TzvBarItem* Item) { return int(std::find(Order.begin(), Order.end(), Item) - Order.begin()); };
  // No row selected: every row in the button-face colours.
  List->SetItemIndex(-1);
  THeadless::ProcessMessages();
  auto Shot = THeadless::Screenshot();
  const COLORREF Face = GetSysColor(COLOR_BTNFACE), Text = GetSysColor(COLOR_BTNTEXT);
  auto At = [&](TzvBarItem* Item, int X, int Y) {
    TRect R = List->ItemRect(RowOf(Item));
    TPoint P = List->ClientToScreen({X < 0 ? R.Right + X : R.Left + X, R.Top + Y});
    return Shot->Pixel(P.X, P.Y);
  };
  // WhiteBox: the edit box reaching the right edge; Plain13: the face colour 13 pixels from the right edge,
  // where a drop-down button's arrow part begins with an etched line and a combo's arrow part lies.
  struct TCase {
    TzvBarItem* Item;
    bool WhiteBox, Plain13, Triangle;
  };
  const TCase Cases[] = {
      {Plain, false, true, false}, {Edit, true, false, false}, {Combo, true, true, false},
      {Sub, false, true, true},    {Drop, false, false, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Item->Caption());
    ASSERT_LT(RowOf(C.Item), int(Order.size()));
    EXPECT_EQ(At(C.Item, -20, 11) == RGB(255, 255, 255), C.WhiteBox);
    EXPECT_EQ(At(C.Item, -13, 5) == Face, C.Plain13);
    // The triangle's point column, 9 pixels left of the right edge, 7 below the top.
    EXPECT_EQ(At(C.Item, -9, 7) == Text, C.Triangle);
  }
  // Below the last row the list shows the button face.
  TRect Last = List->ItemRect(int(Order.size()) - 1);
  TPoint Below = List->ClientToScreen({Last.Left + 5, Last.Bottom + 5});
  ASSERT_LT(Last.Bottom + 5, List->ClientHeight());
  EXPECT_EQ(Shot->Pixel(Below.X, Below.Y), Face);
}

}  // namespace
