#pragma once
// The item store behind the tree-view control: items in slots addressed by handles that carry a
// generation (a stale handle is refused), sibling links, and the row bookkeeping that keeps expanding,
// collapsing, inserting and deleting linear in the items they touch.
//
// Rows: every item keeps ChildRows, the rows its children show when it is expanded; the rows its subtree
// shows when the item itself is shown follow from it (1 + ChildRows when expanded, else 1). A change
// climbs only through expanded ancestors. The row of an item and the item at a row are found by
// summing siblings' rows, walking from both ends of each sibling list at once, so they cost the
// smaller side, not the whole list.
//
// An item is kept small (a million of them is an ordinary tree): its level is found by walking its
// parents, and its own text lives beside it in pages by slot, so callback items carry none. The items
// themselves live in fixed pages allocated as the slots grow: an item never moves, growing never copies
// the items, and at most one page stands unused.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/LargePages.h"
#include "platform/vcl/native/TreeViewCtl.h"

namespace zv::detail {

class TTreeItems {
 public:
  using TIndex = std::uint32_t;
  // The hidden root; also "no item" in links (the root is never anybody's child or sibling).
  static constexpr TIndex Root = 0;

  enum class TChildren : std::uint8_t { Auto, No, Yes, Callback };

  struct TItem {
    LPARAM Param = 0;
    TIndex Parent = Root;
    TIndex FirstChild = Root;
    TIndex LastChild = Root;
    TIndex Next = Root;
    TIndex Prev = Root;
    std::uint32_t Generation = 0;
    std::uint32_t ChildRows = 0;
    int Image = 0;
    int SelectedImage = 0;
    std::uint16_t State = 0;  // the TVIS_ bits, overlay and state image included; higher bits are not kept
    TChildren Children = TChildren::Auto;
    bool TextCallback : 1 = false;
    bool Alive : 1 = false;
    bool Detached : 1 = false;  // the top of a subtree taken out by Detach
  };
  static_assert(sizeof(TItem) <= 48);
  static_assert(std::is_trivially_destructible_v<TItem>);  // pages are released without visiting items

  TTreeItems();

  HTREEITEM Handle(TIndex I) const noexcept;
  // The slot of a live item, Root for nullptr, unknown or stale handles (and for the special handles).
  TIndex Find(HTREEITEM H) const noexcept;
  // Starts fetching the memory of the item of H (Items: a TTreeItems) into the cache; any handle.
  static void Prefetch(const void* Items, HTREEITEM H) noexcept;
  TItem& operator[](TIndex I) noexcept { return FItems[I]; }
  const TItem& operator[](TIndex I) const noexcept { return FItems[I]; }
  // Live items, the root not counted.
  std::size_t Count() const noexcept { return FCount; }

  // Rows the subtree of a shown item takes.
  std::uint32_t Rows(TIndex I) const noexcept {
    const TItem& Item = FItems[I];
    return (Item.State & TVIS_EXPANDED) ? 1 + Item.ChildRows : 1;
  }
  // 0 for root items.
  std::uint32_t Level(TIndex I) const noexcept;

  // The item's own text; empty for callback items and items without text.
  const std::string& Text(TIndex I) const noexcept;
  // Replaces the own text and forgets its measured width.
  void SetText(TIndex I, std::string Text);
  // Measured width of the own text, -1 unknown. An empty text keeps no width.
  int TextWidth(TIndex I) const noexcept;
  void SetTextWidth(TIndex I, int Width) noexcept;
  // Forgets every measured width, own and callback texts alike (the font changed).
  void ResetTextWidths() noexcept;
  // Measured width of a callback item's text, kept with a key of the text and font it was measured for
  // (the answer to the callback may change unannounced); -1 unknown or measured for another key.
  int CallbackWidth(TIndex I, std::uint32_t Key) const noexcept;
  void SetCallbackWidth(TIndex I, std::uint32_t Key, int Width);
  void ForgetCallbackWidth(TIndex I) noexcept;

  // A new item under Parent after Prev (Root: first). Prev must be a child of Parent.
  TIndex Insert(TIndex Parent, TIndex Prev);
  // Takes the subtree of I out of the tree and returns its handles children first (post-order). The
  // items keep answering (parent link included) until Free, which makes their handles stale.
  std::vector<HTREEITEM> Detach(TIndex I);
  // Frees an item of a detached subtree (whatever children it still has first); its handle goes stale.
  void Free(TIndex I);
  // Frees every item at once.
  void Clear();

