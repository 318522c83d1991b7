// The nodes of the data-aware tree and their index by key.

#include <algorithm>
#include <array>
#include <exception>
#include <unordered_set>
#include <vector>

#include "common/zvlocate.h"
#include "trees/zvdbtreeInternal.h"

using namespace zv::detail;

// ---- keys ----

namespace zv::detail {

namespace {

// The values of keys that are not integers of 32 bits, in slots that keys give back. Keys are made
// and freed on the user-interface thread only. Never destroyed: nodes freed while the program ends
// still find it.
struct TOtherKeys {
  std::vector<Variant> Values;
  std::vector<uint32_t> Free;  // never shorter in capacity than Values, so that giving back cannot fail
};

TOtherKeys& OtherKeys() {
  static TOtherKeys* K = new TOtherKeys;
  return *K;
}

}  // namespace

void TzvKeyValue::Assign(const Variant& Value) {
  Release();
  const TVarType Type = Value.VarType();
  if (Type == varNull) return;
  if (IsIntegerType(Type)) {
    const int64_t I = Value.AsInt64();
    if (I >= INT32_MIN && I <= INT32_MAX) {
      FKind = Type == varSmallint ? kSmallint : Type == varInteger ? kInteger : Type == varByte ? kByte : kInt64;
      SetBits(uint32_t(int32_t(I)));
      return;
    }
  }
  TOtherKeys& K = OtherKeys();
  uint32_t Slot;
  if (K.Free.empty()) {
    if (K.Free.capacity() <= K.Values.size()) K.Free.reserve(std::max<size_t>(16, 2 * K.Values.size()));
    K.Values.push_back(Value);
    Slot = uint32_t(K.Values.size() - 1);
  } else {
    Slot = K.Free.back();
    K.Values[Slot] = Value;
    K.Free.pop_back();
  }
  FKind = kOther;
  SetBits(Slot);
}

void TzvKeyValue::Release() noexcept {
  if (FKind == kOther) {
    TOtherKeys& K = OtherKeys();
    K.Values[Bits()] = Variant();
    K.Free.push_back(Bits());
  }
  FKind = kNull;
  SetBits(0);
}

Variant TzvKeyValue::Get() const {
  switch (FKind) {
    case kNull: return Null();
    case kSmallint: return Variant(int16_t(Int()));
    case kInteger: return Variant(int(Int()));
    case kByte: return Variant(uint8_t(Int()));
    case kInt64: return Variant(static_cast<long long>(Int()));
    default: return OtherKeys().Values[Bits()];
  }
}

}  // namespace zv::detail

namespace {

enum TRelation { rlLess, rlEqual, rlGreater, rlNone };

// Where Key stands against a node's key, by the guarded comparisons (integers directly).
struct TKeyProbe {
  explicit TKeyProbe(const Variant& AKey)
      : Key(AKey), IsInt(TzvKeyValue::IsIntegerType(AKey.VarType())), Int(IsInt ? AKey.AsInt64() : 0) {}
  bool Equal(const TzvKeyValue& Other) const {
    if (IsInt && Other.IsInteger()) return Int == Other.Int();
    return VarEqualSafe(Key, Other.Get());
  }
  bool GreaterEqual(const TzvKeyValue& Other) const {
    if (IsInt && Other.IsInteger()) return Int >= Other.Int();
    return VarGreaterEqualSafe(Key, Other.Get());
  }
  bool Greater(const TzvKeyValue& Other) const {
    if (IsInt && Other.IsInteger()) return Int > Other.Int();
    return VarGreaterSafe(Key, Other.Get());
  }
  bool Less(const TzvKeyValue& Other) const {  // Other > Key
    if (IsInt && Other.IsInteger()) return Other.Int() > Int;
    return VarGreaterSafe(Other.Get(), Key);
  }
  const Variant& Key;
  bool IsInt;
  int64_t Int;
};

}  // namespace

// ---- TzvDBTreeNode ----

// One node per record: what the node adds to the platform's stays within 16 bytes (a million nodes
// take 144 MB, every byte of them fresh memory).
static_assert(sizeof(TzvDBTreeNode) <= sizeof(TTreeNode) + 16);

TzvDBTreeNode::TzvDBTreeNode(TzvDBTreeNodes* ANodes, const Variant& Key)
    : TzvTreeNode(ANodes->TreeView()->Items()), FLook(ANodes->CurrentLook()), FKeyFieldValue(Key) {
  ANodes->Insert(this);
}

// Only the data-aware tree makes these nodes.
TzvDBTreeView* TzvDBTreeNode::Tree() const { return static_cast<TzvDBTreeView*>(TreeView()); }

TzvDBTreeNodes* TzvDBTreeNode::Nodes() const noexcept { return Tree()->FDBTreeNodes; }

std::string TzvDBTreeNode::ListText() const {
  if (TzvDBTreeNodes* Index = Nodes()) {
    auto It = Index->FListTexts.find(this);
    if (It != Index->FListTexts.end()) return It->second;
  }
  return Text();
}

