#pragma once
// What the drop-down editors' files share.

#include "platform/vcl/Messages.h"
#include "trees/zvdbtrel.h"

namespace zv::trel {

// The smallest size the user can give a drop-down by its grip.
inline constexpr int MinTrackSize = 100;

inline void RecreateTree(TCustomzvTreeView* Tree) { Tree->Perform(CM_RECREATEWND, 0, 0); }

// True while the drop-down of Edit handles a key: the close is then made when the handler is done.
bool DeferCloseUp(TCustomzvVTreeViewEdit* Edit, bool Accept);

// True while a drop-down closes because the focus left it: the focus then stays where it went.
bool ClosingOnFocusLoss();

// The messages a field-bound editor answers for its data link: leaving the control writes the field
// (and keeps the focus when that fails); CM_GETDATALINK names the link. True when the message is done.
bool HandleFieldLinkMessage(TWinControl* Control, TFieldDataLink* Link, TMessage& M);

}  // namespace zv::trel
