// Alt pressed and released on the X11 backend under Xvfb, with real X input, while another X client
// grabs the keyboard or the pointer in between, as a window manager does for Alt+drag: only Alt with
// nothing between enters menu mode, so a Down after a window move opens no menu. And Alt released
// while another client had the keyboard (a grab, the focus) is up when the keyboard comes back.

#include <cstdlib>
#include <string>

#include "ToolbarFixture.h"
#include "X11ChildFixture.h"
#include "XSecondClient.h"
#include "platform/vcl/StdCtrls.h"
#include "support/XvfbChild.h"

TEST(AltAloneX11, AGrabByAnotherClientBetweenAltsPressAndReleaseLeavesTheMenuIdle) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed: Alt under a real X server is skipped";
  const TXvfbRun Run = RunSelfUnderXvfb("1024x768x24", "AltAloneX11Child.*");
  EXPECT_EQ(Run.Exit, 0) << Run.Output;
  EXPECT_NE(Run.Output.find("[  PASSED  ] 2 tests"), std::string::npos) << Run.Output;
}

namespace {

class AltAloneX11Child : public TX11ChildTest<ToolbarTest> {
 protected:
  void SetUp() override {
    TX11ChildTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Edit = New<TEdit>(Form);
    Edit->SetParent(Client);
    Edit->SetBounds(10, 10, 100, 21);
    Menu = Manager->Bars()->Add();
    Menu->SetCaption("Main Menu");
    for (const char* Caption : {"&File", "&Edit"}) {
      auto* Sub = New<TzvBarSubItem>(Form);
      Sub->SetCategory(0);
      Sub->SetCaption(Caption);
      Sub->ItemLinks()->Add()->SetItem(NewButton(Manager, std::string("First of ") + Caption));
      Menu->ItemLinks()->Add()->SetItem(Sub);
      if (!File) File = Sub;
    }
    Menu->SetIsMainMenu(true);
    Menu->SetDockingStyle(dsTop);
    Menu->SetVisible(true);
    Edit->SetFocus();
    Idle(500);
  }
  bool FileMenuShown() const {
    TCustomzvBarControl* Open = File->ItemLinks()->BarControl();
    return Open && Open->HandleAllocated() && IsWindowVisible(Open->Handle());
  }

  TEdit* Edit = nullptr;
  TzvBar* Menu = nullptr;
  TzvBarSubItem* File = nullptr;
};

}  // namespace

TEST_F(AltAloneX11Child, AGrabBetweenAltsPressAndReleaseKeepsTheMenuIdle) {
  TXSecondClient Other;
  ASSERT_TRUE(Other.Opened());
  Other.MovePointer(Client->ClientToScreen({300, 200}));
  struct Case {
    const char* Name;
    bool (TXSecondClient::*Grab)();
    bool AtOnce;  // the grab follows Alt's press before the program has taken it
    bool MenuMode;
  };
  const Case Cases[] = {
      {"nothing between", nullptr, false, true},
      {"the keyboard grabbed by another client", &TXSecondClient::GrabKeyboard, false, false},
      {"the pointer grabbed by another client", &TXSecondClient::GrabPointer, false, false},
      {"the keyboard grabbed right after the press", &TXSecondClient::GrabKeyboard, true, false},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    for (int I = 0; I < 3 && Manager->IsInMenuMode(); ++I) {
      Other.Key("Escape", true);
      Other.Key("Escape", false);
      Idle();
    }
    ASSERT_FALSE(Manager->IsInMenuMode());
    ASSERT_EQ(GetFocus(), Edit->Handle());
    Other.Key("Alt_L", true);
    if (!K.AtOnce) Idle();
    if (K.Grab) {
      ASSERT_TRUE((Other.*K.Grab)());
      Idle();
      Other.Ungrab();
      Idle();
    }
    Other.Key("Alt_L", false);
    Idle();
    EXPECT_EQ(Manager->IsInMenuMode(), K.MenuMode);
    // Down opens the first menu only when Alt made the menu bar active.
    Other.Key("Down", true);
    Other.Key("Down", false);
    Idle();
    EXPECT_EQ(FileMenuShown(), K.MenuMode);
  }
  for (int I = 0; I < 3 && Manager->IsInMenuMode(); ++I) {
    Other.Key("Escape", true);
    Other.Key("Escape", false);
    Idle();
  }
}

TEST_F(AltAloneX11Child, AltReleasedWhileAnotherClientHadTheKeyboardIsUpOnItsReturn) {
  TXSecondClient Other;
  ASSERT_TRUE(Other.Opened());
  Other.MovePointer(Client->ClientToScreen({300, 200}));
  auto* Exit = NewButton(Manager, "E&xit");
  Exit->SetShortCut(TextToShortCut("Alt+X"));
  int Exits = 0;
  Exit->OnClick = [&](TObject*) { ++Exits; };
  File->ItemLinks()->Add()->SetItem(Exit);
  struct Case {
    const char* Name;
    bool (TXSecondClient::*Take)();
    void (TXSecondClient::*Give)();
    bool AltPressedAway;  // Alt goes down while the other client has the keyboard and is still down after
  };
  const Case Cases[] = {
      {"released during another client's keyboard grab", &TXSecondClient::GrabKeyboard, &TXSecondClient::Ungrab, false},
      {"released while another client's window had the focus", &TXSecondClient::TakeFocus,
       &TXSecondClient::ReturnFocus, false},
      {"pressed during another client's keyboard grab, held after it", &TXSecondClient::GrabKeyboard,
       &TXSecondClient::Ungrab, true},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    Edit->SetText("");
    Edit->SetFocus();
    Idle();
    ASSERT_EQ(GetFocus(), Edit->Handle());
    if (!K.AltPressedAway) {
      Other.Key("Alt_L", true);
      Idle();
      ASSERT_TRUE(GetKeyState(VK_MENU) & 0x8000);
    }
    ASSERT_TRUE((Other.*K.Take)());
    Idle();
    Other.Key("Alt_L", K.AltPressedAway);
    Idle();
    (Other.*K.Give)();
    Idle();
    ASSERT_EQ(GetFocus(), Edit->Handle());
    // The keyboard as the server has it: x is a plain x, or Alt+X while Alt is held.
    EXPECT_EQ(bool(GetAsyncKeyState(VK_MENU) & 0x8000), K.AltPressedAway);
    Other.Key("x", true);
    Other.Key("x", false);
    Idle();
    EXPECT_EQ(bool(GetKeyState(VK_MENU) & 0x8000), K.AltPressedAway);
    EXPECT_EQ(Edit->Text(), K.AltPressedAway ? "" : "x");
    EXPECT_EQ(Exits, K.AltPressedAway ? 1 : 0);
    EXPECT_FALSE(Manager->IsInMenuMode());
    if (K.AltPressedAway) {
      Other.Key("Alt_L", false);
      Idle();
    }
    for (int I = 0; I < 3 && Manager->IsInMenuMode(); ++I) {
      Other.Key("Escape", true);
      Other.Key("Escape", false);
      Idle();
    }
    Exits = 0;
  }
}
