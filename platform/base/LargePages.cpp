#include "platform/base/LargePages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace zv {

namespace {

std::atomic<std::size_t> LargePageBytesInUse{0};

std::size_t RoundedToLargePages(std::size_t Bytes) {
  if (Bytes > std::numeric_limits<std::size_t>::max() - 2 * LargePageSize) throw std::bad_alloc();
  return Bytes == 0 ? LargePageSize : (Bytes + LargePageSize - 1) / LargePageSize * LargePageSize;
}

// The order of a large page among the system's free blocks (9 with pages of 4 KB).
int LargePageOrder() {
  static const int Order = [] {
    const long Page = sysconf(_SC_PAGESIZE);
    int O = 0;
    while (Page > 0 && (std::size_t(Page) << O) < LargePageSize) ++O;
    return O;
  }();
  return Order;
}

std::string_view NextWord(std::string_view& Line) {
  const std::size_t Start = Line.find_first_not_of(" \t");
  if (Start == std::string_view::npos) {
    Line = {};
    return {};
  }
  Line.remove_prefix(Start);
  const std::size_t End = std::min(Line.find_first_of(" \t"), Line.size());
  std::string_view Word = Line.substr(0, End);
  Line.remove_prefix(End);
  return Word;
}

}  // namespace

namespace detail {

std::size_t FreeLargePagesIn(std::string_view BuddyInfo) {
  const int Order = LargePageOrder();
  std::size_t Free = 0;
  while (!BuddyInfo.empty()) {
    const std::size_t End = std::min(BuddyInfo.find('\n'), BuddyInfo.size());
    std::string_view Line = BuddyInfo.substr(0, End);
    BuddyInfo.remove_prefix(std::min(End + 1, BuddyInfo.size()));
    // "Node 0, zone   Normal  <free blocks of order 0> <of order 1> ..."
    std::string_view Word;
    do Word = NextWord(Line);
    while (!Word.empty() && Word != "zone");
    // The DMA zone is kept for devices; large pages never come from it.
    if (Word.empty() || (Word = NextWord(Line)).empty() || Word == "DMA") continue;
    std::size_t InLine = 0;
    int At = 0;
    bool Read = true;
    for (Word = NextWord(Line); !Word.empty(); Word = NextWord(Line), ++At) {
      std::size_t Count = 0;
      const auto [Past, Error] = std::from_chars(Word.data(), Word.data() + Word.size(), Count);
      if (Error != std::errc() || Past != Word.data() + Word.size() || At - Order >= 32) {
        Read = false;
        break;
      }
      if (At >= Order) InLine += Count << (At - Order);
    }
    if (Read) Free += InLine;
  }
  return Free;
}

}  // namespace detail

#if defined(__SANITIZE_ADDRESS__)

// From the heap under the address sanitizer, so that the leak checker sees the pointers inside.
void* AllocateLargePages(std::size_t Bytes, bool) {
  const std::size_t Size = RoundedToLargePages(Bytes);
  void* Block = std::aligned_alloc(LargePageSize, Size);
  if (!Block) throw std::bad_alloc();
  LargePageBytesInUse += Size;
  return Block;
}

void FreeLargePages(void* Block, std::size_t Bytes) noexcept {
  if (!Block) return;
  LargePageBytesInUse -= RoundedToLargePages(Bytes);
  std::free(Block);
}

#else

namespace {

// Whether the system has Size bytes of large pages free now, with some left over for others. Where
// large pages are handed out on request only, an advised fault without a free one compacts memory
// first: a million-node tree then loaded 2.6 times slower than with ordinary pages. With them free, a
// large page costs one fault where ordinary pages cost one each for 2 MB, and on a virtual machine
// every first touch of an ordinary page traps into the host as well (a million-node tree spent a third
// of its start-up there).
bool LargePagesAtHand(std::size_t Size) {
  constexpr std::size_t Reserve = 16;
  const int File = open("/proc/buddyinfo", O_RDONLY | O_CLOEXEC);
  if (File < 0) return false;
  char Text[4096];
  std::size_t Got = 0;
  for (ssize_t N; Got < sizeof Text && (N = read(File, Text + Got, sizeof Text - Got)) > 0;) Got += std::size_t(N);
  close(File);
  // A report longer than the buffer (many nodes) is read in part: its first lines are counted.
  return detail::FreeLargePagesIn({Text, Got}) >= Size / LargePageSize + Reserve;
}

}  // namespace

void* AllocateLargePages(std::size_t Bytes, bool Populate) {
  const std::size_t Size = RoundedToLargePages(Bytes);
  // A mapping one large page longer, trimmed to the aligned part.
  void* Raw = mmap(nullptr, Size + LargePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Raw == MAP_FAILED) throw std::bad_alloc();
  const auto Start = reinterpret_cast<std::uintptr_t>(Raw);
  const std::uintptr_t Aligned = (Start + LargePageSize - 1) / LargePageSize * LargePageSize;
  if (Aligned > Start) munmap(Raw, Aligned - Start);
  if (const std::uintptr_t Tail = Start + Size + LargePageSize - (Aligned + Size); Tail > 0)
    munmap(reinterpret_cast<void*>(Aligned + Size), Tail);
  void* Block = reinterpret_cast<void*>(Aligned);
  if (LargePagesAtHand(Size)) madvise(Block, Size, MADV_HUGEPAGE);
  // One call makes every page of a block about to be written through, where faulting them in one by one
  // costs a trap per page. Kernels without the call leave them to fault as before.
  if (Populate) PopulateLargePages(Block, Size);
  LargePageBytesInUse += Size;
  return Block;
}

void FreeLargePages(void* Block, std::size_t Bytes) noexcept {
  if (!Block) return;
  LargePageBytesInUse -= RoundedToLargePages(Bytes);
  munmap(Block, RoundedToLargePages(Bytes));
}

#endif

// Under the address sanitizer too: the block is a heap block then, and its pages are made just the same.
void PopulateLargePages(void* Block, std::size_t Bytes) noexcept {
  if (Block) madvise(Block, RoundedToLargePages(Bytes), MADV_POPULATE_WRITE);
}

std::size_t LargePagesInUse() noexcept { return LargePageBytesInUse; }

}  // namespace zv
