// The blob editor and its popup over Documents (Id, memo Notes, graphic Scan, blob Raw): opening,
// the band's buttons by mouse and keys, saving once, never saving on cancel, read-only, focus loss,
// sizing, placement and the memo that cannot be loaded.

#include "BlobEditFixture.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/native/EditCtl.h"

namespace {

// F4 opens the popup on the memo Notes. OK starts disabled, and that state shows only in the ink
// of its caption, so a click on it has to leave the popup up until typing sets Modified.
TEST_F(BlobEditTest, OKIsDisabledUntilTheTextChangesThenSavesOnce) {
  auto* E = OpenBlob();
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  ASSERT_TRUE(P && IsWindowVisible(P->Handle()));
  EXPECT_EQ(GetFocus(), P->Handle());
  // The stored value is "first\nsecond", as the cancel test shows, so the popup shows each bare LF
  // as CR LF, and OK later writes the CR LF form back.
  EXPECT_EQ(P->Text(), "first\r\nsecond") << "line breaks as CR LF";
  // Opening by F4 counts as one button click of the editor.
  EXPECT_EQ(E->ButtonClicks, 1);
  const COLORREF Disabled = CaptionInk(P, bpbOK);
  EXPECT_EQ(Disabled, GetSysColor(COLOR_BTNSHADOW));
  ClickButton(P, bpbOK);
  EXPECT_TRUE(IsWindowVisible(P->Handle())) << "a disabled OK does not press";

  // Typed text lands before "first", so the caret starts at the beginning: "New " gives "New
  // first\r\nsecond".
  Type("New ");
  EXPECT_TRUE(P->Modified());
  EXPECT_EQ(CaptionInk(P, bpbOK), GetSysColor(COLOR_BTNTEXT)) << "the band follows the change";
  ClickButton(P, bpbOK);
  EXPECT_FALSE(IsWindowVisible(P->Handle()));
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(Notes->AsString(), "New first\r\nsecond");
  EXPECT_EQ(Saves, 1);
  EXPECT_EQ(GetFocus(), E->Handle()) << "the focus back in the editor";
  // The popup said its size as it hid.
  ASSERT_EQ(E->Sizes.size(), 1u);
  // Exactly one size is reported, and it equals the popup's own width and height.
  EXPECT_EQ(E->Sizes[0], std::make_pair(P->Width(), P->Height()));
}

// Each way out runs in a fresh editor. Only Close runs read-only, because a read-only popup offers
// Close instead of OK and Cancel.
TEST_F(BlobEditTest, CancelCloseAndEscNeverSave) {
  enum TWay { Esc, CancelButton, AltC, Close };
  for (TWay Way : {Esc, CancelButton, AltC, Close}) {
    SCOPED_TRACE(int(Way));
    auto* E = OpenBlob([Way](TTestBlobEdit* B) { B->SetReadOnly(Way == Close); });
    THeadless::KeyPress(VK_DOWN, THeadless::Alt);
    Pump();
    TCustomzvBlobPopup* P = E->BlobPopup();
    ASSERT_TRUE(P && IsWindowVisible(P->Handle()));
    const TzvBlobPopupButtons Expected = Way == Close ? TzvBlobPopupButtons{bpbClose} : TzvBlobPopupButtons{bpbOK, bpbCancel};
    EXPECT_EQ(P->Buttons(), Expected);
    Type("x");
    // On the read-only popup the typed x is refused, so Modified stays false. On the others
    // Modified is set, yet the change must be thrown away.
    EXPECT_EQ(P->Modified(), Way != Close) << "read-only takes no typing";
    switch (Way) {
      case Esc: THeadless::KeyPress(VK_ESCAPE); break;
      case AltC: THeadless::KeyPress('C', THeadless::Alt); break;
      case CancelButton: ClickButton(P, bpbCancel); break;
      case Close: ClickButton(P, bpbClose); break;
    }
    Pump();
    EXPECT_FALSE(IsWindowVisible(P->Handle()));
    // The stored text still has its bare LF, which proves nothing was written back.
    EXPECT_EQ(Notes->AsString(), "first\nsecond");
    EXPECT_EQ(Saves, 0);
    // Freeing and pumping at the end of each pass gives the next way a new editor and popup.
    E->Free();
    Pump();
  }
}

// Ctrl+Enter and Alt+O both save the typed text. After Alt+O the popup's window is destroyed, so
// the next F4 must build a fresh, unmodified one.
TEST_F(BlobEditTest, CtrlEnterAndAltOSaveAndTheNextDropDownIsNormal) {
  auto* E = OpenBlob();
  THeadless::KeyPress(VK_F4);
  Type("a");
  THeadless::KeyPress(VK_RETURN, THeadless::Ctrl);
  Pump();
  // The a goes before the text and the Enter adds no line: "afirst\r\nsecond".
  EXPECT_EQ(Notes->AsString(), "afirst\r\nsecond") << "no line feed typed";
  EXPECT_EQ(Saves, 1);

  THeadless::KeyPress(VK_F4);
  Type("b");
  THeadless::KeyPress('O', THeadless::Alt);
  Pump();
  EXPECT_EQ(Saves, 2);
  // The second opening again puts the caret first: "b" before "afirst..." gives
  // "bafirst\r\nsecond".
  EXPECT_EQ(Notes->AsString(), "bafirst\r\nsecond");
  EXPECT_FALSE(E->BlobPopup()->HandleAllocated()) << "the window went after the key";

  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  ASSERT_TRUE(P->HandleAllocated() && IsWindowVisible(P->Handle()));
  EXPECT_EQ(P->Text(), "bafirst\r\nsecond");
  EXPECT_FALSE(P->Modified());
  EXPECT_EQ(GetFocus(), P->Handle());
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Saves, 2);
}

