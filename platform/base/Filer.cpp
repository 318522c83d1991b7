/*
 * Loads components from form-definition text and writes them back to it, working on the parsed
 * TFormObject tree rather than on raw text. TReader::ReadRootComponent makes or reuses the root,
 * and ReadState/ReadData then walk the tree. Each property is set through its TPropInfo, and each
 * child is found in its owner or created. A reference to a component is not set at once: it is
 * queued as a TFixup in the process-wide TStreamingRegistry and resolved when the form finishes,
 * or later when the form it names loads. A failed read frees what it made and undoes its state.
 * TWriter builds the same kind of tree from published properties and DefineProperties, and both
 * sides keep a stack (cursors or sinks) with a floor, so a defined property only reads or writes
 * its own value.
 */
#include "platform/base/Filer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Collection.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IdentMaps.h"
#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtilsUtf8.h"
#include "platform/base/Strings.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TypInfo.h"

namespace {

// A reference read from a definition, waiting for the end of its form or for the form it names.
struct TFixup {
  TComponent* Root;       // the form whose definition holds the reference
  TComponent* Component;  // the component whose block holds it; Instance is it or an object inside it
  TObject* Instance;
  // The published component property that receives the target, whose PropClass the target must
  // inherit from.
  const TPropInfo* Prop;
  std::string RootName;  // the form's name in its definition, which a renamed form still answers to
  std::string FormName;  // empty: the same form
  // The referenced component's own name: the last part of a dotted reference.
  std::string Name;
  // Where the reference stands in the text, used when its resolution fails while its form is being
  // read.
  TFormPosition Pos;
};

// The forms loaded so far and the references still pending. Free notifications keep both lists clear
// of freed components.
class TStreamingRegistry : public TComponent {
  ZV_CLASS(TStreamingRegistry, TComponent)
  using TComponent::TComponent;

  // Every root that has finished reading, searched by name (case-insensitively) in
  // FindGlobalComponent.
  std::vector<TComponent*> Roots;
  std::vector<TFixup> Fixups;

  // Asks C to notify the registry when it is freed; the registry itself is skipped because it is
  // never freed.
  void Watch(TComponent* C) {
    if (C && C != this) C->FreeNotification(this);
  }

  // On removal the component leaves Roots, along with any fixup that names it as root, component
  // or instance, so ResolveFixups never touches a freed object.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    std::erase(Roots, AComponent);
    std::erase_if(Fixups, [&](const TFixup& F) {
      return F.Root == AComponent || F.Component == AComponent || F.Instance == AComponent;
    });
  }
};

// Frees the components a failed reading made, last first. Freeing one may free others it owns or
// parents, so each is watched until it is gone.
class TMadeComponents : public TComponent {
  ZV_CLASS(TMadeComponents, TComponent)
  using TComponent::TComponent;

  // The components still to be freed; entries leave both by the loop in FreeMade and by
  // Notification.
  std::vector<TComponent*> Items;

  // A component freed by another one's Free (its owner or parent) is dropped here, so FreeMade
  // never frees it a second time.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) std::erase(Items, AComponent);
  }
};

// Every component is watched before any is freed. Freeing then runs from the end of the list, so
// those made later (children) go before those made earlier. If freeing the last item also frees an
// earlier one, the notification removes it from Items first.
void FreeMade(const std::vector<TComponent*>& Made) {
  if (Made.empty()) return;
  TOwned<TMadeComponents> Watch = MakeOwned<TMadeComponents>(nullptr);
  for (TComponent* C : Made) {
    C->FreeNotification(Watch.get());
    Watch->Items.push_back(C);
  }
  while (!Watch->Items.empty()) {
    TComponent* C = Watch->Items.back();
    Watch->Items.pop_back();
    C->Free();
  }
}

// Created on first use and reached only through this function.
TStreamingRegistry& Registry() {
  // Never freed: forms may outlive any static destructor.
  static TStreamingRegistry* Instance = New<TStreamingRegistry>(nullptr);
  return *Instance;
}

// A component's name for error messages, or its class name when it has no name.
std::string PathOf(TComponent* C) { return C->Name().empty() ? C->ClassName() : C->Name(); }

// A reference's target, with Done false while the form it names has not loaded.
TComponent* ResolveReference(const TFixup& F, bool& Done) {
  Done = true;
  auto IsRoot = [&](const std::string& Name) { return SameText(Name, F.RootName) || SameText(Name, F.Root->Name()); };
  if (F.FormName.empty()) {
    if (TComponent* C = F.Root->FindComponent(F.Name)) return C;
    if (IsRoot(F.Name)) return F.Root;
    if (TComponent* Form = FindGlobalComponent(F.Name)) return Form;
    Done = false;
    return nullptr;
  }
  // Owner.Name within the form (a component owning others), else FormName.Name.
  if (TComponent* Owner = F.Root->FindComponent(F.FormName))
    if (TComponent* C = Owner->FindComponent(F.Name)) return C;
  // The reference may name its own form, under either name, instead of some other loaded form.
  TComponent* Form = IsRoot(F.FormName) ? F.Root : FindGlobalComponent(F.FormName);
  if (!Form) {
    Done = false;
    return nullptr;
  }
  return Form->FindComponent(F.Name);  // a form without that component leaves the reference nil
}

