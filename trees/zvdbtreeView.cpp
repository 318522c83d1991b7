// The data-aware tree view: binding to the dataset, loading, following the dataset and the window.

#include <unordered_set>

#include "common/zvlocate.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Colors.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Windows.h"
#include "trees/zvdbtreeInternal.h"
#include "trees/zvtreeStrings.h"

using namespace zv::detail;

namespace {

// Set while a parent change made in another control is posted from UpdateNodeFromField.
bool UpdatingFromField = false;

// Only integer and floating field types can give an image or state index; BindFields leaves an
// image or state field of any other type, such as a string, unbound.
bool IsIndexFieldType(TFieldType Type) {
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc: return true;
    default: return false;
  }
}

// The Variant type a root value takes for a key field of Type.
TVarType RootValueType(TFieldType Type) {
  // For example, an ftWord or ftAutoInc key turns a root typed as "5" into the integer 5, so
  // VarEqualSafe can match it against parent values; a key of any unlisted type keeps the root as
  // a string.
  switch (Type) {
    case ftSmallint: return varSmallint;
    case ftInteger:
    case ftWord:
    case ftAutoInc: return varInteger;
    case ftFloat:
    case ftCurrency: return varDouble;
    default: return varString;
  }
}

// Whether a TVM_SETITEM changes what a load sets: the text, the image, the children button, the state
// image. (Selected images, which a handler may set on every paint, are no load's business.)
bool ItemContentSet(const TVITEM* Item) {
  // A null item counts as no change to what a load sets.
  if (!Item) return false;
  if (Item->mask & (TVIF_TEXT | TVIF_IMAGE | TVIF_CHILDREN)) return true;
  // A state change counts only when the state image bits are in its mask; a change of selection or
  // bold state alone leaves the loaded stamp as it is.
  return (Item->mask & TVIF_STATE) && (Item->stateMask & TVIS_STATEIMAGEMASK);
}

}  // namespace

// ---- the data link ----

void TDataLinkTreeView::NoteFilter() {
  // Keeps the filter text and flag so DataSetChanged can tell a filter change from any other
  // change; with no dataset both go back to empty and false.
  TDataSet* D = DataSet();
  FFilter = D ? D->Filter() : std::string();
  FFiltered = D ? D->Filtered() : false;
}

void TDataLinkTreeView::ActiveChanged() {
  // The filter is noted before the rebind, so the next DataSetChanged compares against the filter
  // the dataset opened or closed with.
  NoteFilter();
  if (FTreeView) FTreeView->RebindAndLoad();
}

void TDataLinkTreeView::DataSetChanged() {
  if (!FTreeView) return;
  TDataSet* D = DataSet();
  // A changed filter changes which records exist, so the fields are rebound and all nodes
  // reloaded; any other change goes through RefreshNodes, which keeps the nodes when the data
  // stamp shows nothing changed.
  if (D && (D->Filter() != FFilter || D->Filtered() != FFiltered)) {
    NoteFilter();
    FTreeView->RebindAndLoad();
  } else {
    FTreeView->RefreshNodes();
  }
}

void TDataLinkTreeView::DataSetScrolled(int) {
  // Each cursor move selects the node of the record it moved to.
  if (FTreeView) FTreeView->SelectCurrentRecord();
}

void TDataLinkTreeView::RecordChanged(TField* Field) {
  if (!FTreeView || !Field || !Field->DataSet()) return;
  TDataSetState State = Field->DataSet()->State();
  // Only edits and inserts are followed: an edit updates the edited record's node, an insert adds
  // the new record's node; changes in any other state are ignored.
  if (State == dsEdit)
    FTreeView->UpdateNodeFromField(Field);
  else if (State == dsInsert)
    FTreeView->InsertedRecordChanged();
}

// ---- construction ----

TzvDBTreeView::TzvDBTreeView(TComponent* AOwner) : TCustomzvTreeView(AOwner), FRootValue(Null()) {
  // The view owns the data link, its node collection and the display field list; the destructor
  // frees each of them.
  FDataLink = New<TDataLinkTreeView>(this);
  FDBTreeNodes = New<TzvDBTreeNodes>(this);
  FDisplayFieldList = New<TList>();
}

TzvDBTreeView::~TzvDBTreeView() {
  FreeAndNil(FDBTreeNodes);
  FreeAndNil(FDisplayFieldList);
  // The back pointer is cleared before the link is freed, so a notification raised while the link
  // goes finds no tree to call.
  if (FDataLink) FDataLink->FTreeView = nullptr;
  FreeAndNil(FDataLink);
}

void TzvDBTreeView::AfterConstruction() {
  TCustomzvTreeView::AfterConstruction();
  // Runs after construction: deleting, confirming deletes, navigating, smart copy and the children
  // check are on by default, and SetOptions derives the base options from them.
  SetOptions({trDBCanDelete, trDBConfirmDelete, trCanDBNavigate, trSmartRecordCopy, trCheckHasChildren});
}

