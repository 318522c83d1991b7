// Window classes, creation and destruction, long values, the window tree, text, properties, state.

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/win/server/Backend.h"
#include "platform/win/PropNames.h"
#include "platform/win/server/Server.h"

namespace zv::win {

HWND DesktopHandle() { return HandleOfSerial(0); }

namespace {

bool SameName(const std::string& A, const char* B) {
  std::size_t N = std::strlen(B);
  if (A.size() != N) return false;
  for (std::size_t I = 0; I < N; ++I)
    if (std::tolower(static_cast<unsigned char>(A[I])) != std::tolower(static_cast<unsigned char>(B[I]))) return false;
  return true;
}

std::shared_ptr<TClassRec> FindClass(LPCSTR Name) {
  if (!Name) return nullptr;
  for (auto& C : Srv().Classes) {
    if (IS_INTRESOURCE(Name)) {
      if (C->Atom == ATOM(reinterpret_cast<UINT_PTR>(Name))) return C;
    } else if (SameName(C->Name, Name)) {
      return C;
    }
  }
  return nullptr;
}

ATOM Register(const WNDCLASSEX& WC) {
  TServerLock L;
  if (!WC.lpszClassName || IS_INTRESOURCE(WC.lpszClassName) || !*WC.lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindClass(WC.lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto C = std::make_shared<TClassRec>();
  C->Name = WC.lpszClassName;
  C->Atom = Srv().NextAtom++;
  C->Style = WC.style;
  C->Proc = WC.lpfnWndProc ? WC.lpfnWndProc : &DefWindowProc;
  C->ClsExtra = std::clamp(WC.cbClsExtra, 0, 4096);
  C->WndExtra = std::clamp(WC.cbWndExtra, 0, 4096);
  C->Extra.assign(std::size_t(C->ClsExtra), 0);
  C->Instance = WC.hInstance;
  C->Icon = WC.hIcon;
  C->IconSm = WC.hIconSm;
  C->Cursor = WC.hCursor;
  C->Background = WC.hbrBackground;
  if (WC.lpszMenuName && !IS_INTRESOURCE(WC.lpszMenuName)) C->MenuName = WC.lpszMenuName;
  Srv().Classes.push_back(C);
  return C->Atom;
}

// Reads or writes up to a pointer's worth of extra bytes at Index.
bool ExtraAccess(std::vector<BYTE>& Extra, int Index, LONG_PTR* Get, const LONG_PTR* Set) {
  if (Index < 0 || std::size_t(Index) >= Extra.size()) return false;
  LONG_PTR Old = 0;
  if (Extra.size() - std::size_t(Index) >= sizeof(LONG_PTR)) {
    // A whole value (a control's own pointer, read on each of its messages): one fixed-size copy.
    std::memcpy(&Old, Extra.data() + Index, sizeof(LONG_PTR));
    if (Get) *Get = Old;
    if (Set) std::memcpy(Extra.data() + Index, Set, sizeof(LONG_PTR));
    return true;
  }
  std::size_t N = Extra.size() - std::size_t(Index);
  std::memcpy(&Old, Extra.data() + Index, N);
  if (Get) *Get = Old;
  if (Set) std::memcpy(Extra.data() + Index, Set, N);
  return true;
}

void SendParentNotify(TWnd* W, UINT Event) {
  if (!W->Parent || (W->ExStyle & WS_EX_NOPARENTNOTIFY)) return;
  HWND Child = W->Handle;
  LPARAM Id = W->Id;
  for (TWnd* C = W; C && C->Parent; C = C->Parent) {
    if (C->ExStyle & WS_EX_NOPARENTNOTIFY) break;
    TWndRef P = FindRef(C->Parent->Handle);
    if (!P) break;
    Send(P.get(), WM_PARENTNOTIFY, MAKEWPARAM(WORD(Event), WORD(Id)), reinterpret_cast<LPARAM>(Child));
    if (!Find(C->Handle)) break;
  }
}

// Takes the window out of the tree and the handle table; it is dead from now on.
void Unlink(TWnd* W) {
  auto& S = Srv();
  W->Dead = true;
  KillWindowTimers(W->Handle);
  ReleaseWindowDCs(W->Handle);
  CaretWindowGone(W->Handle);
  OnWindowGone(W);
  if (W->Parent) {
    auto& Siblings = W->Parent->Children;
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), W), Siblings.end());
  } else {
    if (IsVisibleChain(W)) MarkScreenDirty(W->Rect);
    ZOrderRemove(W);
    for (TWnd* T : S.TopLevels)
      if (T->Owner == W) T->Owner = nullptr;
    if (auto* B = Backend()) B->WindowDestroyed(W->Handle);
  }
  if (W->Class) --W->Class->Windows;
  std::lock_guard<std::mutex> G(S.TableLock);
  RemoveFromTable(W);
}

// WM_DESTROY to the window, then its children in the same way, then WM_NCDESTROY (children first).
void DestroyTree(TWndRef W) {
  Send(W.get(), WM_DESTROY, 0, 0);
  std::vector<HWND> Kids;
  for (TWnd* C : W->Children) Kids.push_back(C->Handle);
  for (HWND K : Kids)
    if (TWndRef C = FindRef(K)) {
      C->Destroying = true;
      DestroyTree(C);
    }
  // Children made during WM_DESTROY are destroyed too.
  while (!W->Children.empty()) {
    TWndRef C = FindRef(W->Children.front()->Handle);
    if (!C) break;
    C->Destroying = true;
    DestroyTree(C);
  }
  Send(W.get(), WM_NCDESTROY, 0, 0);
  if (SystemMenuHandler().Forget) SystemMenuHandler().Forget(W->Handle);
  Unlink(W.get());
}

}  // namespace

