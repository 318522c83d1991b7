// The tree list engine: incremental search over the focused column and rows exported as tab-separated text.

#include <algorithm>
#include <vector>

#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "platform/base/SysUtilsUtf8.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win/Keys.h"
#include "treelist/zvTLControl.h"

namespace {

// Bytes taken by the first Count characters of S (all of S when it is shorter).
size_t Utf8PrefixBytes(std::string_view S, size_t Count) {
  size_t I = 0;
  for (size_t N = 0; N < Count && I < S.size(); ++N) zv::detail::DecodeUtf8(S, I);
  return I;
}

// Cuts the string at the byte offset of its first Length-1 characters, so a multi-byte last
// character is removed whole. Empty text is left as it is.
void DropLastCharacter(std::string& Text) {
  size_t Length = Utf8Length(Text);
  if (Length > 0) Text.resize(Utf8PrefixBytes(Text, Length - 1));
}

// A place in the tree as the child indexes from the roots down, walked in display order without asking a
// node for its own index (which costs a scan of its siblings).
class TTreeWalk {
 public:
  // With AllNodes the walk also enters collapsed parents; otherwise it enters only expanded ones.
  TTreeWalk(TCustomzvTreeList* Tree, bool AllNodes) : FTree(Tree), FAllNodes(AllNodes) {}
  TzvTreeListNode* Node() const { return FChain.empty() ? nullptr : FChain.back(); }
  // Builds the chain from the node up to its root, asking Index once per level, then reverses it
  // so that back() is the node itself. A null node leaves the walk empty, and Node() then returns
  // null.
  void MoveTo(TzvTreeListNode* Node) {
    FChain.clear();
    FIndexes.clear();
    for (TzvTreeListNode* N = Node; N; N = N->Parent()) {
      FChain.push_back(N);
      FIndexes.push_back(N->Index());
    }
    std::reverse(FChain.begin(), FChain.end());
    std::reverse(FIndexes.begin(), FIndexes.end());
  }
  // Moves in pre-order: to the first child if the node can be entered, else to the next sibling of
  // the nearest ancestor that has one. After the last node the chain empties and Node() returns
  // null.
  void Next() {
    TzvTreeListNode* N = Node();
    if (!N) return;
    if (Enters(N)) {
      Push(N->Items(0), 0);
      return;
    }
    while (!FChain.empty()) {
      // The index is read before Pop removes it. After Pop, SiblingCount and Sibling refer to the
      // parent's children, or to the roots when the chain is empty.
      int I = FIndexes.back() + 1;
      Pop();
      if (I < SiblingCount()) {
        Push(Sibling(I), I);
        return;
      }
    }
  }
  // Moves to the deepest last descendant it can enter under the previous sibling, or to the parent
  // when there is no previous sibling.
  void Prev() {
    if (FChain.empty()) return;
    int I = FIndexes.back();
    Pop();
    if (I == 0) return;  // the parent, or nothing above the first root
    TzvTreeListNode* N = Sibling(I - 1);
    Push(N, I - 1);
    while (Enters(N)) {
      int Last = N->Count() - 1;
      N = N->Items(Last);
      Push(N, Last);
    }
  }

 private:
  bool Enters(TzvTreeListNode* N) const { return N->Count() > 0 && (FAllNodes || N->Expanded()); }
  int SiblingCount() const { return FChain.empty() ? FTree->Count() : FChain.back()->Count(); }
  TzvTreeListNode* Sibling(int I) const { return FChain.empty() ? FTree->Items(I) : FChain.back()->Items(I); }
  void Push(TzvTreeListNode* N, int I) {
    FChain.push_back(N);
    FIndexes.push_back(I);
  }
  void Pop() {
    FChain.pop_back();
    FIndexes.pop_back();
  }
  TCustomzvTreeList* FTree;
  bool FAllNodes;
  std::vector<TzvTreeListNode*> FChain;
  std::vector<int> FIndexes;
};

}  // namespace

// ---- search ----

