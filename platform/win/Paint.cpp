// Update regions, painting, window and screen device contexts, surfaces and the composed screen,
// scrolling a window's pixels.

#include <algorithm>
#include <cstring>

#include "platform/gdi/ImageList.h"
#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

// Takes the region by value and returns the shifted copy, leaving the caller's region unchanged.
TRegionData Offsetted(TRegionData R, int Dx, int Dy) {
  R.Offset(Dx, Dy);
  return R;
}

// The window's full rectangle placed at the given surface position, cut by its window region if it
// has one. That region is shifted by the same offset, so it is treated as window-relative.
TRegionData WindowShape(TWnd* W, TPoint SurfaceTopLeft) {
  TRect R = Bounds(SurfaceTopLeft.X, SurfaceTopLeft.Y, W->Rect.Width(), W->Rect.Height());
  TRegionData Shape(R);
  if (W->WindowRgn) Shape = Shape.Intersect(Offsetted(*W->WindowRgn, R.Left, R.Top));
  return Shape;
}

// Visible windows, and windows with RedrawOff set, take part in screen composition.
bool Composed(TWnd* T) { return (T->Style & WS_VISIBLE) || T->RedrawOff; }

// Returns the region a DC may draw into, in surface coordinates. A screen DC starts from the whole
// screen. A window DC starts from the visible client or window area and is narrowed to its paint
// region, which is client-relative and so shifted by the surface origin plus the client offset.
// The clip region is shifted by the top-level's screen position before it is intersected or
// subtracted.
TRegionData DCRegion(const TOpenDC& E) {
  auto& S = Srv();
  if (!E.Wnd) {
    TRegionData R(TRect{0, 0, S.ScreenWidth, S.ScreenHeight});
    if (E.Clip) R = E.Intersect ? R.Intersect(*E.Clip) : R.Subtract(*E.Clip);
    return R;
  }
  TWnd* W = Find(E.Wnd);
  if (!W) return TRegionData();
  const bool Client = !(E.Flags & DCX_WINDOW);
  TRegionData R = VisibleRegion(W, Client, E.Flags & DCX_CLIPCHILDREN, E.Flags & DCX_CLIPSIBLINGS);
  TPoint Org = SurfaceOrigin(W);
  if (E.Paint) R = R.Intersect(Offsetted(*E.Paint, Org.X + W->Client.Left, Org.Y + W->Client.Top));
  if (E.Clip) {
    TRect T = TopLevelOf(W)->Rect;
    TRegionData C = Offsetted(*E.Clip, -T.Left, -T.Top);
    R = E.Intersect ? R.Intersect(C) : R.Subtract(C);
  }
  return R;
}

// The surface position of the DC's (0, 0). For example, a top-level window with its client at (4,
// 23) gives a client-DC origin of (4, 23).
TPoint DCOrigin(TWnd* W, DWORD Flags) {
  TPoint O = SurfaceOrigin(W);
  if (!(Flags & DCX_WINDOW)) {
    O.X += W->Client.Left;
    O.Y += W->Client.Top;
  }
  return O;
}

// A screen DC composes the screen first so it sees current pixels. Window DCs draw into their
// top-level's surface. Each DC is recorded in S.DCs so UpdateOpenDCs and ReleaseDC can find it,
// and HoldsLock tells ReleaseDC to unlock.
HDC MakeDC(TOpenDC E) {
  auto& S = Srv();
  HDC DC;
  if (!E.Wnd) {
    EnsureScreen();
    ComposeScreen();
    DC = CreateSurfaceDC(S.Screen, {0, 0}, DCRegion(E));
  } else {
    TWnd* W = Find(E.Wnd);
    TWnd* Top = TopLevelOf(W);
    EnsureSurface(Top);
    DC = CreateSurfaceDC(Top->Surface, DCOrigin(W, E.Flags), DCRegion(E));
    SetDCWindow(DC, E.Wnd);
    if (W->Queue->Thread != std::this_thread::get_id()) {
      // A worker drawing on a window keeps the server to itself until ReleaseDC.
      LockServer();
      E.HoldsLock = true;
    }
  }
  if (!DC) return nullptr;
  E.DC = DC;
  S.DCs.push_back(std::move(E));
  return DC;
}

