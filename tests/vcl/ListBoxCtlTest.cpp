// The "LISTBOX" window class driven through messages and injected input.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "StdCtrlsTestUtil.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/native/ListBoxCtl.h"

namespace {

class ListBoxCtl : public NativeCtlTest {
 protected:
  void SetUp() override {
    NativeCtlTest::SetUp();
    RegisterListBoxClass();
    Font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  }
  void TearDown() override {
    NativeCtlTest::TearDown();
    DeleteObject(Font);
  }
  // Items 13 pixels high; the client area shows Rows of them.
  HWND Make(DWORD Style, std::vector<std::string> Items = {}, int Rows = 5, int X = 10) {
    HWND W = MakeChild(ListBoxClassName, Style | LBS_NOINTEGRALHEIGHT, "", {X, 10, X + 150, 10 + 13 * Rows});
    SendMessage(W, WM_SETFONT, reinterpret_cast<WPARAM>(Font), TRUE);
    for (auto& S : Items) SendMessage(W, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str()));
    Pump();
    Notifications().clear();
    return W;
  }
  static std::string ItemText(HWND W, int Index) {
    std::string S(size_t(SendMessage(W, LB_GETTEXTLEN, Index, 0)) + 1, '\0');
    S.resize(size_t(SendMessage(W, LB_GETTEXT, Index, reinterpret_cast<LPARAM>(S.data()))));
    return S;
  }
  static std::vector<std::string> AllItems(HWND W) {
    std::vector<std::string> R;
    for (int I = 0; I < SendMessage(W, LB_GETCOUNT, 0, 0); ++I) R.push_back(ItemText(W, I));
    return R;
  }
  static std::vector<int> Selected(HWND W) {
    std::vector<int> R(64);
    R.resize(size_t(SendMessage(W, LB_GETSELITEMS, R.size(), reinterpret_cast<LPARAM>(R.data()))));
    return R;
  }
  static TPoint ScreenOfItem(HWND W, int Index) {
    TRect R;
    SendMessage(W, LB_GETITEMRECT, Index, reinterpret_cast<LPARAM>(&R));
    TPoint P{R.Left + 20, R.Top + R.Height() / 2};
    ClientToScreen(W, &P);
    return P;
  }
  static void ClickItem(HWND W, int Index, UINT Mods = 0) {
    TPoint P = ScreenOfItem(W, Index);
    THeadless::Click(P.X, P.Y, VK_LBUTTON, Mods);
    Pump();
    THeadless::RunFor(1000);  // no double clicks from separate clicks
  }
  static int CurSel(HWND W) { return int(SendMessage(W, LB_GETCURSEL, 0, 0)); }

  HFONT Font = nullptr;
};

