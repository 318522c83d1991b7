// The data-aware tree view writes its own changes into the dataset: new nodes, moves, renames,
// deletions and dropped copies, and filters what the label editor takes.

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <vector>

#include "common/zvlocate.h"
#include "platform/base/SysUtils.h"
#include "platform/db/Table.h"
#include "platform/win/Messages.h"
#include "platform/win/Windows.h"
#include "trees/zvdbtreeInternal.h"

using namespace zv::detail;

namespace {

constexpr const char* EditTreeProp = "ZvDBTreeViewEdit";

[[noreturn]] void RecordNotFound(TzvDBTreeNode* Node) {
  throw EDatabaseError("The record of the node \"" + Node->Text() + "\" (key " + VarToStr(Node->KeyFieldValue()) +
                       ") cannot be found");
}

}  // namespace

// ---- actions and keys ----

bool TzvDBTreeView::DoDBAction(TzvDBTreeNode* DBNode1, TzvDBTreeNode* DBNode2, TzvDBTreeViewAction Action) {
  bool Automatic = true;
  if (OnDBAction) OnDBAction(this, DBNode1, DBNode2, Action, Automatic);
  return Automatic;
}

void TzvDBTreeView::GetNewKeyValue(Variant& Key) {
  FDBTreeNodes->GetLastKey(Key);
  if (OnCreateNewKeyValue) {
    OnCreateNewKeyValue(nullptr, Key);
    return;
  }
  if (Key.IsNull()) {
    Key = 0;
    return;
  }
  try {
    Key = Key + Variant(1);
  } catch (...) {
    // A key that does not add stays the last key; the post then reports the duplicate.
  }
}

// ---- which write runs ----

HTREEITEM TzvDBTreeView::ItemOf(TTreeNode* Node) const {
  if (!Node) return nullptr;
  if (Node->ItemId()) return Node->ItemId();
  return Node == FInsertNode ? FInsertItem : nullptr;
}

void TzvDBTreeView::SetNodeText(TTreeNode* Node, const std::string& Text) {
  Node->SetText(Text);
  if (Node->ItemId() || !HandleAllocated()) return;
  if (HTREEITEM Item = ItemOf(Node)) {
    std::string Copy = Text;
    TVITEM V;
    V.mask = TVIF_TEXT | TVIF_HANDLE;
    V.hItem = Item;
    V.pszText = Copy.data();
    TreeView_SetItem(Handle(), &V);
  }
}

void TzvDBTreeView::ItemInserted(HTREEITEM Item, const TVINSERTSTRUCT*) {
  auto* Node = dynamic_cast<TzvDBTreeNode*>(Items()->GetNode(Item));
  if (!Node) return;
  HTREEITEM ParentItem = TreeView_GetParent(Handle(), Item);
  auto* Parent = ParentItem ? dynamic_cast<TzvDBTreeNode*>(Items()->GetNode(ParentItem)) : nullptr;
  struct TInserting {
    TzvDBTreeView* Tree;
    TTreeNode* OldNode;
    HTREEITEM OldItem;
    ~TInserting() {
      Tree->FInsertNode = OldNode;
      Tree->FInsertItem = OldItem;
    }
  } Inserting{this, FInsertNode, FInsertItem};
  FInsertNode = Node;
  FInsertItem = Item;
  if (Node->Inserting) {
    Node->Inserting = false;
    // A drop copies its records itself.
    if (!Copying()) InsertNodeRecord(Node, Parent);
  } else if (FDBTreeNodes->FindNodeByKey(Node->ParentFieldValue()) != Parent) {
    // The control inserts a moved item again: the node's parent changed.
    MoveNodeRecord(Node, Parent);
  }
}

// ---- a new node ----