// The window's client rectangle from WM_NCCALCSIZE (wParam FALSE) for its current window rectangle.
void RecalcClient(TWnd* W, bool SendIt) {
  TRect R = W->Rect;
  if (SendIt) {
    Send(W, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&R));
  } else {
    DefaultNcCalcSize(W, &R);
  }
  OffsetRect(&R, -W->Rect.Left, -W->Rect.Top);
  R.Left = std::clamp(R.Left, 0, W->Rect.Width());
  R.Top = std::clamp(R.Top, 0, W->Rect.Height());
  R.Right = std::clamp(R.Right, R.Left, W->Rect.Width());
  R.Bottom = std::clamp(R.Bottom, R.Top, W->Rect.Height());
  W->Client = R;
}

}  // namespace zv::win

using namespace zv::win;

// ---- Classes ------------------------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* Class) {
  if (!Class) return 0;
  WNDCLASSEX E;
  E.style = Class->style;
  E.lpfnWndProc = Class->lpfnWndProc;
  E.cbClsExtra = Class->cbClsExtra;
  E.cbWndExtra = Class->cbWndExtra;
  E.hInstance = Class->hInstance;
  E.hIcon = Class->hIcon;
  E.hCursor = Class->hCursor;
  E.hbrBackground = Class->hbrBackground;
  E.lpszMenuName = Class->lpszMenuName;
  E.lpszClassName = Class->lpszClassName;
  return Register(E);
}

ATOM RegisterClassEx(const WNDCLASSEX* Class) { return Class ? Register(*Class) : 0; }

BOOL UnregisterClass(LPCSTR ClassName, HINSTANCE) {
  TServerLock L;
  auto C = FindClass(ClassName);
  if (!C) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (C->Windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& V = Srv().Classes;
  V.erase(std::remove(V.begin(), V.end(), C), V.end());
  return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE, LPCSTR ClassName, WNDCLASSEX* Class) {
  TServerLock L;
  auto C = FindClass(ClassName);
  if (!C || !Class) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  Class->style = C->Style;
  Class->lpfnWndProc = C->Proc;
  Class->cbClsExtra = C->ClsExtra;
  Class->cbWndExtra = C->WndExtra;
  Class->hInstance = C->Instance;
  Class->hIcon = C->Icon;
  Class->hIconSm = C->IconSm;
  Class->hCursor = C->Cursor;
  Class->hbrBackground = C->Background;
  Class->lpszMenuName = C->MenuName.empty() ? nullptr : C->MenuName.c_str();
  Class->lpszClassName = C->Name.c_str();
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE Instance, LPCSTR ClassName, WNDCLASS* Class) {
  WNDCLASSEX E;
  if (!Class || !GetClassInfoEx(Instance, ClassName, &E)) return FALSE;
  Class->style = E.style;
  Class->lpfnWndProc = E.lpfnWndProc;
  Class->cbClsExtra = E.cbClsExtra;
  Class->cbWndExtra = E.cbWndExtra;
  Class->hInstance = E.hInstance;
  Class->hIcon = E.hIcon;
  Class->hCursor = E.hCursor;
  Class->hbrBackground = E.hbrBackground;
  Class->lpszMenuName = E.lpszMenuName;
  Class->lpszClassName = E.lpszClassName;
  return TRUE;
}

int GetClassName(HWND Wnd, LPSTR Buffer, int MaxCount) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W || !Buffer || MaxCount <= 0) return 0;
  int N = std::min<int>(int(W->Class->Name.size()), MaxCount - 1);
  std::memcpy(Buffer, W->Class->Name.data(), std::size_t(N));
  Buffer[N] = 0;
  return N;
}