// Sets every reference that can be set now. A wrong reference in the form being read (Reading) is an
// error; one from an earlier form that fails now is dropped, as that form can no longer report it.
void ResolveFixups(TComponent* Reading) {
  auto& Fixups = Registry().Fixups;
  for (size_t I = 0; I < Fixups.size();) {
    bool Done = false;
    TComponent* Target = ResolveReference(Fixups[I], Done);
    if (!Done) {
      ++I;
      continue;
    }
    // A copy is taken because the erase on the next line invalidates the reference into the
    // vector.
    TFixup F = Fixups[I];
    Fixups.erase(Fixups.begin() + std::ptrdiff_t(I));
    if (!Target) continue;
    try {
      // Example: a reference to a label from a property whose class is a button class fails here
      // with "Label1 is a TLabel, not a TButton".
      if (!Target->InheritsFrom(F.Prop->PropClass()))
        throw EReadError(F.Name + " is a " + Target->ClassName() + ", not a " +
                         std::string(F.Prop->PropClass()->ClassName()));
      F.Prop->SetObject(F.Instance, Target);
    } catch (const Exception& E) {
      // Only fixups that belong to the form now being read report; the others are dropped without
      // a trace.
      if (F.Root == Reading) RaiseFormError(F.Pos, "Error reading " + F.Prop->Name() + ": " + E.Message());
    }
  }
}


// The one character a string holds: a single byte, or one UTF-8 sequence.
bool SingleCharacter(const std::string& S, uint32_t& Code) {
  if (S.size() == 1) {
    Code = static_cast<unsigned char>(S[0]);
    return true;
  }
  if (S.size() < 2 || S.size() > 4) return false;
  auto Lead = static_cast<unsigned char>(S[0]);
  size_t Length = Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC0 ? 2 : 0;
  if (Length != S.size() || Lead >= 0xF8) return false;
  // Shifting 0x7F right by Length keeps the payload bits of the lead byte: 5 for two bytes, 4 for
  // three, 3 for four.
  Code = Lead & (0x7F >> Length);
  for (size_t I = 1; I < Length; ++I) {
    auto C = static_cast<unsigned char>(S[I]);
    if ((C & 0xC0) != 0x80) return false;
    Code = (Code << 6) | (C & 0x3F);
  }
  return Code <= 0x10FFFF;
}

// Always gives at least one part, so callers may call back(). For example "Font.Style" gives
// ["Font", "Style"], "" gives [""], and "a." gives ["a", ""].
std::vector<std::string> SplitDotted(const std::string& Name) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  for (;;) {
    size_t Dot = Name.find('.', Start);
    Parts.push_back(Name.substr(Start, Dot - Start));
    if (Dot == std::string::npos) return Parts;
    Start = Dot + 1;
  }
}

// The kinds whose value is an object, and so the only ones a dotted property name may pass
// through.
bool IsObjectKind(TPropKind Kind) { return Kind == pkClass || Kind == pkCollection || Kind == pkStrings; }

}  // namespace

