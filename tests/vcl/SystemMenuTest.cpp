// The system menu: opened by Alt+Space and by a press on the caption's icon place, entries enabled by the
// window's state and styles, a choice sent back as a system command, the window's own copy.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "StdCtrlsFixture.h"
#include "platform/vcl/native/MenuCtl.h"

namespace {

// Runs one step inside the menu loop, on a timer tick.
std::function<void()>& Step() {
  static std::function<void()> S;
  return S;
}
void SystemMenuStepTimer(HWND, UINT, UINT_PTR Id, DWORD) {
  KillTimer(nullptr, Id);
  if (auto S = std::move(Step())) S();
}

struct TOpened {
  HWND MenuWnd = nullptr;
  TRect MenuRect{};
  std::vector<std::string> Entries;  // caption, then " (grayed)" when disabled
};

// The window's system menu as its entries: caption, then " (grayed)" when disabled.
std::vector<std::string> EntriesOf(HWND Wnd) {
  std::vector<std::string> Entries;
  HMENU Menu = GetSystemMenu(Wnd, FALSE);
  for (int I = 0; I < GetMenuItemCount(Menu); ++I) {
    char Text[64] = {};
    GetMenuString(Menu, UINT(I), Text, sizeof Text, MF_BYPOSITION);
    if (!Text[0]) continue;
    std::string E = Text;
    if (GetMenuState(Menu, UINT(I), MF_BYPOSITION) & MF_GRAYED) E += " (grayed)";
    Entries.push_back(E);
  }
  return Entries;
}

class SystemMenu : public StdCtrlsTest {
 protected:
  void TearDown() override {
    Step() = nullptr;
    StdCtrlsTest::TearDown();
  }
  // Opens the menu by Open, records what it shows, then runs Then inside the loop (Esc by default).
  TOpened OpenAndLook(TForm* Of, const std::function<void()>& Open, std::function<void()> Then = {}) {
    TOpened R;
    Step() = [&R, Wnd = Of->Handle(), Then = std::move(Then)] {
      R.MenuWnd = GetOpenMenuWindow();
      if (R.MenuWnd) {
        GetWindowRect(R.MenuWnd, &R.MenuRect);
        R.Entries = EntriesOf(Wnd);
      }
      if (Then)
        Then();
      else
        THeadless::KeyPress(VK_ESCAPE);
    };
    SetTimer(nullptr, 0, 20, &SystemMenuStepTimer);
    Open();
    Pump();
    Step() = nullptr;  // a menu that never opened leaves its step unrun
    return R;
  }
  static void AltSpace() {
    THeadless::KeyPress(VK_SPACE, THeadless::Alt);
    Pump();
  }
};

TEST_F(SystemMenu, AltSpaceOpensBelowTheCaptionAndCloseCloses) {
  ShowForm();
  std::vector<std::string> Closed;
  Form->OnClose = [&](TObject*, TCloseAction&) { Closed.push_back("close"); };
  // Chosen by the mouse: a key's release would outlive the form it closes.
  const TOpened Seen = OpenAndLook(Form, &AltSpace, [] {
    TRect Item;
    ASSERT_TRUE(GetMenuItemRect(GetOpenMenuWindow(), nullptr, 6, &Item));
    THeadless::Click((Item.Left + Item.Right) / 2, (Item.Top + Item.Bottom) / 2);
  });
  ASSERT_NE(Seen.MenuWnd, nullptr);
  TRect FormRect;
  GetWindowRect(Form->Handle(), &FormRect);
  TPoint ClientTop = Form->ClientToScreen({0, 0});
  EXPECT_EQ(Seen.MenuRect.Left, FormRect.Left + GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(Seen.MenuRect.Top, ClientTop.Y);
  EXPECT_EQ(Closed, std::vector<std::string>{"close"});
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(GetOpenMenuWindow(), nullptr);
}

TEST_F(SystemMenu, AltSpaceFromAControlInsideOpensTheFormsMenu) {
  auto* Edit = Add<TEdit>(10, 10, 100, 21);
  ShowForm();
  Edit->SetFocus();
  const TOpened Seen = OpenAndLook(Form, &AltSpace);
  ASSERT_NE(Seen.MenuWnd, nullptr);
  EXPECT_EQ(Seen.Entries.size(), 6u);
  EXPECT_EQ(Edit->Text(), "");
  EXPECT_TRUE(Form->Visible());
}

TEST_F(SystemMenu, EntriesFollowStateAndStyles) {
  struct TCase {
    const char* Name;
    TFormBorderStyle Border;
    TWindowState State;
    std::vector<std::string> Entries;
  };
  const TCase Cases[] = {
      {"sizeable, normal",
       bsSizeable,
       wsNormal,
       {"&Restore (grayed)", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "&Close\tAlt+F4"}},
      {"sizeable, maximized",
       bsSizeable,
       wsMaximized,
       {"&Restore", "&Move (grayed)", "&Size (grayed)", "Mi&nimize", "Ma&ximize (grayed)", "&Close\tAlt+F4"}},
      {"dialog",
       bsDialog,
       wsNormal,
       {"&Restore (grayed)", "&Move", "&Size (grayed)", "Mi&nimize (grayed)", "Ma&ximize (grayed)",
        "&Close\tAlt+F4"}},
  };
  for (const auto& C : Cases) {
    auto* F = NewForm(100, 100, 300, 200);
    F->SetBorderStyle(C.Border);
    F->Show();
    F->SetWindowState(C.State);
    Pump();
    EXPECT_EQ(EntriesOf(F->Handle()), C.Entries) << C.Name << ", never opened";
    const TOpened Seen = OpenAndLook(F, &AltSpace);
    EXPECT_EQ(Seen.Entries, C.Entries) << C.Name;
    EXPECT_EQ(GetOpenMenuWindow(), nullptr) << C.Name;
    F->Free();
    Pump();
  }
}

// A program may grey Close itself (the class's CS_NOCLOSE greys it too); opening the menu keeps that.
TEST_F(SystemMenu, CloseGreyedByTheProgramStaysGreyed) {
  ShowForm();
  const std::vector<std::string> Greyed{"&Restore (grayed)", "&Move", "&Size", "Mi&nimize", "Ma&ximize",
                                        "&Close\tAlt+F4 (grayed)"};
  EnableMenuItem(GetSystemMenu(Form->Handle(), FALSE), SC_CLOSE, MF_GRAYED);
  EXPECT_EQ(EntriesOf(Form->Handle()), Greyed);
  EXPECT_EQ(OpenAndLook(Form, &AltSpace).Entries, Greyed);
  Form->SetWindowState(wsMaximized);
  Form->SetWindowState(wsNormal);
  EXPECT_EQ(EntriesOf(Form->Handle()), Greyed);
  EnableMenuItem(GetSystemMenu(Form->Handle(), FALSE), SC_CLOSE, MF_ENABLED);
  EXPECT_EQ(OpenAndLook(Form, &AltSpace).Entries.back(), "&Close\tAlt+F4");
}

TEST_F(SystemMenu, DeletedEntriesAreGoneFromTheIconPress) {
  ShowForm();
  HMENU Menu = GetSystemMenu(Form->Handle(), FALSE);
  ASSERT_NE(Menu, nullptr);
  EXPECT_EQ(GetSystemMenu(Form->Handle(), FALSE), Menu);
  for (WPARAM Cmd : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) EXPECT_TRUE(DeleteMenu(Menu, UINT(Cmd), MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(Menu, UINT(SC_SIZE), MF_BYCOMMAND));

  // The icon place is at the caption's left end.
  TRect R;
  GetWindowRect(Form->Handle(), &R);
  const int IconX = R.Left + GetSystemMetrics(SM_CXFRAME) + 2 + GetSystemMetrics(SM_CXSMICON) / 2;
  const int IconY = R.Top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  ASSERT_EQ(SendMessage(Form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(IconX, IconY)), HTSYSMENU);
  const TOpened Seen = OpenAndLook(Form, [&] { THeadless::Click(IconX, IconY); });
  ASSERT_NE(Seen.MenuWnd, nullptr);
  EXPECT_EQ(Seen.Entries, (std::vector<std::string>{"&Move", "&Close\tAlt+F4"}));

  // Revert drops the copy; the next one is the standard menu again, and it goes with the window.
  EXPECT_EQ(GetSystemMenu(Form->Handle(), TRUE), nullptr);
  EXPECT_FALSE(IsMenu(Menu));
  HMENU Fresh = GetSystemMenu(Form->Handle(), FALSE);
  EXPECT_EQ(GetMenuItemCount(Fresh), 7);
  Form->Free();
  Form = nullptr;
  EXPECT_FALSE(IsMenu(Fresh));
}

TEST_F(SystemMenu, CloseChosenByKeyEndsAModalForm) {
  TModalResult Result = mrNone;
  Step() = [] {
    THeadless::KeyPress(VK_SPACE, THeadless::Alt);
    THeadless::KeyPress(VK_UP);  // from the first entry round to Close
    THeadless::KeyPress(VK_RETURN);
  };
  SetTimer(nullptr, 0, 20, &SystemMenuStepTimer);
  EXPECT_NO_THROW(Result = Form->ShowModal());
  EXPECT_EQ(Result, mrCancel);
  EXPECT_FALSE(Form->Visible());
  // Enter's release outlives the form it closed and goes to no window: no loop waits for it.
  EXPECT_FALSE(THeadless::InputPending());
  EXPECT_NO_THROW(Pump());
}

TEST_F(SystemMenu, NoneWithoutTheSystemMenuStyle) {
  Form->SetBorderIcons({});
  ShowForm();
  EXPECT_EQ(GetSystemMenu(Form->Handle(), FALSE), nullptr);
  const TOpened Seen = OpenAndLook(Form, &AltSpace);
  EXPECT_EQ(Seen.MenuWnd, nullptr);
}

}  // namespace
