// The "EDIT" window class driven through messages and injected input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "StdCtrlsTestUtil.h"
#include "platform/vcl/native/EditCtl.h"
#include "platform/vcl/native/MenuCtl.h"

namespace {

class EditCtl : public NativeCtlTest {
 protected:
  void SetUp() override {
    NativeCtlTest::SetUp();
    RegisterEditClass();
    // 13 pixels a line.
    Font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  }
  void TearDown() override {
    NativeCtlTest::TearDown();
    DeleteObject(Font);
  }
  HWND Make(DWORD Style, const char* Text = "", TRect R = {10, 10, 210, 31}) {
    HWND W = MakeChild(EditClassName, Style, Text, R);
    SendMessage(W, WM_SETFONT, reinterpret_cast<WPARAM>(Font), TRUE);
    SetFocus(W);
    Pump();
    Notifications().clear();
    return W;
  }
  static std::pair<DWORD, DWORD> Sel(HWND W) {
    DWORD Start = 0, End = 0;
    SendMessage(W, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    return {Start, End};
  }
  static TPoint PosOf(HWND W, std::size_t Char) {
    LRESULT R = SendMessage(W, EM_POSFROMCHAR, Char, 0);
    return {GET_X_LPARAM(R), GET_Y_LPARAM(R)};
  }
  static TPoint ScreenPosOf(HWND W, std::size_t Char, int Dy = 5) {
    TPoint P = PosOf(W, Char);
    P.Y += Dy;
    ClientToScreen(W, &P);
    return P;
  }
  HFONT Font = nullptr;
};

constexpr DWORD Single = ES_AUTOHSCROLL;
constexpr DWORD Multi = ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL;

struct TStep {
  UINT Key;
  UINT Mods;
  const char* Text;  // typed instead of Key when set
};
struct TKeyCase {
  const char* Name;
  DWORD Style;
  const char* Initial;
  DWORD Anchor, Caret;
  std::vector<TStep> Steps;
  const char* Expected;
  DWORD SelStart, SelEnd;
};

constexpr UINT S = THeadless::Shift, C = THeadless::Ctrl;

const TKeyCase KeyCases[] = {
    {"End", Single, "hello world", 0, 0, {{VK_END, 0, nullptr}}, "hello world", 11, 11},
    {"Home", Single, "hello world", 11, 11, {{VK_HOME, 0, nullptr}}, "hello world", 0, 0},
    {"Right twice", Single, "hello world", 0, 0, {{VK_RIGHT, 0, nullptr}, {VK_RIGHT, 0, nullptr}}, "hello world", 2, 2},
    {"Shift+Left extends", Single, "hello world", 11, 11,
     {{VK_LEFT, S, nullptr}, {VK_LEFT, S, nullptr}, {VK_LEFT, S, nullptr}}, "hello world", 8, 11},
    {"Shift+Home", Single, "hello world", 5, 5, {{VK_HOME, S, nullptr}}, "hello world", 0, 5},
    {"Ctrl+Right by words", Single, "hello world", 0, 0, {{VK_RIGHT, C, nullptr}}, "hello world", 6, 6},
    {"Ctrl+Right to the end", Single, "hello world", 6, 6, {{VK_RIGHT, C, nullptr}}, "hello world", 11, 11},
    {"Ctrl+Left by words", Single, "hello world", 11, 11, {{VK_LEFT, C, nullptr}, {VK_LEFT, C, nullptr}},
     "hello world", 0, 0},
    {"Ctrl+Shift+Left", Single, "hello world", 11, 11, {{VK_LEFT, C | S, nullptr}}, "hello world", 6, 11},
    {"Left collapses a selection", Single, "hello world", 2, 7, {{VK_LEFT, 0, nullptr}}, "hello world", 2, 2},
    {"Right collapses a selection", Single, "hello world", 2, 7, {{VK_RIGHT, 0, nullptr}}, "hello world", 7, 7},
    {"Up and Down act as Left and Right", Single, "hello", 2, 2, {{VK_UP, 0, nullptr}, {VK_UP, 0, nullptr}, {VK_DOWN, 0, nullptr}},
     "hello", 1, 1},
    {"Backspace", Single, "hello world", 5, 5, {{VK_BACK, 0, nullptr}}, "hell world", 4, 4},
    {"Delete", Single, "hello world", 0, 0, {{VK_DELETE, 0, nullptr}}, "ello world", 0, 0},
    {"Delete a selection", Single, "hello world", 0, 6, {{VK_DELETE, 0, nullptr}}, "world", 0, 0},
    {"Typing replaces the selection", Single, "hello world", 0, 5, {{0, 0, "J"}}, "J world", 1, 1},
    {"Ctrl+Z takes typing back", Single, "hello world", 11, 11, {{0, 0, "abc"}, {'Z', C, nullptr}}, "hello world", 11, 11},
    {"Ctrl+Z twice gives it again", Single, "hello world", 11, 11,
     {{0, 0, "abc"}, {'Z', C, nullptr}, {'Z', C, nullptr}}, "hello worldabc", 11, 14},
    {"Backspaces undo as one step", Single, "hello world", 11, 11,
     {{VK_BACK, 0, nullptr}, {VK_BACK, 0, nullptr}, {VK_BACK, 0, nullptr}, {'Z', C, nullptr}}, "hello world", 8, 11},
    {"Enter in a single line does nothing", Single, "ab", 2, 2, {{VK_RETURN, 0, nullptr}}, "ab", 2, 2},
    {"Tab in a single line does nothing", Single, "ab", 2, 2, {{VK_TAB, 0, nullptr}}, "ab", 2, 2},
    {"Down to the next line", Multi, "ab\r\ncd", 0, 0, {{VK_DOWN, 0, nullptr}}, "ab\r\ncd", 4, 4},
    {"End then Up keeps the column", Multi, "ab\r\ncd", 4, 4, {{VK_END, 0, nullptr}, {VK_UP, 0, nullptr}}, "ab\r\ncd", 2, 2},
    {"Right steps over a line break", Multi, "ab\r\ncd", 2, 2, {{VK_RIGHT, 0, nullptr}}, "ab\r\ncd", 4, 4},
    {"Left steps back over a line break", Multi, "ab\r\ncd", 4, 4, {{VK_LEFT, 0, nullptr}}, "ab\r\ncd", 2, 2},
    {"Backspace joins lines", Multi, "ab\r\ncd", 4, 4, {{VK_BACK, 0, nullptr}}, "abcd", 2, 2},
    {"Enter breaks the line", Multi, "abcd", 2, 2, {{VK_RETURN, 0, nullptr}}, "ab\r\ncd", 4, 4},
    {"Tab in a memo", Multi, "ab", 1, 1, {{VK_TAB, 0, nullptr}}, "a\tb", 2, 2},
    {"Shift+Down selects a line", Multi, "ab\r\ncd", 0, 0, {{VK_DOWN, S, nullptr}}, "ab\r\ncd", 0, 4},
    {"Ctrl+End and Ctrl+Home", Multi, "ab\r\ncd", 1, 1, {{VK_END, C, nullptr}}, "ab\r\ncd", 6, 6},
    {"Ctrl+Home", Multi, "ab\r\ncd", 5, 5, {{VK_HOME, C, nullptr}}, "ab\r\ncd", 0, 0},
    {"Home on the second line", Multi, "ab\r\ncd", 5, 5, {{VK_HOME, 0, nullptr}}, "ab\r\ncd", 4, 4},
    {"Ctrl+Right stops at the line end", Multi, "ab cd\r\nef", 3, 3, {{VK_RIGHT, C, nullptr}}, "ab cd\r\nef", 5, 5},
    {"Ctrl+Right crosses the line break", Multi, "ab cd\r\nef", 5, 5, {{VK_RIGHT, C, nullptr}}, "ab cd\r\nef", 7, 7},
    {"Ctrl+Left crosses the line break", Multi, "ab cd\r\nef", 7, 7, {{VK_LEFT, C, nullptr}}, "ab cd\r\nef", 5, 5},
    {"Shift+Delete cuts", Single, "hello", 0, 2, {{VK_DELETE, S, nullptr}, {VK_END, 0, nullptr}, {VK_INSERT, S, nullptr}},
     "llohe", 5, 5},
    {"Utf-8 characters move as one", Single, "a\xC3\xA9z", 1, 1, {{VK_RIGHT, 0, nullptr}, {VK_BACK, 0, nullptr}}, "az", 1, 1},
};

class EditKeys : public EditCtl, public ::testing::WithParamInterface<TKeyCase> {};

TEST_P(EditKeys, Table) {
  const TKeyCase& K = GetParam();
  HWND W = Make(K.Style, K.Initial, {10, 10, 210, 110});
  SendMessage(W, EM_SETSEL, K.Anchor, K.Caret);
  for (const TStep& Step : K.Steps) {
    if (Step.Text)
      Type(Step.Text);
    else
      Key(Step.Key, Step.Mods);
  }
  EXPECT_EQ(TextOf(W), K.Expected);
  EXPECT_EQ(Sel(W), std::make_pair(K.SelStart, K.SelEnd));
}

INSTANTIATE_TEST_SUITE_P(Cases, EditKeys, ::testing::ValuesIn(KeyCases), [](const auto& Info) {
  std::string N;
  for (char Ch : std::string(Info.param.Name)) N += std::isalnum(static_cast<unsigned char>(Ch)) ? Ch : '_';
  return N;
});

TEST_F(EditCtl, SetSelSpecialValues) {
  HWND W = Make(Single, "abcdef");
  SendMessage(W, EM_SETSEL, 0, -1);
  EXPECT_EQ(Sel(W), std::make_pair(DWORD(0), DWORD(6)));
  SendMessage(W, EM_SETSEL, 4, 4);
  SendMessage(W, EM_SETSEL, 1, 3);
  SendMessage(W, EM_SETSEL, WPARAM(-1), 0);  // deselects, the caret stays
  EXPECT_EQ(Sel(W), std::make_pair(DWORD(3), DWORD(3)));
  SendMessage(W, EM_SETSEL, 5, 2);  // anchor 5, caret 2
  EXPECT_EQ(Sel(W), std::make_pair(DWORD(2), DWORD(5)));
  Key(VK_LEFT, THeadless::Shift);
  EXPECT_EQ(Sel(W), std::make_pair(DWORD(1), DWORD(5)));
  SendMessage(W, EM_SETSEL, 2, 100);
  EXPECT_EQ(SendMessage(W, EM_GETSEL, 0, 0), LRESULT(MAKELONG(2, 6)));
}

TEST_F(EditCtl, ReplaceSelAndUndo) {
  HWND W = Make(Single, "hello world");
  SendMessage(W, EM_SETSEL, 0, 5);
  SendMessage(W, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("goodbye"));
  EXPECT_EQ(TextOf(W), "goodbye world");
  EXPECT_EQ(Sel(W), std::make_pair(DWORD(7), DWORD(7)));
  EXPECT_TRUE(SendMessage(W, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(SendMessage(W, EM_UNDO, 0, 0));
  EXPECT_EQ(TextOf(W), "hello world");
  EXPECT_EQ(Sel(W), std::make_pair(DWORD(0), DWORD(5)));
  SendMessage(W, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessage(W, EM_CANUNDO, 0, 0));
  SendMessage(W, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("x"));
  EXPECT_FALSE(SendMessage(W, EM_CANUNDO, 0, 0));
  SetWindowText(W, "new");
  EXPECT_FALSE(SendMessage(W, EM_CANUNDO, 0, 0));
}

TEST_F(EditCtl, LimitText) {
  HWND W = Make(Single, "");
  SendMessage(W, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessage(W, EM_GETLIMITTEXT, 0, 0), 5);
  Type("abcdefg");
  EXPECT_EQ(TextOf(W), "abcde");
  EXPECT_TRUE(Beeped());
  EXPECT_NE(std::find(Codes().begin(), Codes().end(), EN_MAXTEXT), Codes().end());
  // The limit binds the user, not the program.
  EXPECT_EQ(SendMessage(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("123456")), TRUE);
  EXPECT_EQ(TextOf(W), "123456");
  EXPECT_EQ(SendMessage(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("1234")), TRUE);
  // What fits of a replacement goes in.
  SendMessage(W, EM_SETSEL, 4, 4);
  SendMessage(W, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("xyz"));
  EXPECT_EQ(TextOf(W), "1234x");
  // Zero means as much as the control takes.
  SendMessage(W, EM_LIMITTEXT, 0, 0);
  EXPECT_GT(SendMessage(W, EM_GETLIMITTEXT, 0, 0), 1000000);
}

// One- to four-byte characters, a CR LF pair and a last line.
const char* const Mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\r\nz";

TEST_F(EditCtl, LinesAndPointsCountCharacters) {
  HWND W = Make(Multi, Mixed, {10, 10, 210, 110});
  EXPECT_EQ(SendMessage(W, EM_LINEINDEX, 1, 0), 6);
  EXPECT_EQ(SendMessage(W, EM_LINELENGTH, 0, 0), 4);
  EXPECT_EQ(SendMessage(W, EM_LINELENGTH, 6, 0), 1);
  EXPECT_EQ(SendMessage(W, EM_LINEFROMCHAR, 3, 0), 0);
  EXPECT_EQ(SendMessage(W, EM_LINEFROMCHAR, 6, 0), 1);
  EXPECT_EQ(SendMessage(W, EM_POSFROMCHAR, 8, 0), -1);
  // Buffers stay in bytes.
  EXPECT_EQ(SendMessage(W, WM_GETTEXTLENGTH, 0, 0), 13);
  char Buffer[16] = {};
  WORD Size = sizeof(Buffer);
  std::memcpy(Buffer, &Size, sizeof(Size));
  EXPECT_EQ(SendMessage(W, EM_GETLINE, 0, reinterpret_cast<LPARAM>(Buffer)), 10);
  // Every character's place leads back to it; the LF of the pair shares the CR's place.
  for (DWORD Char = 0; Char <= 7; ++Char) {
    const TPoint P = PosOf(W, Char);
    const LRESULT Found = SendMessage(W, EM_CHARFROMPOS, 0, MAKELPARAM(P.X, P.Y + 2));
    EXPECT_EQ(LOWORD(Found), Char == 5 ? 4 : Char) << Char;
    EXPECT_EQ(HIWORD(Found), Char >= 6 ? 1 : 0) << Char;
  }
}

TEST_F(EditCtl, LimitCountsCharactersAndBindsOnlyTheUser) {
  HWND W = Make(Single, "");
  SendMessage(W, EM_LIMITTEXT, 5, 0);
  Type("\xC3\xA4\xC3\xB6\xE2\x82\xAC\xF0\x9D\x84\x9Exy");  // äö€𝄞xy
  EXPECT_EQ(TextOf(W), "\xC3\xA4\xC3\xB6\xE2\x82\xAC\xF0\x9D\x84\x9Ex");
  EXPECT_TRUE(Beeped());
  // A program may set a longer text; the user can then only shrink it.
  EXPECT_EQ(SendMessage(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("0123456789")), TRUE);
  SendMessage(W, EM_SETSEL, 10, 10);
  Type("a");
  EXPECT_EQ(TextOf(W), "0123456789");
  Key(VK_BACK);
  EXPECT_EQ(TextOf(W), "012345678");
  // Replacements and pastes are cut in characters.
  SetWindowText(W, "ab");
  SendMessage(W, EM_SETSEL, 2, 2);
  SendMessage(W, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("\xE2\x82\xAC\xF0\x9D\x84\x9E\xC3\xA9z"));
  EXPECT_EQ(TextOf(W), "ab\xE2\x82\xAC\xF0\x9D\x84\x9E\xC3\xA9");
  SendMessage(W, EM_SETSEL, 2, 4);
  Key('C', THeadless::Ctrl);
  SetWindowText(W, "xyz");
  SendMessage(W, EM_SETSEL, 3, 3);
  Key('V', THeadless::Ctrl);
  EXPECT_EQ(TextOf(W), "xyz\xE2\x82\xAC\xF0\x9D\x84\x9E");
  SendMessage(W, EM_SETSEL, 1, 1);
  Key('V', THeadless::Ctrl);
  EXPECT_EQ(TextOf(W), "xyz\xE2\x82\xAC\xF0\x9D\x84\x9E");
}

TEST_F(EditCtl, CapacityBoundsWhatAnEditHolds) {
  struct TRestore {
    std::size_t Saved = EditCapacity();
    ~TRestore() { SetEditCapacity(Saved); }
  } Restore;
  EXPECT_EQ(EditCapacity(), 0x7FFFFFFEu);
  SetEditCapacity(8);
  HWND W = Make(Single, "");
  const std::string Euro = "\xE2\x82\xAC";
  std::string Nine;
  for (int I = 0; I < 9; ++I) Nine += Euro;
  EXPECT_EQ(SendMessage(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Nine.c_str())), FALSE);
  EXPECT_EQ(TextOf(W), "");
  const std::string Eight = Nine.substr(Euro.size());
  EXPECT_EQ(SendMessage(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Eight.c_str())), TRUE);
  // No limit, or one above the capacity, is the capacity.
  for (WPARAM Limit : {WPARAM(0), WPARAM(9), WPARAM(1000)}) {
    SendMessage(W, EM_LIMITTEXT, Limit, 0);
    EXPECT_EQ(SendMessage(W, EM_GETLIMITTEXT, 0, 0), 8) << Limit;
  }
  SetWindowText(W, "1234567");
  SendMessage(W, EM_SETSEL, 7, 7);
  Type("ab");
  EXPECT_EQ(TextOf(W), "1234567a");
}

// Edits lay out again only the paragraphs they touch: after each one the lines and their character
// indexes agree with a fresh layout of the same text, wrapped or not.
TEST_F(EditCtl, EditedMemoLinesMatchAFreshLayout) {
  struct TEditStep {
    DWORD Start, End;
    const char* Replace;  // EM_REPLACESEL when set, else Key
    UINT Key;
  };
  const TEditStep Steps[] = {
      {19, 19, "\n", 0},                    // an LF after a lone CR makes one break
      {20, 20, nullptr, VK_BACK},           // and Backspace takes the pair
      {8, 8, nullptr, VK_RETURN},           // a break inside a wrapped paragraph
      {0, 0, "\xE2\x82\xAC\xC3\xA9 ", 0},   // multi-byte text at the start
      {14, 17, nullptr, VK_DELETE},         // a selection across a break
      {200, 200, "end\r\nmore", 0},         // at the very end, after the last break
      {0, 0, nullptr, 'Z'},                 // undo
      {3, 60, "x\ry\r\n", 0},               // much replaced by lone and paired breaks
  };
  for (DWORD Style : {Multi, DWORD(ES_MULTILINE | ES_AUTOVSCROLL)}) {
    const TRect R{10, 10, 130, 400};
    HWND W = Make(Style, "one two three four\rfive\nsix seven eight nine ten\r\n\r\nlast words here\r\n", R);
    for (const TEditStep& Step : Steps) {
      SendMessage(W, EM_SETSEL, Step.Start, Step.End);
      if (Step.Replace)
        SendMessage(W, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Step.Replace));
      else
        Key(Step.Key, Step.Key == 'Z' ? UINT(THeadless::Ctrl) : 0u);
      const std::string Text = TextOf(W);
      HWND Fresh = MakeChild(EditClassName, Style, Text.c_str(), R, 101);
      SendMessage(Fresh, WM_SETFONT, reinterpret_cast<WPARAM>(Font), TRUE);
      const LRESULT Lines = SendMessage(W, EM_GETLINECOUNT, 0, 0);
      ASSERT_EQ(Lines, SendMessage(Fresh, EM_GETLINECOUNT, 0, 0)) << Style << " after " << Step.Start;
      for (LRESULT I = 0; I < Lines; ++I) {
        const LRESULT Index = SendMessage(W, EM_LINEINDEX, WPARAM(I), 0);
        EXPECT_EQ(Index, SendMessage(Fresh, EM_LINEINDEX, WPARAM(I), 0)) << Style << " line " << I;
        EXPECT_EQ(SendMessage(W, EM_LINELENGTH, WPARAM(Index), 0), SendMessage(Fresh, EM_LINELENGTH, WPARAM(Index), 0));
      }
      SendMessage(W, EM_SETSEL, 0, -1);
      SendMessage(Fresh, EM_SETSEL, 0, -1);
      EXPECT_EQ(Sel(W), Sel(Fresh));
      DestroyWindow(Fresh);
    }
  }
}

TEST_F(EditCtl, ModifyFlagFollowsUserEdits) {
  HWND W = Make(Single, "abc");
  EXPECT_FALSE(SendMessage(W, EM_GETMODIFY, 0, 0));
  SendMessage(W, EM_SETSEL, 3, 3);
  Key(VK_LEFT);
  EXPECT_FALSE(SendMessage(W, EM_GETMODIFY, 0, 0));
  Type("x");
  EXPECT_TRUE(SendMessage(W, EM_GETMODIFY, 0, 0));
  SendMessage(W, EM_SETMODIFY, FALSE, 0);
  EXPECT_FALSE(SendMessage(W, EM_GETMODIFY, 0, 0));
  Key(VK_BACK);
  EXPECT_TRUE(SendMessage(W, EM_GETMODIFY, 0, 0));
  SetWindowText(W, "fresh");
  EXPECT_FALSE(SendMessage(W, EM_GETMODIFY, 0, 0));
  SendMessage(W, EM_SETMODIFY, TRUE, 0);
  EXPECT_TRUE(SendMessage(W, EM_GETMODIFY, 0, 0));
}

struct TCaseCase {
  DWORD Style;
  const char* Typed;
  const char* Set;
  const char* Expected;
};

TEST_F(EditCtl, CharCase) {
  const TCaseCase Cases[] = {
      {ES_UPPERCASE, "aBc\xC3\xA9", "x", "XABC\xC3\x89"},
      {ES_LOWERCASE, "AbC", "Q", "qabc"},
      {0, "AbC", "Q", "QAbC"},
  };
  for (const auto& K : Cases) {
    HWND W = Make(Single | K.Style, "");
    SetWindowText(W, K.Set);
    SendMessage(W, EM_SETSEL, 1, 1);
    Type(K.Typed);
    EXPECT_EQ(TextOf(W), K.Expected) << K.Style;
    DestroyWindow(W);
  }
}

TEST_F(EditCtl, Clipboard) {
  HWND W = Make(Single, "hello world");
  SendMessage(W, EM_SETSEL, 0, 5);
  Key('C', THeadless::Ctrl);
  SendMessage(W, EM_SETSEL, 11, 11);
  Key('V', THeadless::Ctrl);
  EXPECT_EQ(TextOf(W), "hello worldhello");
  SendMessage(W, EM_SETSEL, 5, 11);
  Key('X', THeadless::Ctrl);
  EXPECT_EQ(TextOf(W), "hellohello");
  SendMessage(W, EM_SETSEL, 0, 0);
  SendMessage(W, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(W), " worldhellohello");
  SendMessage(W, EM_SETSEL, 0, 6);
  SendMessage(W, WM_CLEAR, 0, 0);
  EXPECT_EQ(TextOf(W), "hellohello");

  // The clipboard holds what was cut last, as text for everyone.
  ASSERT_TRUE(OpenClipboard(nullptr));
  const char* P = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
  EXPECT_STREQ(P, " world");
  CloseClipboard();

  // A single line pastes only up to the first line break.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL Mem = GlobalAlloc(GMEM_MOVEABLE, 8);
  std::memcpy(GlobalLock(Mem), "ab\r\ncd", 7);
  GlobalUnlock(Mem);
  SetClipboardData(CF_TEXT, Mem);
  CloseClipboard();
  SetWindowText(W, "");
  SendMessage(W, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(W), "ab");
}

TEST_F(EditCtl, ReadOnlyAndPasswordRefuseWhatTheyMust) {
  HWND W = Make(Single | ES_READONLY, "fixed");
  SendMessage(W, EM_SETSEL, 0, 5);
  Type("x");
  Key(VK_BACK);
  SendMessage(W, WM_CUT, 0, 0);
  SendMessage(W, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(W), "fixed");
  EXPECT_TRUE(Beeped());
  // Copying still works, and the caret is there.
  SendMessage(W, WM_COPY, 0, 0);
  TPoint Caret;
  EXPECT_TRUE(GetCaretPos(&Caret));
  SendMessage(W, EM_SETREADONLY, FALSE, 0);
  EXPECT_FALSE(GetWindowLongPtr(W, GWL_STYLE) & ES_READONLY);
  SendMessage(W, EM_SETSEL, 5, 5);
  SendMessage(W, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(W), "fixedfixed");

  HWND P = Make(Single | ES_PASSWORD, "secret");
  EXPECT_EQ(SendMessage(P, EM_GETPASSWORDCHAR, 0, 0), '*');
  SendMessage(P, EM_SETSEL, 0, -1);
  SendMessage(P, WM_COPY, 0, 0);
  SendMessage(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  SendMessage(W, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(W), "fixed");  // the clipboard still holds what the read-only edit copied
  EXPECT_EQ(TextOf(P), "secret");
}

TEST_F(EditCtl, Notifications) {
  HWND Other = MakeChild(EditClassName, Single, "", {10, 50, 100, 71}, 7);
  HWND W = Make(Single, "");
  Type("ab");
  EXPECT_EQ(Codes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(Notifications().front().Id, 100);
  EXPECT_EQ(Notifications().front().From, W);
  Notifications().clear();
  SetWindowText(W, "set");
  SendMessage(W, EM_SETSEL, 0, 1);  // selection changes tell nothing
  EXPECT_EQ(Codes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  Notifications().clear();
  SetFocus(Other);
  ASSERT_EQ(Notifications().size(), 2u);
  EXPECT_EQ(Notifications()[0].From, W);
  EXPECT_EQ(Notifications()[0].Code, EN_KILLFOCUS);
  EXPECT_EQ(Notifications()[1].From, Other);
  EXPECT_EQ(Notifications()[1].Code, EN_SETFOCUS);
}

TEST_F(EditCtl, LinesOfAMemo) {
  HWND W = Make(Multi, "first\r\nsecond line\r\n\r\nlast");
  EXPECT_EQ(SendMessage(W, EM_GETLINECOUNT, 0, 0), 4);
  const int Index[] = {0, 7, 20, 22};
  const int Length[] = {5, 11, 0, 4};
  for (int I = 0; I < 4; ++I) {
    EXPECT_EQ(SendMessage(W, EM_LINEINDEX, I, 0), Index[I]);
    EXPECT_EQ(SendMessage(W, EM_LINELENGTH, Index[I], 0), Length[I]);
    EXPECT_EQ(SendMessage(W, EM_LINEFROMCHAR, Index[I], 0), I);
  }
  EXPECT_EQ(SendMessage(W, EM_LINEINDEX, 4, 0), -1);
  char Buffer[16] = {};
  WORD Size = 6;
  std::memcpy(Buffer, &Size, sizeof(Size));
  EXPECT_EQ(SendMessage(W, EM_GETLINE, 1, reinterpret_cast<LPARAM>(Buffer)), 6);
  EXPECT_EQ(std::string(Buffer, 6), "second");
  SendMessage(W, EM_SETSEL, 9, 9);
  EXPECT_EQ(SendMessage(W, EM_LINEINDEX, WPARAM(-1), 0), 7);
  // Unselected characters on the lines the selection touches.
  SendMessage(W, EM_SETSEL, 2, 9);
  EXPECT_EQ(SendMessage(W, EM_LINELENGTH, WPARAM(-1), 0), 2 + 9);
  // A trailing line break starts an empty last line.
  SetWindowText(W, "a\r\n");
  EXPECT_EQ(SendMessage(W, EM_GETLINECOUNT, 0, 0), 2);
  // A single line has one line.
  HWND S1 = Make(Single, "x\r\ny");
  EXPECT_EQ(SendMessage(S1, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessage(S1, EM_LINELENGTH, 0, 0), 4);
}

TEST_F(EditCtl, WordWrapWithoutAutoHScroll) {
  const char* Text = "alpha beta gamma delta epsilon zeta eta theta";
  HWND Wrapped = Make(ES_MULTILINE | ES_AUTOVSCROLL, Text, {10, 10, 110, 200});
  const int Lines = int(SendMessage(Wrapped, EM_GETLINECOUNT, 0, 0));
  EXPECT_GT(Lines, 2);
  // Every line after the first starts at a word, and no line is wider than the control.
  for (int I = 1; I < Lines; ++I) {
    const int Start = int(SendMessage(Wrapped, EM_LINEINDEX, I, 0));
    EXPECT_EQ(Text[Start - 1], ' ') << I;
    EXPECT_NE(Text[Start], ' ') << I;
  }
  TRect Format;
  SendMessage(Wrapped, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Format));
  for (int I = 0; I < Lines; ++I) {
    const int Start = int(SendMessage(Wrapped, EM_LINEINDEX, I, 0));
    const int Len = int(SendMessage(Wrapped, EM_LINELENGTH, Start, 0));
    int End = Start + Len;
    while (End > Start && Text[End - 1] == ' ') --End;
    EXPECT_LE(PosOf(Wrapped, End).X, Format.Right) << I;
  }
  // A word longer than the line breaks inside.
  SetWindowText(Wrapped, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
  EXPECT_GT(SendMessage(Wrapped, EM_GETLINECOUNT, 0, 0), 1);
  // With horizontal scrolling nothing wraps.
  HWND Scrolling = Make(Multi, Text, {10, 10, 110, 200});
  EXPECT_EQ(SendMessage(Scrolling, EM_GETLINECOUNT, 0, 0), 1);
  HWND WithBar = Make(ES_MULTILINE | WS_HSCROLL, Text, {10, 10, 110, 200});
  EXPECT_EQ(SendMessage(WithBar, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditCtl, BoundedEditsRefuseWhatDoesNotFit) {
  // A single line without ES_AUTOHSCROLL takes only what fits its width.
  HWND W = Make(0, "", {10, 10, 60, 31});
  Type("wwwwwwwwwwwwwwwwwwww");
  const std::string Kept = TextOf(W);
  EXPECT_LT(Kept.size(), 20u);
  EXPECT_FALSE(Kept.empty());
  EXPECT_TRUE(Beeped());
  // A memo without ES_AUTOVSCROLL takes only the lines it shows.
  HWND M = Make(ES_MULTILINE, "", {10, 40, 200, 40 + 13 * 2 + 2});
  for (int I = 0; I < 5; ++I) Key(VK_RETURN);
  EXPECT_EQ(SendMessage(M, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(EditCtl, ScrollingFollowsTheCaret) {
  std::string Text;
  for (int I = 0; I < 30; ++I) Text += "line " + std::to_string(I) + "\r\n";
  HWND W = Make(Multi | WS_VSCROLL, Text.c_str(), {10, 10, 210, 10 + 13 * 5 + 4});
  EXPECT_EQ(SendMessage(W, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  Key(VK_NEXT);
  const LRESULT Line = SendMessage(W, EM_LINEFROMCHAR, WPARAM(-1), 0);
  EXPECT_EQ(Line, 5);
  EXPECT_EQ(SendMessage(W, EM_GETFIRSTVISIBLELINE, 0, 0), 5);
  Key(VK_END, THeadless::Ctrl);
  EXPECT_EQ(SendMessage(W, EM_GETFIRSTVISIBLELINE, 0, 0), 31 - 5);
  EXPECT_EQ(GetScrollPos(W, SB_VERT), 31 - 5);
  // EM_SETSEL leaves the view; EM_SCROLLCARET brings the caret into it.
  SendMessage(W, EM_SETSEL, 0, 0);
  EXPECT_EQ(SendMessage(W, EM_GETFIRSTVISIBLELINE, 0, 0), 31 - 5);
  SendMessage(W, EM_SCROLLCARET, 0, 0);
  EXPECT_EQ(SendMessage(W, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessage(W, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(SendMessage(W, EM_GETFIRSTVISIBLELINE, 0, 0), 5);
  SendMessage(W, EM_LINESCROLL, 0, -2);
  EXPECT_EQ(SendMessage(W, EM_GETFIRSTVISIBLELINE, 0, 0), 3);

  // A single line scrolls sideways to keep the caret in view.
  HWND S1 = Make(Single, "", {10, 100, 60, 121});
  Type("abcdefghijklmnopqrstuvwxyz");
  const TPoint Caret = PosOf(S1, 26);
  TRect Client;
  GetClientRect(S1, &Client);
  EXPECT_LE(Caret.X, Client.Right);
  EXPECT_GT(SendMessage(S1, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  Key(VK_HOME);
  EXPECT_EQ(SendMessage(S1, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditCtl, AlignmentMarginsAndFormatRect) {
  HWND L = Make(Single, "ab", {10, 10, 210, 31});
  HWND C = Make(Single | ES_CENTER, "ab", {10, 40, 210, 61});
  HWND R = Make(Single | ES_RIGHT, "ab", {10, 70, 210, 91});
  EXPECT_LT(PosOf(L, 0).X, PosOf(C, 0).X);
  EXPECT_LT(PosOf(C, 0).X, PosOf(R, 0).X);
  EXPECT_NEAR(PosOf(R, 2).X, 200 - 1, 1);

  SendMessage(L, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(7, 9));
  EXPECT_EQ(SendMessage(L, EM_GETMARGINS, 0, 0), LRESULT(MAKELONG(7, 9)));
  TRect Format;
  SendMessage(L, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Format));
  EXPECT_EQ(Format.Left, 7);
  EXPECT_EQ(Format.Right, 200 - 9);
  EXPECT_EQ(PosOf(L, 0).X, 7);
  TRect Explicit{20, 2, 120, 15};
  SendMessage(L, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&Explicit));
  SendMessage(L, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Format));
  EXPECT_EQ(Format, Explicit);
  EXPECT_EQ(PosOf(L, 0), (TPoint{20, 2}));
}

TEST_F(EditCtl, MouseSelection) {
  HWND W = Make(Single, "hello brave world", {10, 10, 310, 31});
  // A click puts the caret, a drag extends, Shift+click extends from the anchor.
  TPoint A = ScreenPosOf(W, 2), B = ScreenPosOf(W, 8);
  THeadless::MouseMove(A.X, A.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(B.X, B.Y);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(Sel(W), std::make_pair(DWORD(2), DWORD(8)));
  EXPECT_EQ(GetCapture(), nullptr);
  TPoint D = ScreenPosOf(W, 12);
  THeadless::Click(D.X, D.Y, VK_LBUTTON, THeadless::Shift);
  Pump();
  EXPECT_EQ(Sel(W), std::make_pair(DWORD(2), DWORD(12)));
  // A double click selects the word.
  THeadless::RunFor(1000);
  TPoint Word = ScreenPosOf(W, 8);
  THeadless::DoubleClick(Word.X + 1, Word.Y);
  Pump();
  EXPECT_EQ(Sel(W), std::make_pair(DWORD(6), DWORD(11)));
}

TEST_F(EditCtl, ContextMenuChoosesACommand) {
  HWND W = Make(Single, "hello", {10, 10, 310, 31});
  SendMessage(W, EM_SETSEL, 1, 1);
  // Right click, then Select All by its mnemonic.
  TPoint P = ScreenPosOf(W, 1);
  THeadless::Click(P.X, P.Y, VK_RBUTTON);
  THeadless::TypeText("a");
  Pump();
  EXPECT_EQ(Sel(W), std::make_pair(DWORD(0), DWORD(5)));
  EXPECT_EQ(GetOpenMenuWindow(), nullptr);
  // Then Delete with the keyboard: down to "Delete" (Undo, Cut, Copy, Paste, Delete) and Enter.
  THeadless::Click(P.X, P.Y, VK_RBUTTON);
  for (int I = 0; I < 5; ++I) THeadless::KeyPress(VK_DOWN);
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_EQ(TextOf(W), "");
  EXPECT_TRUE(SendMessage(W, EM_GETMODIFY, 0, 0));
  // Esc leaves everything as it was.
  SetWindowText(W, "kept");
  THeadless::Click(P.X, P.Y, VK_RBUTTON);
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(TextOf(W), "kept");
}

LRESULT EatRightUp(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
WNDPROC PreviousProc = nullptr;
LRESULT EatRightUp(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_RBUTTONUP) return 0;
  return CallWindowProc(PreviousProc, Wnd, Msg, WParam, LParam);
}

TEST_F(EditCtl, HandlingRightButtonUpSuppressesTheMenu) {
  HWND W = Make(Single, "hello");
  PreviousProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(W, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&EatRightUp)));
  TPoint P = ScreenPosOf(W, 1);
  THeadless::Click(P.X, P.Y, VK_RBUTTON);
  Pump();  // no menu loop waits for input
  EXPECT_EQ(GetOpenMenuWindow(), nullptr);
  EXPECT_EQ(TextOf(W), "hello");
}

// A subclass that logs the clipboard messages and swallows WM_PASTE: the keys must come through them.
std::vector<UINT> ClipboardMessages;
LRESULT WatchClipboard(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
LRESULT WatchClipboard(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_CUT || Msg == WM_COPY || Msg == WM_PASTE) ClipboardMessages.push_back(Msg);
  if (Msg == WM_PASTE) return 0;
  return CallWindowProc(PreviousProc, Wnd, Msg, WParam, LParam);
}

TEST_F(EditCtl, ClipboardKeysSendTheirMessagesToTheWindow) {
  const struct {
    const char* Name;
    UINT Key, Mods, Message;
    const char* Expected;  // the text after the key, from "hello world" with "hello" selected
  } Cases[] = {
      {"Ctrl+V", 'V', C, WM_PASTE, "hello world"},   {"Shift+Ins", VK_INSERT, S, WM_PASTE, "hello world"},
      {"Ctrl+X", 'X', C, WM_CUT, " world"},          {"Shift+Del", VK_DELETE, S, WM_CUT, " world"},
      {"Ctrl+C", 'C', C, WM_COPY, "hello world"},    {"Ctrl+Ins", VK_INSERT, C, WM_COPY, "hello world"},
  };
  for (const auto& K : Cases) {
    SCOPED_TRACE(K.Name);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();  // nothing to copy from unless the key copies
    CloseClipboard();
    HWND W = Make(Single, "hello world");
    PreviousProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(W, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchClipboard)));
    ClipboardMessages.clear();
    SendMessage(W, EM_SETSEL, 0, 5);
    Key(K.Key, K.Mods);
    EXPECT_EQ(ClipboardMessages, std::vector<UINT>{K.Message});
    // A swallowed paste pastes nothing; cut and copy still do their work through the message.
    EXPECT_EQ(TextOf(W), K.Expected);
    EXPECT_EQ(IsClipboardFormatAvailable(CF_TEXT) != 0, K.Message != WM_PASTE);
    DestroyWindow(W);
  }
}

TEST_F(EditCtl, SelectionHidesWithoutTheFocusUnlessNoHideSel) {
  HWND Hiding = Make(Single, "WWWWWW", {10, 10, 110, 31});
  HWND Showing = Make(Single | ES_NOHIDESEL, "WWWWWW", {10, 40, 110, 61});
  SendMessage(Hiding, EM_SETSEL, 0, -1);
  SendMessage(Showing, EM_SETSEL, 0, -1);
  HWND Other = Make(Single, "", {10, 70, 110, 91});
  SetFocus(Other);
  UpdateWindow(Hiding);
  UpdateWindow(Showing);
  auto Highlighted = [](HWND W) {
    auto Shot = THeadless::Screenshot();
    int N = 0;
    for (int X = 0; X < 40; ++X) {
      TPoint P{X, 8};
      ClientToScreen(W, &P);
      if (Shot->PixelColor(P.X, P.Y) == GetSysColor(COLOR_HIGHLIGHT)) ++N;
    }
    return N;
  };
  EXPECT_EQ(Highlighted(Hiding), 0);
  EXPECT_GT(Highlighted(Showing), 5);
  SetFocus(Hiding);
  UpdateWindow(Hiding);
  EXPECT_GT(Highlighted(Hiding), 5);
}

// A long line is measured and drawn in pieces, and an edit repaints only the pieces it changed: after
// every step the edit must look as one painted afresh with its text and selection.
TEST_F(EditCtl, LongLinesRepaintedInPartsLookAsPaintedWhole) {
  struct TCase {
    const char* Name;
    DWORD Style;
    const char* Text;
  };
  const TCase Cases[] = {
      {"words", Multi | ES_NOHIDESEL, "the quick brown fox jumps over the lazy dog and then some more words to fill it up"},
      {"no blanks", Single | ES_NOHIDESEL, "0000-1111-2222-3333-4444-5555-6666-7777-8888-9999-0000-1111-2222-3333"},
      {"tabs", Multi | ES_NOHIDESEL, "alpha\tbeta gamma delta epsilon\tzeta eta theta iota kappa lambda mu nu xi"},
      {"stray bytes", Single | ES_NOHIDESEL, "\x80\x80" "abc def ghi jkl mno pqr stu vwx \xBF" "yz0 123 456 789 and the rest"},
  };
  const std::vector<TStep> Steps = {
      {VK_HOME, 0, nullptr},  {VK_RIGHT, 0, nullptr}, {VK_RIGHT, S, nullptr}, {0, 0, "X"},
      {VK_RIGHT, S, nullptr}, {VK_RIGHT, S, nullptr}, {0, 0, "yz"},          {VK_BACK, 0, nullptr},
      {VK_END, S, nullptr},   {VK_LEFT, 0, nullptr},  {VK_DELETE, 0, nullptr}, {0, 0, "Q W"},
  };
  auto Same = [](HWND A, HWND B) {
    TRect Client;
    GetClientRect(A, &Client);
    auto Shot = THeadless::Screenshot();
    int Differ = 0;
    for (int Y = 0; Y < Client.Bottom; ++Y)
      for (int X = 0; X < Client.Right; ++X) {
        TPoint PA{X, Y}, PB{X, Y};
        ClientToScreen(A, &PA);
        ClientToScreen(B, &PB);
        Differ += Shot->PixelColor(PA.X, PA.Y) != Shot->PixelColor(PB.X, PB.Y);
      }
    return Differ;
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    HWND W = Make(Case.Style, Case.Text, {10, 10, 610, 31});
    for (int Start : {10, 40}) {
      SendMessage(W, EM_SETSEL, WPARAM(Start), LPARAM(Start));
      Pump();
      for (const TStep& Step : Steps) {
        if (Step.Text)
          THeadless::TypeText(Step.Text);
        else
          THeadless::KeyPress(Step.Key, Step.Mods);
        Pump();
        const auto [From, To] = Sel(W);
        // Made without the focus, which would repaint W whole.
        HWND Fresh = MakeChild(EditClassName, Case.Style, TextOf(W).c_str(), {10, 40, 610, 61});
        SendMessage(Fresh, WM_SETFONT, reinterpret_cast<WPARAM>(Font), TRUE);
        SendMessage(Fresh, EM_SETSEL, From, To);
        Pump();
        ASSERT_EQ(GetFocus(), W);
        HideCaret(W);
        EXPECT_EQ(Same(W, Fresh), 0) << "after step " << (&Step - Steps.data()) << " from " << Start;
        ShowCaret(W);
        DestroyWindow(Fresh);
      }
    }
    DestroyWindow(W);
  }
}

TEST_F(EditCtl, ChangesWithinALongLineInvalidateOnlyTheirPart) {
  HWND W = Make(Multi, "0000-1111-2222-3333-4444-5555-6666-7777-8888-9999-0000-1111-2222-3333", {10, 10, 610, 31});
  SendMessage(W, EM_SETSEL, 30, 30);
  Pump();
  TRect Client;
  GetClientRect(W, &Client);
  struct TCase {
    const char* Name;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    bool Repaints;
  };
  const TCase Cases[] = {
      {"the caret alone moves", EM_SETSEL, 32, 32, false},
      {"one character selected", EM_SETSEL, 33, 32, true},
      {"it is overwritten", EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("7"), true},
      {"the next one selected", EM_SETSEL, 34, 33, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SendMessage(W, Case.Msg, Case.WParam, Case.LParam);
    TRect Update;
    const bool Any = GetUpdateRect(W, &Update, FALSE);
    EXPECT_EQ(Any, Case.Repaints);
    if (Any) {
      EXPECT_LT(Update.Width(), Client.Width() / 2);
    }
    Pump();
  }
  EXPECT_EQ(TextOf(W), "0000-1111-2222-3333-4444-5555-6676-7777-8888-9999-0000-1111-2222-3333");
}

TEST_F(EditCtl, DialogCodes) {
  HWND S1 = Make(Single, "");
  HWND M = Make(Multi, "", {10, 40, 210, 100});
  const LRESULT Base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  EXPECT_EQ(SendMessage(S1, WM_GETDLGCODE, 0, 0), Base);
  EXPECT_EQ(SendMessage(M, WM_GETDLGCODE, 0, 0), Base | DLGC_WANTALLKEYS);
  MSG Esc;
  Esc.message = WM_KEYDOWN;
  Esc.wParam = VK_ESCAPE;
  EXPECT_EQ(SendMessage(M, WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&Esc)), Base);
}

TEST_F(EditCtl, EditMessagesToOtherWindowsAreHarmless) {
  DWORD Start = 77, End = 77;
  EXPECT_EQ(SendMessage(Parent, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End)), 0);
  EXPECT_EQ(Start, 77u);
  for (UINT Msg : {EM_SETSEL, EM_REPLACESEL, EM_LIMITTEXT, EM_GETLINE, EM_SETRECT, EM_UNDO, EM_SCROLLCARET})
    EXPECT_EQ(SendMessage(Parent, Msg, 0, 0), 0) << Msg;
  EXPECT_TRUE(IsWindow(Parent));
}

TEST_F(EditCtl, ColoursComeFromTheParent) {
  HWND W = Make(Single | ES_NOHIDESEL, "colour", {10, 10, 210, 31});
  HBRUSH Yellow = CreateSolidBrush(RGB(255, 255, 0));
  std::vector<UINT> Asked;
  ParentHook() = [&](UINT Msg, WPARAM WParam, LPARAM, LRESULT& Result) {
    if (Msg != WM_CTLCOLOREDIT && Msg != WM_CTLCOLORSTATIC) return false;
    Asked.push_back(Msg);
    SetTextColor(reinterpret_cast<HDC>(WParam), RGB(255, 0, 0));
    SetBkColor(reinterpret_cast<HDC>(WParam), RGB(255, 255, 0));
    Result = reinterpret_cast<LRESULT>(Yellow);
    return true;
  };
  InvalidateRect(W, nullptr, TRUE);
  UpdateWindow(W);
  auto Shot = THeadless::WindowScreenshot(W);
  ASSERT_TRUE(Shot);
  TRect Client;
  GetClientRect(W, &Client);
  TPoint Corner{Client.Right - 3, Client.Bottom - 3};
  ClientToScreen(W, &Corner);
  TRect Window;
  GetWindowRect(W, &Window);
  EXPECT_EQ(Shot->PixelColor(Corner.X - Window.Left, Corner.Y - Window.Top), RGB(255, 255, 0));
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked.back(), WM_CTLCOLOREDIT);
  SendMessage(W, EM_SETREADONLY, TRUE, 0);
  UpdateWindow(W);
  EXPECT_EQ(Asked.back(), WM_CTLCOLORSTATIC);
  ParentHook() = nullptr;
  DeleteObject(Yellow);
}

// Plain text is measured from the font's advances rather than shaped. A memo laid out that way must
// look, scroll and answer exactly as one laid out by shaping every piece: several fonts, tabs, kerned
// pairs, letters beyond ASCII, wrapped and not, scrolled to the middle and to the end with a selection.
TEST_F(EditCtl, MemoMeasuredFromAdvancesLooksAndAnswersAsShaped) {
  std::string Text;
  for (int I = 0; I < 400; ++I) {
    const std::string N = std::to_string(I);
    if (I % 13 == 12)
      Text += "";
    else if (I % 7 == 0)
      for (int K = 0; K < 10; ++K) Text += "Wave To AVAT Ly " + N + ", ";
    else if (I % 5 == 1)
      Text += "Col\t" + N + "\tTe\tx\t\tYo.";
    else if (I % 11 == 3)
      Text += "Caf\xC3\xA9 na\xC3\xAFve \xE2\x80\x94 line " + N + " fi fl";
    else
      Text += "Line " + N + " the quick brown fox jumps over the lazy dog";
    Text += "\r\n";
  }
  const std::size_t Chars = std::size_t(std::count_if(Text.begin(), Text.end(), [](char C) { return (C & 0xC0) != 0x80; }));
  struct TFace {
    const char* Name;
    int Height;
    int Weight;
    bool Italic;
  };
  const TFace Faces[] = {{"MS Sans Serif", -11, FW_NORMAL, false},
                         {"Times New Roman", -15, FW_NORMAL, true},
                         {"Verdana", -12, FW_BOLD, false},
                         {"Courier New", -13, FW_NORMAL, false}};
  const DWORD Styles[] = {ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | ES_NOHIDESEL,
                          ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_NOHIDESEL};
  struct TPlace {
    const char* Name;
    LRESULT Line;  // the selection starts 12 characters into it and runs 150 characters
  };
  const TPlace Places[] = {{"middle", 200}, {"end", 398}};
  // What a memo shows and answers.
  struct TState {
    LRESULT Lines = 0, First = 0;
    SCROLLINFO Vert{}, Horz{};
    std::vector<LRESULT> Positions, Chars;
  };
  auto StateOf = [&](HWND W) {
    TState S;
    S.Lines = SendMessage(W, EM_GETLINECOUNT, 0, 0);
    S.First = SendMessage(W, EM_GETFIRSTVISIBLELINE, 0, 0);
    for (SCROLLINFO* SI : {&S.Vert, &S.Horz}) {
      SI->fMask = SIF_ALL;
      GetScrollInfo(W, SI == &S.Vert ? SB_VERT : SB_HORZ, SI);
    }
    for (std::size_t C = 0; C <= Chars; C += 97) S.Positions.push_back(SendMessage(W, EM_POSFROMCHAR, C, 0));
    for (int Y = 0; Y < 200; Y += 7)
      for (int X = 0; X < 300; X += 11) S.Chars.push_back(SendMessage(W, EM_CHARFROMPOS, 0, MAKELPARAM(X, Y)));
    return S;
  };
  auto Differing = [](HWND A, HWND B) {
    TRect RA, RB;
    GetWindowRect(A, &RA);
    GetWindowRect(B, &RB);
    auto Shot = THeadless::Screenshot();
    int Differ = 0;
    for (int Y = 0; Y < RA.Height(); ++Y)
      for (int X = 0; X < RA.Width(); ++X)
        Differ += Shot->PixelColor(RA.Left + X, RA.Top + Y) != Shot->PixelColor(RB.Left + X, RB.Top + Y);
    return Differ;
  };
  for (const TFace& Face : Faces) {
    HFONT F = CreateFont(Face.Height, 0, 0, 0, Face.Weight, Face.Italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, Face.Name);
    for (DWORD Style : Styles)
      for (const TPlace& Place : Places) {
        SCOPED_TRACE(std::string(Face.Name) + (Style & WS_HSCROLL ? " unwrapped " : " wrapped ") + Place.Name);
        HWND Memo[2] = {};
        for (bool FromAdvances : {true, false}) {
          SetMeasureFromAdvances(FromAdvances);
          HWND W = MakeChild(EditClassName, Style, "", FromAdvances ? TRect{10, 10, 310, 210} : TRect{320, 10, 620, 210});
          SendMessage(W, WM_SETFONT, reinterpret_cast<WPARAM>(F), TRUE);
          SendMessage(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str()));
          const LRESULT Start = SendMessage(W, EM_LINEINDEX, WPARAM(Place.Line), 0) + 12;
          SendMessage(W, EM_SETSEL, WPARAM(Start), Start + 150);
          SendMessage(W, EM_SCROLLCARET, 0, 0);
          Pump();
          Memo[FromAdvances ? 0 : 1] = W;
        }
        const TState Fast = StateOf(Memo[0]), Shaped = StateOf(Memo[1]);
        EXPECT_EQ(Differing(Memo[0], Memo[1]), 0);
        EXPECT_EQ(Fast.Lines, Shaped.Lines);
        EXPECT_EQ(Fast.First, Shaped.First);
        EXPECT_GT(Fast.First, 150);
        for (auto [A, B] : {std::pair{Fast.Vert, Shaped.Vert}, std::pair{Fast.Horz, Shaped.Horz}}) {
          EXPECT_EQ(A.nMax, B.nMax);
          EXPECT_EQ(A.nPage, B.nPage);
          EXPECT_EQ(A.nPos, B.nPos);
        }
        EXPECT_EQ(Fast.Positions, Shaped.Positions);
        EXPECT_EQ(Fast.Chars, Shaped.Chars);
        SetMeasureFromAdvances(true);
        DestroyWindow(Memo[0]);
        DestroyWindow(Memo[1]);
      }
    DeleteObject(F);
  }
}

}  // namespace