void TzvDBTreeNode::SetListText(const std::string& Value) {
  TzvDBTreeNodes* Index = Nodes();
  if (!Index) return;
  if (Value == Text())
    Index->FListTexts.erase(this);
  else
    Index->FListTexts[this] = Value;
}

const TzvDBTreeNodeLook& TzvDBTreeNode::Look() const noexcept {
  // The looks go with the index; a node the tree has let go draws no more.
  static const TzvDBTreeNodeLook None{clWindow, clWindowText, {}, {}};
  const TzvDBTreeNodes* Index = Nodes();
  return Index && FLook < Index->FLooks.size() ? *Index->FLooks[FLook] : None;
}

TzvDBTreeNodeLook& TzvDBTreeNode::OwnLook() {
  // Copy on write: nodes share the look they were made with until one changes its own.
  TzvDBTreeNodes* Index = Nodes();
  if (!FOwnLook) {
    FLook = Index->NewLook(Look());
    FOwnLook = true;
  }
  return *Index->FLooks[FLook];
}

void TzvDBTreeNode::SetBkColor(TColor Value) { OwnLook().BkColor = Value; }
void TzvDBTreeNode::SetColor(TColor Value) { OwnLook().Color = Value; }
void TzvDBTreeNode::SetFontStyle(TFontStyles Value) { OwnLook().FontStyle = Value; }
void TzvDBTreeNode::SetFontName(const std::string& Value) { OwnLook().FontName = Value; }

void TzvDBTreeNode::SetHasOwnColors(bool Value) {
  if (Value == FHasOwnColors) return;
  FHasOwnColors = Value;
  Nodes()->FCustomDrawCount += Value ? 1 : -1;
  if (Tree()->HandleAllocated()) Tree()->Invalidate();
}

void TzvDBTreeNode::SetKeyFieldValue(const Variant& Key) {
  bool Same = false;
  try {
    Variant Current = FKeyFieldValue.Get();
    Same = Key.VarType() == Current.VarType() && Key == Current;
  } catch (...) {
  }
  if (Same) return;
  Nodes()->Remove(this);
  FKeyFieldValue = Key;
  Nodes()->Insert(this);
}

void TzvDBTreeNode::Delete() {
  if (Deleting()) return;
  TzvDBTreeView* View = Tree();
  if (!View->WritesDeletes()) {
    TzvTreeNode::Delete();
    return;
  }
  // The records go before anything of the node does: a refusal raises here with the tree untouched.
  const bool Wrote = View->DeleteSubtreeRecords(this);
  {
    TFlagScope Written(View->FDeletesWritten, true);
    TzvTreeNode::Delete();
  }
  if (Wrote) View->Change(View->Selected());
}

void TzvDBTreeNode::BeforeDestruction() {
  TzvDBTreeView* View = Tree();
  TzvDBTreeNodes* Index = Nodes();
  bool Quiet = !Index || Index->Destroying() || View->ComponentState().Contains(csDestroying);
  // A node made later at the same address must not find this one's list text.
  if (Index && !Index->Destroying()) Index->FListTexts.erase(this);
  // A node freed other than by Delete (its item deleted in the window, say) deletes its records here.
  // It goes whatever the dataset answers: a failure is raised once the node is wholly gone.
  std::exception_ptr Failure;
  bool Wrote = false;
  if (!Quiet && View->WritesDeletes()) {
    try {
      Wrote = View->DeleteSubtreeRecords(this);
    } catch (...) {
      Failure = std::current_exception();
    }
  }
  if (!Quiet) {
    // The whole subtree leaves the index in one pass rather than node by node.
    if (FIndexed) Index->RemoveSubtree(this);
    if (FHasOwnColors) --Index->FCustomDrawCount;
  }
  {
    // The window does not paint (nor frame the selection) until the whole subtree is gone: one
    // repaint at the end instead of one per node.
    TFlagScope Written(View->FDeletesWritten, true);
    TSubtreeDeleting Deleting(Quiet || !getFirstChild() ? nullptr : View);
    DeleteChildren();
    TzvTreeNode::BeforeDestruction();
  }
  if (Wrote) View->Change(View->Selected());
  if (Failure) std::rethrow_exception(Failure);
}

void TzvDBTreeNode::SetChildLoaded(bool Value) {
  if (Value == FChildLoaded) return;
  FChildLoaded = Value;
  if (Value) {
    LoadChildren(false);
  } else {
    bool Had = HasChildren();
    DeleteChildren();
    SetHasChildren(Had);
  }
}

