// Bands: groups of columns under one caption, at most one fixed at each edge.

#include "platform/base/Guards.h"
#include "treelist/zvTLControl.h"

// ---- TzvTreeListBand ----

TzvTreeListBand::TzvTreeListBand(TCollection* Collection) : TCollectionItem(Collection) {}

TzvTreeListBand::~TzvTreeListBand() = default;

// The trailing value of each entry is the stored default; for Alignment, Fixed, MinWidth,
// OnlyOwnColumns, Sizing and Width it equals what RestoreDefaults sets, such as 250 for Width and
// 30 for MinWidth.
void TzvTreeListBand::Publish(TPropertyList& L) {
  L.Property("Alignment", &TzvTreeListBand::Alignment, &TzvTreeListBand::SetAlignment, taCenter);
  L.Property("Caption", &TzvTreeListBand::Caption, &TzvTreeListBand::SetCaption);
  L.Property("DisableCustomizing", &TzvTreeListBand::DisableCustomizing, &TzvTreeListBand::SetDisableCustomizing,
             false);
  L.Property("DisableDragging", &TzvTreeListBand::DisableDragging, &TzvTreeListBand::SetDisableDragging, false);
  L.Property("Fixed", &TzvTreeListBand::Fixed, &TzvTreeListBand::SetFixed, bfNone);
  L.Property("MinWidth", &TzvTreeListBand::MinWidth, &TzvTreeListBand::SetMinWidth, 30);
  L.Property("OnlyOwnColumns", &TzvTreeListBand::OnlyOwnColumns, &TzvTreeListBand::SetOnlyOwnColumns, false);
  L.Property("Sizing", &TzvTreeListBand::Sizing, &TzvTreeListBand::SetSizing, true);
  L.Property("Visible", &TzvTreeListBand::Visible, &TzvTreeListBand::SetVisible, true);
  L.Property("Width", &TzvTreeListBand::Width, &TzvTreeListBand::SetWidth, 250);
}

void TzvTreeListBand::BeforeDestruction() {
  // The columns keep showing under their bands: this band's columns lose theirs, later ones move down.
  TCustomzvTreeListControl* Tree = GetTreeList();
  // Renumbering is skipped while the control is destroying, is updating or is tearing down, so
  // only removals from a live control move the columns' band indexes.
  if (Tree && !Tree->ComponentState().Contains(csDestroying) && !Tree->ComponentState().Contains(csUpdating) &&
      !Tree->FTearingDown) {
    // Example: removing band 1 of three leaves the columns of band 0 as they are, sets those of
    // band 1 to -1 (no band) and moves those of band 2 to band 1, matching the collection once the
    // item is gone.
    int Own = Index();
    for (TzvTreeListColumn* C : Tree->FColumns) {
      if (C->FBandIndex == Own)
        C->FBandIndex = -1;
      else if (C->FBandIndex > Own)
        --C->FBandIndex;
    }
  }
  TCollectionItem::BeforeDestruction();
}

void TzvTreeListBand::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvTreeListBand*>(Source);
  if (!Other) {
    TCollectionItem::Assign(Source);
    return;
  }
  TCollection* Owner = Collection();
  // The scope over the owning collection brackets all the setter calls below.
  TUpdateScope Update(Owner);
  RestoreDefaults();
  SetAlignment(Other->FAlignment);
  SetCaption(Other->FCaption);
  // Fixed is copied while this band still has its own visibility, because Visible is copied later;
  // SetFixed keeps an edge only for a band that is visible at that moment, and it may move this
  // band to the first or last position.
  SetFixed(Other->FFixed);
  // MinWidth comes before Width so the copied width is clamped against the copied minimum, not the
  // old one.
  SetMinWidth(Other->FMinWidth);
  SetOnlyOwnColumns(Other->FOnlyOwnColumns);
  SetSizing(Other->FSizing);
  SetVisible(Other->FVisible);
  SetWidth(Other->FWidth);
}

// Fields are written directly, bypassing the setters and their separate notifications, and a
// single Changed(true) reports them all; Caption, Visible and the two Disable flags are not
// touched.
void TzvTreeListBand::RestoreDefaults() {
  FAlignment = taCenter;
  FFixed = bfNone;
  FMinWidth = 30;
  FOnlyOwnColumns = false;
  FSizing = true;
  FWidth = 250;
  Changed(true);
}