void TzvDBTreeView::BeforeDestruction() {
  TCustomzvTreeView::BeforeDestruction();
  // The label editor gets its own window procedure back before the tree's window can go.
  UnhookEditControl();
  // No notification reaches a tree on its way out; its nodes go without touching their records.
  FDataLink->FTreeView = nullptr;
  // With the back pointer already null, the deactivation this triggers reaches ActiveChanged but
  // not the tree, so nothing reloads.
  FDataLink->SetDataSource(nullptr);
  FreeAndNil(FDBTreeNodes);
}

// ---- properties ----

TDataSource* TzvDBTreeView::DataSource() const { return FDataLink->DataSource(); }

void TzvDBTreeView::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  // Asks to be told when the data source is freed, so the tree does not keep a pointer to it.
  if (Value) Value->FreeNotification(this);
}

TDataSet* TzvDBTreeView::DataSet() const { return FDataLink ? FDataLink->DataSet() : nullptr; }

void TzvDBTreeView::SetKeyField(const std::string& Value) {
  // An unchanged name does nothing; any new field name rebinds every field and, once a window
  // exists, reloads the nodes.
  if (Value == FKeyField) return;
  FKeyField = Value;
  RebindAndLoad();
}

void TzvDBTreeView::SetListField(const std::string& Value) {
  if (Value == FListField) return;
  FListField = Value;
  RebindAndLoad();
}

void TzvDBTreeView::SetParentField(const std::string& Value) {
  if (Value == FParentField) return;
  FParentField = Value;
  RebindAndLoad();
}

void TzvDBTreeView::SetDisplayField(const std::string& Value) {
  if (Value == FDisplayField) return;
  FDisplayField = Value;
  RebindAndLoad();
}

void TzvDBTreeView::SetImageIndexField(const std::string& Value) {
  if (Value == FImageIndexField) return;
  FImageIndexField = Value;
  RebindAndLoad();
}

void TzvDBTreeView::SetStateIndexField(const std::string& Value) {
  if (Value == FStateIndexField) return;
  FStateIndexField = Value;
  RebindAndLoad();
}

void TzvDBTreeView::SetSeparatedSt(const std::string& Value) {
  if (Value == FSeparatedSt) return;
  FSeparatedSt = Value;
  // The separator only joins display fields, so with an empty display list the change is stored
  // without a reload; with fields bound the node texts are rebuilt.
  if (FDisplayFieldList->Count() > 0) RebindAndLoad();
}

// A null root reads as an empty string.
std::string TzvDBTreeView::RootValue() const { return FRootValue.IsNull() ? std::string() : VarToStr(FRootValue); }

void TzvDBTreeView::SetRootValue(const std::string& Value) {
  // The first value is kept as a string; later values take the type of the current root, so with
  // an integer root "12" becomes 12 while "abc" fails the conversion and leaves the root null.
  if (FRootValue.IsNull()) {
    FRootValue = Variant(Value);
  } else {
    try {
      FRootValue = VarAsType(Variant(Value), FRootValue.VarType());
    } catch (...) {
      FRootValue = Null();
    }
  }
  // Only the one-level load starts from the root, so only then are the nodes cleared and read
  // again.
  if (FOptions.Contains(trSmartRecordLoad)) {
    TInternalUpdate Update(this);
    FDBTreeNodes->Clear();
    RebindAndLoad();
  }
}

void TzvDBTreeView::SetOptions(TzvDBTreeViewOptions Value) {
  // An equal option set does nothing at all.
  if (Value == FOptions) return;
  FOptions = Value;
  // Only the two delete options pass to the base view: {trDBCanDelete} gives the base
  // {trCanDelete}, and every other option stays with this class.
  TzvTreeViewOptions Base;
  if (Value.Contains(trDBCanDelete)) Base.Include(trCanDelete);
  if (Value.Contains(trDBConfirmDelete)) Base.Include(trConfirmDelete);
  TCustomzvTreeView::SetOptions(Base);
  // The load mode may have changed, so the nodes are read again.
  LoadNodes();
}

// ---- binding ----

void TzvDBTreeView::ClearBoundFields() {
  // Every bound field pointer is dropped first, because BindFields sets only those whose names are
  // non-empty and a cleared name must stay unbound.
  FImageIndexFieldObj = nullptr;
  FKeyFieldObj = nullptr;
  FListFieldObj = nullptr;
  FParentFieldObj = nullptr;
  FStateIndexFieldObj = nullptr;
  FDisplayFieldList->Clear();
}

