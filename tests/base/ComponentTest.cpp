#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Component.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Filer.h"

namespace {

std::vector<std::string> Trace;
std::vector<std::string> MarkedBeforeFree;  // components already csDestroying when their Free began

std::string NameOf(TComponent* C) { return C ? C->Name() : "nil"; }

// Logs what it hears and clears its reference when the referenced component goes.
class TProbe : public TComponent {
  ZV_CLASS(TProbe, TComponent)
  explicit TProbe(TComponent* AOwner) : TComponent(AOwner) {}
  ~TProbe() override { Trace.push_back("free " + Name()); }

  TComponent* Ref = nullptr;
  void SetRef(TComponent* Value) {
    if (Ref) Ref->RemoveFreeNotification(this);
    Ref = Value;
    if (Ref) Ref->FreeNotification(this);
  }

  void Notification(TComponent* AComponent, TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    // The news names the component with its full class, both ways.
    std::string Kind = Is<TProbe>(AComponent) ? "probe" : "other";
    Trace.push_back(Name() + (Operation == opInsert ? " +" : " -") + NameOf(AComponent) + ":" + Kind);
    if (Operation == opRemove && AComponent == Ref) Ref = nullptr;
  }

  void BeforeDestruction() override {
    if (ComponentState().Contains(csDestroying)) MarkedBeforeFree.push_back(Name());
    inherited::BeforeDestruction();
  }
};

TProbe* Make(TComponent* Owner, const std::string& Name) {
  TProbe* P = New<TProbe>(Owner);
  P->SetName(Name);
  return P;
}

// A form-like root that hands out what it owns, and a non-visual component on it.
class TDesignRoot : public TComponent {
  ZV_CLASS(TDesignRoot, TComponent)
  explicit TDesignRoot(TComponent* AOwner) : TComponent(AOwner) {}
  void GetChildren(TGetChildProc Proc, TComponent*) override {
    for (int I = 0; I < ComponentCount(); ++I) Proc(Components(I));
  }
};

class TNonVisual : public TComponent {
  ZV_CLASS(TNonVisual, TComponent)
  explicit TNonVisual(TComponent* AOwner) : TComponent(AOwner) {}
  int32_t SeenAfterInherited = -1;
  void ReadState(TReader* Reader) override {
    inherited::ReadState(Reader);
    SeenAfterInherited = DesignInfo();  // the inherited ReadState has read the properties
  }
};

// Acts on notifications without a class reference of its own, and through a protected override.
class TUnregistered : public TComponent {
 public:
  using TComponent::TComponent;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    Trace.push_back(Name() + (Operation == opInsert ? " +" : " -") + NameOf(AComponent));
  }
};

class TGuarded : public TComponent {
  ZV_CLASS(TGuarded, TComponent)
  using TComponent::TComponent;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    Trace.push_back(Name() + (Operation == opInsert ? " +" : " -") + NameOf(AComponent));
  }
};

template <class T>
T* Named(TComponent* Owner, const std::string& Name) {
  T* C = New<T>(Owner);
  C->SetName(Name);
  return C;
}

}  // namespace

