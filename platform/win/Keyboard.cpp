// The US keyboard layout: characters to keys and back, scan codes and key names.

#include <cstring>

#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

struct TPunct {
  char Plain;
  char Shifted;
  UINT Vk;
};
constexpr TPunct Punct[] = {
    {'-', '_', VK_OEM_MINUS}, {'=', '+', VK_OEM_PLUS},   {'[', '{', VK_OEM_4},     {']', '}', VK_OEM_6},
    {'\\', '|', VK_OEM_5},    {';', ':', VK_OEM_1},      {'\'', '"', VK_OEM_7},    {',', '<', VK_OEM_COMMA},
    {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},     {'`', '~', VK_OEM_3},
};
constexpr char ShiftedDigits[] = ")!@#$%^&*(";

struct TScan {
  UINT Vk;
  UINT Scan;
  bool Extended;
  const char* Name;
};
constexpr TScan Scans[] = {
    {VK_ESCAPE, 1, false, "Esc"},         {VK_BACK, 14, false, "Backspace"},   {VK_TAB, 15, false, "Tab"},
    {VK_RETURN, 28, false, "Enter"},      {VK_CONTROL, 29, false, "Ctrl"},     {VK_LCONTROL, 29, false, "Ctrl"},
    {VK_RCONTROL, 29, true, "Right Ctrl"}, {VK_SHIFT, 42, false, "Shift"},     {VK_LSHIFT, 42, false, "Shift"},
    {VK_RSHIFT, 54, false, "Right Shift"}, {VK_MENU, 56, false, "Alt"},        {VK_LMENU, 56, false, "Alt"},
    {VK_RMENU, 56, true, "Right Alt"},    {VK_SPACE, 57, false, "Space"},      {VK_CAPITAL, 58, false, "Caps Lock"},
    {VK_NUMLOCK, 69, true, "Num Lock"},   {VK_SCROLL, 70, false, "Scroll Lock"}, {VK_MULTIPLY, 55, false, "Num *"},
    {VK_SUBTRACT, 74, false, "Num -"},    {VK_ADD, 78, false, "Num +"},        {VK_DECIMAL, 83, false, "Num Del"},
    {VK_DIVIDE, 53, true, "Num /"},       {VK_HOME, 71, true, "Home"},         {VK_UP, 72, true, "Up"},
    {VK_PRIOR, 73, true, "Page Up"},      {VK_LEFT, 75, true, "Left"},         {VK_RIGHT, 77, true, "Right"},
    {VK_END, 79, true, "End"},            {VK_DOWN, 80, true, "Down"},         {VK_NEXT, 81, true, "Page Down"},
    {VK_INSERT, 82, true, "Insert"},      {VK_DELETE, 83, true, "Delete"},     {VK_NUMPAD7, 71, false, "Num 7"},
    {VK_NUMPAD8, 72, false, "Num 8"},     {VK_NUMPAD9, 73, false, "Num 9"},    {VK_NUMPAD4, 75, false, "Num 4"},
    {VK_NUMPAD5, 76, false, "Num 5"},     {VK_NUMPAD6, 77, false, "Num 6"},    {VK_NUMPAD1, 79, false, "Num 1"},
    {VK_NUMPAD2, 80, false, "Num 2"},     {VK_NUMPAD3, 81, false, "Num 3"},    {VK_NUMPAD0, 82, false, "Num 0"},
    {VK_LWIN, 91, true, "Left Windows"},  {VK_RWIN, 92, true, "Right Windows"}, {VK_APPS, 93, true, "Application"},
    {VK_PAUSE, 69, false, "Pause"},       {VK_SNAPSHOT, 55, true, "Prnt Scrn"}, {VK_F11, 87, false, "F11"},
    {VK_F12, 88, false, "F12"},
    {VK_OEM_MINUS, 12, false, "-"},       {VK_OEM_PLUS, 13, false, "="},       {VK_OEM_4, 26, false, "["},
    {VK_OEM_6, 27, false, "]"},           {VK_OEM_1, 39, false, ";"},          {VK_OEM_7, 40, false, "'"},
    {VK_OEM_3, 41, false, "`"},           {VK_OEM_5, 43, false, "\\"},         {VK_OEM_COMMA, 51, false, ","},
    {VK_OEM_PERIOD, 52, false, "."},      {VK_OEM_2, 53, false, "/"},
};
constexpr const char* LetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr UINT LetterRowStart[] = {16, 30, 44};

}  // namespace

std::optional<TKeyInfo> KeyForChar(UINT Ch) {
  if (Ch >= 'a' && Ch <= 'z') return TKeyInfo{Ch - 'a' + 'A', false};
  if (Ch >= 'A' && Ch <= 'Z') return TKeyInfo{Ch, true};
  if (Ch >= '0' && Ch <= '9') return TKeyInfo{Ch, false};
  for (int D = 0; D < 10; ++D)
    if (Ch == UINT(ShiftedDigits[D])) return TKeyInfo{UINT('0' + D), true};
  for (auto& P : Punct) {
    if (Ch == UINT(P.Plain)) return TKeyInfo{P.Vk, false};
    if (Ch == UINT(P.Shifted)) return TKeyInfo{P.Vk, true};
  }
  switch (Ch) {
    case ' ': return TKeyInfo{VK_SPACE, false};
    case '\r':
    case '\n': return TKeyInfo{VK_RETURN, false};
    case '\t': return TKeyInfo{VK_TAB, false};
    case '\b': return TKeyInfo{VK_BACK, false};
    case 27: return TKeyInfo{VK_ESCAPE, false};
    default: return std::nullopt;
  }
}