void TzvDBTreeNode::LoadChildren(bool Recursive) {
  TzvDBTreeView* View = Tree();
  TDataSet* D = View->DataSet();
  if (!D || !View->FKeyFieldObj || !View->FParentFieldObj) return;
  TInternalUpdate Update(View);
  TControlsDisabled Disabled(D);
  TBookmarkHolder Back(D);

  TField* KeyField = View->FKeyFieldObj;
  TField* ParentField = View->FParentFieldObj;
  const std::string& ParentName = View->FParentField;
  // Keys whose children were read in this call: a cycle in the parent keys must not recurse forever.
  std::unordered_set<std::string> Visited{KeyText(KeyFieldValue())};
  struct TFrame {
    TzvDBTreeNode* Node;
    TBookmark Resume;  // where the scan of the parent's children goes on
  };
  std::vector<TFrame> Stack;
  auto Start = [&](TzvDBTreeNode* Node) {
    bool Found = DataSetLocate(D, ParentName, Node->KeyFieldValue(), {});
    Node->SetHasChildren(Found);
    return Found;
  };
  try {
    if (Start(this)) Stack.push_back({this, nullptr});
    while (!Stack.empty()) {
      TzvDBTreeNode* Node = Stack.back().Node;
      if (D->Eof() || !VarEqualSafe(ParentField->Value(), Node->KeyFieldValue())) {
        TBookmark Resume = Stack.back().Resume;
        Stack.pop_back();
        if (Resume) {
          D->GotoBookmark(Resume);
          D->FreeBookmark(Resume);
          D->Next();
        }
        continue;
      }
      Variant Key = KeyField->Value();
      // A record that names itself as its parent is a top-level record, not a child.
      if (VarEqualSafe(Key, Node->KeyFieldValue())) {
        D->Next();
        continue;
      }
      TzvDBTreeNode* Child = Nodes()->FindNodeByKey(Key);
      if (!Child) Child = Nodes()->AddCurrentRecord();
      if (Recursive && Child && Visited.insert(KeyText(Key)).second) {
        TBookmark Resume = D->GetBookmark();
        if (Start(Child)) {
          Stack.push_back({Child, Resume});
          continue;
        }
        D->GotoBookmark(Resume);
        D->FreeBookmark(Resume);
      }
      D->Next();
    }
  } catch (...) {
    for (TFrame& F : Stack)
      if (F.Resume) D->FreeBookmark(F.Resume);
    throw;
  }
}

// ---- TzvDBTreeNodes ----

TzvDBTreeNodes::TzvDBTreeNodes(TzvDBTreeView* ATreeView) : FTreeView(ATreeView) {}

TzvDBTreeNodes::~TzvDBTreeNodes() {
  FDestroying = true;
  Clear();
}

uint32_t TzvDBTreeNodes::NewLook(const TzvDBTreeNodeLook& From) {
  FLooks.push_back(std::make_unique<TzvDBTreeNodeLook>(From));
  return uint32_t(FLooks.size() - 1);
}

uint32_t TzvDBTreeNodes::CurrentLook() {
  // New nodes share the look of the tree's font until the font changes; a node's own look (copied
  // when it changes one of its colours) is never shared.
  TFont* Font = FTreeView->Font();
  TzvDBTreeNodeLook* L = FSharedLook;
  if (!L || L->Color != Font->Color() || L->FontStyle != Font->Style() || L->FontName != Font->Name()) {
    FSharedLookIndex = NewLook({clWindow, Font->Color(), Font->Style(), Font->Name()});
    FSharedLook = FLooks.back().get();
  }
  return FSharedLookIndex;
}

TzvDBTreeNode* TzvDBTreeNodes::Items(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FList[size_t(Index)].Node;
}

bool TzvDBTreeNodes::FindIndex(const Variant& Key, int& Index) const {
  Index = -1;
  int N = Count();
  if (N == 0 || Key.IsNull()) return false;
  TKeyProbe Probe(Key);
  if (Probe.IsInt && FOtherKeys == 0) return FindIntIndex(Probe.Int, Index);
  if (Probe.Less(FList.front().Node->FKeyFieldValue)) return false;
  if (Probe.Greater(FList.back().Node->FKeyFieldValue)) {
    Index = N;
    return false;
  }
  auto KeyAt = [this](int I) -> const TzvKeyValue& { return FList[size_t(I)].Node->FKeyFieldValue; };
  int Lo = 0;
  int Hi = N - 1;
  do {
    // A two-element interval shrinks to the element not looked at yet.
    if (Hi - Lo == 1) {
      if (Lo == Index) Lo = Hi;
      if (Hi == Index) Hi = Lo;
    }
    Index = Lo + (Hi - Lo) / 2;
    if (Probe.Equal(KeyAt(Index))) break;
    if (Probe.GreaterEqual(KeyAt(Index)))
      Lo = Index;
    else
      Hi = Index;
  } while (Lo != Hi);
  if (Probe.Equal(KeyAt(Index))) return true;
  if (Index < N - 1 && Probe.GreaterEqual(KeyAt(Index))) ++Index;
  return false;
}