namespace {
ULONG_PTR ClassLong(HWND Wnd, int Index, const LONG_PTR* Set) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  TClassRec& C = *W->Class;
  auto Field = [&](auto& F) -> ULONG_PTR {
    using T = std::remove_reference_t<decltype(F)>;
    ULONG_PTR Old;
    if constexpr (std::is_pointer_v<T>)
      Old = reinterpret_cast<ULONG_PTR>(F);
    else
      Old = ULONG_PTR(F);
    if (Set) {
      if constexpr (std::is_pointer_v<T>)
        F = reinterpret_cast<T>(*Set);
      else
        F = T(*Set);
    }
    return Old;
  };
  switch (Index) {
    case GCL_STYLE: return Field(C.Style);
    case GCL_WNDPROC: return Field(C.Proc);
    case GCL_HCURSOR: return Field(C.Cursor);
    case GCL_HBRBACKGROUND: return Field(C.Background);
    case GCL_HICON: return Field(C.Icon);
    case GCL_HICONSM: return Field(C.IconSm);
    case GCL_HMODULE: return Field(C.Instance);
    case GCL_CBWNDEXTRA: return ULONG_PTR(C.WndExtra);
    case GCL_CBCLSEXTRA: return ULONG_PTR(C.ClsExtra);
    case GCW_ATOM: return C.Atom;
    default: {
      LONG_PTR Old = 0;
      if (!ExtraAccess(C.Extra, Index, &Old, Set)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      return ULONG_PTR(Old);
    }
  }
}
}  // namespace

ULONG_PTR GetClassLong(HWND Wnd, int Index) { return ClassLong(Wnd, Index, nullptr); }
ULONG_PTR SetClassLong(HWND Wnd, int Index, LONG_PTR Value) { return ClassLong(Wnd, Index, &Value); }

// ---- Creation -----------------------------------------------------------------------------------------

