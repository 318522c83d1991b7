// Form definitions from outside: the parser and the reader must answer any input with a result or an
// EReadError, and what the writer writes must parse back to the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Collection.h"
#include "platform/base/Filer.h"
#include "platform/base/FormText.h"
#include "platform/base/IdentMaps.h"
#include "platform/base/Streams.h"
#include "platform/base/Strings.h"
#include "platform/base/TypInfo.h"
#include "platform/base/Variants.h"

namespace {

enum TFuzzKind { fkOne, fkTwo, fkThree };
ZV_ENUM_NAMES(TFuzzKind, "fkOne", "fkTwo", "fkThree")
using TFuzzKinds = zv::TEnumSet<TFuzzKind>;

const TIdentMapEntry FuzzColors[] = {{0xFF, "clRed"}, {int(0x80000005u), "clWindow"}};

class TFuzzFont : public TPersistent {
  ZV_CLASS(TFuzzFont, TPersistent)
  std::string FName;
  int FSize = 8;
  static void Publish(TPropertyList& L) {
    L.Property("Name", &TFuzzFont::FName);
    L.Property("Size", &TFuzzFont::FSize, nullptr, 8);
  }
};

class TFuzzItem : public TCollectionItem {
  ZV_CLASS(TFuzzItem, TCollectionItem)
  using TCollectionItem::TCollectionItem;
  std::string FCaption;
  TFuzzKind FKind = fkOne;
  static void Publish(TPropertyList& L) {
    L.Property("Caption", &TFuzzItem::FCaption);
    L.Property("Kind", &TFuzzItem::FKind, nullptr, fkOne);
  }
};

class TFuzzControl : public TComponent {
  ZV_CLASS(TFuzzControl, TComponent)
  explicit TFuzzControl(TComponent* AOwner)
      : TComponent(AOwner), FFont(New<TFuzzFont>()), FItems(New<TCollection>(TFuzzItem::StaticClass())),
        FLines(New<TStringList>()) {}
  ~TFuzzControl() override {
    FFont->Free();
    FItems->Free();
    FLines->Free();
  }
  TFuzzFont* Font() const { return FFont; }
  TCollection* Items() const { return FItems; }
  TStringList* Lines() const { return FLines; }
  TComponent* Buddy() const { return FBuddy; }
  void SetBuddy(TComponent* Value) {
    FBuddy = Value;
    if (Value) Value->FreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
  }
  void DefineProperties(TFiler* Filer) override {
    Filer->DefineBinaryProperty(
        "Blob",
        [this](TStream& S) {
          FBlob.resize(size_t(S.Size()));
          S.ReadBuffer(FBlob.data(), S.Size());
        },
        [this](TStream& S) { S.WriteBuffer(FBlob.data(), int64_t(FBlob.size())); }, !FBlob.empty());
    Filer->DefineProperty(
        "Numbers",
        [this](TReader* R) {
          FNumbers.clear();
          R->ReadListBegin();
          while (!R->EndOfList()) {
            if (R->NextValue() == TFormValueKind::Float)
              FNumbers.push_back(R->ReadFloat());
            else
              FNumbers.push_back(R->ReadInteger());
          }
          R->ReadListEnd();
        },
        [this](TWriter* W) {
          W->WriteListBegin();
          for (double N : FNumbers) W->WriteFloat(N);
          W->WriteListEnd();
        },
        !FNumbers.empty());
  }

  int FCount = 0;
  int64_t FBig = 0;
  bool FFlag = false;
  double FRatio = 0;
  std::string FCaption;
  char FLetter = 'a';
  char32_t FWide = U'a';
  TFuzzKind FKind = fkOne;
  TFuzzKinds FKinds;
  int FColor = 0;
  uint16_t FShortCut = 0;
  Variant FValue;
  TNotifyEvent OnClick;
  std::string FBlob;
  std::vector<double> FNumbers;

