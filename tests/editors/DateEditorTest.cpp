// The date editor on the test host: mask and display format from the short date format, validation
// and normalisation, and the calendar it drops down.

#include "CalendarFixture.h"
#include "EditorHost.h"
#include "editors/zvExEdtr.h"
#include "editors/zvGrDate.h"
#include "platform/base/DateTime.h"
#include "platform/gdi/Objects.h"

namespace {

// Each hook the editor asks for an option returns a plain field, so a test sets the option by
// assignment; the callbacks count or record what the editor hands them.
class TTestDateEdit : public TzvInplaceDateEdit {
 public:
  using TzvInplaceDateEdit::TzvInplaceDateEdit;
  // With deToday unparsable text becomes today's date (15/03/2026 under the fixture's clock); with
  // deNull it becomes empty.
  TDateOnError OnError = deToday;
  bool Validation = false, UseMask = false, Today = true, Clear = true;
  std::function<void(const std::string&, TDateTime&, std::string&, bool&)> Validate;
  int Picks = 0, ButtonClicks = 0;
  TDateTime Picked = 0;
  std::vector<std::string> Seen;  // texts the validation event saw

  // The sender is cast to the calendar popup, so this override relies on being called only from
  // it; Picked keeps the popup's selected day at the moment of the pick.
  void ApplyPickedDate(TObject* Sender) override {
    ++Picks;
    Picked = static_cast<TzvGridDatePopup*>(Sender)->GetSelStart();
  }
  // The text is recorded before the callback runs, so a test can check that the event fired once
  // and saw the raw typed text even when no callback is set; without one, Date, Message and Error
  // stay as the editor passed them.
  void DoDateValidateInput(const std::string& Text, TDateTime& Date, std::string& Message, bool& Error) override {
    Seen.push_back(Text);
    if (Validate) Validate(Text, Date, Message, Error);
  }
  TDateOnError GetDateOnError() override { return OnError; }
  bool GetDateValidation() override { return Validation; }
  bool HasTodayButton() override { return Today; }
  bool HasClearButton() override { return Clear; }
  bool GetUseEditMask() override { return UseMask; }
  // Counted only; the tests expect both F4 and a press on the button to raise this once, while the
  // calendar still opens.
  void DoEditButtonClick() override { ++ButtonClicks; }
  TzvPopupBorder Border = pbDefault;
  TzvPopupBorder GetPopupBorder() override { return Border; }
};

class DateEditorTest : public EditorHostTest {
 protected:
  // The d/M/yyyy format gives the mask "!99/99/9999;1; " and the display format dd/MM/yyyy. The
  // clock is fixed at noon on 15 March 2026 so that the today fallback and the month an empty text
  // opens on are fixed.
  void SetUp() override {
    EditorHostTest::SetUp();
    FormatSettings().ShortDateFormat = "d/M/yyyy";
    FormatSettings().DateSeparator = '/';
    SetNowProvider([] { return EncodeDate(2026, 3, 15) + 0.5; });
  }
  // Restores the clock and all format settings so later tests start from the defaults.
  void TearDown() override {
    EditorHostTest::TearDown();
    SetNowProvider({});
    FormatSettings() = TFormatSettings::Defaults();
  }
  // The host's text is set before InitFromContainer and the mask flag before showing; the final
  // Pump lets the messages that the show posted run before the test acts.
  TTestDateEdit* OpenDate(const std::string& Text, bool Mask = false) {
    Host->Text = Text;
    auto* E = New<TTestDateEdit>(Host);
    E->UseMask = Mask;
    E->SetContainer(Host);
    E->SetParent(Host);
    E->InitFromContainer();
    E->ShowInRect({20, 30, 140, 48});
    Pump();
    return E;
  }
  // Validation as the host runs it: "" when it passes, else the message raised.
  static std::string Validated(TzvInplaceEdit* E) {
    // A failed validation surfaces as an Exception, and its message becomes the result; any other
    // exception type propagates and fails the test.
    try {
      E->ValidateEdit();
    } catch (Exception& X) {
      return X.Message();
    }
    return "";
  }
  // HandleAllocated is checked first, so a popup that has no window yet, or a null one, counts as
  // hidden.
  static bool IsShown(TWinControl* C) { return C && C->HandleAllocated() && IsWindowVisible(C->Handle()); }
};

// Every day, month or year field becomes '9's at its full width (two, or four for yyyy) whatever
// its letter count, a month name MMM becomes "lll", and the display format pads d and M to dd and
// MM: "M/d/yy" gives "!99/99/99;1; " and "MM/dd/yy".
TEST(DateEditMask, MaskAndDisplayFormatFromTheShortDateFormat) {
  struct Case {
    const char* Format;
    const char* Mask;
    const char* Display;
  } Cases[] = {{"dd.MM.yy", "!99.99.99;1; ", "dd.MM.yy"},
               {"d/M/yyyy", "!99/99/9999;1; ", "dd/MM/yyyy"},
               {"yyyy-MM-dd", "!9999-99-99;1; ", "yyyy-MM-dd"},
               {"M/d/yy", "!99/99/99;1; ", "MM/dd/yy"},
               {"d-MMM-yyyy", "!99-lll-9999;1; ", "dd-MMM-yyyy"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Format);
    EXPECT_EQ(BuildDateEditMask(C.Format), C.Mask);
    EXPECT_EQ(BuildDateDisplayFormat(C.Format), C.Display);
  }
}

struct ValidationCase {
  const char* Name;
  const char* Typed;
  TDateOnError OnError;
  bool Validation;
  // With 1 the callback clears Error and sets the date to 1 April 2026; with 2 it sets Error and
  // the message "Not a day".
  int Event;  // 0 leaves things, 1 accepts with 1 April 2026, 2 changes the message
  const char* Raised;
  const char* Text;  // the text afterwards
};

// Without validation, a parsable text is rewritten in the display format (5/3/2026 becomes
// 05/03/2026, with seconds added to a time part) and garbage falls back by OnError. With
// validation on, garbage raises "Invalid Date" and keeps its text unless the event accepts it, and
// an accepting event replaces even a good date.
TEST_F(DateEditorTest, ValidationNormalisesOrRaises) {
  const ValidationCase Cases[] = {
      {"a date", "5/3/2026", deToday, false, 0, "", "05/03/2026"},
      {"names and dots", "5.mar.2026", deToday, false, 0, "", "05/03/2026"},
      {"garbage to today", "garbage", deToday, false, 0, "", "15/03/2026"},
      {"garbage to no date", "garbage", deNull, false, 0, "", ""},
      {"empty", "", deToday, false, 0, "", ""},
      {"garbage rejected", "garbage", deToday, true, 0, "Invalid Date", "garbage"},
      {"event accepts and changes the date", "garbage", deToday, true, 1, "", "01/04/2026"},
      {"event changes the message", "garbage", deToday, true, 2, "Not a day", "garbage"},
      {"event sees a good date too", "5/3/2026", deToday, true, 1, "", "01/04/2026"},
      {"a time part unmasked", "5/3/2026 14:30", deToday, false, 0, "", "05/03/2026 14:30:00"},
  };
  for (const ValidationCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* E = OpenDate("");
    E->OnError = C.OnError;
    E->Validation = C.Validation;
    if (C.Event == 1)
      E->Validate = [](const std::string&, TDateTime& Date, std::string&, bool& Error) {
        Date = EncodeDate(2026, 4, 1);
        Error = false;
      };
    if (C.Event == 2)
      E->Validate = [](const std::string&, TDateTime&, std::string& Message, bool& Error) {
        Message = "Not a day";
        Error = true;
      };
    E->SetText(C.Typed);
    // Without the modified flag nothing is validated or rewritten, as AnUnmodifiedTextIsLeftAlone
    // shows.
    E->SetModified(true);
    THeadless::ClearSounds();
    EXPECT_EQ(Validated(E), C.Raised);
    EXPECT_EQ(E->Text(), C.Text);
    // Exactly one sound accompanies each raise, and none a pass.
    EXPECT_EQ(THeadless::Sounds().size(), std::string(C.Raised).empty() ? 0u : 1u);
    // The event runs once, on the text as typed and before any rewriting, and it runs for good
    // dates too.
    if (C.Validation) {
      ASSERT_EQ(E->Seen.size(), 1u);
      EXPECT_EQ(E->Seen[0], C.Typed);
    }
    // After a raise the editor holds the focus, so the user can correct the text at once.
    if (*C.Raised) {
      EXPECT_EQ(GetFocus(), E->Handle());
    }
    E->Free();
  }
}

// The text stays in its typed form "5/3/2026" rather than "05/03/2026", and the event is never
// asked.
TEST_F(DateEditorTest, AnUnmodifiedTextIsLeftAlone) {
  auto* E = OpenDate("5/3/2026");
  E->Validation = true;
  EXPECT_EQ(Validated(E), "");
  EXPECT_EQ(E->Text(), "5/3/2026");
  EXPECT_TRUE(E->Seen.empty());
}

// Even with validation on, a bad text is cleared rather than raised while the editor closes;
// "99/99/2026" fills the mask but names no real day or month.
TEST_F(DateEditorTest, WhileClosingABadDateBecomesEmpty) {
  for (bool Mask : {false, true}) {
    SCOPED_TRACE(Mask ? "masked" : "plain");
    auto* E = OpenDate("5/3/2026", Mask);
    E->Validation = true;
    E->SetText(Mask ? "99/99/2026" : "garbage");
    E->SetModified(true);
    E->SetClosing(true);
    EXPECT_EQ(Validated(E), "");
    EXPECT_EQ(E->Text(), "");
    E->Free();
  }
}

// An untouched mask reads back as an empty value, and a masked date is stored in padded form.
TEST_F(DateEditorTest, MaskedEditor) {
  auto* E = OpenDate("", true);
  EXPECT_EQ(E->EditMask(), "!99/99/9999;1; ");
  // An untouched mask is no value.
  std::string Value;
  E->GetEditValue(Value);
  EXPECT_EQ(Value, "");
  E->SetText("05/03/2026");
  E->SetModified(true);
  EXPECT_EQ(Validated(E), "");
  EXPECT_EQ(E->Text(), "05/03/2026");
  E->GetEditValue(Value);
  EXPECT_EQ(Value, "05/03/2026");
  // No time part under a mask; a cleared mask is no date.
  E->Free();
  Host->Text = "";
  // Opened on a text with a time part, the masked editor writes back the date alone after
  // validation.
  E = OpenDate("5/3/2026 14:30", true);
  E->SetText("05/03/2026");
  E->SetModified(true);
  Validated(E);
  EXPECT_EQ(E->Text(), "05/03/2026");
  // A mask of blanks is no date: even with deToday it passes validation and keeps its blanks
  // instead of becoming today.
  E->SetText("  /  /    ");
  E->SetModified(true);
  E->OnError = deToday;
  EXPECT_EQ(Validated(E), "");
  EXPECT_EQ(E->Text(), "  /  /    ");
}

// The calendar opens on the text's date, 5 March, with its month ending on the 31st, directly
// below the editor, owned by the form, uppermost at its own corner, and holding the keyboard
// focus.
TEST_F(DateEditorTest, F4OpensTheCalendarOnTheTextsDate) {
  auto* E = OpenDate("5/3/2026");
  THeadless::KeyPress(VK_F4);
  Pump();
  TzvGridDatePopup* P = E->DatePopup();
  ASSERT_NE(P, nullptr);
  EXPECT_TRUE(IsShown(P));
  EXPECT_TRUE(E->Dropped());
  EXPECT_EQ(E->ButtonClicks, 1);
  EXPECT_EQ(P->GetSelStart(), EncodeDate(2026, 3, 5));
  EXPECT_EQ(P->GetMonthEndDate(), EncodeDate(2026, 3, 31));
  EXPECT_TRUE(P->ShowClearButton());
  // Below the editor, above the form, owned by it; the calendar has the keyboard.
  TRect Editor{}, Popup{};
  GetWindowRect(E->Handle(), &Editor);
  GetWindowRect(P->Handle(), &Popup);
  EXPECT_EQ(Popup.Left, Editor.Left);
  EXPECT_EQ(Popup.Top, Editor.Bottom);
  EXPECT_EQ(GetWindow(P->Handle(), GW_OWNER), Form->Handle());
  EXPECT_EQ(WindowFromPoint({Popup.Left + 5, Popup.Top + 5}), P->Handle());
  EXPECT_EQ(GetFocus(), P->Handle());
  // A key moves the day; Enter picks it once and closes.
  THeadless::KeyPress(VK_RIGHT);
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_FALSE(IsShown(P));
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(E->Picks, 1);
  EXPECT_EQ(E->Picked, EncodeDate(2026, 3, 6));
  EXPECT_EQ(GetFocus(), E->Handle());
  // The same calendar is used again.
  THeadless::KeyPress(VK_DOWN, THeadless::Alt);
  Pump();
  EXPECT_EQ(E->DatePopup(), P);
  EXPECT_TRUE(IsShown(P));
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(IsShown(P));
  EXPECT_EQ(E->Picks, 1);
}

// The work area ends 40 pixels below the editor, which is too little for the calendar, so it opens
// above with its bottom on the editor's top edge.
TEST_F(DateEditorTest, WithNoRoomBelowTheCalendarOpensAboveTheEditor) {
  auto* E = OpenDate("5/3/2026");
  TRect Editor{};
  GetWindowRect(E->Handle(), &Editor);
  THeadless::SetWorkArea({0, 0, 1024, Editor.Bottom + 40});
  THeadless::KeyPress(VK_F4);
  Pump();
  TRect Popup{};
  GetWindowRect(E->DatePopup()->Handle(), &Popup);
  EXPECT_EQ(Popup.Bottom, Editor.Top);
  EXPECT_EQ(Popup.Left, Editor.Left);
}

// The cell is found from the popup's layout: Index counts days from the first date shown, its
// column is Index % 7 and its row Index / 7, and the click lands in that cell's centre; an Index
// of 26, for example, is column 5, row 3.
TEST_F(DateEditorTest, AClickOnADayReachesApplyPickedDateOnce) {
  auto* E = OpenDate("");
  THeadless::KeyPress(VK_F4);
  Pump();
  TzvGridDatePopup* P = E->DatePopup();
  ASSERT_NE(P, nullptr);
  // An empty text opens on today's month.
  EXPECT_EQ(P->GetSelStart(), EncodeDate(2026, 3, 15));
  const TzvCalendarLayout L = P->Layout();
  const TRect Days = L.DayAreaRect(P->ClientWidth());
  const int Index = int(EncodeDate(2026, 3, 20) - P->GetFirstDate());
  const TPoint At = P->ClientToScreen(
      {Days.Left + (Index % 7) * L.ColWidth + L.ColWidth / 2, Days.Top + (Index / 7) * L.RowHeight + L.RowHeight / 2});
  THeadless::Click(At.X, At.Y);
  Pump();
  EXPECT_EQ(E->Picks, 1);
  EXPECT_EQ(E->Picked, EncodeDate(2026, 3, 20));
  EXPECT_FALSE(IsShown(P));
  EXPECT_FALSE(E->Dropped());
}

// F4 on a read-only editor creates no calendar at all, so DatePopup stays null.
TEST_F(DateEditorTest, ReadOnlyOpensNothing) {
  auto* E = OpenDate("5/3/2026");
  E->SetReadOnly(true);
  E->SetFocus();
  THeadless::KeyPress(VK_F4);
  Pump();
  EXPECT_EQ(E->DatePopup(), nullptr);
  EXPECT_FALSE(E->Dropped());
}

// A click on another control closes the calendar as a cancel: no pick is made, and the focus stays
// on the control that was clicked.
TEST_F(DateEditorTest, ClosingByAClickElsewhereLeavesTheFocusThere) {
  auto* Other = New<TEdit>(Form);
  Other->SetParent(Form);
  Other->SetBounds(10, 150, 100, 20);
  auto* E = OpenDate("5/3/2026");
  THeadless::KeyPress(VK_F4);
  Pump();
  ASSERT_TRUE(IsShown(E->DatePopup()));
  const TPoint At = Other->ClientToScreen({5, 5});
  THeadless::Click(At.X, At.Y);
  Pump();
  EXPECT_FALSE(IsShown(E->DatePopup()));
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(GetFocus(), Other->Handle());
  EXPECT_EQ(E->Picks, 0);
}

// The first press opens the calendar and counts one button click; the second press is what the
// comment below describes.
TEST_F(DateEditorTest, AClickOnTheButtonOfAnOpenCalendarClosesItThroughTheFocusOnly) {
  auto* E = OpenDate("5/3/2026");
  TRect Button;
  E->GetButtonRect(Button);
  const TPoint At = E->ClientToScreen({(Button.Left + Button.Right) / 2, (Button.Top + Button.Bottom) / 2});
  THeadless::Click(At.X, At.Y);
  Pump();
  ASSERT_TRUE(IsShown(E->DatePopup()));
  EXPECT_EQ(E->ButtonClicks, 1);
  THeadless::Click(At.X, At.Y);
  Pump();
  // The press took the focus from the calendar, which closed; the editor did not open it again.
  EXPECT_FALSE(IsShown(E->DatePopup()));
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(E->ButtonClicks, 1);
  EXPECT_EQ(GetFocus(), E->Handle());
  EXPECT_EQ(E->Picks, 0);
}

// One open and close happens before the counts are taken, so the popup and anything it allocates
// once are already in place. Each of the 1000 rounds then has to return GDI objects, top-level
// windows and heap to where they were, within 1024 bytes, and leave no arrow timer running.
TEST_F(DateEditorTest, OpenedAndClosedAThousandTimesLeavesNothingBehind) {
  auto* E = OpenDate("5/3/2026");
  THeadless::KeyPress(VK_F4);
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  Host->Log.clear();
  Host->Log.reserve(16);
  const int Objects = GdiObjectCount(), Windows = TopLevelWindows();
  const std::size_t Heap = LiveHeap();
  for (int I = 0; I < 1000; ++I) {
    E->DropDown();
    E->DatePopup()->ClosePopup();
    Pump();
    // Clearing the log keeps its reserved capacity, so the log itself does not grow the heap under
    // test.
    Host->Log.clear();  // the test's own records would grow
  }
  EXPECT_EQ(GdiObjectCount(), Objects);
  EXPECT_EQ(TopLevelWindows(), Windows);
  const auto Grown = std::ptrdiff_t(LiveHeap()) - std::ptrdiff_t(Heap);
  EXPECT_LE(Grown, 1024) << Grown << " bytes more";
  EXPECT_FALSE(E->DatePopup()->ArrowTimerRunning());
  EXPECT_FALSE(E->Dropped());
}

// A borderless host with pbSingle gives a flat calendar and a single-border host with pbFrame3D a
// 3D one; each look is saved as a picture, and so is the month list that a press on the header's
// month name opens.
TEST_F(DateEditorTest, PicturesOfTheDateEditorWithItsCalendar) {
  for (bool Flat : {true, false}) {
    Host->Border = Flat ? bsNone : bsSingle;
    auto* E = New<TTestDateEdit>(Host);
    E->SetContainer(Host);
    E->SetParent(Host);
    Host->Text = "5/3/2026";
    E->InitFromContainer();
    E->ShowInRect({20, 30, 140, 48});
    Pump();
    E->Border = Flat ? pbSingle : pbFrame3D;
    THeadless::KeyPress(VK_F4);
    Pump();
    TzvGridDatePopup* P = E->DatePopup();
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Flat(), Flat);
    const std::string Look = Flat ? "flat" : "3d";
    EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_date_" + Look + ".png")));
    const TPoint Name = P->ClientToScreen(
        {(P->Layout().MonthNameRect(P->ClientWidth()).Left + P->Layout().MonthNameRect(P->ClientWidth()).Right) / 2,
         P->Layout().HeaderHeight / 2});
    THeadless::MouseMove(Name.X, Name.Y);
    THeadless::MouseDown();
    Pump();
    EXPECT_NE(P->ListBox(), nullptr);
    EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_date_month_list_" + Look + ".png")));
    THeadless::MouseUp();
    THeadless::KeyPress(VK_ESCAPE);
    Pump();
    E->Free();
  }
}

}  // namespace