void TzvDBTreeView::InsertNodeRecord(TzvDBTreeNode* Node, TzvDBTreeNode* Parent) {
  TDataSet* D = DataSet();
  std::exception_ptr Failure;
  {
    TInternalUpdate Update(this);
    Node->Inserting = false;
    if (!DoDBAction(Node, Parent, tvaInsert)) return;
    TControlsDisabled Disabled(D);
    try {
      Variant ParentValue;
      if (Parent) {
        if (FOptions.Contains(trSmartRecordLoad)) Parent->SetChildLoaded(true);
        ParentValue = Parent->KeyFieldValue();
      } else {
        ParentValue = FRootValue.IsNull() ? Node->KeyFieldValue() : FRootValue;
      }
      Node->SetParentFieldValue(ParentValue);
      D->Append();
      FParentFieldObj->SetValue(ParentValue);
      if (FListFieldObj && FListFieldObj != FKeyFieldObj && FListFieldObj != FParentFieldObj) {
        FListFieldObj->SetText(Node->Text());
        if (FListFieldObj->IsNull()) FListFieldObj->SetText(" ");
      }
      bool AutoIncKey = FKeyFieldObj->DataType() == ftAutoInc;
      if (!AutoIncKey) {
        if (FKeyFieldObj->IsNull())
          FKeyFieldObj->SetValue(Node->KeyFieldValue());
        else
          Node->SetKeyFieldValue(FKeyFieldObj->Value());
      }
      D->Post();
      if (AutoIncKey) Node->SetKeyFieldValue(FKeyFieldObj->Value());
      TakeRecordImages(Node);
      std::string Text;
      GetDisplayText(Text);
      if (Node->Text() != Text) SetNodeText(Node, Text);
      if (OnAddNewItem) {
        TzvDBTreeNode* Added = Node;
        OnAddNewItem(nullptr, Added);
      }
    } catch (...) {
      Failure = std::current_exception();
      // The pending append goes first, then the node; no record is touched.
      CancelPending(D);
      RemoveFailedNode(Node);
    }
  }
  if (Failure) {
    if (OnInsertNodeError)
      OnInsertNodeError(this);
    else if (FRaiseOnError)
      std::rethrow_exception(Failure);
    return;
  }
  HTREEITEM Item = ItemOf(Node);
  if (Item && HandleAllocated()) {
    TreeView_SelectItem(Handle(), Item);
    TreeView_EnsureVisible(Handle(), Item);
  } else {
    SetSelected(Node);
    Node->MakeVisible();
  }
}

void TzvDBTreeView::TakeRecordImages(TzvDBTreeNode* Node) {
  if (!FImageIndexFieldObj && !FStateIndexFieldObj) return;
  if (!VarEqualSafe(FKeyFieldObj->Value(), Node->KeyFieldValue()))
    DataSetLocate(DataSet(), FKeyField, Node->KeyFieldValue(), {});
  if (!VarEqualSafe(FKeyFieldObj->Value(), Node->KeyFieldValue())) return;
  if (FImageIndexFieldObj) Node->SetImageIndex(FImageIndexFieldObj->IsNull() ? -1 : FImageIndexFieldObj->AsInteger());
  if (FStateIndexFieldObj) Node->SetStateIndex(FStateIndexFieldObj->IsNull() ? -1 : FStateIndexFieldObj->AsInteger());
}

void TzvDBTreeView::RemoveFailedNode(TzvDBTreeNode* Node) {
  // The control deletes the item and the node goes with it; the record is not touched.
  if (HTREEITEM Item = ItemOf(Node); Item && HandleAllocated())
    TreeView_DeleteItem(Handle(), Item);
  else
    Node->Delete();
}

// ---- a moved node ----

