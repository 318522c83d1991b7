#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Collection.h"
#include "platform/base/Filer.h"
#include "platform/base/IdentMaps.h"
#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "platform/base/Strings.h"
#include "platform/base/TypInfo.h"
#include "platform/base/Variants.h"

namespace {

enum TTestAlign { taNone, taTop, taBottom, taClient };
ZV_ENUM_NAMES(TTestAlign, "taNone", "taTop", "taBottom", "taClient")
enum TTestOption { toOne, toTwo, toThree };
ZV_ENUM_NAMES(TTestOption, "toOne", "toTwo", "toThree")
using TTestOptions = zv::TEnumSet<TTestOption>;

constexpr int clTestRed = 0x0000FF;
constexpr int clTestWindow = int(0x80000005u);
const TIdentMapEntry TestColors[] = {{clTestRed, "clTestRed"}, {clTestWindow, "clTestWindow"}};
bool TestIdentToColor(std::string_view Ident, int& Color) { return IdentToInt(Ident, Color, TestColors); }
bool TestColorToIdent(int Color, std::string& Ident) { return IntToIdent(Color, Ident, TestColors); }

std::vector<std::string> LoadedTrace;

class TTestFont : public TPersistent {
  ZV_CLASS(TTestFont, TPersistent)
  std::string Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  TTestOptions Style() const { return FStyle; }
  void SetStyle(TTestOptions Value) { FStyle = Value; }

  static void Publish(TPropertyList& L) {
    L.Property("Name", &TTestFont::Name, &TTestFont::SetName);
    L.Property("Size", &TTestFont::Size, &TTestFont::SetSize, 8);
    L.Property("Style", &TTestFont::Style, &TTestFont::SetStyle, TTestOptions{});
  }

 private:
  std::string FName;
  int FSize = 8;
  TTestOptions FStyle;
};

class TTestItem : public TCollectionItem {
  ZV_CLASS(TTestItem, TCollectionItem)
  using TCollectionItem::TCollectionItem;
  std::string FCaption;
  int FWidth = 64;
  TTestAlign FAlign = taNone;

  static void Publish(TPropertyList& L) {
    L.Property("Caption", &TTestItem::FCaption);
    L.Property("Width", &TTestItem::FWidth, nullptr, 64);
    L.Property("Align", &TTestItem::FAlign, nullptr, taNone);
  }
};

// A component with every kind of published property, children of its own, and defined properties.
class TTestControl : public TComponent {
  ZV_CLASS(TTestControl, TComponent)
  explicit TTestControl(TComponent* AOwner) : TComponent(AOwner) {
    FFont = New<TTestFont>();
    FItems = New<TCollection>(TTestItem::StaticClass());
    FLines = New<TStringList>();
  }
  ~TTestControl() override {
    FFont->Free();
    FItems->Free();
    FLines->Free();
  }

  int Count() const { return FCount; }
  void SetCount(int Value) { FCount = Value; }
  int64_t Big() const { return FBig; }
  void SetBig(int64_t Value) { FBig = Value; }
  bool Flag() const { return FFlag; }
  void SetFlag(bool Value) { FFlag = Value; }
  double Ratio() const { return FRatio; }
  void SetRatio(double Value) { FRatio = Value; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  char Letter() const { return FLetter; }
  void SetLetter(char Value) { FLetter = Value; }
  TTestAlign Align() const { return FAlign; }
  void SetAlign(TTestAlign Value) { FAlign = Value; }
  TTestOptions Options() const { return FOptions; }
  void SetOptions(TTestOptions Value) { FOptions = Value; }
  int Color() const { return FColor; }
  void SetColor(int Value) { FColor = Value; }
  uint16_t ShortCut() const { return FShortCut; }
  void SetShortCut(uint16_t Value) { FShortCut = Value; }
  TTestFont* Font() const { return FFont; }
  TCollection* Items() const { return FItems; }
  TStringList* Lines() const { return FLines; }
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& V) { FValue = V; }
  TComponent* Buddy() const { return FBuddy; }
  void SetBuddy(TComponent* Value) { SetReference(FBuddy, Value); }
  TComponent* Remote() const { return FRemote; }
  void SetRemote(TComponent* Value) { SetReference(FRemote, Value); }
  bool HideColor = false;
  bool IsColorStored() const { return !HideColor; }

