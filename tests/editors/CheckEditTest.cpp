// The check editor: its look per state compared with the frame control drawn directly, its geometry,
// toggling by mouse and Space, read-only, and the clip region it leaves behind.

#include <memory>

#include "DropDownHost.h"
#include "editors/zvExEdtr.h"
#include "platform/gdi/Classic.h"
#include "platform/gdi/Region.h"

namespace {

// The subclass answers the editor's hooks from plain fields and records toggles and focus moves,
// so tests can set a look and read back what the editor did.
class TTestCheckEdit : public TzvInplaceCheckEdit {
  ZV_CLASS(TTestCheckEdit, TzvInplaceCheckEdit)
  using TzvInplaceCheckEdit::TzvInplaceCheckEdit;
  // Returned by GetBorder3D: false draws the flat look, true the 3-D frame control.
  bool Border3D = false;
  // The style used when the text maps to the grayed state.
  TzvShowNullFieldStyle NullStyle = nsGrayedChecked;
  // Counts Toggle calls; the editor calls it only when a press really completes.
  int Toggles = 0;
  // One entry per FocusNextColumn call, holding its Backward flag.
  std::vector<bool> FocusMoves;
  // "1" checked, "0" unchecked, anything else grayed.
  TzvCheckBoxState GetCheckState(const std::string& T) override {
    return T == "1" ? cbsChecked : T == "0" ? cbsUnchecked : cbsGrayed;
  }
  bool GetBorder3D() override { return Border3D; }
  TzvShowNullFieldStyle GetShowNullFieldStyle() override { return NullStyle; }
  // The text flips between "1" and "0"; a grayed text becomes "1". Invalidate makes the new state
  // paint.
  void Toggle() override {
    ++Toggles;
    SetText(Text() == "1" ? "0" : "1");
    Invalidate();
  }
  void FocusNextColumn(bool Backward) override { FocusMoves.push_back(Backward); }
};

class CheckEditTest : public DropDownEditTest {
 protected:
  // The default cell is 40 by 20 pixels, which is the size the picture test's coordinates assume.
  TTestCheckEdit* OpenCheck(const std::string& Text, TRect Cell = {20, 30, 60, 50}) {
    Host->Text = Text;
    auto* E = New<TTestCheckEdit>(Host);
    E->SetContainer(Host);
    E->SetParent(Host);
    Host->Editor = E;
    E->InitFromContainer();
    E->ShowInRect(Cell);
    Pump();
    return E;
  }
  static std::unique_ptr<TSurface> Shot(TzvInplaceEdit* E) {
    // RDW_UPDATENOW paints at once, so the capture never sees a stale frame.
    RedrawWindow(E->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return THeadless::WindowScreenshot(E->Handle());
  }
};

// What the editor must look like: the background, then the frame control with those flags in the
// square (3-D), or clipped to a centred box with a shadow frame (flat).
std::unique_ptr<TSurface> Expected(int W, int H, COLORREF Background, UINT Flags, bool Border3D) {
  // A memory DC with a bitmap compatible with the screen gives pixels in the same format as the
  // editor's capture.
  HDC DC = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateCompatibleBitmap(nullptr, W, H);
  HGDIOBJ Old = SelectObject(DC, Bitmap);
  HBRUSH B = CreateSolidBrush(Background);
  TRect All{0, 0, W, H};
  FillRect(DC, &All, B);
  DeleteObject(B);
  // The square is H - 2 pixels on a side, horizontally centred with a one-pixel margin. For 40 by
  // 20 that gives Side 18, with Left = 1 + 19 - 9 = 11 and Right 29.
  const int Side = H - 2;
  TRect Square{1 + (W - 2) / 2 - Side / 2, 1, 0, H - 1};
  Square.Right = Square.Left + Side;
  if (Border3D) {
    DrawFrameControl(DC, &Square, DFC_BUTTON, Flags);
  } else {
    const TSize Box = CheckBoxSize();
    // The flat box is CheckBoxSize, centred in the square.
    TRect R{Square.Left + (Side - Box.cx) / 2, Square.Top + (Side - Box.cy) / 2, 0, 0};
    R.Right = R.Left + Box.cx;
    R.Bottom = R.Top + Box.cy;
    const int Saved = SaveDC(DC);
    // The control is drawn one pixel larger on every side but clipped to the box, so its own edge
    // is cut off and the box's outline becomes the shadow frame drawn after.
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    TRect Grown{R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1};
    DrawFrameControl(DC, &Grown, DFC_BUTTON, Flags);
    // The clip is removed before FrameRect so the frame is drawn on the box's outer pixels.
    RestoreDC(DC, Saved);
    FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNSHADOW));
  }
  auto Out = std::make_unique<TSurface>(W, H);
  // GetPixel copies the bitmap pixel by pixel into a surface the comparison can read.
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) Out->SetPixel(X, Y, GetPixel(DC, X, Y));
  // The bitmap is deselected before it is deleted, and the old object goes back into the DC.
  SelectObject(DC, Old);
  DeleteObject(Bitmap);
  DeleteDC(DC);
  return Out;
}

