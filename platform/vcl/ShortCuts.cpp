#include "platform/vcl/ShortCuts.h"

#include "platform/base/SysUtils.h"
#include "platform/win/Keys.h"

namespace {

constexpr const char* ShiftCap = "Shift+";
constexpr const char* CtrlCap = "Ctrl+";
constexpr const char* AltCap = "Alt+";

// Names of the keys in the ranges the menus show; others have none.
std::string KeyName(unsigned Key) {
  static constexpr const char* Editing[] = {"BkSp", "Tab"};
  static constexpr const char* Moving[] = {"Space", "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right", "Down"};
  static constexpr const char* Inserting[] = {"Ins", "Del"};
  if (Key == VK_BACK || Key == VK_TAB) return Editing[Key - VK_BACK];
  if (Key == VK_RETURN) return "Enter";
  if (Key == VK_ESCAPE) return "Esc";
  if (Key >= VK_SPACE && Key <= VK_DOWN) return Moving[Key - VK_SPACE];
  if (Key == VK_INSERT || Key == VK_DELETE) return Inserting[Key - VK_INSERT];
  if (Key >= '0' && Key <= '9') return std::string(1, char(Key));
  if (Key >= 'A' && Key <= 'Z') return std::string(1, char(Key));
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return std::string(1, char('0' + Key - VK_NUMPAD0));
  if (Key >= VK_F1 && Key <= VK_F24) return std::string(1, 'F') += std::to_string(Key - VK_F1 + 1);
  return {};
}

// Removes Front from the start of Text when it is there (ignoring case).
bool TakeFront(std::string_view& Text, std::string_view Front) {
  if (Text.size() < Front.size() || !SameText(Text.substr(0, Front.size()), Front)) return false;
  Text.remove_prefix(Front.size());
  return true;
}

}  // namespace

TShortCut ShortCut(std::uint16_t Key, TShiftState Shift) {
  if (Key > 0xFF) return 0;
  TShortCut Result = Key;
  if (Shift.Contains(ssShift)) Result |= scShift;
  if (Shift.Contains(ssCtrl)) Result |= scCtrl;
  if (Shift.Contains(ssAlt)) Result |= scAlt;
  return Result;
}

void ShortCutToKey(TShortCut ShortCut, std::uint16_t& Key, TShiftState& Shift) {
  Key = ShortCut & ~(scShift | scCtrl | scAlt);
  Shift = {};
  if (ShortCut & scShift) Shift.Include(ssShift);
  if (ShortCut & scCtrl) Shift.Include(ssCtrl);
  if (ShortCut & scAlt) Shift.Include(ssAlt);
}

std::string ShortCutToText(TShortCut ShortCut) {
  std::string Name = KeyName(ShortCut & 0xFF);
  if (Name.empty()) return {};
  std::string Result;
  if (ShortCut & scShift) Result += ShiftCap;
  if (ShortCut & scCtrl) Result += CtrlCap;
  if (ShortCut & scAlt) Result += AltCap;
  return Result + Name;
}

TShortCut TextToShortCut(std::string_view Text) {
  TShortCut Shift = 0;
  for (;;) {
    if (TakeFront(Text, ShiftCap))
      Shift |= scShift;
    else if (TakeFront(Text, "^") || TakeFront(Text, CtrlCap))
      Shift |= scCtrl;
    else if (TakeFront(Text, AltCap))
      Shift |= scAlt;
    else
      break;
  }
  if (Text.empty()) return 0;
  // The first key whose name matches, so "0" is the digit key rather than the keypad's.
  for (unsigned Key = VK_BACK; Key <= 0xFF; ++Key)
    if (SameText(Text, KeyName(Key))) return TShortCut(Key | Shift);
  return 0;
}
