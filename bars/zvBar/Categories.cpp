// The manager's categories: names with their visibility settings, and the items' category numbers kept
// right through deletes, inserts, exchanges and moves.

#include <algorithm>

#include "bars/zvBar.h"
#include "platform/base/Filer.h"
#include "platform/base/Guards.h"
#include "platform/base/StringTable.h"

// Keeps the manager's category names in a string list whose object slots hold each category's
// visibility info, which is created only when first needed, so a missing info reads as visible
// with items always shown. Deleting, inserting, exchanging and moving a category renumber the
// items' category numbers to match. Move shifts the numbers itself and sets FMoving around the
// base list's move, so Delete and InsertObject leave the numbers alone while it runs. While the
// manager loads, streamed item visibility is only recorded, with FLoadedRead marking which
// categories were read, and ApplyLoadedItemsVisible applies it afterwards.
TzvBarManagerCategories::TzvBarManagerCategories(TzvBarManager* AManager) : FBarManager(AManager) {
  if (!FBarManager->IsLoading()) Add(LoadStr(SzvBarDefaultCategory));
  OnChange = [this](TObject*) { FBarManager->Changed(); };
}

TzvBarManagerCategories::~TzvBarManagerCategories() {
  // Cleared first, so that nothing done while the infos are freed reaches the manager through
  // OnChange.
  OnChange = nullptr;
  for (int I = 0; I < Count(); ++I) FreeInfo(I);
}

TzvBarManagerCategories::TCategoryInfo* TzvBarManagerCategories::Info(int Index) const {
  return static_cast<TCategoryInfo*>(GetObject(Index));
}

TzvBarManagerCategories::TCategoryInfo* TzvBarManagerCategories::NeededInfo(int Index) {
  TCategoryInfo* Result = Info(Index);
  if (!Result) {
    Result = New<TCategoryInfo>();
    TStringList::PutObject(Index, Result);
  }
  return Result;
}

void TzvBarManagerCategories::FreeInfo(int Index) {
  if (TCategoryInfo* I = Info(Index)) {
    // The slot is emptied before the free, so the list never points at a freed info.
    TStringList::PutObject(Index, nullptr);
    I->Free();
  }
}

void TzvBarManagerCategories::Clear() {
  for (int I = 0; I < Count(); ++I) FreeInfo(I);
  FLoadedRead.clear();
  TStringList::Clear();
}

void TzvBarManagerCategories::Delete(int Index) {
  // Move has already renumbered the items, so only the name goes.
  if (FMoving) {
    TStringList::Delete(Index);
    return;
  }
  // Deleting index 1 of four frees the items in category 1, and the items in categories 2 and 3
  // become 1 and 2. An out-of-range index deletes nothing.
  if (Index >= 0 && Index < Count()) {
    std::vector<TzvBarItem*> Doomed;
    FBarManager->GetCategoryItems(Index, Doomed);
    for (TzvBarItem* Item : Doomed) Item->Free();
    for (TzvBarItem* Item : FBarManager->FItemList)
      if (Item->Category() > Index) Item->StoreCategory(Item->Category() - 1);
    FreeInfo(Index);
    if (size_t(Index) < FLoadedRead.size()) FLoadedRead.erase(FLoadedRead.begin() + Index);
    TStringList::Delete(Index);
  }
  // The list is never left empty.
  if (Count() == 0) Add(LoadStr(SzvBarDefaultCategory));
}

void TzvBarManagerCategories::InsertObject(int Index, const std::string& S, TObject* AObject) {
  // Inserting at 1 moves items in 1 and above up by one. An index equal to Count appends and
  // renumbers nothing.
  if (!FMoving && Index >= 0 && Index < Count()) {
    for (TzvBarItem* Item : FBarManager->FItemList)
      if (Item->Category() >= Index) Item->StoreCategory(Item->Category() + 1);
  }
  TStringList::InsertObject(Index, S, AObject);
}