void TzvDBTreeView::MoveNodeRecord(TzvDBTreeNode* Node, TzvDBTreeNode* NewParent) {
  TDataSet* D = DataSet();
  TInternalUpdate Update(this);
  if (!DoDBAction(Node, NewParent, tvaMove)) return;
  TControlsDisabled Disabled(D);
  Variant ParentValue;
  if (NewParent)
    ParentValue = NewParent->KeyFieldValue();
  else if (FOptions.Contains(trSmartRecordLoad) && !FRootValue.IsNull())
    ParentValue = FRootValue;
  else
    ParentValue = Node->KeyFieldValue();
  Node->SetParentFieldValue(ParentValue);
  bool WentAway = false;
  Variant Remembered;
  if (!VarEqualSafe(FKeyFieldObj->Value(), Node->KeyFieldValue())) {
    Remembered = FKeyFieldObj->Value();
    WentAway = true;
    DataSetLocate(D, FKeyField, Node->KeyFieldValue(), {});
  }
  // The write must reach the node's own record, never the one that happens to be current.
  if (!VarEqualSafe(FKeyFieldObj->Value(), Node->KeyFieldValue())) RecordNotFound(Node);
  try {
    D->Edit();
    FParentFieldObj->SetValue(ParentValue);
    D->Post();
  } catch (...) {
    CancelPending(D);
    throw;
  }
  std::string Text;
  GetDisplayText(Text);
  if (Node->Text() != Text) SetNodeText(Node, Text);
  if (WentAway) DataSetLocate(D, FKeyField, Remembered, {});
}

// ---- a deleted node ----

void TzvDBTreeView::DeleteRecordOfKey(const Variant& Key) {
  if (DataSetEmpty()) return;
  bool Found = false;
  try {
    Found = DataSetLocate(DataSet(), FKeyField, Key, {});
  } catch (const std::exception&) {
    // Nothing is deleted when the record cannot be reached.
  }
  if (Found && VarEqualSafe(FKeyFieldObj->Value(), Key)) DataSet()->Delete();
}

void TzvDBTreeView::DeleteNodeRecord(const Variant& Key) {
  if (!FKeyFieldObj || !FParentFieldObj || FInternalUpdate || FCollapsing || Copying() || !HandleAllocated()) return;
  {
    TInternalUpdate Update(this);
    TControlsDisabled Disabled(DataSet());
    DeleteRecordOfKey(Key);
  }
  Change(Selected());
}

bool TzvDBTreeView::WritesDeletes() const {
  return FKeyFieldObj && FParentFieldObj && !FInternalUpdate && !FCollapsing && !Copying() && !FDeletesWritten &&
         HandleAllocated() && FDBTreeNodes && !FDBTreeNodes->Destroying() &&
         !ComponentState().Contains(csDestroying);
}

namespace {

// Node and its descendants, each before its own children; the children in their order, or last first.
std::vector<TzvDBTreeNode*> ParentsFirst(TzvDBTreeNode* Node, bool LastChildFirst) {
  std::vector<TzvDBTreeNode*> Nodes;
  std::vector<TTreeNode*> Stack{Node};
  while (!Stack.empty()) {
    TTreeNode* N = Stack.back();
    Stack.pop_back();
    Nodes.push_back(static_cast<TzvDBTreeNode*>(N));
    if (LastChildFirst)
      for (TTreeNode* Child = N->getFirstChild(); Child; Child = Child->GetNextSibling()) Stack.push_back(Child);
    else
      for (TTreeNode* Child = N->GetLastChild(); Child; Child = Child->GetPrevSibling()) Stack.push_back(Child);
  }
  return Nodes;
}

std::vector<TzvDBTreeNode*> SubtreeOf(TzvDBTreeNode* Node) { return ParentsFirst(Node, false); }

// Node and its descendants, each after its own children, the children in their order.
std::vector<TzvDBTreeNode*> ChildrenFirst(TzvDBTreeNode* Node) {
  // Each before its children, the last child first; reversed, each comes after its children.
  std::vector<TzvDBTreeNode*> Nodes = ParentsFirst(Node, true);
  std::reverse(Nodes.begin(), Nodes.end());
  return Nodes;
}

}  // namespace