void TzvDBTreeView::BindFields() {
  FDisplayFieldList->Clear();
  // An inactive link binds nothing, so loading then finds the key, list and parent fields null and
  // clears the nodes.
  if (!FDataLink->Active()) return;
  TDataSet* D = DataSet();
  if (!FKeyField.empty()) FKeyFieldObj = D->FieldByName(FKeyField);
  if (!FListField.empty()) FListFieldObj = D->FieldByName(FListField);
  if (!FParentField.empty()) FParentFieldObj = D->FieldByName(FParentField);
  if (!FImageIndexField.empty()) {
    TField* F = D->FieldByName(FImageIndexField);
    if (IsIndexFieldType(F->DataType())) FImageIndexFieldObj = F;
  }
  if (!FStateIndexField.empty()) {
    TField* F = D->FieldByName(FStateIndexField);
    if (IsIndexFieldType(F->DataType())) FStateIndexFieldObj = F;
  }
  // Once this list has entries, GetDisplayText joins their texts instead of using the list field.
  if (!FDisplayField.empty()) D->GetFieldList(FDisplayFieldList, FDisplayField);
}

void TzvDBTreeView::RebindAndLoad() {
  ClearBoundFields();
  BindFields();
  // The root is converted to the key's variant type once the key is bound: a root "7" with an
  // ftInteger key becomes the integer 7.
  if (FKeyFieldObj && !FRootValue.IsNull()) {
    try {
      FRootValue = VarAsType(FRootValue, RootValueType(FKeyFieldObj->DataType()));
    } catch (...) {
      // A root value the key cannot hold names no record.
      FRootValue = Null();
    }
  }
  // Without a window the load waits for CreateWnd, which loads the nodes itself.
  if (HandleAllocated()) LoadNodes();
}

// ---- texts ----

void TzvDBTreeView::GetDisplayText(std::string& Text) {
  // With no display fields the list field's text is used, or an empty text when none is bound;
  // otherwise the texts are joined, so fields Name and Code with separator " - " give "Ann - 12".
  // A handler may change the result last.
  if (FDisplayFieldList->Count() == 0) {
    Text = FListFieldObj ? FListFieldObj->Text() : std::string();
  } else {
    Text.clear();
    for (int I = 0; I < FDisplayFieldList->Count(); ++I) {
      if (I > 0) Text += FSeparatedSt;
      Text += static_cast<TField*>(FDisplayFieldList->Items(I))->Text();
    }
  }
  if (OnSetDisplayItemText) OnSetDisplayItemText(this, Text);
}

TzvDBTreeNode* TzvDBTreeView::NodeOfCurrentRecord() {
  // No key field or a null key on the current record gives no node.
  if (!FKeyFieldObj) return nullptr;
  Variant Key = FKeyFieldObj->Value();
  return Key.IsNull() ? nullptr : FDBTreeNodes->FindNodeByKey(Key);
}

TzvDBTreeNode* TzvDBTreeView::NodeOfEditedRecord() {
  // By the key the record had before the edit: the key may have been typed over already.
  if (!FKeyFieldObj) return nullptr;
  Variant Key = FKeyFieldObj->OldValue();
  return Key.IsNull() ? nullptr : FDBTreeNodes->FindNodeByKey(Key);
}

bool TzvDBTreeView::DataSetEmpty() const {
  TDataSet* D = DataSet();
  // Having no dataset counts as empty; Eof and Bof together mean there are no records.
  return !D || (D->Eof() && D->Bof());
}

// ---- loading ----

bool TzvDBTreeView::LoadFullQuestion() {
  // Outside design time the full load always runs. At design time up to 999 records load without
  // asking; above that a No answer loads everything and any other answer loads nothing.
  if (!ComponentState().Contains(csDesigning)) return true;
  if (DataSet()->RecordCount() <= 999) return true;
  return MessageDlg(LoadStr(SzvTreeSmartLoadQuestion), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) == mrNo;
}

bool TzvDBTreeView::DropLoadedLevels() {
  // A reload reads every level afresh: what was read below a node may be stale or incomplete, and a node
  // left expanded would never ask for its children again.
  bool Dropped = false;
  // While the flag is set, DeleteNodeRecord and WritesDeletes return early, so children deleted
  // here never delete their records.
  TFlagScope Keep(FCollapsing, true);
  // Only the top level is walked; deleting a node's children takes every deeper level with them.
  for (TTreeNode* N = Items()->GetFirstNode(); N; N = N->GetNextSibling()) {
    auto* Node = dynamic_cast<TzvDBTreeNode*>(N);
    // A node with nothing read below it and not expanded has nothing to drop.
    if (!Node || (Node->Count() == 0 && !Node->Expanded())) continue;
    const bool Had = Node->HasChildren();
    Node->DeleteChildren();
    // The children button is put back as it was, so the node still offers an expansion that reads
    // its children again.
    Node->SetHasChildren(Had);
    // Collapsed and never expanded: the next expansion asks for the children.
    if (Node->ItemId() && HandleAllocated())
      TreeView_Expand(Handle(), Node->ItemId(), TVE_COLLAPSE | TVE_COLLAPSERESET);
    Dropped = true;
  }
  return Dropped;
}

