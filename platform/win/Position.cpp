// Positions, showing, z-order, geometry queries, hit testing of windows by point, window regions.

#include <algorithm>

#include "platform/gdi/Objects.h"
#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

// Reported in WM_WINDOWPOSCHANGED when the minimized/maximized state changed: WM_SIZE always follows.
constexpr UINT SWP_STATECHANGED = 0x8000;

// Linear search that returns -1 when W is not in L; callers must check for -1 before using the
// result as an index.
int IndexOf(const std::vector<TWnd*>& L, const TWnd* W) {
  auto It = std::find(L.begin(), L.end(), W);
  return It == L.end() ? -1 : int(It - L.begin());
}

// Keeps every window owned by W directly above it, recursively.
void LiftOwned(TWnd* W) {
  // Index 0 of TopLevels is the top of the z-order, so an owned window with a larger index than W
  // lies below it and is collected here in top-to-bottom order; owned windows already above W stay
  // where they are.
  auto& L = Srv().TopLevels;
  std::vector<TWnd*> Owned;
  for (TWnd* T : L)
    if (T->Owner == W && IndexOf(L, T) > IndexOf(L, W)) Owned.push_back(T);
  // The lowest first: each goes above those lifted before it, so they keep their order among themselves.
  std::reverse(Owned.begin(), Owned.end());
  for (TWnd* T : Owned) {
    L.erase(L.begin() + IndexOf(L, T));
    // Each window is put back directly above W, then walks up past the non-topmost windows of W
    // that sit right above it. Example: W at 1, owned A at 3 and B at 5: B goes to 1, then A walks
    // past B, giving A, B, W.
    int At = IndexOf(L, W);
    if ((T->ExStyle & WS_EX_TOPMOST) == 0)
      while (At > 0 && (L[std::size_t(At - 1)]->ExStyle & WS_EX_TOPMOST) == 0 &&
             L[std::size_t(At - 1)]->Owner == W)
        --At;
    L.insert(L.begin() + At, T);
    // The lifted window's own owned windows must follow it, so the same lift runs on it
    // recursively.
    LiftOwned(T);
  }
}

// Orders a child among its siblings, with front first. HWND_TOP, HWND_TOPMOST and HWND_NOTOPMOST
// put it first and HWND_BOTTOM puts it last; otherwise it goes right after After.
void ZOrderChild(TWnd* W, HWND After) {
  auto& Sib = W->Parent->Children;
  Sib.erase(std::remove(Sib.begin(), Sib.end(), W), Sib.end());
  std::size_t Pos = 0;
  if (After == HWND_BOTTOM) {
    Pos = Sib.size();
  } else if (After != HWND_TOP && After != HWND_TOPMOST && After != HWND_NOTOPMOST) {
    TWnd* A = Find(After);
    int I = A ? IndexOf(Sib, A) : -1;
    // If After is not a sibling, the child goes to the front. This includes After == W, which was
    // just removed. Example: siblings A, B, C, W = B, After = A: after removal A, C, I = 0, Pos =
    // 1, so the order is unchanged.
    Pos = I >= 0 ? std::size_t(I + 1) : 0;
  }
  Sib.insert(Sib.begin() + std::ptrdiff_t(Pos), W);
}

