// The extended items as a person sees them, each written to a picture beside the test program: the date
// combo's drop-down under a toolbar, its dialog, the tree-view combo opened above its toolbar with the band
// on top, and a spin edit in a menu with its up button held.

#include <functional>
#include <string>

#include "WinItemFixture.h"
#include "bars/zvBarExtItems.h"
#include "platform/base/DateTime.h"
#include "platform/gdi/Surface.h"

namespace {

// A single pending action kept in a function-local static, because the timer procedure below is a
// plain function pointer that cannot capture anything; the OnModalBegin handler fills it and the
// timer runs it.
std::function<void()>& AtModal() {
  static std::function<void()> F;
  return F;
}

// Kills its own timer first so it fires only once; std::exchange empties the slot before the
// action runs, so a later tick or a nested modal loop finds nothing and the action never runs
// twice.
void RunAtModal(HWND, UINT, UINT_PTR Id, DWORD) {
  KillTimer(nullptr, Id);
  if (auto F = std::exchange(AtModal(), nullptr)) F();
}

class ExtItemsScreenshotTest : public WinItemTest {
 protected:
  // Pins the clock to one fixed day at noon (the 0.5 is half a day), so the date navigator frames
  // the same "today" on every run and the saved pictures stay comparable.
  void SetUp() override {
    WinItemTest::SetUp();
    SetNowProvider([] { return EncodeDate(2024, 3, 5) + 0.5; });
  }
  // Clears the modal hook and restores the real clock before the base fixture tears down, so no
  // later test inherits either.
  void TearDown() override {
    Application->OnModalBegin = nullptr;
    SetNowProvider(nullptr);
    WinItemTest::TearDown();
  }
  // Builds a "Tools" bar with a "Go" button ahead of Item, so Item is the second link. Processing
  // messages after docking lays the bar out, so the returned link's rectangle is valid before the
  // caller clicks it.
  TzvBarItemLink* OnToolbar(TzvBarItem* Item, TzvBarDockingStyle Style) {
    TzvBar* Bar = Manager->Bars()->Add();
    Bar->SetCaption("Tools");
    AddButton(Bar->ItemLinks(), "Go");
    TzvBarItemLink* L = Bar->ItemLinks()->Add();
    L->SetItem(Item);
    Bar->SetDockingStyle(Style);
    Bar->SetVisible(true);
    THeadless::ProcessMessages();
    return L;
  }
  // How many pixels of a screen rectangle have exactly this colour.
  static int Count(const TSurface& Shot, TRect R, COLORREF Colour) {
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) N += Shot.PixelColor(X, Y) == Colour;
    return N;
  }
  // ItemRect is in the bar control's client coordinates; mapping two points converts both corners
  // of the TRect, which is laid out as two TPoints, into screen coordinates.
  static TRect ItemRectOnScreen(TzvBarItemLink* L) {
    TRect R = L->ItemRect();
    MapWindowPoints(L->Links()->BarControl()->Handle(), nullptr, reinterpret_cast<TPoint*>(&R), 2);
    return R;
  }
  static TPoint CentreOnScreen(TzvBarItemLink* L) {
    const TRect R = ItemRectOnScreen(L);
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  }
  static TRect WindowRect(HWND Wnd) {
    TRect R{};
    GetWindowRect(Wnd, &R);
    return R;
  }
};

}  // namespace

// Clicking the combo's button opens the navigator. It must sit wholly below the item and show more
// than 8 dark-red pixels, the frame around the fixed today, and more than 40 button-face pixels.
TEST_F(ExtItemsScreenshotTest, DateDropDownUnderAToolbar) {
  auto* Combo = New<TzvBarDateCombo>(Form);
  Combo->SetCategory(0);
  TzvBarItemLink* L = OnToolbar(Combo, dsTop);
  ClickAt(ButtonPoint(L));
  TzvBarDateNavigator* Nav = Combo->Navigator();
  ASSERT_TRUE(Nav->HandleAllocated() && IsWindowVisible(Nav->Handle()));
  const TRect Window = WindowRect(Nav->Handle());
  EXPECT_GE(Window.Top, ItemRectOnScreen(L).Bottom) << "below the combo";
  auto Shot = THeadless::Screenshot();
  EXPECT_GT(Count(*Shot, Window, RGB(128, 0, 0)), 8) << "today is framed";
  EXPECT_GT(Count(*Shot, Window, GetSysColor(COLOR_BTNFACE)), 40) << "the selection and the button band";
  EXPECT_TRUE(THeadless::SaveScreenshot("extitems-date-dropdown.png"));
}