// Case-insensitive, first match in loading order. Only roots that finished reading are found.
TComponent* FindGlobalComponent(std::string_view Name) {
  for (TComponent* C : Registry().Roots)
    if (SameText(C->Name(), Name)) return C;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Reading

TReader::TReader(std::string_view Text) : FTree(ParseFormText(Text)) {}

// Reads in 64 KiB chunks until Read returns zero or less, checking the limit before each append,
// so oversized input fails before it is stored.
TReader::TReader(TStream& Stream) {
  std::string Text;
  char Buffer[65536];
  for (;;) {
    int64_t Got = Stream.Read(Buffer, sizeof Buffer);
    if (Got <= 0) break;
    if (Text.size() + size_t(Got) > MaxFormTextSize) RaiseFormError({1, 1}, "Form definition too large");
    Text.append(Buffer, size_t(Got));
  }
  FTree = ParseFormText(Text);
}

// If Root is null, the class named by the definition is created and later freed on failure.
// Otherwise the caller's component is read into and kept on failure.
TComponent* TReader::ReadRootComponent(TComponent* Root) {
  bool Created = false;
  if (!Root) {
    TClass Class = GetClass(FTree.ClassName);
    if (!Class) RaiseFormError(FTree.Pos, "Class " + FTree.ClassName + " not found");
    if (!Class->InheritsFrom(TComponent::StaticClass()))
      RaiseFormError(FTree.Pos, "Class " + FTree.ClassName + " is not a component");
    try {
      Root = static_cast<TComponent*>(Class->Create(nullptr));
    } catch (const Exception& E) {
      RaiseFormError(FTree.Pos, "Cannot create " + FTree.ClassName + ": " + E.Message());
    }
    Created = true;
  }
  const std::string FormerName = Root->Name();
  bool Renamed = false;
  auto& Roots = Registry().Roots;
  // Whether the root was already registered before this read. On failure, only a root that this
  // read registered is taken out of Roots again.
  const bool WasLoaded = std::find(Roots.begin(), Roots.end(), Root) != Roots.end();
  try {
    FRoot = Root;
    FOwner = Root;
    FParent = nullptr;
    // Set before any property is read. Finish clears csReading, and the failure path clears both
    // flags on every component in FLoaded.
    Root->FComponentState.Include(csLoading).Include(csReading);
    FLoaded.push_back(Root);
    if (!FTree.Name.empty() && !SameText(Root->Name(), FTree.Name)) {
      // Two forms of one class read from one definition get distinct names, so references by form
      // name stay unambiguous.
      std::string Name = FTree.Name;
      // Example: with "Form1" already taken by another loaded form, the names tried are "Form1_1",
      // "Form1_2", and so on, until one is free or already belongs to Root.
      for (int I = 1; FindGlobalComponent(Name) && FindGlobalComponent(Name) != Root; ++I)
        Name = FTree.Name + "_" + std::to_string(I);
      try {
        Root->SetName(Name);
      } catch (const Exception& E) {
        RaiseFormError(FTree.Pos, E.Message());
      }
      Renamed = true;
    }
    ReadState(Root, FTree);
    Finish(Root);
  } catch (...) {
    // The cleanup order matters. States are cleared first, then this root's pending references are
    // dropped, so none points into components about to be freed. After that the made children are
    // freed, and the root is freed last.
    for (TComponent* C : FLoaded) C->FComponentState.Exclude(csReading).Exclude(csLoading);
    std::erase_if(Registry().Fixups, [&](const TFixup& F) { return F.Root == Root; });
    FreeMade(FMade);
    FMade.clear();
    if (Created) {
      Root->Free();
    } else {
      if (!WasLoaded) std::erase(Roots, Root);
      // The caller's form keeps what it was called, so its name does not block another form's.
      try {
        if (Renamed) Root->SetName(FormerName);
      } catch (const Exception&) {
      }
    }
    throw;
  }
  // Success: the components that were made now belong to their owners, so the list must not be
  // freed later.
  FMade.clear();
  return Root;
}

// Loaded runs in FLoaded order, which is the root first and then each child in the order it was
// read.
void TReader::Finish(TComponent* Root) {
  for (TComponent* C : FLoaded) C->FComponentState.Exclude(csReading);
  // References within the form first, so that Loaded finds them set.
  ResolveFixups(Root);
  // Loaded is called after this form's own references are set, and before the root joins Roots.
  for (size_t I = 0; I < FLoaded.size(); ++I) FLoaded[I]->Loaded();
  auto& Roots = Registry().Roots;
  if (std::find(Roots.begin(), Roots.end(), Root) == Roots.end()) {
    Roots.push_back(Root);
    Registry().Watch(Root);
  }
  // Forms loaded earlier may have waited for this one.
  ResolveFixups(Root);
}

// Saves and restores the node, the data flag and the current component around the call, so reading
// a child does not disturb its parent's state. The component's ReadState may call ReadData itself;
// if it does not, the data is read here.
void TReader::ReadState(TComponent* Instance, const TFormObject& Node) {
  const TFormObject* SavedNode = FNode;
  bool SavedRead = FDataRead;
  TComponent* SavedComponent = FComponent;
  FNode = &Node;
  FDataRead = false;
  FComponent = Instance;
  Instance->ReadState(this);
  if (!FDataRead) ReadData(Instance);
  FNode = SavedNode;
  FDataRead = SavedRead;
  FComponent = SavedComponent;
}

// Called at most once per node, guarded by FDataRead. Properties are read before children, so a
// child sees its parent configured. A component that gives no child owner makes the root own its
// children.
void TReader::ReadData(TComponent* Instance) {
  if (!FNode || FDataRead) return;
  FDataRead = true;
  const TFormObject& Node = *FNode;
  for (const TFormProperty& Prop : Node.Properties) ReadProperty(Instance, Prop, PathOf(Instance));
  TComponent* SavedOwner = FOwner;
  TComponent* SavedParent = FParent;
  FParent = Instance->GetChildParent();
  FOwner = Instance->GetChildOwner();
  if (!FOwner) FOwner = FRoot;
  for (const TFormObject& Child : Node.Children) ReadChild(Child);
  FOwner = SavedOwner;
  FParent = SavedParent;
}

// A named node that matches an existing component of the owner reuses it. The existing component
// must have the same class name or inherit from the named class, or reading stops. Otherwise the
// class is created with FOwner as owner.
TComponent* TReader::ReadChild(const TFormObject& Node) {
  TComponent* Child = Node.Name.empty() ? nullptr : FOwner->FindComponent(Node.Name);
  if (Child) {
    // Reading into a form that already has its components: the existing one takes the values.
    TClass Class = GetClass(Node.ClassName);
    if (!Child->ClassNameIs(Node.ClassName) && !(Class && Child->InheritsFrom(Class)))
      RaiseFormError(Node.Pos, "A component named " + Node.Name + " already exists");
    Child->FComponentState.Include(csLoading).Include(csReading);
  } else {
    TClass Class = GetClass(Node.ClassName);
    if (!Class) RaiseFormError(Node.Pos, "Class " + Node.ClassName + " not found");
    if (!Class->InheritsFrom(TComponent::StaticClass()))
      RaiseFormError(Node.Pos, "Class " + Node.ClassName + " is not a component");
    try {
      Child = static_cast<TComponent*>(Class->Create(FOwner));
      // Recorded right after creation, so a failure in SetName or later still frees it.
      FMade.push_back(Child);
      Child->FComponentState.Include(csLoading).Include(csReading);
      if (!Node.Name.empty()) Child->SetName(Node.Name);
    } catch (const EReadError&) {
      throw;
    } catch (const Exception& E) {
      RaiseFormError(Node.Pos, "Cannot create " + Node.ClassName + ": " + E.Message());
    }
  }
  // Reused components are listed once, so Loaded runs once for each.
  if (std::find(FLoaded.begin(), FLoaded.end(), Child) == FLoaded.end()) FLoaded.push_back(Child);
  try {
    Child->SetParentComponent(FParent);
  } catch (const EReadError&) {
    throw;
  } catch (const Exception& E) {
    RaiseFormError(Node.Pos, "Error reading " + PathOf(Child) + ": " + E.Message());
  }
  ReadState(Child, Node);
  return Child;
}

// FPath is set first because InvalidValue and the nested readers use it in their messages. The
// lookup tries a published property first, then a TStrings' "Strings" pseudo-property, then a
// DefineProperties entry, and only then reports the property as missing.
void TReader::ReadProperty(TObject* Instance, const TFormProperty& Prop, std::string_view Path) {
  FPath = std::string(Path) + "." + Prop.Name;
  try {
    std::vector<std::string> Parts = SplitDotted(Prop.Name);
    TObject* Target = Instance;
    // Every part but the last must be an object property holding an object. Example: "Font.Style"
    // goes through the object in Font, then sets Style on it.
    for (size_t I = 0; I + 1 < Parts.size(); ++I) {
      const TPropInfo* Info = GetPropInfo(Target->ClassType(), Parts[I]);
      if (!Info || !IsObjectKind(Info->Kind())) RaiseFormError(Prop.Pos, "Property " + FPath + " does not exist");
      Target = Info->GetObject(Target);
      if (!Target) RaiseFormError(Prop.Pos, "Cannot read " + FPath + ": " + Parts[I] + " is nil");
    }
    const std::string& Last = Parts.back();
    if (const TPropInfo* Info = GetPropInfo(Target->ClassType(), Last)) {
      ReadPropValue(Target, *Info, Prop.Value);
      return;
    }
    if (Is<TStrings>(Target) && SameText(Last, "Strings")) {
      ReadStrings(Target, Prop.Value);
      return;
    }
    if (auto* Persistent = dynamic_cast<TPersistent*>(Target)) {
      // The state is saved and restored, so a DefineProperties that reads nested properties does
      // not lose the outer search.
      const TFormProperty* SavedDefined = FDefined;
      bool SavedFound = FDefinedFound;
      std::string SavedName = std::move(FDefinedName);
      FDefined = &Prop;
      FDefinedName = Last;
      FDefinedFound = false;
      Persistent->DefineProperties(this);
      bool Found = FDefinedFound;
      FDefined = SavedDefined;
      FDefinedFound = SavedFound;
      FDefinedName = std::move(SavedName);
      if (Found) return;
    }
    RaiseFormError(Prop.Pos, "Property " + FPath + " does not exist");
  } catch (const EReadError&) {
    throw;
  } catch (const Exception& E) {
    // A setter's own error, told with the place in the text.
    RaiseFormError(Prop.Pos, "Error reading " + std::string(Path) + "." + Prop.Name + ": " + E.Message());
  }
}

// Raises a form error at the value's own position, naming the property path FPath that
// ReadProperty set.
void TReader::InvalidValue(const TFormValue& Value) const {
  RaiseFormError(Value.Pos, "Invalid value for property " + FPath);
}

// Object, reference and event kinds are handled before the Writable check: they change an existing
// object, queue a fixup or bind a method. Plain values are then refused for read-only properties.
void TReader::ReadPropValue(TObject* Instance, const TPropInfo& Info, const TFormValue& Value) {
  using K = TFormValueKind;
  switch (Info.Kind()) {
    // A nested object's properties arrive as dotted names, so a value for the object itself is
    // never valid.
    case pkClass:
      InvalidValue(Value);
    case pkCollection:
      if (Value.Kind != K::Collection) InvalidValue(Value);
      ReadCollection(Info.GetObject(Instance), Value);
      return;
    case pkStrings:
      if (Value.Kind != K::List) InvalidValue(Value);
      ReadStrings(Info.GetObject(Instance), Value);
      return;
    case pkComponent: {
      if (Value.Kind != K::Ident) InvalidValue(Value);
      if (SameText(Value.Text, "nil")) {
        Info.SetObject(Instance, nullptr);
        return;
      }
      // "Button1" queues a reference within this form; "Form2.Button1" names a form or an owning
      // component. A name with more than two parts is invalid.
      std::vector<std::string> Parts = SplitDotted(Value.Text);
      if (Parts.size() > 2) InvalidValue(Value);
      TFixup F{FRoot,      FComponent, Instance, &Info, FTree.Name, Parts.size() == 2 ? Parts[0] : std::string(),
               Parts.back(), Value.Pos};
      Registry().Fixups.push_back(std::move(F));
      // Both the root and the component are watched, so freeing either drops this fixup.
      Registry().Watch(FRoot);
      Registry().Watch(FComponent);
      return;
    }
    case pkMethod: {
      if (Value.Kind != K::Ident) InvalidValue(Value);
      if (SameText(Value.Text, "nil")) {
        Info.ClearMethod(Instance);
        return;
      }
      // Event handlers are looked up among the published methods of the root's class, and are
      // bound with the root as the object they run on.
      const TMethodInfo* Method = FindPublishedMethod(FRoot->ClassType(), Value.Text);
      if (!Method) RaiseFormError(Value.Pos, "Method " + Value.Text + " not found in " + FRoot->ClassName());
      if (!Info.BindMethod(Instance, *Method, FRoot))
        RaiseFormError(Value.Pos, "Method " + Value.Text + " does not fit event " + FPath);
      return;
    }
    default:
      break;
  }
  if (!Info.Writable()) RaiseFormError(Value.Pos, "Property " + FPath + " is read-only");
  switch (Info.Kind()) {
    case pkInteger: {
      int64_t N = 0;
      if (Value.Kind == K::Integer) {
        N = Value.Int;
      } else if (Value.Kind == K::Ident && !Info.IdentType().empty()) {
        TIdentToInt ToInt = FindIdentToInt(Info.IdentType());
        int I = 0;
        if (!ToInt || !ToInt(Value.Text, I)) InvalidValue(Value);
        N = I;
      } else {
        InvalidValue(Value);
      }
      if (!Info.InRange(N)) RaiseFormError(Value.Pos, "Value out of range for property " + FPath);
      Info.SetOrd(Instance, N);
      return;
    }
    case pkBoolean:
      if (Value.Kind != K::Ident) InvalidValue(Value);
      if (SameText(Value.Text, "True"))
        Info.SetOrd(Instance, 1);
      else if (SameText(Value.Text, "False"))
        Info.SetOrd(Instance, 0);
      else
        InvalidValue(Value);
      return;
    case pkChar: {
      uint32_t Code = 0;
      // The string must hold exactly one character, and the character's code must be in the
      // property's range.
      if (Value.Kind != K::String || !SingleCharacter(Value.Text, Code) || !Info.InRange(Code)) InvalidValue(Value);
      Info.SetOrd(Instance, Code);
      return;
    }
    case pkEnumeration: {
      int Ordinal = Value.Kind == K::Ident ? GetEnumValue(Info.Names(), Value.Text) : -1;
      if (Ordinal < 0) InvalidValue(Value);
      Info.SetOrd(Instance, Ordinal);
      return;
    }
    case pkSet: {
      if (Value.Kind != K::Set) InvalidValue(Value);
      uint64_t Bits = 0;
      for (const TFormValue& Element : Value.Items) {
        int Ordinal = GetEnumValue(Info.Names(), Element.Text);
        if (Ordinal < 0 || Ordinal >= 64)
          RaiseFormError(Element.Pos, "Invalid set element " + Element.Text + " for property " + FPath);
        // Example: elements with ordinals 0 and 2 give Bits = 5. Ordinals of 64 or more are
        // refused, since the shift would overflow.
        Bits |= uint64_t(1) << Ordinal;
      }
      Info.SetOrd(Instance, int64_t(Bits));
      return;
    }
    case pkFloat:
      // An integer is accepted for a float property and is converted to a double.
      if (Value.Kind == K::Float)
        Info.SetFloat(Instance, Value.Float);
      else if (Value.Kind == K::Integer)
        Info.SetFloat(Instance, double(Value.Int));
      else
        InvalidValue(Value);
      return;
    case pkString:
    case pkVariant:
      if (Value.Kind != K::String) InvalidValue(Value);
      Info.SetStr(Instance, Value.Text);
      return;
    default:
      InvalidValue(Value);
  }
}

// Replaces the collection's content: it is cleared, then one item is added per definition item.
// The path is copied because ReadProperty overwrites FPath; item paths read like "Items[0]".
void TReader::ReadCollection(TObject* Object, const TFormValue& Value) {
  auto* Collection = dynamic_cast<TCollection*>(Object);
  if (!Collection) RaiseFormError(Value.Pos, "Cannot read " + FPath + ": it is nil");
  std::string Path = FPath;
  Collection->BeginUpdate();
  try {
    Collection->Clear();
    for (size_t I = 0; I < Value.Items.size(); ++I) {
      TCollectionItem* Item = Collection->Add();
      std::string ItemPath = Path + "[" + std::to_string(I) + "]";
      for (const TFormProperty& Prop : Value.Items[I].Properties) ReadProperty(Item, Prop, ItemPath);
    }
  } catch (...) {
    try {
      Collection->EndUpdate();
    } catch (...) {
    }
    throw;
  }
  Collection->EndUpdate();
}

void TReader::ReadStrings(TObject* Object, const TFormValue& Value) {
  auto* Strings = dynamic_cast<TStrings*>(Object);
  if (!Strings) RaiseFormError(Value.Pos, "Cannot read " + FPath + ": it is nil");
  // Every item is checked before Clear, so an invalid list leaves the existing strings untouched.
  if (Value.Kind != TFormValueKind::List) InvalidValue(Value);
  for (const TFormValue& Item : Value.Items)
    if (Item.Kind != TFormValueKind::String) InvalidValue(Item);
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    for (const TFormValue& Item : Value.Items) Strings->Add(Item.Text);
  } catch (...) {
    try {
      Strings->EndUpdate();
    } catch (...) {
    }
    throw;
  }
  Strings->EndUpdate();
}

