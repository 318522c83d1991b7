#pragma once
// The data-bound editors (unit zvDBEdtr): the lookup editor with its data-aware popup list, and the
// blob editor with its popup window (editors/zvDBEdtr/BlobEdit.h).

#include <string>

#include "editors/zvExEdtr.h"
#include "platform/base/Variants.h"
#include "platform/dbctrls/PopupDataList.h"
#include "platform/vcl/ShortCuts.h"

class TDataSource;
class TField;

// ---- the lookup editor ----

// The list under a lookup editor: the platform's popup data list, framed as a raised tool window when
// not flat.
class TPopupDBLookupListBox : public TPopupDataList {
  ZV_CLASS(TPopupDBLookupListBox, TPopupDataList)
  using TPopupDataList::TPopupDataList;

  bool Flat() const noexcept { return FFlat; }
  // A change makes the window again.
  void SetFlat(bool Value);

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  bool FFlat = false;
};

// Edits a lookup field: typing searches the lookup dataset by its result field and writes the found
// record's key into the key field at once; the list of the lookup dataset drops down.
class TzvInplaceLookupEdit : public TzvInplaceDropDownEdit {
  ZV_CLASS(TzvInplaceLookupEdit, TzvInplaceDropDownEdit)
  explicit TzvInplaceLookupEdit(TComponent* AOwner);
  ~TzvInplaceLookupEdit() override;
  void BeforeDestruction() override;

  TPopupDBLookupListBox* LookupList() const noexcept { return FLookupList; }
  TDataSource* ListSource() const noexcept { return FListSource; }
  bool Searching() const noexcept { return FSearching; }
  const std::string& SearchText() const noexcept { return FSearchText; }

  // The lookup editor's slots, in order.
  virtual void SetKeyValue(const Variant& Value);
  virtual void DoCloseUp(Variant& Value, bool& Accept) { (void)Value, (void)Accept; }
  virtual TShortCut GetClearKey() { return 0; }
  virtual TField* GetField() { return nullptr; }
  virtual bool GetImmediateDropDown() { return true; }
  // 0: the editor's width.
  virtual int GetListWidth() { return 0; }
  virtual int GetDropDownRows() { return 7; }
  // Empty: the lookup result field.
  virtual void GetListFieldName(std::string& Name) { Name.clear(); }
  virtual int GetListFieldIndex() { return 0; }
  virtual void ClearValue();

  void InitFromContainer() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  // The list follows the key field's value, not the typed text.
  void SyncDropDownList(const std::string& Text) override;
  void CloseUp(bool Accept) override;
  void DropDown() override;

 private:
  void ResetSearch();
  // The key of the edited record: one value, or an array for ';'-separated key fields.
  Variant KeyFieldValue();
  // SetKeyValue with the storing flag set during the call, so that the host can tell its own write.
  void StoreKeyValue(const Variant& Value);
  void SelectFrom(int Start);
  void SetListKey(const Variant& Key);

  TPopupDBLookupListBox* FLookupList = nullptr;
  TDataSource* FListSource = nullptr;
  bool FSearching = false;
  std::string FSearchText;
  bool FTyping = false;
};

#include "editors/zvDBEdtr/BlobEdit.h"

// Start-up and shut-down of the unit: the texts and the blob icons.
void InitializeDBEdtr();
void FinalizeDBEdtr();