// Clicking the Other control hides the popup, and the typed z is saved only when AlwaysSave is
// set.
TEST_F(BlobEditTest, FocusLossSavesOnlyWithAlwaysSaveText) {
  for (bool Always : {false, true}) {
    SCOPED_TRACE(Always);
    // The save counter belongs to the fixture, so each pass resets it.
    Saves = 0;
    auto* E = OpenBlob([Always](TTestBlobEdit* B) { B->AlwaysSave = Always; });
    THeadless::KeyPress(VK_F4);
    Type("z");
    const TPoint OtherCentre = Other->ClientToScreen({5, 5});
    THeadless::Click(OtherCentre.X, OtherCentre.Y);
    Pump();
    EXPECT_FALSE(IsWindowVisible(E->BlobPopup()->Handle()));
    EXPECT_EQ(Saves, Always ? 1 : 0);
    E->Free();
    // Cancelling the dataset drops whatever the first pass left pending, so the second pass opens
    // the same stored text.
    Documents->Cancel();
    Pump();
  }
}

// A band button presses on release only while the mouse is over it. PressedButton holds the
// pressed button's index, or -1 when none is pressed.
TEST_F(BlobEditTest, ABandButtonReleasedOffItDoesNothing) {
  auto* E = OpenBlob();
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  const TPoint Cancel = ButtonCentre(P, bpbCancel);
  THeadless::MouseMove(Cancel.X, Cancel.Y);
  THeadless::MouseDown();
  Pump();
  EXPECT_EQ(P->PressedButton(), int(bpbCancel));
  // The release comes 40 pixels above the centre, off the button, so the popup stays and the press
  // is dropped.
  THeadless::MouseMove(Cancel.X, Cancel.Y - 40);
  THeadless::MouseUp();
  Pump();
  EXPECT_TRUE(IsWindowVisible(P->Handle()));
  EXPECT_EQ(P->PressedButton(), -1);
  // Pressed, moved off and back on, released: a press.
  THeadless::MouseMove(Cancel.X, Cancel.Y);
  THeadless::MouseDown();
  // Leaving the button by 200 pixels and coming back keeps the press, so this release closes the
  // popup.
  THeadless::MouseMove(Cancel.X + 200, Cancel.Y);
  THeadless::MouseMove(Cancel.X, Cancel.Y);
  THeadless::MouseUp();
  Pump();
  EXPECT_FALSE(IsWindowVisible(P->Handle()));
}

