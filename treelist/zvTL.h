#pragma once
// The tree list: nodes that keep only the tree's shape, and the engine that owns them, their focus,
// the update locks and the visible-node caches. Everything a node shows is asked of the engine's
// descendants through virtual operations, so a descendant decides where cell data lives.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editors/zvCntner.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"
#include "platform/base/Variants.h"
#include "platform/vcl/Graphics.h"

class TCustomzvTreeList;
class TzvTreeListNode;

inline constexpr int SzvTLInvalidOwner = 38801;  // "Invalid Owner TzvTreeListNode"
inline constexpr int SzvTLCustomize = 38802;     // "Customize"
inline constexpr int SzvTLBandsPage = 38809;     // "    Bands    "
inline constexpr int SzvTLHeadersPage = 38810;   // "   Headers   "

// The screen cursors of the tree list: the remove mark of a band or header drag and the pan cursors.
inline constexpr int crzvTLDelete = -1124;
inline constexpr int crzvTLFullScroll = -1131;
inline constexpr int crzvTLHorScroll = -1132;
inline constexpr int crzvTLVerScroll = -1133;
inline constexpr int crzvTLUpScroll = -1134;
inline constexpr int crzvTLRightScroll = -1135;
inline constexpr int crzvTLDownScroll = -1136;
inline constexpr int crzvTLLeftScroll = -1137;

ZV_EXCEPTION(EInvalidzvTreeListOperation, Exception)

// Raises EInvalidzvTreeListOperation with Msg.
[[noreturn]] void TreeListError(const std::string& Msg);

// Where MoveTo puts a node relative to its destination.
enum TzvTreeListNodeAttachMode { tnaAdd, tnaAddFirst, tnaAddChild, tnaAddChildFirst, tnaInsert };

using TzvTreeListNodeList = std::vector<TzvTreeListNode*>;

class TzvTreeListNode : public TObject {
  ZV_CLASS(TzvTreeListNode, TObject)
  // Nodes are made by their owner's CreateNode; a nil owner raises.
  explicit TzvTreeListNode(TCustomzvTreeList* AOwner);
  ~TzvTreeListNode() override;

  TCustomzvTreeList* Owner() const noexcept { return FOwner; }
  TzvTreeListNode* Parent() const noexcept { return FParent; }
  void* Data() const noexcept { return FData; }
  void SetData(void* Value) noexcept { FData = Value; }
  bool Deleting() const noexcept { return FDeleting; }

  TzvTreeListNode* AddChild() { return InsertChild(nullptr); }
  // BeforeNode nil appends; a BeforeNode that is not a child of this node raises before anything is made.
  TzvTreeListNode* InsertChild(TzvTreeListNode* BeforeNode);

  int Count() const noexcept { return FItems ? int(FItems->size()) : 0; }
  TzvTreeListNode* Items(int Index) const noexcept;
  int IndexOf(const TzvTreeListNode* Child) const noexcept;
  int Index() const;
  int Level() const noexcept;
  TzvTreeListNode* GetFirstChild() const noexcept { return Items(0); }
  TzvTreeListNode* GetLastChild() const noexcept { return Items(Count() - 1); }
  TzvTreeListNode* GetNextSibling() const;
  TzvTreeListNode* GetPrevSibling() const;
  TzvTreeListNode* GetNext() const;
  TzvTreeListNode* GetPrev() const;
  TzvTreeListNode* GetNextVisible() const;
  TzvTreeListNode* GetPrevVisible() const;
  TzvTreeListNode* GetPrevSiblingOrParent() const { return GetPrevSibling() ? GetPrevSibling() : FParent; }
  bool HasAsParent(const TzvTreeListNode* Node) const noexcept;
  bool IsLast() const;
  bool IsVisible() const;
  int VisibleIndex() const;

  std::string Strings(int Column);
  void SetStrings(int Column, const std::string& Text);
  Variant Values(int Column);
  int ImageIndex();
  int SelectedIndex();
  int StateIndex();
  bool Focused() const;
  void SetFocused(bool Value);
  bool Selected();
  void SetSelected(bool Value);
  bool HasChildren() const noexcept { return FHasChildren; }
  void SetHasChildren(bool Value);
  bool Expanded() const noexcept { return FExpanded; }
  void SetExpanded(bool Value);
  void Expand(bool Recursive);
  void Collapse(bool Recursive);
  void MakeVisible();
  void DeleteChildren();
  void CopyChildrenTo(TzvTreeListNodeList& List) const;
  void MoveTo(TzvTreeListNode* Destination, TzvTreeListNodeAttachMode Mode);
  void MoveRootUnder(TzvTreeListNode* NewParent, int RootIndex);
  void MoveChildrenToRoot();

  // The cached row height and the engine's size-cache generation it was computed in.
  int CachedRowHeight(uint32_t Generation) const noexcept { return FRowStamp == Generation ? FRowHeight : 0; }
  void SetCachedRowHeight(int Value, uint32_t Generation) noexcept {
    FRowHeight = Value > 0 && Value <= 0xFFFF ? uint16_t(Value) : 0;
    FRowStamp = Generation;
  }