void TzvBarManagerCategories::Exchange(int Index1, int Index2) {
  if (Index1 < 0 || Index1 >= Count() || Index2 < 0 || Index2 >= Count()) return;
  // Both lists are taken before any item is renumbered, or the second would hold the first's items.
  std::vector<TzvBarItem*> Items1, Items2;
  // Both lists are filled from the unchanged numbers before the loops below reassign them.
  FBarManager->GetCategoryItems(Index1, Items1);
  FBarManager->GetCategoryItems(Index2, Items2);
  for (TzvBarItem* Item : Items1) Item->SetCategory(Index2);
  for (TzvBarItem* Item : Items2) Item->SetCategory(Index1);
  TStringList::Exchange(Index1, Index2);
}

void TzvBarManagerCategories::Move(int CurIndex, int NewIndex) {
  if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count() || CurIndex == NewIndex) return;
  // Far below any valid index, so parked items are skipped by the shifting loop. Moving 1 to 3
  // parks category 1, turns 2 and 3 into 1 and 2, then puts the parked items in 3.
  constexpr int Parked = -1000;
  auto& Items = FBarManager->FItemList;
  for (TzvBarItem* Item : Items)
    if (Item->Category() == CurIndex) Item->StoreCategory(Parked);
  for (TzvBarItem* Item : Items) {
    int C = Item->Category();
    if (CurIndex < NewIndex && C > CurIndex && C <= NewIndex) Item->StoreCategory(C - 1);
    if (NewIndex < CurIndex && C >= NewIndex && C < CurIndex) Item->StoreCategory(C + 1);
  }
  for (TzvBarItem* Item : Items)
    if (Item->Category() == Parked) Item->StoreCategory(NewIndex);
  // Makes the base list's delete and insert skip renumbering for the rest of this call.
  TFlagScope Moving(FMoving, true);
  TStringList::Move(CurIndex, NewIndex);
}

// ---- streamed settings ----

void TzvBarManagerCategories::DefineProperties(TFiler* Filer) {
  TStringList::DefineProperties(Filer);
  Filer->DefineProperty(
      "ItemsVisibles", [this](TReader* R) { ReadItemsVisibles(R); }, [this](TWriter* W) { WriteItemsVisibles(W); },
      true);
  Filer->DefineProperty(
      "Visibles", [this](TReader* R) { ReadVisibles(R); }, [this](TWriter* W) { WriteVisibles(W); }, true);
}

void TzvBarManagerCategories::ReadItemsVisibles(TReader* Reader) {
  TUpdateScope Update(this);
  Reader->ReadListBegin();
  for (int I = 0; !Reader->EndOfList(); ++I) {
    int Value = Reader->ReadInteger();
    // Values past the last category are still read, which keeps the reader on the list, but they
    // are dropped.
    if (I >= Count()) continue;
    // Out-of-range stored values are clamped into 0..2.
    FBarManager->SetCategoryItemsVisible(I, TzvBarItemVisible(std::clamp(Value, 0, 2)));
    // While loading, the setter only stores LoadedItemsVisible, so the read is flagged for
    // ApplyLoadedItemsVisible.
    if (FBarManager->IsLoading()) {
      if (FLoadedRead.size() < size_t(Count())) FLoadedRead.resize(size_t(Count()));
      FLoadedRead[size_t(I)] = true;
    }
  }
  Reader->ReadListEnd();
}

void TzvBarManagerCategories::WriteItemsVisibles(TWriter* Writer) {
  Writer->WriteListBegin();
  for (int I = 0; I < Count(); ++I) Writer->WriteInteger(FBarManager->GetCategoryItemsVisible(I));
  Writer->WriteListEnd();
}

void TzvBarManagerCategories::ReadVisibles(TReader* Reader) {
  TUpdateScope Update(this);
  Reader->ReadListBegin();
  for (int I = 0; !Reader->EndOfList(); ++I) {
    bool Value = Reader->ReadBoolean();
    if (I < Count()) FBarManager->SetCategoryVisible(I, Value);
  }
  Reader->ReadListEnd();
}

void TzvBarManagerCategories::WriteVisibles(TWriter* Writer) {
  Writer->WriteListBegin();
  for (int I = 0; I < Count(); ++I) Writer->WriteBoolean(FBarManager->IsCategoryVisible(I));
  Writer->WriteListEnd();
}

void TzvBarManagerCategories::ApplyLoadedItemsVisible() {
  // Taking the flags leaves none behind for a later load. Only flagged categories that still exist
  // are applied.
  std::vector<bool> Read = std::move(FLoadedRead);
  FLoadedRead.clear();
  for (int I = 0; I < Count() && size_t(I) < Read.size(); ++I)
    if (Read[size_t(I)]) FBarManager->SetCategoryItemsVisible(I, Info(I) ? Info(I)->LoadedItemsVisible : ivAlways);
}

