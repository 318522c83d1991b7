// The memo editor on the test host: Enter and the vertical keys, line breaks, the window styles from the
// two slots, the formatting rectangle, and a text larger than the window can hold.

#include "EditorHost.h"
#include "editors/zvExEdtr.h"
#include "platform/vcl/native/EditCtl.h"

namespace {

class TTestMemo : public TzvInplaceMemoEdit {
 public:
  using TzvInplaceMemoEdit::TzvInplaceMemoEdit;
  TScrollStyle Bars = ssNone;
  bool Wrap = true;
  TScrollStyle GetScrollBars() override { return Bars; }
  bool GetWordWrap() override { return Wrap; }
};

// Lowers the capacity of every edit for one test.
struct TCapacity {
  std::size_t Saved = EditCapacity();
  explicit TCapacity(std::size_t Characters) { SetEditCapacity(Characters); }
  ~TCapacity() { SetEditCapacity(Saved); }
};

class MemoEditTest : public EditorHostTest {
 protected:
  TTestMemo* OpenMemo(const std::string& Text, TRect Cell = {20, 30, 160, 90}) {
    Host->Text = Text;
    auto* E = Open<TTestMemo>(Cell);
    Host->Log.clear();
    return E;
  }
  // Opens the next cell with the same editor, as the host does.
  void NextCell(TTestMemo* E, const std::string& Text, TRect Cell = {20, 30, 160, 90}) {
    Host->Text = Text;
    E->InitFromContainer();
    E->ShowInRect(Cell);
    Pump();
    Host->Log.clear();
  }
  static int CaretLine(TzvInplaceMemoEdit* E) {
    return int(SendMessage(E->Handle(), EM_LINEFROMCHAR, WPARAM(E->GetSelStart()), 0));
  }
  static DWORD Style(TzvInplaceMemoEdit* E) { return DWORD(GetWindowLongPtr(E->Handle(), GWL_STYLE)); }
};

TEST_F(MemoEditTest, EnterTypesALineBreakOnlyWhenTheHostAllowsChanges) {
  const struct {
    const char* Name;
    bool Modify, ReadOnly;
    UINT Mods;
    const char* Expected;
    bool HostSeesEnter;
  } Cases[] = {
      {"Enter", true, false, 0, "a\r\nb", false},
      {"Shift+Enter", true, false, THeadless::Shift, "a\r\nb", false},
      {"Enter, host refuses changes", false, false, 0, "ab", false},
      {"Ctrl+Enter", true, false, THeadless::Ctrl, "ab", true},
      {"Enter on a read-only memo", true, true, 0, "ab", true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Host->Modify = C.Modify;
    auto* E = OpenMemo("ab");
    E->SetReadOnly(C.ReadOnly);
    E->SetSelStart(1);
    THeadless::KeyPress(VK_RETURN, C.Mods);
    Pump();
    EXPECT_EQ(E->Text(), C.Expected);
    EXPECT_EQ(Host->Logged("KeyDown:13"), C.HostSeesEnter);
    E->Free();
  }
}

TEST_F(MemoEditTest, VerticalKeysMoveInTheTextAndReachOnlyTheHostsOnKeyDown) {
  std::vector<WORD> Seen;
  Host->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { Seen.push_back(Key); };
  std::string Text;
  for (int I = 0; I < 30; ++I) Text += "line " + std::to_string(I) + "\r\n";
  const struct {
    UINT Key;
    bool Down;  // the caret goes down from line 10, else up
  } Cases[] = {{VK_DOWN, true}, {VK_UP, false}, {VK_NEXT, true}, {VK_PRIOR, false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Key);
    auto* E = OpenMemo(Text);
    E->SetSelStart(int(SendMessage(E->Handle(), EM_LINEINDEX, 10, 0)));
    Seen.clear();
    THeadless::KeyPress(C.Key);
    Pump();
    EXPECT_EQ(Seen, std::vector<WORD>{WORD(C.Key)});
    EXPECT_FALSE(Host->Logged("KeyDown:" + std::to_string(C.Key)));
    EXPECT_EQ(CaretLine(E) > 10, C.Down);
    EXPECT_NE(CaretLine(E), 10);
    E->Free();
  }
  // A host handler that takes the key keeps the caret where it was.
  Host->OnKeyDown = [](TObject*, WORD& Key, TShiftState) { Key = 0; };
  auto* E = OpenMemo(Text);
  E->SetSelStart(0);
  THeadless::KeyPress(VK_DOWN);
  Pump();
  EXPECT_EQ(CaretLine(E), 0);
}

TEST_F(MemoEditTest, LoneLineFeedsAndReturnsBecomePairs) {
  auto* E = OpenMemo("one\ntwo\rthree\r\nfour\n");
  EXPECT_EQ(E->Text(), "one\r\ntwo\r\nthree\r\nfour\r\n");
  EXPECT_EQ(SendMessage(E->Handle(), EM_GETLINECOUNT, 0, 0), 5);
  // Taken as it reads now.
  ASSERT_TRUE(Host->EndEdit(E));
  EXPECT_EQ(Host->Stored, "one\r\ntwo\r\nthree\r\nfour\r\n");
}

TEST_F(MemoEditTest, StylesFollowTheSlotsFromCellToCell) {
  const struct {
    TScrollStyle Bars;
    bool Wrap;
    DWORD Present, Absent;
  } Cases[] = {
      {ssNone, true, ES_MULTILINE, WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL},
      {ssNone, false, ES_AUTOHSCROLL, WS_HSCROLL | WS_VSCROLL},
      {ssHorizontal, true, WS_HSCROLL, WS_VSCROLL | ES_AUTOHSCROLL},
      {ssVertical, false, WS_VSCROLL | ES_AUTOHSCROLL, WS_HSCROLL},
      {ssBoth, true, WS_HSCROLL | WS_VSCROLL | ES_AUTOVSCROLL, ES_AUTOHSCROLL},
      {ssNone, true, ES_MULTILINE, WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL},
  };
  auto* E = OpenMemo("text");
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(int(C.Bars)) + (C.Wrap ? " wrap" : " no wrap"));
    E->Bars = C.Bars;
    E->Wrap = C.Wrap;
    NextCell(E, "cell text\nsecond line");
    EXPECT_EQ(E->ScrollBars(), C.Bars);
    EXPECT_EQ(E->WordWrap(), C.Wrap);
    EXPECT_EQ(Style(E) & C.Present, C.Present);
    EXPECT_EQ(Style(E) & C.Absent, 0u);
    EXPECT_EQ(E->Text(), "cell text\r\nsecond line");
  }
}

