// The drop-down trees: top-level windows that never take the activation from their form but hold the
// keyboard, with the band of the grip and the close button on the side away from their editor.

#include <functional>

#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "platform/win/Windows.h"
#include "trees/zvdbtrel.h"
#include "trees/zvdbtrelInternal.h"

namespace {

TCustomzvVTreeViewEdit* EditOf(TControl* Tree) { return dynamic_cast<TCustomzvVTreeViewEdit*>(Tree->Owner()); }

void TreeCreateParams(TControl* Tree, TCreateParams& P) {
  P.Style = (P.Style & ~(WS_CHILD | WS_CHILDWINDOW)) | WS_POPUP | WS_BORDER;
  P.ExStyle &= ~WS_EX_CLIENTEDGE;
  P.WindowClass.style |= CS_SAVEBITS;
  P.WndParent = nullptr;
  if (TCustomzvVTreeViewEdit* Edit = EditOf(Tree))
    if (TCustomForm* Form = GetParentForm(Edit)) P.WndParent = Form->Handle();
}

// Closes the drop-down; a close asked for while a key is being handled waits until the handler is done,
// so that a dialog the key shows cannot free what the handler still works on.
struct TCloseState {
  int KeyDepth = 0;
  bool Pending = false;
  bool Accept = false;
  bool PendingFocusLost = false;
  TCustomzvVTreeViewEdit* KeyEdit = nullptr;  // whose drop-down handles the key
  bool FocusLost = false;  // the close under way comes from the focus leaving the drop-down
};
TCloseState CloseState;

void CloseUpFocusLost(TCustomzvVTreeViewEdit* Edit, bool Accept) {
  struct TLost {
    bool Saved = CloseState.FocusLost;
    TLost() { CloseState.FocusLost = true; }
    ~TLost() { CloseState.FocusLost = Saved; }
  } Lost;
  Edit->CloseUp(Accept);
}

// The focus left the drop-down: it closes and leaves the focus where it went.
void RequestClose(TCustomzvVTreeViewEdit* Edit) {
  if (!Edit || !Edit->DroppedDown()) return;
  if (CloseState.KeyDepth > 0) {
    CloseState.Pending = true;
    CloseState.PendingFocusLost = true;
    return;
  }
  CloseUpFocusLost(Edit, false);
}

// The drop-down's own handling of a message; false passes it on to the tree.
bool PopupMessage(TCustomzvTreeView* Tree, TzvDropDownBand& Band, TMessage& M,
                  const std::function<void(TMessage&)>& Inherited) {
  TCustomzvVTreeViewEdit* Edit = EditOf(Tree);
  const bool Open = Edit && Edit->DroppedDown();
  switch (M.Msg) {
    case WM_ACTIVATE:
      if (LOWORD(M.WParam) == WA_INACTIVE) RequestClose(Edit);
      return false;
    case WM_ACTIVATEAPP:
      if (!M.WParam) RequestClose(Edit);
      return false;
    case WM_KILLFOCUS: {
      Inherited(M);
      HWND To = HWND(M.WParam);
      if (!To || (To != Tree->Handle() && !IsChild(Tree->Handle(), To))) RequestClose(Edit);
      return true;
    }
    case WM_MOUSEACTIVATE: M.Result = MA_NOACTIVATE; return true;
    case WM_GETDLGCODE:
      Inherited(M);
      M.Result |= DLGC_WANTALLKEYS;
      return true;
    case WM_GETMINMAXINFO: {
      Inherited(M);
      auto* Info = reinterpret_cast<MINMAXINFO*>(M.LParam);
      Info->ptMinTrackSize = {zv::trel::MinTrackSize, zv::trel::MinTrackSize};
      return true;
    }
    case WM_KEYDOWN:
      if (M.WParam == VK_ESCAPE || M.WParam == VK_RETURN) {
        if (Edit) Edit->CloseUp(M.WParam == VK_RETURN);
        M.Result = 0;
        return true;
      } else {
        if (CloseState.KeyDepth++ == 0) CloseState.KeyEdit = Edit;
        try {
          Inherited(M);
        } catch (...) {
          if (--CloseState.KeyDepth == 0) CloseState.KeyEdit = nullptr;
          throw;
        }
        if (CloseState.KeyDepth == 1) CloseState.KeyEdit = nullptr;
        if (--CloseState.KeyDepth == 0 && CloseState.Pending) {
          const bool Accept = CloseState.Accept;
          const bool FocusLost = CloseState.PendingFocusLost;
          CloseState.Pending = false;
          CloseState.Accept = false;
          CloseState.PendingFocusLost = false;
          if (Edit && FocusLost)
            CloseUpFocusLost(Edit, Accept);
          else if (Edit)
            Edit->CloseUp(Accept);
        }
        return true;
      }
    default: {
      TzvDropDownBandHost Host;
      Host.Window = Tree;
      Host.Control = Edit;
      Host.Open = Open;
      Host.Inherited = Inherited;
      Host.Close = [Edit] {
        if (Edit) Edit->CloseUp(false);
      };
      return DropDownBandMessage(Band, Host, M);
    }
  }
}

}  // namespace

bool zv::trel::ClosingOnFocusLoss() { return CloseState.FocusLost; }

bool zv::trel::DeferCloseUp(TCustomzvVTreeViewEdit* Edit, bool Accept) {
  if (CloseState.KeyDepth == 0 || Edit != CloseState.KeyEdit) return false;
  CloseState.Pending = true;
  CloseState.Accept = CloseState.Accept || Accept;
  return true;
}

TPopupTreeView::TPopupTreeView(TComponent* AOwner) : TzvTreeView(AOwner) {
  FDragMode = dmManual;
  FControlStyle.Include(csNoDesignVisible);
}

void TPopupTreeView::CreateParams(TCreateParams& P) {
  TzvTreeView::CreateParams(P);
  TreeCreateParams(this, P);
}

void TPopupTreeView::WndProc(TMessage& M) {
  if (M.Msg == WM_DESTROY && !FOwnerDestroying)
    if (auto* Edit = dynamic_cast<TCustomzvTreeViewEdit*>(Owner())) Edit->SaveItems();
  if (!PopupMessage(this, FBand, M, [this](TMessage& Msg) { TzvTreeView::WndProc(Msg); })) TzvTreeView::WndProc(M);
}

TPopupDBTreeView::TPopupDBTreeView(TComponent* AOwner) : TzvDBTreeView(AOwner) {
  FDragMode = dmManual;
  FControlStyle.Include(csNoDesignVisible);
}

void TPopupDBTreeView::CreateParams(TCreateParams& P) {
  TzvDBTreeView::CreateParams(P);
  TreeCreateParams(this, P);
}

void TPopupDBTreeView::WndProc(TMessage& M) {
  if (!PopupMessage(this, FBand, M, [this](TMessage& Msg) { TzvDBTreeView::WndProc(Msg); }))
    TzvDBTreeView::WndProc(M);
}
