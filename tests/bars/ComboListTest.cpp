// Combos in menus and their drop-down list: browsing a closed combo, opening and closing the list from the
// keyboard and the mouse, picking a row by press-drag-release or by a later click, hot tracking, the list's
// frame and place.

#include <string>
#include <vector>

#include "WinItemFixture.h"
#include "platform/gdi/Surface.h"

namespace {

class ComboTest : public WinItemTest {
 protected:
  void SetUp() override {
    WinItemTest::SetUp();
    Combo = AddCombo(Popup->ItemLinks(), "&Size", {"Small", "Medium", "Large", "Huge"});
    AddButton(Popup->ItemLinks(), "Close");
    Menu = Open(Popup->ItemLinks(), 100, 100);
    Link = Popup->ItemLinks()->Items(0);
  }
  TCustomzvBarComboControl* Control() const { return dynamic_cast<TCustomzvBarComboControl*>(Link->Control()); }
  TzvBarComboControl* ComboControl() const { return dynamic_cast<TzvBarComboControl*>(Link->Control()); }
  TzvBarDropDownListBox* List() const { return Combo->ListBox(); }
  bool ListShown() const { return List()->HandleAllocated() && IsWindowVisible(List()->Handle()); }
  TRect ListRect() const {
    TRect R{};
    GetWindowRect(List()->Handle(), &R);
    return R;
  }
  // The screen point in the middle of a row of the open list.
  TPoint RowOfList(int Index) const {
    TRect R = List()->ItemRect(Index);
    return List()->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  void MoveTo(TPoint P) {
    THeadless::MouseMove(P.X, P.Y);
    THeadless::ProcessMessages();
  }

  TzvBarCombo* Combo = nullptr;
  TzvBarSubMenuControl* Menu = nullptr;
  TzvBarItemLink* Link = nullptr;
};

}  // namespace

TEST_F(ComboTest, UpAndDownBrowseAClosedComboAndEnterTakesTheBrowsedItem) {
  Combo->SetItemIndex(1);
  ClickAt(EditPoint(Link));
  ASSERT_TRUE(Control()->Focused());
  EXPECT_EQ(EditText(Link), "Medium");
  Log.clear();
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_EQ(EditText(Link), "Huge");
  Press(VK_DOWN);
  EXPECT_EQ(EditText(Link), "Huge") << "browsing stops at the last item";
  Press(VK_UP);
  EXPECT_EQ(EditText(Link), "Large");
  EXPECT_FALSE(Control()->DroppedDown());
  EXPECT_EQ(Combo->ItemIndex(), 1) << "browsing alone changes nothing";
  EXPECT_TRUE(Log.empty()) << "browsing is no typing";
  Press(VK_RETURN);
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(Combo->Text(), "Large");
  EXPECT_EQ(Log, (std::vector<std::string>{"change"}));
  EXPECT_EQ(MenuOf(Popup->ItemLinks()), nullptr);
}

TEST_F(ComboTest, TypedTextIsStoredAndFindsItsItem) {
  ClickAt(EditPoint(Link));
  Type("large");
  EXPECT_EQ(Log, (std::vector<std::string>(5, "curchange")));
  Press(VK_RETURN);
  EXPECT_EQ(Combo->Text(), "large");
  // Kept as typed; the item is found without regard to case.
  EXPECT_EQ(Combo->ItemIndex(), 2);
}

TEST_F(ComboTest, F4AndAltDownToggleTheListWhileLettersStillEdit) {
  ClickAt(EditPoint(Link));
  HWND Edit = Control()->EditWindow();
  struct TToggle {
    UINT Key, Modifiers;
  };
  for (TToggle T : {TToggle{VK_F4, 0}, TToggle{VK_DOWN, THeadless::Alt}, TToggle{VK_UP, THeadless::Alt}}) {
    SCOPED_TRACE(T.Key);
    Press(T.Key, T.Modifiers);
    EXPECT_TRUE(Control()->DroppedDown());
    EXPECT_TRUE(ListShown());
    EXPECT_EQ(GetFocus(), Edit);
    Press(T.Key, T.Modifiers);
    EXPECT_FALSE(Control()->DroppedDown());
    EXPECT_FALSE(ListShown());
    ASSERT_NE(MenuOf(Popup->ItemLinks()), nullptr) << "the Alt of Alt+Down leaves the menu open";
  }
  Press(VK_F4);
  ASSERT_TRUE(ListShown());
  Type("Me");
  EXPECT_EQ(EditText(Link), "Me");
  EXPECT_TRUE(ListShown());
  // The list follows the text: "Me" is no item, so nothing is selected and Medium scrolls to the top.
  EXPECT_EQ(List()->ItemIndex(), -1);
  EXPECT_EQ(ComboControl()->CurIndex(), 1);
  // Down goes to the list: its first key only selects the top row, which the edit then shows.
  Press(VK_DOWN);
  EXPECT_EQ(List()->ItemIndex(), 0);
  EXPECT_EQ(EditText(Link), "Small");
  Press(VK_DOWN);
  EXPECT_EQ(List()->ItemIndex(), 1);
  EXPECT_EQ(EditText(Link), "Medium");
  Press(VK_RETURN);
  EXPECT_EQ(Combo->ItemIndex(), 1);
  EXPECT_FALSE(ListShown());
}

TEST_F(ComboTest, PressOnTheArrowDragIntoTheListAndReleaseOnARowPicksItAndCloses) {
  HWND Focus = GetFocus();
  TPoint Arrow = ButtonPoint(Link);
  THeadless::MouseMove(Arrow.X, Arrow.Y);
  THeadless::MouseDown();
  THeadless::ProcessMessages();
  ASSERT_TRUE(ListShown());
  EXPECT_TRUE(List()->PressPending());
  EXPECT_EQ(GetCapture(), List()->Handle());
  MoveTo(RowOfList(0));
  MoveTo(RowOfList(2));
  EXPECT_FALSE(List()->PressPending());
  EXPECT_EQ(List()->ItemIndex(), 2);
  EXPECT_EQ(GetFocus(), Control()->EditWindow()) << "the list never takes the focus";
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(Combo->Text(), "Large");
  EXPECT_FALSE(ListShown());
  EXPECT_EQ(MenuOf(Popup->ItemLinks()), nullptr);
  EXPECT_EQ(GetFocus(), Focus);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboTest, AReleaseOutsideKeepsTheListOpenAndALaterClickPicks) {
  ClickAt(ButtonPoint(Link));
  ASSERT_TRUE(ListShown());
  EXPECT_FALSE(List()->PressPending());
  EXPECT_EQ(GetCapture(), nullptr);
  // Hovering moves the list's selection only: the edit shows no row before a pick.
  MoveTo(RowOfList(1));
  EXPECT_EQ(List()->ItemIndex(), 1);
  MoveTo(RowOfList(3));
  EXPECT_EQ(List()->ItemIndex(), 3);
  EXPECT_EQ(EditText(Link), "");
  EXPECT_EQ(Combo->ItemIndex(), -1);
  EXPECT_EQ(GetFocus(), Control()->EditWindow());
  ClickAt(RowOfList(0));
  EXPECT_EQ(Combo->ItemIndex(), 0);
  EXPECT_FALSE(ListShown());
}

TEST_F(ComboTest, AComboWhoseEditorIsHiddenOpensItsListOnAValueClick) {
  Combo->SetShowEditor(false);
  Combo->SetItemIndex(3);
  Menu->Invalidate();
  THeadless::ProcessMessages();
  TzvBarWinControl* C = ControlOf(Link);
  EXPECT_EQ(C->EditArea().Width(), 0);
  TRect Value = C->PaintedEditRect();
  ClickAt(Menu->ClientToScreen(TPoint{Value.Left + 4, (Value.Top + Value.Bottom) / 2}));
  EXPECT_TRUE(Control()->DroppedDown());
  EXPECT_TRUE(ListShown());
}

TEST_F(ComboTest, TheListHasARaisedFrameTwoPixelsWideAndOpensBesideTheMenuRow) {
  ClickAt(ButtonPoint(Link));
  ASSERT_TRUE(ListShown());
  TRect W = ListRect();
  TRect Client = List()->ClientRect();
  EXPECT_EQ(W.Width() - Client.Width(), 4);
  EXPECT_EQ(W.Height() - Client.Height(), 4);
  // Four rows fit without a scroll bar: 4 + the rows' heights.
  EXPECT_EQ(W.Height(), 4 + 4 * Combo->ItemHeights(0));
  // Beside the row in a menu: the list's top left is the row's top right.
  TPoint RowTopRight = Menu->ClientToScreen(TPoint{Link->ItemRect().Right, Link->ItemRect().Top});
  EXPECT_EQ(W.Left, RowTopRight.X);
  EXPECT_EQ(W.Top, RowTopRight.Y);
  auto Shot = THeadless::Screenshot();
  EXPECT_EQ(Shot->PixelColor(W.Left, W.Top + 5), GetSysColor(COLOR_3DLIGHT)) << "outer light edge";
  EXPECT_EQ(Shot->PixelColor(W.Left + 1, W.Top + 5), GetSysColor(COLOR_BTNHIGHLIGHT)) << "inner light edge";
  EXPECT_EQ(Shot->PixelColor(W.Right - 1, W.Top + 5), GetSysColor(COLOR_3DDKSHADOW)) << "outer dark edge";
  EXPECT_EQ(Shot->PixelColor(W.Right - 2, W.Top + 5), GetSysColor(COLOR_BTNSHADOW)) << "inner dark edge";
  // The list is an owned topmost tool window.
  EXPECT_EQ(GetWindow(List()->Handle(), GW_OWNER), Form->Handle());
  EXPECT_TRUE(GetWindowLongPtr(List()->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(GetWindowLongPtr(List()->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

TEST_F(ComboTest, NearTheRightEdgeTheListOpensLeftOfTheRow) {
  Menu->CloseAll();
  THeadless::ProcessMessages();
  TRect Work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0);
  Menu = Open(Popup->ItemLinks(), Work.Right - 160, 100);
  Link = Popup->ItemLinks()->Items(0);
  ClickAt(ButtonPoint(Link));
  ASSERT_TRUE(ListShown());
  TRect W = ListRect();
  TRect Row = Link->ItemRect();
  TPoint RowTopLeft = Menu->ClientToScreen(TPoint{Row.Left, Row.Top});
  EXPECT_EQ(W.Right, RowTopLeft.X);
  EXPECT_LE(W.Right, Work.Right);
}

// What a person sees: a menu with an edit showing its text, a disabled combo and a combo whose list is
// dropped down with a row under the pointer; saved as combo-list.png beside the test program.
TEST_F(ComboTest, ScreenshotOfAComboListDroppedDownInAMenu) {
  Menu->CloseAll();
  THeadless::ProcessMessages();
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddEdit(L, "&Find", "needle");
  TzvBarCombo* Off = AddCombo(L, "&Zoom", {"100%"});
  Off->SetItemIndex(0);
  Off->SetEnabled(false);
  Combo->SetItemIndex(1);
  Menu = Open(L, 150, 120);
  ClickAt(ButtonPoint(Link));
  ASSERT_TRUE(ListShown());
  MoveTo(RowOfList(2));
  EXPECT_TRUE(THeadless::SaveScreenshot("combo-list.png"));
  auto Shot = THeadless::Screenshot();
  // The hot row is highlighted; the edit's box shows the window colour; the enabled arrow is button text.
  TPoint Row = RowOfList(2);
  EXPECT_EQ(Shot->PixelColor(Row.X, Row.Y - 2), GetSysColor(COLOR_HIGHLIGHT));
  TzvBarItemLink* EditLink = L->Items(2);
  TRect Box = ControlOf(EditLink)->PaintedEditRect();
  TPoint Inside = Menu->ClientToScreen(TPoint{Box.Right - 3, Box.Top + 2});
  EXPECT_EQ(Shot->PixelColor(Inside.X, Inside.Y), GetSysColor(COLOR_WINDOW));
  int ArrowText = 0, DisabledArrow = 0;
  auto Count = [&](TzvBarItemLink* AL, COLORREF Color) {
    TRect B = dynamic_cast<TCustomzvBarComboControl*>(AL->Control())->ButtonRect();
    int N = 0;
    for (int Y = B.Top; Y < B.Bottom; ++Y)
      for (int X = B.Left; X < B.Right; ++X) {
        TPoint P = Menu->ClientToScreen(TPoint{X, Y});
        N += Shot->PixelColor(P.X, P.Y) == Color;
      }
    return N;
  };
  ArrowText = Count(Link, GetSysColor(COLOR_BTNTEXT));
  DisabledArrow = Count(L->Items(3), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_GE(ArrowText, 6);
  EXPECT_GE(DisabledArrow, 6);
  EXPECT_EQ(Count(L->Items(3), GetSysColor(COLOR_BTNTEXT)), 0);
}

namespace {

// A new menu font reaches the list too: its window is made anew for each drop-down.
TEST_F(ComboTest, TheListTakesTheMenuFontAsItIsNow) {
  Manager->SetScaled(false);  // the edit font is then the manager's font itself
  ClickAt(EditPoint(Link));
  Press(VK_F4);
  ASSERT_TRUE(ListShown());
  Press(VK_F4);
  ASSERT_FALSE(Control()->DroppedDown());
  NONCLIENTMETRICS Metrics;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0);
  ASSERT_NE(List()->Font()->Height(), -17);
  Metrics.lfMenuFont.lfHeight = -17;
  SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof Metrics, &Metrics, SPIF_SENDCHANGE);
  THeadless::ProcessMessages();
  ASSERT_EQ(Manager->Font()->Height(), -17);
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  Menu = Open(Popup->ItemLinks(), 100, 100);
  ClickAt(EditPoint(Link));
  Press(VK_F4);
  ASSERT_TRUE(ListShown());
  EXPECT_EQ(List()->Font()->Height(), -17);
}

}  // namespace
