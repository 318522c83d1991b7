// The host and editor contract, driven through a text editor on a test host with headless input.

#include "EditorHost.h"
#include "platform/vcl/native/EditCtl.h"

namespace {

using TTextEditor = TCountingEditor<TzvInplaceTextEdit>;

// An editor on a bsNone host takes the cell rectangle as given, while bsSingle widens it by one
// pixel on each side, e.g. {20, 30, 140, 48} becomes {19, 29, 141, 49}.
TEST_F(EditorHostTest, BoundsFollowTheBorderAndAnEmptyRectangleHides) {
  struct Case {
    TBorderStyle Border;
    TRect Want;
  } Cases[] = {{bsNone, {20, 30, 140, 48}}, {bsSingle, {19, 29, 141, 49}}};
  for (const Case& C : Cases) {
    Host->Border = C.Border;
    auto* E = Open<TTextEditor>();
    EXPECT_EQ(E->BoundsRect(), C.Want);
    EXPECT_TRUE(E->Shown());
    EXPECT_TRUE(IsWindowVisible(E->Handle()));
    // This rectangle has Left equal to Right, so it has zero width; the editor hides and its
    // bounds drop to all zeros rather than keeping the old place.
    E->ShowInRect({5, 5, 5, 20});
    Pump();
    EXPECT_FALSE(E->Shown());
    EXPECT_FALSE(IsWindowVisible(E->Handle()));
    EXPECT_EQ(E->BoundsRect(), (TRect{0, 0, 0, 0}));
    // Freed each round so the next Open builds a new editor under the next border style.
    E->Free();
  }
}

TEST_F(EditorHostTest, EditingStartsOnlyWithADirectShowOfAHiddenEditor) {
  auto* E = Open<TTextEditor>();
  EXPECT_EQ(E->Started, 1);
  E->ShowInRect({20, 50, 140, 68});  // repeated show: already shown
  EXPECT_EQ(E->Started, 1);
  E->HideEditWindow();
  // A show after a hide, made between Lock and Unlock, counts as re-positioning and leaves Started
  // at 1; the same show unlocked below starts editing again.
  E->Lock();
  E->ShowInRect({20, 30, 140, 48});  // re-positioning
  E->Unlock();
  EXPECT_EQ(E->Started, 1);
  E->HideEditWindow();
  E->ShowInRect({20, 30, 140, 48});
  EXPECT_EQ(E->Started, 2);
}

struct KeyCase {
  const char* Name;
  UINT Key;
  UINT Modifiers;
  // The host's Modify flag; with it false, Del, typed letters and Backspace leave "abc" as it was.
  bool Modify;
  bool HostKeyDown;   // the host's KeyDown saw the key
  const char* Text;   // the text afterwards (the editor starts with "abc", caret after 'b')
  bool CharSeen;      // the host's KeyPress saw a character of the keystroke
};

// Each case opens a new editor on "abc" with the caret at 2, so typing X gives "abxc" and Del
// removes 'c' to give "ab"; Alt+Tab and Ctrl+Ins never reach the host's KeyDown.
TEST_F(EditorHostTest, KeysGoToTheHostOrTheEditAsTheRulesSay) {
  const KeyCase Cases[] = {
      {"Tab", VK_TAB, 0, true, true, "abc", false},
      {"Shift+Tab", VK_TAB, THeadless::Shift, true, true, "abc", false},
      {"Alt+Tab", VK_TAB, THeadless::Alt, true, false, "abc", false},
      {"Enter", VK_RETURN, 0, true, true, "abc", false},
      {"Esc", VK_ESCAPE, 0, true, true, "abc", true},
      {"PgDn", VK_NEXT, 0, true, true, "abc", false},
      {"Up", VK_UP, 0, true, true, "abc", false},
      {"Ins", VK_INSERT, 0, true, true, "abc", false},
      {"Ctrl+Ins", VK_INSERT, THeadless::Ctrl, true, false, "abc", false},
      {"Del", VK_DELETE, 0, true, false, "ab", false},
      {"Del, no modify", VK_DELETE, 0, false, false, "abc", false},
      {"Left", VK_LEFT, 0, true, false, "abc", false},
      {"x", 'X', 0, true, false, "abxc", true},
      {"x, no modify", 'X', 0, false, false, "abc", true},
      {"Backspace, no modify", VK_BACK, 0, false, false, "abc", true},
  };
  for (const KeyCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Host->Text = "abc";
    Host->Modify = C.Modify;
    Host->TabWanted = true;  // else Tab is the form's, before the editor sees it
    Host->Log.clear();
    auto* E = Open<TTextEditor>();
    E->SetSelStart(2);
    THeadless::KeyPress(C.Key, C.Modifiers);
    Pump();
    EXPECT_EQ(Host->Logged("KeyDown:" + std::to_string(C.Key)), C.HostKeyDown);
    EXPECT_EQ(E->Text(), C.Text);
    bool Char = false;
    for (const auto& L : Host->Log) Char = Char || L.rfind("KeyPress:", 0) == 0;
    EXPECT_EQ(Char, C.CharSeen);
    // No WM_CHAR may stay queued after the pump, else it would be typed into the next case's
    // editor.
    MSG Left;
    EXPECT_FALSE(PeekMessage(&Left, nullptr, WM_CHAR, WM_CHAR, PM_NOREMOVE));
    E->Free();
  }
}

// Both typed characters are above 255 and go in whole; the second reaches the host's KeyPress as
// 8364 (0x20ac).
TEST_F(EditorHostTest, CharactersTheHostRefusesBeepAndCodePointsAbove255Pass) {
  auto* E = Open<TTextEditor>();
  E->MoveCaretToEnd();
  THeadless::TypeText("\u0436\u20ac");
  Pump();
  EXPECT_EQ(E->Text(), "\u0436\u20ac");
  EXPECT_TRUE(Host->Logged("KeyPress:" + std::to_string(0x20ac)));
  THeadless::ClearSounds();
  Host->AcceptKeys = false;
  // With the host refusing keys, 'q' is not inserted and exactly one beep with argument 0 is
  // recorded.
  THeadless::TypeText("q");
  Pump();
  EXPECT_EQ(E->Text(), "\u0436\u20ac");
  EXPECT_EQ(THeadless::Sounds(), std::vector<std::string>{"Beep:0"});
}

TEST_F(EditorHostTest, F2MovesTheCaretToTheEndUnlessTheHostChangesTheKey) {
  Host->Text = "hello";
  auto* E = Open<TTextEditor>();
  // Opening selects all five characters; F2 leaves the caret at 5 with nothing selected.
  EXPECT_EQ(E->GetSelLength(), 5);  // shown with everything selected
  THeadless::KeyPress(VK_F2);
  Pump();
  EXPECT_EQ(E->GetSelStart(), 5);
  EXPECT_EQ(E->GetSelLength(), 0);
  // A host turning F2 into Del: the key goes on as Del.
  Host->OnKeyDown = [](TObject*, WORD& Key, TShiftState) {
    if (Key == VK_F2) Key = VK_DELETE;
  };
  // With the caret at 0, the F2 that the host turned into Del removes 'h', so "hello" becomes
  // "ello".
  E->SetSelStart(0);
  THeadless::KeyPress(VK_F2);
  Pump();
  EXPECT_EQ(E->Text(), "ello");
}

TEST_F(EditorHostTest, KeysAreDroppedWhileTheColumnChanged) {
  Host->Text = "abc";
  auto* E = Open<TTextEditor>();
  // While the column is marked changed, both the typed 'z' and Enter are dropped: the text stays
  // and the host never logs KeyDown 13.
  Host->ColumnChanged = true;
  THeadless::TypeText("z");
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_EQ(E->Text(), "abc");
  EXPECT_FALSE(Host->Logged("KeyDown:13"));
}

TEST_F(EditorHostTest, TheHostIsTheFormsFocusedControlAndHearsOfFocusChanges) {
  auto* Other = New<TEdit>(Form);
  Other->SetParent(Form);
  Other->SetBounds(10, 160, 100, 20);
  auto* E = Open<TTextEditor>();
  EXPECT_EQ(GetFocus(), E->Handle());
  // The window focus is in the editor, but the form reports the host as its active control.
  EXPECT_EQ(Form->ActiveControl(), Host);
  EXPECT_EQ(Host->Log, std::vector<std::string>{"FocusChanged"});
  EXPECT_EQ(E->Gained, 1);
  Host->Log.clear();
  // Moving the focus from the editor to its own host logs nothing.
  Host->SetFocus();  // to the host: not a change the host hears of
  Pump();
  EXPECT_TRUE(Host->Log.empty());
  // Shown again before the focus leaves, so the move to the other edit starts from the editor and
  // is logged.
  E->ShowInRect({20, 30, 140, 48});
  Host->Log.clear();
  Other->SetFocus();
  Pump();
  EXPECT_EQ(Host->Log, std::vector<std::string>{"FocusChanged"});
}

TEST_F(EditorHostTest, AnImmediateEditorTakesAQuickSecondClickAsADoubleClick) {
  Host->Immediate = true;
  auto* E = Open<TTextEditor>();
  TPoint P = E->ClientToScreen({10, 5});
  // The clock runs first so that the recorded click time is not 0; the editor holds 0 after it has
  // taken a double click.
  THeadless::RunFor(1000);
  // A host click recorded at this moment puts the next editor click inside the double-click time,
  // so it logs DblClick.
  E->SetContainerClickTime(int(THeadless::Now()));
  THeadless::Click(P.X, P.Y);
  Pump();
  EXPECT_TRUE(Host->Logged("DblClick"));
  EXPECT_EQ(E->ContainerClickTime(), 0);
  Host->Log.clear();
  // Waiting past the double-click time makes the next click a plain one.
  THeadless::RunFor(GetDoubleClickTime() + 10);
  THeadless::Click(P.X, P.Y);
  Pump();
  EXPECT_FALSE(Host->Logged("DblClick"));
}

TEST_F(EditorHostTest, DiscardMessageReturnsAQuitItRemoved) {
  // The quit posted with code 7 must still be in the queue after the discard, with its code
  // unchanged.
  PostQuitMessage(7);
  DiscardMessage(nullptr, WM_QUIT);
  MSG M;
  ASSERT_TRUE(PeekMessage(&M, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(M.wParam, WPARAM(7));
}

TEST_F(EditorHostTest, TextToDateOrTodayReadsDotsAsBlanks) {
  // Now is fixed at noon; the fallback date carries no time part.
  SetNowProvider([] { return EncodeDate(2024, 6, 15) + 0.5; });
  FormatSettings().ShortDateFormat = "d/m/yyyy";
  // With d/m/yyyy, "1.2.2003" is read as 1 February 2003; unreadable text gives today's date.
  EXPECT_EQ(TextToDateOrToday("1.2.2003"), EncodeDate(2003, 2, 1));
  EXPECT_EQ(TextToDateOrToday("no date"), EncodeDate(2024, 6, 15));
  // The settings and the clock are reset so later tests see the defaults.
  FormatSettings() = TFormatSettings();
  SetNowProvider({});
}

// ---- the text editor ----

TEST_F(EditorHostTest, EscRestoresTheTextTheEditorStartedWith) {
  Host->Text = "start";
  auto* E = Open<TTextEditor>();
  E->MoveCaretToEnd();
  THeadless::TypeText("123");
  THeadless::KeyPress(VK_BACK);
  THeadless::KeyPress(VK_HOME);
  THeadless::TypeText("x");
  Pump();
  // "start" plus "123" is "start123", Backspace leaves "start12", and 'x' typed after Home gives
  // "xstart12".
  EXPECT_EQ(E->Text(), "xstart12");
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(E->Text(), "start");
  EXPECT_TRUE(Host->Logged("KeyDown:27"));
}

TEST_F(EditorHostTest, SelectionSlotsCountCharactersAndTheBufferNeverSplitsOne) {
  // Selection start and length count characters, so start 1 and length 2 select the second and
  // third characters, 5 bytes.
  Host->Text = "a\u00e9\u20acz";  // 1 + 2 + 3 + 1 bytes
  auto* E = Open<TTextEditor>();
  E->SetSelStart(1);
  E->SetSelLength(2);
  std::string Sel;
  E->GetSelText(Sel);
  EXPECT_EQ(Sel, "\u00e9\u20ac");
  struct Case {
    int BufSize, Copied;
  } Cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {5, 2}, {6, 5}, {20, 5}};
  for (const Case& C : Cases) {
    char Buffer[32];
    std::fill(std::begin(Buffer), std::end(Buffer), 'X');
    EXPECT_EQ(E->GetSelTextBuf(Buffer, C.BufSize), C.Copied) << C.BufSize;
    // A zero-size buffer is not written at all, so there is no string to compare.
    if (C.BufSize > 0) {
      EXPECT_EQ(std::string(Buffer), Sel.substr(0, std::size_t(C.Copied)));
    }
  }
}

TEST_F(EditorHostTest, TheFormattingRectangleDependsOnTheBorder) {
  struct Case {
    TBorderStyle Border;
    TPoint TopLeft;
  } Cases[] = {{bsSingle, {1, 2}}, {bsNone, {2, 1}}};
  for (const Case& C : Cases) {
    Host->Border = C.Border;
    auto* E = Open<TTextEditor>();
    TRect R{};
    SendMessage(E->Handle(), EM_GETRECT, 0, LPARAM(&R));
    EXPECT_EQ(R.Left, C.TopLeft.X);
    EXPECT_EQ(R.Top, C.TopLeft.Y);
    EXPECT_EQ(R.Right, E->Width() - 2);
    E->Free();
  }
}

TEST_F(EditorHostTest, ACharCaseChangeRecreatesTheWindowAndKeepsModified) {
  auto* E = Open<TTextEditor>();
  HWND First = E->Handle();
  THeadless::TypeText("ab");
  Pump();
  ASSERT_TRUE(E->GetModified());
  // The case style can only be set by making a new window, so the handle changes; the text "ab"
  // shows as "AB" and the modified flag carries over.
  E->SetCharCase(ecUpperCase);
  EXPECT_NE(E->Handle(), First);
  EXPECT_TRUE(GetWindowLongPtr(E->Handle(), GWL_STYLE) & ES_UPPERCASE);
  EXPECT_TRUE(E->GetModified());
  EXPECT_EQ(E->Text(), "AB");
  // The next cell's text comes in unmodified, in the new case.
  Host->CharCase = ecLowerCase;
  Host->Text = "Next Cell";
  // Loading the next cell takes the host's case and its text, so "Next Cell" becomes "next cell".
  E->InitFromContainer();
  EXPECT_TRUE(GetWindowLongPtr(E->Handle(), GWL_STYLE) & ES_LOWERCASE);
  EXPECT_EQ(E->Text(), "next cell");
}

TEST_F(EditorHostTest, ALimitRefusesTypingButNotALongerCellText) {
  // The limit of 4 holds only for typing: the 16-character cell text loads whole, and typing
  // "cdef" after "ab" stops at "abcd".
  Host->Text = "longer than four";
  Host->Limit = 4;
  auto* E = Open<TTextEditor>();
  EXPECT_EQ(E->Text(), "longer than four");
  E->SetText("ab");
  E->MoveCaretToEnd();
  THeadless::TypeText("cdef");
  Pump();
  EXPECT_EQ(E->Text(), "abcd");
}

}  // namespace
