#pragma once
// The data-aware tree view: one node per record of a self-referencing dataset, identified by its key
// field, hung under the node whose key its parent field names, labelled by its list field (or several
// display fields). The tree loads the records all at once or one level at a time as nodes are expanded,
// follows the dataset's current record, moves the dataset to the selected node, takes in edits made
// elsewhere, and writes its own changes (new nodes, renames, moves, dropped copies, deletions) into the
// dataset, asking OnDBAction before each write.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/base/LargePages.h"
#include "platform/base/Lists.h"
#include "platform/base/Streams.h"
#include "platform/base/Variants.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSource.h"
#include "trees/zvtree.h"

class TzvDBTreeView;
class TzvDBTreeNodes;
struct TInternalUpdate;
class TSubtreeDeleting;

enum TzvDBTreeViewOption : uint8_t {
  trDBCanDelete,
  trDBConfirmDelete,
  trCanDBNavigate,
  trSmartRecordLoad,
  trSmartRecordCopy,
  trCheckHasChildren
};
ZV_ENUM_NAMES(TzvDBTreeViewOption, "trDBCanDelete", "trDBConfirmDelete", "trCanDBNavigate", "trSmartRecordLoad",
              "trSmartRecordCopy", "trCheckHasChildren")
using TzvDBTreeViewOptions = zv::TEnumSet<TzvDBTreeViewOption>;

// The dataset writes OnDBAction may take over.
enum TzvDBTreeViewAction : uint8_t { tvaInsert, tvaDelete, tvaRename, tvaMove, tvaCopy };
ZV_ENUM_NAMES(TzvDBTreeViewAction, "tvaInsert", "tvaDelete", "tvaRename", "tvaMove", "tvaCopy")

class TzvDBTreeNode;

using TAddNewDBTreeNodeEvent = std::function<void(TObject* Sender, TzvDBTreeNode*& DBTreeNode)>;
using TCreateNewKeyValue = std::function<void(TObject* Sender, Variant& NewKeyValue)>;
using TSetDisplayItemText = std::function<void(TObject* Sender, std::string& DisplayText)>;
using TzvDBTreeViewActionEvent = std::function<void(TObject* Sender, TzvDBTreeNode* DBNode1, TzvDBTreeNode* DBNode2,
                                                    TzvDBTreeViewAction Action, bool& Automatic)>;
using TDBTreeRefreshNodeEvent = std::function<void(TObject* Sender, TzvDBTreeNode* DBTreeNode)>;

// ---- nodes ----

namespace zv::detail {

// A Variant kept small: keys of a large tree are nearly always integers, and every node holds two.
// An integer of 32 bits is kept in place with its type; any other value (a wider integer too) sits in a
// table of values shared by all keys, and the key keeps its slot there. Five bytes, no alignment: two
// keys, the look and the node's flags pack into 16 bytes.
class TzvKeyValue {
 public:
  TzvKeyValue() = default;
  explicit TzvKeyValue(const Variant& Value) { Assign(Value); }
  ~TzvKeyValue() { Release(); }
  TzvKeyValue(const TzvKeyValue&) = delete;
  TzvKeyValue& operator=(const TzvKeyValue&) = delete;
  TzvKeyValue& operator=(const Variant& Value) {
    Assign(Value);
    return *this;
  }

  Variant Get() const;
  bool IsNull() const noexcept { return FKind == kNull; }
  // Held in place as an integer (Int() is its value).
  bool IsInteger() const noexcept { return FKind >= kSmallint && FKind <= kInt64; }
  int64_t Int() const noexcept { return int32_t(Bits()); }
  static bool IsIntegerType(TVarType Type) noexcept {
    return Type == varSmallint || Type == varInteger || Type == varByte || Type == varInt64;
  }

 private:
  enum : uint8_t { kNull, kSmallint, kInteger, kByte, kInt64, kOther };
  void Assign(const Variant& Value);
  void Release() noexcept;
  uint32_t Bits() const noexcept {
    uint32_t Value;
    std::memcpy(&Value, FBits, sizeof Value);
    return Value;
  }
  void SetBits(uint32_t Value) noexcept { std::memcpy(FBits, &Value, sizeof Value); }
  uint8_t FKind = kNull;
  uint8_t FBits[4] = {};  // the integer, or the slot of another value
};
static_assert(sizeof(TzvKeyValue) == 5 && alignof(TzvKeyValue) == 1);

}  // namespace zv::detail

