#pragma once
// The item store behind the tree-view control: items in slots addressed by handles that carry a
// generation (a stale handle is refused), sibling links, and the row bookkeeping that keeps expanding,
// collapsing, inserting and deleting linear in the items they touch.
//
// Rows: every item keeps ChildRows, the rows its children show when it is expanded, and Rows, the rows
// its subtree shows when the item itself is shown (1 + ChildRows when expanded, else 1). A change
// climbs only through expanded ancestors. The row of an item and the item at a row are found by
// summing siblings' Rows, walking from both ends of each sibling list at once, so they cost the
// smaller side, not the whole list.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/native/TreeViewCtl.h"

namespace zv::detail {

class TTreeItems {
 public:
  using TIndex = std::uint32_t;
  // The hidden root; also "no item" in links (the root is never anybody's child or sibling).
  static constexpr TIndex Root = 0;

  enum class TChildren : std::int8_t { Auto, No, Yes, Callback };

  struct TItem {
    std::string Text;
    LPARAM Param = 0;
    TIndex Parent = Root;
    TIndex FirstChild = Root;
    TIndex LastChild = Root;
    TIndex Next = Root;
    TIndex Prev = Root;
    std::uint32_t Generation = 0;
    std::uint32_t Rows = 1;
    std::uint32_t ChildRows = 0;
    std::uint32_t Level = 0;  // 0 for root items
    int Image = 0;
    int SelectedImage = 0;
    UINT State = 0;
    int TextWidth = -1;  // measured label text width, -1 unknown
    TChildren Children = TChildren::Auto;
    bool TextCallback = false;
    bool Alive = false;
    bool Detached = false;  // the top of a subtree taken out by Detach
  };

  TTreeItems();

  HTREEITEM Handle(TIndex I) const noexcept;
  // The slot of a live item, Root for nullptr, unknown or stale handles (and for the special handles).
  TIndex Find(HTREEITEM H) const noexcept;
  TItem& operator[](TIndex I) noexcept { return FItems[I]; }
  const TItem& operator[](TIndex I) const noexcept { return FItems[I]; }
  // Live items, the root not counted.
  std::size_t Count() const noexcept { return FCount; }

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
  void AddRows(TIndex I, std::int64_t Delta) noexcept;
  void Unlink(TIndex I) noexcept;

  std::vector<TItem> FItems;
  std::vector<TIndex> FFree;
  std::size_t FCount = 0;
};

}  // namespace zv::detail