TEST_F(BlobEditTest, SizingByTheBottomTheRightAndTheGripStopsAtTheMinimumAndIsKept) {
  auto* E = OpenBlob();
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  TRect Start;
  GetWindowRect(P->Handle(), &Start);
  // Each case grabs a point relative to the bottom-right corner and drags by Move. The expected
  // size builds on the cases before it: bottom adds 30 to the height, right adds 25 to the width,
  // then the grip's (-20, -10) leaves Start plus (5, 20).
  struct TCase {
    const char* Name;
    TPoint Grab;  // from the bottom-right corner
    TPoint Move;
    TSize Expected;
  };
  const TSize Min = P->GetMinimumSize();
  const TCase Cases[] = {
      {"bottom", {-60, -1}, {0, 30}, {Start.Width(), Start.Height() + 30}},
      {"right", {-1, -40}, {25, 0}, {Start.Width() + 25, Start.Height() + 30}},
      {"grip", {-4, -4}, {-20, -10}, {Start.Width() + 5, Start.Height() + 20}},
      {"grip past the minimum", {-4, -4}, {-600, -600}, Min},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRect R;
    GetWindowRect(P->Handle(), &R);
    const TPoint From{R.Right + C.Grab.X, R.Bottom + C.Grab.Y};
    THeadless::MouseMove(From.X, From.Y);
    THeadless::MouseDown();
    THeadless::MouseMove(From.X + C.Move.X / 2, From.Y + C.Move.Y / 2);
    THeadless::MouseMove(From.X + C.Move.X, From.Y + C.Move.Y);
    THeadless::MouseUp();
    Pump();
    GetWindowRect(P->Handle(), &R);
    EXPECT_EQ(R.Width(), C.Expected.cx);
    EXPECT_EQ(R.Height(), C.Expected.cy);
    EXPECT_EQ(R.Left, Start.Left) << "sized from the bottom and the right only";
    EXPECT_EQ(R.Top, Start.Top);
  }
  EXPECT_TRUE(IsWindowVisible(P->Handle()));
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  // Only one size is reported, at the Escape, and it is the last size reached: the minimum.
  ASSERT_EQ(E->Sizes.size(), 1u);
  EXPECT_EQ(E->Sizes[0], std::make_pair(int(Min.cx), int(Min.cy)));
}

// PopupWidth and PopupHeight of 10 are below the minimum, so the popup opens at the minimum. Its
// height is three horizontal scroll bar heights plus the band, and its width still holds both
// buttons and the grip.
TEST_F(BlobEditTest, TheMinimumHoldsTheButtonsAndThreeScrollBarHeights) {
  auto* E = OpenBlob([](TTestBlobEdit* B) {
    B->PopupWidth = 10;
    B->PopupHeight = 10;
  });
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  const TzvBlobPopupMetrics M = P->GetFrameMetrics();
  EXPECT_EQ(P->Height(), 3 * GetSystemMetrics(SM_CYHSCROLL) + P->BandHeight());
  EXPECT_EQ(P->BandHeight(), 2 * M.Margin + M.Border + M.ButtonHeight);
  const TRect OK = P->ButtonRect(bpbOK);
  const TRect Cancel = P->ButtonRect(bpbCancel);
  EXPECT_GT(OK.Left, 0) << "every button inside";
  EXPECT_EQ(Cancel.Left - OK.Right, M.Gap);
  EXPECT_LE(Cancel.Right + M.GripWidth, P->Width());
}

TEST_F(BlobEditTest, TheMemoThatCannotBeLoadedShowsItsMessageReadOnlyWithCloseOnly) {
  // A 100-character memo with the edit capacity set to 40 cannot be loaded into the popup.
  const std::string Long(100, 'w');
  Documents->Edit();
  Notes->SetAsString(Long);
  Documents->Post();
  SetEditCapacity(40);
  // The destructor sets the capacity back when the scope ends, whatever the expectations found.
  struct TRestore {
    ~TRestore() { SetEditCapacity(0x7FFFFFFE); }
  } Restore;
  auto* E = OpenBlob([](TTestBlobEdit* B) { B->AlwaysSave = true; });
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  EXPECT_EQ(P->Text(), "(Text exceeds memo capacity)");
  EXPECT_TRUE(P->ReadOnly());
  EXPECT_EQ(P->Buttons(), (TzvBlobPopupButtons{bpbClose}));
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Saves, 0);
  // The long value survives, because the message text was never written back even with AlwaysSave
  // set.
  EXPECT_EQ(Notes->AsString(), Long);
}

