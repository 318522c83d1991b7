// TField (the part every kind shares), TFields and the field definitions.

#include <algorithm>

#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

// Several type codes share one class: ftBlob, ftParadoxOle, ftDBaseOle and ftTypedBinary all get
// TBlobField, and ftMemo and ftFmtMemo both get TMemoField. ftUnknown, and any value the switch
// does not list, returns nullptr, which CreateField turns into an EDatabaseError.
TClass FieldClassOf(TFieldType DataType) {
  switch (DataType) {
    case ftString: return TStringField::StaticClass();
    case ftSmallint: return TSmallintField::StaticClass();
    case ftInteger: return TIntegerField::StaticClass();
    case ftWord: return TWordField::StaticClass();
    case ftBoolean: return TBooleanField::StaticClass();
    case ftFloat: return TFloatField::StaticClass();
    case ftCurrency: return TCurrencyField::StaticClass();
    case ftBCD: return TBCDField::StaticClass();
    case ftDate: return TDateField::StaticClass();
    case ftTime: return TTimeField::StaticClass();
    case ftDateTime: return TDateTimeField::StaticClass();
    case ftBytes: return TBytesField::StaticClass();
    case ftVarBytes: return TVarBytesField::StaticClass();
    case ftAutoInc: return TAutoIncField::StaticClass();
    case ftBlob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: return TBlobField::StaticClass();
    case ftMemo:
    case ftFmtMemo: return TMemoField::StaticClass();
    case ftGraphic: return TGraphicField::StaticClass();
    case ftUnknown: break;
  }
  return nullptr;
}

// ---- TField ----

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::~TField() = default;

// The dataset is closed before RemoveField drops the field from its list. The free notification on
// the lookup dataset is withdrawn so that dataset cannot later call Notification on a freed field.
void TField::BeforeDestruction() {
  // A dataset cannot show records with a field going away under it.
  if (FDataSet) {
    if (FDataSet->Active()) FDataSet->Close();
    FDataSet->RemoveField(this);
  }
  if (FLookupDataSet) {
    FLookupDataSet->RemoveFreeNotification(this);
    FLookupDataSet = nullptr;
  }
  inherited::BeforeDestruction();
}

// DisplayLabel and DisplayWidth are read through lambdas on the raw members, not DisplayLabel()
// and DisplayWidth(). An unset label therefore streams as empty rather than the field name, and an
// unset width streams as 0 rather than the kind's default.
void TField::Publish(TPropertyList& L) {
  L.Property("Alignment", &TField::Alignment, &TField::SetAlignment, taLeftJustify);
  L.Property<TField>("DisplayLabel", [](TField& F) { return F.FDisplayLabel; }, &TField::SetDisplayLabel);
  L.Property<TField>("DisplayWidth", [](TField& F) { return F.FDisplayWidth; }, &TField::SetDisplayWidth, 0);
  L.Property("EditMask", &TField::EditMask, &TField::SetEditMask);
  L.Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind, fkData);
  L.Property("FieldName", &TField::FieldName, &TField::SetFieldName);
  L.Property("KeyFields", &TField::KeyFields, &TField::SetKeyFields);
  L.Property("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet);
  L.Property("LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields);
  L.Property("LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField);
  L.Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly, false);
  L.Property("Required", &TField::Required, &TField::SetRequired, false);
  L.Property("Size", &TField::Size, &TField::SetSize, 0);
  L.Property("Visible", &TField::Visible, &TField::SetVisible, true);
  L.Property("OnGetText", &TField::OnGetText);
  L.Property("OnSetText", &TField::OnSetText);
}

// Both datasets are checked for being closed before either list changes, so a failing check leaves
// the field where it was. FDataSet is never written here; it changes only through the RemoveField
// and AddField calls.
void TField::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  if (FDataSet) FDataSet->CheckInactive();
  if (Value) Value->CheckInactive();
  if (FDataSet) FDataSet->RemoveField(this);
  if (Value) Value->AddField(this);
}

// TFields::Add checks names for duplicates when a field joins a list; renaming here does not
// compare against the other fields.
void TField::SetFieldName(const std::string& Value) {
  if (Value == FFieldName) return;
  CheckInactive();
  FFieldName = Value;
}

int TField::Index() const { return FDataSet ? FDataSet->Fields()->IndexOf(this) : -1; }

// The index is clamped into the list. With 5 fields, SetIndex(9) moves to 4 and SetIndex(-3) moves
// to 0. An unbound field ignores the call.
void TField::SetIndex(int Value) {
  if (!FDataSet) return;
  TFields* List = FDataSet->Fields();
  int Current = List->IndexOf(this);
  Value = std::clamp(Value, 0, List->Count() - 1);
  if (Current == Value) return;
  List->Move(Current, Value);
  PropertyChanged(true);
}