void TzvTreeListBand::SetIndex(int Value) {
  TCollection* Owner = Collection();
  if (!Owner) return;
  // Clamping keeps the target inside the collection; an empty collection gives 0.
  Value = std::clamp(Value, 0, std::max(Owner->Count() - 1, 0));
  int Old = Index();
  // A fixed band stays at its edge; SetFixed clears FFixed before calling here so that its own
  // move goes through.
  if (FFixed != bfNone || Value == Old) return;
  if (TCustomzvTreeListControl* Tree = GetTreeList()) {
    // -2 parks the moving band's columns; -1 already means a column without a band, so it cannot
    // serve as the marker.
    constexpr int Marker = -2;
    auto& Columns = Tree->FColumns;
    for (TzvTreeListColumn* C : Columns)
      if (C->FBandIndex == Old) C->FBandIndex = Marker;
    // Example: moving band 3 to 1 parks band 3's columns, shifts bands 2 and 1 to 3 and 2, then
    // gives the parked columns 1; moving forward shifts the bands in between down by one instead.
    if (Value < Old) {
      for (int B = Old - 1; B >= Value; --B)
        for (TzvTreeListColumn* C : Columns)
          if (C->FBandIndex == B) C->FBandIndex = B + 1;
    } else {
      for (int B = Old + 1; B <= Value; ++B)
        for (TzvTreeListColumn* C : Columns)
          if (C->FBandIndex == B) C->FBandIndex = B - 1;
    }
    for (TzvTreeListColumn* C : Columns)
      if (C->FBandIndex == Marker) C->FBandIndex = Value;
  }
  // Column band indexes are rewritten before the collection reorders its items, so both describe
  // the same order once this returns.
  TCollectionItem::SetIndex(Value);
}

TCustomzvTreeListControl* TzvTreeListBand::GetTreeList() const {
  // Null when the band is outside a band collection or that collection has no tree list.
  auto* Bands = dynamic_cast<TzvTreeListBands*>(Collection());
  return Bands ? Bands->TreeList() : nullptr;
}

int TzvTreeListBand::GetVisibleIndex() const {
  auto* Bands = dynamic_cast<TzvTreeListBands*>(Collection());
  // -1 for a hidden band or for one outside a band collection.
  return Bands ? Bands->GetVisibleIndexOf(Index()) : -1;
}

int TzvTreeListBand::GetRowCount() const {
  TCustomzvTreeListControl* Tree = GetTreeList();
  // A hidden band yields visible index -1, which the control answers with 0 rows.
  return Tree ? Tree->GetBandHeaderRowCount(GetVisibleIndex()) : 0;
}

int TzvTreeListBand::GetRowColumnCount(int RowIndex) const {
  TCustomzvTreeListControl* Tree = GetTreeList();
  return Tree ? Tree->GetHeaderRowColumnCount(GetVisibleIndex(), RowIndex) : 0;
}

TzvTreeListColumn* TzvTreeListBand::GetRowColumn(int RowIndex, int Position) const {
  TCustomzvTreeListControl* Tree = GetTreeList();
  if (!Tree) return nullptr;
  int Column = Tree->GetHeaderRowColumn(GetVisibleIndex(), RowIndex, Position);
  // The control answers with an absolute column index; anything outside the column list gives
  // null.
  return Column >= 0 && Column < Tree->ColumnCount() ? Tree->Columns(Column) : nullptr;
}

void TzvTreeListBand::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
}

void TzvTreeListBand::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed(false);
}

void TzvTreeListBand::SetDisableCustomizing(bool Value) {
  if (FDisableCustomizing == Value) return;
  FDisableCustomizing = Value;
  Changed(false);
}

void TzvTreeListBand::SetSizing(bool Value) {
  if (FSizing == Value) return;
  FSizing = Value;
  Changed(false);
}

void TzvTreeListBand::SetMinWidth(int Value) {
  Value = std::max(Value, 0);
  if (FMinWidth == Value) return;
  FMinWidth = Value;
  // Re-applying the current width lifts it to a raised minimum: a width of 25 with a new minimum
  // of 30 becomes 30.
  SetWidth(FWidth);
}

void TzvTreeListBand::SetWidth(int Value) {
  // Smaller values, negatives included, end up at MinWidth, which SetMinWidth keeps at 0 or above.
  Value = std::max(Value, FMinWidth);
  TCustomzvTreeListControl* Tree = GetTreeList();
  // Under header-sized bands an unchanged width still lays the headers out again.
  if (Value == FWidth && !(Tree && Tree->IsBandHeaderWidth())) return;
  FWidth = Value;
  Changed(true);
}

void TzvTreeListBand::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  // A hidden band loses its fixed edge; showing it again does not restore it.
  if (!Value) FFixed = bfNone;
  Changed(true);
}

void TzvTreeListBand::SetFixed(TzvGridBandFixed Value) {
  if (FFixed == Value) return;
  // Clearing first lets SetIndex move this band, since SetIndex leaves fixed bands where they are.
  FFixed = bfNone;
  if (Value != bfNone) {
    if (auto* Bands = dynamic_cast<TzvTreeListBands*>(Collection())) {
      for (int I = 0; I < Bands->Count(); ++I) {
        TzvTreeListBand* B = Bands->Items(I);
        // One band per edge: any other band holding the same edge drops it directly, without a
        // notification of its own.
        if (B != this && B->FFixed == Value) B->FFixed = bfNone;
      }
      // Example: fixing band 2 of five to the right moves it to index 4; fixing it to the left
      // moves it to 0.
      SetIndex(Value == bfLeft ? 0 : Bands->Count() - 1);
    }
    // A hidden band is still moved to the edge but is not marked fixed.
    if (FVisible) FFixed = Value;
  }
  Changed(false);
}

