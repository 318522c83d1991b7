// An MDI frame and two children, each with its own manager and main menu bar, driven as a user does:
// the children's caption buttons, the caption buttons the frame's main menu bar shows for a maximized
// child, keys. After each step the frame's main menu, the children's bars and the buttons are checked.

#include <functional>
#include <string>
#include <vector>

#include "BarFixture.h"
#include "platform/vcl/native/MenuCtl.h"
#include "platform/win/Headless.h"

namespace {

TPoint ChildCaptionButton(HWND Wnd, int Hit) {
  TRect R{};
  GetWindowRect(Wnd, &R);
  for (int Y = R.Top; Y < std::min<int>(R.Bottom, R.Top + 40); Y += 2)
    for (int X = R.Right - 1; X > R.Left; X -= 2)
      if (SendMessage(Wnd, WM_NCHITTEST, 0, MAKELPARAM(WORD(X), WORD(Y))) == Hit) return {X, Y};
  ADD_FAILURE() << "no caption button " << Hit;
  return {};
}

void ClickScreen(TPoint P) {
  THeadless::Click(P.X, P.Y);
  THeadless::RunFor(50);
}

bool BarShown(TzvBar* Bar) {
  TzvBarControl* C = Bar->Control();
  return C && C->HandleAllocated() && IsWindowVisible(C->Handle());
}

class MDITest : public BarTest {
 protected:
  void SetUp() override {
    BarTest::SetUp();
    Application->CreateForm(Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->SetBounds(40, 40, 720, 520);
    FrameManager = NewManager(Frame);
    FrameMenu = MainMenu(FrameManager, {"&File", "&Window"});
    Frame->Show();
    THeadless::ProcessMessages();
    First = NewChild({"&Edit", "&View"}, FirstManager, FirstMenu);
    Second = NewChild({"&Tools"}, SecondManager, SecondMenu);
  }

  TzvBar* MainMenu(TzvBarManager* M, std::vector<std::string> Titles) {
    TzvBar* Bar = M->Bars()->Add();
    Bar->SetCaption("Main Menu");
    for (const std::string& Title : Titles) {
      auto* Sub = New<TzvBarSubItem>(M->OwnerForm());
      Sub->SetCategory(0);
      Sub->SetCaption(Title);
      Sub->ItemLinks()->Add()->SetItem(NewButton(M, Title.substr(1) + " item"));
      Bar->ItemLinks()->Add()->SetItem(Sub);
    }
    Bar->SetIsMainMenu(true);
    Bar->SetDockingStyle(dsTop);
    Bar->SetVisible(true);
    return Bar;
  }

  TForm* NewChild(std::vector<std::string> Titles, TzvBarManager*& M, TzvBar*& Menu) {
    TForm* Child = NewForm();
    Child->SetFormStyle(fsMDIChild);
    Child->SetBounds(20 + 40 * Frame->MDIChildCount(), 20, 320, 220);
    M = NewManager(Child);
    Menu = MainMenu(M, Titles);
    Child->Show();
    THeadless::RunFor(20);
    return Child;
  }

  TPoint MenuBarButton(int Index) const {
    TzvBarControl* C = FrameMenu->Control();
    TRect R = C->MDIButtonRect(Index);
    return C->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }

  TForm* Frame = nullptr;
  TzvBarManager* FrameManager = nullptr;
  TzvBar* FrameMenu = nullptr;
  TForm* First = nullptr;
  TForm* Second = nullptr;
  TzvBarManager* FirstManager = nullptr;
  TzvBarManager* SecondManager = nullptr;
  TzvBar* FirstMenu = nullptr;
  TzvBar* SecondMenu = nullptr;
};

TEST_F(MDITest, TheActiveChildsMenuMergesIntoTheFramesAsTheUserMaximizesSwitchesRestoresAndCloses) {
  enum TMode { Plain, Always, Handler };
  struct Step {
    const char* Name;
    std::function<void()> Act;
    // Expected per mode (plain, AlwaysMerge, OnMenuMerge): the frame's titles and the children's bars.
    std::string Titles[3];
    bool FirstBarShown[3], SecondBarShown[3];
    bool Buttons;  // the frame's menu bar shows the child's caption buttons
  };
  const std::vector<Step> Steps = {
      {"second child active, neither maximized", [] {},
       {"File Window", "File Window Tools", "File Window"},
       {true, false, true},
       {true, false, true},
       false},
      {"second child maximized from its caption",
       [this] { ClickScreen(ChildCaptionButton(Second->Handle(), HTMAXBUTTON)); },
       {"File Window Tools", "File Window Tools", "File Window Tools*"},
       {true, false, true},
       {false, false, false},
       true},
      {"first child activated: it takes the maximized state",
       [this] {
         SendMessage(Frame->ClientHandle(), WM_MDIACTIVATE, WPARAM(First->Handle()), 0);
         THeadless::RunFor(20);
       },
       {"File Window Edit View", "File Window Edit View", "File Window Edit*"},
       {false, false, false},
       {true, false, true},
       true},
      {"restored from the menu bar's button", [this] { ClickScreen(MenuBarButton(1)); },
       {"File Window", "File Window Edit View", "File Window"},
       {true, false, true},
       {true, false, true},
       false},
      {"first child closed from its caption: the second is active",
       [this] {
         ClickScreen(ChildCaptionButton(First->Handle(), HTCLOSE));
         THeadless::RunFor(20);
         First = nullptr;
       },
       {"File Window", "File Window Tools", "File Window"},
       {false, false, false},
       {true, false, true},
       false},
      {"maximized, then closed from the menu bar's close button",
       [this] {
         ClickScreen(ChildCaptionButton(Second->Handle(), HTMAXBUTTON));
         ClickScreen(MenuBarButton(2));
         THeadless::RunFor(20);
         Second = nullptr;
       },
       {"File Window", "File Window", "File Window"},
       {false, false, false},
       {false, false, false},
       false},
  };
  for (TMode Mode : {Plain, Always, Handler}) {
    SCOPED_TRACE(Mode);
    if (Mode != Plain) {
      TearDown();
      SetUp();
    }
    // Re-merge under the mode: the children were shown under the plain one.
    FrameManager->SetAlwaysMerge(Mode == Always);
    int Calls = 0;
    if (Mode == Handler)
      FrameManager->OnMenuMerge = [this, &Calls](TObject*, TzvBarManager* Child) {
        ++Calls;
        // The program merges its own way: the child's first title, marked.
        TzvBarItemLink* Link = FrameMenu->ItemLinks()->Add();
        Link->SetItem(Child->MainMenuBar()->ItemLinks()->Items(0)->Item());
        Link->SetUserCaption(Link->Item()->Caption() + "*");
        Link->SetUserDefine(TzvBarUserDefines{udCaption});
      };
    SendMessage(Frame->ClientHandle(), WM_MDIACTIVATE, WPARAM(First->Handle()), 0);
    SendMessage(Frame->ClientHandle(), WM_MDIACTIVATE, WPARAM(Second->Handle()), 0);
    THeadless::RunFor(20);
    for (const Step& S : Steps) {
      SCOPED_TRACE(S.Name);
      S.Act();
      std::string Titles;
      TzvBarItemLinks* Links = FrameMenu->ItemLinks();
      for (int I = 0; I < Links->Count(); ++I)
        Titles += (I ? " " : "") + Links->Items(I)->GetCaption();
      std::erase(Titles, '&');
      EXPECT_EQ(Titles, S.Titles[Mode]);
      if (First) {
        EXPECT_EQ(BarShown(FirstMenu), S.FirstBarShown[Mode]);
      }
      if (Second) {
        EXPECT_EQ(BarShown(SecondMenu), S.SecondBarShown[Mode]);
      }
      EXPECT_EQ(FrameMenu->Control()->ShowsMDIButtons(), S.Buttons);
      EXPECT_EQ(FrameManager->ActiveMDIChild(), reinterpret_cast<HWND>(SendMessage(Frame->ClientHandle(), WM_MDIGETACTIVE, 0, 0)));
    }
    EXPECT_EQ(Frame->MDIChildCount(), 0);
    if (Mode == Handler) {
      EXPECT_GT(Calls, 0);
    }
  }
}

TEST_F(MDITest, TheMenuBarsCaptionButtonsActOnReleaseOverThePressedOne) {
  ClickScreen(ChildCaptionButton(Second->Handle(), HTMAXBUTTON));
  ASSERT_TRUE(IsZoomed(Second->Handle()));
  TzvBarControl* Bar = FrameMenu->Control();
  ASSERT_TRUE(Bar->ShowsMDIButtons());
  // The three buttons sit at the end of the bar, the close button 2 pixels apart; the area counts in the
  // bar's sizes.
  TRect Min = Bar->MDIButtonRect(0), Restore = Bar->MDIButtonRect(1), Close = Bar->MDIButtonRect(2);
  EXPECT_EQ(Restore.Left, Min.Right);
  EXPECT_EQ(Close.Left, Restore.Right + 2);
  EXPECT_EQ(Close.Right, Bar->ClientRect().Right);
  EXPECT_GE(Bar->MinWidth(dsTop), 3 * Bar->MDIButtonWidth() + 2);

  // Pressed on restore, released on minimize: nothing; keys are blocked while it is held.
  TPoint R = MenuBarButton(1), M = MenuBarButton(0);
  THeadless::MouseMove(R.X, R.Y);
  THeadless::MouseDown();
  THeadless::RunFor(10);
  EXPECT_TRUE(KeysBlocked);
  THeadless::MouseMove(M.X, M.Y);
  THeadless::MouseUp();
  THeadless::RunFor(20);
  EXPECT_FALSE(KeysBlocked);
  EXPECT_TRUE(IsZoomed(Second->Handle()));

  // A greyed close button takes no press.
  EnableMenuItem(GetSystemMenu(Second->Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_FALSE(Bar->MDIButtonEnabled(2));
  ClickScreen(MenuBarButton(2));
  EXPECT_EQ(Frame->MDIChildCount(), 2);

  // Restore released on itself reaches the child.
  ClickScreen(MenuBarButton(1));
  EXPECT_FALSE(IsZoomed(Second->Handle()));
  EXPECT_FALSE(FrameMenu->Control()->ShowsMDIButtons());

  // Cancel mode while one is held lets it go.
  ClickScreen(ChildCaptionButton(Second->Handle(), HTMAXBUTTON));
  TPoint C = MenuBarButton(0);
  THeadless::MouseMove(C.X, C.Y);
  THeadless::MouseDown();
  THeadless::RunFor(10);
  ASSERT_TRUE(KeysBlocked);
  SendMessage(FrameMenu->Control()->Handle(), WM_CANCELMODE, 0, 0);
  EXPECT_FALSE(KeysBlocked);
  EXPECT_EQ(GetCapture(), nullptr);
  THeadless::MouseUp();
  THeadless::RunFor(20);
  EXPECT_TRUE(IsZoomed(Second->Handle()));
}

// The picture: the frame with a maximized child, whose caption buttons end the frame's main menu bar;
// a close greyed by the child's system menu is drawn without the black glyph.
TEST_F(MDITest, TheFramesMenuBarDrawsTheMaximizedChildsCaptionButtons) {
  ClickScreen(ChildCaptionButton(Second->Handle(), HTMAXBUTTON));
  THeadless::ProcessMessages();
  EXPECT_TRUE(THeadless::SaveScreenshot("mdi.png"));
  TzvBarControl* Bar = FrameMenu->Control();
  auto GlyphPixels = [Bar](int Index) {
    TRect R = Bar->MDIButtonRect(Index);
    TPoint O = Bar->ClientToScreen(TPoint{R.Left, R.Top});
    auto Shot = THeadless::Screenshot();
    int Black = 0;
    for (int Y = 2; Y < R.Height() - 2; ++Y)
      for (int X = 2; X < R.Width() - 2; ++X) Black += Shot->PixelColor(O.X + X, O.Y + Y) == RGB(0, 0, 0);
    return Black;
  };
  for (int I = 0; I < 3; ++I) EXPECT_GT(GlyphPixels(I), 4) << I;
  EnableMenuItem(GetSystemMenu(Second->Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  InvalidateRect(Bar->Handle(), nullptr, TRUE);
  THeadless::ProcessMessages();
  EXPECT_EQ(GlyphPixels(2), 0);
  EXPECT_GT(GlyphPixels(1), 4);
}

TEST_F(MDITest, KeysGoToTheActiveChildsBarsOrToTheFramesWhenItsMenuIsMerged) {
  // The child shows its own main menu: Alt+T opens its Tools.
  THeadless::KeyPress('T', THeadless::Alt);
  THeadless::RunFor(20);
  ASSERT_NE(ActiveBarControl(), nullptr);
  EXPECT_EQ(ActiveBarControl()->BarManager(), SecondManager);
  THeadless::KeyPress(VK_ESCAPE);
  THeadless::KeyPress(VK_ESCAPE);
  THeadless::RunFor(20);
  ASSERT_EQ(ActiveBarControl(), nullptr);
  // Maximized, its menu is merged and its own bar hidden: the frame's bar takes the key.
  ClickScreen(ChildCaptionButton(Second->Handle(), HTMAXBUTTON));
  THeadless::KeyPress('T', THeadless::Alt);
  THeadless::RunFor(20);
  ASSERT_NE(ActiveBarControl(), nullptr);
  EXPECT_EQ(ActiveBarControl()->BarManager(), FrameManager);
}

}  // namespace