// The look a node starts with: the tree font's colour, style and name when it was made. Nodes made
// under the same font share one.
struct TzvDBTreeNodeLook {
  TColor BkColor;
  TColor Color;
  TFontStyles FontStyle;
  std::string FontName;
};

class TzvDBTreeNode : public TzvTreeNode {
  ZV_CLASS(TzvDBTreeNode, TzvTreeNode)
  // Makes the node in the tree's Items and files it in the index under Key.
  TzvDBTreeNode(TzvDBTreeNodes* ANodes, const Variant& Key);
  // Deletes the records of the node and its subtree first, all of them or none; a refusal raises with
  // the node, its subtree and the records as they were.
  void Delete() override;
  void BeforeDestruction() override;
  // A large tree makes a node per record: nodes come from slabs of their own (large pages where the
  // system gives them) rather than one heap block each.
  static void* operator new(std::size_t Size);
  static void operator delete(void* Node, std::size_t Size) noexcept;

  // Text of the list field at the last refresh (shown when display fields make the node text). The
  // index keeps it only where it differs from the node's text.
  std::string ListText() const;
  void SetListText(const std::string& Value);
  // Own colours and font, used when drawing while HasOwnColors is set.
  bool HasOwnColors() const noexcept { return FHasOwnColors; }
  void SetHasOwnColors(bool Value);
  TColor BkColor() const noexcept { return Look().BkColor; }
  void SetBkColor(TColor Value);
  TColor Color() const noexcept { return Look().Color; }
  void SetColor(TColor Value);
  TFontStyles FontStyle() const noexcept { return Look().FontStyle; }
  void SetFontStyle(TFontStyles Value);
  const std::string& FontName() const noexcept { return Look().FontName; }
  void SetFontName(const std::string& Value);

  // The tree's index; nullptr once the tree has let it go.
  TzvDBTreeNodes* Nodes() const noexcept;
  Variant KeyFieldValue() const { return FKeyFieldValue.Get(); }
  // A different key re-files the node in the index.
  void SetKeyFieldValue(const Variant& Key);
  Variant ParentFieldValue() const { return FParentFieldValue.Get(); }
  void SetParentFieldValue(const Variant& Value) { FParentFieldValue = Value; }
  // Whether the children have been read from the dataset (one level at a time). False deletes the
  // child nodes but keeps the expand button.
  bool ChildLoaded() const noexcept { return FChildLoaded; }
  void SetChildLoaded(bool Value);
  // Reads the children (and with Recursive their subtrees) from the dataset.
  void LoadChildren(bool Recursive);

 private:
  friend class TzvDBTreeNodes;
  friend class TzvDBTreeView;
  TzvDBTreeView* Tree() const;
  const TzvDBTreeNodeLook& Look() const noexcept;
  TzvDBTreeNodeLook& OwnLook();

  // A large tree holds one node per record: these fields follow the platform node's 128 bytes
  // in 15 bytes, the flags in one byte.
  uint32_t FLook;  // the look's place in the index's list of looks
  zv::detail::TzvKeyValue FKeyFieldValue;
  zv::detail::TzvKeyValue FParentFieldValue;

 public:
  // The node was made by the program or the user and its record is still to be written.
  bool Inserting : 1 = false;
  // Made or refreshed from its record during the current load; the load prunes the others.
  bool Refreshed : 1 = false;

 private:
  bool FChildLoaded : 1 = false;
  bool FHasOwnColors : 1 = false;
  bool FIndexed : 1 = false;  // in the index's list
  bool FMark : 1 = false;     // scratch mark of the index's passes
  bool FOwnLook : 1 = false;  // the look is this node's alone
};

// The index of all nodes of a tree, ascending by key; lookups by binary search.
class TzvDBTreeNodes : public TObject {
  ZV_CLASS(TzvDBTreeNodes, TObject)
  explicit TzvDBTreeNodes(TzvDBTreeView* ATreeView);
  ~TzvDBTreeNodes() override;