// Acts only while ReadProperty is searching for a defined property, and only on the first
// case-insensitive match. A match with no read procedure still counts as found, so the value is
// accepted and ignored.
void TReader::DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc, bool) {
  if (!FDefined || FDefinedFound || !SameText(Name, FDefinedName)) return;
  FDefinedFound = true;
  if (!ReadData) return;
  ReadDefined([&] { ReadData(this); });
}

void TReader::DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc, bool) {
  if (!FDefined || FDefinedFound || !SameText(Name, FDefinedName)) return;
  FDefinedFound = true;
  if (!ReadData) return;
  // The binary value's bytes are copied into a memory stream, rewound to position 0 before the
  // procedure reads it.
  ReadDefined([&] {
    std::string Bytes = ReadBinary();
    TOwned<TMemoryStream> Stream = MakeOwned<TMemoryStream>();
    Stream->WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    Stream->SetPosition(0);
    ReadData(*Stream);
  });
}

// A cursor over the single value of the defined property is pushed. The floor set above it keeps
// ReadListEnd from popping that cursor or any below it. Both are restored whether Read succeeds or
// throws.
void TReader::ReadDefined(const std::function<void()>& Read) {
  size_t SavedFloor = FCursorFloor;
  size_t Base = FCursors.size();
  FCursors.push_back({std::span<const TFormValue>(&FDefined->Value, 1), 0, FDefined->Value.Pos});
  FCursorFloor = FCursors.size();
  try {
    Read();
  } catch (...) {
    FCursors.resize(Base);
    FCursorFloor = SavedFloor;
    throw;
  }
  FCursors.resize(Base);
  FCursorFloor = SavedFloor;
}

