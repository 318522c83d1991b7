// The hyperlink editor on the test host: what opens the link (the start key, a click in the editor, a
// single click on the cell), which texts never reach the opener, and the link look with its hand cursor.

#include "EditorHost.h"
#include "editors/zvExEdtr.h"
#include "platform/vcl/Shell.h"

namespace {

class TTestLink : public TzvInplaceHyperLinkEdit {
 public:
  using TzvInplaceHyperLinkEdit::TzvInplaceHyperLinkEdit;
  bool SingleClick = false;
  TShortCut StartKey = ShortCut(VK_RETURN, {ssCtrl});
  bool GetSingleClick() override { return SingleClick; }
  TShortCut GetStartKey() override { return StartKey; }
};

class HyperLinkEditTest : public EditorHostTest {
 protected:
  void SetUp() override {
    EditorHostTest::SetUp();
    ClearShellOpenRecord();
  }
  TTestLink* OpenLink(const std::string& Text) {
    Host->Text = Text;
    auto* E = Open<TTestLink>({20, 30, 200, 50});
    ClearShellOpenRecord();
    Host->Log.clear();
    return E;
  }
  static TPoint ScreenPoint(TControl* C, int X, int Y) { return C->ClientToScreen({X, Y}); }
};

TEST_F(HyperLinkEditTest, TheStartKeyAClickInsideAndASingleClickOpenTheLink) {
  const std::string Link = "https://example.org/a b";
  const struct {
    const char* Name;
    bool SingleClick;
    std::function<void(TTestLink*)> Act;
    bool Opens;
  } Cases[] = {
      {"Ctrl+Enter", false, [](TTestLink*) { THeadless::KeyPress(VK_RETURN, THeadless::Ctrl); }, true},
      {"Enter alone", false, [](TTestLink*) { THeadless::KeyPress(VK_RETURN); }, false},
      {"left click inside", false,
       [](TTestLink* E) {
         const TPoint P = ScreenPoint(E, 30, 8);
         THeadless::Click(P.X, P.Y);
       },
       true},
      {"press inside, release outside", false,
       [](TTestLink* E) {
         const TPoint In = ScreenPoint(E, 30, 8), Out = ScreenPoint(E, 30, 60);
         THeadless::MouseMove(In.X, In.Y);
         THeadless::MouseDown();
         THeadless::MouseMove(Out.X, Out.Y);
         THeadless::MouseUp();
       },
       false},
      {"cell click, single click on", true, [](TTestLink* E) { E->ContainerClick(); }, true},
      {"cell click, single click off", false, [](TTestLink* E) { E->ContainerClick(); }, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* E = OpenLink(Link);
    E->SingleClick = C.SingleClick;
    C.Act(E);
    Pump();
    EXPECT_EQ(ShellOpenRecord(), C.Opens ? std::vector<std::string>{Link} : std::vector<std::string>{});
    // The start key goes no further: the host does not end the edit on it, no line break is typed.
    if (std::string(C.Name) == "Ctrl+Enter") {
      EXPECT_FALSE(Host->Logged("KeyDown:13"));
      EXPECT_EQ(E->Text(), Link);
    }
    E->Free();
  }
}

TEST_F(HyperLinkEditTest, BlankOptionLikeAndControlCharacterTextsOpenNothing) {
  const char* const Texts[] = {"", "   ", "-x", "  --help", "a\tb", "line\r\nnext", "bell\x07", "c1\xC2\x85"};
  for (const char* Text : Texts) {
    SCOPED_TRACE(Text);
    auto* E = OpenLink(Text);
    THeadless::KeyPress(VK_RETURN, THeadless::Ctrl);
    const TPoint P = ScreenPoint(E, 30, 8);
    THeadless::Click(P.X, P.Y);
    Pump();
    EXPECT_TRUE(ShellOpenRecord().empty());
    // The key is consumed all the same.
    EXPECT_FALSE(Host->Logged("KeyDown:13"));
    E->Free();
  }
  EXPECT_TRUE(IsOpenableLink(" x "));
  EXPECT_TRUE(IsOpenableLink("x-y"));
}

TEST_F(HyperLinkEditTest, TheStartKeysCharacterIsTakenAway) {
  // A start key that types a letter: the letter must reach neither the text nor the host.
  auto* E = OpenLink("mail");
  E->StartKey = ShortCut('L', {});
  E->MoveCaretToEnd();
  THeadless::KeyPress('L');
  Pump();
  EXPECT_EQ(ShellOpenRecord(), std::vector<std::string>{"mail"});
  EXPECT_EQ(E->Text(), "mail");
  EXPECT_FALSE(Host->Logged("KeyPress:108"));
  // Other letters type as in a text editor.
  THeadless::TypeText("k");
  Pump();
  EXPECT_EQ(E->Text(), "mailk");
}

TEST_F(HyperLinkEditTest, LinkLookAndHandCursor) {
  Host->SetColor(clYellow);  // the link's own background, not the host's
  auto* E = OpenLink("link text");
  Pump();
  ASSERT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_link.png")));
  // Shown without a selection.
  EXPECT_EQ(E->GetSelLength(), 0);
  EXPECT_EQ(E->Font()->Color(), clBlue);
  EXPECT_TRUE(E->Font()->Style().Contains(fsUnderline));

  auto Shot = THeadless::Screenshot();
  const TPoint Origin = E->ClientToScreen({0, 0});
  int Left = INT_MAX, Right = -1, Bottom = -1, Other = 0;
  for (int Y = 0; Y < E->ClientHeight(); ++Y)
    for (int X = 0; X < E->ClientWidth(); ++X) {
      const COLORREF C = Shot->PixelColor(Origin.X + X, Origin.Y + Y);
      if (C == ColorToRGB(clBlue)) {
        Left = std::min(Left, X), Right = std::max(Right, X), Bottom = std::max(Bottom, Y);
      } else if (C != ColorToRGB(clWhite)) {
        ++Other;  // anti-aliased edges of the glyphs
      }
    }
  ASSERT_GT(Right, Left);
  EXPECT_GT(Right - Left, 30);
  // The underline: the lowest blue row runs unbroken under both words and the blank between them.
  int Run = 0;
  for (int X = Left; X <= Right; ++X) Run += Shot->PixelColor(Origin.X + X, Origin.Y + Bottom) == ColorToRGB(clBlue);
  EXPECT_GE(Run, Right - Left - 1);
  // White everywhere else: the corners are the editor's background.
  EXPECT_EQ(Shot->PixelColor(Origin.X + E->ClientWidth() - 3, Origin.Y + 2), ColorToRGB(clWhite));
  EXPECT_LT(Other, (Right - Left) * E->ClientHeight() / 2);

  // The hand from our own picture, its fingertip the hot spot, anywhere over the editor.
  const HCURSOR Hand = GetCursorHandle(crzvHandPoint);
  ASSERT_NE(Hand, nullptr);
  EXPECT_EQ(GetCursorShapeId(Hand), 0);
  TPoint Hot{};
  ASSERT_TRUE(GetCursorHotSpot(Hand, &Hot));
  EXPECT_EQ(Hot.X, 5);
  EXPECT_EQ(Hot.Y, 0);
  for (TPoint P : {TPoint{3, 3}, TPoint{E->ClientWidth() - 2, E->ClientHeight() - 2}}) {
    const TPoint S = ScreenPoint(E, P.X, P.Y);
    THeadless::MouseMove(S.X, S.Y);
    Pump();
    EXPECT_EQ(GetCursor(), Hand);
  }
  // Off the editor the host's arrow returns.
  const TPoint Away = ScreenPoint(E, 30, 60);
  THeadless::MouseMove(Away.X, Away.Y);
  Pump();
  EXPECT_NE(GetCursor(), Hand);
}

}  // namespace
