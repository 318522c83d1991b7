// Shortcut codes and their texts.

#include <gtest/gtest.h>

#include "platform/vcl/ShortCuts.h"

namespace {

struct TextCase {
  TShortCut Code;
  const char* Text;
};

// Codes whose text reads back to the same code.
const TextCase RoundTrips[] = {
    {0x4000 | 'S', "Ctrl+S"},     {0x2000 | 0x2E, "Shift+Del"}, {0x8000 | 0x73, "Alt+F4"},
    {0x71, "F2"},                 {32856, "Alt+X"},             {16397, "Ctrl+Enter"},
    {0x08, "BkSp"},               {0x09, "Tab"},                {0x1B, "Esc"},
    {0x20, "Space"},              {0x21, "PgUp"},               {0x22, "PgDn"},
    {0x23, "End"},                {0x24, "Home"},               {0x25, "Left"},
    {0x26, "Up"},                 {0x27, "Right"},              {0x28, "Down"},
    {0x2D, "Ins"},                {0x7B, "F12"},                {'7', "7"},
    {0x6000 | 'A', "Shift+Ctrl+A"}, {0xE000 | 0x70, "Shift+Ctrl+Alt+F1"},
};

TEST(ShortCutText, RoundTripsThroughTheKeyTable) {
  for (const auto& C : RoundTrips) {
    EXPECT_EQ(ShortCutToText(C.Code), C.Text) << C.Code;
    EXPECT_EQ(TextToShortCut(C.Text), C.Code) << C.Text;
  }
}

TEST(ShortCutText, KeypadDigitsShowAsDigitsButReadAsDigitKeys) {
  EXPECT_EQ(ShortCutToText(0x4000 | 0x65), "Ctrl+5");  // VK_NUMPAD5
  EXPECT_EQ(TextToShortCut("Ctrl+5"), 0x4000 | '5');
}

TEST(ShortCutText, ReadingIgnoresCaseAndOrderAndAcceptsCaret) {
  const TextCase Cases[] = {
      {0x4000 | 'S', "ctrl+s"},        {0x4000 | 'S', "^S"},     {0x6000 | 'S', "Ctrl+Shift+S"},
      {0xC000 | 0x2E, "alt+CTRL+del"}, {0x0D, "enter"},
  };
  for (const auto& C : Cases) EXPECT_EQ(TextToShortCut(C.Text), C.Code) << C.Text;
}

TEST(ShortCutText, UnknownKeysGiveNothing) {
  EXPECT_EQ(ShortCutToText(0), "");
  EXPECT_EQ(ShortCutToText(0x4000 | 0xBA), "");  // no name for an OEM key
  for (const char* Text : {"", "Ctrl+", "Ctrl+Foo", "F25", "Shift", "Ctrl+SS"}) EXPECT_EQ(TextToShortCut(Text), 0) << Text;
}

TEST(ShortCutKeys, SplitAndJoin) {
  EXPECT_EQ(ShortCut('X', {ssAlt}), 32856);
  EXPECT_EQ(ShortCut(0x0D, {ssCtrl}), 16397);
  EXPECT_EQ(ShortCut('A', {ssShift, ssCtrl, ssAlt, ssLeft}), 0xE000 | 'A');
  EXPECT_EQ(ShortCut(0x100, {ssCtrl}), 0);

  std::uint16_t Key = 0;
  TShiftState Shift;
  ShortCutToKey(0xA000 | 0x2E, Key, Shift);
  EXPECT_EQ(Key, 0x2E);
  EXPECT_EQ(Shift, (TShiftState{ssShift, ssAlt}));
}

}  // namespace