  TNotifyEvent OnClick;
  std::function<void(TObject*, int&)> OnMeasure;

  std::string Blob;                 // streamed as binary data
  std::vector<int> Widths;          // streamed as a list of integers
  TTestControl* ParentControl = nullptr;
  std::vector<TTestControl*> Controls;
  TComponent* BuddyAtLoaded = nullptr;
  bool WasLoadingWhileRead = false;

  static void Publish(TPropertyList& L) {
    L.Property("Count", &TTestControl::Count, &TTestControl::SetCount, 0);
    L.Property("Big", &TTestControl::Big, &TTestControl::SetBig);
    L.Property("Flag", &TTestControl::Flag, &TTestControl::SetFlag, true);
    L.Property("Ratio", &TTestControl::Ratio, &TTestControl::SetRatio);
    L.Property("Caption", &TTestControl::Caption, &TTestControl::SetCaption);
    L.Property("Letter", &TTestControl::Letter, &TTestControl::SetLetter, 'a');
    L.Property("Align", &TTestControl::Align, &TTestControl::SetAlign, taNone);
    L.Property("Options", &TTestControl::Options, &TTestControl::SetOptions, TTestOptions{toOne});
    L.Property("Color", &TTestControl::Color, &TTestControl::SetColor, clTestWindow)
        .Idents("TTestColor")
        .Stored(&TTestControl::IsColorStored);
    L.Property("ShortCut", &TTestControl::ShortCut, &TTestControl::SetShortCut, 0);
    L.Property("Font", &TTestControl::Font);
    L.Property("Items", &TTestControl::Items);
    L.Property("Lines", &TTestControl::Lines);
    L.Property("Value", &TTestControl::Value, &TTestControl::SetValue);
    L.Property("Buddy", &TTestControl::Buddy, &TTestControl::SetBuddy);
    L.Property("Remote", &TTestControl::Remote, &TTestControl::SetRemote);
    L.Property("OnClick", &TTestControl::OnClick);
    L.Property("OnMeasure", &TTestControl::OnMeasure);
  }

  void DefineProperties(TFiler* Filer) override {
    TComponent::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        "Blob",
        [this](TStream& S) {
          Blob.resize(size_t(S.Size()));
          S.ReadBuffer(Blob.data(), S.Size());
        },
        [this](TStream& S) { S.WriteBuffer(Blob.data(), int64_t(Blob.size())); }, !Blob.empty());
    Filer->DefineProperty(
        "Widths",
        [this](TReader* R) {
          Widths.clear();
          R->ReadListBegin();
          while (!R->EndOfList()) Widths.push_back(R->ReadInteger());
          R->ReadListEnd();
        },
        [this](TWriter* W) {
          W->WriteListBegin();
          for (int Width : Widths) W->WriteInteger(Width);
          W->WriteListEnd();
        },
        !Widths.empty());
  }

  // Children of a control are the controls whose parent it is; the form lists the others.
  void GetChildren(TGetChildProc Proc, TComponent*) override {
    for (TTestControl* C : Controls) Proc(C);
  }
  TComponent* GetParentComponent() const override { return ParentControl; }
  bool HasParent() const override { return true; }
  void SetParentComponent(TComponent* Value) override {
    if (ParentControl) std::erase(ParentControl->Controls, this);
    ParentControl = dynamic_cast<TTestControl*>(Value);
    if (ParentControl) ParentControl->Controls.push_back(this);
  }
  void ReadState(TReader* Reader) override {
    WasLoadingWhileRead = ComponentState().Contains(csLoading) && ComponentState().Contains(csReading);
    TComponent::ReadState(Reader);
  }
  void Loaded() override {
    TComponent::Loaded();
    BuddyAtLoaded = FBuddy;
    LoadedTrace.push_back("Loaded " + Name());
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FBuddy) FBuddy = nullptr;
    if (AComponent == FRemote) FRemote = nullptr;
  }
  void BeforeDestruction() override {
    SetParentComponent(nullptr);
    for (TTestControl* C : Controls) C->ParentControl = nullptr;
    TComponent::BeforeDestruction();
  }

 private:
  void SetReference(TComponent*& Field, TComponent* Value) {
    Field = Value;
    if (Value) Value->FreeNotification(this);
  }

  int FCount = 0;
  int64_t FBig = 0;
  bool FFlag = true;
  double FRatio = 0;
  std::string FCaption;
  char FLetter = 'a';
  TTestAlign FAlign = taNone;
  TTestOptions FOptions{toOne};
  int FColor = clTestWindow;
  uint16_t FShortCut = 0;
  TTestFont* FFont;
  TCollection* FItems;
  TStringList* FLines;
  Variant FValue;
  TComponent* FBuddy = nullptr;
  TComponent* FRemote = nullptr;
};