// Copies pixels of a surface so that each destination rectangle receives what lay Dx, Dy before it.
void MovePixels(TSurface& Surf, const std::vector<TRect>& Dest, int Dx, int Dy) {
  // Every source block is copied out before anything is written, so overlapping source and
  // destination rectangles in one surface never read pixels already moved. Sources and
  // destinations are each clipped to the surface, and each written rectangle is added as damage
  // for ComposeScreen.
  struct TBlock {
    TRect R;
    std::vector<DWORD> Pixels;
  };
  std::vector<TBlock> Blocks;
  const TRect Bounds = Surf.BoundsRect();
  for (const TRect& D : Dest) {
    TRect Src = D;
    OffsetRect(&Src, -Dx, -Dy);
    TRect A;
    if (!IntersectRect(&A, &Src, &Bounds)) continue;
    TBlock B;
    B.R = A;
    B.Pixels.resize(std::size_t(A.Width()) * std::size_t(A.Height()));
    for (int Y = A.Top; Y < A.Bottom; ++Y)
      std::memcpy(&B.Pixels[std::size_t(Y - A.Top) * std::size_t(A.Width())], Surf.Row(Y) + A.Left,
                  std::size_t(A.Width()) * 4);
    Blocks.push_back(std::move(B));
  }
  for (auto& B : Blocks) {
    TRect D = B.R;
    OffsetRect(&D, Dx, Dy);
    TRect A;
    if (!IntersectRect(&A, &D, &Bounds)) continue;
    // Destination row Y reads source row Y - Dy, and column A.Left reads A.Left - Dx, both
    // relative to the saved block.
    for (int Y = A.Top; Y < A.Bottom; ++Y)
      std::memcpy(Surf.Row(Y) + A.Left,
                  &B.Pixels[std::size_t(Y - Dy - B.R.Top) * std::size_t(B.R.Width()) + std::size_t(A.Left - Dx - B.R.Left)],
                  std::size_t(A.Width()) * 4);
    Surf.AddDamage(A);
  }
}

}  // namespace

// ---- Visible regions and surfaces ---------------------------------------------------------------------

TRegionData VisibleRegion(TWnd* W, bool Client, bool ClipChildren, bool ClipSiblings) {
  // Works in the top-level's surface coordinates and returns an empty region if any window in the
  // chain is hidden. Walking up the ancestors, it intersects each parent's client area and shape
  // and subtracts visible siblings listed before the current window. For W itself the sibling
  // clipping follows the argument; for ancestors it follows their WS_CLIPSIBLINGS.
  if (!W || !IsVisibleChain(W)) return TRegionData();
  TWnd* Top = TopLevelOf(W);
  const TPoint TopOrg = Top->Rect.TopLeft();
  auto ToSurface = [&](TRect R) {
    OffsetRect(&R, -TopOrg.X, -TopOrg.Y);
    return R;
  };
  TRegionData R(ToSurface(Client ? ClientScreenRect(W) : WindowScreenRect(W)));
  if (W->WindowRgn) R = R.Intersect(WindowShape(W, SurfaceOrigin(W)));
  for (TWnd* C = W; C->Parent; C = C->Parent) {
    TWnd* P = C->Parent;
    R = R.Intersect(ToSurface(ClientScreenRect(P)));
    if (P->WindowRgn) R = R.Intersect(WindowShape(P, SurfaceOrigin(P)));
    const bool Clip = C == W ? ClipSiblings : (C->Style & WS_CLIPSIBLINGS) != 0;
    if (!Clip) continue;
    for (TWnd* Sib : P->Children) {
      if (Sib == C) break;
      if (Sib->Style & WS_VISIBLE) R = R.Subtract(WindowShape(Sib, SurfaceOrigin(Sib)));
    }
  }
  if (ClipChildren)
    for (TWnd* K : W->Children)
      if (K->Style & WS_VISIBLE) R = R.Subtract(WindowShape(K, SurfaceOrigin(K)));
  return R;
}

// Only top-level windows own a surface, and children draw into it. A new surface starts filled
// with the button face colour; a size change resizes it.
void EnsureSurface(TWnd* W) {
  if (W->Parent) return;
  const int Cx = W->Rect.Width(), Cy = W->Rect.Height();
  if (!W->Surface) {
    W->Surface = std::make_shared<TSurface>(Cx, Cy);
    W->Surface->Fill(ColorToPixel(GetSysColor(COLOR_BTNFACE)));
  } else if (W->Surface->Width() != Cx || W->Surface->Height() != Cy) {
    W->Surface->Resize(Cx, Cy);
  }
}