// A window sized in place: its frame and client area are drawn again, but its children only where they
// were not shown before (the client area grew over them) or where the window's own painting covers them
// (no WS_CLIPCHILDREN). The surface keeps the pixels of every child that neither moved nor changed size.
void InvalidateResized(TWnd* W, const TRect& OldClient) {
  // The frame is always drawn again; only the client area's children are spared.
  W->NcDirty = true;
  InvalidateWnd(W, nullptr, RDW_INVALIDATE | RDW_ERASE);
  // Both rectangles are in client coordinates from 0,0. Example: old client 100x50, new 120x50:
  // the strip from x 100 to 120 is exposed and repainted through the children.
  const TRegionData Exposed = TRegionData(TRect{0, 0, W->Client.Width(), W->Client.Height()})
                                  .Subtract(TRegionData(TRect{0, 0, OldClient.Width(), OldClient.Height()}));
  if (!Exposed.IsEmpty()) InvalidateWnd(W, &Exposed, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The part of a child's old place that it no longer covers.
void InvalidateUncovered(TWnd* W, const TRect& OldRect) {
  if (!W->Parent) return;
  // Old minus new place, both in the parent's client coordinates; the parent and the siblings
  // there repaint through RDW_ALLCHILDREN.
  const TRegionData Uncovered = TRegionData(OldRect).Subtract(TRegionData(W->Rect));
  if (!Uncovered.IsEmpty())
    InvalidateWnd(W->Parent, &Uncovered, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

WPARAM SizeType(TWnd* W) {
  // Minimized is tested first, so a window with both bits reports SIZE_MINIMIZED.
  if (W->Style & WS_MINIMIZE) return SIZE_MINIMIZED;
  if (W->Style & WS_MAXIMIZE) return SIZE_MAXIMIZED;
  return SIZE_RESTORED;
}

}  // namespace

// Without a backend nothing is reported. Otherwise the backend gets the visible top-level windows
// only, front first, in the order of TopLevels.
void NotifyRestack() {
  auto* B = Backend();
  if (!B) return;
  std::vector<HWND> List;
  for (TWnd* T : Srv().TopLevels)
    if (T->Style & WS_VISIBLE) List.push_back(T->Handle);
  B->Restack(List);
}

TWindowRole WindowRoleOf(const TWnd* W) {
  TWindowRole R;
  // WS_CAPTION holds two bits and both must be set; a popup without a full caption is not managed.
  R.Managed = !(W->Style & WS_POPUP) || (W->Style & WS_CAPTION) == WS_CAPTION;
  // An owner never shown (the class library's application window) stacks nothing.
  const bool Owned = W->Owner && (W->Owner->Style & WS_VISIBLE);
  R.Owner = Owned ? W->Owner->Handle : nullptr;
  // A tool window is Utility even when owned; otherwise being owned by a visible owner or having a
  // modal dialog frame makes it a Dialog. Any other window keeps the Kind that TWindowRole starts
  // with.
  if (W->ExStyle & WS_EX_TOOLWINDOW)
    R.Kind = TWindowRole::Utility;
  else if (Owned || (W->ExStyle & WS_EX_DLGMODALFRAME))
    R.Kind = TWindowRole::Dialog;
  return R;
}

// Removes every occurrence of W; the erase-remove pass does nothing when W is absent.
void ZOrderRemove(TWnd* W) {
  auto& L = Srv().TopLevels;
  L.erase(std::remove(L.begin(), L.end(), W), L.end());
}

// Before is taken by value so the moved window can be erased from the copy. Comparing index by
// index, each other window whose position shifted is marked dirty if it is visible or has
// RedrawOff. Example: Before A, W, B and After W, A, B both become A, B, so nothing is marked; the
// moved window's own rectangle is handled by the caller.
void MarkRestacked(std::vector<TWnd*> Before, TWnd* Moved) {
  std::vector<TWnd*> After = Srv().TopLevels;
  std::erase(Before, Moved);
  std::erase(After, Moved);
  for (std::size_t I = 0; I < After.size(); ++I)
    if ((I >= Before.size() || Before[I] != After[I]) && ((After[I]->Style & WS_VISIBLE) || After[I]->RedrawOff))
      MarkScreenDirty(After[I]->Rect);
}

void ZOrderInsert(TWnd* W, HWND After) {
  auto& L = Srv().TopLevels;
  ZOrderRemove(W);
  const bool Topmost = W->ExStyle & WS_EX_TOPMOST;
  // Topmost windows form the leading run of TopLevels. W may only land inside its own band: the
  // topmost band is 0 to TopCount, the normal band is TopCount to the end.
  int TopCount = 0;
  while (TopCount < int(L.size()) && (L[std::size_t(TopCount)]->ExStyle & WS_EX_TOPMOST)) ++TopCount;
  const int BandStart = Topmost ? 0 : TopCount;
  const int BandEnd = Topmost ? TopCount : int(L.size());
  int Pos = BandStart;
  if (After == HWND_BOTTOM) {
    Pos = BandEnd;
  } else if (After != HWND_TOP && After != HWND_TOPMOST && After != HWND_NOTOPMOST) {
    TWnd* A = Find(After);
    int I = A ? IndexOf(L, A) : -1;
    // The slot after After is clamped into the band. Example: L = T1, T2, A, B with T1 and T2
    // topmost; a normal W inserted after T1 gives clamp(1, 2, 4) = 2, the top of the normal band.
    if (I >= 0) Pos = std::clamp(I + 1, BandStart, BandEnd);
  }
  // An owned window stays above its owner.
  if (W->Owner) {
    int O = IndexOf(L, W->Owner);
    // Pos greater than O would put W below its owner, so W takes the owner's slot, just above it.
    // For a normal window owned by a topmost one, it is held at the top of its band instead.
    if (O >= 0 && Pos > O) Pos = std::max(O, BandStart);
  }
  L.insert(L.begin() + Pos, W);
  LiftOwned(W);
}

bool SetWindowPosImpl(TWnd* Win, HWND InsertAfter, int X, int Y, int Cx, int Cy, UINT Flags) {
  auto& S = Srv();
  // The reference keeps the window object alive while messages are sent. After each Send the Dead
  // check returns false if a handler destroyed it.
  TWndRef W = FindRef(Win ? Win->Handle : nullptr);
  if (!W) return false;
  WINDOWPOS Pos{W->Handle, InsertAfter, X, Y, Cx, Cy, Flags};
  // The current position and size are filled in so the WM_WINDOWPOSCHANGING handler sees real
  // values.
  if (Flags & SWP_NOMOVE) {
    Pos.x = W->Rect.Left;
    Pos.y = W->Rect.Top;
  }
  if (Flags & SWP_NOSIZE) {
    Pos.cx = W->Rect.Width();
    Pos.cy = W->Rect.Height();
  }
  // Show and hide requests that change nothing are dropped, so Shown and Hidden below only reflect
  // real changes.
  if (W->Style & WS_VISIBLE) Pos.flags &= ~UINT(SWP_SHOWWINDOW);
  else Pos.flags &= ~UINT(SWP_HIDEWINDOW);
  if (!(Pos.flags & SWP_NOSENDCHANGING)) {
    Send(W.get(), WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&Pos));
    if (W->Dead) return false;
  }
  // The handler may rewrite both flags and fields. Any SWP_NOMOVE or SWP_NOSIZE it added restores
  // the current values again.
  Flags = Pos.flags;
  if (Flags & SWP_NOMOVE) {
    Pos.x = W->Rect.Left;
    Pos.y = W->Rect.Top;
  }
  if (Flags & SWP_NOSIZE) {
    Pos.cx = W->Rect.Width();
    Pos.cy = W->Rect.Height();
  }
  // Negative sizes become 0 and sizes above the surface limit are capped.
  Pos.cx = std::clamp(Pos.cx, 0, TSurface::MaxSide);
  Pos.cy = std::clamp(Pos.cy, 0, TSurface::MaxSide);

  const TRect OldRect = W->Rect;
  const TRect OldClient = W->Client;
  const TRect NewRect{Pos.x, Pos.y, Pos.x + Pos.cx, Pos.y + Pos.cy};
  const bool Moved = NewRect.Left != OldRect.Left || NewRect.Top != OldRect.Top;
  const bool Sized = NewRect.Width() != OldRect.Width() || NewRect.Height() != OldRect.Height();
  const bool WasVisible = W->Style & WS_VISIBLE;
  const bool TopLevel = !W->Parent;

  bool ZChanged = false;
  std::vector<TWnd*> ZBefore;
  if (!(Flags & SWP_NOZORDER)) {
    HWND After = Pos.hwndInsertAfter;
    // HWND_TOPMOST and HWND_NOTOPMOST change the window's band through its style and then place it
    // at the top of that band. For a child these values only mean "front".
    if (TopLevel) {
      if (After == HWND_TOPMOST) {
        W->ExStyle |= WS_EX_TOPMOST;
        After = HWND_TOP;
      } else if (After == HWND_NOTOPMOST) {
        W->ExStyle &= ~DWORD(WS_EX_TOPMOST);
        After = HWND_TOP;
      }
      ZBefore = S.TopLevels;
      ZOrderInsert(W.get(), After);
      // The comparison covers the whole list, so owned windows that LiftOwned moved also count as
      // a change.
      ZChanged = ZBefore != S.TopLevels;
    } else {
      std::vector<TWnd*> Before = W->Parent->Children;
      ZOrderChild(W.get(), After);
      ZChanged = Before != W->Parent->Children;
    }
  }

  const bool FrameChanged = Flags & SWP_FRAMECHANGED;
  if (Moved || Sized || FrameChanged) {
    W->Rect = NewRect;
    // rgrc[2] holds the old client area converted from window-relative coordinates to the
    // coordinates of the window rectangles. The handler returns the new client area in rgrc[0].
    NCCALCSIZE_PARAMS P;
    P.rgrc[0] = NewRect;
    P.rgrc[1] = OldRect;
    P.rgrc[2] = OldClient;
    OffsetRect(&P.rgrc[2], OldRect.Left, OldRect.Top);
    P.lppos = &Pos;
    Send(W.get(), WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&P));
    if (W->Dead) return false;
    TRect C = P.rgrc[0];
    // The client rectangle is converted back to window-relative and clamped inside the window.
    // Example: a 100x80 window at (10,20) whose handler returns {0,30,120,110} yields
    // {-10,10,110,90}, which becomes {0,10,100,80}.
    OffsetRect(&C, -W->Rect.Left, -W->Rect.Top);
    C.Left = std::clamp(C.Left, 0, W->Rect.Width());
    C.Top = std::clamp(C.Top, 0, W->Rect.Height());
    C.Right = std::clamp(C.Right, C.Left, W->Rect.Width());
    C.Bottom = std::clamp(C.Bottom, C.Top, W->Rect.Height());
    W->Client = C;
  }
  // Compares the client origin in the parent's coordinates, so moving the window also moves the
  // client area.
  const bool ClientMoved = W->Rect.Left + W->Client.Left != OldRect.Left + OldClient.Left ||
                           W->Rect.Top + W->Client.Top != OldRect.Top + OldClient.Top;
  const bool ClientSized =
      W->Client.Width() != OldClient.Width() || W->Client.Height() != OldClient.Height();

  if (Flags & SWP_SHOWWINDOW) W->Style |= WS_VISIBLE;
  if (Flags & SWP_HIDEWINDOW) W->Style &= ~DWORD(WS_VISIBLE);
  const bool Visible = W->Style & WS_VISIBLE;
  const bool Shown = !WasVisible && Visible;
  const bool Hidden = WasVisible && !Visible;
  const bool Redraw = !(Flags & SWP_NOREDRAW);
  if (TopLevel && Shown) W->ShownNoActivate = (Flags & SWP_NOACTIVATE) != 0;

  // Sized with its client area where it was in the window: the pixels of what lies inside stay valid.
  const bool SizedInPlace = Sized && !Shown && !FrameChanged && W->Client.TopLeft() == OldClient.TopLeft();
  if (TopLevel) {
    if (Sized || Shown) EnsureSurface(W.get());
    if (Moved || Sized || Shown || Hidden || ZChanged) {
      // Windows with RedrawOff are marked even while hidden, at both their old and new places.
      if (WasVisible || W->RedrawOff) MarkScreenDirty(OldRect);
      if (Visible || W->RedrawOff) MarkScreenDirty(W->Rect);
    }
    if (ZChanged) MarkRestacked(ZBefore, W.get());
    // The most specific case wins: a partial repaint when sized in place, the whole window when
    // shown or resized, or only the frame when the frame changed. The client area and its children
    // are repainted too when the frame change moved the client.
    if (Redraw && Visible && SizedInPlace) InvalidateResized(W.get(), OldClient);
    else if (Redraw && Visible && (Shown || Sized)) InvalidateWhole(W.get());
    else if (Redraw && Visible && FrameChanged) {
      W->NcDirty = true;
      if (ClientMoved) InvalidateWnd(W.get(), nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    if (auto* B = Backend()) {
      if (Shown) B->WindowShown(W->Handle, W->Rect, WindowRoleOf(W.get()), W->Text);
      if (Hidden) B->WindowHidden(W->Handle);
      // A window that was just shown already reported its rectangle through WindowShown.
      if (!Shown && Visible && (Moved || Sized)) B->WindowMoved(W->Handle, W->Rect);
    }
    if (Shown || Hidden || ZChanged) NotifyRestack();
  } else if (Redraw) {
    if (Hidden) {
      // A hidden child leaves its old place for the parent and siblings to repaint.
      InvalidateParentArea(W.get(), OldRect);
    } else if (Visible && IsVisibleChain(W->Parent)) {
      // Sized in place, a window that clips its siblings and kept its place among them leaves them alone
      // where it still lies.
      const bool InPlace = SizedInPlace && !Moved && !ZChanged && WasVisible && (W->Style & WS_CLIPSIBLINGS);
      // The uncovered strip of the old place and the newly exposed client strip are the only areas
      // invalidated.
      if (InPlace) {
        InvalidateUncovered(W.get(), OldRect);
        InvalidateResized(W.get(), OldClient);
      } else if (Shown || Moved || Sized) {
        if (WasVisible) InvalidateParentArea(W.get(), OldRect);
        InvalidateWhole(W.get());
      } else if (ZChanged) {
        // A pure z-order change repaints the area the window covers, with its siblings now stacked
        // differently.
        InvalidateParentArea(W.get(), W->Rect);
      } else if (FrameChanged) {
        W->NcDirty = true;
        if (ClientMoved || ClientSized) InvalidateWhole(W.get());
      }
    }
  }
  // Open device contexts are refreshed even with SWP_NOREDRAW, because their clipping depends on
  // geometry and stacking.
  if (Moved || Sized || Shown || Hidden || ZChanged || FrameChanged) UpdateOpenDCs();

  // This also runs on a plain move or resize without SWP_NOACTIVATE, activating a visible
  // top-level window that is not active yet.
  if (TopLevel && Visible && !Hidden && !(Flags & SWP_NOACTIVATE) && S.Active != W->Handle &&
      !(W->ExStyle & WS_EX_NOACTIVATE)) {
    ActivateWindow(W.get(), WA_ACTIVE, false);
    if (W->Dead) return false;
  }
  if (Hidden && TopLevel && S.Active == W->Handle) {
    ActivateOther(W.get());
    if (W->Dead) return false;
  }

  Pos.x = W->Rect.Left;
  Pos.y = W->Rect.Top;
  Pos.cx = W->Rect.Width();
  Pos.cy = W->Rect.Height();
  // SWP_STATECHANGED is internal and is stripped. When it was set, SWP_NOCLIENTSIZE is left off,
  // so WM_SIZE follows a minimize or maximize even when the client size did not change.
  Pos.flags = Flags & ~UINT(SWP_STATECHANGED);
  if (!ClientSized && !(Flags & SWP_STATECHANGED)) Pos.flags |= SWP_NOCLIENTSIZE;
  if (!ClientMoved) Pos.flags |= SWP_NOCLIENTMOVE;
  Send(W.get(), WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&Pos));
  return !W->Dead;
}

// DefWindowProc's part of WM_WINDOWPOSCHANGED.
void WindowPosChanged(TWnd* W, const WINDOWPOS* Pos) {
  if (!Pos) return;
  // Keeps W alive while WM_MOVE is handled, so the Dead check is meaningful.
  TWndRef Hold = FindRef(W->Handle);
  if (!(Pos->flags & SWP_NOCLIENTMOVE)) {
    // The origin sent with WM_MOVE is the client area's top-left in the parent's coordinates.
    TPoint Org{W->Rect.Left + W->Client.Left, W->Rect.Top + W->Client.Top};
    Send(W, WM_MOVE, 0, PointToLParam(Org));
    if (W->Dead) return;
  }
  if (!(Pos->flags & SWP_NOCLIENTSIZE))
    Send(W, WM_SIZE, SizeType(W), MAKELPARAM(WORD(W->Client.Width()), WORD(W->Client.Height())));
}

namespace {

// The classic arrangement: minimized bars side by side along the bottom of the work area (the
// parent's client area for a child), left to right, each in the first place no other one takes.
TRect MinimizedSlot(TWnd* W) {
  const int Cx = GetSystemMetrics(SM_CXMINIMIZED), Cy = GetSystemMetrics(SM_CYMINIMIZED);
  const TRect Area = W->Parent ? TRect{0, 0, W->Parent->Client.Width(), W->Parent->Client.Height()} : Srv().WorkArea;
  const std::vector<TWnd*>& Siblings = W->Parent ? W->Parent->Children : Srv().TopLevels;
  // Slots fill rows left to right, and rows go upward from the bottom. Example: area width 1000
  // with Cx 160 gives PerRow 6; slot 7 is column 1 of the second row, at Left + 160 and Bottom -
  // 2*Cy.
  const int PerRow = std::max(1, Area.Width() / Cx);
  for (int Slot = 0;; ++Slot) {
    const TRect R = Bounds(Area.Left + (Slot % PerRow) * Cx, Area.Bottom - (Slot / PerRow + 1) * Cy, Cx, Cy);
    const bool Taken = std::any_of(Siblings.begin(), Siblings.end(), [&](TWnd* S) {
      // A slot is taken only by a visible, minimized sibling whose rectangle is exactly R.
      return S != W && (S->Style & (WS_MINIMIZE | WS_VISIBLE)) == (WS_MINIMIZE | WS_VISIBLE) && S->Rect == R;
    });
    // Past 4096 slots the search stops and hands out the current slot even if it is taken.
    if (!Taken || Slot > 4096) return R;
  }
}

void ShowState(TWnd* W, DWORD State, UINT Flags) {
  const DWORD Old = W->Style & (WS_MINIMIZE | WS_MAXIMIZE);
  // The state is unchanged, so only the flags and HWND_TOP are applied, with no move or size.
  if (Old == State) {
    SetWindowPosImpl(W, HWND_TOP, 0, 0, 0, 0, Flags | SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  // The normal rectangle is saved only when leaving the normal state, so going from maximized to
  // minimized keeps the rectangle from before maximizing.
  if (!Old) W->NormalRect = W->Rect;
  if (State & WS_MINIMIZE) W->RestoreMaximized = (Old & WS_MAXIMIZE) != 0;
  W->Style = (W->Style & ~DWORD(WS_MINIMIZE | WS_MAXIMIZE)) | State;
  TRect R = W->NormalRect;
  if (State & WS_MAXIMIZE) {
    MINMAXINFO Info;
    GetMinMax(W, &Info);
    // The style already carries the new state if a handler destroyed the window during GetMinMax.
    if (W->Dead) return;
    if (W->Parent) {
      TRect C = W->Parent->Client;
      R = {0, 0, C.Width(), C.Height()};
      TRect Adj = R;
      // The parent's client area is grown by the frame, without scroll bar styles, so the child's
      // own client area fills the parent's client area.
      AdjustWindowRectEx(&Adj, W->Style & ~DWORD(WS_VSCROLL | WS_HSCROLL), FALSE, W->ExStyle);
      R = Adj;
    } else {
      R = Bounds(Info.ptMaxPosition.X, Info.ptMaxPosition.Y, Info.ptMaxSize.X, Info.ptMaxSize.Y);
    }
  } else if (State & WS_MINIMIZE) {
    auto* B = Backend();
    // A top-level window that the backend iconified is parked off screen; otherwise it takes a
    // free slot.
    if (!W->Parent && B && B->Iconify(W->Handle, true))
      R = Bounds(-32000, -32000, GetSystemMetrics(SM_CXMINIMIZED), GetSystemMetrics(SM_CYMINIMIZED));
    else
      R = MinimizedSlot(W);
  }
  if ((Old & WS_MINIMIZE) && !W->Parent)
    if (auto* B = Backend()) B->Iconify(W->Handle, false);
  // A minimized window keeps what it will be restored to, maximized or not.
  if (!(State & WS_MINIMIZE) && !W->Parent)
    if (auto* B = Backend()) B->Maximize(W->Handle, (State & WS_MAXIMIZE) != 0);
  // SWP_FRAMECHANGED recomputes the client area for the new state, and SWP_STATECHANGED forces
  // WM_SIZE.
  SetWindowPosImpl(W, HWND_TOP, R.Left, R.Top, R.Width(), R.Height(), Flags | SWP_FRAMECHANGED | SWP_STATECHANGED);
}

}  // namespace

}  // namespace zv::win

using namespace zv::win;

BOOL ShowWindow(HWND Wnd, int Cmd) {
  TServerLock L;
  TWndRef W = FindRef(Wnd);
  if (!W) return FALSE;
  // Every path returns the visibility from before the call; SW_HIDE on a hidden window returns
  // FALSE without sending anything.
  const BOOL WasVisible = (W->Style & WS_VISIBLE) ? TRUE : FALSE;
  const bool Child = W->Parent != nullptr;
  UINT Flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
  if (Child) Flags |= SWP_NOACTIVATE;
  auto ShowMsg = [&](BOOL Show) {
    // WM_SHOWWINDOW is sent only when visibility actually changes. A handler that destroys the
    // window ends the command early.
    if (bool(Show) != bool(WasVisible)) Send(W.get(), WM_SHOWWINDOW, Show, 0);
    return !W->Dead;
  };
  switch (Cmd) {
    case SW_HIDE:
      if (!WasVisible) return FALSE;
      if (!ShowMsg(FALSE)) return WasVisible;
      SetWindowPosImpl(W.get(), nullptr, 0, 0, 0, 0, Flags | SWP_HIDEWINDOW | SWP_NOACTIVATE);
      return WasVisible;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
    case SW_SHOW: {
      UINT F = Flags | SWP_SHOWWINDOW;
      if (Cmd != SW_SHOW) F |= SWP_NOACTIVATE;
      else if (!Child) F &= ~UINT(SWP_NOZORDER);
      if (!ShowMsg(TRUE)) return WasVisible;
      // A hidden window shown while minimized or maximized goes through ShowState. With the state
      // unchanged, that only shows it at the top of its z-order.
      if (W->Style & (WS_MAXIMIZE | WS_MINIMIZE) && !WasVisible && Cmd == SW_SHOW)
        ShowState(W.get(), W->Style & (WS_MAXIMIZE | WS_MINIMIZE), F & ~UINT(SWP_NOZORDER));
      else
        SetWindowPosImpl(W.get(), HWND_TOP, 0, 0, 0, 0, F);
      return WasVisible;
    }
    case SW_SHOWMAXIMIZED:
      if (!ShowMsg(TRUE)) return WasVisible;
      ShowState(W.get(), WS_MAXIMIZE, (Flags & ~UINT(SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE)) | SWP_SHOWWINDOW);
      return WasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
      if (!ShowMsg(TRUE)) return WasVisible;
      UINT F = (Flags & ~UINT(SWP_NOMOVE | SWP_NOSIZE)) | SWP_SHOWWINDOW | SWP_NOACTIVATE;
      ShowState(W.get(), WS_MINIMIZE, F);
      // Only SW_MINIMIZE hands activation to another window; the other minimize commands leave
      // activation where it is.
      if (!W->Dead && Cmd == SW_MINIMIZE && Srv().Active == Wnd) ActivateOther(W.get());
      return WasVisible;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    // Any command not listed is treated as showing the window in its normal state.
    default:
      if (!ShowMsg(TRUE)) return WasVisible;
      // A window minimized from maximized is restored to maximized, as it was.
      if (Cmd == SW_RESTORE && (W->Style & WS_MINIMIZE) && W->RestoreMaximized) {
        ShowState(W.get(), WS_MAXIMIZE, (Flags & ~UINT(SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE)) | SWP_SHOWWINDOW);
        return WasVisible;
      }
      ShowState(W.get(), 0, (Flags & ~UINT(SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE)) | SWP_SHOWWINDOW);
      return WasVisible;
  }
}

BOOL ShowOwnedPopups(HWND Owner, BOOL Show) {
  TServerLock L;
  TWnd* O = Find(Owner);
  if (!O) return FALSE;
  // Handles are collected first because ShowWindow sends messages that can change TopLevels during
  // the loop.
  std::vector<HWND> List;
  for (TWnd* T : Srv().TopLevels)
    if (T->Owner == O && (T->Style & WS_POPUP)) List.push_back(T->Handle);
  for (HWND H : List) ShowWindow(H, Show ? SW_SHOWNOACTIVATE : SW_HIDE);
  return TRUE;
}

BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // These flags are set only inside this file, so values from callers are cleared. Children are
  // never activated through this call.
  Flags &= ~UINT(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE | SWP_STATECHANGED);
  if (W->Parent) Flags |= SWP_NOACTIVATE;
  return SetWindowPosImpl(W, InsertAfter, X, Y, Width, Height, Flags) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL Repaint) {
  // Repaint FALSE maps to SWP_NOREDRAW; geometry still changes and open DCs are still refreshed.
  return SetWindowPos(Wnd, nullptr, X, Y, Width, Height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0u : UINT(SWP_NOREDRAW)));
}

// A top-level window is also activated here, since SWP_NOACTIVATE is not passed.
BOOL BringWindowToTop(HWND Wnd) { return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {
struct TDeferred {
  std::vector<WINDOWPOS> List;
};
}  // namespace

HDWP BeginDeferWindowPos(int Count) {
  // The handle is a heap TDeferred. Count only reserves space, clamped to 0 to 4096, and does not
  // limit how many entries are added.
  auto* D = new TDeferred;
  D->List.reserve(std::size_t(std::clamp(Count, 0, 4096)));
  return D;
}

HDWP DeferWindowPos(HDWP Info, HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags) {
  if (!Info) return nullptr;
  // Entries are stored as given; nothing is checked until EndDeferWindowPos applies them.
  static_cast<TDeferred*>(Info)->List.push_back({Wnd, InsertAfter, X, Y, Width, Height, Flags});
  return Info;
}

BOOL EndDeferWindowPos(HDWP Info) {
  if (!Info) return FALSE;
  auto* D = static_cast<TDeferred*>(Info);
  // The handle is freed before any entry is applied, so it is invalid after this call. Entries are
  // applied one by one in the order they were deferred, and their individual results are ignored.
  std::vector<WINDOWPOS> List = std::move(D->List);
  delete D;
  for (auto& P : List) SetWindowPos(P.hwnd, P.hwndInsertAfter, P.x, P.y, P.cx, P.cy, P.flags);
  return TRUE;
}

BOOL GetWindowPlacement(HWND Wnd, WINDOWPLACEMENT* Placement) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W || !Placement) return FALSE;
  Placement->flags = 0;
  // Minimized takes precedence over maximized, then visible; a hidden window in the normal state
  // reports SW_HIDE.
  Placement->showCmd = (W->Style & WS_MINIMIZE)   ? UINT(SW_SHOWMINIMIZED)
                       : (W->Style & WS_MAXIMIZE) ? UINT(SW_SHOWMAXIMIZED)
                       : (W->Style & WS_VISIBLE)  ? UINT(SW_SHOWNORMAL)
                                                  : UINT(SW_HIDE);
  Placement->ptMinPosition = {-1, -1};
  Placement->ptMaxPosition = {-1, -1};
  // While minimized or maximized, the saved NormalRect is reported; otherwise the current
  // rectangle is.
  Placement->rcNormalPosition = (W->Style & (WS_MINIMIZE | WS_MAXIMIZE)) ? W->NormalRect : W->Rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND Wnd, const WINDOWPLACEMENT* Placement) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W || !Placement) return FALSE;
  const TRect& R = Placement->rcNormalPosition;
  // For a minimized or maximized window the rectangle is only stored and takes effect on restore;
  // otherwise the window is moved now. The minimized and maximized positions are not read.
  if (W->Style & (WS_MINIMIZE | WS_MAXIMIZE))
    W->NormalRect = R;
  else
    SetWindowPosImpl(W, nullptr, R.Left, R.Top, R.Width(), R.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // Moving sends messages whose handlers may destroy the window, so it is looked up again before
  // showing.
  if (Find(Wnd)) ShowWindow(Wnd, int(Placement->showCmd));
  return TRUE;
}