// Owns the components read inside it, as a frame does.
class TTestFrame : public TTestControl {
  ZV_CLASS(TTestFrame, TTestControl)
  using TTestControl::TTestControl;
  TComponent* GetChildOwner() override { return this; }
};

class TTestDataSource : public TComponent {
  ZV_CLASS(TTestDataSource, TComponent)
  using TComponent::TComponent;
  bool HasParent() const override { return false; }
};

class TTestForm : public TComponent {
  ZV_CLASS(TTestForm, TComponent)
  using TComponent::TComponent;
  std::string Title;
  int Clicks = 0;
  TObject* LastSender = nullptr;

  void Button1Click(TObject* Sender) {
    ++Clicks;
    LastSender = Sender;
  }
  void OtherClick(TObject*) { Clicks += 100; }
  void MeasureItem(TObject*, int& Height) { Height = 42; }

  static void Publish(TPropertyList& L) {
    L.Property("Title", &TTestForm::Title);
    L.Method("Button1Click", &TTestForm::Button1Click);
    L.Method("OtherClick", &TTestForm::OtherClick);
    L.Method("MeasureItem", &TTestForm::MeasureItem);
  }

  // Like a form: the owned components without a parent control, in creation order.
  void GetChildren(TGetChildProc Proc, TComponent* Root) override {
    for (int I = 0; I < ComponentCount(); ++I) {
      TComponent* C = Components(I);
      if (C->Owner() == Root && (!C->HasParent() || !C->GetParentComponent())) Proc(C);
    }
  }
  void Loaded() override {
    TComponent::Loaded();
    LoadedTrace.push_back("Loaded " + Name());
  }
};

class TStreaming : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClasses({TTestControl::StaticClass(), TTestDataSource::StaticClass(), TTestForm::StaticClass(),
                     TTestItem::StaticClass()});
    RegisterIntegerConsts("TTestColor", TestIdentToColor, TestColorToIdent);
    LoadedTrace.clear();
  }
  void TearDown() override {
    for (TComponent* F : Forms) F->Free();
  }

  template <class T = TTestForm>
  T* Read(std::string_view Text, TComponent* Into = nullptr) {
    auto* Form = static_cast<T*>(ReadComponent(Text, Into));
    if (!Into) Forms.push_back(Form);
    return Form;
  }
  TTestControl* Control(TComponent* Form, std::string_view Name) {
    return dynamic_cast<TTestControl*>(Form->FindComponent(Name));
  }

  std::vector<TComponent*> Forms;
};

const char* const FullForm = R"(object MainForm: TTestForm
  Title = 'Main'
  object Panel1: TTestControl
    Count = 3
    Big = 123456789012
    Flag = False
    Ratio = 2.5
    Caption = 'It''s #1'#13#10'Grüße'
    Letter = 'Z'
    Align = taClient
    Options = [toTwo, toThree]
    Color = clTestRed
    ShortCut = 16449
    Font.Name = 'Arial'
    Font.Size = 10
    Font.Style = [toOne]
    Items = <
      item
        Caption = 'First'
        Width = 100
      end
      item
        Align = taTop
      end>
    Lines.Strings = (
      'one'
      'two')
    Value = 'forty-two'
    Buddy = Button1
    OnClick = Button1Click
    OnMeasure = MeasureItem
    Blob = {
      00FF7F}
    Widths = (
      10
      -20
      30)
    object Button1: TTestControl
      Big = 0
      Color = 65280
      Buddy = MainForm
      OnClick = Button1Click
    end
  end
  object DataSource1: TTestDataSource
  end
