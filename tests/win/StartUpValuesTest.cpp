// Server state another file makes while the program starts, before main: it must still be there after.

#include <gtest/gtest.h>

#include "platform/win/Windows.h"

namespace {

// Priority 101 runs this initialiser before every initialiser of default priority in the program, the
// window server's included, wherever the linker or a unity batch happens to put the files.
struct TStartUpValues {
  HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE, 16);
  HANDLE Event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  int WheelLines = 0;
  TStartUpValues() { SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &WheelLines, 0); }
};
[[gnu::init_priority(101)]] TStartUpValues StartUp;

TEST(StartUpValues, MemoryEventsAndParametersMadeBeforeMainSurvive) {
  EXPECT_EQ(StartUp.WheelLines, 3);
  EXPECT_EQ(GlobalSize(StartUp.Memory), 16u);
  EXPECT_EQ(GlobalFree(StartUp.Memory), nullptr);
  EXPECT_TRUE(SetEvent(StartUp.Event));
  EXPECT_EQ(WaitForSingleObject(StartUp.Event, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(StartUp.Event));
}

}  // namespace
