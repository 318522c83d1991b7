// TPageControl: page changes by mouse and keys, the veto, hidden tabs and the focus on a hidden page.

#include <functional>
#include <string>
#include <vector>

#include "StdCtrlsFixture.h"
#include "platform/vcl/ComCtrlsPages.h"

namespace {

class PageControl : public StdCtrlsTest {
 public:
  void SetUp() override {
    StdCtrlsTest::SetUp();
    Pages = Add<TPageControl>(10, 10, 360, 220);
    for (const char* Caption : {"&General", " Toolbars ", "&Options", "Designing"}) {
      auto* Sheet = New<TTabSheet>(Form);
      Sheet->SetPageControl(Pages);
      Sheet->SetCaption(Caption);
    }
    Pages->Pages(3)->SetTabVisible(false);
    Edit0 = Add<TEdit>(10, 10, 100, 21, Pages->Pages(0));
    Edit2 = Add<TEdit>(10, 10, 100, 21, Pages->Pages(2));
    Pages->OnChanging = [this](TObject*, bool& Allow) {
      Log.push_back("changing " + std::to_string(Pages->ActivePageIndex()));
      Allow = !Veto;
    };
    Pages->OnChange = [this](TObject*) { Log.push_back("change " + std::to_string(Pages->ActivePageIndex())); };
  }
  void ClickTab(int Index) {
    TRect R = Pages->TabRect(Index);
    ClickOn(Pages, R.Left + R.Width() / 2, R.Top + R.Height() / 2);
  }

  TPageControl* Pages = nullptr;
  TEdit* Edit0 = nullptr;
  TEdit* Edit2 = nullptr;
  std::vector<std::string> Log;
  bool Veto = false;
};

TEST_F(PageControl, UserChangesFireOnChangingThenOnChange) {
  struct TCase {
    const char* Name;
    std::function<void(PageControl*)> Act;
    bool Veto;
    int Page;
    std::vector<std::string> Events;
  };
  const std::vector<TCase> Cases{
      {"click on a tab", [](PageControl* T) { T->ClickTab(2); }, false, 2, {"changing 0", "change 2"}},
      {"click on the active tab", [](PageControl* T) { T->ClickTab(0); }, false, 0, {}},
      {"Ctrl+Tab from an edit inside", [](PageControl*) { Key(VK_TAB, THeadless::Ctrl); }, false, 1,
       {"changing 0", "change 1"}},
      {"Ctrl+Shift+Tab wraps and skips the hidden tab", [](PageControl*) {
         Key(VK_TAB, THeadless::Ctrl | THeadless::Shift);
       }, false, 2, {"changing 0", "change 2"}},
      {"Right and Left on the focused tabs", [](PageControl* T) {
         T->Pages->SetFocus();
         Key(VK_RIGHT);
         Key(VK_RIGHT);
         Key(VK_RIGHT);
         Key(VK_LEFT);
       }, false, 1, {"changing 0", "change 1", "changing 1", "change 2", "changing 2", "change 1"}},
      {"Left on the first tab", [](PageControl* T) { T->Pages->SetFocus(); Key(VK_LEFT); }, false, 0, {}},
      {"Alt+accelerator", [](PageControl*) { Key('O', THeadless::Alt); }, false, 2, {"changing 0", "change 2"}},
      {"a vetoed click", [](PageControl* T) { T->ClickTab(1); }, true, 0, {"changing 0"}},
      {"a vetoed Ctrl+Tab", [](PageControl*) { Key(VK_TAB, THeadless::Ctrl); }, true, 0, {"changing 0"}},
      {"ActivePage by code", [](PageControl* T) { T->Pages->SetActivePage(T->Pages->Pages(2)); }, false, 2, {}},
  };
  ShowForm();
  for (auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Pages->SetActivePageIndex(0);
    Edit0->SetFocus();
    Pump();
    Veto = Case.Veto;
    Log.clear();
    Case.Act(this);
    EXPECT_EQ(Pages->ActivePageIndex(), Case.Page);
    EXPECT_EQ(Log, Case.Events);
    for (int I = 0; I < Pages->PageCount(); ++I) EXPECT_EQ(Pages->Pages(I)->Visible(), I == Case.Page) << I;
  }
}

TEST_F(PageControl, FocusOnAHiddenPageMovesToThePageControl) {
  ShowForm();
  Edit0->SetFocus();
  Pump();
  Key(VK_TAB, THeadless::Ctrl);
  EXPECT_EQ(Pages->ActivePageIndex(), 1);
  EXPECT_TRUE(Pages->Focused());
  // A change that leaves the focus where it can still be seen keeps it there.
  Edit2->SetParent(Form);
  Edit2->SetFocus();
  Pump();
  ClickTab(2);
  EXPECT_TRUE(Pages->Focused());
}

TEST_F(PageControl, HidingTheActiveTabActivatesTheNextVisible) {
  ShowForm();
  const TRect Second = Pages->TabRect(1);
  Pages->SetActivePageIndex(1);
  Log.clear();
  Pages->Pages(1)->SetTabVisible(false);
  EXPECT_EQ(Pages->ActivePageIndex(), 2);
  EXPECT_TRUE(Log.empty());
  EXPECT_TRUE(Pages->TabRect(1).Width() <= 0);
  // The active tab stands 2 pixels out on each side of its place.
  EXPECT_EQ(Pages->TabRect(2).Left, Second.Left - 2);
  Pages->Pages(3)->SetTabVisible(true);
  Pages->Pages(0)->SetTabVisible(false);
  Pages->Pages(2)->SetTabVisible(false);
  EXPECT_EQ(Pages->ActivePageIndex(), 3);
  Pages->Pages(3)->SetTabVisible(false);
  EXPECT_EQ(Pages->ActivePage(), nullptr);
}

TEST_F(PageControl, TabsLook) {
  ShowForm();
  Pages->SetFocus();
  Pump();
  auto Shot = THeadless::Screenshot();
  auto Pixel = [&](int X, int Y) {
    TPoint P = Pages->ClientToScreen({X, Y});
    return Shot->PixelColor(P.X, P.Y);
  };
  const TRect Active = Pages->TabRect(0), Other = Pages->TabRect(1);
  // Each tab is its caption's width plus 12; the active one is 2 pixels taller.
  EXPECT_EQ(Other.Top - Active.Top, 2);
  EXPECT_EQ(Pixel(Active.Left + 5, Active.Top), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Pixel(Other.Left + 5, Other.Top), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Pixel(Other.Left + 5, Active.Top), GetSysColor(COLOR_BTNFACE));
  // The active tab is joined to the page: no edge under it, one under the others.
  const int PageTop = Other.Bottom;
  EXPECT_EQ(Pixel(Active.Left + 5, PageTop + 1), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Pixel(Other.Left + 5, PageTop + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The page's raised frame: dark at the bottom right.
  EXPECT_EQ(Pixel(Pages->Width() - 1, Pages->Height() - 1), GetSysColor(COLOR_3DDKSHADOW));
}

}  // namespace