void TzvDBTreeNodes::Prefetch(const Variant& Key) const {
  if (FOtherKeys != 0 || FList.empty() || !TzvKeyValue::IsIntegerType(Key.VarType())) return;
  // The entry where the key would stand and its neighbours, which the search looks at too.
  if (const uint64_t Guess = uint64_t(Key.AsInt64() - FList.front().Int); Guess < FList.size()) {
    const TEntry* At = FList.data() + Guess;
    __builtin_prefetch(At > FList.data() ? At - 1 : At);
    __builtin_prefetch(At + 1 < FList.data() + FList.size() ? At + 1 : At);
  }
}

bool TzvDBTreeNodes::FindIntIndex(int64_t Key, int& Index) const {
  // The search above, on keys that are all integers.
  int N = Count();
  if (FList.front().Int > Key) return false;
  if (Key > FList.back().Int) {
    Index = N;
    return false;
  }
  // Keys that number the records without gaps stand at their distance from the first key: one look
  // there finds a key with no equal beside it, which is where the search below ends too.
  if (const uint64_t Guess = uint64_t(Key - FList.front().Int); Guess < uint64_t(N)) {
    const size_t G = size_t(Guess);
    if (FList[G].Int == Key && (G == 0 || FList[G - 1].Int != Key) && (G + 1 == size_t(N) || FList[G + 1].Int != Key)) {
      Index = int(G);
      return true;
    }
  }
  int Lo = 0;
  int Hi = N - 1;
  do {
    if (Hi - Lo == 1) {
      if (Lo == Index) Lo = Hi;
      if (Hi == Index) Hi = Lo;
    }
    Index = Lo + (Hi - Lo) / 2;
    int64_t At = FList[size_t(Index)].Int;
    if (Key == At) break;
    if (Key >= At)
      Lo = Index;
    else
      Hi = Index;
  } while (Lo != Hi);
  if (Key == FList[size_t(Index)].Int) return true;
  if (Index < N - 1 && Key >= FList[size_t(Index)].Int) ++Index;
  return false;
}

TzvDBTreeNode* TzvDBTreeNodes::FindNodeByKey(const Variant& Key) const {
  int Index;
  return FindIndex(Key, Index) ? FList[size_t(Index)].Node : nullptr;
}

void TzvDBTreeNodes::GetLastKey(Variant& Key) const { Key = FList.empty() ? Null() : FList.back().Node->KeyFieldValue(); }

void TzvDBTreeNodes::NodeKey(TzvDBTreeNode* Node, Variant& Key) const {
  Key = Node ? Node->KeyFieldValue() : Null();
}

void TzvDBTreeNodes::NodeParentKey(TzvDBTreeNode* Node, Variant& Key) const {
  Key = Node ? Node->ParentFieldValue() : Null();
}

void TzvDBTreeNodes::Insert(TzvDBTreeNode* Node) {
  int Index;
  FindIndex(Node->KeyFieldValue(), Index);
  if (Index < 0) Index = 0;
  const TzvKeyValue& Key = Node->FKeyFieldValue;
  FList.insert(FList.begin() + Index, TEntry{Key.IsInteger() ? Key.Int() : 0, Node});
  if (!Key.IsInteger()) ++FOtherKeys;
  Node->FIndexed = true;
}

int TzvDBTreeNodes::PositionOf(TzvDBTreeNode* Node) const {
  // The node sits where its key is, or next to nodes of an equal key; otherwise (keys that do not
  // compare) anywhere.
  int Index;
  if (FindIndex(Node->KeyFieldValue(), Index) || (Index >= 0 && Index < Count())) {
    for (int I = Index; I >= 0 && I < Count(); --I) {
      if (FList[size_t(I)].Node == Node) return I;
      if (!VarEqualSafe(FList[size_t(I)].Node->KeyFieldValue(), Node->KeyFieldValue())) break;
    }
    for (int I = Index + 1; I < Count(); ++I) {
      if (FList[size_t(I)].Node == Node) return I;
      if (!VarEqualSafe(FList[size_t(I)].Node->KeyFieldValue(), Node->KeyFieldValue())) break;
    }
  }
  auto It = std::find_if(FList.begin(), FList.end(), [Node](const TEntry& E) { return E.Node == Node; });
  return It == FList.end() ? -1 : int(It - FList.begin());
}

void TzvDBTreeNodes::Remove(TzvDBTreeNode* Node) {
  if (!Node->FIndexed) return;
  Node->FIndexed = false;
  int Index = PositionOf(Node);
  if (Index < 0) return;
  if (!Node->FKeyFieldValue.IsInteger()) --FOtherKeys;
  FList.erase(FList.begin() + Index);
}

void TzvDBTreeNodes::RemoveNodes(const std::unordered_set<TzvDBTreeNode*>& Going) {
  if (Going.empty()) return;
  for (TzvDBTreeNode* Node : Going) {
    Node->FIndexed = false;
    if (!Node->FKeyFieldValue.IsInteger()) --FOtherKeys;
  }
  FList.erase(
      std::remove_if(FList.begin(), FList.end(), [&](const TEntry& E) { return Going.count(E.Node) != 0; }),
      FList.end());
}

