// TListBox over the list box window class.

#include <string>
#include <vector>

#include "StdCtrlsFixture.h"
#include "platform/base/Filer.h"
#include "platform/vcl/native/ListBoxCtl.h"

namespace {

class ListBox : public StdCtrlsTest {
 protected:
  TListBox* Make(std::vector<std::string> Items = {}) {
    auto* L = Add<TListBox>(10, 10, 150, 13 * 6 + 4);
    for (auto& S : Items) L->Items()->Add(S);
    return L;
  }
  void ClickItem(TListBox* L, int Index, UINT Modifiers = 0) {
    TRect R = L->ItemRect(Index);
    THeadless::Delay(GetDoubleClickTime() + 1);
    TPoint P = L->ClientToScreen({R.Left + 10, R.Top + R.Height() / 2});
    THeadless::Click(P.X, P.Y, VK_LBUTTON, Modifiers);
    Pump();
  }
};

TEST_F(ListBox, ItemsWithObjectsBeforeAndAfterTheWindow) {
  TObject A, B;
  auto* L = Make();
  L->Items()->AddObject("alpha", &A);
  L->Items()->Add("beta");
  L->SetItemIndex(1);
  EXPECT_FALSE(L->HandleAllocated());
  ShowForm();
  EXPECT_TRUE(L->HandleAllocated());
  EXPECT_EQ(SendMessage(L->Handle(), LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(L->Items()->Get(0), "alpha");
  EXPECT_EQ(L->Items()->Objects(0), &A);
  EXPECT_EQ(L->ItemIndex(), 1);
  L->Items()->InsertObject(1, "between", &B);
  EXPECT_EQ(L->Items()->Objects(1), &B);
  EXPECT_EQ(L->Items()->IndexOf("BETA"), 2);
  L->Items()->SetStrings(1, "middle");
  EXPECT_EQ(L->Items()->Get(1), "middle");
  EXPECT_EQ(L->Items()->Objects(1), &B);
  EXPECT_THROW(L->Items()->Get(7), EListError);

  // A new window (another style) keeps items, objects and the selection.
  L->SetItemIndex(2);
  L->SetStyle(lbOwnerDrawFixed);
  EXPECT_EQ(L->Items()->Count(), 3);
  EXPECT_EQ(L->Items()->Objects(0), &A);
  EXPECT_EQ(L->ItemIndex(), 2);
  L->Clear();
  EXPECT_EQ(L->Items()->Count(), 0);
  EXPECT_EQ(L->ItemIndex(), -1);
}

TEST_F(ListBox, SortedItems) {
  auto* L = Make({"pear", "Apple", "banana"});
  L->SetSorted(true);
  EXPECT_EQ(L->Items()->Text(), "Apple\r\nbanana\r\npear\r\n");
  ShowForm();
  L->Items()->Add("cherry");
  EXPECT_EQ(L->Items()->Get(2), "cherry");
}

TEST_F(ListBox, ClicksButNotItemIndexFireOnClick) {
  auto* L = Make({"a0", "a1", "a2", "a3"});
  int Clicks = 0, DoubleClicks = 0;
  L->OnClick = [&](TObject*) { ++Clicks; };
  L->OnDblClick = [&](TObject*) { ++DoubleClicks; };
  ShowForm();
  L->SetItemIndex(2);
  EXPECT_EQ(Clicks, 0);
  ClickItem(L, 1);
  EXPECT_EQ(L->ItemIndex(), 1);
  EXPECT_EQ(Clicks, 1);
  EXPECT_TRUE(L->Focused());
  Key(VK_DOWN);
  EXPECT_EQ(L->ItemIndex(), 2);
  EXPECT_EQ(Clicks, 2);
  THeadless::Delay(GetDoubleClickTime() + 1);
  TRect R = L->ItemRect(3);
  TPoint P = L->ClientToScreen({R.Left + 10, R.Top + 3});
  THeadless::DoubleClick(P.X, P.Y);
  Pump();
  EXPECT_EQ(L->ItemIndex(), 3);
  EXPECT_EQ(DoubleClicks, 1);
}

TEST_F(ListBox, MultiSelect) {
  auto* L = Make({"a0", "a1", "a2", "a3"});
  L->SetMultiSelect(true);
  ShowForm();
  ClickItem(L, 0);
  ClickItem(L, 2, THeadless::Shift);
  EXPECT_EQ(L->SelCount(), 3);
  EXPECT_TRUE(L->Selected(1));
  L->SetSelected(1, false);
  EXPECT_FALSE(L->Selected(1));
  EXPECT_EQ(L->SelCount(), 2);
  EXPECT_EQ(L->ItemIndex(), 2);
  EXPECT_THROW(L->Selected(9), EListError);
  L->SetExtendedSelect(false);  // a new window; one click, one toggle
  EXPECT_EQ(L->SelCount(), 0);
  ClickItem(L, 3);
  ClickItem(L, 0);
  ClickItem(L, 3);
  EXPECT_FALSE(L->Selected(3));
  EXPECT_TRUE(L->Selected(0));
  EXPECT_EQ(L->SelCount(), 1);
}

TEST_F(ListBox, OwnerDrawFixed) {
  auto* L = Make({"x0", "x1", "x2"});
  L->SetStyle(lbOwnerDrawFixed);
  L->SetItemHeight(20);
  std::vector<std::pair<int, TOwnerDrawState>> Drawn;
  L->OnDrawItem = [&](TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State) {
    EXPECT_EQ(Control, L);
    EXPECT_EQ(Rect.Height(), 20);
    Drawn.push_back({Index, State});
    L->Canvas()->FillRect(Rect);
  };
  ShowForm();
  L->SetItemIndex(1);
  L->SetFocus();
  Drawn.clear();
  L->Repaint();
  ASSERT_EQ(Drawn.size(), 3u);
  EXPECT_EQ(Drawn[1].first, 1);
  EXPECT_TRUE(Drawn[1].second.Contains(odSelected));
  EXPECT_TRUE(Drawn[1].second.Contains(odFocused));
  EXPECT_TRUE(Drawn[0].second.Empty());
  // The canvas came with the highlight colours for the selected item.
  L->OnDrawItem = nullptr;
  L->Repaint();
  auto Shot = THeadless::Screenshot();
  TPoint Selected = L->ClientToScreen({L->ClientWidth() - 5, 30});
  EXPECT_EQ(Shot->PixelColor(Selected.X, Selected.Y), GetSysColor(COLOR_HIGHLIGHT));
  TPoint Plain = L->ClientToScreen({L->ClientWidth() - 5, 10});
  EXPECT_EQ(Shot->PixelColor(Plain.X, Plain.Y), GetSysColor(COLOR_WINDOW));

  // An empty list gets the default drawing: the focus rectangle where the first item would be.
  L->Clear();
  L->Repaint();
  Shot = THeadless::Screenshot();
  TPoint Corner = L->ClientToScreen({0, 0});
  EXPECT_NE(Shot->PixelColor(Corner.X, Corner.Y), GetSysColor(COLOR_WINDOW));
}

TEST_F(ListBox, OwnerDrawVariableMeasuresEachItem) {
  auto* L = Make();
  L->SetStyle(lbOwnerDrawVariable);
  L->OnMeasureItem = [&](TWinControl*, int Index, int& Height) { Height = 10 + 4 * Index; };
  ShowForm();
  for (const char* S : {"v0", "v1", "v2"}) L->Items()->Add(S);
  EXPECT_EQ(L->ItemRect(0), (TRect{0, 0, L->ClientWidth(), 10}));
  EXPECT_EQ(L->ItemRect(1), (TRect{0, 10, L->ClientWidth(), 24}));
  EXPECT_EQ(L->ItemRect(2), (TRect{0, 24, L->ClientWidth(), 42}));
  EXPECT_EQ(L->ItemAtPos({5, 30}, true), 2);
  EXPECT_EQ(L->ItemAtPos({5, 60}, true), -1);
  EXPECT_EQ(L->ItemAtPos({5, 60}, false), 3);
}

TEST_F(ListBox, TopIndexAndItemAtPos) {
  auto* L = Make();
  for (int I = 0; I < 20; ++I) L->Items()->Add("item " + std::to_string(I));
  ShowForm();
  EXPECT_EQ(L->ItemHeight(), 13);
  L->SetTopIndex(5);
  EXPECT_EQ(L->TopIndex(), 5);
  EXPECT_EQ(L->ItemAtPos({5, 14}, true), 6);
  EXPECT_EQ(L->ItemRect(5).Top, 0);
  L->SetItemIndex(0);
  EXPECT_EQ(L->TopIndex(), 0);
  // A selection string search moves the selection without a click.
  int Clicks = 0;
  L->OnClick = [&](TObject*) { ++Clicks; };
  EXPECT_EQ(SendMessage(L->Handle(), LB_SELECTSTRING, WPARAM(-1), LPARAM("ITEM 1")), 1);
  EXPECT_EQ(L->ItemIndex(), 1);
  EXPECT_EQ(Clicks, 0);
}

TEST_F(ListBox, StreamsItsItems) {
  auto* L = Make({"one", "two"});
  L->SetName("List1");
  L->SetSorted(true);
  L->SetStyle(lbOwnerDrawFixed);
  const std::string Text = WriteComponent(Form);
  EXPECT_NE(Text.find("Sorted = True"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Style = lbOwnerDrawFixed"), std::string::npos) << Text;
  EXPECT_NE(Text.find("'two'"), std::string::npos) << Text;
}

}  // namespace