void TField::SetFieldKind(TFieldKind Value) {
  if (Value == FFieldKind) return;
  CheckInactive();
  FFieldKind = Value;
}

// The free notification moves from the old lookup dataset to the new one, so Notification can
// clear FLookupDataSet when that dataset is destroyed.
void TField::SetLookupDataSet(TDataSet* Value) {
  if (Value == FLookupDataSet) return;
  CheckInactive();
  if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
  FLookupDataSet = Value;
  if (Value) Value->FreeNotification(this);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FLookupDataSet) FLookupDataSet = nullptr;
}

TComponent* TField::GetParentComponent() const { return FDataSet; }

// A parent that is not a TDataSet is ignored, leaving the field unbound.
void TField::SetParentComponent(TComponent* Value) {
  if (auto* D = dynamic_cast<TDataSet*>(Value)) SetDataSet(D);
}

void TField::CheckInactive() const {
  if (FDataSet) FDataSet->CheckInactive();
}

const Variant* TField::ValuePtr() const { return FDataSet ? FDataSet->FieldValue(this) : nullptr; }

// Null and Empty both count as no value, so IsNull, GetData and Value treat an Empty variant
// exactly like Null.
const Variant* TField::ValueInPlace() const {
  const Variant* P = ValuePtr();
  return !P || P->IsNull() || P->IsEmpty() ? nullptr : P;
}

bool TField::IsNull() const { return !ValueInPlace(); }

bool TField::GetData(Variant& Buffer) const {
  const Variant* P = ValueInPlace();
  if (!P) return false;
  Buffer = *P;
  return true;
}

// The value goes to the dataset unchanged. Its type is not checked against the field here, which
// is why callers convert first.
void TField::SetData(const Variant& Buffer) {
  if (!FDataSet) DatabaseError(Format("Field '%s' has no dataset", {DisplayName()}));
  FDataSet->SetFieldData(this, Buffer);
}

void TField::Clear() { SetData(Null()); }

// Returns true after clearing, so SetValue can stop before dispatching on the variant type.
bool TField::ClearIfNull(const Variant& Value) {
  if (!Value.IsNull() && !Value.IsEmpty()) return false;
  Clear();
  return true;
}

Variant TField::Value() const {
  const Variant* P = ValueInPlace();
  return P ? *P : Null();
}

Variant TField::OldValue() const { return FDataSet ? FDataSet->OldFieldValue(this) : Null(); }

// A Variant goes in through the accessor of its own type, so each kind converts it its own way (and
// text that is no number raises EConvertError, as typed text would).
void TField::SetValue(const Variant& V) {
  // Null and Empty clear the field before the type switch, so they never reach the AccessError
  // default.
  if (ClearIfNull(V)) return;
  switch (V.VarType()) {
    case varString: SetAsString(V.AsString()); break;
    case varBoolean: SetAsBoolean(V.AsBoolean()); break;
    case varSmallint:
    case varInteger:
    case varByte: SetAsInteger(V.AsInteger()); break;
    // An Int64 that fits in int goes to SetAsInteger (42 → SetAsInteger(42)). A larger one goes to
    // SetAsFloat (3000000000 → SetAsFloat(3e9)).
    case varInt64: {
      int64_t I = V.AsInt64();
      if (I < INT32_MIN || I > INT32_MAX)
        SetAsFloat(double(I));
      else
        SetAsInteger(int(I));
      break;
    }
    case varSingle:
    case varDouble: SetAsFloat(V.AsDouble()); break;
    case varCurrency: SetAsCurrency(V.AsCurrency()); break;
    case varDate: SetAsDateTime(V.AsDateTime()); break;
    // Any other variant type raises "Cannot access field '…' as type Variant".
    default: AccessError("Variant");
  }
}

// A field with no value reads as an empty string; otherwise VarToStr formats whatever the record
// holds.
std::string TField::AsString() const {
  Variant V;
  return GetData(V) ? VarToStr(V) : std::string();
}
// Every base accessor raises through AccessError. Because that call is [[noreturn]], the
// value-returning ones need no return statement.
void TField::SetAsString(const std::string&) { AccessError("String"); }
int TField::AsInteger() const { AccessError("Integer"); }
void TField::SetAsInteger(int) { AccessError("Integer"); }
double TField::AsFloat() const { AccessError("Float"); }
void TField::SetAsFloat(double) { AccessError("Float"); }
bool TField::AsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBoolean(bool) { AccessError("Boolean"); }
TDateTime TField::AsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError("DateTime"); }
Currency TField::AsCurrency() const { AccessError("Currency"); }
void TField::SetAsCurrency(Currency) { AccessError("Currency"); }