// An empty Kinds list accepts any kind, as ReadValue uses. The index moves past the value only
// once the value has passed the kind check.
const TFormValue& TReader::Next(const char* Expected, std::initializer_list<TFormValueKind> Kinds) {
  if (FCursors.empty()) throw EReadError("No property value to read");
  TCursor& C = FCursors.back();
  if (C.Index >= C.Values.size()) RaiseFormError(C.Pos, std::string("Expected ") + Expected);
  const TFormValue& V = C.Values[C.Index];
  if (Kinds.size() && std::find(Kinds.begin(), Kinds.end(), V.Kind) == Kinds.end())
    RaiseFormError(V.Pos, std::string("Expected ") + Expected);
  ++C.Index;
  return V;
}

int TReader::ReadInteger() {
  const TFormValue& V = Next("an integer", {TFormValueKind::Integer});
  // Values outside the 32-bit range, which ReadInt64 would accept, are refused here.
  if (V.Int < INT32_MIN || V.Int > INT32_MAX) RaiseFormError(V.Pos, "Integer out of range");
  return int(V.Int);
}

int64_t TReader::ReadInt64() { return Next("an integer", {TFormValueKind::Integer}).Int; }

double TReader::ReadFloat() {
  const TFormValue& V = Next("a number", {TFormValueKind::Float, TFormValueKind::Integer});
  return V.Kind == TFormValueKind::Float ? V.Float : double(V.Int);
}