void TzvDBTreeNodes::RemoveSubtree(TzvDBTreeNode* Root) {
  if (!Root->getFirstChild()) {
    Remove(Root);
    return;
  }
  std::vector<TzvDBTreeNode*> Going;
  std::vector<TTreeNode*> Stack{Root};
  while (!Stack.empty()) {
    TTreeNode* N = Stack.back();
    Stack.pop_back();
    auto* DBNode = static_cast<TzvDBTreeNode*>(N);
    if (DBNode->FIndexed) Going.push_back(DBNode);
    for (TTreeNode* Child = N->getFirstChild(); Child; Child = Child->GetNextSibling()) Stack.push_back(Child);
  }
  if (Going.size() < FList.size() / 16)
    RemoveFew(Going);
  else
    RemoveNodes(std::unordered_set<TzvDBTreeNode*>(Going.begin(), Going.end()));
}

void TzvDBTreeNodes::RemoveFew(const std::vector<TzvDBTreeNode*>& Going) {
  // Each node is found by its key, then the list closes up over the gaps in one pass.
  std::vector<int> Positions;
  Positions.reserve(Going.size());
  for (TzvDBTreeNode* Node : Going)
    if (int P = PositionOf(Node); P >= 0) Positions.push_back(P);
  std::sort(Positions.begin(), Positions.end());
  Positions.erase(std::unique(Positions.begin(), Positions.end()), Positions.end());
  auto Out = FList.begin() + (Positions.empty() ? 0 : Positions.front());
  for (size_t I = 0; I < Positions.size(); ++I) {
    auto From = FList.begin() + Positions[I] + 1;
    auto To = I + 1 < Positions.size() ? FList.begin() + Positions[I + 1] : FList.end();
    Out = std::move(From, To, Out);
  }
  if (!Positions.empty()) FList.erase(Out, FList.end());
  for (TzvDBTreeNode* Node : Going) {
    Node->FIndexed = false;
    if (!Node->FKeyFieldValue.IsInteger()) --FOtherKeys;
  }
}

bool TzvDBTreeNodes::ReadCurrentRecord(TRecordValues& Values) {
  TzvDBTreeView* View = FTreeView;
  TField* KeyField = View->FKeyFieldObj;
  if (!KeyField) return false;
  // Values are copied from the record in place, into the Variants of the last record read.
  const Variant* Key = KeyField->ValueInPlace();
  if (!Key) return false;
  Values.Key = *Key;
  Values.ParentNode = nullptr;
  auto ReadParent = [&] {
    const Variant* Parent = View->FParentFieldObj ? View->FParentFieldObj->ValueInPlace() : nullptr;
    if (Parent)
      Values.ParentKey = *Parent;
    else
      Values.ParentKey = Null();
  };
  // The parent's entry in a large index is far from the last one filed: fetched into the cache while
  // the text is made. A display-text handler may move the dataset: the parent is then read after it.
  if (!View->OnSetDisplayItemText) {
    ReadParent();
    Prefetch(Values.ParentKey);
  }
  View->GetDisplayText(Values.Text);
  if (View->OnSetDisplayItemText) ReadParent();
  // Without display fields or a handler the text is the list field's already.
  if (View->FDisplayFieldList->Count() == 0 && !View->OnSetDisplayItemText)
    Values.ListText = Values.Text;
  else
    Values.ListText = View->FListFieldObj ? View->FListFieldObj->Text() : std::string();
  if (TField* F = View->FImageIndexFieldObj) Values.ImageIndex = F->IsNull() ? -1 : F->AsInteger();
  if (TField* F = View->FStateIndexFieldObj) Values.StateIndex = F->IsNull() ? -1 : F->AsInteger();
  return true;
}

