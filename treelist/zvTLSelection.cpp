// The tree list engine's selection rules: which node may join the selection, ranges and repainting it.
// The engine stores no selection; descendants keep it behind the storage operations.

#include "platform/base/Guards.h"
#include "treelist/zvTL.h"

TzvTreeListNode* TCustomzvTreeList::GetSelectionLevelNode() {
  return GetSelectedCount() >= 1 ? GetSelectedNode(0) : FPrevFocusedNode;
}

bool TCustomzvTreeList::CanNodeSelected(TzvTreeListNode* Node) {
  bool Allow = true;
  if (OnCanNodeSelected) OnCanNodeSelected(this, Node, Allow);
  if (Allow && !IsExtMultiSelect())
    if (TzvTreeListNode* Level = GetSelectionLevelNode()) Allow = Node->Parent() == Level->Parent();
  return Allow;
}

void TCustomzvTreeList::SelectRange(TzvTreeListNode* FromNode, TzvTreeListNode* ToNode) {
  BeginSelectionUpdate();
  TScopeExit CloseSelection([this] { EndSelectionUpdate(); });
  if (!FromNode || !ToNode) return;
  int A = GetVisibleIndex(FromNode), B = GetVisibleIndex(ToNode);
  TzvTreeListNode* Node = A <= B ? FromNode : ToNode;
  TzvTreeListNode* Last = A <= B ? ToNode : FromNode;
  int Count = (A <= B ? B - A : A - B) + 1;
  try {
    for (int I = 0; Node && I < Count; ++I) {
      Node->SetSelected(true);
      if (Node == Last) break;
      Node = GetNextVisibleNode(Node);
    }
  } catch (EAbort&) {
    // A silent refusal: the walk stops at the node that refused.
  }
}

void TCustomzvTreeList::InvalidateSelection() {
  InvalidateNode(FFocusedNode, false);
  int Count = GetSelectedCount();
  if (Count > 10) {
    Invalidate();
    return;
  }
  for (int I = 0; I < Count; ++I) InvalidateNode(GetSelectedNode(I), false);
}