bool TzvDBTreeView::DeleteSubtreeRecords(TzvDBTreeNode* Node) {
  TDataSet* D = DataSet();
  const Variant Current = FKeyFieldObj->Value();
  const bool Smart = FOptions.Contains(trSmartRecordLoad);
  std::unordered_set<TTreeNode*> Shown;  // the subtree before it was read whole
  std::vector<Variant> Keys;             // children before their parents
  try {
    const bool First = DoDBAction(Node, nullptr, tvaDelete);
    // One level at a time the subtree may not be read yet; its records go with it.
    if (Smart) {
      for (TzvDBTreeNode* N : SubtreeOf(Node)) Shown.insert(N);
      Node->LoadChildren(true);
    }
    // Each node is asked before its children, as when the nodes go one by one.
    std::vector<TzvDBTreeNode*> Subtree = SubtreeOf(Node);
    std::unordered_set<TzvDBTreeNode*> Kept;  // their records stay
    if (!First) Kept.insert(Node);
    for (size_t I = 1; I < Subtree.size(); ++I)
      if (!DoDBAction(Subtree[I], nullptr, tvaDelete)) Kept.insert(Subtree[I]);
    for (TzvDBTreeNode* N : ChildrenFirst(Node))
      if (!Kept.count(N) && !N->KeyFieldValue().IsNull()) Keys.push_back(N->KeyFieldValue());
    if (Keys.empty()) return false;
    TInternalUpdate Update(this);
    TControlsDisabled Disabled(D);
    TTableBatch Batch(D);
    for (const Variant& Key : Keys) DeleteRecordOfKey(Key);
    Batch.Commit();
  } catch (...) {
    TInternalUpdate Update(this);
    if (Smart) {
      // What was read for the delete goes again; no record is touched.
      std::vector<TzvDBTreeNode*> Read;
      for (TzvDBTreeNode* N : SubtreeOf(Node))
        if (!Shown.count(N) && Shown.count(N->Parent())) Read.push_back(N);
      for (TzvDBTreeNode* N : Read) N->Delete();
    }
    try {
      if (!VarEqualSafe(FKeyFieldObj->Value(), Current)) DataSetLocate(D, FKeyField, Current, {});
    } catch (const std::exception&) {
      // The dataset stays where the failure left it.
    }
    throw;
  }
  return true;
}

// ---- a renamed node ----

void TzvDBTreeView::ItemTextSet(const TVITEM* Item) {
  if (FInternalUpdate || Copying() || IsEditing()) return;
  if (!Item || !(Item->mask & TVIF_TEXT) || !Item->hItem) return;
  RenameNode(dynamic_cast<TzvDBTreeNode*>(Items()->GetNode(Item->hItem)));
}

void TzvDBTreeView::RenameNode(TzvDBTreeNode* Node) {
  TDataSet* D = DataSet();
  if (!Node || FInternalUpdate || Copying() || ReadOnly() || FDisplayFieldList->Count() > 0 || !ListFieldWritable())
    return;
  TInternalUpdate Update(this);
  TControlsDisabled Disabled(D);
  struct TRedraw {
    HWND Wnd;
    TTreeNode* Previous;
    TzvDBTreeView* Tree;
    ~TRedraw() {
      TInternalUpdate Quiet(Tree);
      try {
        Tree->SetSelected(Previous);
      } catch (...) {
      }
      SendMessage(Wnd, WM_SETREDRAW, TRUE, 0);
    }
  } Redraw{Handle(), Selected(), this};
  SendMessage(Redraw.Wnd, WM_SETREDRAW, FALSE, 0);
  {
    // Selecting the node moves the dataset to its record.
    TInternalUpdate Selecting(this, false);
    SetSelected(Node);
  }
  if (!VarEqualSafe(FKeyFieldObj->Value(), Node->KeyFieldValue()))
    DataSetLocate(D, FKeyField, Node->KeyFieldValue(), {});
  if (!VarEqualSafe(FKeyFieldObj->Value(), Node->KeyFieldValue())) RecordNotFound(Node);
  if (FListFieldObj->Text() != Node->Text() && DoDBAction(Node, nullptr, tvaRename)) {
    try {
      D->Edit();
      FListFieldObj->SetText(Node->Text());
      D->Post();
    } catch (...) {
      CancelPending(D);
      throw;
    }
  }
}

// ---- the label editor ----

