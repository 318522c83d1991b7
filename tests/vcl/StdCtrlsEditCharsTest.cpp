// TEdit and TMemo with text beyond ASCII: selections in characters, whole code points in KeyPress, the
// key methods called by another object, and a screenshot of a multi-byte selection.

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "StdCtrlsFixture.h"
#include "platform/base/StringTable.h"
#include "platform/vcl/native/EditCtl.h"

namespace {

std::string NextToProgram(const std::string& Name) {
  char Path[PATH_MAX] = {};
  const ssize_t N = readlink("/proc/self/exe", Path, sizeof(Path) - 1);
  std::string Dir = N > 0 ? std::string(Path, size_t(N)) : std::string("./x");
  return Dir.substr(0, Dir.rfind('/') + 1) + Name;
}

class EditChars : public StdCtrlsTest {};

struct TSelCase {
  int Start, Length;          // asked for
  int GotStart, GotLength;    // what the memo answers
  const char* Text;           // SelText
};

TEST_F(EditChars, SelectionCountsCharacters) {
  // a, é (two bytes), € (three), 𝄞 (four), CR LF, z.
  const TSelCase Cases[] = {
      {0, 1, 0, 1, "a"},
      {1, 1, 1, 1, "\xC3\xA9"},
      {2, 1, 2, 1, "\xE2\x82\xAC"},
      {3, 1, 3, 1, "\xF0\x9D\x84\x9E"},
      {1, 3, 1, 3, "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"},
      {4, 2, 4, 2, "\r\n"},
      {3, 4, 3, 4, "\xF0\x9D\x84\x9E\r\nz"},
      {5, 2, 4, 2, "\r\n"},   // a start inside the pair moves before it
      {4, 1, 4, 0, ""},       // an end inside the pair too
      {7, 5, 7, 0, ""},
  };
  auto* M = Add<TMemo>(10, 10, 200, 80);
  ShowForm();
  M->SetText("a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\r\nz");
  for (const TSelCase& C : Cases) {
    M->SetSelStart(C.Start);
    M->SetSelLength(C.Length);
    EXPECT_EQ(M->SelStart(), C.GotStart) << C.Start << "+" << C.Length;
    EXPECT_EQ(M->SelLength(), C.GotLength) << C.Start << "+" << C.Length;
    EXPECT_EQ(M->SelText(), C.Text) << C.Start << "+" << C.Length;
  }
  // SelText replaces characters and leaves the caret after them.
  M->SetSelStart(1);
  M->SetSelLength(2);
  M->SetSelText("\xF0\x9D\x84\x9E");
  EXPECT_EQ(M->Text(), "a\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E\r\nz");
  EXPECT_EQ(M->SelStart(), 2);
  // MaxLength counts characters.
  auto* E = Add<TEdit>(10, 100, 200, 21);
  E->SetMaxLength(3);
  E->SetFocus();
  THeadless::TypeText("\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E");
  Pump();
  EXPECT_EQ(E->Text(), "\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E");
}

TEST_F(EditChars, KeyPressSeesWholeCharactersAndMayChangeThem) {
  auto* E = Add<TEdit>(10, 10, 200, 21);
  std::vector<char32_t> Seen;
  E->OnKeyPress = [&](TObject* Sender, char32_t& Key) {
    EXPECT_EQ(Sender, E);
    Seen.push_back(Key);
    if (Key == U'a') Key = U'\u20AC';
    if (Key == U'x') Key = 0;
  };
  ShowForm();
  E->SetFocus();
  THeadless::TypeText("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E" "ax");
  Pump();
  EXPECT_EQ(Seen, (std::vector<char32_t>{0xE9, 0x20AC, 0x1D11E, U'a', U'x'}));
  // The changed key is what the edit inserts; 0 swallows it.
  EXPECT_EQ(E->Text(), "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\xE2\x82\xAC");
}

// A host that is no control hands keys and clicks to a control, as an in-place editor's host does.
class THandOver {
 public:
  explicit THandOver(TWinControl* Target) : FTarget(Target) {}
  WORD Down(WORD Key) {
    FTarget->KeyDown(Key, TShiftState{ssShift});
    return Key;
  }
  char32_t Press(char32_t Key) {
    FTarget->KeyPress(Key);
    return Key;
  }
  WORD Up(WORD Key) {
    FTarget->KeyUp(Key, TShiftState{});
    return Key;
  }
  void DoubleClick() { FTarget->DblClick(); }