// Seen stays false if the dialog's modal loop never begins. The handler ignores every other modal
// loop and arms a 50 ms timer, so the checks run inside the running loop while the dialog is on
// screen; Escape then closes it so ClickAt can return.
TEST_F(ExtItemsScreenshotTest, DateDialog) {
  auto* Combo = New<TzvBarDateCombo>(Form);
  Combo->SetCategory(0);
  TzvBarItemLink* L = OnToolbar(Combo, dsLeft);
  bool Seen = false;
  Application->OnModalBegin = [&](TObject*) {
    if (!Combo->DialogForm()) return;
    AtModal() = [&] {
      TForm* F = Combo->DialogForm();
      const TRect Dialog = WindowRect(F->Handle());
      const TRect Nav = WindowRect(Combo->DialogNavigator()->Handle());
      Seen = IsWindowVisible(F->Handle()) && Dialog.Left <= Nav.Left && Nav.Right <= Dialog.Right;
      EXPECT_TRUE(THeadless::SaveScreenshot("extitems-date-dialog.png"));
      THeadless::KeyPress(VK_ESCAPE);
    };
    SetTimer(nullptr, 0, 50, &RunAtModal);
  };
  ClickAt(CentreOnScreen(L));
  EXPECT_TRUE(Seen);
}

TEST_F(ExtItemsScreenshotTest, TreeViewComboOpenedAboveWithTheBandOnTop) {
  // Puts the 260-pixel form at the bottom of a 768-pixel screen (top 508), so a bar docked at its
  // bottom leaves no room beneath and the tree must open above.
  Form->SetBounds(0, 768 - 260, 400, 260);
  auto* Combo = New<TzvBarTreeViewCombo>(Form);
  Combo->SetCategory(0);
  // One root with three children plus a second root; Expand(false) opens only the first root, not
  // recursively, giving five visible rows.
  TTreeNode* Root = Combo->Items()->Add(nullptr, "Documents");
  for (const char* S : {"Letters", "Reports", "Invoices"}) Combo->Items()->AddChild(Root, S);
  Combo->Items()->Add(nullptr, "Pictures");
  Root->Expand(false);
  TzvBarItemLink* L = OnToolbar(Combo, dsBottom);
  ClickAt(ButtonPoint(L));
  TzvBarTreeView* Tree = Combo->TreeView();
  ASSERT_TRUE(IsWindowVisible(Tree->Handle()));
  const TRect Window = WindowRect(Tree->Handle());
  const TPoint Client = Tree->ClientToScreen(TPoint{0, 0});
  // The tree window ends at or above the item's top edge, which proves it opened above.
  ASSERT_LE(Window.Bottom, ItemRectOnScreen(L).Top);
  auto Shot = THeadless::Screenshot();
  // The band: a row of button face above the tree's client area, its line in the window frame colour.
  const TRect Band{Window.Left + 1, Window.Top + 1, Window.Right - 1, Client.Y - 1};
  // More than four full rows of button face across the band's width, so the band is at least five
  // pixels tall.
  EXPECT_GT(Count(*Shot, Band, GetSysColor(COLOR_BTNFACE)), Band.Width() * 4);
  EXPECT_EQ(Shot->PixelColor(Client.X + 40, Client.Y - 1), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_TRUE(THeadless::SaveScreenshot("extitems-tree-above.png"));
}

// The prefix is appended after the number, so one step up from "3" reads "4 pages".
TEST_F(ExtItemsScreenshotTest, SpinEditInAMenuWithItsUpButtonHeld) {
  auto* Spin = New<TzvBarSpinEdit>(Form);
  Spin->SetCategory(0);
  Spin->SetCaption("&Copies");
  Spin->SetPrefix(" pages");
  Spin->SetText("3");
  TzvBarItemLink* L = AddLink(Popup->ItemLinks(), Spin);
  AddButton(Popup->ItemLinks(), "Print");
  Open(Popup->ItemLinks(), 100, 100);
  ClickAt(EditPoint(L));
  auto* Control = dynamic_cast<TzvBarSpinEditControl*>(L->Control());
  const TRect Area = Control->ButtonArea();
  ASSERT_FALSE(IsRectEmpty(&Area));
  // Three pixels below the button area's top lands in the upper (up) button.
  const TPoint Up = L->Links()->BarControl()->ClientToScreen(TPoint{(Area.Left + Area.Right) / 2, Area.Top + 3});
  THeadless::MouseMove(Up.X, Up.Y);
  // Only the press is sent, so the button is still held while the screenshot is taken.
  THeadless::MouseDown();
  THeadless::ProcessMessages();
  EXPECT_EQ(EditText(L), "4 pages");
  const TPoint Corner = L->Links()->BarControl()->ClientToScreen(TPoint{Area.Left, Area.Top});
  const TPoint Lower = L->Links()->BarControl()->ClientToScreen(TPoint{Area.Left, Area.Bottom - 2});
  auto Shot = THeadless::Screenshot();
  // Reads the top-left corner of the held up button and a pixel near the bottom of the lower
  // button on the same left edge.
  EXPECT_EQ(Shot->PixelColor(Corner.X, Corner.Y), GetSysColor(COLOR_BTNSHADOW)) << "the held button is sunken";
  EXPECT_EQ(Shot->PixelColor(Lower.X, Lower.Y), GetSysColor(COLOR_BTNHIGHLIGHT)) << "the other stands raised";
  EXPECT_TRUE(THeadless::SaveScreenshot("extitems-spin-pressed.png"));
  // Releases the press so the pointer capture does not outlive this test.
  THeadless::MouseUp();
  THeadless::ProcessMessages();
}
