#include "platform/base/Strings.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "platform/base/Exceptions.h"
#include "platform/base/Guards.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

// ---- TStrings ----

void TStrings::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TStrings::Put(int Index, const std::string& S) {
  TObject* Obj = GetObject(Index);
  TUpdateScope Guard(this);
  Delete(Index);
  InsertObject(Index, S, Obj);
}

TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

std::string TStrings::Names(int Index) const {
  std::string S = Get(Index);
  size_t P = S.find('=');
  return P == std::string::npos ? std::string() : S.substr(0, P);
}

std::string TStrings::Values(std::string_view Name) const {
  int I = IndexOfName(Name);
  return I < 0 ? std::string() : ValueFromIndex(I);
}

void TStrings::SetValues(std::string_view Name, const std::string& Value) {
  int I = IndexOfName(Name);
  if (Value.empty()) {
    if (I >= 0) Delete(I);
    return;
  }
  if (I < 0) I = Add("");
  Put(I, std::string(Name) + "=" + Value);
}

std::string TStrings::ValueFromIndex(int Index) const {
  std::string S = Get(Index);
  size_t P = S.find('=');
  return P == std::string::npos ? std::string() : S.substr(P + 1);
}

void TStrings::SetValueFromIndex(int Index, const std::string& Value) {
  if (Value.empty()) {
    Delete(Index);
    return;
  }
  Put(Index, Names(Index) + "=" + Value);
}

int TStrings::Add(const std::string& S) {
  int Result = Count();
  Insert(Result, S);
  return Result;
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
  int Result = Add(S);
  PutObject(Result, AObject);
  return Result;
}

void TStrings::AddStrings(TStrings* Strings) {
  TUpdateScope Guard(this);
  for (int I = 0; I < Strings->Count(); ++I) AddObject(Strings->Get(I), Strings->GetObject(I));
}

void TStrings::InsertObject(int Index, const std::string& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TStrings::Exchange(int Index1, int Index2) {
  TUpdateScope Guard(this);
  std::string S = Get(Index1);
  TObject* Obj = GetObject(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, S);
  PutObject(Index2, Obj);
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(NewIndex);
  TUpdateScope Guard(this);
  std::string S = Get(CurIndex);
  TObject* Obj = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, S, Obj);
}

int TStrings::IndexOf(std::string_view S) const {
  for (int I = 0; I < Count(); ++I)
    if (CompareStrings(Get(I), S) == 0) return I;
  return -1;
}

int TStrings::IndexOfName(std::string_view Name) const {
  for (int I = 0; I < Count(); ++I) {
    std::string S = Get(I);
    size_t P = S.find('=');
    if (P != std::string::npos && CompareStrings(std::string_view(S).substr(0, P), Name) == 0) return I;
  }
  return -1;
}

int TStrings::IndexOfObject(TObject* AObject) const {
  for (int I = 0; I < Count(); ++I)
    if (GetObject(I) == AObject) return I;
  return -1;
}

bool TStrings::Equals(TStrings* Strings) const {
  if (!Strings || Strings->Count() != Count()) return false;
  for (int I = 0; I < Count(); ++I)
    if (Get(I) != Strings->Get(I)) return false;
  return true;
}

std::string TStrings::Text() const {
  std::string Result;
  for (int I = 0; I < Count(); ++I) {
    Result += Get(I);
    Result += "\r\n";
  }
  return Result;
}

void TStrings::SetText(std::string_view Value) {
  TUpdateScope Guard(this);
  Clear();
  size_t P = 0;
  while (P < Value.size()) {
    size_t End = Value.find_first_of("\r\n", P);
    if (End == std::string_view::npos) {
      Add(std::string(Value.substr(P)));
      break;
    }
    Add(std::string(Value.substr(P, End - P)));
    P = End + 1;
    if (Value[End] == '\r' && P < Value.size() && Value[P] == '\n') ++P;
  }
}

std::string TStrings::DelimitedTextWith(char Delim, char Quote) const {
  int N = Count();
  if (N == 1 && Get(0).empty()) return std::string(2, Quote);
  std::string Result;
  for (int I = 0; I < N; ++I) {
    std::string S = Get(I);
    bool NeedsQuotes = std::any_of(S.begin(), S.end(), [&](char C) { return C == Quote || C == Delim || IsBlank(C); });
    if (NeedsQuotes) {
      std::string Q(1, Quote);
      for (char C : S) {
        Q += C;
        if (C == Quote) Q += C;
      }
      Q += Quote;
      S = std::move(Q);
    }
    if (I > 0) Result += Delim;
    Result += S;
  }
  return Result;
}

void TStrings::SetDelimitedTextWith(std::string_view Value, char Delim, char Quote) {
  TUpdateScope Guard(this);
  Clear();
  size_t P = 0, N = Value.size();
  auto SkipBlanks = [&] {
    while (P < N && IsBlank(Value[P])) ++P;
  };
  SkipBlanks();
  while (P < N) {
    std::string S;
    if (Value[P] == Quote) {
      // Quoted: doubled quotes stand for one; an unterminated item runs to the end.
      ++P;
      while (P < N) {
        if (Value[P] == Quote) {
          if (P + 1 < N && Value[P + 1] == Quote) {
            S += Quote;
            P += 2;
            continue;
          }
          ++P;
          break;
        }
        S += Value[P++];
      }
    } else {
      size_t Start = P;
      while (P < N && !IsBlank(Value[P]) && Value[P] != Delim) ++P;
      S.assign(Value.substr(Start, P - Start));
    }
    Add(S);
    SkipBlanks();
    if (P < N && Value[P] == Delim) {
      if (P + 1 == N) Add("");
      ++P;
      SkipBlanks();
    }
  }
}