bool TzvDBTreeView::LoadSmartLevel() {
  TDataSet* D = DataSet();
  bool Dropped = false;
  if (FDBTreeNodes->Count() > 0) {
    Dropped = DropLoadedLevels();
    // Refresh what is loaded: every node from its own record.
    std::vector<TzvDBTreeNode*> Loaded(size_t(FDBTreeNodes->Count()));
    for (int I = 0; I < FDBTreeNodes->Count(); ++I) Loaded[size_t(I)] = FDBTreeNodes->Items(I);
    for (TzvDBTreeNode* Node : Loaded) {
      Node->FChildLoaded = false;
      // A locate is needed only when the cursor is not already on the node's record.
      if (!VarEqualSafe(FKeyFieldObj->Value(), Node->KeyFieldValue()))
        DataSetLocate(D, FKeyField, Node->KeyFieldValue(), {});
      FDBTreeNodes->AddCurrentRecord();
      // Stepping on means the next node's record needs no locate when the records lie in node
      // order.
      D->Next();
    }
  } else {
    // A first load reads the top level starting from the first record.
    D->First();
  }
  // Only the run of records right after the first one with the root as parent is added; a matching
  // record further on, behind another parent value, is left out.
  if (DataSetLocate(D, FParentField, FRootValue, {})) {
    while (!D->Eof() && VarEqualSafe(FParentFieldObj->Value(), FRootValue)) {
      FDBTreeNodes->AddCurrentRecord();
      D->Next();
    }
  }
  return Dropped;
}

void TzvDBTreeView::LoadNodes() {
  // The stamp is cleared first, so a load that throws leaves the nodes counted as not matching the
  // data.
  FLoadedStamp = 0;
  TDataSet* StampedSet = DataSet();
  // Taken before the load: a change made while loading (by a handler, say) leaves the stamp unknown.
  const uint64_t Stamp = StampedSet ? StampedSet->DataStamp() : 0;
  bool Complete = false;
  bool Dropped = false;
  {
    TInternalUpdate Update(this);
    // Without key, list and parent fields no tree can be built, so every node goes.
    if (!FKeyFieldObj || !FListFieldObj || !FParentFieldObj) {
      FDBTreeNodes->Clear();
    } else {
      // Marks are cleared before any record is read and FreeUnmarked runs after the read and
      // Reparent, so the two bracket the whole load.
      FDBTreeNodes->ClearMarks();
      // Puts the saved sort type back when the scope ends, even if the load throws; an error from
      // that is swallowed so it cannot leave the destructor.
      struct TSortKeeper {
        TzvDBTreeView* Tree;
        TSortType Saved;
        ~TSortKeeper() {
          try {
            Tree->SetSortType(Saved);
          } catch (...) {
          }
        }
      } Sort{this, SortType()};
      // Sorting is off while nodes are added and comes back when the keeper goes.
      SetSortType(stNone);
      TDataSet* D = DataSet();
      {
        // The inner block ends the disabled controls and the bookmark holder before Reparent runs.
        TControlsDisabled Disabled(D);
        TBookmarkHolder Back(D);
        if (!FOptions.Contains(trSmartRecordLoad)) {
          if (LoadFullQuestion()) {
            if (!D->Filtered()) FDBTreeNodes->Reserve(D->RecordCount());
            FDBTreeNodes->AddAllRecords(D);
            // Only a full load counts as complete and can set the stamp.
            Complete = true;
          }
        } else {
          Dropped = LoadSmartLevel();
        }
      }
      FDBTreeNodes->Reparent();
      FDBTreeNodes->FreeUnmarked();
    }
    // The current record's node is selected while the update is still in scope.
    SelectCurrentRecord();
  }
  // The current record's node went with its level: its ancestors are read again.
  if (Dropped) SelectCurrentRecord();
  // A one-level load depends on what was expanded, and a handler's text or look on anything: only a
  // full load without handlers makes the same nodes from the same data.
  if (Complete && Stamp != 0 && DataSet() == StampedSet && StampedSet->DataStamp() == Stamp && !OnSetDisplayItemText &&
      !OnRefreshNode)
    FLoadedStamp = Stamp;
}

bool TzvDBTreeView::NodesFollowData() const {
  TDataSet* D = DataSet();
  // True only after a complete full load with no text or refresh handler and an unchanged data
  // stamp; a grid walking the records leaves the stamp equal, so no reload follows.
  return FLoadedStamp != 0 && D && !FOptions.Contains(trSmartRecordLoad) && !OnSetDisplayItemText && !OnRefreshNode &&
         D->DataStamp() == FLoadedStamp;
}

void TzvDBTreeView::RefreshNodes() {
  TDataSet* D = DataSet();
  // Nothing runs during the tree's own update, without a window or dataset, or while a record is
  // being edited or inserted, which RecordChanged follows instead.
  if (FInternalUpdate || !HandleAllocated() || !D || D->State() == dsInsert || D->State() == dsEdit) return;
  // An open label edit is ended with its typed changes discarded before the nodes may be rebuilt.
  if (IsEditing()) TreeView_EndEditLabelNow(Handle(), TRUE);
  // A walk that only moved the cursor (a grid reading every record) leaves the nodes as they are.
  if (!NodesFollowData()) {
    // Fields are rebound before the reload, since the change may have replaced them.
    BindFields();
    LoadNodes();
  }
  SelectCurrentRecord();
}