void TzvDBTreeView::BeginLabelEdit(TTreeNode* Node) {
  if (!FListFieldObj || !Node) return;
  HWND Edit = TreeView_GetEditControl(Handle());
  std::string Text = FListFieldObj->Text();
  if (Node->Text() != Text) {
    Node->SetText(Text);
    if (Edit) SetWindowText(Edit, Text.c_str());
  }
  TDataSet* D = DataSet();
  if (D && D->CanModify()) FDataLink->Edit();
  if (!Edit) return;
  SendMessage(Edit, EM_LIMITTEXT, WPARAM(FListFieldObj->DisplayWidth()), 0);
  UnhookEditControl();
  FEditHandle = Edit;
  SetProp(Edit, EditTreeProp, reinterpret_cast<HANDLE>(this));
  FEditPrevProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(Edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TzvDBTreeView::EditWndProc)));
}

void TzvDBTreeView::UnhookEditControl() {
  if (!FEditHandle) return;
  if (IsWindow(FEditHandle)) {
    SetWindowLongPtr(FEditHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FEditPrevProc));
    RemoveProp(FEditHandle, EditTreeProp);
  }
  FEditHandle = nullptr;
  FEditPrevProc = nullptr;
}

LRESULT TzvDBTreeView::EditWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* Tree = reinterpret_cast<TzvDBTreeView*>(GetProp(Wnd, EditTreeProp));
  if (!Tree || Tree->FEditHandle != Wnd) return DefWindowProc(Wnd, Msg, WParam, LParam);
  WNDPROC Previous = Tree->FEditPrevProc;
  if (Msg == WM_CHAR && Tree->FListFieldObj) {
    auto Ch = char32_t(WParam);
    // Control characters (Backspace, Enter, Esc) are the editor's own, whatever the field accepts.
    bool Printable = Ch >= 0x20 && Ch != 0x7F;
    if (!Tree->ListFieldWritable()) {
      // A record that cannot take the label: Backspace, cut, paste and undo are characters too. Enter
      // and Esc go on to the editor's own handling of the keys that end the edit, and a copy leaves the
      // text alone.
      if (Ch != '\r' && Ch != 0x1B && Ch != 0x03) return 0;
    } else if (Printable && !Tree->FListFieldObj->IsValidChar(Ch)) {
      MessageBeep(0);
      return 0;
    }
  }
  if (Msg == WM_NCDESTROY) {
    SetWindowLongPtr(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Previous));
    RemoveProp(Wnd, EditTreeProp);
    Tree->FEditHandle = nullptr;
    Tree->FEditPrevProc = nullptr;
  }
  return CallWindowProc(Previous, Wnd, Msg, WParam, LParam);
}

bool TzvDBTreeView::ListFieldWritable() const {
  TDataSet* D = DataSet();
  return D && D->CanModify() && FListFieldObj && !FListFieldObj->ReadOnly();
}

void TzvDBTreeView::EndLabelEdit(TVDISPINFO* Info) {
  auto* Node = dynamic_cast<TzvDBTreeNode*>(Items()->GetNode(Info->item.hItem));
  bool Accepted = Info->item.pszText != nullptr;
  if (!FListFieldObj) return;
  // A tree being destroyed loses its editor with its window: that ends no edit the user finished, and
  // nothing is written on the way out (every close of the program posts an open edit before this).
  if (ComponentState().Contains(csDestroying)) return;
  std::string Shown;
  if (FDisplayFieldList->Count() > 0) {
    Shown = DisplayLabelEdited();
  } else if (!Accepted || !Node) {
    return;
  } else if (ListFieldWritable()) {
    // The control keeps the typed text itself: the record takes it as a renamed node's.
    RenameNode(Node);
    return;
  } else {
    // Characters were dropped, but Delete, Shift+Delete, Shift+Insert and the editor's menu still change
    // its text: a record that cannot take it gives the node its own text back.
    Shown = FListFieldObj->Text();
    if (Node->Text() != Shown) Node->SetText(Shown);
  }
  // The control stores what is in the buffer when the edit is accepted.
  if (Accepted && Info->item.cchTextMax > 0) {
    size_t N = std::min(Shown.size(), size_t(Info->item.cchTextMax - 1));
    std::copy_n(Shown.data(), N, Info->item.pszText);
    Info->item.pszText[N] = '\0';
  }
}

