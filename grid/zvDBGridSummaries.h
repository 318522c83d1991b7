#pragma once
// The summary groups the grid publishes: named groups of summary items, each summing a field into the group
// rows (or, naming a column, into that column's row footer cell) of the group columns that use the group
// (included by grid/zvDBGrid.h).

#include <string>

#include "grid/zvDBTreeListControl.h"
#include "platform/base/Collection.h"

class TCustomzvDBGrid;
class TzvDBGridSummaryGroup;

class TzvDBGridSummaryItem : public TCollectionItem {
  ZV_CLASS(TzvDBGridSummaryItem, TCollectionItem)
  using TCollectionItem::TCollectionItem;
  static void Publish(TPropertyList& L);
  void Assign(TPersistent* Source) override;

  const std::string& ColumnName() const noexcept { return FColumnName; }
  void SetColumnName(const std::string& Value);
  TzvSummaryType SummaryType() const noexcept { return FSummaryType; }
  void SetSummaryType(TzvSummaryType Value);
  const std::string& SummaryField() const noexcept { return FSummaryField; }
  void SetSummaryField(const std::string& Value);
  const std::string& SummaryFormat() const noexcept { return FSummaryFormat; }
  void SetSummaryFormat(const std::string& Value);
  // Resolved when the grid binds its columns.
  TField* Field() const noexcept { return FField; }
  void SetField(TField* Value) noexcept { FField = Value; }

  TzvSummaryEvent OnSummary;

 private:
  std::string FColumnName;
  TzvSummaryType FSummaryType = cstNone;
  std::string FSummaryField;
  std::string FSummaryFormat;
  TField* FField = nullptr;
};

class TzvDBGridSummaryItems : public TCollection {
  ZV_CLASS(TzvDBGridSummaryItems, TCollection)
  explicit TzvDBGridSummaryItems(TzvDBGridSummaryGroup* Group);
  TPersistent* GetOwner() override;
  TzvDBGridSummaryGroup* Group() const noexcept { return FGroup; }
  TzvDBGridSummaryItem* Items(int Index) const { return static_cast<TzvDBGridSummaryItem*>(TCollection::Items(Index)); }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TzvDBGridSummaryGroup* FGroup;
};

class TzvDBGridSummaryGroup : public TCollectionItem {
  ZV_CLASS(TzvDBGridSummaryGroup, TCollectionItem)
  explicit TzvDBGridSummaryGroup(TCollection* Collection);
  ~TzvDBGridSummaryGroup() override;
  static void Publish(TPropertyList& L);
  // From another group only its items are taken.
  void Assign(TPersistent* Source) override;

  const std::string& BeginSummaryText() const noexcept { return FBeginSummaryText; }
  void SetBeginSummaryText(const std::string& Value) { FBeginSummaryText = Value; }
  const std::string& EndSummaryText() const noexcept { return FEndSummaryText; }
  void SetEndSummaryText(const std::string& Value) { FEndSummaryText = Value; }
  bool DefaultGroup() const noexcept { return FDefaultGroup; }
  // True takes the flag from every other group of the collection.
  void SetDefaultGroup(bool Value);
  TzvDBGridSummaryItems* SummaryItems() const noexcept { return FSummaryItems; }
  void SetSummaryItems(TzvDBGridSummaryItems* Value) { FSummaryItems->Assign(Value); }
  const std::string& Name() const noexcept { return FName; }
  // Raises EInvalidzvTreeListOperation for an empty name or one another group of the collection has.
  void SetName(const std::string& Value);
  TCustomzvDBGrid* Grid() const;

  TNotifyEvent OnNameChanged;

 private:
  std::string FBeginSummaryText;
  std::string FEndSummaryText;
  bool FDefaultGroup = false;
  TzvDBGridSummaryItems* FSummaryItems = nullptr;
  std::string FName;
};

class TzvDBGridSummaryGroups : public TCollection {
  ZV_CLASS(TzvDBGridSummaryGroups, TCollection)
  explicit TzvDBGridSummaryGroups(TCustomzvDBGrid* Grid);
  TPersistent* GetOwner() override;
  TCustomzvDBGrid* Grid() const noexcept { return FGrid; }
  TzvDBGridSummaryGroup* Items(int Index) const {
    return static_cast<TzvDBGridSummaryGroup*>(TCollection::Items(Index));
  }
  // The first group marked DefaultGroup; nil when none is.
  TzvDBGridSummaryGroup* GetDefaultGroup() const;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TCustomzvDBGrid* FGrid;
};

// The group-name errors.
inline constexpr const char* SummaryGroupNameEmptyText = "invalidate group name !";
inline constexpr const char* SummaryGroupNameDuplicateText = "invalidate group name duplicate!";
