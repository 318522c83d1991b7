// Opening and closing the list of a drop-down editor many times keeps windows, GDI objects and the
// heap where they were.

#include "DropDownHost.h"
#include "support/LiveHeap.h"

namespace {

int TopLevelWindows() {
  int N = 0;
  EnumWindows([](HWND, LPARAM P) -> BOOL { ++*reinterpret_cast<int*>(P); return TRUE; }, LPARAM(&N));
  return N;
}

TEST_F(DropDownEditTest, AThousandDropDownsAndClosesLeaveNothingBehind) {
  auto* E = Open<TListDropDownEdit>();
  Host->Log.reserve(16);
  auto Cycle = [&](bool Accept) {
    THeadless::KeyPress(VK_F4);
    THeadless::KeyPress(VK_DOWN);
    THeadless::KeyPress(Accept ? VK_RETURN : VK_ESCAPE);
    Pump();
    // The test's own records would grow.
    Host->Log.clear();
    E->List->Seen.clear();
  };
  for (int I = 0; I < 10; ++I) Cycle(I % 2 == 0);
  const int Windows = TopLevelWindows(), Objects = GdiObjectCount();
  const std::size_t Heap = LiveHeap();
  for (int I = 0; I < 1000; ++I) Cycle(I % 2 == 0);
  EXPECT_EQ(E->DropDowns, 1010);
  EXPECT_EQ(E->Accepts, 505);
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(TopLevelWindows(), Windows);
  EXPECT_EQ(GdiObjectCount(), Objects);
  const auto Grown = std::ptrdiff_t(LiveHeap()) - std::ptrdiff_t(Heap);
  EXPECT_LE(Grown, 1024) << Grown << " bytes more";
}

TEST_F(DropDownEditTest, PopupWindowsDestroyedAndMadeAgainLeaveNothingBehind) {
  auto* E = Open<TFocusPopupEdit>();
  auto Cycle = [&] {
    E->DropDown();
    Pump();
    E->HideEditWindow();  // its WM_CLOSE destroys the popup window
    Pump();
    E->ShowInRect({20, 30, 160, 48});
    Pump();
    Host->Log.clear();
  };
  Host->Log.reserve(16);
  for (int I = 0; I < 5; ++I) Cycle();
  const int Windows = TopLevelWindows(), Objects = GdiObjectCount();
  const std::size_t Heap = LiveHeap();
  for (int I = 0; I < 200; ++I) Cycle();
  EXPECT_EQ(TopLevelWindows(), Windows);
  EXPECT_EQ(GdiObjectCount(), Objects);
  // One popup window is made per cycle; the window server uses the slot of the one destroyed before.
  const auto Grown = std::ptrdiff_t(LiveHeap()) - std::ptrdiff_t(Heap);
  EXPECT_LE(Grown, 1024) << Grown << " bytes more";
}

}  // namespace