// ---- TzvTreeListBands ----

TzvTreeListBands::TzvTreeListBands(TCustomzvTreeListControl* TreeList, TClass ItemClass)
    : TCollection(ItemClass), FTreeList(TreeList) {}

TPersistent* TzvTreeListBands::GetOwner() { return FTreeList; }

int TzvTreeListBands::GetVisibleCount() const {
  // The control's visible-band list is used only when it is usable and non-empty; otherwise the
  // bands are counted one by one.
  if (FTreeList && FTreeList->BandListsUsable() && !FTreeList->FVisibleBands.empty())
    return int(FTreeList->FVisibleBands.size());
  int Count = 0;
  for (int I = 0; I < TCollection::Count(); ++I) Count += Items(I)->Visible();
  return Count;
}

int TzvTreeListBands::GetAbsoluteIndex(int VisibleIndex) const {
  if (VisibleIndex < 0) return -1;
  if (FTreeList && FTreeList->BandListsUsable()) {
    const auto& L = FTreeList->FVisibleBands;
    // Example: with bands visible, hidden, visible, visible index 1 maps to absolute 2, and
    // anything past 1 gives -1.
    return size_t(VisibleIndex) < L.size() ? L[size_t(VisibleIndex)] : -1;
  }
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->Visible() && VisibleIndex-- == 0) return I;
  return -1;
}

int TzvTreeListBands::GetVisibleIndexOf(int AbsoluteIndex) const {
  if (AbsoluteIndex < 0) return -1;
  if (FTreeList && FTreeList->BandListsUsable()) {
    const auto& L = FTreeList->FBandToVisible;
    return size_t(AbsoluteIndex) < L.size() ? L[size_t(AbsoluteIndex)] : -1;
  }
  if (AbsoluteIndex >= Count() || !Items(AbsoluteIndex)->Visible()) return -1;
  int Visible = 0;
  // Counts the visible bands up to and including this one; for the example above absolute 2 gives
  // 2 - 1 = 1.
  for (int I = 0; I <= AbsoluteIndex; ++I) Visible += Items(I)->Visible();
  return Visible - 1;
}

TzvTreeListBand* TzvTreeListBands::GetVisibleItem(int VisibleIndex) const {
  int Index = GetAbsoluteIndex(VisibleIndex);
  return Index < 0 || Index >= Count() ? nullptr : Items(Index);
}

void TzvTreeListBands::Update(TCollectionItem* Item) {
  (void)Item;
  if (!FTreeList || FTreeList->FTearingDown || FTreeList->ComponentState().Contains(csDestroying)) return;
  // Any band change with other than exactly one band, none included, clears the default-layout
  // flag, even while loading.
  if (Count() != 1) FTreeList->FDefaultLayout = false;
  if (FTreeList->ComponentState().Contains(csLoading)) return;
  // Clearing the caches first keeps ValidateFixedBands from reading visible-band lists built
  // before this change.
  FTreeList->ClearCaches();
  ValidateFixedBands();
  FTreeList->BandsChanged();
}

void TzvTreeListBands::ValidateFixedBands() {
  TzvTreeListBand* Left = nullptr;
  TzvTreeListBand* Right = nullptr;
  bool Valid = true;
  int VisibleCount = GetVisibleCount();
  for (int I = 0; I < Count(); ++I) {
    TzvTreeListBand* B = Items(I);
    if (B->FFixed == bfLeft) {
      // A second band on the same edge makes the set invalid; so does a left band that is not
      // first among the visible bands, or a right band that is not last.
      if (Left)
        Valid = false;
      else {
        Left = B;
        if (GetVisibleIndexOf(I) != 0) Valid = false;
      }
    } else if (B->FFixed == bfRight) {
      if (Right)
        Valid = false;
      else {
        Right = B;
        if (GetVisibleIndexOf(I) != VisibleCount - 1) Valid = false;
      }
    }
  }
  // A valid set is left alone and causes no further update.
  if (Valid) return;
  // Every edge is cleared first so SetFixed below sees a changed value and moves each kept band;
  // only the first left and the first right band found regain their edge.
  for (int I = 0; I < Count(); ++I) Items(I)->FFixed = bfNone;
  TUpdateScope Update(this);
  if (Left) Left->SetFixed(bfLeft);
  if (Right) Right->SetFixed(bfRight);
}
