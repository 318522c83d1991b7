#pragma once
// Fields of a dataset: TField and its kinds, the field list of a dataset (TFields) and the field
// definitions a dataset describes its records with (TFieldDefs).
//
// A field reads and writes the record the dataset shows at the moment: its current record, the row a
// data link selected through ActiveRecord, or the record being calculated or filtered. Values are
// Variants of one type per kind (text for string and memo fields, bytes in a string for binary and blob
// fields, int for the integer kinds, double for float and currency fields, Currency for BCD fields,
// a date for the date and time kinds, bool for Boolean fields); Null when the field has no value.
// Null reads as 0, '' or False through the As... accessors. A conversion that fails raises
// EConvertError; a value outside a field's range raises EDatabaseError.
//
// Persistent fields are made by a form (owned by it, DataSet set by the form text); default fields are
// made by the dataset when it opens without persistent ones and freed when it closes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Alignment.h"
#include "platform/base/Collection.h"
#include "platform/base/Component.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TypInfo.h"
#include "platform/base/Variants.h"
#include "platform/db/Forward.h"

class TStream;
class TStrings;

// The ordinals matter: callers test ranges of them (ftSmallint..ftDateTime are the plain scalar types).
enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary
};
ZV_ENUM_NAMES(TFieldType, "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
              "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob",
              "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary")
using TBlobType = TFieldType;

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };
ZV_ENUM_NAMES(TFieldKind, "fkData", "fkCalculated", "fkLookup", "fkInternalCalc")

// Horizontal alignment of a value in its cell or control.

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

using TFieldGetTextEvent = std::function<void(TField* Sender, std::string& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const std::string& Text)>;

// The class of field that holds values of a type; nullptr for ftUnknown.
TClass FieldClassOf(TFieldType DataType);

class TField : public TComponent {
  ZV_CLASS(TField, TComponent)
  explicit TField(TComponent* AOwner);
  ~TField() override;
  void BeforeDestruction() override;
  static void Publish(TPropertyList& L);

