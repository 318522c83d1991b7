// F1 and WM_HELP in the default window procedure: the key asks for help on the focused window, and a
// request nobody answers climbs to a child's parent or a popup's owner.

#include <string>
#include <vector>

#include "Fixture.h"
#include "platform/win/Headless.h"

namespace {

struct THelpSeen {
  HWND Wnd;
  int ContextType;
  HANDLE Item;
  TPoint MousePos;
};

TEST_F(WinTest, F1AsksForHelpOnTheFocusedWindowAndTheRequestClimbsToWhoAnswers) {
  HWND Owner = MakeTop("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 50, 300, 200));
  HWND Parent = MakeChild(Owner, Bounds(10, 10, 200, 120));
  HWND Focused = MakeChild(Parent, Bounds(10, 10, 100, 60));
  HWND Popup = MakeTop("Popup", WS_POPUP | WS_BORDER | WS_VISIBLE, Bounds(400, 300, 100, 100), 0, Owner);
  std::vector<THelpSeen> Seen;
  for (HWND W : {Owner, Parent, Focused, Popup})
    Handlers()[W] = [&Seen](HWND Self, UINT Msg, WPARAM, LPARAM LParam, LRESULT&) {
      if (Msg == WM_HELP) {
        const auto* Info = reinterpret_cast<const HELPINFO*>(LParam);
        Seen.push_back({Self, Info->iContextType, Info->hItemHandle, Info->MousePos});
      }
      return false;  // unanswered: the default procedure passes it on
    };
  THeadless::MouseMove(77, 88);
  THeadless::ProcessMessages();
  SetFocus(Focused);
  THeadless::KeyPress(VK_F1);
  THeadless::ProcessMessages();
  ASSERT_EQ(Seen.size(), 3u);
  const HWND Order[3] = {Focused, Parent, Owner};
  for (size_t I = 0; I < 3; ++I) {
    EXPECT_EQ(Seen[I].Wnd, Order[I]);
    EXPECT_EQ(Seen[I].ContextType, HELPINFO_WINDOW);
    EXPECT_EQ(Seen[I].Item, Focused);
    EXPECT_EQ(Seen[I].MousePos, (TPoint{77, 88}));
  }

  // A popup passes it to its owner; a top-level window with no parent keeps it.
  Seen.clear();
  HELPINFO Info;
  Info.hItemHandle = Popup;
  SendMessage(Popup, WM_HELP, 0, reinterpret_cast<LPARAM>(&Info));
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0].Wnd, Popup);
  EXPECT_EQ(Seen[1].Wnd, Owner);

  // Answered where it arrives, it goes no further.
  Seen.clear();
  Handlers()[Focused] = [&Seen](HWND Self, UINT Msg, WPARAM, LPARAM, LRESULT& Result) {
    if (Msg != WM_HELP) return false;
    Seen.push_back({Self, 0, nullptr, {}});
    Result = TRUE;
    return true;
  };
  THeadless::KeyPress(VK_F1);
  THeadless::ProcessMessages();
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Seen[0].Wnd, Focused);
}

}  // namespace