end
)";

}  // namespace

TEST_F(TStreaming, ReadsEveryPropertyKind) {
  TTestForm* Form = Read(FullForm);
  EXPECT_EQ(Form->Name(), "MainForm");
  EXPECT_EQ(Form->Title, "Main");
  TTestControl* P = Control(Form, "Panel1");
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->Owner(), Form);
  EXPECT_EQ(P->Count(), 3);
  EXPECT_EQ(P->Big(), 123456789012);
  EXPECT_FALSE(P->Flag());
  EXPECT_EQ(P->Ratio(), 2.5);
  EXPECT_EQ(P->Caption(), "It's #1\r\nGrüße");
  EXPECT_EQ(P->Letter(), 'Z');
  EXPECT_EQ(P->Align(), taClient);
  EXPECT_EQ(P->Options(), (TTestOptions{toTwo, toThree}));
  EXPECT_EQ(P->Color(), clTestRed);
  EXPECT_EQ(P->ShortCut(), 16449);
  EXPECT_EQ(P->Font()->Name(), "Arial");
  EXPECT_EQ(P->Font()->Size(), 10);
  EXPECT_EQ(P->Font()->Style(), TTestOptions{toOne});
  ASSERT_EQ(P->Items()->Count(), 2);
  auto* Item0 = static_cast<TTestItem*>(P->Items()->Items(0));
  auto* Item1 = static_cast<TTestItem*>(P->Items()->Items(1));
  EXPECT_EQ(Item0->FCaption, "First");
  EXPECT_EQ(Item0->FWidth, 100);
  EXPECT_EQ(Item1->FWidth, 64);
  EXPECT_EQ(Item1->FAlign, taTop);
  EXPECT_EQ(P->Lines()->Text(), "one\r\ntwo\r\n");
  EXPECT_EQ(VarToStr(P->Value()), "forty-two");
  EXPECT_EQ(P->Blob, std::string("\x00\xFF\x7F", 3));
  EXPECT_EQ(P->Widths, (std::vector<int>{10, -20, 30}));

  TTestControl* B = Control(Form, "Button1");
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->Owner(), Form);  // children are owned by the form, parented by their block
  EXPECT_EQ(B->ParentControl, P);
  EXPECT_EQ(P->Controls, std::vector<TTestControl*>{B});
  EXPECT_EQ(B->Color(), 65280);
  EXPECT_EQ(P->Buddy(), B);
  EXPECT_EQ(B->Buddy(), Form);
  EXPECT_EQ(P->BuddyAtLoaded, B);  // references are set before Loaded runs
  EXPECT_TRUE(P->WasLoadingWhileRead);
  EXPECT_FALSE(P->ComponentState().Contains(csLoading));
  EXPECT_FALSE(P->ComponentState().Contains(csReading));
  EXPECT_EQ(LoadedTrace, (std::vector<std::string>{"Loaded MainForm", "Loaded Panel1", "Loaded Button1"}));

  ASSERT_TRUE(P->OnClick);
  P->OnClick(B);
  EXPECT_EQ(Form->Clicks, 1);
  EXPECT_EQ(Form->LastSender, B);
  int Height = 0;
  P->OnMeasure(P, Height);
  EXPECT_EQ(Height, 42);
}

TEST_F(TStreaming, WritesWhatItReadLeavingDefaultsOut) {
  TTestForm* Form = Read(FullForm);
  std::string Text = WriteComponent(Form);
  EXPECT_EQ(Text, FullForm);

  // Reading what was written gives the same state, and writing that gives the same text.
  std::erase(Forms, Form);
  Form->Free();
  TTestForm* Again = Read(Text);
  EXPECT_EQ(WriteComponent(Again), Text);
  EXPECT_EQ(Control(Again, "Panel1")->Buddy(), Control(Again, "Button1"));
}