// In the closed editor, Delete leaves the field as it is and the typed q is dropped. Left and
// Right move to the previous and next column, recorded as true and false.
TEST_F(BlobEditTest, KeysOfTheClosedEditor) {
  auto* E = OpenBlob();
  THeadless::KeyPress(VK_DELETE);
  THeadless::KeyPress(VK_LEFT);
  THeadless::KeyPress(VK_RIGHT);
  Type("q");
  Pump();
  EXPECT_EQ(Notes->AsString(), "first\nsecond");
  EXPECT_EQ(E->Text(), "") << "characters never reach the editor";
  EXPECT_EQ(E->Columns, (std::vector<bool>{true, false}));
  EXPECT_FALSE(E->Dropped());

  // No popup for kind -1, but the button click is still told.
  E->Kind = -1;
  THeadless::KeyPress(VK_F4);
  Pump();
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(E->ButtonClicks, 1);
  EXPECT_EQ(E->BlobPopup(), nullptr);
}

// With WantTabs off, Shift+Tab closes the popup and moves back one column (true means backward)
// instead of inserting a tab.
TEST_F(BlobEditTest, TabWithoutWantTabsClosesAndMovesToTheNextColumn) {
  auto* E = OpenBlob([](TTestBlobEdit* B) { B->WantTabs = false; });
  THeadless::KeyPress(VK_F4);
  THeadless::KeyPress(VK_TAB, THeadless::Shift);
  Pump();
  EXPECT_FALSE(IsWindowVisible(E->BlobPopup()->Handle()));
  EXPECT_EQ(E->Columns, (std::vector<bool>{true}));
  EXPECT_EQ(E->BlobPopup()->Text(), "first\r\nsecond") << "no tab typed";
}

// The text kind shows the blob's bytes unchanged, bare LF and all. A forced save counts, but it
// neither writes the field nor leaves the dataset in edit.
TEST_F(BlobEditTest, TheTextKindShowsTheBlobTextAndStoresNothing) {
  auto* E = OpenBlob([](TTestBlobEdit* B) { B->Kind = bpkText; });
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  EXPECT_EQ(P->Text(), "first\nsecond");
  // Nothing was typed, so Modified is forced on to take the save path.
  P->SetModified(true);
  THeadless::KeyPress(VK_RETURN, THeadless::Ctrl);
  Pump();
  EXPECT_EQ(Saves, 1);
  EXPECT_EQ(Notes->AsString(), "first\nsecond");
  EXPECT_NE(Documents->State(), dsEdit);
}

// A 400 by 300 work area leaves the popup no room below the editor. It opens above instead and is
// pushed left until its right edge meets the work area's.
TEST_F(BlobEditTest, ThePopupOpensAboveWithoutRoomBelowAndStaysInTheWorkArea) {
  THeadless::SetWorkArea({0, 0, 400, 300});
  Pump();
  auto* E = OpenBlob([](TTestBlobEdit* B) { B->PopupWidth = 300; });
  THeadless::KeyPress(VK_F4);
  Pump();
  TRect Editor, Popup;
  GetWindowRect(E->Handle(), &Editor);
  GetWindowRect(E->BlobPopup()->Handle(), &Popup);
  EXPECT_EQ(Popup.Bottom, Editor.Top) << "above the editor";
  EXPECT_EQ(Popup.Right, 400) << "moved in at the right";
  EXPECT_EQ(Popup.Width(), 300);
}

}  // namespace

namespace {

// A right click in the picture popup brings up the picture menu. Escape closes only the menu, and
// the popup keeps the focus and stays dropped.
TEST_F(BlobEditTest, ThePictureMenuLeavesTheFocusWithThePopup) {
  auto* E = OpenBlob([](TTestBlobEdit* B) {
    B->Kind = bpkPicture;
    B->ShowMenu = true;
  }, Scan);
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  ASSERT_TRUE(IsWindowVisible(P->Handle()));
  int MenuShows = 0;
  // The existing OnPopup handler is captured as Update and still called, so the menu's own
  // updating runs while the shows are counted.
  E->PictureMenu()->OnPopup = [&, Update = E->PictureMenu()->OnPopup](TObject* Sender) {
    ++MenuShows;
    Update(Sender);
  };
  const TPoint Inside = P->ClientToScreen({20, 20});
  THeadless::Click(Inside.X, Inside.Y, VK_RBUTTON);
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(MenuShows, 1);
  EXPECT_TRUE(IsWindowVisible(P->Handle())) << "the menu closed, the popup stays";
  EXPECT_EQ(GetFocus(), P->Handle());
  EXPECT_TRUE(E->Dropped());
}

}  // namespace