HWND CreateWindowEx(DWORD ExStyle, LPCSTR ClassName, LPCSTR WindowName, DWORD Style, int X, int Y, int Width,
                    int Height, HWND Parent, HMENU Menu, HINSTANCE Instance, void* Param) {
  TServerLock L;
  auto& S = Srv();
  auto Class = FindClass(ClassName);
  if (!Class) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  TWnd* ParentW = nullptr;
  TWnd* OwnerW = nullptr;
  if (Style & WS_CHILD) {
    ParentW = Find(Parent);
    if (!ParentW) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  } else if (Parent && Parent != HWND_MESSAGE && Parent != DesktopHandle()) {
    OwnerW = TopLevelOf(Find(Parent));
    if (!OwnerW) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  if (!(Style & (WS_CHILD | WS_POPUP))) Style |= WS_CLIPSIBLINGS | WS_CAPTION;
  if ((Style & WS_THICKFRAME) || (ExStyle & WS_EX_DLGMODALFRAME) ||
      ((Style & WS_DLGFRAME) && !(Style & WS_CHILD)))
    ExStyle |= WS_EX_WINDOWEDGE;
  else
    ExStyle &= ~DWORD(WS_EX_WINDOWEDGE);

  if (!ParentW) {
    static int Cascade = 0;
    if (X == CW_USEDEFAULT) {
      X = Y = 20 + 26 * (Cascade++ % 8);
    }
    if (Width == CW_USEDEFAULT) {
      Width = S.ScreenWidth * 3 / 4;
      Height = S.ScreenHeight * 3 / 4;
    }
  } else {
    if (X == CW_USEDEFAULT) X = Y = 0;
    if (Width == CW_USEDEFAULT) Width = Height = 0;
  }
  Width = std::clamp(Width, 0, TSurface::MaxSide);
  Height = std::clamp(Height, 0, TSurface::MaxSide);

  auto W = std::make_shared<TWnd>();
  {
    std::lock_guard<std::mutex> G(S.TableLock);
    W->Handle = AddToTable(W);
  }
  const bool Visible = Style & WS_VISIBLE;
  const bool Maximize = Style & WS_MAXIMIZE;
  const bool Minimize = Style & WS_MINIMIZE;
  W->Class = Class;
  ++Class->Windows;
  W->Proc = Class->Proc;
  W->Style = Style & ~DWORD(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
  W->ExStyle = ExStyle;
  W->Parent = ParentW;
  W->Owner = OwnerW;
  W->Instance = Instance;
  W->Id = ParentW ? reinterpret_cast<LONG_PTR>(Menu) : 0;
  W->Extra.assign(std::size_t(Class->WndExtra), 0);
  W->Queue = MyQueueRef();
  W->Queue->OwnsWindows = true;
  W->Rect = {X, Y, X + Width, Y + Height};
  W->Client = {0, 0, Width, Height};
  W->NormalRect = W->Rect;
  W->LastActivePopup = W->Handle;
  if (ParentW)
    ParentW->Children.insert(ParentW->Children.begin(), W.get());
  else
    ZOrderInsert(W.get(), HWND_TOP);

  CREATESTRUCT CS;
  CS.lpCreateParams = Param;
  CS.hInstance = Instance;
  CS.hMenu = Menu;
  CS.hwndParent = Parent;
  CS.cx = Width;
  CS.cy = Height;
  CS.x = X;
  CS.y = Y;
  CS.style = LONG(Style);
  CS.lpszName = WindowName;
  CS.lpszClass = ClassName;
  CS.dwExStyle = ExStyle;

  HWND Handle = W->Handle;
  if ((Style & WS_THICKFRAME) || !(Style & (WS_POPUP | WS_CHILD))) {
    MINMAXINFO Info;
    GetMinMax(W.get(), &Info);
  }
  if (W->Dead) return nullptr;
  if (!Send(W.get(), WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&CS))) {
    if (!W->Dead) {
      W->Destroying = true;
      Send(W.get(), WM_NCDESTROY, 0, 0);
      if (!W->Dead) Unlink(W.get());
    }
    return nullptr;
  }
  if (W->Dead) return nullptr;
  RecalcClient(W.get(), true);
  if (W->Dead) return nullptr;
  if (Send(W.get(), WM_CREATE, 0, reinterpret_cast<LPARAM>(&CS)) == -1) {
    DestroyWindow(Handle);
    return nullptr;
  }
  if (W->Dead) return nullptr;
  W->SizeMoveSent = true;
  Send(W.get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(W->Client.Width()), WORD(W->Client.Height())));
  if (W->Dead) return nullptr;
  TPoint Org{W->Rect.Left + W->Client.Left, W->Rect.Top + W->Client.Top};
  Send(W.get(), WM_MOVE, 0, PointToLParam(Org));
  if (W->Dead) return nullptr;
  SendParentNotify(W.get(), WM_CREATE);
  if (W->Dead) return nullptr;
  if (Visible) ShowWindow(Handle, Maximize ? SW_SHOWMAXIMIZED : Minimize ? SW_SHOWMINIMIZED : SW_SHOW);
  else if (Maximize || Minimize) {
    // Remembered for the first show.
    W->Style |= Maximize ? WS_MAXIMIZE : WS_MINIMIZE;
  }
  return W->Dead ? nullptr : Handle;
}