TEST_F(MemoEditTest, LongLinesWrapOrScrollSideways) {
  const std::string Long = "alpha beta gamma delta epsilon zeta eta theta";
  auto* E = OpenMemo("");
  for (bool Wrap : {true, false}) {
    SCOPED_TRACE(Wrap);
    E->Wrap = Wrap;
    NextCell(E, "");
    THeadless::TypeText(Long);
    Pump();
    EXPECT_EQ(E->Text(), Long);
    // Wrapped, the line breaks into several; unwrapped it stays one and the caret scrolls it.
    const LRESULT Lines = SendMessage(E->Handle(), EM_GETLINECOUNT, 0, 0);
    EXPECT_EQ(Lines > 1, Wrap);
    TPoint Caret{};
    const LRESULT At = SendMessage(E->Handle(), EM_POSFROMCHAR, WPARAM(Long.size()), 0);
    Caret = {GET_X_LPARAM(At), GET_Y_LPARAM(At)};
    EXPECT_LT(Caret.X, E->ClientWidth());
  }
}

TEST_F(MemoEditTest, TheFormattingRectangleIsTheClientAreaLessTheMargins) {
  for (TBorderStyle Border : {bsNone, bsSingle}) {
    for (TScrollStyle Bars : {ssNone, ssBoth}) {
      SCOPED_TRACE(std::to_string(int(Border)) + "/" + std::to_string(int(Bars)));
      Host->Border = Border;
      auto* E = New<TTestMemo>(Host);
      E->Bars = Bars;
      E->SetContainer(Host);
      E->SetParent(Host);
      Host->Text = "x";
      E->InitFromContainer();
      E->ShowInRect({20, 30, 160, 90});
      Pump();
      TRect R{};
      SendMessage(E->Handle(), EM_GETRECT, 0, LPARAM(&R));
      const int W = E->ClientWidth(), H = E->ClientHeight();
      const TRect Expected = Border == bsSingle ? TRect{1, 2, W - 2, H} : TRect{2, 1, W - 2, H};
      EXPECT_EQ(R, Expected);
      // Scroll bars take their room from the client area, not from the text's rectangle.
      if (Bars == ssBoth) {
        EXPECT_LE(W, E->Width() - GetSystemMetrics(SM_CXVSCROLL));
        EXPECT_LE(H, E->Height() - GetSystemMetrics(SM_CYHSCROLL));
      }
      E->Free();
    }
  }
}

