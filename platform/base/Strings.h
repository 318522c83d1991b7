#pragma once
// TStrings (the abstract list of strings with attached objects) and TStringList.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Persistent.h"

class TStream;

class TStrings : public TPersistent {
  ZV_CLASS(TStrings, TPersistent)

  // The core a descendant provides.
  virtual int Count() const = 0;
  virtual std::string Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S);  // default: delete and insert again
  virtual TObject* GetObject(int Index) const;       // default: no objects
  virtual void PutObject(int Index, TObject* AObject);
  virtual void Insert(int Index, const std::string& S) = 0;
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual int Capacity() const { return Count(); }
  virtual void SetCapacity(int) {}

  std::string Strings(int Index) const { return Get(Index); }
  void SetStrings(int Index, const std::string& S) { Put(Index, S); }
  std::string operator[](int Index) const { return Get(Index); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }

  // "Name=Value" lines.
  std::string Names(int Index) const;  // "" for a line without '='
  std::string Values(std::string_view Name) const;
  void SetValues(std::string_view Name, const std::string& Value);  // an empty value removes the line
  std::string ValueFromIndex(int Index) const;
  void SetValueFromIndex(int Index, const std::string& Value);

  virtual int Add(const std::string& S);
  virtual int AddObject(const std::string& S, TObject* AObject);
  void Append(const std::string& S) { Add(S); }
  virtual void AddStrings(TStrings* Strings);
  virtual void InsertObject(int Index, const std::string& S, TObject* AObject);
  virtual void Exchange(int Index1, int Index2);
  virtual void Move(int CurIndex, int NewIndex);

  virtual int IndexOf(std::string_view S) const;
  int IndexOfName(std::string_view Name) const;
  int IndexOfObject(TObject* AObject) const;
  // Same count and the same strings in the same order (case matters).
  bool Equals(TStrings* Strings) const;

  // Every line followed by CR LF. Setting splits at CR LF, LF or CR; a final line break adds no line.
  virtual std::string Text() const;
  virtual void SetText(std::string_view Value);
  // Items separated by Delimiter; an item holding the quote, the delimiter, a space or a control
  // character is quoted with QuoteChar (inner quotes doubled). CommaText uses ',' and '"'.
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view Value);
  std::string CommaText() const;
  void SetCommaText(std::string_view Value);
  char Delimiter() const noexcept { return FDelimiter; }
  void SetDelimiter(char Value) noexcept { FDelimiter = Value; }
  char QuoteChar() const noexcept { return FQuoteChar; }
  void SetQuoteChar(char Value) noexcept { FQuoteChar = Value; }

  // Changes between the outermost BeginUpdate and EndUpdate are announced once.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const noexcept { return FUpdateCount; }

  void Assign(TPersistent* Source) override;  // from any TStrings

  // The text as UTF-8 lines; a UTF-8 byte order mark at the start is skipped when loading.
  virtual void LoadFromStream(TStream* Stream);
  virtual void SaveToStream(TStream* Stream);
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);

 protected:
  // <0, 0, >0; without regard to case unless a descendant says otherwise.
  virtual int CompareStrings(std::string_view S1, std::string_view S2) const;
  // Told at the outermost BeginUpdate (true) and EndUpdate (false).
  virtual void SetUpdateState(bool Updating);
  void CheckIndex(int Index) const;

 private:
  std::string DelimitedTextWith(char Delim, char Quote) const;
  void SetDelimitedTextWith(std::string_view Value, char Delim, char Quote);

  int FUpdateCount = 0;
  char FDelimiter = ',';
  char FQuoteChar = '"';
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// <0, 0, >0 comparing the items at Index1 and Index2.
using TStringListSortCompare = std::function<int(TStringList* List, int Index1, int Index2)>;

class TStringList : public TStrings {
  ZV_CLASS(TStringList, TStrings)
  TStringList() = default;
  ~TStringList() override;

  int Count() const override { return int(FList.size()); }
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;  // EStringListError on a sorted list
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void Insert(int Index, const std::string& S) override;  // EStringListError on a sorted list
  void InsertObject(int Index, const std::string& S, TObject* AObject) override;
  void Delete(int Index) override;
  void Clear() override;
  int Capacity() const override { return int(FList.capacity()); }
  void SetCapacity(int Value) override;

  // A sorted list puts each new string in its place; Duplicates says what a second equal one does.
  int Add(const std::string& S) override;
  int AddObject(const std::string& S, TObject* AObject) override;
  void Exchange(int Index1, int Index2) override;
  int IndexOf(std::string_view S) const override;

  // Binary search of a sorted list: true when found; Index is where S is or would go.
  virtual bool Find(std::string_view S, int& Index) const;
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& Compare);

  bool Sorted() const noexcept { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const noexcept { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) noexcept { FDuplicates = Value; }
  bool CaseSensitive() const noexcept { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void Changed();
  virtual void Changing();
  int CompareStrings(std::string_view S1, std::string_view S2) const override;
  void SetUpdateState(bool Updating) override;

 private:
  struct TStringItem {
    std::string FString;
    TObject* FObject = nullptr;
  };
  void InsertItem(int Index, const std::string& S, TObject* AObject);
  void SortBy(const TStringListSortCompare& Compare);

  std::vector<TStringItem> FList;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
};