BOOL DestroyWindow(HWND Wnd) {
  TServerLock L;
  auto& S = Srv();
  TWndRef W = FindRef(Wnd);
  if (!W) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (W->Destroying) return TRUE;
  if (W->Queue->Thread != std::this_thread::get_id()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  W->Destroying = true;
  SendParentNotify(W.get(), WM_DESTROY);
  if (W->Dead) return TRUE;
  if (W->Style & WS_VISIBLE) {
    UINT Flags = SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPosImpl(W.get(), nullptr, 0, 0, 0, 0, Flags);
    if (W->Dead) return TRUE;
  }
  // Owned windows go before the owner's WM_DESTROY.
  if (!W->Parent) {
    std::vector<HWND> Owned;
    for (TWnd* T : S.TopLevels)
      if (T->Owner == W.get()) Owned.push_back(T->Handle);
    for (HWND O : Owned) DestroyWindow(O);
    if (W->Dead) return TRUE;
  }
  if (S.Active == Wnd) ActivateOther(W.get());
  if (TWnd* F = Find(S.Focus); F && (F == W.get() || IsDescendant(W.get(), F))) SetFocusWnd(nullptr);
  if (TWnd* C = Find(S.Capture); C && (C == W.get() || IsDescendant(W.get(), C))) SetCaptureWnd(nullptr);
  if (W->Dead) return TRUE;
  DestroyTree(W);
  return TRUE;
}

BOOL IsWindow(HWND Wnd) {
  TServerLock L;
  return Wnd == DesktopHandle() || Find(Wnd) != nullptr;
}

// ---- Long values --------------------------------------------------------------------------------------

LONG_PTR GetWindowLong(HWND Wnd, int Index) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (Index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(W->Proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(W->Instance);
    case GWL_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(W->Parent ? W->Parent->Handle : W->Owner ? W->Owner->Handle : nullptr);
    case GWL_ID: return W->Id;
    case GWL_STYLE: return LONG_PTR(W->Style);
    case GWL_EXSTYLE: return LONG_PTR(W->ExStyle);
    case GWL_USERDATA: return W->UserData;
    default: {
      LONG_PTR V = 0;
      if (!ExtraAccess(W->Extra, Index, &V, nullptr)) SetLastError(ERROR_INVALID_PARAMETER);
      return V;
    }
  }
}

namespace {

// A shown top-level window whose kind changed (a toolbar floated or docked: its popup bit, caption or
// owner) is shown anew as that kind; Restacked when its place in the z-order moved.
void PresentAsItsKind(TWnd* W, const TWindowRole& Before, bool Restacked) {
  auto* B = Backend();
  if (!B || W->Parent || !(W->Style & WS_VISIBLE)) return;
  const TWindowRole After = WindowRoleOf(W);
  if (!(After == Before)) {
    B->WindowRoleChanged(W->Handle, After);
    MarkScreenDirty(W->Rect);
  }
  if (Restacked || !(After == Before)) NotifyRestack();
}

}  // namespace

LONG_PTR SetWindowLong(HWND Wnd, int Index, LONG_PTR Value) {
  TServerLock L;
  TWndRef W = FindRef(Wnd);
  if (!W) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR Old = 0;
  switch (Index) {
    case GWL_WNDPROC:
      Old = reinterpret_cast<LONG_PTR>(W->Proc);
      if (Value) W->Proc = reinterpret_cast<WNDPROC>(Value);
      return Old;
    case GWL_HINSTANCE:
      Old = reinterpret_cast<LONG_PTR>(W->Instance);
      W->Instance = reinterpret_cast<HINSTANCE>(Value);
      return Old;
    case GWL_ID:
      Old = W->Id;
      W->Id = Value;
      return Old;
    case GWL_USERDATA:
      Old = W->UserData;
      W->UserData = Value;
      return Old;
    case GWL_HWNDPARENT: {
      Old = reinterpret_cast<LONG_PTR>(W->Owner ? W->Owner->Handle : nullptr);
      if (W->Parent) return Old;
      TWnd* NewOwner = TopLevelOf(Find(reinterpret_cast<HWND>(Value)));
      if (NewOwner == W.get()) return Old;
      const TWindowRole Before = WindowRoleOf(W.get());
      W->Owner = NewOwner;
      if (NewOwner) {
        const std::vector<TWnd*> ZBefore = Srv().TopLevels;
        ZOrderInsert(W.get(), HWND_TOP);
        if (ZBefore != Srv().TopLevels) {
          if ((W->Style & WS_VISIBLE) || W->RedrawOff) MarkScreenDirty(W->Rect);
          MarkRestacked(ZBefore, W.get());
        }
      }
      PresentAsItsKind(W.get(), Before, NewOwner != nullptr);
      return Old;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      DWORD& Field = Index == GWL_STYLE ? W->Style : W->ExStyle;
      STYLESTRUCT SS{Field, DWORD(Value)};
      Old = LONG_PTR(Field);
      Send(W.get(), WM_STYLECHANGING, WPARAM(Index), reinterpret_cast<LPARAM>(&SS));
      if (W->Dead) return Old;
      const TWindowRole Before = WindowRoleOf(W.get());
      Field = SS.styleNew;
      PresentAsItsKind(W.get(), Before, false);
      Send(W.get(), WM_STYLECHANGED, WPARAM(Index), reinterpret_cast<LPARAM>(&SS));
      return Old;
    }
    default:
      if (!ExtraAccess(W->Extra, Index, &Old, &Value)) SetLastError(ERROR_INVALID_PARAMETER);
      return Old;
  }
}

WORD GetWindowWord(HWND Wnd, int Index) { return WORD(GetWindowLong(Wnd, Index)); }

WORD SetWindowWord(HWND Wnd, int Index, WORD Value) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W || Index < 0 || std::size_t(Index) + 2 > W->Extra.size()) return 0;
  WORD Old;
  std::memcpy(&Old, W->Extra.data() + Index, 2);
  std::memcpy(W->Extra.data() + Index, &Value, 2);
  return Old;
}

