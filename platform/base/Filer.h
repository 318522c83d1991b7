#pragma once
// Reading and writing components as form definitions (FormText.h has the text format).
//
// Reading makes the components a definition names through the class registry, owned by the root,
// sets their published properties, binds events to published methods of the root by name, calls
// Loaded on every component read once the whole form is in, and resolves references to components:
// by name on the same form, or as FormName.ComponentName on another form. A reference to a form not
// yet loaded stays pending until a form of that name finishes loading. Every error names the line and
// column (EReadError).
//
// Writing gives the same text back: properties equal to their defaults or not stored are left out,
// children come in the order GetChildren hands them.
//
// A class streams more than its published properties by overriding DefineProperties:
//
//   void TMyGrid::DefineProperties(TFiler* Filer) {
//     inherited::DefineProperties(Filer);
//     Filer->DefineProperty("Widths", [this](TReader* R) { ReadWidths(R); },
//                           [this](TWriter* W) { WriteWidths(W); }, !FWidths.empty());
//   }

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Component.h"
#include "platform/base/FormText.h"
#include "platform/base/Object.h"

class TStream;
class TPropInfo;

using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream& Stream)>;

class TFiler : public TObject {
  ZV_CLASS(TFiler, TObject)
  // The form being read or written.
  TComponent* Root() const noexcept { return FRoot; }

  // A property of the object whose DefineProperties is running. Reading calls ReadData when the
  // definition holds the property; writing calls WriteData when HasData.
  virtual void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData,
                              bool HasData) = 0;
  // The same for binary data, which travels through a stream.
  virtual void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc WriteData,
                                    bool HasData) = 0;

 protected:
  TComponent* FRoot = nullptr;
};

class TReader : public TFiler {
  ZV_CLASS(TReader, TFiler)
  // Parses the text at once (EReadError when it is malformed).
  explicit TReader(std::string_view Text);
  // Reads the rest of the stream as text.
  explicit TReader(TStream& Stream);

  // Reads the form into Root, or, with nullptr, into a new instance of the registered class the text
  // names. An existing Root keeps its components: children named in the text that Root already owns
  // are read into, not made again. When reading fails, whatever it made is freed and a Root passed in
  // gets its former name back, so nothing stands in the way of the next reading.
  TComponent* ReadRootComponent(TComponent* Root);

  // While reading: the owner of new components and the parent of the component being read.
  TComponent* Owner() const noexcept { return FOwner; }
  TComponent* Parent() const noexcept { return FParent; }

  // Reads the properties and children of Instance from its block: the work of ReadState. The reader
  // calls it itself after Instance->ReadState when nothing there did.
  void ReadData(TComponent* Instance);

  // The values of a property defined with DefineProperty, in the order they are written.
  int ReadInteger();
  int64_t ReadInt64();
  double ReadFloat();  // an integer reads as a float too
  std::string ReadString();
  bool ReadBoolean();
  std::string ReadIdent();
  std::string ReadBinary();  // the bytes of {hex} data
  void ReadListBegin();
  void ReadListEnd();  // raises EReadError when values are left in the list
  bool EndOfList() const;
  // The kind of the next value without reading it; raises EReadError at the end of the list.
  TFormValueKind NextValue() const;
  // The next value whatever its kind.
  const TFormValue& ReadValue();
  void SkipValue() { ReadValue(); }

