#include "platform/base/Collection.h"

#include <algorithm>

#include "platform/base/Exceptions.h"
#include "platform/base/Guards.h"
#include "platform/base/Lists.h"

// ---- TCollectionItem ----

TCollectionItem::TCollectionItem(TCollection* Collection) : FCollection(Collection) {}

// An item freed without BeforeDestruction still leaves, silently: the collection must not keep it.
TCollectionItem::~TCollectionItem() {
  if (FCollection) FCollection->RemoveItem(this, false);
}

void TCollectionItem::AfterConstruction() {
  inherited::AfterConstruction();
  TCollection* Target = FCollection;
  if (!Target) return;
  // Checked here: the class is only known once construction has finished.
  if (Target->FItemClass && !InheritsFrom(Target->FItemClass)) {
    FCollection = nullptr;  // never listed: nothing to leave
    throw EListError("Invalid property value");
  }
  FCollection = nullptr;
  Target->InsertItem(this);
}

void TCollectionItem::BeforeDestruction() {
  if (FCollection) FCollection->RemoveItem(this, true);
  inherited::BeforeDestruction();
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  if (FCollection) FCollection->RemoveItem(this, true);
  if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& Items = FCollection->FItems;
  auto It = std::find(Items.begin(), Items.end(), this);
  return It == Items.end() ? -1 : int(It - Items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  int Current = Index();
  if (Current < 0 || Current == Value) return;
  auto& Items = FCollection->FItems;
  if (Value < 0 || Value >= int(Items.size())) ListIndexError(Value);
  Items.erase(Items.begin() + Current);
  Items.insert(Items.begin() + Value, this);
  Changed(true);
}

void TCollectionItem::SetDisplayName(const std::string&) { Changed(false); }

std::string TCollectionItem::GetDisplayName() { return ClassName(); }

void TCollectionItem::Changed(bool AllItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() { return FCollection; }

std::string TCollectionItem::GetNamePath() {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

// ---- TCollection ----

TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass) {}

TCollection::~TCollection() {
  FUpdateCount = 1;  // no Update while going away
  Clear();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[size_t(Index)];
}

TCollectionItem* TCollection::Add() {
  if (!FItemClass) throw EInvalidOperation("Collection has no item class");
  TObject* Made = FItemClass->Create(static_cast<TCollection*>(this));
  auto* Item = dynamic_cast<TCollectionItem*>(Made);
  if (!Item) {
    if (Made) Made->Free();
    throw EInvalidCast("Invalid class typecast");
  }
  return Item;
}

TCollectionItem* TCollection::Insert(int Index) {
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  TUpdateScope Guard(this);  // one Update, with the item in its place
  TCollectionItem* Item = Add();
  Item->SetIndex(Index);
  return Item;
}

void TCollection::Delete(int Index) { Items(Index)->Free(); }

void TCollection::Clear() {
  if (FItems.empty()) return;
  TUpdateScope Guard(this);
  while (!FItems.empty()) FItems.back()->Free();
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* Item : FItems)
    if (Item->FID == ID) return Item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

void TCollection::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TCollection*>(Source)) {
    if (Other == this) return;
    TUpdateScope Guard(this);
    Clear();
    for (TCollectionItem* Item : Other->FItems) Add()->Assign(Item);
    return;
  }
  inherited::Assign(Source);
}

void TCollection::BeforeDestruction() {
  ++FUpdateCount;  // no Update while going away
  Clear();
  inherited::BeforeDestruction();
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Added(TCollectionItem*) {}

void TCollection::Deleting(TCollectionItem*) {}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  Item->FID = FNextID++;
  Added(Item);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item, bool Notify) {
  // Searched from the end: Clear and Free of the last item are the common cases.
  auto Listed = [&] { return std::find(FItems.rbegin(), FItems.rend(), Item); };
  if (Listed() == FItems.rend()) {  // made but never joined
    Item->FCollection = nullptr;
    return;
  }
  if (Notify) Deleting(Item);
  auto It = Listed();  // Deleting may have changed the list
  if (It != FItems.rend()) FItems.erase(std::next(It).base());
  Item->FCollection = nullptr;
  if (Notify) Changed();
}