std::string TReader::ReadString() { return Next("a string", {TFormValueKind::String}).Text; }

bool TReader::ReadBoolean() {
  const TFormValue& V = Next("True or False", {TFormValueKind::Ident});
  if (SameText(V.Text, "True")) return true;
  if (SameText(V.Text, "False")) return false;
  RaiseFormError(V.Pos, "Expected True or False");
}

std::string TReader::ReadIdent() { return Next("an identifier", {TFormValueKind::Ident}).Text; }

std::string TReader::ReadBinary() { return Next("binary data", {TFormValueKind::Binary}).Text; }

// The list's items become the current cursor until ReadListEnd. Example: for the list (1 2),
// reading one integer and then calling ReadListEnd fails at the second item.
void TReader::ReadListBegin() {
  const TFormValue& V = Next("a list", {TFormValueKind::List});
  FCursors.push_back({std::span<const TFormValue>(V.Items), 0, V.Pos});
}

void TReader::ReadListEnd() {
  if (FCursors.size() <= FCursorFloor) throw EReadError("ReadListEnd without ReadListBegin");
  const TCursor& C = FCursors.back();
  if (C.Index < C.Values.size()) RaiseFormError(C.Values[C.Index].Pos, "Expected the end of the list");
  FCursors.pop_back();
}

// With no cursor at all, this reports the end of the list, so a loop over it reads nothing.
bool TReader::EndOfList() const {
  if (FCursors.empty()) return true;
  const TCursor& C = FCursors.back();
  return C.Index >= C.Values.size();
}

TFormValueKind TReader::NextValue() const {
  if (EndOfList()) {
    if (FCursors.empty()) throw EReadError("No property value to read");
    RaiseFormError(FCursors.back().Pos, "Unexpected end of list");
  }
  const TCursor& C = FCursors.back();
  return C.Values[C.Index].Kind;
}

const TFormValue& TReader::ReadValue() { return Next("a value", {}); }

// ---------------------------------------------------------------------------------------------------
// Writing

void TWriter::WriteRootComponent(TComponent* Root) {
  // The tree and the depth are reset, so each call builds a new definition from Root.
  FRoot = Root;
  FTree = TFormObject();
  FDepth = 0;
  WriteComponent(Root, FTree);
}

void TWriter::WriteComponent(TComponent* Instance, TFormObject& Node) {
  // Depth bounds the recursion so that nesting stays within what the reader accepts.
  if (FDepth > MaxFormTextDepth) throw EWriteError("Components nested too deep to write");
  ++FDepth;
  Node.Name = Instance->Name();
  Node.ClassName = Instance->ClassName();
  TFormObject* SavedNode = FNode;
  bool SavedWritten = FDataWritten;
  FNode = &Node;
  FDataWritten = false;
  // csWriting is set while the component writes itself, and is cleared again if writing throws.
  Instance->FComponentState.Include(csWriting);
  try {
    Instance->WriteState(this);
    if (!FDataWritten) WriteData(Instance);
  } catch (...) {
    Instance->FComponentState.Exclude(csWriting);
    throw;
  }
  Instance->FComponentState.Exclude(csWriting);
  FNode = SavedNode;
  FDataWritten = SavedWritten;
  --FDepth;
}

// Properties are written first, without a prefix, then each child in the order GetChildren reports
// it. A child's node is added before it is written, so the output order matches the reading order.
void TWriter::WriteData(TComponent* Instance) {
  if (!FNode || FDataWritten) return;
  FDataWritten = true;
  TFormObject& Node = *FNode;
  WriteProperties(Instance, "", Node.Properties);
  Instance->GetChildren(
      [&](TComponent* Child) {
        Node.Children.emplace_back();
        WriteComponent(Child, Node.Children.back());
      },
      FRoot);
}

void TWriter::WriteProperties(TObject* Instance, const std::string& Prefix, std::vector<TFormProperty>& Out) {
  // The limit is twice as deep as for components, because nested objects add their own levels
  // inside components.
  if (FDepth > 2 * MaxFormTextDepth) throw EWriteError("Objects nested too deep to write");
  ++FDepth;
  // A component's name is in its object line already.
  bool SkipName = Prefix.empty() && Is<TComponent>(Instance);
  for (const auto& Info : GetPropList(Instance->ClassType()).Properties())
    if (!(SkipName && SameText(Info->Name(), "Name"))) WriteProperty(Instance, *Info, Prefix, Out);
  // The prefix is set for defined properties, so those of nested objects are named like
  // "Font.Data".
  if (auto* Persistent = dynamic_cast<TPersistent*>(Instance)) {
    std::vector<TFormProperty>* SavedProps = FProps;
    std::string SavedPrefix = std::move(FPrefix);
    FProps = &Out;
    FPrefix = Prefix;
    Persistent->DefineProperties(this);
    FProps = SavedProps;
    FPrefix = std::move(SavedPrefix);
  }
  --FDepth;
}