  TzvDBTreeView* TreeView() const noexcept { return FTreeView; }
  int Count() const noexcept { return int(FList.size()); }
  // nullptr outside 0..Count-1.
  TzvDBTreeNode* Items(int Index) const;
  // True when Index is the node with Key; otherwise Index is where Key belongs (-1: before all).
  bool FindIndex(const Variant& Key, int& Index) const;
  TzvDBTreeNode* FindNodeByKey(const Variant& Key) const;
  // The greatest key; Null when empty.
  void GetLastKey(Variant& Key) const;
  void NodeKey(TzvDBTreeNode* Node, Variant& Key) const;
  void NodeParentKey(TzvDBTreeNode* Node, Variant& Key) const;
  // Makes or refreshes the node of the dataset's current record; nullptr when its key is Null.
  TzvDBTreeNode* AddCurrentRecord();
  // AddCurrentRecord for every record of D from the first.
  void AddAllRecords(TDataSet* D);
  void ClearMarks();
  // Frees the nodes the last load did not meet (their records stay).
  void FreeUnmarked();
  // Hangs every refreshed node under the node of its parent key.
  void Reparent();
  // Moves Node after its parent key changed to NewParentKey.
  void ChangeParent(TzvDBTreeNode* Node, const Variant& NewParentKey);
  void Clear();
  void DeleteNode(TzvDBTreeNode* Node);

  int CustomDrawCount() const noexcept { return FCustomDrawCount; }
  bool Destroying() const noexcept { return FDestroying; }

 private:
  friend class TzvDBTreeNode;
  friend class TzvDBTreeView;
  void Insert(TzvDBTreeNode* Node);
  void Remove(TzvDBTreeNode* Node);
  // Room for Count nodes, so that a full load does not grow the list by doubling.
  void Reserve(int Count) { FList.reserve(size_t(std::max(Count, 0))); }
  // Takes the nodes out of the list in one pass.
  void RemoveNodes(const std::unordered_set<TzvDBTreeNode*>& Going);
  void RemoveSubtree(TzvDBTreeNode* Root);
  void RemoveFew(const std::vector<TzvDBTreeNode*>& Going);
  bool MarkParentsInPlace();
  // What a node takes from its record.
  struct TRecordValues {
    Variant Key;
    Variant ParentKey;
    std::string Text;
    std::string ListText;
    int ImageIndex = -1;  // read when the tree has an image index field
    int StateIndex = -1;  // read when the tree has a state index field
    // The parent's node, once a load reading ahead has found it (it stays until the load ends).
    TzvDBTreeNode* ParentNode = nullptr;
  };
  // Reads the dataset's current record; false when its key is Null.
  bool ReadCurrentRecord(TRecordValues& Values);
  // Makes or refreshes the node of a record read; the dataset stands on that record when the tree
  // loads one level at a time.
  TzvDBTreeNode* AddRecord(TRecordValues& Values);
  void Prefetch(const Variant& Key) const;
  int PositionOf(TzvDBTreeNode* Node) const;
  bool FindIntIndex(int64_t Key, int& Index) const;
  // Places in FLooks.
  uint32_t CurrentLook();
  uint32_t NewLook(const TzvDBTreeNodeLook& From);

  TzvDBTreeView* FTreeView;
  // The nodes by key, each with its key when that is an integer, so that searching reads no node
  // while every key is one (FOtherKeys counts the keys of other kinds).
  struct TEntry {
    int64_t Int;
    TzvDBTreeNode* Node;
  };
  std::vector<TEntry, zv::TLargePageAllocator<TEntry>> FList;
  int FOtherKeys = 0;
  int FCustomDrawCount = 0;
  bool FDestroying = false;
  // Every node in the index was made by the current full load, under the node its parent key named
  // then (which was marked as having children at once) or at the top level (the keys in FMadeAtTop).
  bool FMadeInPlace = false;
  std::vector<Variant> FMadeAtTop;
  void ForgetMadeInPlace() noexcept {
    FMadeInPlace = false;
    FMadeAtTop.clear();
  }
  // The looks nodes were made with or gave themselves; they live as long as the index.
  std::vector<std::unique_ptr<TzvDBTreeNodeLook>> FLooks;
  TzvDBTreeNodeLook* FSharedLook = nullptr;  // the look new nodes take
  uint32_t FSharedLookIndex = 0;
  // The record whose node is being made: the node takes its key and images from it.
  const TRecordValues* FMaking = nullptr;
  // List texts that differ from their node's text (display fields make the node text).
  std::unordered_map<const TzvDBTreeNode*, std::string> FListTexts;
};

// One value of one field read from a source record while copying records.
class TInsertFieldStruct : public TObject {
  ZV_CLASS(TInsertFieldStruct, TObject)
  explicit TInsertFieldStruct(const std::string& AFieldName) : FieldName(AFieldName) {}
  ~TInsertFieldStruct() override;
  Variant Buffer;                   // the raw value of a plain field
  TMemoryStream* Stream = nullptr;  // the value of a blob field
  std::string FieldName;
};