  void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc WriteData,
                            bool HasData) override;

 private:
  struct TCursor {
    std::span<const TFormValue> Values;
    size_t Index;
    TFormPosition Pos;  // of the list, for errors past its end
  };

  TFormObject FTree;
  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  const TFormObject* FNode = nullptr;  // the block of the component being read
  TComponent* FComponent = nullptr;    // and that component
  bool FDataRead = false;
  std::vector<TComponent*> FLoaded;
  std::vector<TComponent*> FMade;  // made by this reading, in order: freed again when it fails
  std::vector<TCursor> FCursors;
  size_t FCursorFloor = 0;  // cursors below belong to an outer defined property
  // The defined property being looked for while DefineProperties runs.
  const TFormProperty* FDefined = nullptr;
  std::string FDefinedName;
  bool FDefinedFound = false;
  std::string FPath;  // Component.Property, for messages

  TComponent* ReadChild(const TFormObject& Node);
  void ReadState(TComponent* Instance, const TFormObject& Node);
  void ReadProperty(TObject* Instance, const TFormProperty& Prop, std::string_view Path);
  void ReadPropValue(TObject* Instance, const TPropInfo& Info, const TFormValue& Value);
  void ReadCollection(TObject* Collection, const TFormValue& Value);
  void ReadStrings(TObject* Strings, const TFormValue& Value);
  void ReadDefined(const std::function<void()>& Read);
  const TFormValue& Next(const char* Expected, std::initializer_list<TFormValueKind> Kinds);
  void Finish(TComponent* Root);
  [[noreturn]] void InvalidValue(const TFormValue& Value) const;
};

class TWriter : public TFiler {
  ZV_CLASS(TWriter, TFiler)
  // Writes Root and everything GetChildren hands out, recursively; Text() then holds the definition.
  void WriteRootComponent(TComponent* Root);
  const TFormObject& Tree() const noexcept { return FTree; }
  std::string Text() const { return WriteFormText(FTree); }

  // Writes the properties and children of Instance: the work of WriteState. The writer calls it itself
  // after Instance->WriteState when nothing there did.
  void WriteData(TComponent* Instance);

  // The value of a property defined with DefineProperty: one value, or one list of values.
  void WriteInteger(int64_t Value);
  void WriteFloat(double Value);
  void WriteString(const std::string& Value);
  void WriteBoolean(bool Value);
  void WriteIdent(const std::string& Value);
  void WriteBinary(std::string_view Bytes);
  void WriteListBegin();
  void WriteListEnd();
  void WriteValue(TFormValue Value);

  void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc WriteData,
                            bool HasData) override;

 private:
  TFormObject FTree;
  TFormObject* FNode = nullptr;
  bool FDataWritten = false;
  // Where defined properties go, and the prefix of their names (Font. for a nested object).
  std::vector<TFormProperty>* FProps = nullptr;
  std::string FPrefix;
  std::vector<std::vector<TFormValue>*> FSinks;
  size_t FSinkFloor = 0;
  int FDepth = 0;

  void WriteComponent(TComponent* Instance, TFormObject& Node);
  void WriteProperties(TObject* Instance, const std::string& Prefix, std::vector<TFormProperty>& Out);
  void WriteProperty(TObject* Instance, const TPropInfo& Info, const std::string& Prefix,
                     std::vector<TFormProperty>& Out);
  TFormValue CollectionValue(TObject* Collection);
  std::string ReferenceName(TComponent* Component) const;
  void Emit(TFormValue Value);
};

// Reads a form definition from text or a stream into Instance (nullptr: a new instance of the class
// the text names) and answers the component read.
TComponent* ReadComponent(std::string_view Text, TComponent* Instance = nullptr);
TComponent* ReadComponent(TStream& Stream, TComponent* Instance = nullptr);
// Reads the form definition embedded as the resource ResName (type FormResourceType); EResNotFound
// when there is none.
inline constexpr const char* FormResourceType = "RCDATA";
TComponent* ReadComponentRes(std::string_view ResName, TComponent* Instance);
// Whether a form definition named ResName is embedded.
bool FormResourceExists(std::string_view ResName);

std::string WriteComponent(TComponent* Instance);
void WriteComponent(TStream& Stream, TComponent* Instance);

// The form loaded under Name (case-insensitive); nullptr when none is. A form counts from the end of
// its reading until it is freed.
TComponent* FindGlobalComponent(std::string_view Name);
