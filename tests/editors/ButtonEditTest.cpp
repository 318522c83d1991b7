// The button editor: clicks by mouse and key, button-only mode, the button's drawing.

#include <memory>

#include "DropDownHost.h"
#include "editors/zvExEdtr.h"
#include "platform/win/System.h"

namespace {

// The overrides give the editor its style, button-only wish, cursor hiding and glyph from plain
// fields, and they count clicks and column moves. A test sets the fields before InitFromContainer
// and reads the counts afterwards.
class TTestButtonEdit : public TzvInplaceButtonEdit {
  ZV_CLASS(TTestButtonEdit, TzvInplaceButtonEdit)
  using TzvInplaceButtonEdit::TzvInplaceButtonEdit;
  TzvEditButtonStyle Style = ebsEllipsis;
  bool ButtonOnlyWanted = false, HideCursor = false;
  TBitmap* Glyph = nullptr;
  int Clicks = 0;
  std::vector<bool> FocusMoves;
  TzvEditButtonStyle GetEditButtonStyle() override { return Style; }
  bool GetButtonOnly() override { return ButtonOnlyWanted; }
  bool GetHideEditCursor() override { return HideCursor; }
  TBitmap* GetGlyph() override { return Glyph; }
  void DoEditButtonClick() override { ++Clicks; }
  // Records one entry per move, true when moving backward.
  void FocusNextColumn(bool Backward) override { FocusMoves.push_back(Backward); }
};

class ButtonEditTest : public DropDownEditTest {
 protected:
  // Sets the container and parent and points the host at the editor. InitFromContainer then reads
  // the overrides, and the editor is shown in the cell, 140 by 18 pixels by default.
  TTestButtonEdit* OpenButton(TzvEditButtonStyle Style, bool ButtonOnly = false, TRect Cell = {20, 30, 160, 48}) {
    auto* E = New<TTestButtonEdit>(Host);
    E->Style = Style;
    E->ButtonOnlyWanted = ButtonOnly;
    E->SetContainer(Host);
    E->SetParent(Host);
    Host->Editor = E;
    E->InitFromContainer();
    E->ShowInRect(Cell);
    Pump();
    return E;
  }
  // The right end of the editor, where a button is.
  static TPoint RightEnd(TzvInplaceEdit* E) { return E->ClientToScreen({E->ClientWidth() - 4, E->ClientHeight() / 2}); }
};

enum class Gesture { PressReleaseOn, PressOnReleaseOff, PressOffReleaseOn, OffAndBackOn, CancelModeBetween, ReadOnly };

// Every gesture runs for each style. ebsSimple has no button and never clicks; the others click
// only when both press and release fall on the button, with a move off and back allowed in
// between.
TEST_F(ButtonEditTest, ClicksCountOnlyAPressAndReleaseOnTheButton) {
  struct Case {
    Gesture G;
    int Clicks;  // for a style with a button
  } Cases[] = {
      {Gesture::PressReleaseOn, 1},   {Gesture::PressOnReleaseOff, 0}, {Gesture::PressOffReleaseOn, 0},
      {Gesture::OffAndBackOn, 1},     {Gesture::CancelModeBetween, 0}, {Gesture::ReadOnly, 0},
  };
  for (TzvEditButtonStyle Style : {ebsSimple, ebsEllipsis, ebsDown, ebsGlyph}) {
    for (const Case& C : Cases) {
      SCOPED_TRACE(int(Style) * 10 + int(C.G));
      auto* E = OpenButton(Style);
      if (C.G == Gesture::ReadOnly) E->SetReadOnly(true);
      const TPoint On = RightEnd(E), Off = E->ClientToScreen({10, E->ClientHeight() / 2});
      // Off is 10 pixels into the text part, and PressOffReleaseOn starts there.
      const TPoint Start = C.G == Gesture::PressOffReleaseOn ? Off : On;
      THeadless::MouseMove(Start.X, Start.Y);
      THeadless::MouseDown();
      Pump();
      // A press on a real button shows it pressed and captures the mouse, on a read-only editor
      // too.
      if (Style != ebsSimple && C.G != Gesture::PressOffReleaseOn) {
        EXPECT_TRUE(E->Pressed());
        EXPECT_EQ(GetCapture(), E->Handle());
      }
      // Leaving the button while held drops the pressed look but keeps tracking, which is why
      // OffAndBackOn still clicks.
      if (C.G == Gesture::PressOnReleaseOff || C.G == Gesture::OffAndBackOn) {
        THeadless::MouseMove(Off.X, Off.Y);
        Pump();
        EXPECT_FALSE(E->Pressed());
      }
      // WM_CANCELMODE ends the tracking, so the release that follows clicks nothing.
      if (C.G == Gesture::CancelModeBetween) SendMessage(E->Handle(), WM_CANCELMODE, 0, 0);
      const TPoint End = C.G == Gesture::PressOnReleaseOff ? Off : On;
      THeadless::MouseMove(End.X, End.Y);
      THeadless::MouseUp();
      Pump();
      EXPECT_EQ(E->Clicks, Style == ebsSimple ? 0 : C.Clicks);
      EXPECT_FALSE(E->Tracking());
      EXPECT_FALSE(E->Pressed());
      THeadless::RunFor(1000);  // no double clicks between cases
      // The host's pointer is cleared before each Free, so the host never refers to a freed
      // editor.
      Host->Editor = nullptr;
      E->Free();
    }
  }
}

// Ctrl+Enter clicks an editable editor. On a read-only one it reaches the host as a KeyDown of 13
// instead. Either way it produces no KeyPress and leaves no WM_CHAR in the queue.
TEST_F(ButtonEditTest, TheClickKeyClicksAnEditableEditorAndIsAnEnterOnAReadOnlyOne) {
  for (bool ReadOnly : {false, true}) {
    SCOPED_TRACE(ReadOnly);
    auto* E = OpenButton(ebsEllipsis);
    E->SetReadOnly(ReadOnly);
    Host->Log.clear();
    THeadless::KeyPress(VK_RETURN, THeadless::Ctrl);
    Pump();
    EXPECT_EQ(E->Clicks, ReadOnly ? 0 : 1);
    EXPECT_EQ(Host->Logged("KeyDown:13"), ReadOnly);
    // rfind at position 0 matches only a prefix, so this flags any logged line that starts with
    // KeyPress:.
    for (const auto& L : Host->Log) EXPECT_NE(L.rfind("KeyPress:", 0), 0u) << L;
    MSG Left;
    EXPECT_FALSE(PeekMessage(&Left, nullptr, WM_CHAR, WM_CHAR, PM_NOREMOVE));
    Host->Editor = nullptr;
    E->Free();
  }
  // Without a button the key is an ordinary one.
  auto* E = OpenButton(ebsSimple);
  THeadless::KeyPress(VK_RETURN, THeadless::Ctrl);
  Pump();
  EXPECT_EQ(E->Clicks, 0);
  // The click key is still reported, even though without a button it clicks nothing.
  EXPECT_EQ(E->GetClickKey(), 16397);
}

// An ebsSimple editor ignores the wish for button-only mode. With a button, the window becomes a
// plain one that is all button: it ignores selection, moves columns on Left and Right, and clicks
// on a click anywhere.
TEST_F(ButtonEditTest, ButtonOnlyModeIsAPlainWindowThatIsAllButton) {
  auto* Simple = OpenButton(ebsSimple, true);
  EXPECT_FALSE(Simple->ButtonOnly());  // no button, no button-only mode
  EXPECT_TRUE(Simple->IsEditClass());
  Host->Editor = nullptr;
  Simple->Free();

  Host->Text = "text";
  auto* E = OpenButton(ebsEllipsis, true);
  EXPECT_TRUE(E->ButtonOnly());
  // A plain window knows no selection.
  E->SelectAll();
  EXPECT_EQ(SendMessage(E->Handle(), EM_GETSEL, 0, 0), 0);
  TRect R;
  E->GetButtonRect(R);
  EXPECT_EQ(R, E->ClientRect());
  EXPECT_EQ(E->ButtonWidth(), E->ClientWidth());
  int Start = -1, Stop = -1;
  E->GetSel(Start, Stop);
  EXPECT_EQ(Start, 0);
  EXPECT_EQ(Stop, 0);
  THeadless::KeyPress(VK_LEFT);
  THeadless::KeyPress(VK_RIGHT);
  Pump();
  EXPECT_EQ(E->FocusMoves, (std::vector<bool>{true, false}));
  const TPoint P = E->ClientToScreen({5, 5});
  THeadless::Click(P.X, P.Y);
  Pump();
  EXPECT_EQ(E->Clicks, 1);
  // The next cell wants text again: the window becomes an EDIT.
  E->ButtonOnlyWanted = false;
  // Re-reading the overrides with the wish off turns the window back into an EDIT, where SelectAll
  // reaches the end of "text" at offset 4.
  E->InitFromContainer();
  EXPECT_FALSE(E->ButtonOnly());
  E->SelectAll();
  EXPECT_EQ(HIWORD(SendMessage(E->Handle(), EM_GETSEL, 0, 0)), 4);
}

// A white memory bitmap of a given size.
class Surface {
 public:
  // Selects the bitmap into the DC and keeps the previous object. The destructor selects that
  // object back before deleting the bitmap, because GDI does not delete a bitmap still selected
  // into a DC.
  Surface(int W, int H) : DC(CreateCompatibleDC(nullptr)), Bitmap(CreateCompatibleBitmap(nullptr, W, H)) {
    Old = SelectObject(DC, Bitmap);
    TRect R{0, 0, W, H};
    FillRect(DC, &R, HBRUSH(GetStockObject(WHITE_BRUSH)));
  }
  ~Surface() {
    SelectObject(DC, Old);
    DeleteObject(Bitmap);
    DeleteDC(DC);
  }
  // True only for pure black, RGB 0.
  bool Black(int X, int Y) const { return GetPixel(DC, X, Y) == 0; }
  HDC DC;
  HBITMAP Bitmap;
  HGDIOBJ Old;
};

// Dots are one pixel square below a button width of 16 and two pixels from 16 on. They sit two
// sides apart around (W / 2 - 1, H / 2 - 1) and shift one pixel down and right when pressed. Width
// 16 pressed gives X = 8 and Y = 9, with 2 by 2 dots at x = 4, 8 and 12.
TEST_F(ButtonEditTest, EllipsisDotsGrowWithTheButtonWidthAndMoveWhenPressed) {
  struct Case {
    int Width, Side;
  } Cases[] = {{7, 1}, {8, 1}, {15, 1}, {16, 2}, {40, 2}};
  for (const Case& C : Cases)
    for (bool Pressed : {false, true}) {
      SCOPED_TRACE(C.Width * 10 + Pressed);
      const int H = 18;
      Surface S(C.Width, H);
      DrawEditButton(S.DC, {0, 0, C.Width, H}, ebsEllipsis, Pressed, nullptr);
      const int P = Pressed ? 1 : 0;
      const int X = C.Width / 2 + P - 1, Y = H / 2 + P - 1;
      for (int Dot : {-1, 0, 1}) {
        const int Left = X + Dot * 2 * C.Side;
        for (int DY = 0; DY < C.Side; ++DY)
          for (int DX = 0; DX < C.Side; ++DX) EXPECT_TRUE(S.Black(Left + DX, Y + DY)) << Dot;
        EXPECT_FALSE(S.Black(Left + C.Side, Y)) << Dot;      // the gap to the next dot
        EXPECT_FALSE(S.Black(Left, Y + C.Side)) << Dot;      // below the dot
      }
    }
}

// A 30 by 30 gradient with one colour per pixel is drawn into a 16 by 16 button, inset by 2 pixels
// (3 when pressed). It is copied without scaling, so button pixel (O + 5, O + 7) holds glyph pixel
// (5, 7).
TEST_F(ButtonEditTest, AGlyphIsCopiedUnscaledAndClippedToTheButtonInterior) {
  auto Glyph = std::unique_ptr<TBitmap>(new TBitmap());
  Glyph->SetSize(30, 30);
  auto Colour = [](int X, int Y) { return TColor(RGB(40 + X * 6, 40 + Y * 6, 90)); };
  for (int Y = 0; Y < 30; ++Y)
    for (int X = 0; X < 30; ++X) SetPixel(Glyph->Canvas()->Handle(), X, Y, ColorToRGB(Colour(X, Y)));
  for (bool Pressed : {false, true}) {
    SCOPED_TRACE(Pressed);
    Surface S(16, 16);
    DrawEditButton(S.DC, {0, 0, 16, 16}, ebsGlyph, Pressed, Glyph.get());
    const int O = 2 + (Pressed ? 1 : 0);
    EXPECT_EQ(GetPixel(S.DC, O, O), ColorToRGB(Colour(0, 0)));
    EXPECT_EQ(GetPixel(S.DC, O + 5, O + 7), ColorToRGB(Colour(5, 7)));
    const int Last = 16 - 2 + (Pressed ? 1 : 0) - 1;  // the interior's last pixel
    EXPECT_EQ(GetPixel(S.DC, Last, Last), ColorToRGB(Colour(Last - O, Last - O)));
    // Unpressed, pixel 14 lies past the interior and pixel 1 lies on the frame, so neither shows
    // the glyph.
    if (!Pressed) {
      EXPECT_NE(GetPixel(S.DC, 14, 14), ColorToRGB(Colour(12, 12)));
      EXPECT_NE(GetPixel(S.DC, 1, 1), ColorToRGB(Colour(0, 0)));
    }
  }
}

// With HideCursor set, the mouse over the text shows the arrow and the editor gets no caret.
TEST_F(ButtonEditTest, AHiddenEditCursorShowsNoCaretAndTheArrowEverywhere) {
  for (bool Hide : {false, true}) {
    SCOPED_TRACE(Hide);
    Host->Text = "some text";
    auto* E = New<TTestButtonEdit>(Host);
    E->HideCursor = Hide;
    E->SetContainer(Host);
    E->SetParent(Host);
    E->InitFromContainer();
    E->ShowInRect({20, 30, 160, 48});
    Pump();
    // UpdateWindow makes the paint happen before the checks.
    UpdateWindow(E->Handle());
    const TPoint Text = E->ClientToScreen({10, 5});
    THeadless::MouseMove(Text.X, Text.Y);
    Pump();
    EXPECT_EQ(IsCaretShown() && GetCaretWindow() == E->Handle(), !Hide);
    EXPECT_EQ(GetCursor() == LoadCursor(nullptr, IDC_ARROW), Hide);
    // Painting with a hidden cursor collapses the selection the show made.
    EXPECT_EQ(LOWORD(SendMessage(E->Handle(), EM_GETSEL, 0, 0)), Hide ? 9 : 0);
    E->Free();
  }
}

// With the button always shown, a mouse down passed on from the host starts tracking only over the
// button, not 60 pixels to its left. The real release then clicks.
TEST_F(ButtonEditTest, AHostPressOnAnAlwaysShownButtonClicksOnRelease) {
  Host->ShowButtonAlways = true;
  auto* E = OpenButton(ebsEllipsis);
  const TPoint Screen = RightEnd(E);
  const TPoint InHost = Host->ScreenToClient(Screen);
  // The real pointer is put over the button first, so the release falls on it.
  THeadless::MouseMove(Screen.X, Screen.Y);
  Pump();
  E->ContainerMouseDown(InHost.X - 60, InHost.Y);
  EXPECT_FALSE(E->Tracking());
  E->ContainerMouseDown(InHost.X, InHost.Y);
  EXPECT_TRUE(E->Tracking());
  EXPECT_TRUE(E->Pressed());
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(E->Clicks, 1);
}

// Five editors are stacked 24 pixels apart. The fourth gets a 10 by 10 white glyph with a red 6 by
// 6 centre, and the last is pressed. After a full redraw the screenshot is saved and checked.
TEST_F(ButtonEditTest, PictureOfAColumnOfButtonEditors) {
  Host->SetColor(clWindow);
  Host->Text = "value";
  std::vector<TTestButtonEdit*> Editors;
  int Top = 10;
  for (TzvEditButtonStyle Style : {ebsSimple, ebsEllipsis, ebsDown, ebsGlyph, ebsEllipsis}) {
    auto* E = New<TTestButtonEdit>(Host);
    E->Style = Style;
    E->SetContainer(Host);
    E->SetParent(Host);
    E->InitFromContainer();
    E->ShowInRect({20, Top, 160, Top + 18});
    Editors.push_back(E);
    Top += 24;
  }
  auto Glyph = std::unique_ptr<TBitmap>(new TBitmap());
  Glyph->SetSize(10, 10);
  TRect All{0, 0, 10, 10}, Mark{2, 2, 8, 8};
  FillRect(Glyph->Canvas()->Handle(), &All, HBRUSH(GetStockObject(WHITE_BRUSH)));
  HBRUSH Red = CreateSolidBrush(RGB(200, 0, 0));
  FillRect(Glyph->Canvas()->Handle(), &Mark, Red);
  DeleteObject(Red);
  // The glyph is set after InitFromContainer, and the redraw below paints it.
  Editors[3]->Glyph = Glyph.get();
  // The last one pressed.
  const TPoint P = RightEnd(Editors[4]);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  Pump();
  for (auto* E : Editors) RedrawWindow(E->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Pump();
  ASSERT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_buttons.png")));
  auto Shot = THeadless::Screenshot();
  // The dots of the raised and of the pressed ellipsis button, one pixel apart.
  for (int I : {1, 4}) {
    TRect R;
    Editors[I]->GetButtonRect(R);
    const int Offset = I == 4 ? 1 : 0;
    // This is the middle dot's top-left pixel, one pixel further for the pressed editor.
    const TPoint Dot = Editors[I]->ClientToScreen({R.Left + R.Width() / 2 - 1 + Offset, R.Top + R.Height() / 2 - 1 + Offset});
    EXPECT_EQ(Shot->PixelColor(Dot.X, Dot.Y), COLORREF(0)) << I;
  }
  TRect G;
  Editors[3]->GetButtonRect(G);
  // Two pixels of inset plus four into the glyph land inside the red mark, which runs from 2 to 8.
  const TPoint Red3 = Editors[3]->ClientToScreen({G.Left + 2 + 4, G.Top + 2 + 4});
  EXPECT_EQ(Shot->PixelColor(Red3.X, Red3.Y), RGB(200, 0, 0));
  THeadless::MouseUp();
  Pump();
}

}  // namespace