TEST_F(TStreaming, DefaultsAndStoredPredicatesDecideWhatIsWritten) {
  TTestForm* Form = New<TTestForm>(nullptr);
  Forms.push_back(Form);
  Form->SetName("Plain");
  auto* C = New<TTestControl>(Form);
  C->SetName("C1");
  EXPECT_EQ(WriteComponent(Form), "object Plain: TTestForm\n  object C1: TTestControl\n    Big = 0\n  end\nend\n");

  C->SetColor(clTestRed);
  C->SetOptions({});
  C->SetLetter('\xC8');  // a byte above 127 travels as its code point
  C->OnClick = [](TObject*) {};  // bound by code, not by name: nothing to write
  std::string Text = WriteComponent(Form);
  EXPECT_NE(Text.find("    Color = clTestRed\n"), std::string::npos) << Text;
  EXPECT_NE(Text.find("    Options = []\n"), std::string::npos) << Text;
  EXPECT_NE(Text.find("    Letter = '\u00C8'\n"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("OnClick"), std::string::npos) << Text;
  C->HideColor = true;
  EXPECT_EQ(WriteComponent(Form).find("Color"), std::string::npos);

  TTestForm* Back = Read(Text);
  EXPECT_EQ(Control(Back, "C1")->Letter(), '\xC8');
  EXPECT_TRUE(Control(Back, "C1")->Options().Empty());
}

TEST_F(TStreaming, CrossFormReferencesWaitForTheNamedForm) {
  const char* Second = R"(object SecondForm: TTestForm
  object Grid: TTestControl
    Big = 0
    Buddy = ThirdForm
    Remote = ThirdForm.DataSource1
  end
end
)";
  const char* Third = R"(object ThirdForm: TTestForm
  object DataSource1: TTestDataSource
  end
end
)";
  TTestForm* S = Read(Second);
  TTestControl* Grid = Control(S, "Grid");
  EXPECT_EQ(Grid->Remote(), nullptr);
  EXPECT_EQ(Grid->Buddy(), nullptr);
  EXPECT_EQ(FindGlobalComponent("secondform"), S);

  TTestForm* T = Read(Third);
  EXPECT_EQ(Grid->Remote(), T->FindComponent("DataSource1"));
  EXPECT_EQ(Grid->Buddy(), T);
  EXPECT_EQ(WriteComponent(S), Second);

  // Freed forms leave the registry of loaded forms; references to them are cleared.
  std::erase(Forms, T);
  T->Free();
  EXPECT_EQ(FindGlobalComponent("ThirdForm"), nullptr);
  EXPECT_EQ(Grid->Remote(), nullptr);
}

TEST_F(TStreaming, PendingReferencesOfAFreedFormAreDropped) {
  TTestForm* S = Read("object Waiting: TTestForm\n object G: TTestControl\n Remote = Later.DS\n end\nend");
  std::erase(Forms, S);
  S->Free();
  TTestForm* L = Read("object Later: TTestForm\n object DS: TTestDataSource\n end\nend");
  EXPECT_NE(L->FindComponent("DS"), nullptr);  // and no write into the freed form
}

TEST_F(TStreaming, ReadsAgainIntoALoadedFormWithoutDuplicates) {
  TTestForm* Form = Read(FullForm);
  TTestControl* Panel = Control(Form, "Panel1");
  int Count = Form->ComponentCount();
  Panel->SetCaption("changed");
  Panel->Items()->Add();
  LoadedTrace.clear();

  EXPECT_EQ(ReadComponent(FullForm, Form), Form);
  EXPECT_EQ(Form->ComponentCount(), Count);
  EXPECT_EQ(Control(Form, "Panel1"), Panel);
  EXPECT_EQ(Panel->Caption(), "It's #1\r\nGrüße");
  EXPECT_EQ(Panel->Items()->Count(), 2);
  EXPECT_EQ(Panel->Controls.size(), 1u);
  EXPECT_EQ(LoadedTrace.size(), 3u);
}