 private:
  TWinControl* FTarget;
};

TEST_F(EditChars, KeyMethodsAnswerAnotherObject) {
  auto* E = Add<TEdit>(10, 10, 200, 21);
  std::vector<std::string> Log;
  E->OnKeyDown = [&](TObject*, WORD& Key, TShiftState Shift) {
    Log.push_back("down " + std::to_string(Key) + (Shift.Contains(ssShift) ? " shift" : ""));
    Key = VK_RIGHT;
  };
  E->OnKeyPress = [&](TObject*, char32_t& Key) {
    Log.push_back("press " + std::to_string(unsigned(Key)));
    Key = 0;
  };
  E->OnKeyUp = [&](TObject*, WORD& Key, TShiftState) { Log.push_back("up " + std::to_string(Key)); };
  E->OnDblClick = [&](TObject*) { Log.push_back("dblclick"); };
  THandOver Host(E);
  EXPECT_EQ(Host.Down(VK_LEFT), VK_RIGHT);
  EXPECT_EQ(Host.Press(0x1D11E), 0u);
  EXPECT_EQ(Host.Up(VK_LEFT), VK_LEFT);
  Host.DoubleClick();
  EXPECT_EQ(Log, (std::vector<std::string>{"down " + std::to_string(VK_LEFT) + " shift", "press 119070",
                                           "up " + std::to_string(VK_LEFT), "dblclick"}));
}

TEST_F(EditChars, ScreenshotOfASelectionOfMultiByteCharacters) {
  Form->SetBounds(40, 40, 260, 90);
  Form->SetCaption("Characters");
  auto* E = Add<TEdit>(16, 16, 200, 21);
  E->SetText("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9D\x84\x9E");  // Grüße € 𝄞
  ShowForm();
  E->SetFocus();
  // From ü to the end: ü ß e, blank, €, blank, 𝄞.
  E->SetSelStart(2);
  E->SetSelLength(7);
  Pump();
  EXPECT_EQ(E->SelText(), "\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9D\x84\x9E");
  ASSERT_TRUE(THeadless::SaveScreenshot(NextToProgram("EditMultiByteSelection.png")));

  // The highlight runs from the place of character 2 to the end of the text, over the top row of the line.
  auto Shot = THeadless::Screenshot();
  auto Place = [&](int Char) { return short(LOWORD(SendMessage(E->Handle(), EM_POSFROMCHAR, WPARAM(Char), 0))); };
  TRect Format;
  SendMessage(E->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Format));
  int FirstLit = -1, LastLit = -1;
  for (int X = 0; X < E->ClientWidth(); ++X) {
    const TPoint P = E->ClientToScreen({X, Format.Top});
    if (Shot->PixelColor(P.X, P.Y) != GetSysColor(COLOR_HIGHLIGHT)) continue;
    if (FirstLit < 0) FirstLit = X;
    LastLit = X;
  }
  EXPECT_EQ(FirstLit, Place(2));
  EXPECT_GT(Place(9), Place(8) + 4);  // the four-byte character has a width of its own
  EXPECT_EQ(LastLit, Place(9) - 1);
}

TEST_F(EditChars, MemoCapacityTextIsInTheStringTable) {
  EXPECT_EQ(LoadStr(SMemoTooLarge), "Text exceeds memo capacity");
}

}  // namespace
