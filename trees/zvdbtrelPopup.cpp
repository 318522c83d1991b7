// The drop-down trees: top-level windows that never take the activation from their form but hold the
// keyboard, with the band of the grip and the close button on the side away from their editor.

#include <functional>

#include "platform/gdi/Gdi.h"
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

void RepaintBand(HWND Wnd) { SendMessage(Wnd, WM_NCPAINT, 1, 0); }

void SetHot(HWND Wnd, TzvDropDownBand& Band, bool Hot) {
  if (Band.Hot == Hot) return;
  Band.Hot = Hot;
  if (Hot) {
    TRACKMOUSEEVENT Track{};
    Track.cbSize = sizeof Track;
    Track.dwFlags = TME_LEAVE | TME_NONCLIENT;
    Track.hwndTrack = Wnd;
    TrackMouseEvent(&Track);
  }
  RepaintBand(Wnd);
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

void PaintBand(HWND Wnd, TzvDropDownBand& Band) {
  TRect Window{};
  GetWindowRect(Wnd, &Window);
  TRect Client{};
  GetClientRect(Wnd, &Client);
  TPoint Origin{0, 0};
  ClientToScreen(Wnd, &Origin);
  const int Border = GetSystemMetrics(SM_CXBORDER);
  TRect BandRect{Border, Border, Window.Width() - Border, Window.Height() - Border};
  const int BandHeight = DropDownBandHeight();
  const bool Bottom = IsBottomGripCorner(Band.GripCorner);
  TRect Line = BandRect;
  if (Bottom) {
    BandRect.Top = BandRect.Bottom - BandHeight;
    Line.Top = BandRect.Top;
    Line.Bottom = Line.Top + 1;
    BandRect.Top += 1;
  } else {
    BandRect.Bottom = BandRect.Top + BandHeight;
    Line.Bottom = BandRect.Bottom;
    Line.Top = Line.Bottom - 1;
    BandRect.Bottom -= 1;
  }
  HDC DC = GetWindowDC(Wnd);
  FillRect(DC, &Line, GetSysColorBrush(COLOR_WINDOWFRAME));
  FillRect(DC, &BandRect, GetSysColorBrush(COLOR_BTNFACE));
  TRect Grip = BandRect;
  DrawCornerSizeGrip(DC, Grip, Band.GripCorner);
  InflateRect(&Grip, 2, 2);
  Grip.Top = std::max(Grip.Top, BandRect.Top);
  Grip.Bottom = std::min(Grip.Bottom, BandRect.Bottom);
  TRect Close = BandRect;
  DrawBandCloseButton(DC, Close, Band.Hot || Band.Pressed, Band.Hot && Band.Pressed, Band.GripCorner);
  ReleaseDC(Wnd, DC);
  Band.GripRect = Grip;
  OffsetRect(&Band.GripRect, Window.Left, Window.Top);
  Band.CloseRect = Close;
  OffsetRect(&Band.CloseRect, Window.Left, Window.Top);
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
    case WM_NCCALCSIZE: {
      Inherited(M);
      if (!Open) return true;
      TRect* R = M.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0]
                          : reinterpret_cast<TRect*>(M.LParam);
      // The whole window rectangle comes in; the client part is already inside the border.
      TRect Window{};
      GetWindowRect(Tree->Handle(), &Window);
      if (M.WParam) {
        // While moving and sizing the new rectangle is what counts; find it from the client part.
        const int Border = GetSystemMetrics(SM_CXBORDER);
        Window = {R->Left - Border, R->Top - Border, R->Right + Border, R->Bottom + Border};
      }
      TPoint EditOrigin = Edit->ClientToScreen({0, 0});
      TRect Mapped = Window;
      OffsetRect(&Mapped, -EditOrigin.X, -EditOrigin.Y);
      Band.GripCorner = CalcGripCorner(Edit->ClientRect(), Mapped);
      if (IsBottomGripCorner(Band.GripCorner))
        R->Bottom -= DropDownBandHeight();
      else
        R->Top += DropDownBandHeight();
      if (R->Bottom < R->Top) R->Bottom = R->Top;
      return true;
    }
    case WM_NCPAINT:
      Inherited(M);
      if (Open) PaintBand(Tree->Handle(), Band);
      return true;
    case WM_NCHITTEST: {
      Inherited(M);
      if (!Open) return true;
      TPoint P{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
      if (PtInRect(&Band.GripRect, P)) {
        M.Result = GripCornerHitTest(Band.GripCorner);
        SetHot(Tree->Handle(), Band, false);
      } else if (PtInRect(&Band.CloseRect, P)) {
        M.Result = HTBORDER;
        SetHot(Tree->Handle(), Band, true);
      } else {
        SetHot(Tree->Handle(), Band, false);
      }
      return true;
    }
    case WM_NCLBUTTONDBLCLK:  // a second press soon after the first is a press all the same
    case WM_NCLBUTTONDOWN: {
      const int Hit = int(M.WParam);
      if (Open && Hit == GripCornerHitTest(Band.GripCorner)) {
        // A border window is not sizeable by itself: size it from the grip's corner.
        SendMessage(Tree->Handle(), WM_SYSCOMMAND, SC_SIZE + WPARAM(Hit - HTLEFT + WMSZ_LEFT), M.LParam);
        return true;
      }
      if (Open && Band.Hot) {
        Band.Pressed = true;
        SetCapture(Tree->Handle());
        RepaintBand(Tree->Handle());
        return true;
      }
      return false;
    }
    case WM_MOUSEMOVE:
      if (Band.Pressed) {
        TPoint P{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
        ClientToScreen(Tree->Handle(), &P);
        const bool Hot = PtInRect(&Band.CloseRect, P);
        if (Hot != Band.Hot) {
          Band.Hot = Hot;
          RepaintBand(Tree->Handle());
        }
        return true;
      }
      return false;
    case WM_LBUTTONUP:
      if (Band.Pressed) {
        Band.Pressed = false;
        ReleaseCapture();
        if (Band.Hot) {
          Band.Hot = false;
          if (Edit) Edit->CloseUp(false);
        } else {
          RepaintBand(Tree->Handle());
        }
        return true;
      }
      return false;
    case WM_CAPTURECHANGED:
      if (Band.Pressed) {
        Band.Pressed = false;
        Band.Hot = false;
        RepaintBand(Tree->Handle());
      }
      return false;
    case WM_NCMOUSELEAVE:
    case WM_MOUSELEAVE:
      if (Band.Hot && !Band.Pressed) {
        Band.Hot = false;
        RepaintBand(Tree->Handle());
      }
      return false;
    default: return false;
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