// A missing or wrongly sized screen is rebuilt, and the whole screen is marked dirty.
void EnsureScreen() {
  auto& S = Srv();
  if (S.Screen && S.Screen->Width() == S.ScreenWidth && S.Screen->Height() == S.ScreenHeight) return;
  if (!S.Screen)
    S.Screen = std::make_shared<TSurface>(S.ScreenWidth, S.ScreenHeight);
  else
    S.Screen->Resize(S.ScreenWidth, S.ScreenHeight);
  S.ScreenDirty = TRegionData(TRect{0, 0, S.ScreenWidth, S.ScreenHeight});
}

// Parts outside the screen are dropped.
void MarkScreenDirty(const TRect& R) {
  auto& S = Srv();
  TRect A, Screen{0, 0, S.ScreenWidth, S.ScreenHeight};
  if (IntersectRect(&A, &R, &Screen)) S.ScreenDirty = S.ScreenDirty.Union(TRegionData(A));
}

// First, each top-level's damage is moved into the screen's dirty region. Damage is taken even
// from windows not composed, so it does not linger. Then the dirty area is copied from top-levels
// in list order, each claiming and removing what its shape covers, so earlier windows in the list
// cover later ones. Whatever remains is filled with the desktop colour.
void ComposeScreen() {
  auto& S = Srv();
  EnsureScreen();
  for (TWnd* T : S.TopLevels) {
    if (!T->Surface) continue;
    TRect D = T->Surface->TakeDamage();
    if (IsRectEmpty(&D) || !Composed(T)) continue;
    OffsetRect(&D, T->Rect.Left, T->Rect.Top);
    MarkScreenDirty(D);
  }
  if (S.ScreenDirty.IsEmpty()) return;
  TRegionData Remaining = S.ScreenDirty;
  for (TWnd* T : S.TopLevels) {
    if (!Composed(T) || !T->Surface || Remaining.IsEmpty()) continue;
    TRegionData Part = Remaining.Intersect(WindowShape(T, T->Rect.TopLeft()));
    if (Part.IsEmpty()) continue;
    for (const TRect& R : Part.Rects()) {
      TRect Src = R;
      OffsetRect(&Src, -T->Rect.Left, -T->Rect.Top);
      S.Screen->CopyFrom(*T->Surface, Src, R.Left, R.Top);
    }
    Remaining = Remaining.Subtract(Part);
  }
  const DWORD Desktop = ColorToPixel(GetSysColor(COLOR_BACKGROUND));
  for (const TRect& R : Remaining.Rects()) S.Screen->Fill(R, Desktop);
  S.PresentDirty = S.PresentDirty.Union(S.ScreenDirty);
  const TRegionData Composed = std::move(S.ScreenDirty);
  S.ScreenDirty = TRegionData();
  // A drag image shown over what was composed again goes back on top.
  TRect Drag;
  if (DragImageRect(&Drag) && Composed.Intersects(Drag)) {
    HDC DC = CreateSurfaceDC(S.Screen, {0, 0}, TRegionData(S.Screen->BoundsRect()));
    PaintDragImage(DC);
    DeleteDC(DC);
  }
}

// Also adds damage drawn directly on the screen surface through screen DCs. The pending region is
// cleared even when there is no backend to present it.
void Present() {
  auto& S = Srv();
  ComposeScreen();
  TRect D = S.Screen->TakeDamage();
  if (!IsRectEmpty(&D)) S.PresentDirty = S.PresentDirty.Union(TRegionData(D));
  if (S.PresentDirty.IsEmpty()) return;
  if (auto* B = Backend()) B->Present(*S.Screen, S.PresentDirty);
  S.PresentDirty = TRegionData();
}

