// The lookup editor: typed search in the lookup dataset, the key written at once, and the data-aware
// list that drops down under it.

#include <algorithm>
#include <vector>

#include "editors/zvDBEdtr.h"
#include "platform/base/Guards.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"

namespace {

int CodePointCount(std::string_view S) {
  // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so "aé" (three bytes)
  // counts 2.
  return int(std::count_if(S.begin(), S.end(), [](char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; }));
}

// The text without its last character.
std::string WithoutLastChar(const std::string& S) {
  std::size_t End = S.size();
  while (End > 0 && (static_cast<unsigned char>(S[End - 1]) & 0xC0) == 0x80) --End;
  return S.substr(0, End > 0 ? End - 1 : 0);
}

// The last character of a text as a code point; 0 for an empty text.
char32_t LastChar(const std::string& S) {
  const std::u32string Chars = MaskTextToChars(S);
  return Chars.empty() ? 0 : Chars.back();
}

// The fields of the dataset named in a ';'-separated list; nullptr entries for names it lacks.
std::vector<TField*> NamedFields(TDataSet* D, const std::string& Names) {
  std::vector<TField*> Result;
  std::size_t Start = 0;
  while (Start <= Names.size()) {
    std::size_t End = Names.find(';', Start);
    if (End == std::string::npos) End = Names.size();
    std::string Name = Names.substr(Start, End - Start);
    // Names are trimmed of spaces, and empty ones (from ";;" or a trailing ';') are skipped, so
    // "ID; Code;" gives two entries.
    Name.erase(0, Name.find_first_not_of(' '));
    Name.erase(Name.find_last_not_of(' ') + 1);
    if (!Name.empty()) Result.push_back(D->FindField(Name));
    Start = End + 1;
  }
  return Result;
}

// The first name of a ';'-separated list.
std::string FirstName(const std::string& Names) {
  std::string Name = Names.substr(0, Names.find(';'));
  Name.erase(0, Name.find_first_not_of(' '));
  Name.erase(Name.find_last_not_of(' ') + 1);
  return Name;
}

}  // namespace

// ---- TPopupDBLookupListBox ----

void TPopupDBLookupListBox::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  // The border style is fixed when the window is created in CreateParams, so a change only shows
  // after the window is rebuilt.
  if (HandleAllocated()) RecreateWnd();
}

void TPopupDBLookupListBox::CreateParams(TCreateParams& P) {
  TPopupDataList::CreateParams(P);
  if (FFlat) return;
  // A flat list keeps the base styles; otherwise it gets a dialog frame, client edge and
  // tool-window style, with the screen under it saved for a fast hide.
  P.Style = (P.Style & ~WS_BORDER) | WS_DLGFRAME;
  P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE;
  P.WindowClass.style |= CS_SAVEBITS;
}

// ---- TzvInplaceLookupEdit ----

TzvInplaceLookupEdit::TzvInplaceLookupEdit(TComponent* AOwner) : TzvInplaceDropDownEdit(AOwner) {
  // Both are created without an owner, so the destructor frees them itself.
  FListSource = New<TDataSource>(nullptr);
  FLookupList = New<TPopupDBLookupListBox>(nullptr);
  FLookupList->SetVisible(false);
  FLookupList->SetParent(this);
  FLookupList->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    ListMouseUp(Sender, Button, Shift, X, Y);
  };
  SetStoringValue(false);
}

void TzvInplaceLookupEdit::BeforeDestruction() {
  // The list is the editor's child but its own: the editor's going must not free it.
  FLookupList->SetParent(nullptr);
  TzvInplaceDropDownEdit::BeforeDestruction();
}

TzvInplaceLookupEdit::~TzvInplaceLookupEdit() {
  FLookupList->Free();
  FListSource->Free();
}

void TzvInplaceLookupEdit::ResetSearch() {
  FSearching = false;
  FSearchText.clear();
}

Variant TzvInplaceLookupEdit::KeyFieldValue() {
  TField* F = GetField();
  if (!F || !F->DataSet()) return Variant::MakeNull();
  return F->DataSet()->FieldValues(F->KeyFields());
}