DWORD GetWindowThreadProcessId(HWND Wnd, DWORD* ProcessId) {
  TServerLock L;
  if (ProcessId) *ProcessId = 1;
  TWnd* W = Find(Wnd);
  return W ? W->Queue->ThreadId : 0;
}

// ---- The tree -----------------------------------------------------------------------------------------

HWND GetParent(HWND Wnd) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) return nullptr;
  if (W->Parent) return W->Parent->Handle;
  if ((W->Style & WS_POPUP) && W->Owner) return W->Owner->Handle;
  return nullptr;
}

HWND SetParent(HWND Wnd, HWND NewParent) {
  TServerLock L;
  auto& S = Srv();
  TWndRef W = FindRef(Wnd);
  if (NewParent == DesktopHandle()) NewParent = nullptr;
  TWnd* NP = NewParent ? Find(NewParent) : nullptr;
  if (!W || (NewParent && !NP) || NP == W.get() || (NP && IsDescendant(W.get(), NP))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND Old = W->Parent ? W->Parent->Handle : DesktopHandle();
  if (NP == W->Parent) return Old;
  const bool Visible = W->Style & WS_VISIBLE;
  if (Visible) {
    if (W->Parent)
      InvalidateParentArea(W.get(), W->Rect);
    else
      MarkScreenDirty(W->Rect);
  }
  // Out of the old place.
  if (W->Parent) {
    auto& Sib = W->Parent->Children;
    Sib.erase(std::remove(Sib.begin(), Sib.end(), W.get()), Sib.end());
  } else {
    ZOrderRemove(W.get());
    if (auto* B = Backend()) B->WindowDestroyed(W->Handle);
    if (S.Active == Wnd && NP) ActivateOther(W.get());
  }
  // Into the new one, at the top of the z-order; the position keeps its numbers.
  W->Parent = NP;
  W->Owner = nullptr;
  if (NP) {
    NP->Children.insert(NP->Children.begin(), W.get());
    W->Surface.reset();
  } else {
    ZOrderInsert(W.get(), HWND_TOP);
    EnsureSurface(W.get());
  }
  if (Visible) {
    if (!NP) {
      if (auto* B = Backend()) B->WindowShown(W->Handle, W->Rect, WindowRoleOf(W.get()), W->Text);
    }
    InvalidateWhole(W.get());
  }
  UpdateOpenDCs();
  return Old;
}

HWND GetAncestor(HWND Wnd, UINT Flags) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) return nullptr;
  switch (Flags) {
    case GA_PARENT: return W->Parent ? W->Parent->Handle : DesktopHandle();
    case GA_ROOT: return TopLevelOf(W)->Handle;
    case GA_ROOTOWNER: {
      TWnd* R = TopLevelOf(W);
      while (R->Owner) R = R->Owner;
      return R->Handle;
    }
    default: return nullptr;
  }
}

