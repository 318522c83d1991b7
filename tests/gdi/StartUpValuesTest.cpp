// Pictures another file draws while the program starts, before main.

#include <vector>

#include "GdiFixture.h"

namespace {

std::vector<std::string> FrameControl(UINT Type, UINT State) {
  TMemoryDC Dc(16, 16, RGB(0, 128, 128));
  TRect R{0, 0, 16, 16};
  DrawFrameControl(Dc, &R, Type, State);
  std::vector<std::string> Rows;
  for (int Y = 0; Y < 16; ++Y) Rows.push_back(Dc.Row(Y, 0));
  return Rows;
}

// Priority 101 runs this initialiser before every initialiser of default priority in the program, the
// drawing library's included, wherever the linker or a unity batch happens to put the files.
struct TStartUpValues {
  std::vector<std::string> Check = FrameControl(DFC_MENU, DFCS_MENUCHECK);
  std::vector<std::string> Close = FrameControl(DFC_CAPTION, DFCS_CAPTIONCLOSE);
};
[[gnu::init_priority(101)]] const TStartUpValues StartUp;

TEST(StartUpValues, FrameControlsDrawnBeforeMainMatchTheSameAfter) {
  EXPECT_EQ(StartUp.Check, FrameControl(DFC_MENU, DFCS_MENUCHECK));
  EXPECT_EQ(StartUp.Close, FrameControl(DFC_CAPTION, DFCS_CAPTIONCLOSE));
}

}  // namespace