int Differences(const TSurface& A, const TSurface& B) {
  int N = 0;
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X) N += A.PixelColor(X, Y) != B.Pixel(X, Y);
  return N;
}

TEST_F(CheckEditTest, EachStateLooksLikeTheFrameControlWithTheExpectedFlags) {
  struct Case {
    const char* Text;
    TzvShowNullFieldStyle Null;
    UINT Flags;  // besides DFCS_BUTTONCHECK, pushed and flat
  } Cases[] = {
      {"0", nsGrayedChecked, 0},
      {"1", nsGrayedChecked, DFCS_CHECKED},
      {"", nsUnchecked, DFCS_BUTTON3STATE},
      {"", nsInactive, DFCS_BUTTON3STATE | DFCS_INACTIVE},
      {"", nsGrayedChecked, DFCS_BUTTON3STATE | DFCS_CHECKED},
  };
  // An unusual background colour makes any mismatch in the fill show up as differing pixels.
  Host->SetColor(TColor(RGB(250, 240, 200)));
  for (const Case& C : Cases)
    for (bool Border3D : {false, true})
      for (bool Pressed : {false, true}) {
        SCOPED_TRACE(std::string(C.Text) + "/" + std::to_string(int(C.Null)) + (Border3D ? "/3D" : "/flat") +
                     (Pressed ? "/pressed" : ""));
        auto* E = OpenCheck(C.Text);
        E->Border3D = Border3D;
        E->NullStyle = C.Null;
        if (Pressed) {
          // Holding Space gives the pressed look without toggling, since toggling waits for the
          // key-up.
          THeadless::KeyDown(VK_SPACE);
          Pump();
          ASSERT_TRUE(E->Pressed());
        }
        // Flat editors add DFCS_FLAT; pressed ones add DFCS_PUSHED.
        const UINT Flags = DFCS_BUTTONCHECK | C.Flags | (Pressed ? UINT(DFCS_PUSHED) : 0u) | (Border3D ? 0u : UINT(DFCS_FLAT));
        // The editor's own flag function must agree with the table before the pixels are compared.
        EXPECT_EQ(CheckBoxFrameFlags(E->GetCheckState(C.Text), C.Null, Pressed, Border3D), Flags);
        auto Got = Shot(E);
        auto Want = Expected(E->ClientWidth(), E->ClientHeight(), ColorToRGB(E->Color()), Flags, Border3D);
        EXPECT_EQ(Differences(*Got, *Want), 0);
        if (Pressed) {
          // With repeat off, the release stays a single key-up, so the held Space does not spill
          // into the next case.
          THeadless::SetKeyRepeat(false);
          THeadless::KeyUp(VK_SPACE);
          Pump();
        }
        // Host->Editor is cleared first, so the host never points at a freed editor.
        Host->Editor = nullptr;
        E->Free();
      }
}