bool TCustomzvTreeList::FindNodeByText(int Column, const std::string& Text, int Mode, TzvTreeListNode*& Node) {
  // Empty text, or no focused node, finds nothing.
  if (Text.empty() || !FFocusedNode) return false;
  // Each cell is compared on a prefix of the same character count. For example, Text "ab" against
  // the cell "abc" compares "ab"; against a cell "a" it compares only "a", which does not match.
  const size_t Length = Utf8Length(Text);
  // Mode 0 tests the focused node first. Mode 1 steps upward from the node before it, and any
  // other nonzero mode steps downward from the node after it.
  const bool Up = Mode == 1;
  TTreeWalk Walk(this, FAutoExpandOnSearch);
  Walk.MoveTo(FFocusedNode);
  TzvTreeListNode* Stop = nullptr;
  int Wraps = 0;
  // When the walk runs off an end, it restarts at the other end and sets Stop to the focused node.
  // A second wrap ends the loop even if Stop is never met.
  auto Advance = [&] {
    if (Up)
      Walk.Prev();
    else
      Walk.Next();
    if (Walk.Node()) return;
    Walk.MoveTo(Up ? GetLastVisibleNode() : GetFirstNode());
    Stop = FFocusedNode;
    ++Wraps;
  };
  if (Mode != 0) Advance();
  // Each node of the walk is visited once: the walk ends where it first stood on the walk, also when the
  // focused node itself is not on it (hidden under a collapsed parent) and Stop is never met.
  TzvTreeListNode* First = nullptr;
  while (TzvTreeListNode* Current = Walk.Node()) {
    if (Current == Stop || Current == First || Wraps > 1) break;
    if (!First && (FAutoExpandOnSearch || IsNodeVisible(Current))) First = Current;
    std::string S = Current->Strings(Column);
    std::string_view Prefix(S.data(), Utf8PrefixBytes(S, Length));
    if (CompareText(Prefix, Text) == 0) {
      Node = Current;
      return true;
    }
    Advance();
  }
  return false;
}

bool TCustomzvTreeList::StartSearch(int Column, const std::string& Text) {
  HideEditor();
  SetNewItemRowActive(false);
  // -1 means the focused column's absolute index.
  if (Column == -1) Column = GetFocusedAbsoluteIndex();
  FSearchColumn = Column;
  int Visible = GetVisibleColumnIndex(Column);
  // A column that is not visible gets a negative index and leaves the focused column unchanged.
  if (Visible >= 0) SetFocusedColumn(Visible);
  FSearching = true;
  FSearchText = Text;
  // ClearOnFail is true, so a first text with no match is cleared and the call returns false.
  DoSearchStep(FSearchText, 0, true);
  return !FSearchText.empty();
}

void TCustomzvTreeList::SyncSearchColumn() {
  // In row-select mode the search column is kept. Otherwise a column change since the last key
  // starts the text over.
  if (IsRowSelect()) return;
  int Column = GetFocusedAbsoluteIndex();
  if (Column != FSearchColumn) {
    FSearchColumn = Column;
    FSearchText.clear();
  }
}

void TCustomzvTreeList::DoSearchStep(std::string& Text, int Mode, bool ClearOnFail) {
  ++FSearchDepth;
  // The depth counter is restored on every exit, also when a step throws.
  TScopeExit Leave([this] { --FSearchDepth; });
  if (FSearchColumn >= 0 && !FNodes.empty()) {
    TzvTreeListNode* Node = nullptr;
    if (FindNodeByText(FSearchColumn, Text, Mode, Node)) {
      // Focus is set only when the found node differs, so a match on the focused node leaves focus
      // as it is.
      if (Node != FFocusedNode)
        SetFocusedNode(Node, FocusedColumn(), true);
    } else if (ClearOnFail) {
      Text.clear();
    } else if (Mode == 0) {
      DropLastCharacter(Text);
    }
  }
  if (FFocusedNode) {
    if (IsMultiSelect()) {
      // In multi-select mode the selection shrinks to the focused node.
      ClearSelection();
      FFocusedNode->SetSelected(true);
    }
    FFocusedNode->MakeVisible();
    InvalidateNode(FFocusedNode, false);
  }
}