 protected:
  // The deletion runs here, while the whole node (a text node's texts included) still exists.
  void BeforeDestruction() override;

 private:
  friend class TCustomzvTreeList;
  void InternalMoveTo(TzvTreeListNode* Destination, TzvTreeListNodeAttachMode Mode);
  void LeaveParent();
  TzvTreeListNodeList& ChildList();
  TzvTreeListNodeList& Siblings() const;

  // Renumbers the hints of a whole sibling list.
  static void RenumberSiblings(const TzvTreeListNodeList& List) noexcept;

  void* FData = nullptr;
  TzvTreeListNodeList* FItems = nullptr;  // nil while the node has no children
  TCustomzvTreeList* FOwner = nullptr;
  TzvTreeListNode* FParent = nullptr;
  int FVisibleRow = -1;  // row number at the last cache build; read only for nodes in the caches
  // The position among the siblings when last looked up; checked before it is trusted, so a list
  // changed since costs a search, never a wrong answer.
  mutable int FIndexHint = 0;
  uint32_t FRowStamp = 0;
  uint16_t FRowHeight = 0;  // heights past its range are not cached
  bool FDeleting : 1 = false;
  bool FExpanded : 1 = false;
  bool FHasChildren : 1 = false;
};

class TCustomzvTreeListControl;

// The column-based control's node: three image indexes and one text per absolute column. The texts
// live in one packed block (none while there are none) until the text list is asked for; from then on
// the list holds them and the node's text operations go to it.
class TzvTreeListTextNode : public TzvTreeListNode {
  ZV_CLASS(TzvTreeListTextNode, TzvTreeListNode)
  explicit TzvTreeListTextNode(TCustomzvTreeList* AOwner);
  ~TzvTreeListTextNode() override;

  // The texts as a string list whose objects are free for descendants; made with the texts so far on
  // the first call and kept for the node's life.
  TStringList* TextList() const;
  int StoredImageIndex() const noexcept { return FImageIndex; }
  void SetStoredImageIndex(int Value) noexcept { FImageIndex = Value; }
  int StoredSelectedIndex() const noexcept { return FSelectedIndex; }
  void SetStoredSelectedIndex(int Value) noexcept { FSelectedIndex = Value; }
  int StoredStateIndex() const noexcept { return FStateIndex; }
  void SetStoredStateIndex(int Value) noexcept { FStateIndex = Value; }

  // The texts by absolute column, without making the list. CellText answers "" outside the entries;
  // SetCellText adds empty entries up to Index first (a negative Index raises EListError);
  // DeleteCellText moves the later entries down and ignores an Index outside them; MoveCellText adds
  // empty entries up to the larger index, then moves the entry (with its object) from FromIndex to ToIndex.
  int CellTextCount() const noexcept;
  std::string CellText(int Index) const;
  // The text CellText gives, seen where the node keeps it (valid until the texts change); false once the
  // texts are kept as a string list.
  bool CellTextView(int Index, std::string_view& Text) const noexcept;
  // Asks the memory for the texts' block early, ahead of a walk that reads them.
  void PrefetchCellTexts() const noexcept {
    if (FPacked) __builtin_prefetch(FPacked);
  }
  void SetCellText(int Index, const std::string& Value);
  // The first Count texts at once, in one block; the entries past them stay.
  void SetCellTexts(const std::string* Texts, int Count);
  void DeleteCellText(int Index);
  void MoveCellText(int FromIndex, int ToIndex);

 protected:
  // Where the texts' block lives: the heap, unless a descendant keeps it elsewhere. One that does gives
  // the block back in its own destructor (ReleaseTexts), since this one frees it to the heap.
  virtual void* AllocateTexts(size_t Size);
  virtual void FreeTexts(void* Block, size_t Size) noexcept;
  void ReleaseTexts() noexcept;

 private:
  // Gives the block back and keeps Block instead.
  void ReplacePacked(unsigned char* Block) const noexcept;

  int FImageIndex = 0;
  int FSelectedIndex = -1;
  int FStateIndex = -1;
  // The entry count, the end offset of each entry's characters, then the characters; nil when empty
  // or once the list exists.
  mutable unsigned char* FPacked = nullptr;
  mutable TStringList* FStrings = nullptr;
};

#include "treelist/zvTLEngine.h"

// Registers the tree list unit with its texts and its measuring context.
void RegisterTreeListUnits();
// The screen context the word-wrapped measuring selects fonts into; nil before the unit starts.
HDC TreeListMeasuringDC();

// The customize texts (SzvTLCustomize, SzvTLBandsPage, SzvTLHeadersPage) as the unit loaded them; empty
// outside the unit's life and for other ids.
std::string TreeListCustomizeText(int Id);
// The shared store of the screen under the drop arrows; nil outside the unit's life.
TBitmap* TreeListDropArrowStore();
// Forgets every timer record of the unit (auto-scroll and click-again) without touching windows.
void ResetTreeListTimerRecords();

// The shared expand glyphs of the tree lists, made and freed with the unit.
void CreateTreeListExpandGlyphs();
void FreeTreeListExpandGlyphs();
