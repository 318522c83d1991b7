#pragma once
// Where a grid's nodes and their cell records live. A million rows made one small heap block at a time
// grow the heap through hundreds of megabytes of fresh pages; here they are cut from 2 MB slabs (large
// pages when the system has them) that belong to the grid and stay with it across a reload, so the next
// load writes into memory already touched.
//
// Blocks are slots of whole 8-byte steps up to MaxSlot, bumped off the slabs in order (those asked for
// apart off slabs of their own, taken from the same sequence); a freed slot waits on the free list of its
// size. When the last slot goes the slabs are kept and handed out again from the
// first; ReleaseUnused, called as a load ends, gives back the slabs that load did not reach. Larger blocks
// take the heap. Every slab starts with a header naming its pool, so a block finds its pool from its own
// address: a node freed after its grid let go of the pool (the tree list base frees its nodes after the
// grid's own members are gone) still finds it, and the pool frees itself with its last slot.
//
// While a fill runs (TFillAhead), a worker thread makes the pages of the next few slabs ahead of the bump,
// on another core: zeroing a million rows' fresh memory was a third of their load. The worker touches no
// pool state and writes no byte of a slab; it only asks the system for the pages of slabs the pool keeps
// mapped until the worker is gone. Everything else is used on the user-interface thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TzvDBGridNodePool {
 public:
  static constexpr std::size_t Step = 8;
  static constexpr std::size_t MaxSlot = 4096;

  TzvDBGridNodePool();
  TzvDBGridNodePool(const TzvDBGridNodePool&) = delete;
  TzvDBGridNodePool& operator=(const TzvDBGridNodePool&) = delete;

  // Size bytes aligned to Step; raises std::bad_alloc. A block of up to MaxSlot bytes lies in a slab.
  // Apart: once the pool has taken a second slab, bumped off slabs of their own, so that blocks
  // of one kind lie together (a sort by text reads a million texts, which would otherwise lie one per node).
  void* Allocate(std::size_t Size, bool Apart = false);
  // Frees a block of Allocate with the same Size, whichever pool it came from.
  static void Release(void* Block, std::size_t Size) noexcept;
  // The pool of a block of up to MaxSlot bytes that Allocate gave.
  static TzvDBGridNodePool* Of(const void* Block) noexcept;

  // Gives back the slabs past those the slots handed out since the pool was last empty have reached;
  // during a fill, nothing (the outermost fill's end does).
  void ReleaseUnused() noexcept;

  // Made for a fill of many slots: while it lives, the slabs just ahead of the bump are made by a worker.
  // Fills may nest; the worker stops with the outermost.
  class TFillAhead {
   public:
    explicit TFillAhead(TzvDBGridNodePool& Pool) noexcept : FPool(Pool) { ++FPool.FFillDepth; }
    ~TFillAhead() { FPool.EndFill(); }
    TFillAhead(const TFillAhead&) = delete;
    TFillAhead& operator=(const TFillAhead&) = delete;

   private:
    TzvDBGridNodePool& FPool;
  };
  // Slabs made ahead of a fill at most: the worker's queue, past the bump.
  static constexpr std::size_t AheadSlabs = 4;
  // The fill expects to hand out about Bytes more: slabs are made ahead for those only, so that a fill
  // ends without slabs made for nothing. None are before the first call of a fill.
  void ExpectMore(std::size_t Bytes) noexcept { FExpected = Bytes; }
  // The owner lets go: the pool frees itself now if empty, else with its last slot. Not used after.
  void Detach() noexcept;

  std::size_t SlabCount() const noexcept { return FSlabs.size(); }
  // Slots handed out and not freed, and their bytes.
  std::size_t LiveCount() const noexcept { return FLive; }
  std::size_t LiveBytes() const noexcept { return FLiveBytes; }

 private:
  struct TFree {
    TFree* Next;
  };
  struct alignas(64) THeader {
    TzvDBGridNodePool* Pool;
  };
  static constexpr std::size_t Classes = MaxSlot / Step;

  class TWorker;

  ~TzvDBGridNodePool();
  void Put(void* Block, std::size_t Size) noexcept;
  struct TRun {
    std::uint8_t* Cursor = nullptr;
    std::size_t Left = 0;
  };
  void NextSlab(TRun& Run);
  // A new slab at the end of the list, its pages made now unless the worker is to make them.
  void AddSlab(bool Populate);
  void KeepAhead();
  void EndFill() noexcept;
  void Empty() noexcept;

  std::vector<void*> FSlabs;
  std::size_t FBumped = 0;  // slabs [0, FBumped) hold the slots handed out since the pool was last empty
  std::array<TRun, 2> FRuns{};  // where blocks are bumped off: the others and those apart
  std::size_t FLive = 0;
  std::size_t FLiveBytes = 0;
  bool FDetached = false;
  int FFillDepth = 0;
  std::size_t FExpected = 0;
  std::unique_ptr<TWorker> FWorker;  // while a fill has asked for slabs
  std::array<TFree*, Classes> FFree{};
};