// Recomputes each open DC's surface and region after windows change. A DC whose window no longer
// exists gets an empty region, so its drawing is discarded.
void UpdateOpenDCs() {
  for (auto& E : Srv().DCs) {
    if (!E.Wnd) {
      SetDCVisibleRegion(E.DC, {0, 0}, DCRegion(E));
      continue;
    }
    TWnd* W = Find(E.Wnd);
    if (!W) {
      SetDCVisibleRegion(E.DC, {0, 0}, TRegionData());
      continue;
    }
    TWnd* Top = TopLevelOf(W);
    EnsureSurface(Top);
    SetDCSurface(E.DC, Top->Surface, DCOrigin(W, E.Flags), DCRegion(E));
  }
}

// Empties the regions but keeps the entries, so ReleaseDC can still find and remove them.
void ReleaseWindowDCs(HWND Wnd) {
  for (auto& E : Srv().DCs)
    if (E.Wnd == Wnd) SetDCVisibleRegion(E.DC, {0, 0}, TRegionData());
}

// ---- Invalidation -------------------------------------------------------------------------------------

void InvalidateWnd(TWnd* W, const TRegionData* Rgn, UINT Flags) {
  // Rgn is client-relative and clipped to the client. Invalidation is applied before validation
  // when both flags are present, and every validation bumps the counter. Children are visited with
  // ALLCHILDREN, or when neither NOCHILDREN nor the parent's WS_CLIPCHILDREN applies. A child at
  // (10, 10) with its client at (2, 2) receives the parent point (15, 15) as client point (3, 3).
  if (!W || W->Dead || !IsVisibleChain(W)) return;
  const TRect Client{0, 0, W->Client.Width(), W->Client.Height()};
  TRegionData R = Rgn ? Rgn->Intersect(Client) : TRegionData(Client);
  if (Flags & RDW_INVALIDATE) {
    if (!R.IsEmpty()) {
      W->Update = W->Update.Union(R);
      if (Flags & RDW_ERASE) W->Erase = true;
    }
    if (Flags & RDW_FRAME) W->NcDirty = true;
    if (Flags & RDW_INTERNALPAINT) W->InternalPaint = true;
  }
  if (Flags & RDW_VALIDATE) {
    ++W->Validations;
    W->Update = W->Update.Subtract(R);
    if (W->Update.IsEmpty()) W->Erase = false;
    if (Flags & RDW_NOFRAME) W->NcDirty = false;
    if (Flags & RDW_NOINTERNALPAINT) W->InternalPaint = false;
    if (Flags & RDW_NOERASE) W->Erase = false;
  }
  const bool Kids = (Flags & RDW_ALLCHILDREN) || (!(Flags & RDW_NOCHILDREN) && !(W->Style & WS_CLIPCHILDREN));
  if (!Kids) return;
  for (TWnd* K : W->Children) {
    if (!(K->Style & WS_VISIBLE)) continue;
    TRegionData Part = Rgn ? R.Intersect(K->Rect) : TRegionData(K->Rect);
    if (Part.IsEmpty()) continue;
    Part.Offset(-K->Rect.Left - K->Client.Left, -K->Rect.Top - K->Client.Top);
    UINT KidFlags = Flags;
    TRegionData InWindow = Rgn ? R.Intersect(K->Rect) : TRegionData(K->Rect);
    TRect ClientInParent = K->Client;
    OffsetRect(&ClientInParent, K->Rect.Left, K->Rect.Top);
    // If the invalidated part reaches the child's non-client area, the child's frame is
    // invalidated too.
    if ((Flags & RDW_INVALIDATE) && !InWindow.Subtract(TRegionData(ClientInParent)).IsEmpty()) KidFlags |= RDW_FRAME;
    InvalidateWnd(K, &Part, KidFlags);
  }
}