  // The dataset the field belongs to; setting it moves the field into that dataset's field list
  // (raises EDatabaseError while either dataset is open).
  TDataSet* DataSet() const noexcept { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  const std::string& FieldName() const noexcept { return FFieldName; }
  void SetFieldName(const std::string& Value);
  // 1-based position of the field's definition; 0 for calculated and lookup fields and while unbound.
  int FieldNo() const noexcept { return FFieldNo; }
  // The position in the dataset's field list; setting it moves the field (LayoutChanged to the links).
  int Index() const;
  void SetIndex(int Value);
  TFieldType DataType() const noexcept { return FDataType; }
  TFieldKind FieldKind() const noexcept { return FFieldKind; }
  void SetFieldKind(TFieldKind Value);
  bool Calculated() const noexcept { return FFieldKind == fkCalculated; }
  bool Lookup() const noexcept { return FFieldKind == fkLookup; }

  // A lookup field shows LookupResultField of the LookupDataSet record whose LookupKeyFields equal
  // this dataset's KeyFields.
  TDataSet* LookupDataSet() const noexcept { return FLookupDataSet; }
  void SetLookupDataSet(TDataSet* Value);
  const std::string& LookupKeyFields() const noexcept { return FLookupKeyFields; }
  void SetLookupKeyFields(const std::string& Value) { FLookupKeyFields = Value; }
  const std::string& LookupResultField() const noexcept { return FLookupResultField; }
  void SetLookupResultField(const std::string& Value) { FLookupResultField = Value; }
  const std::string& KeyFields() const noexcept { return FKeyFields; }
  void SetKeyFields(const std::string& Value) { FKeyFields = Value; }

  // Values. Writing needs the dataset in dsEdit or dsInsert (or calculating).
  virtual Variant Value() const;
  virtual void SetValue(const Variant& Value);
  // The value as the record holds it outside the edit: while a record is edited, what it was before;
  // Null for a record being inserted.
  Variant OldValue() const;
  // The value as the record holds it, read in place: nullptr when Null or there is no record. Good
  // until the dataset moves or the record changes; what Value gives is a copy of it.
  const Variant* ValueInPlace() const;
  Variant AsVariant() const { return Value(); }
  void SetAsVariant(const Variant& V) { SetValue(V); }
  virtual std::string AsString() const;
  virtual void SetAsString(const std::string& Value);
  virtual int AsInteger() const;
  virtual void SetAsInteger(int Value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double Value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool Value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime Value);
  virtual Currency AsCurrency() const;
  virtual void SetAsCurrency(Currency Value);

  // The text an editor shows and takes (through OnGetText / OnSetText when assigned), and the text a
  // display shows (through OnGetText).
  std::string Text() const;
  void SetText(const std::string& Value);
  std::string DisplayText() const;
  // DisplayText written into Text, whose memory a caller filling many cells keeps.
  void GetDisplayText(std::string& Text) const;

  bool IsNull() const;
  virtual void Clear();
  // The raw value: false (and Buffer untouched) when Null or there is no record.
  bool GetData(Variant& Buffer) const;
  // Writes Buffer as the value (already of the field's type; Null clears).
  void SetData(const Variant& Buffer);

  // Falls back to the field name when not set.
  std::string DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const std::string& Value);
  std::string DisplayName() const { return DisplayLabel(); }
  // Characters a display gives the value; set or the kind's default.
  int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultDisplayWidth(); }
  void SetDisplayWidth(int Value);
  TAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool Required() const noexcept { return FRequired; }
  void SetRequired(bool Value) { FRequired = Value; }
  bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool Value);
  int Size() const noexcept { return FSize; }
  void SetSize(int Value);
  // Bytes a record buffer of the classic layout gives the value.
  virtual int DataSize() const { return 0; }
  const std::string& EditMask() const noexcept { return FEditMask; }
  void SetEditMask(const std::string& Value);

  // Not read-only, a data field, and the dataset (when open) can be modified.
  virtual bool CanModify() const;
  virtual bool IsValidChar(char32_t Ch) const;
  virtual bool IsBlob() const { return false; }
  // Asks the data links to focus the control that edits this field.
  void FocusControl();
  // A field copies another field's value; nullptr clears.
  void Assign(TPersistent* Source) override;

  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

  // Form streaming: a field's parent is its dataset.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  virtual void GetText(std::string& Text, bool DisplayText) const;
  virtual void SetTextValue(const std::string& Text) { SetAsString(Text); }
  virtual int DefaultDisplayWidth() const { return 10; }
  void SetDataType(TFieldType Value) noexcept { FDataType = Value; }
  // The value's pointer in the dataset's record, or nullptr when the field shows no record.
  const Variant* ValuePtr() const;
  [[noreturn]] void AccessError(const char* TypeName) const;
  [[noreturn]] void RangeError(const std::string& Value, const std::string& Min, const std::string& Max) const;
  // Tells the links of a change that affects how fields are shown.
  void PropertyChanged(bool LayoutAffected);
  void CheckInactive() const;
  // Null for a Null or Empty value, else nothing (true: the caller stops).
  bool ClearIfNull(const Variant& Value);

 private:
  friend class TDataSet;
  friend class TFields;

  TDataSet* FDataSet = nullptr;
  std::string FFieldName;
  int FFieldNo = 0;
  int FSlot = -1;  // the value's index in a record buffer while the dataset is open
  TFieldType FDataType = ftUnknown;
  TFieldKind FFieldKind = fkData;
  TDataSet* FLookupDataSet = nullptr;
  std::string FLookupKeyFields;
  std::string FLookupResultField;
  std::string FKeyFields;
  std::string FDisplayLabel;
  int FDisplayWidth = 0;
  TAlignment FAlignment = taLeftJustify;
  bool FReadOnly = false;
  bool FRequired = false;
  bool FVisible = true;
  int FSize = 0;
  std::string FEditMask;
};

// ---- text ----

