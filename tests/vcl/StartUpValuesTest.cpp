// Values another file computes while the program starts, before main.

#include <gtest/gtest.h>

#include "platform/vcl/Controls.h"

namespace {

// Priority 101 runs this initialiser before every initialiser of default priority in the program, the
// class library's included, wherever the linker or a unity batch happens to put the files.
struct TStartUpValues {
  HCURSOR IBeam = GetCursorHandle(crIBeam);
  HCURSOR HourGlass = GetCursorHandle(crHourGlass);
};
[[gnu::init_priority(101)]] const TStartUpValues StartUp;

TEST(StartUpValues, CursorsLoadedBeforeMainAreTheStandardShapes) {
  EXPECT_NE(StartUp.IBeam, nullptr);
  EXPECT_EQ(StartUp.IBeam, GetCursorHandle(crIBeam));
  EXPECT_EQ(StartUp.HourGlass, GetCursorHandle(crHourGlass));
}

}  // namespace