// ---- following the dataset ----

void TzvDBTreeView::SelectCurrentRecord() {
  // Only with trCanDBNavigate and a bound key does the cursor choose the selection.
  if (FOptions.Contains(trCanDBNavigate) && FKeyFieldObj) SelectNodeOfKey(FKeyFieldObj->Value());
}

void TzvDBTreeView::SelectNodeOfKey(const Variant& Key) {
  // A null key selects nothing.
  if (Key.IsNull()) return;
  if (TzvDBTreeNode* Node = FDBTreeNodes->FindNodeByKey(Key)) {
    Node->MakeVisible();
    SetSelected(Node);
    return;
  }
  // In the one-level mode a key without a node may still be unread: its ancestors are read, though
  // not during the tree's own update.
  if (FOptions.Contains(trSmartRecordLoad) && !FInternalUpdate) LoadAncestorsOf(Key);
}

void TzvDBTreeView::LoadAncestorsOf(const Variant& Key) {
  TDataSet* D = DataSet();
  if (!D || !FKeyFieldObj || !FParentFieldObj) return;
  TInternalUpdate Update(this);
  // The walk starts from the key's own record; when that cannot be located nothing is read.
  if (!VarEqualSafe(FKeyFieldObj->Value(), Key) && !DataSetLocate(D, FKeyField, Key, {})) return;
  TBookmarkHolder Back(D);
  TControlsDisabled Disabled(D);
  // Walk up, nearest ancestor first, until a loaded node, the top or a repeated key.
  std::vector<Variant> Ancestors;
  // The set starts with the key itself, so a parent chain that loops back to any key already met
  // ends the walk.
  std::unordered_set<std::string> Met{KeyText(Key)};
  TzvDBTreeNode* Found = nullptr;
  for (;;) {
    // Each step moves the cursor to the parent record; a parent that cannot be located ends the
    // walk at the top.
    if (!DataSetLocate(D, FKeyField, FParentFieldObj->Value(), {})) break;
    Variant Current = FKeyFieldObj->Value();
    // A record that is its own parent counts as a top record and ends the walk.
    if (VarEqualSafe(FParentFieldObj->Value(), Current)) break;
    if (!Met.insert(KeyText(Current)).second) break;
    Ancestors.push_back(Current);
    // The nearest ancestor that already has a node ends the walk.
    if ((Found = FDBTreeNodes->FindNodeByKey(Current))) break;
  }
  if (!Found) {
    // With no loaded ancestor, the record the cursor stands on after the walk is added as a top
    // node and marked as having its children read.
    if (TzvDBTreeNode* Top = FDBTreeNodes->AddCurrentRecord()) Top->SetChildLoaded(true);
  }
  // Then each ancestor is marked, from the top down, as having its children read.
  for (auto It = Ancestors.rbegin(); It != Ancestors.rend(); ++It) {
    if (!DataSetLocate(D, FKeyField, *It, {})) continue;
    if (TzvDBTreeNode* Node = FDBTreeNodes->FindNodeByKey(*It)) Node->SetChildLoaded(true);
  }
  // The selection is tried again now that the ancestors are read.
  SelectNodeOfKey(Key);
}

// ---- the selection moves the dataset ----

void TzvDBTreeView::Change(TTreeNode* Node) {
  // A null node changes nothing.
  if (!Node) return;
  // The dataset moves only for a selection made outside the tree's own updates, and the move
  // itself runs inside one.
  if (!FInternalUpdate) {
    TInternalUpdate Update(this);
    SelectionMovesDataSet(Node);
  }
  TCustomzvTreeView::Change(Node);
  // The frame follows the new selection when the tree is unfocused.
  DrawFocusFrame();
}

void TzvDBTreeView::SelectionMovesDataSet(TTreeNode* Node) {
  auto* DBNode = dynamic_cast<TzvDBTreeNode*>(Node);
  TDataSet* D = DataSet();
  if (!DBNode || !FKeyFieldObj || !D) return;
  const Variant& Key = DBNode->KeyFieldValue();
  // Nothing moves for a null or empty key, or when the cursor is already on that record.
  if (Key.IsNull() || Key.IsEmpty() || VarEqualSafe(Key, FKeyFieldObj->Value())) return;
  // The cursor stays put during an insert or on an empty dataset.
  if (D->State() == dsInsert || DataSetEmpty()) return;
  // An edit in progress is posted against its own node: that node is selected for the moment.
  struct TReselect {
    TzvDBTreeView* Tree;
    TTreeNode* Node = nullptr;
    // Gives the user's node back its selection and turns redraw on again when the scope ends, even
    // if the locate threw; a failed reselect is swallowed.
    ~TReselect() {
      if (!Node) return;
      try {
        Tree->SetSelected(Node);
      } catch (...) {
      }
      SendMessage(Tree->Handle(), WM_SETREDRAW, TRUE, 0);
    }
  } Reselect{this};
  if (D->State() == dsEdit) {
    TzvDBTreeNode* Edited = NodeOfEditedRecord();
    if (Edited && Edited != Node) {
      // Redraw is off while the edited node is briefly selected; the destructor turns it on again
      // only when Node is set, which is only after it was turned off here.
      SendMessage(Handle(), WM_SETREDRAW, FALSE, 0);
      Reselect.Node = Node;
      SetSelected(Edited);
    }
  }
  try {
    DataSetLocate(D, FKeyField, Key, {});
  } catch (const std::exception&) {
    // A failed post or locate leaves the dataset where it was.
  }
}