TzvDBTreeNode* TzvDBTreeNodes::AddRecord(TRecordValues& Values) {
  TzvDBTreeView* View = FTreeView;
  TzvDBTreeNode* Node = FindNodeByKey(Values.Key);
  TzvDBTreeNode* ParentNode = Values.ParentNode ? Values.ParentNode : FindNodeByKey(Values.ParentKey);
  const std::string& Text = Values.Text;
  if (Node) {
    ForgetMadeInPlace();
    // A top-level node keeps its place here; the pass after a full load hangs it under its parent.
    // A parent inside the node's own subtree would make a cycle: the node stays.
    if (Node->Parent() && Node->Parent() != ParentNode && Node != ParentNode &&
        !(ParentNode && ParentNode->HasAsParent(Node))) {
      if (ParentNode) {
        Node->MoveTo(ParentNode, naAddChild);
        ParentNode->SetHasChildren(true);
      } else {
        Node->MoveTo(nullptr, naAdd);
      }
    }
    if (Node->Text() != Text) Node->SetText(Text);
  } else {
    TTreeNodes* Items = View->Items();
    TFlagScope<const TRecordValues*> Making(FMaking, &Values);
    TTreeNode* Made = ParentNode ? Items->AddChild(ParentNode, Text) : Items->Add(nullptr, Text);
    Node = static_cast<TzvDBTreeNode*>(Made);
    // A full load into an empty tree marks a parent while it is at hand, not in a pass afterwards.
    if (FMadeInPlace) {
      if (ParentNode)
        ParentNode->SetHasChildren(true);
      else
        FMadeAtTop.push_back(Values.Key);
    }
  }
  Node->FParentFieldValue = Values.ParentKey;

  TDataSet* D = View->DataSet();
  if (View->FOptions.Contains(trSmartRecordLoad)) {
    if (View->FOptions.Contains(trCheckHasChildren)) {
      TControlsDisabled Disabled(D);
      TBookmarkHolder Back(D);
      Node->SetHasChildren(DataSetLocate(D, View->FParentField, Node->KeyFieldValue(), {}));
    } else {
      Node->SetHasChildren(true);
    }
  }
  Node->SetListText(Values.ListText);
  if (View->FImageIndexFieldObj && Node->ImageIndex() != Values.ImageIndex) Node->SetImageIndex(Values.ImageIndex);
  if (View->FStateIndexFieldObj && Node->StateIndex() != Values.StateIndex) Node->SetStateIndex(Values.StateIndex);
  Node->Refreshed = true;
  if (View->OnRefreshNode) View->OnRefreshNode(View, Node);

  TDataLink* Link = View->FDataLink;
  if (Count() < 100 && Count() > Link->BufferCount())
    Link->SetBufferCount(Count());
  else
    Link->SetBufferCount(100);
  return Node;
}

TzvDBTreeNode* TzvDBTreeNodes::AddCurrentRecord() {
  TInternalUpdate Update(FTreeView);
  ForgetMadeInPlace();
  TRecordValues Values;
  return ReadCurrentRecord(Values) ? AddRecord(Values) : nullptr;
}

void TzvDBTreeNodes::AddAllRecords(TDataSet* D) {
  TzvDBTreeView* View = FTreeView;
  // An empty index takes its whole size at once rather than growing by copies; a filtered dataset
  // would have to run its filter over every record to tell its count.
  if (FList.empty() && D->IsSequenced()) FList.reserve(size_t(std::max(D->RecordCount(), 0)));
  // A handler may look at the tree or the dataset while a node is made: each record is then added
  // while the dataset stands on it.
  if (View->OnSetDisplayItemText || View->OnRefreshNode || View->FOptions.Contains(trSmartRecordLoad)) {
    for (D->First(); !D->Eof(); D->Next()) AddCurrentRecord();
    return;
  }
  // Otherwise a record's node is made a few records after it was read, and what making it will
  // touch is asked for on the way: the parent's entry in the index, then the parent node, then its
  // item in the window and its last child, then that child's item. In a large table with parents
  // scattered through the key order each of these lies anywhere in memory, and fetched one after the
  // other they cost more than the rest of the work.
  TInternalUpdate Update(View);
  ForgetMadeInPlace();
  FMadeInPlace = Count() == 0;
  constexpr size_t Stage = 3;
  constexpr size_t Depth = 4 * Stage;
  std::array<TRecordValues, Depth> Ring;
  size_t Read = 0;   // records read
  size_t Added = 0;  // records whose node is made (the first Added of the Read)
  // The parent node of the record read Back records before the last one. Found once, it is kept
  // for the later stages and the making: no node goes during this load, and a record whose key has
  // a node already refreshes that node, so a key names the same node to the end. One not found yet
  // may be among the records read ahead: looked for again.
  auto ParentOf = [&](size_t Back) -> TzvDBTreeNode* {
    if (Read - Added <= Back) return nullptr;
    TRecordValues& Values = Ring[(Read - 1 - Back) % Depth];
    if (!Values.ParentNode && FOtherKeys == 0 && TzvKeyValue::IsIntegerType(Values.ParentKey.VarType()))
      Values.ParentNode = FindNodeByKey(Values.ParentKey);
    return Values.ParentNode;
  };
  try {
    for (D->First(); !D->Eof(); D->Next()) {
      if (!ReadCurrentRecord(Ring[Read % Depth])) continue;
      ++Read;
      if (TzvDBTreeNode* Parent = ParentOf(Stage)) Parent->Prefetch();
      if (TzvDBTreeNode* Parent = ParentOf(2 * Stage)) {
        Parent->PrefetchItem();
        if (TTreeNode* Last = Parent->GetLastChild()) Last->Prefetch();
      }
      if (TzvDBTreeNode* Parent = ParentOf(3 * Stage))
        if (TTreeNode* Last = Parent->GetLastChild()) Last->PrefetchItem();
      if (Read - Added == Depth) AddRecord(Ring[Added++ % Depth]);
    }
  } catch (...) {
    // The records read before the failure get their nodes, as they would one by one.
    ForgetMadeInPlace();
    while (Added < Read) AddRecord(Ring[Added++ % Depth]);
    throw;
  }
  while (Added < Read) AddRecord(Ring[Added++ % Depth]);
}