class TStringField : public TField {
  ZV_CLASS(TStringField, TField)
  explicit TStringField(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  std::string AsString() const override;
  // Text longer than Size characters is cut at Size; '' is Null.
  void SetAsString(const std::string& Value) override;
  int AsInteger() const override;
  void SetAsInteger(int Value) override;
  double AsFloat() const override;
  void SetAsFloat(double Value) override;
  // 'T', 't', 'Y', 'y' read True, 'F', 'f', 'N', 'n' False (the first character decides).
  bool AsBoolean() const override;
  void SetAsBoolean(bool Value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime Value) override;
  Currency AsCurrency() const override;
  void SetAsCurrency(Currency Value) override;
  int DataSize() const override { return Size() + 1; }

 protected:
  int DefaultDisplayWidth() const override { return Size(); }
};

// ---- numbers ----

class TNumericField : public TField {
  ZV_CLASS(TNumericField, TField)
  explicit TNumericField(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  // FormatFloat pictures for display and edit text; empty means the plain form.
  const std::string& DisplayFormat() const noexcept { return FDisplayFormat; }
  void SetDisplayFormat(const std::string& Value);
  const std::string& EditFormat() const noexcept { return FEditFormat; }
  void SetEditFormat(const std::string& Value);
  bool IsValidChar(char32_t Ch) const override;

 private:
  std::string FDisplayFormat;
  std::string FEditFormat;
};

class TIntegerField : public TNumericField {
  ZV_CLASS(TIntegerField, TNumericField)
  explicit TIntegerField(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  // Both 0: the type's own range.
  int MinValue() const noexcept { return FMinValue; }
  void SetMinValue(int Value) { FMinValue = Value; }
  int MaxValue() const noexcept { return FMaxValue; }
  void SetMaxValue(int Value) { FMaxValue = Value; }

  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  int AsInteger() const override;
  void SetAsInteger(int Value) override;
  double AsFloat() const override;
  void SetAsFloat(double Value) override;  // rounded
  Currency AsCurrency() const override;
  void SetAsCurrency(Currency Value) override;
  int DataSize() const override { return 4; }

 protected:
  TIntegerField(TComponent* AOwner, TFieldType DataType, int64_t TypeMin, int64_t TypeMax);
  void GetText(std::string& Text, bool DisplayText) const override;
  int DefaultDisplayWidth() const override { return 11; }

 private:
  void CheckRange(int64_t Value) const;
  int64_t FTypeMin;
  int64_t FTypeMax;
  int FMinValue = 0;
  int FMaxValue = 0;
};

class TSmallintField : public TIntegerField {
  ZV_CLASS(TSmallintField, TIntegerField)
  explicit TSmallintField(TComponent* AOwner) : TIntegerField(AOwner, ftSmallint, -32768, 32767) {}
  int DataSize() const override { return 2; }

 protected:
  int DefaultDisplayWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
  ZV_CLASS(TWordField, TIntegerField)
  explicit TWordField(TComponent* AOwner) : TIntegerField(AOwner, ftWord, 0, 65535) {}
  int DataSize() const override { return 2; }

