// The date editor: a date as text, optionally under a mask made from the short date format, checked
// and normalised on validation, with the calendar popup.

#include "editors/zvEditorMask.h"
#include "editors/zvExEdtr.h"
#include "editors/zvGrDate.h"
#include "platform/base/DateTime.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Types.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace {

// Resource id of the message that ValidateEdit loads with LoadStr; InitializeDateTimeEditors
// registers its text.
constexpr int SInvalidDate = 38927;

// The runs of one letter in a date format: the letter and how many times it stands there.
template <class Fn>
void ForEachRun(const std::string& Format, Fn&& Run) {
  // Splits the format into runs of equal letters. For example, "dd/MM/yyyy" yields (d,2), (/,1),
  // (M,2), (/,1) and (y,4).
  for (std::size_t I = 0; I < Format.size();) {
    std::size_t J = I + 1;
    while (J < Format.size() && Format[J] == Format[I]) ++J;
    Run(Format[I], J - I);
    I = J;
  }
}

}  // namespace

void InitializeTimeConstants();

void InitializeDateTimeEditors() {
  InitializeTimeConstants();
  RegisterResourceString(SInvalidDate, "Invalid Date");
}

std::string BuildDateEditMask(const std::string& ShortDateFormat) {
  // Copies separator runs into the mask as they are. A d, M or y run of one or two letters becomes
  // "99"; longer runs become "9999" for y and "lll" for d or M. For example, "d/M/yyyy" gives
  // "!99/99/9999;1; ".
  std::string Mask = "!";
  ForEachRun(ShortDateFormat, [&](char C, std::size_t N) {
    const bool Field = C == 'd' || C == 'M' || C == 'y';
    if (!Field) {
      Mask.append(N, C);
    } else if (N <= 2) {
      Mask += "99";
    } else {
      Mask += C == 'y' ? "9999" : "lll";
    }
  });
  return Mask + ";1; ";
}

std::string BuildDateDisplayFormat(const std::string& ShortDateFormat) {
  std::string Format;
  ForEachRun(ShortDateFormat, [&](char C, std::size_t N) {
    // Single d and M are doubled so the text fills the two slots the mask gives them. For example,
    // "d/M/yyyy" becomes "dd/MM/yyyy".
    if ((C == 'd' || C == 'M') && N == 1)
      Format.append(2, C);
    else
      Format.append(N, C);
  });
  return Format;
}

TzvInplaceDateEdit::TzvInplaceDateEdit(TComponent* AOwner) : TzvInplaceDropDownEdit(AOwner) {
  SetHandleDropDownKeys(false);
}

TzvInplaceDateEdit::~TzvInplaceDateEdit() {
  if (FDatePopup) FDatePopup->Free();
}

void TzvInplaceDateEdit::GetEditMask(std::string& Mask) {
  TzvInplaceDropDownEdit::GetEditMask(Mask);
  if (GetUseEditMask()) Mask = BuildDateEditMask(FormatSettings().ShortDateFormat);
}

bool TzvInplaceDateEdit::IsEmptyMaskText() {
  if (!IsMasked()) return false;
  const TzvEditMask Mask(EditMask(), char32_t(FormatSettings().TimeSeparator),
                         char32_t(FormatSettings().DateSeparator));
  // Text equal to the mask's blank text counts as empty; unmasked text never does.
  return Text() == MaskCharsToText(Mask.BlankText());
}

void TzvInplaceDateEdit::GetEditValue(std::string& Value) {
  TzvInplaceDropDownEdit::GetEditValue(Value);
  if (IsEmptyMaskText()) Value.clear();
}

void TzvInplaceDateEdit::FormatDateText(TDateTime Date) {
  if (Date == NullDate) {
    if (IsMasked()) {
      const TzvEditMask Mask(EditMask(), char32_t(FormatSettings().TimeSeparator),
                             char32_t(FormatSettings().DateSeparator));
      SetText(MaskCharsToText(Mask.BlankText()));
    } else {
      SetText("");
    }
    return;
  }
  const std::string Format = BuildDateDisplayFormat(FormatSettings().ShortDateFormat);
  std::string S = FormatDateTime(Format, Date);
  // A time part is appended only without a mask, since the mask has no slots for it.
  if (!IsMasked() && ExtractTime(Date) != 0) {
    S += ' ';
    S += FormatDateTime("hh:nn:ss", Date);
  }
  SetText(S);
}

void TzvInplaceDateEdit::ValidateEdit() {
  TzvInplaceDropDownEdit::ValidateEdit();
  // The fallback is null or today, depending on GetDateOnError. It is used when parsing fails and
  // no error is raised.
  TDateTime Date = GetDateOnError() == deNull ? NullDate : ::Date();
  // Text the user has not changed is left as it stands.
  if (!GetModified()) return;
  const std::string Text = this->Text();
  bool Failed = false;
  if ((IsMasked() && IsEmptyMaskText()) || (!IsMasked() && Text.empty())) {
    Date = NullDate;
  } else {
    TDateTime Parsed = 0;
    if (TryParseDateText(Text, Parsed))
      Date = Parsed;
    else
      Failed = true;
  }
  // Continues when parsing failed or date validation is on. While the host is closing the editor,
  // the text is cleared instead.
  if (Failed || GetDateValidation()) {
    if (Closing()) {
      // The host is taking the value: an empty one instead of an error.
      Reset();
      SetText("");
      return;
    }
    // Starts as an error only when parsing failed with validation on. DoDateValidateInput may
    // change the date, the message and the error flag. Without an error the date, or the fallback,
    // is reformatted into the text.
    bool Error = Failed && GetDateValidation();
    std::string Message = LoadStr(SInvalidDate);
    DoDateValidateInput(Text, Date, Message, Error);
    if (Error) {
      if (!IsDesigning()) {
        EnterReEnterState();
        if (HandleAllocated() && IsWindowVisible(Handle())) ::SetFocus(Handle());
      }
      MessageBeep(0);
      throw Exception(Message);
    }
  }
  FormatDateText(Date);
}

void TzvInplaceDateEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (IsDropDownKey(Key, Shift)) {
    DropDown();
    Key = 0;
    return;
  }
  TzvInplaceDropDownEdit::KeyDown(Key, Shift);
}

void TzvInplaceDateEdit::DropDown() {
  if (Dropped() || GetReadOnly()) return;
  DoEditButtonClick();
  // The popup is created once, on the first drop-down, and freed in the destructor.
  if (!FDatePopup) FDatePopup = New<TzvGridDatePopup>(nullptr);
  FDatePopup->SetOwnerEdit(this);
  SetPopup(FDatePopup);
  FDatePopup->SetFlat(IsPopupFlat());
  FDatePopup->SetFont(Font());
  FDatePopup->SetShowTodayButton(HasTodayButton());
  FDatePopup->SetShowClearButton(HasClearButton());
  // The handler is cleared while the first date and selection are set, so no selection event
  // raised by them reaches ApplyPickedDate. It is restored afterwards.
  FDatePopup->OnDateSelected = nullptr;
  try {
    const TDateTime Date = TruncDate(TextToDateOrToday(GetUnmaskedText()));
    FDatePopup->SetFirstDate(Date);
    FDatePopup->StartSelection(Date);
  } catch (Exception&) {
    // Text that cannot be turned into a date throws, so the popup opens on today.
    FDatePopup->StartSelection(::Date());
  }
  FDatePopup->OnDateSelected = [this](TObject* Sender) { ApplyPickedDate(Sender); };
  FDatePopup->HandleNeeded();
  FDatePopup->UpdateSize();
  SetDropped(true);
  PlacePopup(FDatePopup);
}