void TzvDBTreeNodes::ClearMarks() {
  ForgetMadeInPlace();
  for (const TEntry& E : FList) E.Node->Refreshed = false;
}

void TzvDBTreeNodes::FreeUnmarked() {
  // A full load into an empty tree made and marked every node.
  if (FMadeInPlace) {
    ForgetMadeInPlace();
    return;
  }
  // One pass: a node whose ancestor goes too leaves with that ancestor's subtree.
  std::vector<TzvDBTreeNode*> Going;
  std::unordered_set<TzvDBTreeNode*> Leaving;
  for (const TEntry& E : FList) {
    TzvDBTreeNode* Node = E.Node;
    if (Node->Refreshed) continue;
    Leaving.insert(Node);
    bool AncestorGoes = false;
    for (TTreeNode* P = Node->Parent(); P && !AncestorGoes; P = P->Parent())
      AncestorGoes = !static_cast<TzvDBTreeNode*>(P)->Refreshed;
    if (!AncestorGoes) Going.push_back(Node);
  }
  if (Going.empty()) return;
  // Marked children of a pruned node go with it: they leave the index in the same pass.
  for (TzvDBTreeNode* Node : Going) {
    std::vector<TTreeNode*> Stack{Node};
    while (!Stack.empty()) {
      TTreeNode* N = Stack.back();
      Stack.pop_back();
      Leaving.insert(static_cast<TzvDBTreeNode*>(N));
      for (TTreeNode* Child = N->getFirstChild(); Child; Child = Child->GetNextSibling()) Stack.push_back(Child);
    }
  }
  RemoveNodes(Leaving);
  for (TzvDBTreeNode* Node : Going) Node->Delete();
}

// Reparent for a load that left every node under the node of its parent key already (a full load of
// a table whose parents come before their children): the list is read in key order, the order the
// nodes lie in memory, each node is checked against its own parent instead of a search, and the
// parents are marked. After a full load into an empty tree only the nodes it made at the top level
// are checked. False, having changed nothing, when a node would move or the keys are not plain
// distinct integers: the pass in tree order then runs.
bool TzvDBTreeNodes::MarkParentsInPlace() {
  if (FOtherKeys != 0 || int(FList.size()) != FTreeView->Items()->Count()) return false;
  if (FMadeInPlace) {
    // Nodes under parents stand where they belong and their parents are marked; a node made at the
    // top level stays there unless its parent's record came after its own.
    for (const Variant& Key : FMadeAtTop) {
      TzvDBTreeNode* Node = FindNodeByKey(Key);
      if (!Node) return false;
      TzvDBTreeNode* Target = FindNodeByKey(Node->ParentFieldValue());
      if (Target && Target != Node) return false;
    }
    return true;
  }
  // Parents lie anywhere in memory: the part of a parent checked here is asked for a few nodes ahead.
  constexpr size_t Ahead = 16;
  for (size_t I = 0; I < FList.size(); ++I) {
    if (I > 0 && FList[I].Int == FList[I - 1].Int) return false;
    if (I + Ahead < FList.size()) {
      if (auto* Next = static_cast<TzvDBTreeNode*>(FList[I + Ahead].Node->Parent())) {
        __builtin_prefetch(&Next->FKeyFieldValue);
        __builtin_prefetch(reinterpret_cast<const char*>(Next + 1) - 1);  // the flags, in the node's last bytes
      }
    }
    TzvDBTreeNode* Node = FList[I].Node;
    Node->FMark = false;
    auto* Parent = static_cast<TzvDBTreeNode*>(Node->Parent());
    if (!Node->Refreshed) {
      if (Parent) return false;
      continue;
    }
    const TzvKeyValue& Key = Node->FParentFieldValue;
    if (Parent) {
      if (!Key.IsInteger() || !Parent->Refreshed || Parent->FKeyFieldValue.Int() != Key.Int()) return false;
      continue;
    }
    TzvDBTreeNode* Target = FindNodeByKey(Node->ParentFieldValue());
    if (Target && Target->Refreshed && Target != Node) return false;
  }
  // Every node under a parent is a refreshed one now, so the parents are the nodes with children:
  // marked in key order, each once.
  for (const TEntry& E : FList)
    if (E.Node->getFirstChild()) E.Node->SetHasChildren(true);
  return true;
}