 protected:
  int DefaultDisplayWidth() const override { return 5; }
};

class TAutoIncField : public TIntegerField {
  ZV_CLASS(TAutoIncField, TIntegerField)
  explicit TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner, ftAutoInc, INT32_MIN, INT32_MAX) {}
};

class TFloatField : public TNumericField {
  ZV_CLASS(TFloatField, TNumericField)
  explicit TFloatField(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  // Shown as money (the locale's currency format) when set.
  bool Currency() const noexcept { return FCurrency; }
  void SetCurrency(bool Value);
  // Significant digits of the plain text form.
  int Precision() const noexcept { return FPrecision; }
  void SetPrecision(int Value);
  // Both 0: no range.
  double MinValue() const noexcept { return FMinValue; }
  void SetMinValue(double Value) { FMinValue = Value; }
  double MaxValue() const noexcept { return FMaxValue; }
  void SetMaxValue(double Value) { FMaxValue = Value; }

  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  int AsInteger() const override;  // rounded
  void SetAsInteger(int Value) override;
  double AsFloat() const override;
  void SetAsFloat(double Value) override;
  ::Currency AsCurrency() const override;
  void SetAsCurrency(::Currency Value) override;
  bool IsValidChar(char32_t Ch) const override;
  int DataSize() const override { return 8; }

 protected:
  void GetText(std::string& Text, bool DisplayText) const override;

 private:
  bool FCurrency = false;
  int FPrecision = 15;
  double FMinValue = 0;
  double FMaxValue = 0;
};

class TCurrencyField : public TFloatField {
  ZV_CLASS(TCurrencyField, TFloatField)
  explicit TCurrencyField(TComponent* AOwner);
};

// Exact decimal numbers, held as Currency (four decimals).
class TBCDField : public TNumericField {
  ZV_CLASS(TBCDField, TNumericField)
  explicit TBCDField(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  bool Currency() const noexcept { return FCurrency; }
  void SetCurrency(bool Value);
  // Total digits; 0 means the most Currency holds.
  int Precision() const noexcept { return FPrecision; }
  void SetPrecision(int Value);
  ::Currency MinValue() const noexcept { return FMinValue; }
  void SetMinValue(::Currency Value) { FMinValue = Value; }
  ::Currency MaxValue() const noexcept { return FMaxValue; }
  void SetMaxValue(::Currency Value) { FMaxValue = Value; }

  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  int AsInteger() const override;
  void SetAsInteger(int Value) override;
  double AsFloat() const override;
  void SetAsFloat(double Value) override;
  ::Currency AsCurrency() const override;
  void SetAsCurrency(::Currency Value) override;
  bool IsValidChar(char32_t Ch) const override;
  int DataSize() const override { return 34; }

 protected:
  void GetText(std::string& Text, bool DisplayText) const override;

 private:
  bool FCurrency = false;
  int FPrecision = 0;
  ::Currency FMinValue;
  ::Currency FMaxValue;
};

// ---- Booleans ----

class TBooleanField : public TField {
  ZV_CLASS(TBooleanField, TField)
  explicit TBooleanField(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  // "TrueText;FalseText"; either may be empty.
  const std::string& DisplayValues() const noexcept { return FDisplayValues; }
  void SetDisplayValues(const std::string& Value);

  std::string AsString() const override;
  // Matches the start of the true or false text, ignoring case.
  void SetAsString(const std::string& Value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool Value) override;
  int DataSize() const override { return 2; }

 protected:
  int DefaultDisplayWidth() const override;

 private:
  std::string FDisplayValues = "True;False";
  std::string FTrueText = "True";
  std::string FFalseText = "False";
};

// ---- dates and times ----

class TDateTimeField : public TField {
  ZV_CLASS(TDateTimeField, TField)
  explicit TDateTimeField(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  // A FormatDateTime picture for the display text; empty means the locale's form for the kind.
  const std::string& DisplayFormat() const noexcept { return FDisplayFormat; }
  void SetDisplayFormat(const std::string& Value);

  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  double AsFloat() const override;
  void SetAsFloat(double Value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime Value) override;
  int DataSize() const override { return 8; }

 protected:
  TDateTimeField(TComponent* AOwner, TFieldType DataType);
  void GetText(std::string& Text, bool DisplayText) const override;
  int DefaultDisplayWidth() const override { return 18; }

 private:
  std::string FDisplayFormat;
};

// Keeps only the date.
class TDateField : public TDateTimeField {
  ZV_CLASS(TDateField, TDateTimeField)
  explicit TDateField(TComponent* AOwner) : TDateTimeField(AOwner, ftDate) {}
  int DataSize() const override { return 4; }

 protected:
  int DefaultDisplayWidth() const override { return 10; }
};

// Keeps only the time of day.
class TTimeField : public TDateTimeField {
  ZV_CLASS(TTimeField, TDateTimeField)
  explicit TTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftTime) {}
  int DataSize() const override { return 4; }

 protected:
  int DefaultDisplayWidth() const override { return 10; }
};

// ---- binary ----

// Raw bytes, held in a string.
class TBinaryField : public TField {
  ZV_CLASS(TBinaryField, TField)
  static void Publish(TPropertyList& L);
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;  // cut at Size bytes

 protected:
  TBinaryField(TComponent* AOwner, TFieldType DataType);
};

class TBytesField : public TBinaryField {
  ZV_CLASS(TBytesField, TBinaryField)
  explicit TBytesField(TComponent* AOwner) : TBinaryField(AOwner, ftBytes) {}
  int DataSize() const override { return Size(); }
};

class TVarBytesField : public TBinaryField {
  ZV_CLASS(TVarBytesField, TBinaryField)
  explicit TVarBytesField(TComponent* AOwner) : TBinaryField(AOwner, ftVarBytes) {}
  int DataSize() const override { return Size() + 2; }
};

// ---- blobs ----

class TBlobField : public TField {
  ZV_CLASS(TBlobField, TField)
  explicit TBlobField(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  TBlobType BlobType() const noexcept { return DataType(); }
  void SetBlobType(TBlobType Value);
  int BlobSize() const;
  bool IsBlob() const override { return true; }

  std::string AsString() const override;  // the bytes (the text of a memo)
  void SetAsString(const std::string& Value) override;
  void LoadFromStream(TStream* Stream);  // from the stream's position to its end
  void SaveToStream(TStream* Stream) const;
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;
  // Takes another blob field's value, a string list's text, or a picture (through the hook the drawing
  // layer registers with SetGraphicFieldAssignHook).
  void Assign(TPersistent* Source) override;

 protected:
  // "(BLOB)" when the field has data, "(blob)" when it has none; the same for memo and graphic fields.
  void GetText(std::string& Text, bool DisplayText) const override;
  virtual const char* ClassDescription() const { return "blob"; }
};

class TMemoField : public TBlobField {
  ZV_CLASS(TMemoField, TBlobField)
  explicit TMemoField(TComponent* AOwner);

