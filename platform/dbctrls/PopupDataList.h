#pragma once
// TPopupDataList: the list that drops down under a lookup editor. A top-level popup window owned by its
// parent's form, never activated and never focused: its editor keeps the keyboard and passes keys on.
// It shows the list fields of RowCount records of ListSource's dataset as columns, the current record
// highlighted, and moves that record by keys, mouse, wheel and typed search.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Variants.h"
#include "platform/db/DataLink.h"
#include "platform/vcl/Controls.h"

class TDataSource;
class TField;
class TPopupDataList;

// The list's window on the dataset: RowCount buffered records.
class TPopupDataListLink : public TDataLink {
  ZV_CLASS(TPopupDataListLink, TDataLink)
  explicit TPopupDataListLink(TPopupDataList* List) : FList(List) {}

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
  void LayoutChanged() override;

 private:
  TPopupDataList* FList;
};

class TPopupDataList : public TCustomControl {
  ZV_CLASS(TPopupDataList, TCustomControl)
  explicit TPopupDataList(TComponent* AOwner);
  ~TPopupDataList() override;
  void BeforeDestruction() override;

  // Setting it connects the list (fields looked up, rows filled); nullptr disconnects. A key or list
  // field missing from the dataset raises EDatabaseError and leaves the list disconnected.
  TDataSource* ListSource() const;
  void SetListSource(TDataSource* Value);
  const std::string& KeyField() const noexcept { return FKeyField; }
  void SetKeyField(const std::string& Value);
  // Field names separated by ';', shown as columns from the left.
  const std::string& ListField() const noexcept { return FListField; }
  void SetListField(const std::string& Value);
  // The list field typed characters search.
  int ListFieldIndex() const noexcept { return FListFieldIndex; }
  void SetListFieldIndex(int Value);
  int RowCount() const noexcept { return FRowCount; }
  void SetRowCount(int Value);
  // The current record's key; Null when no row is selected.
  Variant KeyValue() const;
  // Locates the key; Null or a key not found selects no row.
  void SetKeyValue(const Variant& Value);
  // Height of one row for the font.
  int RowHeight() const noexcept { return FRowHeight; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TPopupDataListLink;
  void LinkActiveChanged();
  void LinkDataChanged();
  void FindFields();
  void UpdateRowHeight();
  void UpdateScrollBar();
  // Moves the current record Distance rows, the selection shown again.
  void MoveBy(int Distance);
  void SelectRowAt(int Y);
  void Search(const std::string& Text);
  void ResetSearch() { FSearchText.clear(); }

  std::unique_ptr<TPopupDataListLink> FLink;
  std::string FKeyField;
  std::string FListField;
  int FListFieldIndex = 0;
  int FRowCount = 7;
  int FRowHeight = 0;
  TField* FKey = nullptr;
  std::vector<TField*> FListFields;
  bool FNoRow = false;  // a key set by code was Null or not found
  std::string FSearchText;
  DWORD FSearchTick = 0;
};
