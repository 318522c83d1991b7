#pragma once
// TCollection and TCollectionItem: an owned, ordered list of items of one class, each with a stable ID.
//
// An item's constructor only remembers its collection; the item joins it in AfterConstruction, once its
// whole class is built, so the collection's Added and Update see the defaults a derived constructor set.
// It leaves in BeforeDestruction, still whole, so Free() on an item is all it takes to delete it.

#include <string>
#include <vector>

#include "platform/base/Persistent.h"

class TCollection;

class TCollectionItem : public TPersistent {
  ZV_CLASS(TCollectionItem, TPersistent)
  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;

  TCollection* Collection() const noexcept { return FCollection; }
  // Moves the item to another collection (nullptr: out of any).
  virtual void SetCollection(TCollection* Value);
  int ID() const noexcept { return FID; }
  int Index() const;  // -1 outside a collection
  virtual void SetIndex(int Value);
  std::string DisplayName() { return GetDisplayName(); }
  virtual void SetDisplayName(const std::string& Value);

  TPersistent* GetOwner() override;
  std::string GetNamePath() override;
  // Raises EListError (and the item is freed) when the item is not of the collection's ItemClass;
  // otherwise the item joins its collection.
  void AfterConstruction() override;
  void BeforeDestruction() override;

 protected:
  // Tells the collection (unless it is updating): Update(this), or Update(nullptr) when AllItems.
  void Changed(bool AllItems);
  virtual std::string GetDisplayName();

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

class TCollection : public TPersistent {
  ZV_CLASS(TCollection, TPersistent)
  explicit TCollection(TClass ItemClass);
  ~TCollection() override;

  TClass ItemClass() const noexcept { return FItemClass; }
  int Count() const noexcept { return int(FItems.size()); }
  TCollectionItem* Items(int Index) const;  // raises EListError when out of range
  void SetItems(int Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }
  TCollectionItem* operator[](int Index) const { return Items(Index); }

  TCollectionItem* Add();  // a new item of ItemClass at the end
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  TCollectionItem* FindItemID(int ID) const;

  // Update(nullptr) runs once, at the outermost EndUpdate.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  int UpdateCount() const noexcept { return FUpdateCount; }

  TPersistent* Owner() { return GetOwner(); }
  void Assign(TPersistent* Source) override;  // item by item from another collection
  void BeforeDestruction() override;          // the items leave while the whole class still hears of it

 protected:
  // An item has joined: it has its ID and index; Update follows unless updating.
  virtual void Added(TCollectionItem* Item);
  // An item is about to leave (freed or moved away): still whole and still listed.
  virtual void Deleting(TCollectionItem* Item);
  // Told after a change: Item changed alone, or nullptr when the whole collection changed.
  virtual void Update(TCollectionItem* Item);
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item, bool Notify);

  TClass FItemClass;
  std::vector<TCollectionItem*> FItems;
  int FUpdateCount = 0;
  int FNextID = 0;
};

// A collection that knows its owner (the component or persistent that publishes it).
class TOwnedCollection : public TCollection {
  ZV_CLASS(TOwnedCollection, TCollection)
  TOwnedCollection(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), FOwner(AOwner) {}

  TPersistent* GetOwner() override { return FOwner; }

 private:
  TPersistent* FOwner;
};