// The comma operator discards ShowWindow's result; these return whether the window still exists
// afterwards.
BOOL CloseWindow(HWND Wnd) { return ShowWindow(Wnd, SW_MINIMIZE), IsWindow(Wnd); }
BOOL OpenIcon(HWND Wnd) { return ShowWindow(Wnd, SW_RESTORE), IsWindow(Wnd); }

// ---- Geometry queries ---------------------------------------------------------------------------------

BOOL GetWindowRect(HWND Wnd, TRect* Rect) {
  TServerLock L;
  if (!Rect) return FALSE;
  if (Wnd == DesktopHandle()) {
    *Rect = {0, 0, Srv().ScreenWidth, Srv().ScreenHeight};
    return TRUE;
  }
  TWnd* W = Find(Wnd);
  if (!W) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *Rect = WindowScreenRect(W);
  return TRUE;
}

BOOL GetClientRect(HWND Wnd, TRect* Rect) {
  TServerLock L;
  if (!Rect) return FALSE;
  if (Wnd == DesktopHandle()) {
    *Rect = {0, 0, Srv().ScreenWidth, Srv().ScreenHeight};
    return TRUE;
  }
  TWnd* W = Find(Wnd);
  if (!W) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *Rect = {0, 0, W->Client.Width(), W->Client.Height()};
  return TRUE;
}