// Example: a Button1 owned by the root gives "Button1", and one owned by a component named Frame1
// gives "Frame1.Button1". An unnamed component, or an unnamed owner, gives an empty name, and
// nothing is written. These forms match what ResolveReference looks for.
std::string TWriter::ReferenceName(TComponent* Component) const {
  if (Component->Name().empty()) return {};
  TComponent* Owner = Component->Owner();
  if (Component == FRoot || Owner == FRoot || !Owner) return Component->Name();
  if (Owner->Name().empty()) return {};
  return Owner->Name() + "." + Component->Name();
}

TFormValue TWriter::CollectionValue(TObject* Object) {
  auto* Collection = As<TCollection>(Object);
  TFormValue Value = TFormValue::MakeOf(TFormValueKind::Collection);
  for (int I = 0; I < Collection->Count(); ++I) {
    TFormValue Item = TFormValue::MakeOf(TFormValueKind::Item);
    WriteProperties(Collection->Items(I), "", Item.Properties);
    Value.Items.push_back(std::move(Item));
  }
  return Value;
}

// IsStored is checked first. Object, reference and event kinds are written regardless of Writable
// and IsDefault. An empty collection or string list writes nothing.
void TWriter::WriteProperty(TObject* Instance, const TPropInfo& Info, const std::string& Prefix,
                            std::vector<TFormProperty>& Out) {
  if (!Info.IsStored(Instance)) return;
  std::string Name = Prefix + Info.Name();
  auto Put = [&](TFormValue V) { Out.push_back({Name, {}, std::move(V)}); };
  switch (Info.Kind()) {
    case pkClass:
      // A nested object is flattened into dotted names, such as "Font.Size", which ReadProperty
      // walks back through.
      if (TObject* Object = Info.GetObject(Instance)) WriteProperties(Object, Name + ".", Out);
      return;
    case pkStrings:
      if (auto* Strings = As<TStrings>(Info.GetObject(Instance))) {
        if (Strings->Count() > 0) {
          TFormValue List = TFormValue::MakeOf(TFormValueKind::List);
          for (int I = 0; I < Strings->Count(); ++I) List.Items.push_back(TFormValue::MakeString(Strings->Strings(I)));
          Out.push_back({Name + ".Strings", {}, std::move(List)});
        }
        // The string list writes its lines as a "Strings" value, then its own published properties
        // under the same prefix.
        WriteProperties(Strings, Name + ".", Out);
      }
      return;
    case pkCollection: {
      auto* Collection = As<TCollection>(Info.GetObject(Instance));
      if (Collection && Collection->Count() > 0) Put(CollectionValue(Collection));
      return;
    }
    case pkComponent:
      if (auto* Component = As<TComponent>(Info.GetObject(Instance))) {
        std::string Reference = ReferenceName(Component);
        if (!Reference.empty()) Put(TFormValue::MakeIdent(Reference));
      }
      return;
    case pkMethod:
      // The event is written as the name of the first published method of the root's class that it
      // is bound to. An unbound event writes nothing.
      for (const auto& Method : GetPropList(FRoot->ClassType()).Methods())
        if (Info.IsBoundTo(Instance, *Method, FRoot)) {
          Put(TFormValue::MakeIdent(Method->Name()));
          return;
        }
      return;
    default:
      break;
  }
  if (!Info.Writable() || Info.IsDefault(Instance)) return;
  switch (Info.Kind()) {
    case pkInteger: {
      int64_t N = Info.GetOrd(Instance);
      std::string Ident;
      TIntToIdent ToIdent = Info.IdentType().empty() ? nullptr : FindIntToIdent(Info.IdentType());
      // An ident name is written only when a mapping exists and the value fits in an int;
      // otherwise the number is written.
      if (ToIdent && N >= INT32_MIN && N <= INT32_MAX && ToIdent(int(N), Ident))
        Put(TFormValue::MakeIdent(Ident));
      else
        Put(TFormValue::MakeInteger(N));
      return;
    }
    case pkBoolean:
      Put(TFormValue::MakeIdent(Info.GetOrd(Instance) ? "True" : "False"));
      return;
    case pkChar: {
      int64_t Code = Info.GetOrd(Instance);
      // Example: a signed char holding -23 is read as byte 233 and written as its UTF-8 form.
      if (Code < 0) Code += 256;  // a plain char holds a byte
      if (Code < 0 || Code > 0x10FFFF) throw EWriteError("Invalid character in property " + Name);
      std::string Text;
      zv::detail::AppendUtf8(Text, char32_t(Code));
      Put(TFormValue::MakeString(std::move(Text)));
      return;
    }
    case pkEnumeration: {
      int64_t Ordinal = Info.GetOrd(Instance);
      if (Ordinal < 0 || size_t(Ordinal) >= Info.Names().size())
        throw EWriteError("Invalid enumeration value in property " + Name);
      Put(TFormValue::MakeIdent(std::string(Info.Names()[size_t(Ordinal)])));
      return;
    }
    case pkSet: {
      auto Bits = uint64_t(Info.GetOrd(Instance));
      TFormValue Set = TFormValue::MakeOf(TFormValueKind::Set);
      // Only bits that have a name, up to 64, are written; any other set bits are dropped.
      for (size_t I = 0; I < Info.Names().size() && I < 64; ++I)
        if (Bits & (uint64_t(1) << I)) Set.Items.push_back(TFormValue::MakeIdent(std::string(Info.Names()[I])));
      Put(std::move(Set));
      return;
    }
    case pkFloat: {
      double Value = Info.GetFloat(Instance);
      if (!std::isfinite(Value)) throw EWriteError("Invalid floating point value in property " + Name);
      Put(TFormValue::MakeFloat(Value));
      return;
    }
    case pkString:
    case pkVariant:
      Put(TFormValue::MakeString(Info.GetStr(Instance)));
      return;
    default:
      return;
  }
}