UINT CharForKey(UINT Vk, bool Shift, bool Ctrl, bool CapsLock) {
  if (Ctrl) {
    if (Vk >= 'A' && Vk <= 'Z') return Vk - 'A' + 1;
    switch (Vk) {
      case VK_OEM_4: return 27;
      case VK_OEM_5: return 28;
      case VK_OEM_6: return 29;
      case VK_RETURN: return 10;
      case VK_BACK: return 127;
      case VK_SPACE: return ' ';
      case VK_ESCAPE: return 27;
      default: return 0;
    }
  }
  if (Vk >= 'A' && Vk <= 'Z') return (Shift != CapsLock) ? Vk : Vk - 'A' + 'a';
  if (Vk >= '0' && Vk <= '9') return Shift ? UINT(ShiftedDigits[Vk - '0']) : Vk;
  for (auto& P : Punct)
    if (P.Vk == Vk) return UINT(Shift ? P.Shifted : P.Plain);
  if (Vk >= VK_NUMPAD0 && Vk <= VK_NUMPAD9) return '0' + (Vk - VK_NUMPAD0);
  switch (Vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_BACK: return 8;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: return 0;
  }
}

UINT ScanCodeOf(UINT Vk, bool* Extended) {
  *Extended = false;
  for (int R = 0; R < 3; ++R)
    if (const char* P = std::strchr(LetterRows[R], int(Vk)); P && Vk >= 'A' && Vk <= 'Z')
      return LetterRowStart[R] + UINT(P - LetterRows[R]);
  if (Vk >= '1' && Vk <= '9') return 2 + (Vk - '1');
  if (Vk == '0') return 11;
  if (Vk >= VK_F1 && Vk <= VK_F10) return 59 + (Vk - VK_F1);
  for (auto& S : Scans)
    if (S.Vk == Vk) {
      *Extended = S.Extended;
      return S.Scan;
    }
  return 0;
}

namespace {
UINT VkOfScan(UINT Scan, bool Extended) {
  for (int R = 0; R < 3; ++R) {
    UINT Len = UINT(std::strlen(LetterRows[R]));
    if (Scan >= LetterRowStart[R] && Scan < LetterRowStart[R] + Len) return UINT(LetterRows[R][Scan - LetterRowStart[R]]);
  }
  if (Scan >= 2 && Scan <= 10) return '1' + (Scan - 2);
  if (Scan == 11) return '0';
  if (Scan >= 59 && Scan <= 68) return VK_F1 + (Scan - 59);
  for (auto& S : Scans)
    if (S.Scan == Scan && S.Extended == Extended && S.Vk != VK_LCONTROL && S.Vk != VK_LSHIFT && S.Vk != VK_LMENU)
      return S.Vk;
  return 0;
}
}  // namespace

}  // namespace zv::win

using namespace zv::win;

SHORT VkKeyScan(char Ch) {
  UINT C = static_cast<unsigned char>(Ch);
  if (C >= 1 && C <= 26 && C != '\b' && C != '\t' && C != '\n' && C != '\r') return SHORT(('A' + C - 1) | 0x200);
  auto K = KeyForChar(C);
  if (!K) return -1;
  return SHORT(K->Vk | (K->Shift ? 0x100 : 0));
}

UINT MapVirtualKey(UINT Code, UINT MapType) {
  bool Extended = false;
  switch (MapType) {
    case MAPVK_VK_TO_VSC: return ScanCodeOf(Code, &Extended);
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: return VkOfScan(Code & 0xFF, false);
    case MAPVK_VK_TO_CHAR: {
      UINT Ch = CharForKey(Code, false, false, false);
      return (Ch >= 'a' && Ch <= 'z') ? Ch - 'a' + 'A' : Ch;
    }
    default: return 0;
  }
}

int ToAscii(UINT VirtKey, UINT, const BYTE* KeyState, WORD* Char, UINT) {
  if (!KeyState || !Char) return 0;
  const bool Alt = KeyState[VK_MENU] & 0x80;
  UINT Ch = CharForKey(VirtKey, KeyState[VK_SHIFT] & 0x80, (KeyState[VK_CONTROL] & 0x80) && !Alt,
                       KeyState[VK_CAPITAL] & 1);
  if (!Ch) return 0;
  *Char = WORD(Ch);
  return 1;
}

int GetKeyNameText(LONG LParam, LPSTR Buffer, int Size) {
  if (!Buffer || Size <= 0) return 0;
  const UINT Scan = (DWORD(LParam) >> 16) & 0xFF;
  const bool Extended = DWORD(LParam) & (1u << 24);
  std::string Name;
  UINT Vk = VkOfScan(Scan, Extended);
  if ((Vk >= 'A' && Vk <= 'Z') || (Vk >= '0' && Vk <= '9')) {
    Name = std::string(1, char(Vk));
  } else if (Vk >= VK_F1 && Vk <= VK_F24) {
    Name = std::string("F").append(std::to_string(Vk - VK_F1 + 1));
  } else {
    for (auto& S : Scans)
      if (S.Scan == Scan && S.Extended == Extended) {
        Name = S.Name;
        break;
      }
  }
  int N = std::min<int>(int(Name.size()), Size - 1);
  std::memcpy(Buffer, Name.data(), std::size_t(N));
  Buffer[N] = 0;
  return N;
}