TEST(Component, DesignPositionStreamsAsLeftAndTop) {
  RegisterClasses({TDesignRoot::StaticClass(), TNonVisual::StaticClass()});
  TOwned<TComponent> Root(
      ReadComponent("object DesignRoot1: TDesignRoot\n  object Timer1: TNonVisual\n    Left = 24\n    Top = -8\n"
                    "  end\n  object Timer2: TNonVisual\n  end\nend\n"));
  auto* Timer = static_cast<TNonVisual*>(Root->FindComponent("Timer1"));
  ASSERT_NE(Timer, nullptr);
  const int32_t Expected = int32_t((uint32_t(uint16_t(-8)) << 16) | 24u);
  EXPECT_EQ(Timer->DesignInfo(), Expected);
  EXPECT_EQ(Timer->SeenAfterInherited, Expected);
  EXPECT_FALSE(Timer->ComponentState().Contains(csLoading));

  std::string Text = WriteComponent(Root.get());
  EXPECT_NE(Text.find("Left = 24"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Top = -8"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("Left", Text.find("Timer2")), std::string::npos) << Text;  // 0 is not written
}

TEST(Component, TagStreamsAndNameStaysInTheHeader) {
  RegisterClasses({TDesignRoot::StaticClass(), TNonVisual::StaticClass()});
  TOwned<TComponent> Root(ReadComponent(
      "object DesignRoot1: TDesignRoot\n  Tag = 7\n  object Timer1: TNonVisual\n  end\nend\n"));
  EXPECT_EQ(Root->Tag(), 7);
  EXPECT_EQ(WriteComponent(Root.get()),
            "object DesignRoot1: TDesignRoot\n  Tag = 7\n  object Timer1: TNonVisual\n  end\nend\n");
}

TEST(Component, NameValidationAndUniqueness) {
  TOwned<TComponent> Owner = MakeOwned<TComponent>(nullptr);
  TComponent* Taken = New<TComponent>(Owner.get());
  Taken->SetName("Button1");
  struct Case {
    const char* Name;
    const char* Error;  // nullptr: accepted
  } Cases[] = {
      {"Edit1", nullptr},
      {"_x9", nullptr},
      {"", nullptr},
      {"button1", "A component named button1 already exists"},
      {"1abc", "'1abc' is not a valid component name"},
      {"a b", "'a b' is not a valid component name"},
      {"a-b", "'a-b' is not a valid component name"},
      {"\xC3\xA9t\xC3\xA9", "'\xC3\xA9t\xC3\xA9' is not a valid component name"},
  };
  for (const Case& C : Cases) {
    TComponent* Comp = New<TComponent>(Owner.get());
    try {
      Comp->SetName(C.Name);
      EXPECT_EQ(C.Error, nullptr) << C.Name;
      EXPECT_EQ(Comp->Name(), C.Name);
    } catch (EComponentError& E) {
      ASSERT_NE(C.Error, nullptr) << C.Name;
      EXPECT_EQ(E.Message(), C.Error);
      EXPECT_EQ(Comp->Name(), "");
    }
    Comp->Free();
  }
  // Changing only the case of one's own name is no clash; other owners and no owner do not clash.
  Taken->SetName("BUTTON1");
  EXPECT_EQ(Taken->Name(), "BUTTON1");
  TOwned<TComponent> Other = MakeOwned<TComponent>(nullptr);
  New<TComponent>(Other.get())->SetName("Button1");
  TOwned<TComponent> Lone = MakeOwned<TComponent>(nullptr);
  Lone->SetName("Button1");
  // Inserting a component whose name is taken is refused, and it stays where it was.
  EXPECT_THROW(Owner->InsertComponent(Other->Components(0)), EComponentError);
  EXPECT_EQ(Other->Components(0)->Owner(), Other.get());
}

TEST(Component, OwnerListsFindsAndReorders) {
  TOwned<TComponent> Owner = MakeOwned<TComponent>(nullptr);
  TComponent* A = New<TComponent>(Owner.get());
  TComponent* B = New<TComponent>(Owner.get());
  A->SetName("Alpha");
  B->SetName("Beta");
  EXPECT_EQ(Owner->ComponentCount(), 2);
  EXPECT_EQ(Owner->FindComponent("BETA"), B);
  EXPECT_EQ(Owner->FindComponent(""), nullptr);
  EXPECT_EQ(Owner->FindComponent("Gamma"), nullptr);
  EXPECT_EQ(B->ComponentIndex(), 1);
  B->SetComponentIndex(0);
  EXPECT_EQ(Owner->Components(0), B);
  A->SetComponentIndex(-5);
  EXPECT_EQ(Owner->Components(0), A);
  EXPECT_THROW(Owner->Components(2), EListError);
  EXPECT_EQ(A->GetOwner(), Owner.get());
  EXPECT_EQ(A->GetNamePath(), "Alpha");

  TOwned<TComponent> Other = MakeOwned<TComponent>(nullptr);
  Other->InsertComponent(A);
  EXPECT_EQ(A->Owner(), Other.get());
  EXPECT_EQ(Owner->ComponentCount(), 1);
  EXPECT_EQ(A->ComponentIndex(), 0);
  Other->RemoveComponent(A);
  EXPECT_EQ(A->Owner(), nullptr);
  EXPECT_EQ(A->ComponentIndex(), -1);
  A->Free();
}

TEST(Component, InsertAndRemoveAreToldToTheOwnersComponents) {
  Trace.clear();
  TOwned<TProbe> Form = MakeOwned<TProbe>(nullptr);
  Form->SetName("Form");
  TProbe* A = Make(Form.get(), "A");
  Trace.clear();
  TProbe* B = New<TProbe>(Form.get());
  EXPECT_EQ(Trace, (std::vector<std::string>{"A +:probe", " +:probe", "Form +:probe"}));
  B->SetName("B");
  Trace.clear();
  B->Free();
  EXPECT_EQ(Trace, (std::vector<std::string>{"A -B:probe", "B -B:probe", "Form -B:probe", "free B"}));
  EXPECT_EQ(Form->ComponentCount(), 1);
  EXPECT_EQ(Form->Components(0), A);
}

// Bare components are not told, but everything that acts on the news still hears it, in list order:
// overrides found through any class, and components that pass the news on to what they own.
TEST(Component, NewsReachEveryComponentThatActsOnIt) {
  TOwned<TComponent> Form = MakeOwned<TComponent>(nullptr);
  Named<TProbe>(Form.get(), "A");
  Named<TComponent>(Form.get(), "Bare");
  auto* Holder = Named<TComponent>(Form.get(), "Holder");
  Named<TProbe>(Holder, "InHolder");  // the newest of the owner's components starts passing news on
  auto* Late = Named<TComponent>(Form.get(), "LateHolder");
  Named<TComponent>(Form.get(), "Bare2");
  Named<TProbe>(Late, "InLate");  // one further up the list
  Named<TUnregistered>(Form.get(), "Unregistered");
  auto* Guarded = Named<TGuarded>(Form.get(), "Guarded");

  Trace.clear();
  auto* Newest = Named<TProbe>(Form.get(), "");
  EXPECT_EQ(Trace, (std::vector<std::string>{"A +:probe", "InHolder +:probe", "InLate +:probe", "Unregistered +",
                                             "Guarded +", " +:probe"}));
  Newest->SetName("Newest");
  Guarded->SetComponentIndex(0);
  Trace.clear();
  Newest->Free();
  EXPECT_EQ(Trace, (std::vector<std::string>{"Guarded -Newest", "A -Newest:probe", "InHolder -Newest:probe",
                                             "InLate -Newest:probe", "Unregistered -Newest",
                                             "Newest -Newest:probe", "free Newest"}));
}

TEST(Component, OwnerFreesOwnedLastFirstAndSiblingsHearOfReferencedOnes) {
  Trace.clear();
  TProbe* Form = Make(nullptr, "Form");
  TProbe* A = Make(Form, "A");
  TProbe* B = Make(Form, "B");
  TProbe* C = Make(Form, "C");
  C->SetRef(A);  // same owner: the owner passes the news on
  B->SetRef(A);
  Trace.clear();
  MarkedBeforeFree.clear();
  Form->Free();
  // The owner's own destructor body runs first, then its components go, each marked beforehand.
  EXPECT_EQ(Trace, (std::vector<std::string>{"free Form", "free C", "free B", "A -A:probe", "free A"}));
  EXPECT_EQ(MarkedBeforeFree, (std::vector<std::string>{"C", "B", "A"}));
  (void)B;
}

TEST(Component, FreeNotificationClearsReferencesBothWays) {
  // The referenced one goes first: the referrer hears of it and forgets it.
  {
    TOwned<TProbe> FormA = MakeOwned<TProbe>(nullptr);
    TOwned<TProbe> FormB = MakeOwned<TProbe>(nullptr);
    FormA->SetName("FormA");
    TProbe* Source = Make(FormA.get(), "Source");
    TProbe* User = Make(FormB.get(), "User");
    User->SetRef(Source);
    Trace.clear();
    Source->Free();
    EXPECT_EQ(User->Ref, nullptr);
    EXPECT_EQ(Trace, (std::vector<std::string>{"User -Source:probe", "Source -Source:probe",
                                               "FormA -Source:probe", "free Source"}));
  }
  // The referrer goes first: the referenced one must not tell a freed component later (ASan watches).
  {
    TOwned<TProbe> Source = MakeOwned<TProbe>(nullptr);
    TProbe* User = Make(nullptr, "User");
    User->SetRef(Source.get());
    User->Free();
    Trace.clear();
    Source.reset();
    EXPECT_EQ(Trace, (std::vector<std::string>{"free "}));
  }
  // Asking for it again and withdrawing it.
  {
    TOwned<TProbe> Source = MakeOwned<TProbe>(nullptr);
    TOwned<TProbe> User = MakeOwned<TProbe>(nullptr);
    Source->FreeNotification(User.get());
    Source->FreeNotification(User.get());
    Source->RemoveFreeNotification(User.get());
    Trace.clear();
    Source.reset();
    EXPECT_EQ(Trace, (std::vector<std::string>{"free "}));
  }
}

TEST(Component, StateFlagsAndLoaded) {
  TOwned<TComponent> C = MakeOwned<TComponent>(nullptr);
  TComponent* Child = New<TComponent>(C.get());
  EXPECT_TRUE(C->ComponentState().Empty());
  EXPECT_TRUE(C->ComponentStyle().Contains(csInheritable));
  C->SetDesigning(true);
  EXPECT_TRUE(Child->ComponentState().Contains(csDesigning));
  EXPECT_TRUE(New<TComponent>(C.get())->ComponentState().Contains(csDesigning));
  C->Updating();
  EXPECT_TRUE(C->ComponentState().Contains(csUpdating));
  C->Updated();
  EXPECT_FALSE(C->ComponentState().Contains(csUpdating));
  C->Destroying();
  EXPECT_TRUE(Child->ComponentState().Contains(csDestroying));
  C->Loaded();
  EXPECT_FALSE(C->ComponentState().Contains(csLoading));
}