void TField::AccessError(const char* TypeName) const {
  throw EConvertError(Format("Cannot access field '%s' as type %s", {DisplayName(), TypeName}));
}

// Value, Min and Max arrive already formatted by the kind, so this routine only builds the
// message.
void TField::RangeError(const std::string& Value, const std::string& Min, const std::string& Max) const {
  DatabaseError(Format("%s is not a valid value for field '%s'. The allowed range is %s to %s",
                       {Value, DisplayName(), Min, Max}));
}

void TField::GetText(std::string& Text, bool) const { Text = AsString(); }

// OnGetText, when assigned, replaces GetText entirely; false asks for the edit form of the text.
// The const_cast exists because the event takes a non-const TField*.
std::string TField::Text() const {
  std::string S;
  if (OnGetText)
    OnGetText(const_cast<TField*>(this), S, false);
  else
    GetText(S, false);
  return S;
}

// OnSetText, when assigned, replaces SetTextValue, whose default is SetAsString.
void TField::SetText(const std::string& Value) {
  if (OnSetText)
    OnSetText(this, Value);
  else
    SetTextValue(Value);
}

std::string TField::DisplayText() const {
  std::string S;
  GetDisplayText(S);
  return S;
}

void TField::GetDisplayText(std::string& Text) const {
  // Cleared first so a reused buffer does not keep the previous cell's text when a handler leaves
  // it untouched.
  Text.clear();
  if (OnGetText)
    OnGetText(const_cast<TField*>(this), Text, true);
  else
    GetText(Text, true);
}

void TField::PropertyChanged(bool LayoutAffected) {
  // Only an open dataset is told. Layout-affecting changes send deLayoutChange; others send
  // deDataSetChange.
  if (FDataSet && FDataSet->Active()) FDataSet->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

void TField::SetDisplayLabel(const std::string& Value) {
  // Setting the field's own name stores nothing, so the label keeps following the name.
  std::string New = Value == FFieldName ? std::string() : Value;
  if (New == FDisplayLabel) return;
  FDisplayLabel = New;
  PropertyChanged(true);
}

void TField::SetDisplayWidth(int Value) {
  if (Value == FDisplayWidth) return;
  // Negative widths are stored as 0, which DisplayWidth reads as the kind's default.
  FDisplayWidth = std::max(Value, 0);
  PropertyChanged(true);
}

void TField::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  PropertyChanged(false);
}

void TField::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  PropertyChanged(true);
}

void TField::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  PropertyChanged(true);
}

// No PropertyChanged follows, because CheckInactive has already required a closed dataset.
void TField::SetSize(int Value) {
  if (Value == FSize) return;
  CheckInactive();
  if (Value < 0) DatabaseError(Format("Invalid field size %d", {Value}));
  FSize = Value;
}

void TField::SetEditMask(const std::string& Value) {
  if (Value == FEditMask) return;
  FEditMask = Value;
  PropertyChanged(false);
}

bool TField::CanModify() const {
  // Calculated and lookup fields are never modifiable. An unbound field, or one whose dataset is
  // closed, counts as modifiable if not read-only.
  if (FReadOnly || (FFieldKind != fkData && FFieldKind != fkInternalCalc)) return false;
  return !FDataSet || !FDataSet->Active() || FDataSet->CanModify();
}

bool TField::IsValidChar(char32_t) const { return true; }

void TField::FocusControl() {
  if (!FDataSet || !FDataSet->Active()) return;
  TField* Self = this;
  // The event info is the address of a local TField*, valid only while DataEvent runs.
  FDataSet->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(&Self));
}

// The value passes through SetValue, so it is converted by its variant type into this field's
// accessors. A string source on an integer field, for instance, goes through SetAsString.
void TField::Assign(TPersistent* Source) {
  if (!Source) {
    Clear();
  } else if (auto* F = dynamic_cast<TField*>(Source)) {
    SetValue(F->Value());
  } else {
    inherited::Assign(Source);
  }
}

// ---- TFields ----

TField* TFields::Fields(int Index) const {
  // Out-of-range indexes go to ListIndexError instead of reading past the vector.
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FList[size_t(Index)];
}

int TFields::IndexOf(const TField* Field) const {
  auto It = std::find(FList.begin(), FList.end(), Field);
  return It == FList.end() ? -1 : int(It - FList.begin());
}

// A linear scan returning the first case-insensitive match.
TField* TFields::FindField(std::string_view FieldName) const {
  for (TField* F : FList)
    if (AnsiSameText(F->FieldName(), FieldName)) return F;
  return nullptr;
}

TField* TFields::FieldByName(std::string_view FieldName) const {
  TField* F = FindField(FieldName);
  if (!F) {
    // The table's file name is added to the message only when the dataset reports a non-empty one.
    std::string File = FDataSet ? FDataSet->SourceFileName() : std::string();
    if (!File.empty()) DatabaseError(Format("Field '%s' not found in table %s", {FieldName, File}));
    DatabaseError(Format("Field '%s' not found", {FieldName}));
  }
  return F;
}