void TzvInplaceLookupEdit::SetKeyValue(const Variant& Value) {
  TField* F = GetField();
  if (!F || !F->DataSet()) return;
  TDataSet* D = F->DataSet();
  const std::vector<TField*> Keys = NamedFields(D, F->KeyFields());
  // Nothing is written unless every named key field exists and can be modified; a partial write of
  // a compound key is never made.
  if (Keys.empty() || std::any_of(Keys.begin(), Keys.end(), [](TField* K) { return !K || !K->CanModify(); })) return;
  D->Edit();
  // A null or empty value clears every key field; one key field takes the value as it is, several
  // take it as an array through SetFieldValues.
  if (Value.IsNull() || Value.IsEmpty()) {
    for (TField* K : Keys) K->Clear();
  } else if (Keys.size() == 1) {
    Keys.front()->SetValue(Value);
  } else {
    D->SetFieldValues(F->KeyFields(), Value);
  }
}

void TzvInplaceLookupEdit::StoreKeyValue(const Variant& Value) {
  const bool Saved = StoringValue();
  SetStoringValue(true);
  // The previous storing flag is restored even if writing the key throws.
  TScopeExit Restore([this, Saved] { SetStoringValue(Saved); });
  SetKeyValue(Value);
}

void TzvInplaceLookupEdit::ClearValue() {
  TField* F = GetField();
  if (!F) return;
  StoreKeyValue(Variant::MakeNull());
  SetUnmaskedText(F->DisplayText());
  ResetSearch();
  SelectAll();
}

void TzvInplaceLookupEdit::InitFromContainer() {
  TzvInplaceDropDownEdit::InitFromContainer();
  SetPopup(FLookupList);
  // While KeyPress is running, FTyping keeps the search text from being reset by a
  // re-initialisation.
  if (!FTyping) ResetSearch();
  // Without immediate drop-down the open list takes the typed keys and searches itself.
  SetTypeIntoEdit(GetImmediateDropDown());
}

void TzvInplaceLookupEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) ResetSearch();
  const TShortCut ClearKey = GetClearKey();
  // A clear key of 0 means none is set; the shortcut empties the key fields before the base class
  // sees the key.
  if (ClearKey != 0 && ShortCut(Key, Shift) == ClearKey) ClearValue();
  TzvInplaceDropDownEdit::KeyDown(Key, Shift);
}

void TzvInplaceLookupEdit::SelectFrom(int Start) {
  const int Length = CodePointCount(GetUnmaskedText());
  SetSelStart(Start);
  // Selects from Start to the end of the text, so the part after the typed prefix can be
  // overtyped; if Start is past the end, the length is 0.
  SetSelLength(std::max(0, Length - Start));
}

void TzvInplaceLookupEdit::KeyPress(char32_t& Key) {
  if (GetReadOnly()) {
    Key = 0;
    return;
  }
  TField* F = GetField();
  if (!F) {
    TzvInplaceDropDownEdit::KeyPress(Key);
    return;
  }
  const char32_t Typed = Key;
  // The key is consumed: the edit's text is set only from the search and the lookup result, never
  // by the base class inserting the character.
  Key = 0;
  TFlagScope<bool> Typing(FTyping, true);
  TDataSet* LookupSet = F->LookupDataSet();
  TField* ResultField = LookupSet ? LookupSet->FindField(F->LookupResultField()) : nullptr;
  if (Typed == VK_BACK) {
    if (FSearching) {
      FSearchText = WithoutLastChar(FSearchText);
      // Backspace only shortens an active search and selects again after the shorter prefix; it
      // does not change the stored key.
      SelectFrom(CodePointCount(FSearchText));
    }
    return;
  }
  if (Typed < 32 || !ResultField) return;
  FSearchText += MaskCharsToText(std::u32string(1, Typed));
  FSearching = true;
  SetUnmaskedText(FSearchText);
  bool Found = false;
  try {
    // The search is a case-insensitive prefix match on the lookup result field, and a failing
    // Locate counts as no match.
    Found = LookupSet->Locate(F->LookupResultField(), Variant(FSearchText), {loCaseInsensitive, loPartialKey});
  } catch (Exception&) {
    Found = false;
  }
  if (Found) {
    // On a match the key fields take the lookup record's key at once, and the edit shows the whole
    // result with the untyped tail selected.
    StoreKeyValue(LookupSet->FieldValues(F->LookupKeyFields()));
    SetUnmaskedText(ResultField->DisplayText());
    SelectFrom(CodePointCount(FSearchText));
  } else if (GetImmediateDropDown() && CodePointCount(FSearchText) > 1) {
    // The character is refused: the one before it is typed again, which brings the previous match back.
    const char32_t Previous = LastChar(WithoutLastChar(FSearchText));
    // For example, "ab" matched and "x" is typed: "abx" fails, the search becomes "a", and 'b' is
    // typed again. Each retry makes the search one character shorter.
    FSearchText = WithoutLastChar(WithoutLastChar(FSearchText));
    SetUnmaskedText(F->Text());
    char32_t Again = Previous;
    KeyPress(Again);
  } else {
    // Otherwise the search is dropped, the field's own text comes back, and the list is opened so
    // a value can be picked there.
    ResetSearch();
    SetUnmaskedText(F->Text());
    if (!Dropped()) DropDown();
  }
  if (GetImmediateDropDown() && !Dropped()) {
    DropDown();
    SyncDropDownList(GetUnmaskedText());
  }
}