// ---- edits made elsewhere ----

void TzvDBTreeView::UpdateNodeFromField(TField* Field) {
  // The flag stops the post made below from coming back in through RecordChanged.
  if (!FKeyFieldObj || UpdatingFromField) return;
  // The node of the edited record, whichever node is selected.
  TzvDBTreeNode* Node = NodeOfEditedRecord();
  if (!Node) return;
  // A list field change only renames the node.
  if (Field == FListFieldObj) {
    std::string Text = Field->Text();
    // The record already holds the text: nothing goes back to it.
    TInternalUpdate Update(this);
    if (Node->Text() != Text) Node->SetText(Text);
  } else if (Field == FImageIndexFieldObj || Field == FStateIndexFieldObj) {
    // A null index field gives -1, so the node shows no image.
    int Index = Field->IsNull() ? -1 : Field->AsInteger();
    if (Field == FImageIndexFieldObj)
      Node->SetImageIndex(Index);
    else
      Node->SetStateIndex(Index);
    // The node's rectangle is repainted so the new image shows.
    if (HandleAllocated()) {
      TRect R = Node->DisplayRect(false);
      InvalidateRect(Handle(), &R, TRUE);
    }
  } else if (Field == FParentFieldObj) {
    Variant NewParent = Field->Value();
    Variant OldParent = Node->ParentFieldValue();
    // Nothing is moved when either parent value is null or they are equal.
    if (NewParent.IsNull() || OldParent.IsNull() || VarEqualSafe(NewParent, OldParent)) return;
    TDataSet* D = Field->DataSet();
    bool Posted = false;
    try {
      // In the one-level mode the record is posted before the node moves; in the full mode the
      // node moves while the edit stays open.
      if (FOptions.Contains(trSmartRecordLoad)) {
        TFlagScope Guard(UpdatingFromField, true);
        TInternalUpdate Update(this);
        D->Post();
        Posted = true;
      }
      FDBTreeNodes->ChangeParent(Node, NewParent);
    } catch (...) {
      // The change cannot be applied: the field gets its old value back, without a message.
      TFlagScope Guard(UpdatingFromField, true);
      TInternalUpdate Update(this);
      try {
        // The record is put back into edit first when the failed step left it out of edit or
        // insert.
        if (D->State() != dsEdit && D->State() != dsInsert) D->Edit();
        Field->SetValue(OldParent);
        // The old value is posted again only when the new one had already been posted.
        if (Posted) D->Post();
      } catch (...) {
        CancelPending(D);
      }
    }
  }
}

void TzvDBTreeView::InsertedRecordChanged() {
  // An inserted record is not followed until its key has a value.
  if (!FKeyFieldObj || FKeyFieldObj->IsNull()) return;
  // Outside the tree's own update the new record gets its node here; inside one, the tree made the
  // record and the node itself.
  if (!FInternalUpdate) FDBTreeNodes->AddCurrentRecord();
  if (TzvDBTreeNode* Node = NodeOfCurrentRecord()) {
    SetSelected(Node);
    Node->MakeVisible();
    // The handler hears of the node only when its parent value is set.
    if (!Node->ParentFieldValue().IsNull() && OnAddNewItem) {
      TzvDBTreeNode* Added = Node;
      OnAddNewItem(nullptr, Added);
    }
  }
}

// ---- hooks ----

void TzvDBTreeView::DoCustomDraw(TTreeNode* TreeNode, TFont* AFont, TColor& AColor, TColor& ABkColor) {
  // A user handler takes over the drawing of every node.
  if (OnCustomDraw) {
    TCustomzvTreeView::DoCustomDraw(TreeNode, AFont, AColor, ABkColor);
    return;
  }
  auto* Node = dynamic_cast<TzvDBTreeNode*>(TreeNode);
  // Otherwise a node with its own look gives its font and colors.
  if (Node && Node->HasOwnColors()) {
    AFont->SetStyle(Node->FontStyle());
    AFont->SetName(Node->FontName());
    AColor = Node->Color();
    ABkColor = Node->BkColor();
  }
}