// ---- the data link ----

class TDataLinkTreeView : public TDataLink {
  ZV_CLASS(TDataLinkTreeView, TDataLink)
  explicit TDataLinkTreeView(TzvDBTreeView* ATreeView) : FTreeView(ATreeView) {}

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
  void RecordChanged(TField* Field) override;

 private:
  friend class TzvDBTreeView;
  void NoteFilter();
  TzvDBTreeView* FTreeView;
  std::string FFilter;
  bool FFiltered = false;
};

// ---- the tree ----

class TzvDBTreeView : public TCustomzvTreeView {
  ZV_CLASS(TzvDBTreeView, TCustomzvTreeView)
  explicit TzvDBTreeView(TComponent* AOwner);
  ~TzvDBTreeView() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  static void Publish(TPropertyList& L);

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  TDataSet* DataSet() const;
  const std::string& KeyField() const noexcept { return FKeyField; }
  void SetKeyField(const std::string& Value);
  const std::string& ListField() const noexcept { return FListField; }
  void SetListField(const std::string& Value);
  const std::string& ParentField() const noexcept { return FParentField; }
  void SetParentField(const std::string& Value);
  // Several field names separated by ';' whose texts, joined by SeparatedSt, make the node text.
  const std::string& DisplayField() const noexcept { return FDisplayField; }
  void SetDisplayField(const std::string& Value);
  const std::string& ImageIndexField() const noexcept { return FImageIndexField; }
  void SetImageIndexField(const std::string& Value);
  const std::string& StateIndexField() const noexcept { return FStateIndexField; }
  void SetStateIndexField(const std::string& Value);
  const std::string& SeparatedSt() const noexcept { return FSeparatedSt; }
  void SetSeparatedSt(const std::string& Value);
  // The parent value of top-level records, as text: "" while Null.
  std::string RootValue() const;
  void SetRootValue(const std::string& Value);
  const Variant& RootValueVariant() const noexcept { return FRootValue; }
  bool RaiseOnError() const noexcept { return FRaiseOnError; }
  void SetRaiseOnError(bool Value) noexcept { FRaiseOnError = Value; }
  TzvDBTreeViewOptions Options() const noexcept { return FOptions; }
  void SetOptions(TzvDBTreeViewOptions Value);

  TzvDBTreeNodes* DBTreeNodes() const noexcept { return FDBTreeNodes; }
  bool InternalUpdate() const noexcept { return FInternalUpdate; }
  bool Collapsing() const noexcept { return FCollapsing; }
  // The bound fields; nullptr while unbound.
  TField* KeyDBField() const noexcept { return FKeyFieldObj; }
  TField* ParentDBField() const noexcept { return FParentFieldObj; }
  TField* ListDBField() const noexcept { return FListFieldObj; }
  TField* ImageIndexDBField() const noexcept { return FImageIndexFieldObj; }
  TField* StateIndexDBField() const noexcept { return FStateIndexFieldObj; }
  TList* DisplayFields() const noexcept { return FDisplayFieldList; }

  // The node text of the current record.
  void GetDisplayText(std::string& Text);
  TzvDBTreeNode* NodeOfCurrentRecord();
  // The node of the record being edited, by its key as it was before the edit.
  TzvDBTreeNode* NodeOfEditedRecord();
  // Selects the node of Key, loading the chain of its ancestors first when loading one level at a time.
  void SelectNodeOfKey(const Variant& Key);
  void SelectCurrentRecord();
  void LoadNodes();
  void RebindAndLoad();
  void BindFields();
  void RefreshNodes();

  // The dataset writes.
  virtual bool DoDBAction(TzvDBTreeNode* DBNode1, TzvDBTreeNode* DBNode2, TzvDBTreeViewAction Action);
  void GetNewKeyValue(Variant& Key);
  void InsertNodeRecord(TzvDBTreeNode* Node, TzvDBTreeNode* Parent);
  void MoveNodeRecord(TzvDBTreeNode* Node, TzvDBTreeNode* NewParent);
  void DeleteNodeRecord(const Variant& Key);

  TAddNewDBTreeNodeEvent OnAddNewItem;
  TCreateNewKeyValue OnCreateNewKeyValue;
  TSetDisplayItemText OnSetDisplayItemText;
  TNotifyEvent OnInsertNodeError;
  TzvDBTreeViewActionEvent OnDBAction;
  TDBTreeRefreshNodeEvent OnRefreshNode;