// Skips a name already written, compared case-insensitively. The procedure writes into a fresh
// sink above a floor. It must close every list it opens and emit at most one value; zero values
// means nothing is written.
void TWriter::DefineProperty(const std::string& Name, TReaderProc, TWriterProc WriteData, bool HasData) {
  if (!HasData || !WriteData || !FProps) return;
  std::string FullName = FPrefix + Name;
  for (const TFormProperty& P : *FProps)
    if (SameText(P.Name, FullName)) return;  // written already
  std::vector<TFormValue> Values;
  // The property list is saved because WriteData may run nested writes that change FProps.
  std::vector<TFormProperty>* Props = FProps;
  size_t SavedFloor = FSinkFloor;
  size_t Base = FSinks.size();
  FSinks.push_back(&Values);
  FSinkFloor = FSinks.size();
  try {
    WriteData(this);
  } catch (...) {
    FSinks.resize(Base);
    FSinkFloor = SavedFloor;
    throw;
  }
  bool Balanced = FSinks.size() == Base + 1;
  FSinks.resize(Base);
  FSinkFloor = SavedFloor;
  if (!Balanced) throw EWriteError("Property " + FullName + " leaves a list open");
  if (Values.empty()) return;
  if (Values.size() > 1) throw EWriteError("Property " + FullName + " wrote more than one value");
  Props->push_back({FullName, {}, std::move(Values[0])});
}

void TWriter::DefineBinaryProperty(const std::string& Name, TStreamProc, TStreamProc WriteData, bool HasData) {
  if (!HasData || !WriteData) return;
  // The stream's bytes become one binary value, emitted through the ordinary defined-property
  // path.
  DefineProperty(
      Name, nullptr,
      [&](TWriter* Writer) {
        TOwned<TMemoryStream> Stream = MakeOwned<TMemoryStream>();
        WriteData(*Stream);
        Writer->WriteBinary(
            std::string_view(static_cast<const char*>(Stream->Memory()), size_t(Stream->Size())));
      },
      true);
}

void TWriter::Emit(TFormValue Value) {
  // A value may only be written while a sink exists at or above the floor, which means only inside
  // a defined property's write procedure.
  if (FSinks.size() < FSinkFloor || FSinks.empty()) throw EWriteError("No property to write a value to");
  FSinks.back()->push_back(std::move(Value));
}

void TWriter::WriteInteger(int64_t Value) { Emit(TFormValue::MakeInteger(Value)); }

void TWriter::WriteFloat(double Value) {
  if (!std::isfinite(Value)) throw EWriteError("Invalid floating point value");
  Emit(TFormValue::MakeFloat(Value));
}

void TWriter::WriteString(const std::string& Value) { Emit(TFormValue::MakeString(Value)); }
void TWriter::WriteBoolean(bool Value) { Emit(TFormValue::MakeIdent(Value ? "True" : "False")); }
void TWriter::WriteIdent(const std::string& Value) { Emit(TFormValue::MakeIdent(Value)); }
void TWriter::WriteBinary(std::string_view Bytes) { Emit(TFormValue::MakeBinary(std::string(Bytes))); }
void TWriter::WriteValue(TFormValue Value) { Emit(std::move(Value)); }

void TWriter::WriteListBegin() {
  Emit(TFormValue::MakeOf(TFormValueKind::List));
  // Values now go only into this list's items until WriteListEnd pops the sink. The parent vector
  // does not grow in the meantime, so the pointer into it stays valid.
  FSinks.push_back(&FSinks.back()->back().Items);
}

void TWriter::WriteListEnd() {
  // The floor stops WriteListEnd from popping a defined property's own sink, or any below it.
  if (FSinks.size() <= FSinkFloor) throw EWriteError("WriteListEnd without WriteListBegin");
  FSinks.pop_back();
}

// ---------------------------------------------------------------------------------------------------
// Entry points

TComponent* ReadComponent(std::string_view Text, TComponent* Instance) {
  // The reader exists only for this call and is freed when it returns or throws.
  TOwned<TReader> Reader = MakeOwned<TReader>(Text);
  return Reader->ReadRootComponent(Instance);
}

TComponent* ReadComponent(TStream& Stream, TComponent* Instance) {
  TOwned<TReader> Reader = MakeOwned<TReader>(Stream);
  return Reader->ReadRootComponent(Instance);
}

bool FormResourceExists(std::string_view ResName) { return FindResource(ResName, FormResourceType).has_value(); }

// The form resource's bytes are read as definition text; a missing resource raises EResNotFound.
TComponent* ReadComponentRes(std::string_view ResName, TComponent* Instance) {
  std::optional<TResourceBytes> Bytes = FindResource(ResName, FormResourceType);
  if (!Bytes) throw EResNotFound("Resource " + std::string(ResName) + " not found");
  return ReadComponent(std::string_view(reinterpret_cast<const char*>(Bytes->data()), Bytes->size()), Instance);
}

std::string WriteComponent(TComponent* Instance) {
  TOwned<TWriter> Writer = MakeOwned<TWriter>();
  Writer->WriteRootComponent(Instance);
  return Writer->Text();
}

void WriteComponent(TStream& Stream, TComponent* Instance) {
  // The definition is built in full as text first, then written to the stream in one piece.
  std::string Text = WriteComponent(Instance);
  Stream.WriteBuffer(Text.data(), int64_t(Text.size()));
}