  bool Expanded(TIndex I) const noexcept { return I == Root || (FItems[I].State & TVIS_EXPANDED); }
  // Sets or clears TVIS_EXPANDED and adjusts rows.
  void SetExpanded(TIndex I, bool Expand);
  // Whether the item shows in the expanded order (in the tree, every ancestor expanded).
  bool Visible(TIndex I) const noexcept;
  bool IsAncestor(TIndex Ancestor, TIndex I) const noexcept;

  // Rows of the whole expanded order.
  std::uint32_t TotalRows() const noexcept { return FItems[Root].ChildRows; }
  TIndex FirstRoot() const noexcept { return FItems[Root].FirstChild; }
  TIndex NextVisible(TIndex I) const noexcept;
  TIndex PrevVisible(TIndex I) const noexcept;
  TIndex LastVisible() const noexcept;
  // Next item in pre-order (Root after the last), descending into collapsed items too.
  TIndex NextInOrder(TIndex I) const noexcept;
  // Row of a visible item (0-based).
  std::uint32_t RowOf(TIndex I) const noexcept;
  // The item at a row, Root past the end.
  TIndex ItemAtRow(std::uint32_t Row) const noexcept;
  // Negative when A comes before B in pre-order, 0 when equal, positive after.
  int CompareOrder(TIndex A, TIndex B) const noexcept;

  // Reorders the children of Parent (and their descendants' children with Recurse) by a strict weak
  // order; equal items keep their order.
  void SortChildren(TIndex Parent, bool Recurse, const std::function<bool(TIndex, TIndex)>& Less);

 private:
  // Every slot ever handed out (live, free and the root), in pages of PageSize items; slot I is item
  // I & PageMask of page I >> PageBits. A page's items are built as their slots are handed out, so a
  // small tree writes only the items it uses.
  class TItemPages {
   public:
    TItemPages() = default;
    ~TItemPages() { Clear(); }
    TItemPages(const TItemPages&) = delete;
    TItemPages& operator=(const TItemPages&) = delete;

    static constexpr unsigned PageBits = 12;
    static constexpr TIndex PageSize = TIndex(1) << PageBits;
    static constexpr TIndex PageMask = PageSize - 1;

    TItem& operator[](TIndex I) noexcept { return FPages[I >> PageBits][I & PageMask]; }
    const TItem& operator[](TIndex I) const noexcept { return FPages[I >> PageBits][I & PageMask]; }
    std::size_t Size() const noexcept { return FSize; }
    // A new slot at the end, a default item.
    TIndex Add();
    // Releases every page.
    void Clear() noexcept;

   private:
    static constexpr std::size_t PageBytes = sizeof(TItem) * PageSize;
    // The first page comes from the heap; a tree that grows past it takes its further pages from
    // 2 MB blocks outside the heap (large pages where the system gives them).
    static constexpr std::size_t PagesPerBlock = LargePageSize / PageBytes;
    static_assert(PagesPerBlock >= 1);
    TItem* NewPage();

    std::vector<TItem*> FPages;
    std::vector<void*> FBlocks;
    TIndex FSize = 0;
  };

  // Own texts by slot, a page allocated while one of its slots has a non-empty text.
  static constexpr unsigned TextPageBits = 8;
  static constexpr TIndex TextPageSize = TIndex(1) << TextPageBits;
  struct TOwnText {
    std::string Text;
    int Width = -1;
  };
  struct TTextPage {
    std::array<TOwnText, TextPageSize> Entries;
    std::uint32_t Used = 0;  // entries with text
  };
  // The entry of slot I when its page exists (pages are owned, so a const store still hands it out).
  TOwnText* OwnText(TIndex I) const noexcept;

  // Callback texts' widths by slot, a page allocated when one of its items is first measured: only
  // items that were shown get one.
  struct TCallbackWidth {
    std::uint32_t Key = 0;
    int Width = -1;
  };
  using TWidthPage = std::array<TCallbackWidth, TextPageSize>;

  void Reset();
  void AddRows(TIndex I, std::int64_t Delta) noexcept;
  void Unlink(TIndex I) noexcept;

  TItemPages FItems;
  std::vector<TIndex> FFree;
  std::vector<std::unique_ptr<TTextPage>> FTextPages;
  std::vector<std::unique_ptr<TWidthPage>> FWidthPages;
  std::size_t FCount = 0;
};

}  // namespace zv::detail