// Invalidates the whole window, including its frame and all of its children.
void InvalidateWhole(TWnd* W) {
  if (!W || !IsVisibleChain(W)) return;
  W->NcDirty = true;
  InvalidateWnd(W, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// The rectangle is in the parent's client coordinates; top-level windows have no parent and are
// ignored.
void InvalidateParentArea(TWnd* W, const TRect& InParentClient) {
  if (!W->Parent) return;
  TRegionData R(InParentClient);
  InvalidateWnd(W->Parent, &R, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Searches depth-first, each parent before its children, with top-levels in list order. A hidden
// window's whole subtree is skipped, and only windows owned by the calling thread that match the
// filter qualify.
TWnd* FindPaintWindow(HWND Filter) {
  const auto Me = std::this_thread::get_id();
  std::function<TWnd*(TWnd*)> Visit = [&](TWnd* W) -> TWnd* {
    if (!(W->Style & WS_VISIBLE)) return nullptr;
    if (W->NeedsPaint() && W->Queue->Thread == Me && (!Filter || WindowMatches(W->Handle, Filter))) return W;
    for (TWnd* K : W->Children)
      if (TWnd* R = Visit(K)) return R;
    return nullptr;
  };
  for (TWnd* T : Srv().TopLevels)
    if (TWnd* R = Visit(T)) return R;
  return nullptr;
}

void SendNcPaint(TWnd* W) {
  // The flag is cleared before sending, so a handler that invalidates the frame again leaves it
  // set.
  W->NcDirty = false;
  Send(W, WM_NCPAINT, 1, 0);
}

// In erase-only mode it sends WM_NCPAINT and WM_ERASEBKGND, and clears Erase only when the handler
// returns nonzero. Otherwise it sends WM_PAINT, and if the handler left the window still needing
// paint, everything is validated so the window is not picked again. Children are visited through a
// snapshot of handles, and Find yields null for any destroyed meanwhile.
void PaintNow(TWnd* W, bool EraseOnly, bool Children) {
  if (!W || W->Dead || !IsVisibleChain(W)) return;
  const HWND Handle = W->Handle;
  TWndRef Hold = FindRef(Handle);
  if (EraseOnly) {
    if (W->NcDirty) SendNcPaint(W);
    if (!W->Dead && W->Erase && !W->Update.IsEmpty()) {
      HDC DC = GetDCEx(Handle, nullptr, DCX_INTERSECTUPDATE | DCX_CACHE | DCX_CLIPSIBLINGS |
                                            ((W->Style & WS_CLIPCHILDREN) ? DCX_CLIPCHILDREN : 0));
      if (Send(W, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0)) W->Erase = false;
      ReleaseDC(Handle, DC);
    }
  } else if (W->NeedsPaint()) {
    Send(W, WM_PAINT, 0, 0);
    if (!W->Dead && W->NeedsPaint()) {
      ++W->Validations;
      W->Update = TRegionData();
      W->Erase = W->NcDirty = W->InternalPaint = false;
    }
  }
  if (!Children || W->Dead) return;
  std::vector<HWND> Kids;
  for (TWnd* K : W->Children) Kids.push_back(K->Handle);
  for (HWND K : Kids) PaintNow(Find(K), EraseOnly, Children);
}

}  // namespace zv::win

using namespace zv::win;

// ---- Update regions -----------------------------------------------------------------------------------

BOOL RedrawWindow(HWND Wnd, const TRect* Update, HRGN UpdateRgn, UINT Flags) {
  // A null or desktop handle redraws every top-level with its children and frames. A region takes
  // precedence over a rectangle, and an unreadable region leaves R unset, which means the whole
  // client. UPDATENOW takes precedence over ERASENOW.
  TServerLock L;
  if (!Wnd || Wnd == DesktopHandle()) {
    std::vector<HWND> Tops;
    for (TWnd* T : Srv().TopLevels) Tops.push_back(T->Handle);
    for (HWND H : Tops) RedrawWindow(H, nullptr, nullptr, Flags | RDW_ALLCHILDREN | RDW_FRAME);
    return TRUE;
  }
  TWnd* W = Find(Wnd);
  if (!W) return FALSE;
  std::optional<TRegionData> R;
  if (UpdateRgn) {
    TRegionData D;
    if (GetRegionData(UpdateRgn, D)) R = std::move(D);
  } else if (Update) {
    R = TRegionData(*Update);
  }
  InvalidateWnd(W, R ? &*R : nullptr, Flags);
  const bool Kids = (Flags & RDW_ALLCHILDREN) || (!(Flags & RDW_NOCHILDREN) && !(W->Style & WS_CLIPCHILDREN));
  if (Flags & RDW_UPDATENOW)
    PaintNow(W, false, Kids);
  else if (Flags & RDW_ERASENOW)
    PaintNow(W, true, Kids);
  return TRUE;
}

BOOL InvalidateRect(HWND Wnd, const TRect* Rect, BOOL Erase) {
  return RedrawWindow(Wnd, Rect, nullptr, RDW_INVALIDATE | (Erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase) {
  if (!Rgn) return InvalidateRect(Wnd, nullptr, Erase);
  return RedrawWindow(Wnd, nullptr, Rgn, RDW_INVALIDATE | (Erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND Wnd, const TRect* Rect) {
  // Unlike InvalidateRect, a null window here fails instead of meaning every window.
  if (!Wnd) return FALSE;
  return RedrawWindow(Wnd, Rect, nullptr, RDW_VALIDATE);
}

BOOL ValidateRgn(HWND Wnd, HRGN Rgn) {
  if (!Wnd) return FALSE;
  return RedrawWindow(Wnd, nullptr, Rgn, RDW_VALIDATE);
}

// The bounding box is read before the optional erase, and the window is looked up again because
// erasing can destroy it.
BOOL GetUpdateRect(HWND Wnd, TRect* Rect, BOOL Erase) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) return FALSE;
  if (Rect) *Rect = W->Update.IsEmpty() ? TRect{} : W->Update.Box();
  if (Erase && W->Erase) PaintNow(W, true, false);
  W = Find(Wnd);
  return W && !W->Update.IsEmpty();
}

// The region and its kind are captured before the optional erase.
int GetUpdateRgn(HWND Wnd, HRGN Rgn, BOOL Erase) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W || !Rgn) return ERROR;
  SetRegionData(Rgn, W->Update);
  int Kind = W->Update.Kind();
  if (Erase && W->Erase) PaintNow(W, true, false);
  return Kind;
}

// Returns 0 for unknown windows.
std::uint64_t GetValidateCount(HWND Wnd) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  return W ? W->Validations : 0;
}

BOOL UpdateWindow(HWND Wnd) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) return FALSE;
  PaintNow(W, false, true);
  return TRUE;
}