HWND GetWindow(HWND Wnd, UINT Cmd) {
  TServerLock L;
  auto& S = Srv();
  if (Wnd == DesktopHandle()) {
    if (Cmd == GW_CHILD) return S.TopLevels.empty() ? nullptr : S.TopLevels.front()->Handle;
    return nullptr;
  }
  TWnd* W = Find(Wnd);
  if (!W) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const std::vector<TWnd*>& Sib = W->Parent ? W->Parent->Children : S.TopLevels;
  auto It = std::find(Sib.begin(), Sib.end(), W);
  switch (Cmd) {
    case GW_HWNDFIRST: return Sib.empty() ? nullptr : Sib.front()->Handle;
    case GW_HWNDLAST: return Sib.empty() ? nullptr : Sib.back()->Handle;
    case GW_HWNDNEXT: return It != Sib.end() && It + 1 != Sib.end() ? (*(It + 1))->Handle : nullptr;
    case GW_HWNDPREV: return It != Sib.end() && It != Sib.begin() ? (*(It - 1))->Handle : nullptr;
    case GW_OWNER: return W->Owner ? W->Owner->Handle : nullptr;
    case GW_CHILD: return W->Children.empty() ? nullptr : W->Children.front()->Handle;
    case GW_ENABLEDPOPUP:
      for (TWnd* T : S.TopLevels)
        if (T->Owner == W && (T->Style & WS_VISIBLE) && !(T->Style & WS_DISABLED)) return T->Handle;
      return nullptr;
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND Wnd) { return GetWindow(Wnd ? Wnd : DesktopHandle(), GW_CHILD); }
HWND GetNextWindow(HWND Wnd, UINT Cmd) { return GetWindow(Wnd, Cmd); }
HWND GetDesktopWindow() { return DesktopHandle(); }

BOOL IsChild(HWND Parent, HWND Wnd) {
  TServerLock L;
  TWnd* P = Find(Parent);
  TWnd* W = Find(Wnd);
  return P && W && IsDescendant(P, W);
}

namespace {
bool TextIs(TWnd* W, LPCSTR Name) { return !Name || W->Text == Name; }
}  // namespace

HWND FindWindow(LPCSTR ClassName, LPCSTR WindowName) {
  TServerLock L;
  for (TWnd* T : Srv().TopLevels) {
    if (ClassName && FindClass(ClassName) != T->Class) continue;
    if (TextIs(T, WindowName)) return T->Handle;
  }
  return nullptr;
}

HWND GetDlgItem(HWND Dialog, int Id) {
  TServerLock L;
  TWnd* D = Find(Dialog);
  if (!D) return nullptr;
  for (TWnd* C : D->Children)
    if (C->Id == Id) return C->Handle;
  return nullptr;
}

int GetDlgCtrlID(HWND Wnd) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  return W && W->Parent ? int(W->Id) : 0;
}

BOOL EnumWindows(WNDENUMPROC Proc, LPARAM Param) {
  TServerLock L;
  std::vector<HWND> List;
  for (TWnd* T : Srv().TopLevels) List.push_back(T->Handle);
  for (HWND H : List)
    if (Find(H) && !Proc(H, Param)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD ThreadId, WNDENUMPROC Proc, LPARAM Param) {
  TServerLock L;
  std::vector<HWND> List;
  for (TWnd* T : Srv().TopLevels)
    if (T->Queue->ThreadId == ThreadId) List.push_back(T->Handle);
  for (HWND H : List)
    if (Find(H) && !Proc(H, Param)) return FALSE;
  return TRUE;
}

namespace {
void CollectChildren(TWnd* W, std::vector<HWND>& List) {
  for (TWnd* C : W->Children) {
    List.push_back(C->Handle);
    CollectChildren(C, List);
  }
}
}  // namespace

BOOL EnumChildWindows(HWND Parent, WNDENUMPROC Proc, LPARAM Param) {
  TServerLock L;
  TWnd* P = Find(Parent);
  if (!P) return FALSE;
  std::vector<HWND> List;
  CollectChildren(P, List);
  for (HWND H : List)
    if (Find(H) && !Proc(H, Param)) return FALSE;
  return TRUE;
}

HWND GetLastActivePopup(HWND Wnd) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) return nullptr;
  TWnd* P = Find(W->LastActivePopup);
  if (P && !P->Parent && P->Owner == W && (P->Style & WS_VISIBLE) && !(P->Style & WS_DISABLED)) return P->Handle;
  return Wnd;
}

// ---- State --------------------------------------------------------------------------------------------

BOOL IsWindowVisible(HWND Wnd) {
  TServerLock L;
  if (Wnd == DesktopHandle()) return TRUE;
  TWnd* W = Find(Wnd);
  return W && IsVisibleChain(W);
}

BOOL IsWindowEnabled(HWND Wnd) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  return W && !(W->Style & WS_DISABLED);
}

BOOL EnableWindow(HWND Wnd, BOOL Enable) {
  TServerLock L;
  TWndRef W = FindRef(Wnd);
  if (!W) return FALSE;
  const BOOL WasDisabled = (W->Style & WS_DISABLED) ? TRUE : FALSE;
  if (bool(Enable) == !WasDisabled) return WasDisabled;
  if (!Enable) {
    Send(W.get(), WM_CANCELMODE, 0, 0);
    if (W->Dead) return WasDisabled;
    // A child holding the mouse (a drag, a press) is told as well: it takes no input from now on, as
    // the focus is taken from it below.
    if (TWndRef C = FindRef(Srv().Capture); C && IsDescendant(W.get(), C.get())) {
      Send(C.get(), WM_CANCELMODE, 0, 0);
      if (W->Dead) return WasDisabled;
    }
    W->Style |= WS_DISABLED;
    TWnd* F = Find(Srv().Focus);
    if (F && (F == W.get() || IsDescendant(W.get(), F))) SetFocusWnd(nullptr);
  } else {
    W->Style &= ~DWORD(WS_DISABLED);
  }
  if (!W->Dead) Send(W.get(), WM_ENABLE, Enable ? TRUE : FALSE, 0);
  return WasDisabled;
}

