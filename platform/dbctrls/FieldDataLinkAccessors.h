#pragma once
// The accessor block of a control bound to one field through a TFieldDataLink: DataSource, DataField,
// ReadOnly, DataLink and Field, with their setters. Every field-bound control declares it the same way:
//
//   class TzvDBEdit : public TCustomEdit {
//     ZV_CLASS(TzvDBEdit, TCustomEdit)
//     ZV_FIELD_DATA_LINK_ACCESSORS(FDataLink)
//     ...
//    private:
//     TFieldDataLink* FDataLink = nullptr;  // made in the constructor, freed in the destructor
//   };
//
// A macro rather than a base class, so that the accessors are the control's own members for its
// published-property table. Setting a data source asks it for its free notification; the control's
// Notification forgets the source when it goes.

#include <string>

#include "platform/base/Component.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSource.h"

#define ZV_FIELD_DATA_LINK_ACCESSORS(Link)                                                \
 public:                                                                                  \
  TDataSource* DataSource() const { return Link->DataSource(); }                          \
  void SetDataSource(TDataSource* Value) { SetFieldDataLinkSource(this, Link, Value); }   \
  const std::string& DataField() const { return Link->FieldName(); }                      \
  void SetDataField(const std::string& Value) { Link->SetDataField(Value); }              \
  bool ReadOnly() const { return Link->ReadOnly(); }                                      \
  void SetReadOnly(bool Value) { Link->SetReadOnly(Value); }                              \
  TFieldDataLink* DataLink() const noexcept { return Link; }                              \
  TField* Field() const { return Link->Field(); }

// Links Link to Value and asks Value to tell Control when it is freed.
void SetFieldDataLinkSource(TComponent* Control, TFieldDataLink* Link, TDataSource* Value);