// Accepts any window and does nothing.
BOOL LockWindowUpdate(HWND) { return TRUE; }

// ---- Painting -----------------------------------------------------------------------------------------

HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint) {
  // The caret is hidden and the frame painted first, since WM_NCPAINT may destroy the window. The
  // update region is then taken, with every pending flag cleared, before the DC is made, and the
  // DC is clipped to the taken region. fErase is TRUE when WM_ERASEBKGND returned 0, so the
  // application must erase.
  TServerLock L;
  TWndRef W = FindRef(Wnd);
  if (!W || !Paint) return nullptr;
  CaretHideForPaint(W.get());
  if (W->NcDirty) {
    SendNcPaint(W.get());
    if (W->Dead) return nullptr;
  }
  TRegionData Update = std::move(W->Update);
  const bool Erase = W->Erase;
  W->Update = TRegionData();
  ++W->Validations;
  W->Erase = false;
  W->InternalPaint = false;
  W->InPaint = true;
  TOpenDC E;
  E.Wnd = Wnd;
  E.Flags = DCX_CACHE | ((W->Style & WS_CLIPCHILDREN) ? DCX_CLIPCHILDREN : 0) |
            ((W->Style & WS_CLIPSIBLINGS) ? DCX_CLIPSIBLINGS : 0);
  E.Paint = Update;
  HDC DC = MakeDC(std::move(E));
  *Paint = PAINTSTRUCT{};
  Paint->hdc = DC;
  Paint->rcPaint = Update.IsEmpty() ? TRect{} : Update.Box();
  if (Erase) Paint->fErase = Send(W.get(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0) ? FALSE : TRUE;
  return DC;
}

// Releasing a paint DC does not present; the caret is shown again if the window still exists.
BOOL EndPaint(HWND Wnd, const PAINTSTRUCT* Paint) {
  TServerLock L;
  if (Paint && Paint->hdc) ReleaseDC(Wnd, Paint->hdc);
  if (TWnd* W = Find(Wnd)) {
    W->InPaint = false;
    CaretShowAfterPaint(W);
  }
  return TRUE;
}

// Marks the rectangle, or the whole screen, dirty and presents at once.
void RecomposeScreen(const TRect* ScreenRect) {
  TServerLock L;
  auto& S = Srv();
  EnsureScreen();
  MarkScreenDirty(ScreenRect ? *ScreenRect : TRect{0, 0, S.ScreenWidth, S.ScreenHeight});
  Present();
}

// ---- Device contexts ----------------------------------------------------------------------------------

HDC GetDCEx(HWND Wnd, HRGN ClipRgn, DWORD Flags) {
  // The clip region is used only with INTERSECTRGN or EXCLUDERGN, and EXCLUDERGN wins if both are
  // set. The update flags capture the update region, or its complement within the client, when the
  // DC is created; DCX_VALIDATE then clears it.
  TServerLock L;
  TOpenDC E;
  E.Flags = Flags;
  if (ClipRgn && (Flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    TRegionData D;
    if (GetRegionData(ClipRgn, D)) {
      E.Clip = std::move(D);
      E.Intersect = !(Flags & DCX_EXCLUDERGN);
    }
  }
  if (!Wnd || Wnd == DesktopHandle()) return MakeDC(std::move(E));
  TWnd* W = Find(Wnd);
  if (!W) return nullptr;
  E.Wnd = Wnd;
  if (Flags & (DCX_INTERSECTUPDATE | DCX_EXCLUDEUPDATE)) {
    E.Paint = W->Update;
    if (Flags & DCX_EXCLUDEUPDATE) E.Paint = TRegionData(TRect{0, 0, W->Client.Width(), W->Client.Height()}).Subtract(W->Update);
    if (Flags & DCX_VALIDATE) {
      ++W->Validations;
      W->Update = TRegionData();
      W->Erase = false;
    }
  }
  return MakeDC(std::move(E));
}

// Clips the client DC as the window's own clip styles say.
HDC GetDC(HWND Wnd) {
  TServerLock L;
  if (!Wnd || Wnd == DesktopHandle()) return GetDCEx(nullptr, nullptr, DCX_CACHE);
  TWnd* W = Find(Wnd);
  if (!W) return nullptr;
  return GetDCEx(Wnd, nullptr, DCX_CACHE | ((W->Style & WS_CLIPCHILDREN) ? DCX_CLIPCHILDREN : 0) |
                                   ((W->Style & WS_CLIPSIBLINGS) ? DCX_CLIPSIBLINGS : 0));
}

// Covers the whole window and never clips children.
HDC GetWindowDC(HWND Wnd) {
  TServerLock L;
  if (!Wnd || Wnd == DesktopHandle()) return GetDCEx(nullptr, nullptr, DCX_CACHE | DCX_WINDOW);
  TWnd* W = Find(Wnd);
  if (!W) return nullptr;
  return GetDCEx(Wnd, nullptr, DCX_CACHE | DCX_WINDOW | ((W->Style & WS_CLIPSIBLINGS) ? DCX_CLIPSIBLINGS : 0));
}

// Returns 0 for a DC not opened here. Drawing outside painting is presented straight away when a
// backend exists. The server lock is released last, so a worker holds it until its DC is gone.
int ReleaseDC(HWND, HDC DC) {
  TServerLock L;
  auto& V = Srv().DCs;
  auto It = std::find_if(V.begin(), V.end(), [&](const TOpenDC& E) { return E.DC == DC; });
  if (It == V.end()) return 0;
  const bool Holds = It->HoldsLock;
  const bool Painting = It->Paint.has_value();
  V.erase(It);
  DeleteDC(DC);
  // Drawing outside painting shows at once on a real display too.
  if (!Painting && Backend()) Present();
  if (Holds) UnlockServer();
  return 1;
}

// ---- Scrolling ----------------------------------------------------------------------------------------

int ScrollWindowEx(HWND Wnd, int Dx, int Dy, const TRect* Scroll, const TRect* Clip, HRGN UpdateRgn,
                   TRect* UpdateRect, UINT Flags) {
  // Area is client ∩ Scroll ∩ Clip, in client coordinates. Pixels still pending repaint are not
  // used as sources. Invalid is the exposed strip plus destinations that received no valid pixels.
  // For a 100x100 area with Dy = 10 and nothing pending, rows 10 to 99 move and rows 0 to 9 become
  // invalid.
  TServerLock L;
  TWndRef W = FindRef(Wnd);
  if (!W) return ERROR;
  const TRect Client{0, 0, W->Client.Width(), W->Client.Height()};
  TRect Area = Client;
  if (Scroll) IntersectRect(&Area, &Area, Scroll);
  if (Clip) IntersectRect(&Area, &Area, Clip);
  TRegionData Invalid;
  if (!IsRectEmpty(&Area) && IsVisibleChain(W.get())) {
    TWnd* Top = TopLevelOf(W.get());
    EnsureSurface(Top);
    const TPoint Org = DCOrigin(W.get(), 0);
    TRegionData Vis = VisibleRegion(W.get(), true, W->Style & WS_CLIPCHILDREN, W->Style & WS_CLIPSIBLINGS);
    Vis.Offset(-Org.X, -Org.Y);
    const TRegionData AreaVis = Vis.Intersect(Area);
    TRegionData Moved = Offsetted(AreaVis.Subtract(W->Update), Dx, Dy).Intersect(AreaVis);
    std::vector<TRect> Dest = Offsetted(Moved, Org.X, Org.Y).Rects();
    if (Top->Surface) MovePixels(*Top->Surface, Dest, Dx, Dy);
    Invalid = AreaVis.Subtract(Moved);
    // The pending update region moves with the pixels.
    ++W->Validations;
    // Pending update inside Area moves by the same offset; parts pushed outside Area are dropped.
    TRegionData Inside = W->Update.Intersect(Area);
    W->Update = W->Update.Subtract(TRegionData(Area)).Union(Offsetted(Inside, Dx, Dy).Intersect(Area));
  }
  // Children are moved without redraw and then fully invalidated. When Scroll is given, only
  // children touching it move, and handles are snapshotted because moves can destroy windows.
  if (Flags & SW_SCROLLCHILDREN) {
    std::vector<HWND> Kids;
    for (TWnd* K : W->Children)
      if (!Scroll || !TRegionData(K->Rect).Intersect(*Scroll).IsEmpty()) Kids.push_back(K->Handle);
    for (HWND K : Kids)
      if (TWnd* C = Find(K)) {
        SetWindowPosImpl(C, nullptr, C->Rect.Left + Dx, C->Rect.Top + Dy, 0, 0,
                         SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        if ((C = Find(K))) InvalidateWhole(C);
      }
  }
  // A window destroyed by the child moves makes the call fail.
  if (W->Dead) return ERROR;
  if ((Flags & SW_INVALIDATE) && !Invalid.IsEmpty())
    InvalidateWnd(W.get(), &Invalid, RDW_INVALIDATE | ((Flags & SW_ERASE) ? RDW_ERASE : 0) | RDW_ALLCHILDREN);
  if (UpdateRgn) SetRegionData(UpdateRgn, Invalid);
  if (UpdateRect) *UpdateRect = Invalid.IsEmpty() ? TRect{} : Invalid.Box();
  return Invalid.Kind();
}

BOOL ScrollWindow(HWND Wnd, int Dx, int Dy, const TRect* Scroll, const TRect* Clip) {
  // Children scroll only when the whole client scrolls.
  UINT Flags = SW_INVALIDATE | SW_ERASE | (Scroll ? 0u : UINT(SW_SCROLLCHILDREN));
  return ScrollWindowEx(Wnd, Dx, Dy, Scroll, Clip, nullptr, nullptr, Flags) != ERROR;
}

// Moves pixels inside the DC's clip box, or Scroll within it, shifted by the DC origin. It touches
// no update region and only reports the exposed area. It fails for DCs without a surface.
BOOL ScrollDC(HDC DC, int Dx, int Dy, const TRect* Scroll, const TRect* Clip, HRGN UpdateRgn, TRect* UpdateRect) {
  TServerLock L;
  TSurface* Surf = GetDCSurface(DC);
  TPoint Org;
  if (!Surf || !GetDCOrgEx(DC, &Org)) return FALSE;
  TRect Box;
  GetClipBox(DC, &Box);
  TRect Area = Scroll ? *Scroll : Box;
  if (Clip) IntersectRect(&Area, &Area, Clip);
  IntersectRect(&Area, &Area, &Box);
  TRegionData AreaR(Area);
  TRegionData Moved = Offsetted(AreaR, Dx, Dy).Intersect(AreaR);
  MovePixels(*Surf, Offsetted(Moved, Org.X, Org.Y).Rects(), Dx, Dy);
  TRegionData Invalid = AreaR.Subtract(Moved);
  if (UpdateRgn) SetRegionData(UpdateRgn, Invalid);
  if (UpdateRect) *UpdateRect = Invalid.IsEmpty() ? TRect{} : Invalid.Box();
  return TRUE;
}