TEST_F(ListBoxCtl, ItemsAndData) {
  HWND W = Make(LBS_NOTIFY, {"one", "two"});
  EXPECT_EQ(SendMessage(W, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("between")), 1);
  EXPECT_EQ(SendMessage(W, LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("last")), 3);
  EXPECT_EQ(SendMessage(W, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("nowhere")), LB_ERR);
  EXPECT_EQ(AllItems(W), (std::vector<std::string>{"one", "between", "two", "last"}));
  EXPECT_EQ(SendMessage(W, LB_SETITEMDATA, 2, 0x1234), LB_OKAY);
  EXPECT_EQ(SendMessage(W, LB_GETITEMDATA, 2, 0), 0x1234);
  EXPECT_EQ(SendMessage(W, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessage(W, LB_GETITEMDATA, 1, 0), 0x1234);  // the data moved with its item
  EXPECT_EQ(SendMessage(W, LB_DELETESTRING, 7, 0), LB_ERR);
  EXPECT_EQ(SendMessage(W, LB_GETTEXTLEN, 7, 0), LB_ERR);
  SendMessage(W, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(W, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(CurSel(W), LB_ERR);
  EXPECT_TRUE(Notifications().empty());

  HWND Sorted = Make(LBS_SORT, {"pear", "Apple", "banana", "apple", "Cherry"});
  EXPECT_EQ(AllItems(Sorted), (std::vector<std::string>{"Apple", "apple", "banana", "Cherry", "pear"}));
  // Inserting keeps the given place even in a sorted list.
  SendMessage(Sorted, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zebra"));
  EXPECT_EQ(ItemText(Sorted, 0), "zebra");
}

TEST_F(ListBoxCtl, FindAndSelectString) {
  HWND W = Make(LBS_NOTIFY, {"Alpha", "beta", "alphabet", "Gamma", "ALPS"});
  struct TCase {
    UINT Msg;
    INT_PTR Start;
    const char* Text;
    LRESULT Expected;
  };
  const TCase Cases[] = {
      {LB_FINDSTRING, -1, "alp", 0},       {LB_FINDSTRING, 0, "alp", 2},     {LB_FINDSTRING, 2, "ALP", 4},
      {LB_FINDSTRING, 4, "alp", 0},        {LB_FINDSTRING, -1, "BET", 1},    {LB_FINDSTRING, -1, "delta", LB_ERR},
      {LB_FINDSTRING, 99, "gam", 3},       {LB_FINDSTRINGEXACT, -1, "alpha", 0},
      {LB_FINDSTRINGEXACT, 0, "ALPHA", 0}, {LB_FINDSTRINGEXACT, -1, "alp", LB_ERR},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(SendMessage(W, C.Msg, WPARAM(C.Start), reinterpret_cast<LPARAM>(C.Text)), C.Expected)
        << C.Msg << " " << C.Start << " " << C.Text;
  EXPECT_EQ(SendMessage(W, LB_SELECTSTRING, 2, reinterpret_cast<LPARAM>("al")), 4);
  EXPECT_EQ(CurSel(W), 4);
  EXPECT_EQ(SendMessage(W, LB_SELECTSTRING, 4, reinterpret_cast<LPARAM>("al")), 0);
  EXPECT_EQ(CurSel(W), 0);
  EXPECT_EQ(SendMessage(W, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("zz")), LB_ERR);
  EXPECT_EQ(CurSel(W), 0);
  EXPECT_TRUE(Notifications().empty());
}

TEST_F(ListBoxCtl, SingleSelectionByProgramMouseAndKeys) {
  HWND W = Make(LBS_NOTIFY | WS_VSCROLL, {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"});
  EXPECT_EQ(SendMessage(W, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(CurSel(W), 2);
  EXPECT_EQ(SendMessage(W, LB_SETCURSEL, WPARAM(-1), 0), LB_ERR);
  EXPECT_EQ(CurSel(W), LB_ERR);
  EXPECT_TRUE(Notifications().empty());  // the program's changes tell nothing

  SetFocus(W);
  Notifications().clear();
  ClickItem(W, 3);
  EXPECT_EQ(CurSel(W), 3);
  EXPECT_EQ(GetFocus(), W);
  EXPECT_EQ(Codes(), (std::vector<WORD>{LBN_SELCHANGE}));
  Notifications().clear();
  ClickItem(W, 3);  // the same item again still tells
  EXPECT_EQ(Codes(), (std::vector<WORD>{LBN_SELCHANGE}));

  struct TKey {
    UINT Key;
    int Expected;
  };
  const TKey Keys[] = {{VK_DOWN, 4}, {VK_UP, 3}, {VK_END, 9}, {VK_HOME, 0}, {VK_NEXT, 4}, {VK_NEXT, 8}, {VK_PRIOR, 4}};
  for (const auto& K : Keys) {
    Notifications().clear();
    Key(K.Key);
    EXPECT_EQ(CurSel(W), K.Expected) << K.Key;
    EXPECT_EQ(Codes(), (std::vector<WORD>{LBN_SELCHANGE})) << K.Key;
  }
  // The selection stays in view.
  Key(VK_END);
  EXPECT_EQ(SendMessage(W, LB_GETTOPINDEX, 0, 0), 5);
  EXPECT_EQ(GetScrollPos(W, SB_VERT), 5);
  Notifications().clear();
  Key(VK_END);
  EXPECT_TRUE(Notifications().empty());  // no change, no notification
  // Typing selects by the first letters.
  SendMessage(W, LB_RESETCONTENT, 0, 0);
  for (const char* S : {"apple", "banana", "blueberry", "cherry"}) SendMessage(W, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S));
  Type("b");
  EXPECT_EQ(CurSel(W), 1);
  Type("l");
  EXPECT_EQ(CurSel(W), 2);
  THeadless::RunFor(2000);
  Type("c");
  EXPECT_EQ(CurSel(W), 3);
}

TEST_F(ListBoxCtl, MouseSelectionFollowsTheHeldButton) {
  HWND W = Make(LBS_NOTIFY, {"a0", "a1", "a2", "a3", "a4"});
  SetFocus(W);
  Notifications().clear();
  TPoint A = ScreenOfItem(W, 1), B = ScreenOfItem(W, 3);
  THeadless::MouseMove(A.X, A.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(B.X, B.Y);
  Pump();
  EXPECT_EQ(CurSel(W), 3);
  EXPECT_TRUE(Notifications().empty());  // told once, when the button comes up
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(Codes(), (std::vector<WORD>{LBN_SELCHANGE}));
  EXPECT_EQ(GetCapture(), nullptr);

  // A press that began elsewhere and handed the capture over.
  Notifications().clear();
  ParentHook() = [&](UINT Msg, WPARAM, LPARAM, LRESULT&) {
    if (Msg == WM_LBUTTONDOWN) SetCapture(W);
    return false;
  };
  TPoint Outside{300, 300};
  ClientToScreen(Parent, &Outside);
  THeadless::MouseMove(Outside.X, Outside.Y);
  THeadless::MouseDown();
  TPoint C = ScreenOfItem(W, 2), D = ScreenOfItem(W, 4);
  THeadless::MouseMove(C.X, C.Y);
  Pump();
  EXPECT_EQ(GetCapture(), W);
  EXPECT_EQ(CurSel(W), 2);
  THeadless::MouseMove(D.X, D.Y);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(CurSel(W), 4);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Codes(), (std::vector<WORD>{LBN_SELCHANGE}));
  ParentHook() = nullptr;

  // A double click tells both.
  Notifications().clear();
  THeadless::RunFor(1000);
  TPoint E = ScreenOfItem(W, 0);
  THeadless::DoubleClick(E.X, E.Y);
  Pump();
  EXPECT_EQ(CurSel(W), 0);
  EXPECT_NE(std::find(Codes().begin(), Codes().end(), LBN_DBLCLK), Codes().end());
}

TEST_F(ListBoxCtl, ExtendedAndMultipleSelection) {
  HWND X = Make(LBS_NOTIFY | LBS_EXTENDEDSEL, {"a0", "a1", "a2", "a3", "a4", "a5"}, 6);
  ClickItem(X, 1);
  ClickItem(X, 3, THeadless::Shift);
  EXPECT_EQ(Selected(X), (std::vector<int>{1, 2, 3}));
  ClickItem(X, 5, THeadless::Ctrl);
  EXPECT_EQ(Selected(X), (std::vector<int>{1, 2, 3, 5}));
  ClickItem(X, 2, THeadless::Ctrl);
  EXPECT_EQ(Selected(X), (std::vector<int>{1, 3, 5}));
  ClickItem(X, 0);
  EXPECT_EQ(Selected(X), (std::vector<int>{0}));
  Key(VK_DOWN, THeadless::Shift);
  Key(VK_DOWN, THeadless::Shift);
  EXPECT_EQ(Selected(X), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(SendMessage(X, LB_GETSELCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(X, LB_GETCARETINDEX, 0, 0), 2);
  SendMessage(X, LB_SETSEL, TRUE, -1);
  EXPECT_EQ(SendMessage(X, LB_GETSELCOUNT, 0, 0), 6);
  SendMessage(X, LB_SELITEMRANGEEX, 4, 1);  // first after last: deselects
  EXPECT_EQ(Selected(X), (std::vector<int>{0, 5}));
  EXPECT_EQ(SendMessage(X, LB_SETCURSEL, 1, 0), LB_ERR);

  HWND M = Make(LBS_NOTIFY | LBS_MULTIPLESEL, {"b0", "b1", "b2"}, 3, 200);
  ClickItem(M, 0);
  ClickItem(M, 2);
  EXPECT_EQ(Selected(M), (std::vector<int>{0, 2}));
  ClickItem(M, 0);
  EXPECT_EQ(Selected(M), (std::vector<int>{2}));
  Key(VK_DOWN);
  Key(VK_SPACE);
  EXPECT_EQ(Selected(M), (std::vector<int>{1, 2}));
}

TEST_F(ListBoxCtl, OwnerDrawFixed) {
  std::vector<DRAWITEMSTRUCT> Drawn;
  std::vector<MEASUREITEMSTRUCT> Measured;
  ParentHook() = [&](UINT Msg, WPARAM, LPARAM LParam, LRESULT& Result) {
    if (Msg == WM_MEASUREITEM) {
      auto* MI = reinterpret_cast<MEASUREITEMSTRUCT*>(LParam);
      MI->itemHeight = 20;
      Measured.push_back(*MI);
      Result = TRUE;
      return true;
    }
    if (Msg == WM_DRAWITEM) {
      Drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(LParam));
      Result = TRUE;
      return true;
    }
    return false;
  };
  HWND W = Make(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, {}, 4);
  ASSERT_EQ(Measured.size(), 1u);
  EXPECT_EQ(Measured[0].CtlType, UINT(ODT_LISTBOX));
  EXPECT_EQ(SendMessage(W, LB_GETITEMHEIGHT, 0, 0), 20);
  // An empty focused list asks to draw the focus with item -1.
  SetFocus(W);
  Drawn.clear();
  UpdateWindow(W);
  ASSERT_EQ(Drawn.size(), 1u);
  EXPECT_EQ(Drawn[0].itemID, UINT(-1));
  EXPECT_EQ(Drawn[0].itemAction, UINT(ODA_FOCUS));
  EXPECT_TRUE(Drawn[0].itemState & ODS_FOCUS);

  for (const char* S : {"x0", "x1", "x2", "x3"}) SendMessage(W, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S));
  SendMessage(W, LB_SETITEMDATA, 1, 77);
  SendMessage(W, LB_SETCURSEL, 1, 0);
  Drawn.clear();
  UpdateWindow(W);
  // 52 pixels show items 0..2 (the third in part).
  ASSERT_EQ(Drawn.size(), 3u);
  for (UINT I = 0; I < 3; ++I) {
    EXPECT_EQ(Drawn[I].itemID, I);
    EXPECT_EQ(Drawn[I].rcItem, (TRect{0, int(I) * 20, 150, int(I) * 20 + 20}));
    EXPECT_EQ(Drawn[I].hwndItem, W);
  }
  EXPECT_EQ(Drawn[1].itemState, UINT(ODS_SELECTED | ODS_FOCUS));
  EXPECT_EQ(Drawn[1].itemData, 77u);
  EXPECT_EQ(Drawn[0].itemState, 0u);
  ParentHook() = nullptr;
}

TEST_F(ListBoxCtl, OwnerDrawVariable) {
  ParentHook() = [&](UINT Msg, WPARAM, LPARAM LParam, LRESULT& Result) {
    if (Msg != WM_MEASUREITEM) return false;
    auto* MI = reinterpret_cast<MEASUREITEMSTRUCT*>(LParam);
    MI->itemHeight = 10 + MI->itemID * 5;
    Result = TRUE;
    return true;
  };
  HWND W = Make(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, {"v0", "v1", "v2", "v3"}, 3);
  ParentHook() = nullptr;
  const int Heights[] = {10, 15, 20, 25};
  int Y = 0;
  for (int I = 0; I < 4; ++I) {
    TRect R;
    SendMessage(W, LB_GETITEMRECT, I, reinterpret_cast<LPARAM>(&R));
    EXPECT_EQ(R.Top, Y) << I;
    EXPECT_EQ(R.Height(), Heights[I]) << I;
    EXPECT_EQ(SendMessage(W, LB_GETITEMHEIGHT, I, 0), Heights[I]);
    Y += Heights[I];
  }
  EXPECT_EQ(LOWORD(DWORD_PTR(SendMessage(W, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 27)))), 2);
  // 39 pixels: the last page starts where the last items fill it.
  SendMessage(W, LB_SETTOPINDEX, 3, 0);
  EXPECT_EQ(SendMessage(W, LB_GETTOPINDEX, 0, 0), 3);
  SendMessage(W, LB_SETCURSEL, 0, 0);
  EXPECT_EQ(SendMessage(W, LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListBoxCtl, TopIndexAndIntegralHeight) {
  HWND W = Make(0, {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"}, 3);
  EXPECT_EQ(SendMessage(W, LB_SETTOPINDEX, 2, 0), LB_OKAY);
  EXPECT_EQ(SendMessage(W, LB_GETTOPINDEX, 0, 0), 2);
  SendMessage(W, LB_SETTOPINDEX, 7, 0);  // no further than the last page
  EXPECT_EQ(SendMessage(W, LB_GETTOPINDEX, 0, 0), 5);
  TRect R;
  SendMessage(W, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&R));
  EXPECT_EQ(R.Top, -13);
  EXPECT_EQ(SendMessage(W, LB_SETTOPINDEX, 50, 0), LB_ERR);

  HWND Integral = MakeChild(ListBoxClassName, 0, "", {200, 10, 300, 10 + 13 * 3 + 7});
  SendMessage(Integral, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  SetWindowPos(Integral, nullptr, 0, 0, 100, 13 * 4 + 5, SWP_NOMOVE | SWP_NOZORDER);
  TRect Client;
  GetClientRect(Integral, &Client);
  EXPECT_EQ(Client.Height(), 13 * 4);
  HWND Free = MakeChild(ListBoxClassName, LBS_NOINTEGRALHEIGHT, "", {200, 100, 300, 105});
  SendMessage(Free, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  SetWindowPos(Free, nullptr, 0, 0, 100, 13 * 4 + 5, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(Free, &Client);
  EXPECT_EQ(Client.Height(), 13 * 4 + 5);
}

TEST_F(ListBoxCtl, FocusNotificationsOnlyWithNotify) {
  HWND Quiet = Make(0, {"q"});
  HWND Loud = Make(LBS_NOTIFY, {"l"}, 5, 200);
  SetFocus(Quiet);
  SetFocus(Loud);
  SetFocus(Quiet);
  EXPECT_EQ(Codes(), (std::vector<WORD>{LBN_SETFOCUS, LBN_KILLFOCUS}));
  ClickItem(Quiet, 0);
  EXPECT_EQ(Codes(), (std::vector<WORD>{LBN_SETFOCUS, LBN_KILLFOCUS}));
  EXPECT_EQ(CurSel(Quiet), 0);
}

}  // namespace
