#include <gtest/gtest.h>

#include "platform/base/StringTable.h"

TEST(StringTable, TextsById) {
  static const TResourceStringEntry Texts[] = {{64001, "Delete record?"}, {64002, "Cancel"}};
  RegisterResourceStrings(Texts);
  RegisterResourceString(64003, "Caf\xC3\xA9");
  EXPECT_EQ(LoadStr(64001), "Delete record?");
  EXPECT_EQ(LoadStr(64003), "Caf\xC3\xA9");
  EXPECT_EQ(LoadStr(64999), "");
  RegisterResourceString(64002, "Abort");
  EXPECT_EQ(LoadStr(64002), "Abort");
}