  static void Publish(TPropertyList& L) {
    L.Property("Count", &TFuzzControl::FCount, nullptr, 0);
    L.Property("Big", &TFuzzControl::FBig);
    L.Property("Flag", &TFuzzControl::FFlag, nullptr, false);
    L.Property("Ratio", &TFuzzControl::FRatio);
    L.Property("Caption", &TFuzzControl::FCaption);
    L.Property("Letter", &TFuzzControl::FLetter, nullptr, 'a');
    L.Property("Wide", &TFuzzControl::FWide, nullptr, U'a');
    L.Property("Kind", &TFuzzControl::FKind, nullptr, fkOne);
    L.Property("Kinds", &TFuzzControl::FKinds, nullptr, TFuzzKinds{});
    L.Property("Color", &TFuzzControl::FColor, nullptr, 0).Idents("TFuzzColor");
    L.Property("ShortCut", &TFuzzControl::FShortCut, nullptr, 0);
    L.Property("Value", &TFuzzControl::FValue);
    L.Property("Font", &TFuzzControl::Font);
    L.Property("Items", &TFuzzControl::Items);
    L.Property("Lines", &TFuzzControl::Lines);
    L.Property("Buddy", &TFuzzControl::Buddy, &TFuzzControl::SetBuddy);
    L.Property("OnClick", &TFuzzControl::OnClick);
  }

 private:
  TFuzzFont* FFont;
  TCollection* FItems;
  TStringList* FLines;
  TComponent* FBuddy = nullptr;
};

class TFuzzForm : public TComponent {
  ZV_CLASS(TFuzzForm, TComponent)
  using TComponent::TComponent;
  void Click(TObject*) {}
  void Measure(TObject*, int&) {}
  void GetChildren(TGetChildProc Proc, TComponent*) override {
    for (int I = 0; I < ComponentCount(); ++I) Proc(Components(I));
  }
  static void Publish(TPropertyList& L) {
    L.Method("Click", &TFuzzForm::Click);
    L.Method("Measure", &TFuzzForm::Measure);
  }
};

void Setup() {
  RegisterClasses({TFuzzControl::StaticClass(), TFuzzForm::StaticClass(), TFuzzItem::StaticClass()});
  RegisterIntegerConsts(
      "TFuzzColor", [](std::string_view Ident, int& Int) { return IdentToInt(Ident, Int, FuzzColors); },
      [](int Int, std::string& Ident) { return IntToIdent(Int, Ident, FuzzColors); });
}

[[noreturn]] void Fail(const char* What, const std::string& A, const std::string& B) {
  std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", What, A.c_str(), B.c_str());
  std::abort();
}

void CheckSyntaxRoundTrip(std::string_view Text) {
  TFormObject Tree;
  try {
    Tree = ParseFormText(Text);
  } catch (const EReadError&) {
    return;
  }
  std::string Once = WriteFormText(Tree);
  std::string Twice;
  try {
    Twice = WriteFormText(ParseFormText(Once));
  } catch (const EReadError& E) {
    Fail(E.Message().c_str(), std::string(Text), Once);
  }
  if (Once != Twice) Fail("writing is not stable", Once, Twice);
}

void CheckReader(std::string_view Text) {
  TComponent* Form = nullptr;
  try {
    Form = ReadComponent(Text);
  } catch (const Exception&) {
    return;
  }
  // What a successful read gives must write, and read back to the same text.
  std::string Once = WriteComponent(Form);
  Form->Free();
  TComponent* Again = nullptr;
  try {
    Again = ReadComponent(Once);
  } catch (const Exception& E) {
    Fail(E.Message().c_str(), std::string(Text), Once);
  }
  std::string Twice = WriteComponent(Again);
  Again->Free();
  if (Once != Twice) Fail("a form written and read again writes differently", Once, Twice);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static bool Ready = (Setup(), true);
  (void)Ready;
  std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  CheckSyntaxRoundTrip(Text);
  CheckReader(Text);
  return 0;
}