 protected:
  const char* ClassDescription() const override { return "memo"; }
};

class TGraphicField : public TBlobField {
  ZV_CLASS(TGraphicField, TBlobField)
  explicit TGraphicField(TComponent* AOwner);

 protected:
  const char* ClassDescription() const override { return "graphic"; }
};

// How a picture gets into a blob field without this layer knowing pictures: the drawing layer registers
// a function that writes Source (a picture or graphic) as its stream bytes and answers whether it knew
// Source. A graphic field puts its header before the bytes; no bytes clear the field. nullptr
// unregisters.
using TGraphicFieldAssignHook = bool (*)(TPersistent* Source, std::string& Data);
void SetGraphicFieldAssignHook(TGraphicFieldAssignHook Hook);

// ---- the field list ----

class TFields : public TObject {
  ZV_CLASS(TFields, TObject)
  explicit TFields(TDataSet* ADataSet) : FDataSet(ADataSet) {}

  int Count() const noexcept { return int(FList.size()); }
  TField* Fields(int Index) const;  // raises EListError when out of range
  TField* operator[](int Index) const { return Fields(Index); }
  TDataSet* DataSet() const noexcept { return FDataSet; }
  int IndexOf(const TField* Field) const;
  TField* FindField(std::string_view FieldName) const;  // case-insensitive
  TField* FieldByName(std::string_view FieldName) const;  // EDatabaseError "Field 'X' not found"
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }

 private:
  friend class TDataSet;
  friend class TField;
  void Add(TField* Field);
  void Remove(TField* Field);
  void Move(int CurIndex, int NewIndex);

  TDataSet* FDataSet;
  std::vector<TField*> FList;
};

// ---- field definitions ----

class TFieldDef : public TCollectionItem {
  ZV_CLASS(TFieldDef, TCollectionItem)
  explicit TFieldDef(TCollection* Collection) : TCollectionItem(Collection) {}

  const std::string& Name() const noexcept { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  TFieldType DataType() const noexcept { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  // Characters of a string field, bytes of a bytes field, decimals of a BCD field.
  int Size() const noexcept { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  int Precision() const noexcept { return FPrecision; }
  void SetPrecision(int Value) { FPrecision = Value; }
  bool Required() const noexcept { return FRequired; }
  void SetRequired(bool Value) { FRequired = Value; }
  int FieldNo() const { return Index() + 1; }
  TClass FieldClass() const { return FieldClassOf(FDataType); }
  // Makes a field of the definition's kind, owned by Owner, in the definitions' dataset.
  TField* CreateField(TComponent* Owner);
  void Assign(TPersistent* Source) override;

 protected:
  std::string GetDisplayName() override { return FName; }

 private:
  std::string FName;
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  int FPrecision = 0;
  bool FRequired = false;
};

class TFieldDefs : public TOwnedCollection {
  ZV_CLASS(TFieldDefs, TOwnedCollection)
  explicit TFieldDefs(TDataSet* ADataSet);

  TFieldDef* Items(int Index) const { return static_cast<TFieldDef*>(TCollection::Items(Index)); }
  TFieldDef* operator[](int Index) const { return Items(Index); }
  TDataSet* DataSet() const noexcept { return FDataSet; }
  TFieldDef* AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }
  // Raises EDatabaseError for an empty or repeated name or a size the type does not take.
  void Add(const std::string& Name, TFieldType DataType, int Size = 0, bool Required = false);
  int IndexOf(std::string_view Name) const;  // case-insensitive; -1 when absent
  TFieldDef* Find(std::string_view Name) const;  // EDatabaseError "Field 'X' not found"

 private:
  TDataSet* FDataSet;
};