TEST_F(TStreaming, ReadsAnEmbeddedFormDefinition) {
  static const char Text[] = "object EmbeddedForm: TTestForm\n  Title = 'From a resource'\nend\n";
  static const TResourceEntry Entries[] = {
      {"TEMBEDDEDFORM", FormResourceType, reinterpret_cast<const unsigned char*>(Text), sizeof Text - 1}};
  RegisterResources(Entries, 1);

  ASSERT_TRUE(FormResourceExists("TEmbeddedForm"));
  TTestForm* Form = New<TTestForm>(nullptr);
  Forms.push_back(Form);
  EXPECT_EQ(ReadComponentRes("TEmbeddedForm", Form), Form);
  EXPECT_EQ(Form->Title, "From a resource");
  Form->Title = "changed";
  ReadComponentRes("TEmbeddedForm", Form);
  EXPECT_EQ(Form->Title, "From a resource");
  EXPECT_THROW(ReadComponentRes("TNoSuchForm", Form), EResNotFound);
}

TEST_F(TStreaming, ReadsFromAndWritesToStreams) {
  TTestForm* Form = Read(FullForm);
  TOwned<TMemoryStream> Stream = MakeOwned<TMemoryStream>();
  WriteComponent(*Stream, Form);
  Stream->SetPosition(0);
  auto* Copy = static_cast<TTestForm*>(ReadComponent(*Stream));
  Forms.push_back(Copy);
  EXPECT_EQ(Copy->Name(), "MainForm_1");  // a second form of the same name gets its own
  EXPECT_EQ(Control(Copy, "Button1")->Buddy(), Copy);  // and still answers to the name in its text
  EXPECT_EQ(Control(Copy, "Panel1")->Widths, Control(Form, "Panel1")->Widths);
}

TEST_F(TStreaming, BadDefinitionsRaiseReadErrorsWithPositions) {
  struct Case {
    const char* Body;  // inside "object F: TTestForm\n" ... "end"
    const char* Message;
  };
  const Case Cases[] = {
      {"  object X: TNoSuchClass\n  end\n", "Line 2, column 3: Class TNoSuchClass not found"},
      {"  object X: TTestItem\n  end\n", "Line 2, column 3: Class TTestItem is not a component"},
      {"  Nothing = 1\n", "Line 2, column 3: Property F.Nothing does not exist"},
      {"  object C: TTestControl\n    Font.Nothing = 1\n  end\n",
       "Line 3, column 5: Property C.Font.Nothing does not exist"},
      {"  object C: TTestControl\n    Caption.Size = 1\n  end\n",
       "Line 3, column 5: Property C.Caption.Size does not exist"},
      {"  object C: TTestControl\n    Align = taSideways\n  end\n",
       "Line 3, column 13: Invalid value for property C.Align"},
      {"  object C: TTestControl\n    Count = 'x'\n  end\n", "Line 3, column 13: Invalid value for property C.Count"},
      {"  object C: TTestControl\n    Count = 4294967296\n  end\n",
       "Line 3, column 13: Value out of range for property C.Count"},
      {"  object C: TTestControl\n    ShortCut = -1\n  end\n",
       "Line 3, column 16: Value out of range for property C.ShortCut"},
      {"  object C: TTestControl\n    Color = clNoSuchColor\n  end\n",
       "Line 3, column 13: Invalid value for property C.Color"},
      {"  object C: TTestControl\n    Flag = Maybe\n  end\n", "Line 3, column 12: Invalid value for property C.Flag"},
      {"  object C: TTestControl\n    Letter = 'ab'\n  end\n", "Line 3, column 14: Invalid value for property C.Letter"},
      {"  object C: TTestControl\n    Options = [toOne, toFour]\n  end\n",
       "Line 3, column 23: Invalid set element toFour for property C.Options"},
      {"  object C: TTestControl\n    Items = <\n      item\n        Width = x\n      end>\n  end\n",
       "Line 5, column 17: Invalid value for property C.Items[0].Width"},
      {"  object C: TTestControl\n    Lines.Strings = (1)\n  end\n",
       "Line 3, column 22: Invalid value for property C.Lines.Strings"},
      {"  object C: TTestControl\n    Font = 1\n  end\n", "Line 3, column 12: Invalid value for property C.Font"},
      {"  object C: TTestControl\n    OnClick = NoSuchMethod\n  end\n",
       "Line 3, column 15: Method NoSuchMethod not found in TTestForm"},
      {"  object C: TTestControl\n    OnClick = MeasureItem\n  end\n",
       "Line 3, column 15: Method MeasureItem does not fit event C.OnClick"},
      {"  object C: TTestControl\n    Buddy = A.B.C\n  end\n", "Line 3, column 13: Invalid value for property C.Buddy"},
      {"  object C: TTestControl\n  end\n  object C: TTestDataSource\n  end\n",
       "Line 4, column 3: A component named C already exists"},
      {"  object C: TTestControl\n    Widths = (1 'two')\n  end\n", "Line 3, column 17: Expected an integer"},
      {"  object C: TTestControl\n    Widths = 1\n  end\n", "Line 3, column 14: Expected a list"},
      {"  object C: TTestControl\n    Widths = (1 99999999999)\n  end\n", "Line 3, column 17: Integer out of range"},
      {"  object C: TTestControl\n    Blob = 'text'\n  end\n", "Line 3, column 12: Expected binary data"},
  };
  for (const Case& C : Cases) {
    std::string Text = std::string("object F: TTestForm\n") + C.Body + "end\n";
    size_t Before = Forms.size();
    try {
      Read(Text);
      ADD_FAILURE() << "no error for:\n" << Text;
    } catch (const EReadError& E) {
      EXPECT_EQ(E.Message(), C.Message) << Text;
    }
    EXPECT_EQ(Forms.size(), Before);  // the form made for the reading was freed again
    EXPECT_EQ(FindGlobalComponent("F"), nullptr);
  }
}

