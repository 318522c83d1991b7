#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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