// Custom drawing is needed when a handler exists or any node has a look of its own.
bool TzvDBTreeView::IsCustomDraw() { return bool(OnCustomDraw) || FDBTreeNodes->CustomDrawCount() > 0; }

void TzvDBTreeView::ChildLeft(TTreeNode* Parent) {
  // One level at a time, a node whose children were never read may have more in the dataset.
  auto* Node = dynamic_cast<TzvDBTreeNode*>(Parent);
  // In the one-level mode the base handling is skipped for a node whose children were never read.
  if (Node && FOptions.Contains(trSmartRecordLoad) && !Node->ChildLoaded()) return;
  TCustomzvTreeView::ChildLeft(Parent);
}

void TzvDBTreeView::GetNodeText(TTreeNode* Node, std::string& Text) {
  auto* DBNode = dynamic_cast<TzvDBTreeNode*>(Node);
  // With display fields the node's list text is the label; otherwise its shown text; a null node
  // leaves Text untouched.
  if (FDisplayFieldList->Count() > 0 && DBNode)
    Text = DBNode->ListText();
  else if (Node)
    Text = Node->Text();
}

void TzvDBTreeView::GetNodeAndChildren(TTreeNode* Node, TList* List) {
  // Copying in the one-level mode reads the node's children first, so the subtree is read before
  // the base collects it.
  if (FOptions.Contains(trSmartRecordLoad) && Copying()) {
    if (auto* DBNode = dynamic_cast<TzvDBTreeNode*>(Node)) DBNode->LoadChildren(true);
  }
  TCustomzvTreeView::GetNodeAndChildren(Node, List);
}

TTreeNode* TzvDBTreeView::CreateNode() {
  // A node cannot exist without bound key and parent fields.
  if (!FKeyFieldObj || !FParentFieldObj)
    throw EInvalidOperation("Cannot add a node to " + Name() + ": its key and parent fields are not bound");
  // A node made for a record read takes its key and images from what was read; the dataset may have
  // gone on since.
  const TzvDBTreeNodes::TRecordValues* Record = FInternalUpdate ? FDBTreeNodes->FMaking : nullptr;
  Variant Key;
  if (Record)
    Key = Record->Key;
  else if (FInternalUpdate)
    Key = FKeyFieldObj->Value();
  else
    GetNewKeyValue(Key);
  auto* Node = New<TzvDBTreeNode>(FDBTreeNodes, Key);
  // The flag marks a node the user added; ItemInserted writes its record and clears the flag.
  if (!FInternalUpdate) Node->Inserting = true;
  // A loaded node takes its record's images before its item exists: the control then asks no more.
  if (FInternalUpdate && FImageIndexFieldObj)
    Node->SetImageIndex(Record                         ? Record->ImageIndex
                        : FImageIndexFieldObj->IsNull() ? -1
                                                        : FImageIndexFieldObj->AsInteger());
  // The tree's own selected image, when set, applies to every new node.
  if (SelectedIndex() != -1) Node->SetSelectedIndex(SelectedIndex());
  return Node;
}

// ---- the window ----

void TzvDBTreeView::CreateWnd() {
  {
    // The base window is built inside an internal update, so items it inserts reach no
    // ItemInserted, which runs only outside the tree's own updates.
    TInternalUpdate Update(this);
    TCustomzvTreeView::CreateWnd();
  }
  // Once the window exists the nodes are read from the data.
  LoadNodes();
}

void TzvDBTreeView::DestroyWnd() {
  // The nodes go with the window, so the stamp no longer describes them.
  FLoadedStamp = 0;
  // The node collection may already be freed by BeforeDestruction.
  if (FDBTreeNodes) {
    TInternalUpdate Update(this);
    FDBTreeNodes->Clear();
  }
  TCustomzvTreeView::DestroyWnd();
}

void TzvDBTreeView::DrawFocusFrame() {
  // The frame shows the selection only while the tree is unfocused, not editing, not updating and
  // not deleting a subtree.
  if (!HandleAllocated() || Focused() || IsEditing() || FInternalUpdate || FSubtreeDeleting) return;
  TTreeNode* Node = Selected();
  if (!Node) return;
  // Only the label's rectangle is framed.
  TRect R = Node->DisplayRect(true);
  HDC DC = GetDC(Handle());
  // A brush in the font color is made and deleted for each draw, and the device context is
  // released.
  HBRUSH Brush = CreateSolidBrush(ColorToRGB(Font()->Color()));
  FrameRect(DC, &R, Brush);
  DeleteObject(Brush);
  ReleaseDC(Handle(), DC);
}

