#pragma once
// The store a grid layout is written to and read from: an INI file or the registry's INI view, reached
// through one small wrapper so that the layout has one writer and one reader.

#include <string>

#include "platform/base/Object.h"

class TIniFile;
class TRegIniFile;
class TStrings;

// Sends each call to the store it holds (not owned); a store of neither class reads defaults and keeps
// nothing.
class TRegIniWrapper : public TObject {
  ZV_CLASS(TRegIniWrapper, TObject)
  explicit TRegIniWrapper(TObject* Store) : FStore(Store) {}

  TObject* Store() const noexcept { return FStore; }
  int ReadInteger(const std::string& Section, const std::string& Name, int Default) const;
  void WriteInteger(const std::string& Section, const std::string& Name, int Value);
  bool ReadBool(const std::string& Section, const std::string& Name, bool Default) const;
  void WriteBool(const std::string& Section, const std::string& Name, bool Value);
  void ReadSections(TStrings* Strings) const;
  void EraseSection(const std::string& Section);

 private:
  TIniFile* Ini() const noexcept;
  TRegIniFile* Registry() const noexcept;

  TObject* FStore = nullptr;
};