TEST_F(TStreaming, ARefusedReadLeavesNothingInTheWayOfTheNext) {
  // The caller's forms belong to an owner, as a program's forms belong to its application.
  TOwned<TComponent> Program = MakeOwned<TComponent>(nullptr);
  const char* Refused = R"(object Sheet: TTestForm
  object Own: TTestFrame
    Caption = 'read'
    object Deep: TTestControl
    end
  end
  object Panel: TTestControl
    Buddy = Later.DS
    object Inner: TTestControl
      Align = taSideways
    end
  end
end
)";
  const char* Good = "object Sheet: TTestForm\n  object Panel: TTestDataSource\n  end\nend\n";

  auto* Kept = New<TTestForm>(Program.get());
  Kept->SetName("Before");
  auto* Own = New<TTestFrame>(Kept);
  Own->SetName("Own");
  EXPECT_THROW(ReadComponent(Refused, Kept), EReadError);
  // The caller's form and its own component stay; what the reading made is gone, names and all.
  EXPECT_EQ(Kept->Owner(), Program.get());
  EXPECT_EQ(Kept->Name(), "Before");
  EXPECT_EQ(Kept->ComponentCount(), 1);
  EXPECT_EQ(Kept->FindComponent("Own"), Own);
  EXPECT_EQ(Own->ComponentCount(), 0);
  EXPECT_TRUE(Own->Controls.empty());
  EXPECT_EQ(FindGlobalComponent("Sheet"), nullptr);

  auto* Next = New<TTestForm>(Program.get());
  EXPECT_NO_THROW(ReadComponent(Good, Next));
  EXPECT_EQ(Next->Name(), "Sheet");
  EXPECT_NO_THROW(ReadComponent(Good, Kept));
  EXPECT_NE(dynamic_cast<TTestDataSource*>(Kept->FindComponent("Panel")), nullptr);
  // The reference the refused text left waiting is gone with it.
  TTestForm* Later = Read("object Later: TTestForm\n  object DS: TTestDataSource\n  end\nend\n");
  EXPECT_NE(Later->FindComponent("DS"), nullptr);
}