std::string TStrings::DelimitedText() const { return DelimitedTextWith(FDelimiter, FQuoteChar); }

void TStrings::SetDelimitedText(std::string_view Value) { SetDelimitedTextWith(Value, FDelimiter, FQuoteChar); }

std::string TStrings::CommaText() const { return DelimitedTextWith(',', '"'); }

void TStrings::SetCommaText(std::string_view Value) { SetDelimitedTextWith(Value, ',', '"'); }

void TStrings::BeginUpdate() {
  // Told before the count rises, so the announcement itself is not suppressed.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TStrings*>(Source)) {
    if (Other == this) return;
    TUpdateScope Guard(this);
    Clear();
    FDelimiter = Other->FDelimiter;
    FQuoteChar = Other->FQuoteChar;
    AddStrings(Other);
    return;
  }
  inherited::Assign(Source);
}

void TStrings::LoadFromStream(TStream* Stream) {
  int64_t Size = Stream->Size() - Stream->Position();
  std::string Data(size_t(std::max<int64_t>(Size, 0)), '\0');
  Stream->ReadBuffer(Data.data(), int64_t(Data.size()));
  std::string_view View = Data;
  if (View.substr(0, 3) == "\xEF\xBB\xBF") View.remove_prefix(3);
  SetText(View);
}

void TStrings::SaveToStream(TStream* Stream) {
  std::string Data = Text();
  Stream->WriteBuffer(Data.data(), int64_t(Data.size()));
}

void TStrings::LoadFromFile(const std::string& FileName) {
  TOwned<TFileStream> File(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
  LoadFromStream(File.get());
}

void TStrings::SaveToFile(const std::string& FileName) {
  TOwned<TFileStream> File(New<TFileStream>(FileName, fmCreate));
  SaveToStream(File.get());
}

int TStrings::CompareStrings(std::string_view S1, std::string_view S2) const { return AnsiCompareText(S1, S2); }

// ---- TStringList ----

namespace {

[[noreturn]] void SortedListError() { throw EStringListError("Operation not allowed on sorted list"); }

}  // namespace

TStringList::~TStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
}

std::string TStringList::Get(int Index) const {
  CheckIndex(Index);
  return FList[size_t(Index)].FString;
}

void TStringList::Put(int Index, const std::string& S) {
  if (FSorted) SortedListError();
  CheckIndex(Index);
  Changing();
  FList[size_t(Index)].FString = S;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return FList[size_t(Index)].FObject;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FList[size_t(Index)].FObject = AObject;
  Changed();
}

void TStringList::Insert(int Index, const std::string& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const std::string& S, TObject* AObject) {
  if (FSorted) SortedListError();
  if (Index < 0 || Index > Count()) throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
  InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject) {
  Changing();
  FList.insert(FList.begin() + Index, TStringItem{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  FList.erase(FList.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  FList.clear();
  Changed();
}

void TStringList::SetCapacity(int Value) {
  if (Value < Count()) throw EStringListError("List capacity out of bounds (" + std::to_string(Value) + ")");
  if (size_t(Value) >= FList.capacity()) {
    FList.reserve(size_t(Value));
    return;
  }
  // A smaller capacity gives the storage above it back.
  std::vector<TStringItem> Smaller;
  Smaller.reserve(size_t(Value));
  std::move(FList.begin(), FList.end(), std::back_inserter(Smaller));
  FList.swap(Smaller);
}

int TStringList::Add(const std::string& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const std::string& S, TObject* AObject) {
  int Result = Count();
  if (FSorted && Find(S, Result)) {
    if (FDuplicates == dupIgnore) return Result;
    if (FDuplicates == dupError) throw EStringListError("String list does not allow duplicates");
  }
  InsertItem(Result, S, AObject);
  return Result;
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
  Changed();
}

int TStringList::IndexOf(std::string_view S) const {
  if (!FSorted) return inherited::IndexOf(S);
  int Index;
  return Find(S, Index) ? Index : -1;
}

bool TStringList::Find(std::string_view S, int& Index) const {
  // The first position whose string is not less than S.
  int L = 0, H = Count() - 1;
  while (L <= H) {
    int I = L + (H - L) / 2;
    if (CompareStrings(FList[size_t(I)].FString, S) < 0)
      L = I + 1;
    else
      H = I - 1;
  }
  Index = L;
  return L < Count() && CompareStrings(FList[size_t(L)].FString, S) == 0;
}

void TStringList::Sort() {
  CustomSort([](TStringList* List, int I1, int I2) {
    return List->CompareStrings(List->FList[size_t(I1)].FString, List->FList[size_t(I2)].FString);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (FSorted || Count() < 2) return;
  Changing();
  SortBy(Compare);
  Changed();
}

void TStringList::SortBy(const TStringListSortCompare& Compare) {
  // The comparison sees the list as it was: sort positions, then rearrange once.
  std::vector<int> Order(FList.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) { return Compare(this, A, B) < 0; });
  std::vector<TStringItem> Sorted;
  Sorted.reserve(FList.size());
  for (int I : Order) Sorted.push_back(std::move(FList[size_t(I)]));
  FList.swap(Sorted);
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  if (FSorted && Count() > 1) {
    Changing();
    SortBy([](TStringList* List, int I1, int I2) {
      return List->CompareStrings(List->FList[size_t(I1)].FString, List->FList[size_t(I2)].FString);
    });
    Changed();
  }
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

int TStringList::CompareStrings(std::string_view S1, std::string_view S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}
