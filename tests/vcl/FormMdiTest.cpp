// The minimal MDI model of forms: the frame's client window, its children's activation in Win32's
// order, maximizing and restoring, closing; and the application's help calls and the controls' topics.

#include <string>
#include <vector>

#include "VclFixture.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

// The hook is a plain function with no access to the fixture, so it records into this static list,
// which SetUp empties.
std::vector<std::string>& Heard() {
  static std::vector<std::string> List;
  return List;
}
// Maps child handles to test names so records read "A" or "B". Windows not listed come out as "?".
std::vector<std::pair<HWND, std::string>>& Names() {
  static std::vector<std::pair<HWND, std::string>> List;
  return List;
}

std::string NameOf(HWND Wnd) {
  for (auto& [W, N] : Names())
    if (W == Wnd) return N;
  return "?";
}

// A WH_CALLWNDPROC hook receives each sent message as a CWPSTRUCT in LParam. WM_CHILDACTIVATE is
// logged for any window, but the two activation messages only for named children. For
// WM_MDIACTIVATE, wParam is the child losing activation and lParam the child gaining it, so "B->A"
// reads from B to A.
LRESULT RecordActivation(int Code, WPARAM WParam, LPARAM LParam) {
  const auto* D = reinterpret_cast<const CWPSTRUCT*>(LParam);
  if (Code >= 0 && D) {
    const std::string Who = NameOf(D->hwnd);
    if (D->message == WM_CHILDACTIVATE) Heard().push_back(Who + " child-activate");
    if (D->message == WM_NCACTIVATE && Who != "?") Heard().push_back(Who + " nc-activate " + std::to_string(D->wParam));
    if (D->message == WM_MDIACTIVATE && Who != "?")
      Heard().push_back(Who + " mdi-activate " + NameOf(reinterpret_cast<HWND>(D->wParam)) + "->" +
                        NameOf(reinterpret_cast<HWND>(D->lParam)));
  }
  // Every call is passed on, including negative codes, which Win32 requires hooks to forward
  // unprocessed.
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

class FormMdiTest : public VclTest {
 protected:
  // The top-aligned panel, 30 pixels high, takes the strip above the MDI client window. B is made
  // last, so it starts as the active child.
  void SetUp() override {
    VclTest::SetUp();
    Heard().clear();
    Names().clear();
    Application->CreateForm(Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->SetBounds(50, 50, 600, 450);
    Top = New<TPanel>(Frame);
    Top->SetParent(Frame);
    Top->SetAlign(alTop);
    Top->SetHeight(30);
    Frame->Show();
    Pump();
    A = NewChild("A", 10);
    B = NewChild("B", 250);
  }
  TForm* NewChild(const std::string& Name, int Left) {
    TForm* Child = NewForm(Left, 10, 200, 150);
    Child->SetFormStyle(fsMDIChild);
    Child->Show();
    Pump();
    Names().push_back({Child->Handle(), Name});
    return Child;
  }
  // WM_MDIGETACTIVE returns the active child and, when given a BOOL pointer, stores there whether
  // that child is maximized.
  HWND ActiveChild(BOOL* Maximized = nullptr) const {
    return reinterpret_cast<HWND>(SendMessage(Frame->ClientHandle(), WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(Maximized)));
  }

  TForm* Frame = nullptr;
  TPanel* Top = nullptr;
  TForm* A = nullptr;
  TForm* B = nullptr;
};

TEST_F(FormMdiTest, TheFramesClientWindowHoldsTheChildrenBelowItsAlignedControls) {
  char Class[32] = {};
  GetClassName(Frame->ClientHandle(), Class, sizeof Class);
  EXPECT_STREQ(Class, "MDICLIENT");
  TRect Client{};
  GetWindowRect(Frame->ClientHandle(), &Client);
  const TRect Expected = Frame->ClientRect();
  // The client window starts 30 pixels down, just below the panel, and is 30 shorter than the
  // frame's client area.
  EXPECT_EQ(Frame->ScreenToClient({Client.Left, Client.Top}), (TPoint{0, 30}));
  EXPECT_EQ(Client.Height(), Expected.Height() - 30);
  EXPECT_EQ(Client.Width(), Expected.Width());
  EXPECT_EQ(GetParent(A->Handle()), Frame->ClientHandle());
  const DWORD Style = DWORD(GetWindowLong(A->Handle(), GWL_STYLE));
  EXPECT_TRUE((Style & WS_CHILD) && (Style & WS_CAPTION) && (Style & WS_SYSMENU));
  EXPECT_EQ(Frame->MDIChildCount(), 2);
  EXPECT_EQ(Frame->ActiveMDIChild(), B);
  // The children are listed most recently activated first, and an index past the end gives
  // nullptr.
  EXPECT_EQ(Frame->MDIChildren(0), B);
  EXPECT_EQ(Frame->MDIChildren(1), A);
  EXPECT_EQ(Frame->MDIChildren(2), nullptr);
  // A child with no MDI frame to live in is refused.
  RenewApplication();
  TForm* Lone = NewForm();
  Lone->SetFormStyle(fsMDIChild);
  EXPECT_THROW(Lone->HandleNeeded(), EInvalidOperation);
}

TEST_F(FormMdiTest, ActivationMaximizingAndClosingFollowWin32) {
  HHOOK Hook = SetWindowsHookEx(WH_CALLWNDPROC, RecordActivation, nullptr, GetCurrentThreadId());
  // A press on the other child activates it, in Win32's order of messages.
  Heard().clear();
  TRect R{};
  GetWindowRect(A->Handle(), &R);
  // A spans left 10 to 210 and B starts at 250, so a point 20 pixels in from A's left edge lies on
  // A alone.
  THeadless::Click(R.Left + 20, R.Bottom - 10);
  Pump();
  // A hears WM_CHILDACTIVATE first. B is then deactivated, with nc 0 and mdi from B to A, before A
  // gets nc 1 and its own mdi message.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"A child-activate", "B nc-activate 0", "B mdi-activate B->A",
                                               "A nc-activate 1", "A mdi-activate B->A"}));
  EXPECT_EQ(ActiveChild(), A->Handle());
  EXPECT_EQ(GetFocus(), A->Handle());

  // Maximized, the active child is reported so; another child activated takes the state over.
  BOOL Maximized = FALSE;
  SendMessage(Frame->ClientHandle(), WM_MDIMAXIMIZE, WPARAM(A->Handle()), 0);
  EXPECT_EQ(ActiveChild(&Maximized), A->Handle());
  EXPECT_TRUE(Maximized);
  // Activating B while A is maximized moves the maximized state to B and restores A.
  SendMessage(Frame->ClientHandle(), WM_MDIACTIVATE, WPARAM(B->Handle()), 0);
  EXPECT_EQ(ActiveChild(&Maximized), B->Handle());
  EXPECT_TRUE(Maximized);
  EXPECT_FALSE(IsZoomed(A->Handle()));
  SendMessage(Frame->ClientHandle(), WM_MDIRESTORE, WPARAM(B->Handle()), 0);
  EXPECT_EQ(ActiveChild(&Maximized), B->Handle());
  EXPECT_FALSE(Maximized);

  // Closing the active child activates the next before it goes; the last leaves none.
  Heard().clear();
  // Closing the active B activates A before B goes, so A's child-activate is the first thing
  // heard.
  B->Close();
  Pump();
  EXPECT_EQ(ActiveChild(), A->Handle());
  EXPECT_EQ(Heard().front(), "A child-activate");
  EXPECT_EQ(Frame->MDIChildCount(), 1);
  A->Close();
  Pump();
  EXPECT_EQ(ActiveChild(), nullptr);
  EXPECT_EQ(Frame->MDIChildCount(), 0);
  UnhookWindowsHookEx(Hook);
}

TEST_F(VclTest, HelpCallsGoToOnHelpAndControlsCarryATopic) {
  // With no OnHelp handler, HelpContext reports false.
  EXPECT_FALSE(Application->HelpContext(12));
  std::vector<std::pair<WORD, intptr_t>> Calls;
  Application->OnHelp = [&Calls](WORD Command, intptr_t Data, bool&) {
    Calls.push_back({Command, Data});
    return true;
  };
  // HelpContext arrives as HELP_CONTEXT with its number, while HelpCommand passes its own command
  // and data through unchanged.
  EXPECT_TRUE(Application->HelpContext(12));
  EXPECT_TRUE(Application->HelpCommand(HELP_CONTEXTPOPUP, 34));
  EXPECT_EQ(Calls, (std::vector<std::pair<WORD, intptr_t>>{{WORD(HELP_CONTEXT), 12}, {WORD(HELP_CONTEXTPOPUP), 34}}));
  TForm* Form = NewForm();
  EXPECT_EQ(Form->HelpContext(), 0);
  Form->SetHelpContext(7);
  EXPECT_EQ(Form->HelpContext(), 7);
}

}  // namespace