 protected:
  void DoCustomDraw(TTreeNode* TreeNode, TFont* AFont, TColor& AColor, TColor& ABkColor) override;
  void GetNodeText(TTreeNode* Node, std::string& Text) override;
  void NodesCopied(TList* SourceNodes, TList* NewNodes, bool CopyFields) override;
  void GetNodeAndChildren(TTreeNode* Node, TList* List) override;
  bool IsCustomDraw() override;
  void ChildLeft(TTreeNode* Parent) override;
  TTreeNode* CreateNode() override;
  void Change(TTreeNode* Node) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void WndProc(TMessage& Message) override;
  void CNNotify(TMessage& Message) override;

 private:
  friend class TzvDBTreeNode;
  friend class TzvDBTreeNodes;
  friend class TDataLinkTreeView;
  friend struct ::TInternalUpdate;
  friend class ::TSubtreeDeleting;

  void ClearBoundFields();
  // The item of Node: while the control inserts a node's item the node does not know it yet.
  HTREEITEM ItemOf(TTreeNode* Node) const;
  // Sets a node's text, in the control too while the node's item is being inserted.
  void SetNodeText(TTreeNode* Node, const std::string& Text);
  void RenameNode(TzvDBTreeNode* Node);
  void SelectionMovesDataSet(TTreeNode* Node);
  void ItemInserted(HTREEITEM Item, const TVINSERTSTRUCT* Insert);
  void ItemTextSet(const TVITEM* Item);
  void UpdateNodeFromField(TField* Field);
  void InsertedRecordChanged();
  // Answers whether levels read below the top were dropped.
  bool LoadSmartLevel();
  bool DropLoadedLevels();
  bool LoadFullQuestion();
  void LoadAncestorsOf(const Variant& Key);
  void BeginLabelEdit(TTreeNode* Node);
  void EndLabelEdit(TVDISPINFO* Info);
  std::string DisplayLabelEdited();
  // Whether the record can take a label: the dataset can be modified and the list field is not read-only.
  bool ListFieldWritable() const;
  // A node written by the tree shows the images its record holds (what a reload would show).
  void TakeRecordImages(TzvDBTreeNode* Node);
  void RemoveFailedNode(TzvDBTreeNode* Node);
  // Whether freeing a node now deletes its records.
  bool WritesDeletes() const;
  // Deletes the records of Node's subtree (as OnDBAction lets it) in one batch, children before their
  // parents; a failure puts back what the subtree and the dataset were and raises. Answers whether a
  // record was to be deleted.
  bool DeleteSubtreeRecords(TzvDBTreeNode* Node);
  void DeleteRecordOfKey(const Variant& Key);
  void UnhookEditControl();
  static LRESULT EditWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  void DrawFocusFrame();
  bool DataSetEmpty() const;
  void CopyFieldValues(TzvDBTreeView* SourceTree, TzvDBTreeNode* SourceNode, TzvDBTreeNode* NewNode,
                       const std::vector<std::string>& FieldNames);

  bool FInternalUpdate = false;
  bool FCollapsing = false;
  int FSubtreeDeleting = 0;  // nested subtree deletes under way
  bool FDeletesWritten = false;  // the nodes being freed had their records deleted already
  TDataLinkTreeView* FDataLink = nullptr;
  TzvDBTreeNodes* FDBTreeNodes = nullptr;
  std::string FKeyField;
  std::string FListField;
  std::string FParentField;
  std::string FDisplayField;
  std::string FImageIndexField;
  std::string FStateIndexField;
  Variant FRootValue;
  std::string FSeparatedSt = " - ";
  TzvDBTreeViewOptions FOptions;
  bool FRaiseOnError = true;
  TField* FImageIndexFieldObj = nullptr;
  TField* FKeyFieldObj = nullptr;
  TField* FListFieldObj = nullptr;
  TList* FDisplayFieldList = nullptr;
  TField* FParentFieldObj = nullptr;
  TField* FStateIndexFieldObj = nullptr;
  // The label editor's window and the procedure it had before the tree hooked it.
  HWND FEditHandle = nullptr;
  WNDPROC FEditPrevProc = nullptr;
  // The node whose item the control is inserting, and that item.
  TTreeNode* FInsertNode = nullptr;
  HTREEITEM FInsertItem = nullptr;
  // The dataset's DataStamp when a full load last made the nodes from it, while nothing else changed
  // them since; 0 when unknown. A dataset-changed notice at the same stamp has nothing to reload.
  uint64_t FLoadedStamp = 0;
  bool NodesFollowData() const;
};