void TFields::Add(TField* Field) {
  // Unnamed fields skip the duplicate check, so a list may hold several of them. Because names
  // compare case-insensitively, "ID" and "id" collide.
  if (!Field->FieldName().empty() && FindField(Field->FieldName()))
    DatabaseError(Format("Duplicate field name '%s'", {Field->FieldName()}));
  FList.push_back(Field);
}

// Removes every occurrence; a field not in the list is a no-op.
void TFields::Remove(TField* Field) { std::erase(FList, Field); }

// NewIndex is a position in the list after removal. For [A,B,C,D], Move(0,2) erases A to give
// [B,C,D], then inserts at 2 to give [B,C,A,D]. Both indexes must be in range; SetIndex clamps
// before calling.
void TFields::Move(int CurIndex, int NewIndex) {
  TField* F = FList[size_t(CurIndex)];
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, F);
}

// ---- field definitions ----

TField* TFieldDef::CreateField(TComponent* Owner) {
  TClass Class = FieldClass();
  if (!Class) DatabaseError(Format("Field '%s' is of an unknown type", {FName}));
  auto* Field = static_cast<TField*>(Class->Create(Owner));
  try {
    // The name is set before SetDataSet so TFields::Add sees it in its duplicate check.
    Field->SetFieldName(FName);
    // Only string, byte, BCD and blob fields take the definition's size; for the other kinds it is
    // left at 0.
    if (Field->DataType() == ftString || Field->DataType() == ftBytes || Field->DataType() == ftVarBytes ||
        Field->DataType() == ftBCD || Field->IsBlob())
      Field->SetSize(FSize);
    // SetBlobType keeps the exact blob subtype (ftParadoxOle, ftFmtMemo and so on), which
    // FieldClassOf folds into a shared class.
    if (auto* Blob = dynamic_cast<TBlobField*>(Field)) Blob->SetBlobType(FDataType);
    if (auto* BCD = dynamic_cast<TBCDField*>(Field)) BCD->SetPrecision(FPrecision);
    Field->SetRequired(FRequired);
    auto* Defs = static_cast<TFieldDefs*>(Collection());
    // Without a collection the field stays unbound.
    if (Defs) Field->SetDataSet(Defs->DataSet());
  } catch (...) {
    // Any failure frees the half-built field before rethrowing, so Owner is not left holding it.
    Field->Free();
    throw;
  }
  return Field;
}

// Any source that is not a TFieldDef is handed to the inherited Assign.
void TFieldDef::Assign(TPersistent* Source) {
  if (auto* D = dynamic_cast<TFieldDef*>(Source)) {
    FName = D->FName;
    FDataType = D->FDataType;
    FSize = D->FSize;
    FPrecision = D->FPrecision;
    FRequired = D->FRequired;
    return;
  }
  inherited::Assign(Source);
}

TFieldDefs::TFieldDefs(TDataSet* ADataSet)
    : TOwnedCollection(ADataSet, TFieldDef::StaticClass()), FDataSet(ADataSet) {}

void TFieldDefs::Add(const std::string& Name, TFieldType DataType, int Size, bool Required) {
  if (Name.empty()) DatabaseError("A field definition needs a name");
  if (IndexOf(Name) >= 0) DatabaseError(Format("Duplicate field name '%s'", {Name}));
  // Only string and byte types require a positive size. For example, Add("Name", ftString) raises,
  // while Add("Qty", ftInteger) and a BCD or blob definition with size 0 pass.
  bool Sized = DataType == ftString || DataType == ftBytes || DataType == ftVarBytes;
  if (Size < 0 || (Sized && Size == 0) || DataType == ftUnknown)
    DatabaseError(Format("Invalid size or type for field '%s'", {Name}));
  // The definition is created only after every check passes, so a rejected call leaves the
  // collection unchanged.
  TFieldDef* Def = AddFieldDef();
  Def->SetName(Name);
  Def->SetDataType(DataType);
  Def->SetSize(Size);
  Def->SetRequired(Required);
}

// A case-insensitive linear scan; the first match wins.
int TFieldDefs::IndexOf(std::string_view Name) const {
  for (int I = 0; I < Count(); ++I)
    if (AnsiSameText(Items(I)->Name(), Name)) return I;
  return -1;
}

TFieldDef* TFieldDefs::Find(std::string_view Name) const {
  int I = IndexOf(Name);
  // Unlike IndexOf, Find never returns an absent result; it raises instead.
  if (I < 0) DatabaseError(Format("Field '%s' not found", {Name}));
  return Items(I);
}
