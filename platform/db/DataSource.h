#pragma once
// TDataSource: connects data links (controls) to a dataset and passes its notifications on.
//
// Its State follows the dataset's (dsInactive while disabled or without a dataset); a change of it
// reaches the links as ActiveChanged (to or from dsInactive) or EditingChanged, then OnStateChange.
// Every other notification goes to the links first, then OnDataChange (for field, record, scroll,
// change and layout notifications) or OnUpdateData (for UpdateRecord). When the dataset is freed the
// data source lets go of it.

#include <functional>
#include <vector>

#include "platform/base/Component.h"
#include "platform/base/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Forward.h"

using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;

class TDataSource : public TComponent {
  ZV_CLASS(TDataSource, TComponent)
  explicit TDataSource(TComponent* AOwner);
  ~TDataSource() override;
  void BeforeDestruction() override;
  static void Publish(TPropertyList& L);

  TDataSet* DataSet() const noexcept { return FDataSet; }
  // Raises EDatabaseError "Circular datalinks are not allowed" when DataSet is linked back to this.
  void SetDataSet(TDataSet* Value);
  bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool Value);
  // Whether a control's Edit starts editing the dataset.
  bool AutoEdit() const noexcept { return FAutoEdit; }
  void SetAutoEdit(bool Value) { FAutoEdit = Value; }
  TDataSetState State() const noexcept { return FState; }
  // Starts editing the dataset when AutoEdit and it is browsing.
  void Edit();
  // Whether DataSet's master chain leads back to this data source.
  bool IsLinkedTo(TDataSet* DataSet) const;

  int DataLinkCount() const noexcept { return int(FDataLinks.size()); }
  TDataLink* DataLinks(int Index) const { return FDataLinks.at(size_t(Index)); }

  TDataChangeEvent OnDataChange;
  TNotifyEvent OnStateChange;
  TNotifyEvent OnUpdateData;

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDataSet;
  friend class TDataLink;

  void AddDataLink(TDataLink* Link);
  void RemoveDataLink(TDataLink* Link);
  void DataEvent(TDataEvent Event, intptr_t Info);
  void UpdateState();
  void SetState(TDataSetState Value);

  TDataSet* FDataSet = nullptr;
  bool FEnabled = true;
  bool FAutoEdit = true;
  TDataSetState FState = dsInactive;
  std::vector<TDataLink*> FDataLinks;
};