std::string TzvDBTreeView::DisplayLabelEdited() {
  TInternalUpdate Update(this);
  TTreeNode* Node = Selected();
  TDataSet* D = FListFieldObj->DataSet();
  bool Editing = D && (D->State() == dsEdit || D->State() == dsInsert);
  // A read-only list field cannot take the label even though the dataset is being edited.
  if (!ReadOnly() && D && Node && Editing && !FListFieldObj->ReadOnly()) {
    // The record is posted later, when the selection moves for instance.
    if (FListFieldObj->Text() != Node->Text()) FListFieldObj->SetText(Node->Text());
  } else if (Node && Node->Text() != FListFieldObj->Text()) {
    Node->SetText(FListFieldObj->Text());
  }
  TTreeNode* Selected = this->Selected();
  if (!Selected) return std::string();
  std::string Text;
  GetDisplayText(Text);
  if (Selected->Text() != Text) Selected->SetText(Text);
  return Selected->Text();
}

// ---- dropped copies ----

void TzvDBTreeView::CopyFieldValues(TzvDBTreeView* SourceTree, TzvDBTreeNode* SourceNode, TzvDBTreeNode* NewNode,
                                    const std::vector<std::string>& FieldNames) {
  TDataSet* Source = SourceTree->DataSet();
  TDataSet* D = DataSet();
  if (!Source || !SourceNode || !SourceTree->FKeyFieldObj) return;
  {
    TInternalUpdate Quiet(SourceTree);
    DataSetLocate(Source, SourceTree->FKeyField, SourceNode->KeyFieldValue(), {});
  }
  // Values of another record must not be copied.
  if (!VarEqualSafe(SourceTree->FKeyFieldObj->Value(), SourceNode->KeyFieldValue())) return;
  std::vector<TOwned<TInsertFieldStruct>> Values;
  for (const std::string& Name : FieldNames) {
    try {
      TField* Field = Source->FieldByName(Name);
      auto Value = TOwned<TInsertFieldStruct>(New<TInsertFieldStruct>(Name));
      if (Field->IsBlob()) {
        Value->Stream = New<TMemoryStream>();
        TOwned<TStream> Blob(Source->CreateBlobStream(Field, bmRead));
        Value->Stream->CopyFrom(Blob.get(), 0);
      } else if (!Field->GetData(Value->Buffer)) {
        continue;  // an empty value is not copied
      }
      Values.push_back(std::move(Value));
    } catch (const std::exception&) {
      // A value that cannot be read is left out.
    }
  }
  if (Values.empty()) return;
  try {
    DataSetLocate(D, FKeyField, NewNode->KeyFieldValue(), {});
    if (!VarEqualSafe(FKeyFieldObj->Value(), NewNode->KeyFieldValue())) return;
    D->Edit();
    for (auto& Value : Values) {
      try {
        TField* Target = D->FieldByName(Value->FieldName);
        TField* From = Source->FieldByName(Value->FieldName);
        if (Value->Stream) {
          TOwned<TStream> Blob(D->CreateBlobStream(Target, bmWrite));
          Value->Stream->SetPosition(0);
          Blob->CopyFrom(Value->Stream, 0);
        } else if (Target->DataType() == From->DataType() && Target->DataSize() == From->DataSize()) {
          Target->SetData(Value->Buffer);
        } else {
          // Fields of another kind take the value through its conversion.
          Target->SetValue(Value->Buffer);
        }
      } catch (const std::exception&) {
        // A value that cannot be written is skipped.
      }
    }
    D->Post();
  } catch (const std::exception&) {
    CancelPending(D);
  }
}