void TzvDBTreeView::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case TVM_INSERTITEM:
      // Nodes added, taken away, renamed or given other images outside a load may differ from their
      // records: the next notice reloads.
      FLoadedStamp = 0;
      TCustomzvTreeView::WndProc(Message);
      // Items inserted by the tree's own updates, or not inserted at all, write no records.
      if (!FInternalUpdate && Message.Result)
        ItemInserted(reinterpret_cast<HTREEITEM>(Message.Result),
                     reinterpret_cast<const TVINSERTSTRUCT*>(Message.LParam));
      return;
    case TVM_SETITEM:
      // Only content a load sets resets the stamp; ItemTextSet may then write a rename.
      if (ItemContentSet(reinterpret_cast<const TVITEM*>(Message.LParam))) FLoadedStamp = 0;
      TCustomzvTreeView::WndProc(Message);
      ItemTextSet(reinterpret_cast<const TVITEM*>(Message.LParam));
      return;
    case TVM_DELETEITEM:
      FLoadedStamp = 0;
      TCustomzvTreeView::WndProc(Message);
      return;
    case TVM_EXPAND:
      TCustomzvTreeView::WndProc(Message);
      // The control may move the selection to the collapsed node without a word.
      if ((Message.WParam & 0x000F) == TVE_COLLAPSE) Change(Selected());
      return;
    case WM_PAINT:
      TCustomzvTreeView::WndProc(Message);
      // The frame is drawn after painting, which would cover it.
      DrawFocusFrame();
      return;
    default: TCustomzvTreeView::WndProc(Message);
  }
}

void TzvDBTreeView::CNNotify(TMessage& Message) {
  auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
  // A message without a header gets code 0 and goes to the base handling.
  UINT Code = Header ? Header->code : 0;
  bool Smart = FOptions.Contains(trSmartRecordLoad);
  // In the one-level mode CanExpand decides alone: result 0 lets the control expand and marks the
  // children read, 1 stops the expansion, and the base handling never sees it.
  if (Code == TVN_ITEMEXPANDING && Smart) {
    auto* Info = reinterpret_cast<NMTREEVIEW*>(Message.LParam);
    if ((Info->action & 0x000F) == TVE_EXPAND) {
      TTreeNode* Node = Items()->GetNode(Info->itemNew.hItem);
      if (Node && CanExpand(Node)) {
        if (auto* DBNode = dynamic_cast<TzvDBTreeNode*>(Node)) DBNode->SetChildLoaded(true);
        Message.Result = 0;
      } else {
        Message.Result = 1;
      }
      return;
    }
  }
  TCustomzvTreeView::CNNotify(Message);
  switch (Code) {
    case TVN_ITEMEXPANDED:
      if (Smart) {
        auto* Info = reinterpret_cast<NMTREEVIEW*>(Message.LParam);
        if ((Info->action & 0x000F) == TVE_COLLAPSE) {
          if (auto* Node = dynamic_cast<TzvDBTreeNode*>(Items()->GetNode(Info->itemNew.hItem))) {
            TFlagScope Keep(FCollapsing, true);
            // A collapse in the one-level mode drops the node's children, with FCollapsing keeping
            // their records from being deleted.
            Node->SetChildLoaded(false);
          }
        }
      }
      break;
    case TVN_BEGINLABELEDIT:
      // The editor is followed only when the base handling did not refuse the edit.
      if (Message.Result == 0) {
        auto* Info = reinterpret_cast<TVDISPINFO*>(Message.LParam);
        BeginLabelEdit(Items()->GetNode(Info->item.hItem));
      }
      break;
    case TVN_ENDLABELEDIT:
      // The editor gets its window procedure back before the label is written.
      UnhookEditControl();
      EndLabelEdit(reinterpret_cast<TVDISPINFO*>(Message.LParam));
      break;
    default: break;
  }
}

// ---- published properties ----

void TzvDBTreeView::Publish(TPropertyList& L) {
  using T = TzvDBTreeView;
  // Each property pairs a name with its getter and setter; events are published without setters.
  L.Property("DataSource", &T::DataSource, &T::SetDataSource);
  L.Property("DisplayField", &T::DisplayField, &T::SetDisplayField);
  L.Property("ImageIndexField", &T::ImageIndexField, &T::SetImageIndexField);
  L.Property("KeyField", &T::KeyField, &T::SetKeyField);
  L.Property("ListField", &T::ListField, &T::SetListField);
  L.Property("ParentField", &T::ParentField, &T::SetParentField);
  L.Property("RootValue", &T::RootValue, &T::SetRootValue);
  L.Property("SeparatedSt", &T::SeparatedSt, &T::SetSeparatedSt);
  L.Property("StateIndexField", &T::StateIndexField, &T::SetStateIndexField);
  L.Property("RaiseOnError", &T::RaiseOnError, &T::SetRaiseOnError);
  L.Property("Options", &T::Options, &T::SetOptions);
  L.Property("OnAddNewItem", &T::OnAddNewItem);
  L.Property("OnCreateNewKeyValue", &T::OnCreateNewKeyValue);
  L.Property("OnSetDisplayItemText", &T::OnSetDisplayItemText);
  L.Property("OnInsertNodeError", &T::OnInsertNodeError);
  L.Property("OnDBAction", &T::OnDBAction);
  L.Property("OnRefreshNode", &T::OnRefreshNode);
  PublishTreeViewProperties(L, false);
}