// ---- the manager's category settings ----

TzvBarItemVisible TzvBarManager::GetCategoryItemsVisible(int Index) const {
  // A bad index reads as ivNever here and as hidden in IsCategoryVisible.
  if (Index < 0 || Index >= FCategories->Count()) return ivNever;
  auto* Info = FCategories->Info(Index);
  return Info ? Info->ItemsVisible : ivAlways;
}

bool TzvBarManager::IsCategoryVisible(int Index) const {
  if (Index < 0 || Index >= FCategories->Count()) return false;
  auto* Info = FCategories->Info(Index);
  return Info ? Info->Visible : true;
}

void TzvBarManager::SetCategoryItemsVisible(int Index, TzvBarItemVisible Value) {
  if (Index < 0 || Index >= FCategories->Count()) return;
  // Read before NeededInfo, which may create an info holding defaults.
  TzvBarItemVisible Previous = GetCategoryItemsVisible(Index);
  auto* Info = FCategories->NeededInfo(Index);
  if (IsLoading()) {
    Info->LoadedItemsVisible = Value;
    return;
  }
  Info->ItemsVisible = Value;
  // Updates are locked unless designing, and the earlier lock state is restored on every exit.
  bool Locking = !FDesigning;
  bool WasLocked = FUpdateLocked;
  if (Locking) SetLockUpdate(true);
  TScopeExit Unlock([&] {
    if (Locking) SetLockUpdate(WasLocked);
  });
  // Bars already empty before the change are left as they are.
  std::vector<TzvBar*> WereEmpty;
  bool AutoHide = Locking && FAutoHideEmptyBars;
  if (AutoHide)
    for (int I = 0; I < FBars->Count(); ++I)
      if (FBars->Items(I)->ItemLinks()->AvailableCount() == 0) WereEmpty.push_back(FBars->Items(I));
  std::vector<TzvBarItem*> Items;
  GetCategoryItems(Index, Items);
  // Only the items that followed their category move with it.
  if (Value == ivAlways) {
    for (auto It = Items.rbegin(); It != Items.rend(); ++It)
      if ((*It)->Visible() == Previous) (*It)->ApplyVisible(Value);
  } else {
    for (TzvBarItem* Item : Items)
      if (Item->Visible() == Previous) Item->ApplyVisible(Value);
  }
  if (AutoHide)
    for (int I = 0; I < FBars->Count(); ++I) {
      TzvBar* Bar = FBars->Items(I);
      bool Empty = Bar->ItemLinks()->AvailableCount() == 0;
      // Hiding may empty a visible bar: it is hidden and flagged. Showing again restores flagged
      // bars that have items once more, and bars empty before the change stay untouched.
      if (Value == ivNever && Empty && Bar->Visible() &&
          std::find(WereEmpty.begin(), WereEmpty.end(), Bar) == WereEmpty.end()) {
        Bar->SetVisible(false);
        Bar->SetHiddenWhenEmpty(true);
      } else if (Value == ivAlways && Bar->HiddenWhenEmpty() && !Empty) {
        Bar->SetVisible(true);
        Bar->SetHiddenWhenEmpty(false);
      }
    }
  // Changed fires only for a real change of setting.
  if (Value != Previous) Changed();
}

void TzvBarManager::SetCategoryVisible(int Index, bool Value) {
  // Setting the current value does nothing and raises no change.
  if (Index < 0 || Index >= FCategories->Count() || IsCategoryVisible(Index) == Value) return;
  FCategories->NeededInfo(Index)->Visible = Value;
  Changed();
}

int TzvBarManager::GetVisibleCategoryIndex(int ListIndex) const {
  // Outside design, ListIndex counts visible categories only. With category 0 hidden and 1 and 2
  // visible, ListIndex 1 gives 2. The result is -1 past the last visible one.
  if (FDesigning) return ListIndex;
  for (int I = 0; I < FCategories->Count(); ++I)
    if (IsCategoryVisible(I) && ListIndex-- == 0) return I;
  return -1;
}
