// Item controls: their metrics on toolbars and in menu rows, the check mark and sunken glyph of a Down
// command, and a drop-down button's two parts in a menu.

#include <functional>

#include "MenuFixture.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/win/Headless.h"

namespace {

class ItemControlsTest : public MenuTest {
 protected:
  TBitmap* NewGlyph() {
    auto* Glyph = New<TBitmap>();
    Glyph->SetSize(16, 16);
    // Navy on fuchsia, the transparent colour (the bottom-left pixel).
    Glyph->Canvas()->Brush()->SetColor(clFuchsia);
    Glyph->Canvas()->FillRect(TRect{0, 0, 16, 16});
    Glyph->Canvas()->Brush()->SetColor(clNavy);
    Glyph->Canvas()->FillRect(TRect{3, 3, 13, 13});
    return Glyph;
  }
  // A toolbar-like bar control on the form showing a sub item's links (the toolbar layout comes later; the
  // controls' metrics do not need it).
  TzvBarControl* NewToolbar(TzvBarItemLinks*& ALinks) {
    auto* Bar = New<TzvBarControl>(Manager);
    Bar->SetParent(Form);
    auto* Holder = New<TzvBarSubItem>(Form);
    ALinks = Holder->ItemLinks();
    ALinks->SetBarControl(Bar);
    Bar->SetItemLinks(ALinks);
    Bar->CalcDrawingConsts();
    return Bar;
  }
  int TextWidth(TCustomzvBarControl* Bar, const std::string& S) {
    TSize Size{};
    GetTextExtentPoint32(Bar->Canvas()->Handle(), S.c_str(), int(S.size()), &Size);
    return Size.cx;
  }
};

TEST_F(ItemControlsTest, ToolbarMetrics) {
  struct TCase {
    const char* Name;
    bool Large;
    int ArrowSetting;
    TzvBarButtonStyle Style;
    TzvBarPaintStyle Paint;
    bool Glyph;
    // From the caption's width C, the row height I and the font's size in points F.
    std::function<TSize(int C, int I, int F)> Expected;
  } Cases[] = {
      {"glyph", false, 9, bsDefault, psStandard, true, [](int, int, int) { return TSize{23, 22}; }},
      {"large glyph", true, 9, bsDefault, psStandard, true, [](int, int, int) { return TSize{39, 38}; }},
      {"drop-down", false, 9, bsDropDown, psStandard, true, [](int, int, int) { return TSize{23 + 9, 22}; }},
      {"large drop-down, even arrow made odd", true, 9, bsDropDown, psStandard, true,
       [](int, int, int) { return TSize{39 + 19, 38}; }},
      {"even arrow made odd", false, 10, bsDropDown, psStandard, true, [](int, int, int) { return TSize{23 + 11, 22}; }},
      {"large even arrow", true, 10, bsDropDown, psStandard, true, [](int, int, int) { return TSize{39 + 21, 38}; }},
      {"no glyph shows the caption", false, 9, bsDefault, psStandard, false,
       [](int C, int I, int F) { return TSize{C + F, std::max(I, 22)}; }},
      {"caption and glyph", false, 9, bsDefault, psCaptionGlyph, true,
       [](int C, int I, int) { return TSize{C + 23 + 4, std::max(I, 22)}; }},
      {"caption in menu only", false, 9, bsDefault, psCaptionInMenu, true, [](int, int, int) { return TSize{23, 22}; }},
  };
  TBitmap* Glyph = NewGlyph();
  for (const TCase& C : Cases) {
    Manager->SetLargeIcons(C.Large);
    Manager->SetButtonArrowWidth(C.ArrowSetting);
    TzvBarItemLinks* L = nullptr;
    TzvBarControl* Bar = NewToolbar(L);
    TzvBarButton* B = AddButton(L, "&Print");
    B->SetButtonStyle(C.Style);
    B->SetPaintStyle(C.Paint);
    if (C.Glyph) B->SetGlyph(Glyph);
    L->Items(0)->CreateControl();
    TzvBarItemControl* Control = L->Items(0)->Control();
    ASSERT_NE(Control, nullptr) << C.Name;
    TSize E = C.Expected(TextWidth(Bar, "Print"), Bar->ItemHeight(), Bar->Font()->Size());
    EXPECT_EQ(Control->GetWidth(), E.cx) << C.Name;
    EXPECT_EQ(Control->GetHeight(), E.cy) << C.Name;
    Bar->Free();
  }
  // Sub items on a toolbar that is not the main menu add half a row for their arrow; caption-only ones take
  // the signed font height off their caption width.
  Manager->SetLargeIcons(false);
  TzvBarItemLinks* L = nullptr;
  TzvBarControl* Bar = NewToolbar(L);
  TzvBarSubItem* Words = AddSubItem(L, "&Print");
  TzvBarSubItem* Pictured = AddSubItem(L, "&Print");
  Pictured->SetGlyph(Glyph);
  L->Items(0)->CreateControl();
  L->Items(1)->CreateControl();
  int C = TextWidth(Bar, "Print"), I = Bar->ItemHeight(), H = Bar->Font()->Height();
  ASSERT_LT(H, 0);
  EXPECT_EQ(Words->Links(0)->Control()->GetWidth(), C - (H + (H & 1)) + I / 2);
  EXPECT_EQ(Words->Links(0)->Control()->GetHeight(), I);
  EXPECT_EQ(Pictured->Links(0)->Control()->GetWidth(), C + 23 + 4 + I / 2);
  EXPECT_EQ(Pictured->Links(0)->Control()->GetHeight(), std::max(22, I));
  Glyph->Free();
}

TEST_F(ItemControlsTest, MenuRowWidths) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  TzvBarButton* Plain = AddButton(L, "&Print");
  TzvBarButton* Short = AddButton(L, "&Print");
  Short->SetShortCut(ShortCut('P', TShiftState{ssCtrl}));
  TzvBarSubItem* Sub = AddSubItem(L, "&Print");
  AddButton(Sub->ItemLinks(), "x");
  auto* List = New<TzvBarListItem>(Form);
  List->SetCaption("Print");
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  int C = TextWidth(Menu, "Print"), I = Menu->ItemHeight();
  EXPECT_EQ(Plain->Links(0)->Control()->GetWidth(), C + 2 * I + 6);
  EXPECT_EQ(Short->Links(0)->Control()->GetWidth(),
            C + 2 * I + 6 + TextWidth(Menu, ShortCutToText(Short->ShortCut())) + I - 6);
  EXPECT_EQ(Sub->Links(0)->Control()->GetWidth(), C + 2 * I + 3);
  for (int K = 0; K < 3; ++K) EXPECT_EQ(L->Items(K)->Control()->GetHeight(), I);
  // A container item shown as one entry reads "(caption)".
  TzvBarItemLink* Link = AddLink(L, List);
  Link->CreateControl();
  auto* Entry = dynamic_cast<TzvBarContainerItemControl*>(Link->Control());
  ASSERT_NE(Entry, nullptr);
  EXPECT_EQ(Entry->GetWidth(), TextWidth(Menu, "(Print)") + 2 * I + 3);
}

