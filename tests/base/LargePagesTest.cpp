#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/LargePages.h"

using zv::detail::FreeLargePagesIn;

// With pages of 4 KB a large page is a free block of order 9; one of order 10 holds two.
TEST(LargePages, FreeLargePagesAreCountedFromTheSystemsReport) {
  struct TCase {
    const char* Report;
    std::size_t Free;
  } Cases[] = {
      {"Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
       "Node 0, zone    DMA32   1076    553    458    390    301    259    200    166    126    133    596 \n"
       "Node 0, zone   Normal 156519 125460 107812  69592  19669   3305   1623    654    192     31     54 \n",
       133 + 2 * 596 + 31 + 2 * 54},  // the DMA zone's blocks are not for programs
      {"Node 0, zone   Normal      5      4      3      2      1      0      0      0      7      0      0 \n", 0},
      {"Node 0, zone   Normal 1 2 3 4 5 6 7 8 9 10 11\nNode 1, zone   Normal 0 0 0 0 0 0 0 0 0 1 0", 10 + 2 * 11 + 1},
      // A line cut short or otherwise unreadable counts nothing; the others still count.
      {"Node 0, zone   Normal 1 2 3 4 5 6 7 8 9 1x 11\nNode 0, zone    DMA32 0 0 0 0 0 0 0 0 0 4 1\n", 4 + 2},
      {"Node 0, zone   Normal", 0},
      {"", 0},
      {"nonsense\n\n  \n", 0},
  };
  for (const TCase& C : Cases) EXPECT_EQ(FreeLargePagesIn(C.Report), C.Free) << C.Report;
}

// Blocks written through at once and blocks made as they are touched hold what is written, aligned
// to a large page, and leave the count of blocks in use as it was once freed.
TEST(LargePages, BlocksAreAlignedWritableAndCounted) {
  const std::size_t Before = zv::LargePagesInUse();
  for (bool Populate : {true, false}) {
    const std::size_t Bytes = zv::LargePageSize + 100;
    auto* Block = static_cast<std::uint8_t*>(zv::AllocateLargePages(Bytes, Populate));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Block) % zv::LargePageSize, 0u);
    EXPECT_EQ(zv::LargePagesInUse(), Before + 2 * zv::LargePageSize);
    std::memset(Block, 0xA5, Bytes);
    EXPECT_EQ(Block[Bytes - 1], 0xA5);
    zv::FreeLargePages(Block, Bytes);
    EXPECT_EQ(zv::LargePagesInUse(), Before);
  }
  // A vector that may grow past what it fills.
  std::vector<std::uint8_t, zv::TLargePageAllocator<std::uint8_t, false>> Arena;
  Arena.reserve(3 * zv::LargePageSize);
  Arena.assign(zv::LargePageSize, 7);
  EXPECT_EQ(zv::LargePagesInUse(), Before + 3 * zv::LargePageSize);
  Arena.clear();
  Arena.shrink_to_fit();
  EXPECT_EQ(zv::LargePagesInUse(), Before);
}

// A block that gets large pages is left to fault as it is written (a first write makes a whole large
// page); one of small pages asked to be populated is made at once.
TEST(LargePages, OnlyBlocksOfSmallPagesArePopulated) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "under AddressSanitizer the blocks come from the heap";
#else
  const auto FreeNow = [] {
    std::ifstream In("/proc/buddyinfo");
    return FreeLargePagesIn(std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()));
  };
  std::ifstream Setting("/sys/kernel/mm/transparent_hugepage/enabled");
  const std::string Enabled{std::istreambuf_iterator<char>(Setting), std::istreambuf_iterator<char>()};
  const bool Never = Enabled.empty() || Enabled.find("[never]") != std::string::npos;
  // The system's free pages change under the test: it judges only when they are clearly many or few.
  const std::size_t Before = FreeNow();
  const std::size_t Pages = 4;
  auto* Block = static_cast<std::uint8_t*>(zv::AllocateLargePages(Pages * zv::LargePageSize, true));
  const std::size_t After = FreeNow();
  std::vector<unsigned char> Resident(Pages * zv::LargePageSize / std::size_t(sysconf(_SC_PAGESIZE)));
  ASSERT_EQ(mincore(Block, Pages * zv::LargePageSize, Resident.data()), 0);
  std::size_t Made = 0;
  for (unsigned char R : Resident) Made += R & 1;
  zv::FreeLargePages(Block, Pages * zv::LargePageSize);
  if (!Never && std::min(Before, After) >= 64)
    EXPECT_EQ(Made, 0u) << "large pages were at hand";
  else if (Never || std::max(Before, After) < Pages + 16)
    EXPECT_EQ(Made, Resident.size()) << "no large pages were at hand";
  else
    GTEST_SKIP() << "too few large pages free to tell";
#endif
}