void TzvInplaceLookupEdit::SyncDropDownList(const std::string& Text) {
  (void)Text;
  SetListKey(KeyFieldValue());
}

// The list keys on one field: a compound key selects by its first value, then the lookup dataset's
// cursor, which the list shows, goes to the whole key.
void TzvInplaceLookupEdit::SetListKey(const Variant& Key) {
  if (!Key.IsArray()) {
    FLookupList->SetKeyValue(Key);
    return;
  }
  FLookupList->SetKeyValue(Key[Key.LowBound()]);
  TField* F = GetField();
  // The full key is located only when the list accepted the first value; a null KeyValue means no
  // row matched.
  if (F && F->LookupDataSet() && !FLookupList->KeyValue().IsNull()) F->LookupDataSet()->Locate(F->LookupKeyFields(), Key, {});
}

void TzvInplaceLookupEdit::DropDown() {
  if (GetReadOnly()) return;
  TField* F = GetField();
  if (!Popup() || !F || F->FieldKind() != fkLookup) return;
  DoEditButtonClick();
  TPopupDBLookupListBox* List = FLookupList;
  List->SetBounds(List->Left(), List->Top(), Width(), List->Height());
  // The list starts as wide as the editor; a non-zero list width set elsewhere replaces that
  // width.
  if (const int ListWidth = GetListWidth(); ListWidth != 0) List->SetBounds(List->Left(), List->Top(), ListWidth, List->Height());
  List->SetFlat(IsPopupFlat());
  List->SetColor(Color());
  List->Font()->Assign(Font());
  List->SetRowCount(GetDropDownRows());
  FListSource->SetDataSet(F->LookupDataSet());
  // The list keys on the first lookup key field only; compound keys are handled through
  // SetListKey.
  List->SetKeyField(FirstName(F->LookupKeyFields()));
  std::string ListField;
  GetListFieldName(ListField);
  List->SetListField(ListField.empty() ? F->LookupResultField() : ListField);
  List->SetListFieldIndex(GetListFieldIndex());
  try {
    List->SetListSource(FListSource);
  } catch (...) {
    // If the source cannot be attached, the list is left without a source before the error goes
    // on.
    List->SetListSource(nullptr);
    throw;
  }
  SetListKey(KeyFieldValue());
  PlacePopup(List);
  SetDropped(true);
  Invalidate();
  if (GetFocus() != Handle()) ::SetFocus(Handle());
}

void TzvInplaceLookupEdit::CloseUp(bool Accept) {
  if (!Dropped()) return;
  ResetSearch();
  // Any mouse capture is cancelled, so a drag in progress in the list cannot outlive the closed
  // popup.
  if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
  HWND ListWnd = FLookupList->Handle();
  // The list is hidden without activation, size, position or z-order changes, so focus is not
  // taken from other windows.
  SetWindowPos(ListWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  SetDropped(false);
  if (GetFocus() == ListWnd) ::SetFocus(Handle());
  Variant Value = FLookupList->KeyValue();
  TField* F = GetField();
  // For a compound key the list holds only the first value, so the whole key is read from the
  // lookup dataset's cursor, before the source is detached.
  if (!Value.IsNull() && F && F->LookupDataSet() && F->LookupKeyFields().find(';') != std::string::npos)
    Value = F->LookupDataSet()->FieldValues(F->LookupKeyFields());
  FLookupList->SetListSource(nullptr);
  FListSource->SetDataSet(nullptr);
  Invalidate();
  // DoCloseUp gets the value even when it is refused; only an accepted close writes the key and
  // brings the text back into line with the field.
  DoCloseUp(Value, Accept);
  if (!Accept) return;
  StoreKeyValue(Value);
  if (F && GetUnmaskedText() != F->Text()) SetUnmaskedText(F->Text());
}

// ---- the unit ----

void InitializeDBEdtr() { RegisterBlobTexts(); }
void FinalizeDBEdtr() {}