bool TCustomzvTreeList::DoSearchKey(WORD Key, TShiftState Shift) {
  bool Ctrl = Shift.Contains(ssCtrl), ShiftHeld = Shift.Contains(ssShift);
  switch (Key) {
    case VK_BACK:
      SyncSearchColumn();
      // The shortened text is searched again from the focused node itself, so the focus stays
      // while it still matches.
      DropLastCharacter(FSearchText);
      DoSearchStep(FSearchText, 0, false);
      return true;
    case VK_DELETE:
      SyncSearchColumn();
      FSearchText.clear();
      DoSearchStep(FSearchText, 0, false);
      return true;
    case VK_RETURN:
      // Plain Enter is not consumed. Ctrl gives mode 2 (next match downward), Shift alone gives
      // mode 1 (previous match upward), and Ctrl+Shift gives mode 2.
      if (!Ctrl && !ShiftHeld) return false;
      SyncSearchColumn();
      DoSearchStep(FSearchText, Ctrl ? 2 : 1, false);
      return true;
    case VK_ESCAPE:
      SyncSearchColumn();
      EndSearch();
      return true;
    default: return false;
  }
}

// ---- export ----

void TCustomzvTreeList::GetHeaderExportText(std::string& S) {
  // Each visible column's caption is followed by a tab, the last one included, and the line ends
  // with '\r'. For example, two columns give "A\tB\t\r".
  S.clear();
  for (int V = 0, N = GetVisibleColumnCount(); V < N; ++V) {
    S += GetColumnHeaderCaption(GetAbsoluteColumnIndex(V));
    S += '\t';
  }
  S += '\r';
}

void TCustomzvTreeList::GetNodeExportText(TzvTreeListNode* Node, std::string& S) {
  S.clear();
  // A group node exports only its column 0 string, with no tabs.
  if (IsGroupNode(Node)) {
    S = Node->Strings(0);
    return;
  }
  for (int V = 0, N = GetVisibleColumnCount(); V < N; ++V) {
    S += Node->Strings(GetAbsoluteColumnIndex(V));
    S += '\t';
  }
}

void TCustomzvTreeList::SaveAllToStrings(TStrings* Strings) {
  std::string S;
  GetHeaderExportText(S);
  Strings->Add(S);
  for (TzvTreeListNode* Node = GetFirstNode(); Node; Node = GetNextVisibleNode(Node)) {
    GetNodeExportText(Node, S);
    Strings->Add(S);
  }
}

void TCustomzvTreeList::SaveSelectedToStrings(TStrings* Strings) {
  std::string S;
  GetHeaderExportText(S);
  Strings->Add(S);
  // Null entries are skipped, and the rows are sorted into tree position order.
  if (IsMultiSelect()) {
    std::vector<TzvTreeListNode*> Nodes;
    for (int I = 0, N = GetSelectedCount(); I < N; ++I)
      if (TzvTreeListNode* Node = GetSelectedNode(I)) Nodes.push_back(Node);
    std::sort(Nodes.begin(), Nodes.end(),
              [](TzvTreeListNode* A, TzvTreeListNode* B) { return CompareNodesByPosition(A, B) < 0; });
    for (TzvTreeListNode* Node : Nodes) {
      GetNodeExportText(Node, S);
      Strings->Add(S);
    }
  } else if (FFocusedNode) {
    GetNodeExportText(FFocusedNode, S);
    Strings->Add(S);
  }
}

void TCustomzvTreeList::CopyToClipboard() {
  auto* Lines = New<TStringList>();
  // The list is freed even when the clipboard call throws.
  TScopeExit Free([Lines] { Lines->Free(); });
  SaveSelectedToStrings(Lines);
  Clipboard()->SetAsText(Lines->Text());
}
