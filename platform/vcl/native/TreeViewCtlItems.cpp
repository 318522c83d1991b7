// The item store of the tree-view control.

#include "platform/vcl/native/TreeViewCtlItems.h"

#include <algorithm>
#include <new>

namespace zv::detail {

namespace {

constexpr std::uint32_t MaxGeneration = 0x7FFFFFFFu;  // keeps handles clear of the special TVI_ values

}  // namespace

TTreeItems::TItem* TTreeItems::TItemPages::NewPage() {
  if (FPages.empty()) return static_cast<TItem*>(::operator new(PageBytes));
  const std::size_t InBlock = (FPages.size() - 1) % PagesPerBlock;
  if (InBlock == 0) {
    FBlocks.reserve(FBlocks.size() + 1);
    FBlocks.push_back(AllocateLargePages(LargePageSize));
  }
  return reinterpret_cast<TItem*>(static_cast<std::uint8_t*>(FBlocks.back()) + InBlock * PageBytes);
}

TTreeItems::TIndex TTreeItems::TItemPages::Add() {
  if ((FSize & PageMask) == 0) {
    FPages.reserve(FPages.size() + 1);
    FPages.push_back(NewPage());
  }
  new (&(*this)[FSize]) TItem{};
  return FSize++;
}

void TTreeItems::TItemPages::Clear() noexcept {
  if (!FPages.empty()) ::operator delete(FPages.front());
  for (void* Block : FBlocks) FreeLargePages(Block, LargePageSize);
  FPages.clear();
  FPages.shrink_to_fit();
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FSize = 0;
}

TTreeItems::TTreeItems() { Reset(); }

void TTreeItems::Reset() {
  FItems.Add();
  FItems[Root].Alive = true;
  FItems[Root].State = TVIS_EXPANDED;
  FItems[Root].Generation = 1;  // no handle is a bare slot number
}

HTREEITEM TTreeItems::Handle(TIndex I) const noexcept {
  if (I == Root || I >= FItems.Size()) return nullptr;
  return reinterpret_cast<HTREEITEM>((std::uint64_t(FItems[I].Generation) << 32) | I);
}

TTreeItems::TIndex TTreeItems::Find(HTREEITEM H) const noexcept {
  const auto V = std::uint64_t(reinterpret_cast<std::uintptr_t>(H));
  const auto I = TIndex(V & 0xFFFFFFFFu);
  const auto Generation = std::uint32_t(V >> 32);
  if (I == Root || I >= FItems.Size()) return Root;
  const TItem& Item = FItems[I];
  return Item.Alive && Item.Generation == Generation ? I : Root;
}

void TTreeItems::Prefetch(const void* Items, HTREEITEM H) noexcept {
  const auto& Self = *static_cast<const TTreeItems*>(Items);
  const auto I = TIndex(std::uint64_t(reinterpret_cast<std::uintptr_t>(H)) & 0xFFFFFFFFu);
  if (I >= Self.FItems.Size()) return;
  const auto* At = reinterpret_cast<const char*>(&Self.FItems[I]);
  __builtin_prefetch(At);
  __builtin_prefetch(At + sizeof(TItem) - 1);
}

TTreeItems::TIndex TTreeItems::Insert(TIndex Parent, TIndex Prev) {
  TIndex I;
  if (!FFree.empty()) {
    I = FFree.back();
    FFree.pop_back();
  } else {
    I = FItems.Add();
    FItems[I].Generation = FItems[Root].Generation;  // fresh slots start past every handle ever issued
  }
  TItem& Item = FItems[I];
  TItem& P = FItems[Parent];
  Item.Alive = true;
  Item.Parent = Parent;
  Item.Prev = Prev;
  Item.Next = Prev == Root ? P.FirstChild : FItems[Prev].Next;
  if (Prev == Root)
    P.FirstChild = I;
  else
    FItems[Prev].Next = I;
  if (Item.Next != Root)
    FItems[Item.Next].Prev = I;
  else
    P.LastChild = I;
  ++FCount;
  AddRows(Parent, 1);
  return I;
}

void TTreeItems::Unlink(TIndex I) noexcept {
  TItem& Item = FItems[I];
  TItem& P = FItems[Item.Parent];
  if (Item.Prev != Root)
    FItems[Item.Prev].Next = Item.Next;
  else
    P.FirstChild = Item.Next;
  if (Item.Next != Root)
    FItems[Item.Next].Prev = Item.Prev;
  else
    P.LastChild = Item.Prev;
  Item.Next = Item.Prev = Root;
}

std::vector<HTREEITEM> TTreeItems::Detach(TIndex I) {
  std::vector<HTREEITEM> Order;
  // Post-order without recursion: go down first children, emit on the way back up.
  TIndex J = I;
  while (FItems[J].FirstChild != Root) J = FItems[J].FirstChild;
  for (;;) {
    Order.push_back(Handle(J));
    if (J == I) break;
    if (FItems[J].Next != Root) {
      J = FItems[J].Next;
      while (FItems[J].FirstChild != Root) J = FItems[J].FirstChild;
    } else {
      J = FItems[J].Parent;
    }
  }
  AddRows(FItems[I].Parent, -std::int64_t(Rows(I)));
  Unlink(I);
  // The subtree keeps its links (and its parent link) so the items still answer while their deletion
  // is announced; row changes inside it stop here.
  FItems[I].Detached = true;
  return Order;
}

void TTreeItems::Free(TIndex I) {
  if (I == Root || I >= FItems.Size() || !FItems[I].Alive) return;
  // Children added while the deletion was announced go with it.
  while (FItems[I].FirstChild != Root) Free(FItems[I].FirstChild);
  // Inside a detached subtree an item leaves its parent's list; the top already left.
  if (!FItems[I].Detached) Unlink(I);
  SetText(I, {});
  ForgetCallbackWidth(I);
  TItem& Item = FItems[I];
  const std::uint32_t Generation = Item.Generation >= MaxGeneration ? 1 : Item.Generation + 1;
  Item = TItem{};
  Item.Generation = Generation;
  FItems[Root].Generation = std::max(FItems[Root].Generation, Generation + 1);
  FFree.push_back(I);
  --FCount;
}

void TTreeItems::Clear() {
  const std::uint32_t Next = FItems[Root].Generation;
  std::uint32_t Max = Next;
  for (TIndex I = 0; I < FItems.Size(); ++I) Max = std::max(Max, FItems[I].Generation);
  FItems.Clear();
  FFree.clear();
  FFree.shrink_to_fit();
  FTextPages.clear();
  FWidthPages.clear();
  FCount = 0;
  Reset();
  FItems[Root].Generation = Max >= MaxGeneration ? 1 : Max + 1;
}

void TTreeItems::AddRows(TIndex P, std::int64_t Delta) noexcept {
  for (;;) {
    TItem& Item = FItems[P];
    Item.ChildRows = std::uint32_t(std::int64_t(Item.ChildRows) + Delta);
    // Only an expanded item's own rows change with its children's.
    if (P == Root || !(Item.State & TVIS_EXPANDED) || Item.Detached) return;
    P = Item.Parent;
  }
}

void TTreeItems::SetExpanded(TIndex I, bool Expand) {
  if (I == Root) return;
  TItem& Item = FItems[I];
  if (bool(Item.State & TVIS_EXPANDED) == Expand) return;
  const std::int64_t Delta = Expand ? std::int64_t(Item.ChildRows) : -std::int64_t(Item.ChildRows);
  if (Expand)
    Item.State |= TVIS_EXPANDED;
  else
    Item.State &= ~UINT(TVIS_EXPANDED);
  if (Delta && !Item.Detached) AddRows(Item.Parent, Delta);
}

std::uint32_t TTreeItems::Level(TIndex I) const noexcept {
  std::uint32_t L = 0;
  if (I == Root) return L;
  for (TIndex P = FItems[I].Parent; P != Root; P = FItems[P].Parent) ++L;
  return L;
}

TTreeItems::TOwnText* TTreeItems::OwnText(TIndex I) const noexcept {
  const std::size_t Page = I >> TextPageBits;
  if (Page >= FTextPages.size() || !FTextPages[Page]) return nullptr;
  return &FTextPages[Page]->Entries[I & (TextPageSize - 1)];
}

const std::string& TTreeItems::Text(TIndex I) const noexcept {
  static const std::string Empty;
  const TOwnText* Own = OwnText(I);
  return Own ? Own->Text : Empty;
}

void TTreeItems::SetText(TIndex I, std::string Text) {
  const std::size_t Page = I >> TextPageBits;
  if (Text.empty()) {
    if (!OwnText(I)) return;
    TTextPage& P = *FTextPages[Page];
    TOwnText& Own = P.Entries[I & (TextPageSize - 1)];
    if (!Own.Text.empty()) --P.Used;
    Own = TOwnText{};
    if (P.Used == 0) FTextPages[Page].reset();
    return;
  }
  if (Page >= FTextPages.size()) FTextPages.resize(Page + 1);
  if (!FTextPages[Page]) FTextPages[Page] = std::make_unique<TTextPage>();
  TTextPage& P = *FTextPages[Page];
  TOwnText& Own = P.Entries[I & (TextPageSize - 1)];
  if (Own.Text.empty()) ++P.Used;
  Own.Text = std::move(Text);
  Own.Width = -1;
}

int TTreeItems::TextWidth(TIndex I) const noexcept {
  const TOwnText* Own = OwnText(I);
  return Own ? Own->Width : -1;
}

void TTreeItems::SetTextWidth(TIndex I, int Width) noexcept {
  if (TOwnText* Own = OwnText(I); Own && !Own->Text.empty()) Own->Width = Width;
}

void TTreeItems::ResetTextWidths() noexcept {
  for (auto& Page : FTextPages)
    if (Page)
      for (TOwnText& Own : Page->Entries) Own.Width = -1;
  FWidthPages.clear();
}

int TTreeItems::CallbackWidth(TIndex I, std::uint32_t Key) const noexcept {
  const std::size_t Page = I >> TextPageBits;
  if (Page >= FWidthPages.size() || !FWidthPages[Page]) return -1;
  const TCallbackWidth& Entry = (*FWidthPages[Page])[I & (TextPageSize - 1)];
  return Entry.Key == Key ? Entry.Width : -1;
}

void TTreeItems::SetCallbackWidth(TIndex I, std::uint32_t Key, int Width) {
  const std::size_t Page = I >> TextPageBits;
  if (Page >= FWidthPages.size()) FWidthPages.resize(Page + 1);
  if (!FWidthPages[Page]) FWidthPages[Page] = std::make_unique<TWidthPage>();
  (*FWidthPages[Page])[I & (TextPageSize - 1)] = {Key, Width};
}

void TTreeItems::ForgetCallbackWidth(TIndex I) noexcept {
  const std::size_t Page = I >> TextPageBits;
  if (Page < FWidthPages.size() && FWidthPages[Page]) (*FWidthPages[Page])[I & (TextPageSize - 1)] = {};
}

bool TTreeItems::Visible(TIndex I) const noexcept {
  if (I == Root) return false;
  for (TIndex J = I; J != Root; J = FItems[J].Parent) {
    if (FItems[J].Detached) return false;
    if (J != I && !(FItems[J].State & TVIS_EXPANDED)) return false;
  }
  return true;
}

bool TTreeItems::IsAncestor(TIndex Ancestor, TIndex I) const noexcept {
  if (I == Root) return false;
  for (TIndex P = FItems[I].Parent;; P = FItems[P].Parent) {
    if (P == Ancestor) return true;
    if (P == Root) return false;
  }
}

TTreeItems::TIndex TTreeItems::NextVisible(TIndex I) const noexcept {
  if (I == Root) return Root;
  if ((FItems[I].State & TVIS_EXPANDED) && FItems[I].FirstChild != Root) return FItems[I].FirstChild;
  for (TIndex J = I; J != Root; J = FItems[J].Parent)
    if (FItems[J].Next != Root) return FItems[J].Next;
  return Root;
}

TTreeItems::TIndex TTreeItems::PrevVisible(TIndex I) const noexcept {
  if (I == Root) return Root;
  TIndex J = FItems[I].Prev;
  if (J == Root) return FItems[I].Parent;
  while ((FItems[J].State & TVIS_EXPANDED) && FItems[J].LastChild != Root) J = FItems[J].LastChild;
  return J;
}

TTreeItems::TIndex TTreeItems::LastVisible() const noexcept {
  TIndex J = Root;
  while (Expanded(J) && FItems[J].LastChild != Root) J = FItems[J].LastChild;
  return J;
}

TTreeItems::TIndex TTreeItems::NextInOrder(TIndex I) const noexcept {
  if (FItems[I].FirstChild != Root) return FItems[I].FirstChild;
  for (TIndex J = I; J != Root; J = FItems[J].Parent)
    if (FItems[J].Next != Root) return FItems[J].Next;
  return Root;
}

std::uint32_t TTreeItems::RowOf(TIndex I) const noexcept {
  std::uint64_t Row = 0;
  for (TIndex J = I; J != Root; J = FItems[J].Parent) {
    const TIndex P = FItems[J].Parent;
    // Rows before J among its siblings, from whichever end of the list is nearer.
    std::uint64_t Before = 0, From = 0;
    TIndex Back = FItems[J].Prev, Fwd = J;
    for (;;) {
      if (Back == Root) break;
      Before += Rows(Back);
      Back = FItems[Back].Prev;
      if (Fwd == Root) {
        Before = FItems[P].ChildRows - From;
        break;
      }
      From += Rows(Fwd);
      Fwd = FItems[Fwd].Next;
    }
    Row += Before;
    if (P != Root) ++Row;
  }
  return std::uint32_t(Row);
}

TTreeItems::TIndex TTreeItems::ItemAtRow(std::uint32_t Row) const noexcept {
  if (Row >= TotalRows()) return Root;
  TIndex P = Root;
  std::uint64_t R = Row;  // row relative to the first child of P
  for (;;) {
    const std::uint64_t All = FItems[P].ChildRows;
    TIndex Fwd = FItems[P].FirstChild, Back = FItems[P].LastChild;
    std::uint64_t FwdStart = 0, BackEnd = All;
    TIndex Hit = Root;
    std::uint64_t HitStart = 0;
    while (Hit == Root) {
      if (Fwd == Root || Back == Root) return Root;  // counts out of step; never with a sound store
      if (R < FwdStart + Rows(Fwd)) {
        Hit = Fwd;
        HitStart = FwdStart;
        break;
      }
      FwdStart += Rows(Fwd);
      Fwd = FItems[Fwd].Next;
      const std::uint64_t BackStart = BackEnd - Rows(Back);
      if (R >= BackStart) {
        Hit = Back;
        HitStart = BackStart;
        break;
      }
      BackEnd = BackStart;
      Back = FItems[Back].Prev;
    }
    R -= HitStart;
    if (R == 0) return Hit;
    R -= 1;
    P = Hit;
  }
}

int TTreeItems::CompareOrder(TIndex A, TIndex B) const noexcept {
  if (A == B) return 0;
  if (A == Root) return -1;
  if (B == Root) return 1;
  // Bring both to the same depth; an ancestor comes first.
  const std::uint32_t LevelA = Level(A), LevelB = Level(B);
  TIndex X = A, Y = B;
  for (std::uint32_t L = LevelA; L > LevelB; --L) X = FItems[X].Parent;
  for (std::uint32_t L = LevelB; L > LevelA; --L) Y = FItems[Y].Parent;
  if (X == Y) return LevelA < LevelB ? -1 : 1;
  while (FItems[X].Parent != FItems[Y].Parent) {
    X = FItems[X].Parent;
    Y = FItems[Y].Parent;
  }
  // Siblings: four walkers, the first to settle the question wins.
  TIndex XF = X, XB = X, YF = Y, YB = Y;
  for (;;) {
    XF = FItems[XF].Next;
    if (XF == Y) return -1;
    if (XF == Root) return 1;
    XB = FItems[XB].Prev;
    if (XB == Y) return 1;
    if (XB == Root) return -1;
    YF = FItems[YF].Next;
    if (YF == X) return 1;
    if (YF == Root) return -1;
    YB = FItems[YB].Prev;
    if (YB == X) return -1;
    if (YB == Root) return 1;
  }
}

void TTreeItems::SortChildren(TIndex Parent, bool Recurse, const std::function<bool(TIndex, TIndex)>& Less) {
  std::vector<TIndex> Pending{Parent};
  std::vector<TIndex> Children;
  while (!Pending.empty()) {
    const TIndex P = Pending.back();
    Pending.pop_back();
    Children.clear();
    for (TIndex C = FItems[P].FirstChild; C != Root; C = FItems[C].Next) Children.push_back(C);
    std::stable_sort(Children.begin(), Children.end(), Less);
    TIndex Prev = Root;
    for (TIndex C : Children) {
      FItems[C].Prev = Prev;
      if (Prev != Root) FItems[Prev].Next = C;
      Prev = C;
    }
    if (Prev != Root) FItems[Prev].Next = Root;
    FItems[P].FirstChild = Children.empty() ? Root : Children.front();
    FItems[P].LastChild = Prev;
    if (Recurse)
      for (TIndex C : Children)
        if (FItems[C].FirstChild != Root) Pending.push_back(C);
  }
}

}  // namespace zv::detail