BOOL IsIconic(HWND Wnd) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  return W && (W->Style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND Wnd) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  return W && (W->Style & WS_MAXIMIZE);
}

// ---- Text ---------------------------------------------------------------------------------------------

int GetWindowText(HWND Wnd, LPSTR Buffer, int MaxCount) {
  if (!Buffer || MaxCount <= 0) return 0;
  Buffer[0] = 0;
  return int(SendMessage(Wnd, WM_GETTEXT, WPARAM(MaxCount), reinterpret_cast<LPARAM>(Buffer)));
}

int GetWindowTextLength(HWND Wnd) { return int(SendMessage(Wnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowText(HWND Wnd, LPCSTR Text) {
  return SendMessage(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text ? Text : "")) ? TRUE : FALSE;
}

// ---- Properties ---------------------------------------------------------------------------------------

namespace {
// Property names compare without regard to ASCII case; atoms are kept as "#<number>".
std::string PropKey(LPCSTR Name) {
  if (IS_INTRESOURCE(Name)) return std::string("#").append(std::to_string(reinterpret_cast<UINT_PTR>(Name)));
  std::string K = Name;
  for (char& C : K)
    if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
  return K;
}

// Every property name ever set, by number; the windows keep the numbers. Under the server lock.
struct TPropNames {
  std::vector<std::string> Keys;
  std::unordered_map<std::string, std::uint32_t> Ids;
};
TPropNames& PropNames() {
  static auto* Names = new TPropNames;  // never destroyed: windows may outlive static destructors
  return *Names;
}

std::uint32_t InternProp(LPCSTR Name) {
  TPropNames& N = PropNames();
  std::string K = PropKey(Name);
  auto It = N.Ids.find(K);
  if (It != N.Ids.end()) return It->second;
  auto Id = std::uint32_t(N.Keys.size());
  N.Keys.push_back(K);
  N.Ids.emplace(std::move(K), Id);
  return Id;
}

// Whether a stored key names Name, without building anything.
bool PropIs(const std::string& Key, LPCSTR Name) {
  if (IS_INTRESOURCE(Name)) return Key == PropKey(Name);
  std::size_t I = 0;
  for (; Name[I]; ++I) {
    if (I == Key.size()) return false;
    unsigned char C = static_cast<unsigned char>(Name[I]);
    if (C >= 'A' && C <= 'Z') C = static_cast<unsigned char>(C - 'A' + 'a');
    if (static_cast<unsigned char>(Key[I]) != C) return false;
  }
  return I == Key.size();
}

// The window's entry for Name, nullptr when it has none.
std::pair<std::uint32_t, HANDLE>* FindProp(TWnd* W, LPCSTR Name) {
  const auto& Keys = PropNames().Keys;
  for (auto& P : W->Props)
    if (PropIs(Keys[P.first], Name)) return &P;
  return nullptr;
}
}  // namespace

BOOL SetProp(HWND Wnd, LPCSTR Name, HANDLE Data) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W || !Name) return FALSE;
  if (auto* P = FindProp(W, Name))
    P->second = Data;
  else
    W->Props.emplace_back(InternProp(Name), Data);
  return TRUE;
}

HANDLE GetProp(HWND Wnd, LPCSTR Name) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W || !Name) return nullptr;
  auto* P = FindProp(W, Name);
  return P ? P->second : nullptr;
}

HANDLE RemoveProp(HWND Wnd, LPCSTR Name) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W || !Name) return nullptr;
  auto* P = FindProp(W, Name);
  if (!P) return nullptr;
  HANDLE Data = P->second;
  W->Props.erase(W->Props.begin() + (P - W->Props.data()));
  return Data;
}

namespace zv::win {
TPropName PropName(LPCSTR Name) {
  if (!Name) return ~TPropName(0);
  TServerLock L;
  return InternProp(Name);
}

HANDLE GetProp(HWND Wnd, TPropName Name) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) return nullptr;
  for (auto& P : W->Props)
    if (P.first == Name) return P.second;
  return nullptr;
}
}  // namespace zv::win