TEST_F(CheckEditTest, TheFlatBoxIsCentredInWideNarrowAndSquareCells) {
  const COLORREF Shadow = GetSysColor(COLOR_BTNSHADOW);
  const TSize Box = CheckBoxSize();
  EXPECT_GT(Box.cx, 0);
  // The cells are 100x20, 11x20, 20x20 and 24x30: wider than the box, narrower than the box,
  // square, and taller than 20.
  for (TRect Cell : {TRect{20, 30, 120, 50}, TRect{20, 30, 31, 50}, TRect{20, 30, 40, 50}, TRect{20, 30, 44, 60}}) {
    SCOPED_TRACE(Cell.Width() * 100 + Cell.Height());
    auto* E = OpenCheck("1", Cell);
    auto S = Shot(E);
    // L, T, R and B form the bounding box of the shadow-coloured pixels, starting empty.
    int L = S->Width(), T = S->Height(), R = -1, B = -1;
    for (int Y = 0; Y < S->Height(); ++Y)
      for (int X = 0; X < S->Width(); ++X)
        if (S->PixelColor(X, Y) == Shadow) {
          L = std::min(L, X), T = std::min(T, Y), R = std::max(R, X), B = std::max(B, Y);
        }
    ASSERT_GE(R, 0);
    const int W = S->Width(), H = S->Height();
    // The horizontal checks apply only when the box fits the width; the 11-pixel cell may cut its
    // sides.
    if (W >= Box.cx) {
      EXPECT_EQ(R - L + 1, Box.cx);
      // The left and right margins differ by at most one pixel; an odd leftover gives that pixel
      // to one side.
      EXPECT_LE(std::abs(L - (W - 1 - R)), 1);
    }
    EXPECT_EQ(B - T + 1, Box.cy);
    EXPECT_LE(std::abs(T - (H - 1 - B)), 1);
    Host->Editor = nullptr;
    E->Free();
  }
}

