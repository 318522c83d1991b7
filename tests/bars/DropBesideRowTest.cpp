// A command dragged out of the customizing window onto a bar's free space beside a row of links goes after
// that row's last link, with the insertion mark shown there while the pointer is over it; dropped where no
// row lies, it changes nothing.

#include "ToolbarFixture.h"
#include "bars/zvBarCustForm.h"
#include "platform/vcl/ComCtrlsPages.h"

namespace {

class DropBesideRowTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    Manager->Categories()->Add("Bars");
    Add = NewButton(Manager, "&Add Item");
    Delete = NewButton(Manager, "&Delete Item");
  }
  void TearDown() override {
    Manager->SetCustomizing(false);
    Application->OnModalBegin = nullptr;
    ToolbarTest::TearDown();
  }
  void Open() {
    Manager->SetCustomizing(true);
    THeadless::ProcessMessages();
    ASSERT_NE(CustomizingForm, nullptr);
  }
  void ShowPage(const char* Name) {
    CustomizingForm->Part<TPageControl>("PageControl")->SetActivePage(CustomizingForm->Part<TTabSheet>(Name));
    THeadless::ProcessMessages();
  }
  // Customize > Toolbars > New..., the name dialog confirmed as it comes: an empty floating bar.
  TzvBar* NewToolbarByTheUser() {
    Application->OnModalBegin = [](TObject*) {
      Application->OnModalBegin = nullptr;
      After(10, [] { THeadless::KeyPress(VK_RETURN); });
    };
    int Count = Manager->Bars()->Count();
    ShowPage("TabSheet1");
    TRect B = ScreenRect(CustomizingForm->Part<TWinControl>("BBarNew"));
    THeadless::Click((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
    THeadless::ProcessMessages();
    EXPECT_EQ(Manager->Bars()->Count(), Count + 1);
    return Manager->Bars()->Items(Manager->Bars()->Count() - 1);
  }
  // A bar of Count buttons of its own, outside the commands page's category.
  TzvBar* NewBarOfItsOwn(const std::string& Caption, TzvBarDockingStyle Style, int Count, int GroupEvery = 0) {
    TzvBar* Bar = NewBar(Caption, Style, Count, GroupEvery);
    for (int I = 0; I < Bar->ItemLinks()->Count(); ++I) Bar->ItemLinks()->Items(I)->Item()->SetCategory(1);
    return Bar;
  }
  // Drags Item's row of the command list to the screen point To; AtTheTarget runs while the pointer rests
  // there, before the release; Underway once the drag runs, before the pointer reaches the bar.
  void DragCommand(TzvBarItem* Item, TPoint To, std::function<void()> Underway = {},
                   std::function<void()> AtTheTarget = {}) {
    ShowPage("TabSheet2");
    TCommandsListBox* List = CustomizingForm->CommandsList();
    int Row = 0;
    while (Row < List->Items()->Count() && List->RowItem(Row) != Item) ++Row;
    ASSERT_LT(Row, List->Items()->Count());
    TRect R = List->ItemRect(Row);
    TPoint From = List->ClientToScreen({R.Left + 30, (R.Top + R.Bottom) / 2});
    // A press soon after the previous one would be a double click, which starts no drag.
    THeadless::RunFor(GetDoubleClickTime() + 1);
    if (Underway) After(15, Underway);
    if (AtTheTarget) After(45, AtTheTarget);
    THeadless::MouseMove(From.X, From.Y);
    THeadless::MouseDown();
    THeadless::Delay(10);
    THeadless::MouseMove(From.X + 10, From.Y);
    THeadless::Delay(10);
    THeadless::MouseMove(To.X - 1, To.Y);
    THeadless::Delay(10);
    THeadless::MouseMove(To.X, To.Y);
    THeadless::Delay(30);
    THeadless::MouseUp();
    THeadless::RunFor(100);
  }
  static std::vector<std::string> Captions(TzvBar* Bar) {
    std::vector<std::string> Result;
    for (int I = 0; I < Bar->ItemLinks()->Count(); ++I) Result.push_back(Bar->ItemLinks()->Items(I)->Item()->Caption());
    return Result;
  }
  static TRect LinkRect(TzvBar* Bar, int Index) { return Bar->ItemLinks()->Items(Index)->ItemRect(); }

  TzvBarButton* Add = nullptr;
  TzvBarButton* Delete = nullptr;
};

// The user's path: a new floating bar takes "Add Item", then "Delete Item" dropped on its body right of the
// button goes after it, and while the pointer rests there the mark stands at the button's right end.
TEST_F(DropBesideRowTest, ACommandDroppedRightOfTheOnlyButtonOfANewBarGoesAfterIt) {
  Open();
  TzvBar* Mine = NewToolbarByTheUser();
  ASSERT_EQ(Mine->DockingStyle(), dsNone);
  TzvBarControl* Window = Mine->BarControl();
  TRect Body = Window->ClientRect();
  DragCommand(Add, Window->ClientToScreen({Body.Width() / 2, Body.Height() / 2}));
  ASSERT_EQ(Captions(Mine), (std::vector<std::string>{"&Add Item"}));
  Body = Window->ClientRect();
  const TRect Button = Window->GetItemRect(Mine->ItemLinks()->Items(0)->Control());
  ASSERT_GT(Body.Width() - Button.Right, 20);
  const TPoint To = Window->ClientToScreen({(Button.Right + Body.Right) / 2, Body.Height() / 2});

  std::unique_ptr<TSurface> Underway, AtTheTarget;
  DragCommand(
      Delete, To, [&] { Underway = THeadless::Screenshot(); }, [&] { AtTheTarget = THeadless::Screenshot(); });
  ASSERT_TRUE(Underway && AtTheTarget);
  // On the bar only the mark differs: an inverted I-beam 6 pixels wide, flush with the button's right edge.
  const TPoint Origin = Window->ClientToScreen({0, 0});
  int Marked = 0, Elsewhere = 0;
  for (int Y = Body.Top; Y < Body.Bottom; ++Y)
    for (int X = Body.Left; X < Body.Right; ++X) {
      COLORREF Was = Underway->Pixel(Origin.X + X, Origin.Y + Y), Is = AtTheTarget->Pixel(Origin.X + X, Origin.Y + Y);
      if (Was == Is) continue;
      bool InMark = X >= Button.Right - 6 && X < Button.Right && Y >= Button.Top && Y < Button.Bottom;
      ++(InMark && Is == (~Was & 0xFFFFFF) ? Marked : Elsewhere);
    }
  EXPECT_EQ(Marked, 6 + 4 + 2 * (Button.Height() - 4) + 4 + 6);
  EXPECT_EQ(Elsewhere, 0);
  EXPECT_EQ(Captions(Mine), (std::vector<std::string>{"&Add Item", "&Delete Item"}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(Manager->Dragging());
}

// Captions in link order; "|" marks a link that begins a group.
TEST_F(DropBesideRowTest, ADropBesideARowGoesAfterItsLastLinkAndOneOnNoRowChangesNothing) {
  // B0 | B1 B2 B3 B4 floating right of the other windows: one line is too long for the window, so the group
  // goes down whole and the first row is the shorter one.
  auto TwoRows = [this] {
    TzvBar* Bar = NewBarOfItsOwn("Rows", dsNone, 5);
    Bar->ItemLinks()->Items(1)->SetBeginGroup(true);
    Bar->SetVisible(false);
    Bar->SetFloatLeft(720);
    Bar->SetFloatTop(100);
    Bar->SetVisible(true);
    THeadless::ProcessMessages();
    EXPECT_GT(LinkRect(Bar, 1).Top, LinkRect(Bar, 0).Bottom);
    EXPECT_LT(LinkRect(Bar, 0).Right, LinkRect(Bar, 2).Right);
    return Bar;
  };
  auto MainMenu = [this](TzvBarDockingStyle Style) {
    TzvBar* Bar = NewBarOfItsOwn("Menu", Style, 0);
    for (const char* Title : {"&File", "&Help"}) {
      auto* Sub = New<TzvBarSubItem>(Form);
      Sub->SetCaption(Title);
      Sub->SetCategory(1);
      Bar->ItemLinks()->Add()->SetItem(Sub);
    }
    Bar->SetIsMainMenu(true);
    THeadless::ProcessMessages();
    return Bar;
  };
  auto RightOf = [](TzvBar* Bar, int Index) {
    TRect L = LinkRect(Bar, Index);
    return TPoint{(L.Right + Bar->BarControl()->ClientWidth()) / 2, (L.Top + L.Bottom) / 2};
  };
  struct TCase {
    const char* Name;
    std::function<TzvBar*()> Make;
    std::function<TPoint(TzvBar*)> At;  // client point of the drop
    std::vector<std::string> After;
  };
  const TCase Cases[] = {
      {"floating, beside the shorter first row", TwoRows, [&](TzvBar* Bar) { return RightOf(Bar, 0); },
       {"B0", "&Delete Item", "|B1", "B2", "B3", "B4"}},
      {"floating, beside the second row", TwoRows, [&](TzvBar* Bar) { return RightOf(Bar, 4); },
       {"B0", "|B1", "B2", "B3", "B4", "&Delete Item"}},
      {"main menu bar, right of its last title", [&] { return MainMenu(dsTop); },
       [&](TzvBar* Bar) { return RightOf(Bar, 1); }, {"&File", "&Help", "&Delete Item"}},
      {"toolbar docked left using the rest, below its last button",
       [&] {
         TzvBar* Bar = NewBarOfItsOwn("Left", dsLeft, 2);
         Bar->SetUseRestSpace(true);
         THeadless::ProcessMessages();
         return Bar;
       },
       [&](TzvBar* Bar) {
         TRect L = LinkRect(Bar, 1);
         return TPoint{(L.Left + L.Right) / 2, (L.Bottom + Bar->BarControl()->ClientHeight()) / 2};
       },
       {"B0", "B1", "&Delete Item"}},
      // The separator's band belongs to the link after it: the drop goes before the separator, not to the end.
      {"docked toolbar, on the separator before a group", [&] { return NewBarOfItsOwn("Groups", dsTop, 3, 1); },
       [&](TzvBar* Bar) {
         TRect L = LinkRect(Bar, 1);
         return TPoint{L.Left - 3, (L.Top + L.Bottom) / 2};
       },
       {"B0", "&Delete Item", "|B1", "|B2"}},
      {"floating, on the caption", TwoRows,
       [&](TzvBar* Bar) { return TPoint{Bar->BarControl()->ClientWidth() / 2, -5}; },
       {"B0", "|B1", "B2", "B3", "B4"}},
      // The close button's strip lies below the row.
      {"floating main menu bar, below its row",
       [&] {
         Manager->SetShowCloseButton(true);
         return MainMenu(dsNone);
       },
       [&](TzvBar* Bar) { return TPoint{5, Bar->BarControl()->ClientHeight() - 3}; }, {"&File", "&Help"}},
  };
  Open();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TzvBar* Bar = C.Make();
    ASSERT_TRUE(Bar->BarControl() && Bar->BarControl()->HandleAllocated());
    TPoint At = C.At(Bar);
    DragCommand(Delete, Bar->BarControl()->ClientToScreen(At));
    std::vector<std::string> Seen;
    for (int I = 0; I < Bar->ItemLinks()->Count(); ++I) {
      TzvBarItemLink* L = Bar->ItemLinks()->Items(I);
      Seen.push_back((L->BeginGroup() ? "|" : "") + L->Item()->Caption());
    }
    EXPECT_EQ(Seen, C.After);
    EXPECT_EQ(GetCapture(), nullptr);
    // The next case starts from a manager without this bar and its items.
    std::vector<TzvBarItem*> Items;
    for (int I = 0; I < Bar->ItemLinks()->Count(); ++I)
      if (TzvBarItem* Item = Bar->ItemLinks()->Items(I)->Item(); Item != Add && Item != Delete) Items.push_back(Item);
    Bar->Free();
    for (TzvBarItem* Item : Items) Item->Free();
    Manager->SetShowCloseButton(false);
    THeadless::ProcessMessages();
  }
}

}  // namespace