void TzvDBTreeNodes::Reparent() {
  if (MarkParentsInPlace()) return;
  // A node each: large arrays for a large tree.
  std::vector<TzvDBTreeNode*, zv::TLargePageAllocator<TzvDBTreeNode*>> Snapshot;
  Snapshot.reserve(FList.size());
  for (TTreeNode* Node = FTreeView->Items()->GetFirstNode(); Node; Node = Node->GetNext())
    Snapshot.push_back(static_cast<TzvDBTreeNode*>(Node));
  std::vector<TzvDBTreeNode*, zv::TLargePageAllocator<TzvDBTreeNode*>> Targets(Snapshot.size(), nullptr);
  // A record whose parent was not met (filtered out, say) stands at the top level in a full load; one
  // level at a time it is not shown at all and goes with its parent's node.
  const bool Lift = !FTreeView->FOptions.Contains(trSmartRecordLoad);
  std::vector<bool> Lifted(Lift ? Snapshot.size() : 0, false);
  // Moving each node to the end of its parent's children in tree order changes nothing when every
  // node to move already is its parent's child and no child that stays comes after one that moves:
  // then a large tree skips the moves.
  bool InPlace = true;
  for (size_t I = 0; I < Snapshot.size(); ++I) {
    TzvDBTreeNode* Node = Snapshot[I];
    Node->FMark = false;
    if (!Node->Refreshed) continue;
    TzvDBTreeNode* ParentNode = FindNodeByKey(Node->ParentFieldValue());
    if (ParentNode && !ParentNode->Refreshed) ParentNode = nullptr;
    if (!ParentNode || ParentNode == Node) {
      if (Lift && Node->Parent()) {
        Lifted[I] = true;
        InPlace = false;
      }
      continue;
    }
    Targets[I] = ParentNode;
    Node->FMark = true;
    if (Node->Parent() != ParentNode) InPlace = false;
  }
  for (size_t I = 0; I < Snapshot.size() && InPlace; ++I) {
    auto* Next = static_cast<TzvDBTreeNode*>(Snapshot[I]->GetNextSibling());
    if (Targets[I] && Next && !Next->FMark) InPlace = false;
  }
  for (TzvDBTreeNode* Node : Snapshot) Node->FMark = false;
  if (InPlace) {
    // Every parent is marked as having children, once.
    for (TzvDBTreeNode* Parent : Targets) {
      if (!Parent || Parent->FMark) continue;
      Parent->FMark = true;
      Parent->SetHasChildren(true);
    }
    for (TzvDBTreeNode* Parent : Targets)
      if (Parent) Parent->FMark = false;
    return;
  }
  for (size_t I = 0; I < Snapshot.size(); ++I) {
    TzvDBTreeNode* ParentNode = Targets[I];
    if (Lift && Lifted[I]) Snapshot[I]->MoveTo(nullptr, naAdd);
    if (!ParentNode) continue;
    // A parent inside the node's own subtree would make a cycle: the node stays where it is.
    if (ParentNode->HasAsParent(Snapshot[I])) continue;
    ParentNode->SetHasChildren(true);
    Snapshot[I]->MoveTo(ParentNode, naAddChild);
  }
}

void TzvDBTreeNodes::ChangeParent(TzvDBTreeNode* Node, const Variant& NewParentKey) {
  if (!Node) return;
  TzvDBTreeNode* NewParent = FindNodeByKey(NewParentKey);
  if (NewParent && NewParent != Node && NewParent->HasAsParent(Node))
    throw EInvalidOperation("Cannot move the node \"" + Node->Text() + "\" under its own descendant");
  if (!VarEqualSafe(Node->ParentFieldValue(), NewParentKey)) Node->FParentFieldValue = NewParentKey;
  if (NewParent == Node->Parent()) return;
  TzvDBTreeView* View = FTreeView;
  {
    TInternalUpdate Update(View);
    if (NewParent && NewParent != Node) {
      Node->SetFocused(false);
      if (View->FOptions.Contains(trSmartRecordLoad)) NewParent->SetChildLoaded(true);
      NewParent->SetHasChildren(true);
      Node->MoveTo(NewParent, naAddChild);
    } else {
      Node->MoveTo(nullptr, naAdd);
    }
    std::string Text;
    View->GetDisplayText(Text);
    if (Node->Text() != Text) Node->SetText(Text);
  }
  if (View->HandleAllocated()) View->Invalidate();
}

void TzvDBTreeNodes::Clear() {
  // The nodes leave the index all at once, not one by one as they go (while the index is being
  // destroyed they leave it alone anyway).
  if (!FDestroying)
    for (const TEntry& E : FList) E.Node->FIndexed = false;
  FTreeView->Items()->Clear();
  FList.clear();
  FListTexts.clear();
  FOtherKeys = 0;
  FCustomDrawCount = 0;
}

void TzvDBTreeNodes::DeleteNode(TzvDBTreeNode* Node) {
  if (Node) Node->Delete();
}

// ---- TInsertFieldStruct ----

TInsertFieldStruct::~TInsertFieldStruct() { FreeAndNil(Stream); }