void TzvDBTreeView::NodesCopied(TList* SourceNodes, TList* NewNodes, bool CopyFields) {
  auto SourceAt = [&](int I) {
    return I < SourceNodes->Count() ? static_cast<TTreeNode*>(SourceNodes->Items(I)) : nullptr;
  };
  auto NewAt = [&](int I) { return static_cast<TzvDBTreeNode*>(static_cast<TTreeNode*>(NewNodes->Items(I))); };
  TTreeNode* FirstSource = SourceAt(0);
  TzvDBTreeNode* FirstNew = NewNodes->Count() > 0 ? NewAt(0) : nullptr;
  auto* SourceTree = FirstSource ? dynamic_cast<TzvDBTreeView*>(FirstSource->TreeView()) : nullptr;
  TDataSet* D = DataSet();
  if (!D || !FKeyFieldObj || !FParentFieldObj) return;

  TInternalUpdate Update(this);
  if (!DoDBAction(dynamic_cast<TzvDBTreeNode*>(FirstSource), FirstNew, tvaCopy)) return;
  TControlsDisabled Disabled(D);
  bool Smart = FOptions.Contains(trSmartRecordLoad);
  if (Smart && FirstNew && FirstNew->Parent()) static_cast<TzvDBTreeNode*>(FirstNew->Parent())->SetChildLoaded(true);

  std::vector<std::string> FieldNames;
  bool Remembered = false;
  Variant RememberedKey;
  if (CopyFields && FOptions.Contains(trSmartRecordCopy) && FirstSource && SourceTree && SourceTree->DataSet()) {
    if (SourceTree->FKeyFieldObj) {
      RememberedKey = SourceTree->FKeyFieldObj->Value();
      Remembered = true;
    }
    TFields* Fields = SourceTree->DataSet()->Fields();
    for (int I = 0; I < Fields->Count(); ++I) {
      const std::string& Name = Fields->Fields(I)->FieldName();
      if (SameText(Name, FKeyField) || SameText(Name, FParentField)) continue;
      if (D->FindField(Name)) FieldNames.push_back(Name);
    }
  }

  // The copied records go in one batch: all of them or none.
  TTableBatch Batch(D);
  for (int I = 0; I < NewNodes->Count(); ++I) {
    TzvDBTreeNode* Node = NewAt(I);
    auto* Source = dynamic_cast<TzvDBTreeNode*>(SourceAt(I));
    auto* Parent = dynamic_cast<TzvDBTreeNode*>(Node->Parent());
    Variant ParentValue;
    if (Parent)
      ParentValue = Parent->KeyFieldValue();
    else if (FRootValue.IsNull() && !Smart)
      ParentValue = Node->KeyFieldValue();
    else
      ParentValue = FRootValue;
    Node->SetParentFieldValue(ParentValue);
    if (FDisplayFieldList->Count() > 0 && SourceTree == this && Source && FListFieldObj) {
      DataSetLocate(D, FKeyField, Source->KeyFieldValue(), {});
      if (VarEqualSafe(FKeyFieldObj->Value(), Source->KeyFieldValue())) Node->SetText(FListFieldObj->Text());
    }
    try {
      D->Append();
      FParentFieldObj->SetValue(ParentValue);
      if (FListFieldObj && FListFieldObj != FKeyFieldObj && FListFieldObj != FParentFieldObj)
        FListFieldObj->SetValue(Node->Text());
      FKeyFieldObj->SetValue(Node->KeyFieldValue());
      D->Post();
    } catch (...) {
      CancelPending(D);
      throw;
    }
    if (!FieldNames.empty()) CopyFieldValues(SourceTree, Source, Node, FieldNames);
    TakeRecordImages(Node);
    std::string Text;
    GetDisplayText(Text);
    if (Node->Text() != Text) Node->SetText(Text);
    if (OnAddNewItem) {
      TzvDBTreeNode* Added = Node;
      OnAddNewItem(nullptr, Added);
    }
  }
  Batch.Commit();
  if (FirstNew && FirstNew->Parent())
    DataSetLocate(D, FKeyField, static_cast<TzvDBTreeNode*>(FirstNew->Parent())->KeyFieldValue(), {});
  if (SourceTree && SourceTree != this && Remembered && SourceTree->DataSet()) {
    TInternalUpdate Quiet(SourceTree);
    DataSetLocate(SourceTree->DataSet(), SourceTree->FKeyField, RememberedKey, {});
  }
}