TEST_F(CheckEditTest, AClickTogglesOnlyWhenReleasedOnTheBox) {
  auto* E = OpenCheck("0");
  const TPoint On = E->ClientToScreen({E->ClientWidth() / 2, E->ClientHeight() / 2});
  const TPoint Off = E->ClientToScreen({E->ClientWidth() + 20, E->ClientHeight() / 2});
  THeadless::MouseMove(On.X, On.Y);
  THeadless::MouseDown();
  Pump();
  EXPECT_TRUE(E->Pressed());
  THeadless::MouseMove(Off.X, Off.Y);
  Pump();
  // Moving off the box while the button is held drops the pressed look, and a release there does
  // not toggle.
  EXPECT_FALSE(E->Pressed());
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(E->Toggles, 0);
  // A second's pause makes the next press a fresh one rather than part of a double click.
  THeadless::RunFor(1000);
  THeadless::MouseMove(On.X, On.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(Off.X, Off.Y);
  Pump();
  THeadless::MouseMove(On.X, On.Y);
  Pump();
  // Coming back onto the box before the release restores the pressed look, and that release
  // toggles.
  EXPECT_TRUE(E->Pressed());
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(E->Toggles, 1);
  EXPECT_EQ(E->Text(), "1");
  EXPECT_FALSE(E->Pressed());
  // Cancel mode between press and release: no toggle.
  THeadless::RunFor(1000);
  THeadless::MouseDown();
  Pump();
  // WM_CANCELMODE between the press and the release cancels the press, so the release toggles
  // nothing.
  SendMessage(E->Handle(), WM_CANCELMODE, 0, 0);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(E->Toggles, 1);
  EXPECT_FALSE(E->Pressed());
}

TEST_F(CheckEditTest, SpaceHeldWithAutoRepeatTogglesOnce) {
  auto* E = OpenCheck("0");
  int Downs = 0;
  // Key-downs reach the host's handler too; counting them proves the held key really
  // auto-repeated.
  Host->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { Downs += Key == VK_SPACE; };
  THeadless::KeyDown(VK_SPACE);
  THeadless::RunFor(2000);
  EXPECT_GT(Downs, 3);  // it did repeat
  EXPECT_TRUE(E->Pressed());
  EXPECT_EQ(E->Toggles, 0);
  THeadless::KeyUp(VK_SPACE);
  Pump();
  // Only the key-up toggles, once, however many repeats came before.
  EXPECT_EQ(E->Toggles, 1);
  EXPECT_FALSE(E->Pressed());
  Host->OnKeyDown = nullptr;
}

TEST_F(CheckEditTest, ReadOnlyShowsThePressedLookButNeverToggles) {
  auto* E = OpenCheck("0");
  // A read-only editor still shows the pressed look for Space and for the mouse, but neither
  // toggles.
  E->SetReadOnly(true);
  EXPECT_TRUE(E->GetReadOnly());
  THeadless::KeyDown(VK_SPACE);
  Pump();
  EXPECT_TRUE(E->Pressed());
  THeadless::KeyUp(VK_SPACE);
  const TPoint On = E->ClientToScreen({E->ClientWidth() / 2, E->ClientHeight() / 2});
  THeadless::MouseMove(On.X, On.Y);
  THeadless::MouseDown();
  Pump();
  EXPECT_TRUE(E->Pressed());
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(E->Toggles, 0);
  EXPECT_EQ(E->Text(), "0");
}

TEST_F(CheckEditTest, AHostClickTogglesAndArrowsMoveToTheNextColumn) {
  auto* E = OpenCheck("0");
  // A click on the host toggles at once, with no press-and-release tracking.
  E->ContainerClick();
  EXPECT_EQ(E->Toggles, 1);
  THeadless::KeyPress(VK_LEFT);
  THeadless::KeyPress(VK_RIGHT);
  Pump();
  // Left moves focus backward (true) and Right forward (false).
  EXPECT_EQ(E->FocusMoves, (std::vector<bool>{true, false}));
  // The editor asks for arrows and all keys, so a dialog does not take them for navigation.
  EXPECT_EQ(SendMessage(E->Handle(), WM_GETDLGCODE, 0, 0) & (DLGC_WANTARROWS | DLGC_WANTALLKEYS),
            LRESULT(DLGC_WANTARROWS | DLGC_WANTALLKEYS));
}

TEST_F(CheckEditTest, PaintingLeavesTheClipRegionAsItFoundIt) {
  auto* E = OpenCheck("1");
  HDC DC = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateCompatibleBitmap(nullptr, 60, 40);
  HGDIOBJ Old = SelectObject(DC, Bitmap);
  HRGN Now = CreateRectRgn(0, 0, 0, 0);
  // The DC is passed as WPARAM, so painting goes into this memory DC.
  E->Perform(WM_PAINT, WPARAM(DC), 0);
  // GetClipRgn returns 0 when the DC has no clip region, so painting must not leave one behind.
  EXPECT_EQ(GetClipRgn(DC, Now), 0);  // none before, none after
  HRGN Clip = CreateRectRgn(3, 2, 30, 15);
  SelectClipRgn(DC, Clip);
  E->Perform(WM_PAINT, WPARAM(DC), 0);
  // With a clip region selected before painting, the same region must still be there afterwards.
  ASSERT_EQ(GetClipRgn(DC, Now), 1);
  EXPECT_TRUE(EqualRgn(Now, Clip));
  DeleteObject(Clip);
  DeleteObject(Now);
  SelectObject(DC, Old);
  DeleteObject(Bitmap);
  DeleteDC(DC);
}

TEST_F(CheckEditTest, PictureOfCheckEditorsInEveryState) {
  Host->SetColor(clWindow);
  std::vector<TTestCheckEdit*> Editors;
  int Left = 10;
  for (bool Border3D : {false, true}) {
    int Top = 10;
    for (const char* Text : {"0", "1", "", "", ""}) {
      auto* E = New<TTestCheckEdit>(Host);
      E->Border3D = Border3D;
      // Row is taken before the push, so it is the editor's index within its column: rows 2 and 3
      // are empty text in the unchecked and inactive null styles, and row 4 is grayed-checked.
      const std::size_t Row = Editors.size() % 5;
      E->NullStyle = Row == 2 ? nsUnchecked : (Row == 3 ? nsInactive : nsGrayedChecked);
      E->SetContainer(Host);
      E->SetParent(Host);
      Host->Text = Text;
      E->InitFromContainer();
      E->ShowInRect({Left, Top, Left + 40, Top + 20});
      Editors.push_back(E);
      Top += 24;
    }
    Left += 60;
  }
  Pump();
  for (auto* E : Editors) RedrawWindow(E->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_checks.png")));
  // The flat unchecked box has a shadow frame and a window-coloured inside.
  auto S = THeadless::Screenshot();
  // Editors[0] is the flat unchecked editor at 40 by 20, and its client point (20, 10) is the
  // box's middle.
  const TPoint Centre = Editors[0]->ClientToScreen({20, 10});
  EXPECT_EQ(S->PixelColor(Centre.X, Centre.Y), GetSysColor(COLOR_WINDOW));
  const TSize Box = CheckBoxSize();
  // With the square's left at 11 and side 18, this X is the box's left edge, where the shadow
  // frame lies.
  const TPoint Edge = Editors[0]->ClientToScreen({11 + (18 - Box.cx) / 2, 10});
  EXPECT_EQ(S->PixelColor(Edge.X, Edge.Y), GetSysColor(COLOR_BTNSHADOW));
}

}  // namespace
