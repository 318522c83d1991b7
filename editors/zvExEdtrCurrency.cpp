// The currency editor: a number typed through a character filter, with a limit on decimal places, a range
// applied when editing ends, and pastes that must leave a number.

#include <algorithm>

#include "editors/zvExEdtr.h"
#include "platform/base/Format.h"
#include "platform/base/SysUtils.h"
#include "platform/win/Windows.h"

namespace {

bool IsNumber(const std::string& Text) {
  double Value = 0;
  return TryStrToFloat(Text, Value);
}

}  // namespace

bool TzvInplaceCurrencyEdit::IsValidChar(char32_t Key) {
  const char Separator = FormatSettings().DecimalSeparator;
  const bool Allowed = Key == U'+' || Key == U'-' || (Key >= U'0' && Key <= U'9') || Key == U'E' || Key == U'e' ||
                       Key == char32_t(static_cast<unsigned char>(Separator));
  if (!Allowed) return false;
  // The text as it would read with the selection replaced by the key.
  const std::string Present = Text();
  const std::size_t Start = std::size_t(std::max(0, GetSelStart()));
  const std::size_t Length = std::size_t(std::max(0, GetSelLength()));
  const std::string Result = Utf8Copy(Present, 1, Start) + char(Key) + Utf8Copy(Present, Start + Length + 1, Present.size());
  // A minus sign starts a number that does not convert yet.
  if (Result == "-") return true;
  if (const std::size_t At = Result.find(Separator); At != std::string::npos) {
    int Decimals = 0;
    for (std::size_t I = At + 1; I < Result.size() && Result[I] != 'E' && Result[I] != 'e'; ++I)
      Decimals += Result[I] >= '0' && Result[I] <= '9';
    if (Decimals > GetDecimalPlaces()) return false;
  }
  return IsNumber(Result);
}

void TzvInplaceCurrencyEdit::ValidateEdit() {
  double Converted = 0;
  long double Value = TryStrToFloat(Text(), Converted) ? Converted : GetMinValue();
  const long double Min = GetMinValue(), Max = GetMaxValue();
  if (Min != Max) {
    if (Value < Min)
      Value = Min;
    else if (Value > Max)
      Value = Max;
  }
  SetText(FloatToStrF(double(Value), ffGeneral, 15, 0));
}

void TzvInplaceCurrencyEdit::KeyPress(char32_t& Key) {
  if (Key == U',' || Key == U'.') Key = char32_t(static_cast<unsigned char>(FormatSettings().DecimalSeparator));
  if (Key >= 32 && !IsValidChar(Key)) {
    Key = 0;
    MessageBeep(0);
    return;
  }
  TzvInplaceTextEdit::KeyPress(Key);
}

void TzvInplaceCurrencyEdit::WndProc(TMessage& M) {
  if (M.Msg == WM_PASTE) {
    if (GetReadOnly()) return;
    // A paste that leaves no number is undone.
    const std::string Kept = Text();
    TzvInplaceTextEdit::WndProc(M);
    if (!IsNumber(Text())) {
      SetText(Kept);
      SelectAll();
    }
    return;
  }
  TzvInplaceTextEdit::WndProc(M);
}