namespace {
bool OriginOf(HWND Wnd, TPoint* P) {
  // A null handle and the desktop both map to origin 0,0, so mapping through them yields screen
  // coordinates.
  if (!Wnd || Wnd == DesktopHandle()) {
    *P = {0, 0};
    return true;
  }
  TWnd* W = Find(Wnd);
  if (!W) return false;
  *P = ClientOriginScreen(W);
  return true;
}
}  // namespace

BOOL ClientToScreen(HWND Wnd, TPoint* Point) {
  TServerLock L;
  TPoint O;
  if (!Point || !OriginOf(Wnd, &O)) return FALSE;
  Point->X += O.X;
  Point->Y += O.Y;
  return TRUE;
}

BOOL ScreenToClient(HWND Wnd, TPoint* Point) {
  TServerLock L;
  TPoint O;
  if (!Point || !OriginOf(Wnd, &O)) return FALSE;
  Point->X -= O.X;
  Point->Y -= O.Y;
  return TRUE;
}

int MapWindowPoints(HWND From, HWND To, TPoint* Points, UINT Count) {
  TServerLock L;
  TPoint A, B;
  if (!OriginOf(From, &A) || !OriginOf(To, &B)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Example: From's client origin (100,50) and To's (20,10) give Dx 80, Dy 40; the point (5,5)
  // becomes (85,45).
  const int Dx = A.X - B.X, Dy = A.Y - B.Y;
  for (UINT I = 0; Points && I < Count; ++I) {
    Points[I].X += Dx;
    Points[I].Y += Dy;
  }
  // The offset is packed as two 16-bit words, low word Dx and high word Dy; negative offsets are
  // stored in their 16-bit form. With Points null, only this value is produced.
  return int(MAKELONG(WORD(Dx), WORD(Dy)));
}

BOOL AdjustWindowRectEx(TRect* Rect, DWORD Style, BOOL, DWORD ExStyle) {
  if (!Rect) return FALSE;
  // A 10000x10000 probe window is passed through the default non-client calculation, and the inset
  // on each side is added to Rect. Example: a computed client of {3,25,9997,9997} grows Rect by 3
  // at the left, 25 at the top, and 3 at the right and bottom.
  TWnd Probe;
  Probe.Style = Style & ~DWORD(WS_VSCROLL | WS_HSCROLL);
  Probe.ExStyle = ExStyle;
  Probe.Rect = {0, 0, 10000, 10000};
  TRect C = Probe.Rect;
  DefaultNcCalcSize(&Probe, &C);
  Rect->Left -= C.Left;
  Rect->Top -= C.Top;
  Rect->Right += Probe.Rect.Right - C.Right;
  Rect->Bottom += Probe.Rect.Bottom - C.Bottom;
  return TRUE;
}

// The menu flag reaches AdjustWindowRectEx, which ignores it.
BOOL AdjustWindowRect(TRect* Rect, DWORD Style, BOOL Menu) { return AdjustWindowRectEx(Rect, Style, Menu, 0); }

HWND WindowFromPoint(TPoint Point) {
  TServerLock L;
  int Hit = HTNOWHERE;
  // The hit-test code is discarded; only the window is returned.
  return HitTestScreen(Point, &Hit);
}

namespace {
bool ContainsPoint(TWnd* C, TPoint P) {  // P in the parent's client coordinates
  if (!PtInRect(&C->Rect, P)) return false;
  // The window region is in window-relative coordinates, so the point is shifted by the window's
  // top-left corner first.
  return !C->WindowRgn || C->WindowRgn->Contains(P.X - C->Rect.Left, P.Y - C->Rect.Top);
}
}  // namespace

HWND ChildWindowFromPointEx(HWND Parent, TPoint Point, UINT Flags) {
  TServerLock L;
  TWnd* P = Find(Parent);
  if (!P) return nullptr;
  // The point is in the parent's client coordinates; outside the client area the result is null
  // rather than Parent.
  if (Point.X < 0 || Point.Y < 0 || Point.X >= P->Client.Width() || Point.Y >= P->Client.Height()) return nullptr;
  // Children are checked front first, so the topmost match wins; with no match the parent itself
  // is returned.
  for (TWnd* C : P->Children) {
    if ((Flags & CWP_SKIPINVISIBLE) && !(C->Style & WS_VISIBLE)) continue;
    if ((Flags & CWP_SKIPDISABLED) && (C->Style & WS_DISABLED)) continue;
    if ((Flags & CWP_SKIPTRANSPARENT) && (C->ExStyle & WS_EX_TRANSPARENT)) continue;
    if (ContainsPoint(C, Point)) return C->Handle;
  }
  return Parent;
}

HWND ChildWindowFromPoint(HWND Parent, TPoint Point) { return ChildWindowFromPointEx(Parent, Point, CWP_ALL); }

HWND RealChildWindowFromPoint(HWND Parent, TPoint Point) {
  return ChildWindowFromPointEx(Parent, Point, CWP_SKIPINVISIBLE);
}

// ---- Window regions -----------------------------------------------------------------------------------

int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) return 0;
  TRect Old = W->Rect;
  if (Rgn) {
    TRegionData D;
    // If the region cannot be read, the call fails and the caller keeps the HRGN. On success the
    // data is copied and the handle deleted, so ownership of the handle passes to this call.
    if (!GetRegionData(Rgn, D)) return 0;
    W->WindowRgn = std::move(D);
    DeleteObject(Rgn);
  } else {
    W->WindowRgn.reset();
  }
  // A visible top-level window always marks its old screen area dirty; a child's parent is
  // repainted only when Redraw is set.
  if (W->Style & WS_VISIBLE) {
    if (!W->Parent)
      MarkScreenDirty(Old);
    else if (Redraw)
      InvalidateParentArea(W, Old);
    if (Redraw) InvalidateWhole(W);
  }
  // Open DCs are refreshed even for hidden windows, since their clipping follows the window
  // region.
  UpdateOpenDCs();
  return 1;
}

int GetWindowRgn(HWND Wnd, HRGN Rgn) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W || !W->WindowRgn || !Rgn) return ERROR;
  // Overwrites the caller's region with a copy of the window region; the window keeps its own
  // data.
  SetRegionData(Rgn, *W->WindowRgn);
  return W->WindowRgn->Kind();
}
