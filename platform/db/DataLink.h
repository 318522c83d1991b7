#pragma once
// TDataLink: what a data-aware control holds to hear a dataset through a data source, and
// TFieldDataLink, the link of a control bound to one field.
//
// The notifications (see DataSet.h for when each comes) are virtual; LayoutChanged's default calls
// DataSetChanged. A link sees a window of BufferCount records around the current one: ActiveRecord is
// the current record's row in it, RecordCount how many rows it holds; setting ActiveRecord selects the
// buffered record field reads follow (a grid paints each row so and sets it back).

#include <functional>

#include "platform/base/Component.h"
#include "platform/base/Persistent.h"
#include "platform/db/DataSet.h"
#include "platform/db/Forward.h"

class TDataLink : public TPersistent {
  ZV_CLASS(TDataLink, TPersistent)
  TDataLink() = default;
  ~TDataLink() override;

  TDataSource* DataSource() const noexcept { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  TDataSet* DataSet() const;
  bool Active() const noexcept { return FActive; }
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool Value);
  // The dataset is in dsEdit, dsInsert or dsSetKey and the link is not read-only.
  bool Editing() const noexcept { return FEditing; }
  // Asks the data source to edit (AutoEdit); answers whether the link is now editing.
  bool Edit();
  int ActiveRecord() const;
  // Raises EDatabaseError outside 0..RecordCount-1.
  void SetActiveRecord(int Value);
  int BufferCount() const noexcept { return FBufferCount; }
  // Resizes the dataset's buffer when needed and refills the window (no notification).
  void SetBufferCount(int Value);
  int RecordCount() const;
  // Calls UpdateData (RecordChanged of this link's own field writes is held back meanwhile).
  void UpdateRecord();
  bool IsLinkedTo(TDataSet* DataSet) const;

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int Distance) {
    (void)Distance;
    DataSetChanged();
  }
  // Set Field to nullptr when this link's control took the focus.
  virtual void FocusControl(TField*& Field) { (void)Field; }
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* Field) { (void)Field; }
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  friend class TDataSet;

  void DataEvent(TDataEvent Event, intptr_t Info);
  void UpdateState();
  void SetActive(bool Value);
  void SetEditing(bool Value);
  // Moves the window so that it holds the dataset's current record; returns how far it moved.
  int UpdateRange(int Shift);

  TDataSource* FDataSource = nullptr;
  int FFirstRecord = 0;
  int FBufferCount = 1;
  bool FActive = false;
  bool FEditing = false;
  bool FReadOnly = false;
  bool FUpdating = false;
};

// How a field link gives its control the focus without this layer knowing controls: the control layer
// registers a function that focuses Control and answers whether it could. nullptr unregisters.
using TFieldDataLinkFocusHook = bool (*)(TComponent* Control);
void SetFieldDataLinkFocusHook(TFieldDataLinkFocusHook Hook);

using TDataLinkNotifyEvent = std::function<void(TObject* Sender)>;

class TFieldDataLink : public TDataLink {
  ZV_CLASS(TFieldDataLink, TDataLink)
  TFieldDataLink() = default;

  const std::string& FieldName() const noexcept { return FFieldName; }
  const std::string& DataField() const noexcept { return FFieldName; }
  void SetDataField(const std::string& Value);
  // The bound field, found by name while the link is active; nullptr otherwise.
  TField* Field() const noexcept { return FField; }
  TComponent* Control() const noexcept { return FControl; }
  void SetControl(TComponent* Value) { FControl = Value; }
  // Editing and the field can be modified.
  bool Editing() const noexcept { return FEditing; }
  bool Edit();
  bool CanModify() const;
  // The control's value differs from the field's: UpdateRecord will ask for it.
  void Modified() { FModified = true; }
  bool IsModified() const noexcept { return FModified; }
  // Shows the field's value again, forgetting the control's change.
  void Reset() { RecordChanged(nullptr); }
  // Writes a pending change of the control (OnUpdateData) into the field.
  void UpdateRecord() { TDataLink::UpdateRecord(); }

  TDataLinkNotifyEvent OnDataChange;
  TDataLinkNotifyEvent OnEditingChange;
  TDataLinkNotifyEvent OnUpdateData;
  TDataLinkNotifyEvent OnActiveChange;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField*& Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  void UpdateField();
  void SetField(TField* Value);
  void UpdateEditing();

  std::string FFieldName;
  TField* FField = nullptr;
  TComponent* FControl = nullptr;
  bool FEditing = false;
  bool FModified = false;
};
