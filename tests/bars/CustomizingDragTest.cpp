// Customizing mode as the user drives it: the owner form disabled while the customizing window is up, and
// links dragged on, between and off the toolbars.

#include "ToolbarFixture.h"
#include "bars/zvBarCustForm.h"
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