TEST_F(ItemControlsTest, ADownCommandShowsACheckMarkOrASunkenGlyph) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  TzvBarButton* Checked = AddButton(L, "Checked");
  Checked->SetButtonStyle(bsChecked);
  Checked->SetDown(true);
  TzvBarButton* WithGlyph = AddButton(L, "Glyph");
  WithGlyph->SetButtonStyle(bsChecked);
  WithGlyph->SetDown(true);
  TBitmap* Glyph = NewGlyph();
  WithGlyph->SetGlyph(Glyph);
  Glyph->Free();
  TzvBarButton* Up = AddButton(L, "Up");
  Up->SetButtonStyle(bsChecked);
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  auto Box = [&](TzvBarButton* B) {
    TRect R = B->Links(0)->ItemRect();
    TPoint O = Menu->ClientToScreen({R.Left, R.Top});
    return TRect{O.X, O.Y, O.X + R.Height(), O.Y + R.Height()};
  };
  auto Count = [&](const TRect& R, COLORREF Color) {
    auto Shot = THeadless::Screenshot();
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) N += Shot->PixelColor(X, Y) == Color;
    return N;
  };
  // The mark: black strokes in the box of the glyph-less Down command, none in the one that is up.
  EXPECT_GE(Count(Box(Checked), RGB(0, 0, 0)), 10);
  EXPECT_EQ(Count(Box(Up), RGB(0, 0, 0)), 0);
  // The glyph of a Down command sits in a sunken edge: shadow on the top-left, highlight on the bottom-right.
  TRect G = Box(WithGlyph);
  EXPECT_EQ(ScreenPixel(G.Left, G.Top + 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(ScreenPixel(G.Right - 1, G.Top + 5), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_GE(Count(G, RGB(0, 0, 128)), 64);  // the navy glyph
  // A disabled Down command draws its mark in the disabled colours.
  Checked->SetEnabled(false);
  THeadless::ProcessMessages();
  EXPECT_EQ(Count(Box(Checked), RGB(0, 0, 0)), 0);
  EXPECT_GE(Count(Box(Checked), GetSysColor(COLOR_BTNSHADOW)), 10);
}

TEST_F(ItemControlsTest, ADropDownRowOpensOnItsArrowAndClicksOnItsButton) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  TzvBarButton* Split = AddButton(L, "Split");
  Split->SetButtonStyle(bsDropDown);
  auto* DropMenu = New<TzvBarPopupMenu>(Form);
  DropMenu->SetBarManager(Manager);
  Split->SetDropDownMenu(DropMenu);
  AddButton(L, "Other");
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  auto* Control = dynamic_cast<TzvBarButtonControl*>(L->Items(0)->Control());
  ASSERT_NE(Control, nullptr);
  TRect R = L->Items(0)->ItemRect();
  EXPECT_EQ(Control->GetArrowWidth(), Menu->MenuArrowWidth());
  // The arrow part opens the drop-down menu and clicks nothing.
  TPoint Arrow = Menu->ClientToScreen({R.Right - Control->GetArrowWidth() / 2, (R.Top + R.Bottom) / 2});
  THeadless::Click(Arrow.X, Arrow.Y);
  THeadless::ProcessMessages();
  EXPECT_TRUE(Control->DroppedDown());
  EXPECT_TRUE(Clicks.empty());
  Control->CloseDropDown();
  // The button part clicks once.
  ClickRow(L->Items(0));
  EXPECT_EQ(Clicks, (std::vector<std::string>{"Split"}));
  EXPECT_EQ(MenuOf(L), nullptr);
}

TEST_F(ItemControlsTest, AListShownAsOneEntryOpensItsCommandsInAMenuOfItsOwn) {
  TzvBarItemLinks* L = nullptr;
  TzvBarControl* Bar = NewToolbar(L);
  Bar->SetBounds(10, 10, 200, 30);
  auto* List = New<TzvBarListItem>(Form);
  List->SetCategory(0);
  List->SetCaption("Windows");
  List->Items()->Add("one");
  List->Items()->Add("two");
  TzvBarItemLink* Link = AddLink(L, List);
  Link->CreateControl();
  Link->SetItemRect({0, 0, 60, 22});
  auto* Entry = dynamic_cast<TzvBarContainerItemControl*>(Link->Control());
  ASSERT_NE(Entry, nullptr);
  // The toolbar in menu mode with a title's menu open: the entry's menu opens at once.
  Bar->SetActive(true);
  Bar->SelectItem(Entry);
  Bar->SetDropDownMode(true);
  Entry->ControlPress(false);
  auto* Menu = dynamic_cast<TContainerItemSubMenuControl*>(Entry->GetSubMenuControl());
  ASSERT_NE(Menu, nullptr);
  EXPECT_EQ(Menu->ContainerItem(), List);
  EXPECT_EQ(Menu->OpenerControl(), Entry);
  EXPECT_EQ(Menu->BoundsRect().TopLeft(), Bar->ClientToScreen({0, 22}));  // below the entry
  ASSERT_EQ(List->ItemLinks()->Count(), 2);
  EXPECT_EQ(List->ItemLinks()->Items(0)->Item()->Caption(), "&1 one");
  EXPECT_EQ(Menu->SelectedControl(), List->ItemLinks()->Items(0)->Control());  // by keyboard: the first
  // Clicking a command counts for the entry's link and clicks the list with its index.
  int Uses = Link->UseCount();
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_GT(Link->UseCount(), Uses);
  EXPECT_EQ(Entry->GetSubMenuControl(), nullptr);
  EXPECT_EQ(ActiveBarControl(), nullptr);
  EXPECT_EQ(List->ItemLinks()->Count(), 0);  // the generated links went with the menu
  EXPECT_TRUE(List->Stale());
}

TEST_F(ItemControlsTest, AMenuWithoutVisibleLinksIsButtonFace) {
  TzvBarSubMenuControl* Menu = Open(Popup->ItemLinks(), 100, 100);
  TPoint P = Menu->ClientToScreen({Menu->ClientWidth() / 2, Menu->ClientHeight() / 2});
  EXPECT_EQ(ScreenPixel(P.X, P.Y), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
