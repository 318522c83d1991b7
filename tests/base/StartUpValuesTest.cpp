// Values another file computes while the program starts, before main.

#include <gtest/gtest.h>

#include "platform/base/DateTime.h"

namespace {

// Priority 101 runs this initialiser before every initialiser of default priority in the program, the
// platform library's included, wherever the linker or a unity batch happens to put the files.
struct TStartUpValues {
  TDateTime Date = EncodeDate(2026, 3, 10);
  TDateTime Later = IncMonth(EncodeDate(2026, 1, 31), 1);
};
[[gnu::init_priority(101)]] const TStartUpValues StartUp;

TEST(StartUpValues, DatesEncodedBeforeMainEqualTheSameDatesAfter) {
  EXPECT_EQ(StartUp.Date, EncodeDate(2026, 3, 10));
  EXPECT_EQ(StartUp.Later, EncodeDate(2026, 2, 28));
}

}  // namespace