TEST_F(MemoEditTest, ATextTooLargeShowsTheMessageAndIsNeverStoredOverTheValue) {
  TCapacity Capacity(40);
  const std::string Large(50, 'x');
  auto* E = OpenMemo(Large);
  EXPECT_EQ(E->Text(), "(Text exceeds memo capacity)");
  EXPECT_TRUE(E->TextTooLarge());
  EXPECT_FALSE(E->CanModify());
  EXPECT_TRUE(Style(E) & ES_READONLY);
  // Typing, deleting and pasting change nothing; Enter ends the edit as on a read-only memo.
  E->MoveCaretToEnd();
  THeadless::TypeText("y");
  THeadless::KeyPress(VK_BACK);
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_EQ(E->Text(), "(Text exceeds memo capacity)");
  EXPECT_TRUE(Host->Logged("KeyDown:13"));
  // Clearing the editor's read-only flag leaves the message read-only.
  E->SetReadOnly(false);
  THeadless::KeyPress(VK_BACK);
  THeadless::KeyPress(VK_HOME);
  THeadless::KeyPress(VK_DELETE);
  Pump();
  EXPECT_EQ(E->Text(), "(Text exceeds memo capacity)");
  ASSERT_TRUE(Host->EndEdit(E));
  EXPECT_EQ(Host->Stored, Large);

  // The next cell that fits is edited as usual.
  NextCell(E, "short");
  EXPECT_FALSE(E->TextTooLarge());
  EXPECT_TRUE(E->CanModify());
  EXPECT_FALSE(Style(E) & ES_READONLY);
  E->MoveCaretToEnd();
  THeadless::KeyPress(VK_RETURN);
  THeadless::TypeText("z");
  Pump();
  EXPECT_EQ(E->Text(), "short\r\nz");
  ASSERT_TRUE(Host->EndEdit(E));
  EXPECT_EQ(Host->Stored, "short\r\nz");

  // Bare line feeds that the pairs push over the capacity count as too large as well.
  NextCell(E, std::string(21, '\n'));
  EXPECT_TRUE(E->TextTooLarge());
}

TEST_F(MemoEditTest, AMemoWithBothScrollBars) {
  std::string Text;
  for (int I = 1; I <= 12; ++I) Text += "Row " + std::to_string(I) + " of a memo whose lines run past the right edge\r\n";
  auto* E = New<TTestMemo>(Host);
  E->Bars = ssBoth;
  E->Wrap = false;
  E->SetContainer(Host);
  E->SetParent(Host);
  Host->Text = Text;
  Host->Border = bsSingle;
  Host->SetColor(clWindow);  // the editor takes the host's colour
  E->InitFromContainer();
  E->ShowInRect({20, 20, 220, 110});
  E->SetSelStart(0);
  Pump();
  ASSERT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_memo.png")));
  auto Shot = THeadless::Screenshot();
  const TPoint Origin = E->ClientToScreen({0, 0});
  const int W = E->ClientWidth(), H = E->ClientHeight();
  auto Share = [&](COLORREF Colour, TRect R) {
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) N += Shot->PixelColor(Origin.X + X, Origin.Y + Y) == Colour;
    return double(N) / double(R.Width() * R.Height());
  };
  // Button faces in the strips right of and below the text; the text on the window colour inside.
  const int VBar = GetSystemMetrics(SM_CXVSCROLL), HBar = GetSystemMetrics(SM_CYHSCROLL);
  EXPECT_GT(Share(GetSysColor(COLOR_BTNFACE), {W, 0, W + VBar, H}), 0.25);
  EXPECT_GT(Share(GetSysColor(COLOR_BTNFACE), {0, H, W, H + HBar}), 0.25);
  const double Window = Share(GetSysColor(COLOR_WINDOW), {0, 0, W, H});
  EXPECT_GT(Window, 0.5);
  EXPECT_LT(Window, 0.95);  // the glyphs, drawn with smoothed edges
}

}  // namespace
