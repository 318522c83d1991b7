// TWinControl: the window made on demand, children, z-order and tab order, reflection of notifications
// and painting of graphic children.

#include <algorithm>

#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/Forms.h"
#include "platform/win/PropNames.h"
#include "platform/win/Windows.h"

namespace zv::detail {

// The control whose window CreateWnd is making right now. ControlWindowProc binds it to the first
// window that reaches it without a control property, before CreateWindowEx returns; WMMeasureItem
// also uses it to find a child still being created.
TWinControl* CreationControl = nullptr;

namespace {
MSG OfferedKey;
bool KeyWasOffered = false;
}  // namespace

// Records a key message the application's loop offered; TakeKeyOffered consumes the record.
void MarkKeyOffered(const MSG& Msg) {
  OfferedKey = Msg;
  KeyWasOffered = true;
}

// One-shot: the flag clears on every call, matched or not, so a stale offer cannot match a later
// message. A match needs the same window, message and both parameters.
bool TakeKeyOffered(HWND Wnd, const TMessage& M) {
  if (!KeyWasOffered) return false;
  KeyWasOffered = false;
  return OfferedKey.hwnd == Wnd && OfferedKey.message == M.Msg && OfferedKey.wParam == M.WParam &&
         OfferedKey.lParam == M.LParam;
}

namespace {
HHOOK KeyHook = nullptr;
MSG RetrievedKey;
bool KeyWasRetrieved = false;

// Only messages actually removed from the queue count. A removed non-key message clears the flag,
// so RetrievedKey is trusted only when the latest removal was a key. The hook always passes the
// message on.
LRESULT KeyHookProc(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code == HC_ACTION && (WParam & PM_REMOVE) && LParam) {
    const MSG* Msg = reinterpret_cast<const MSG*>(LParam);
    KeyWasRetrieved = Msg->message >= WM_KEYFIRST && Msg->message <= WM_KEYLAST;
    if (KeyWasRetrieved) RetrievedKey = *Msg;
  }
  return CallNextHookEx(KeyHook, Code, WParam, LParam);
}
}  // namespace

// Any earlier hook is released first, so repeated calls leave a single hook installed.
void InstallKeyHook() {
  // The window server drops every hook when it is reset; a stale handle fails to unhook harmlessly.
  if (KeyHook) UnhookWindowsHookEx(KeyHook);
  KeyHook = SetWindowsHookEx(WH_GETMESSAGE, &KeyHookProc, nullptr, 0);
}

void RemoveKeyHook() {
  if (KeyHook) UnhookWindowsHookEx(KeyHook);
  KeyHook = nullptr;
}

// Same one-shot rule as TakeKeyOffered, applied to the key the hook saw leave the queue.
bool TakeKeyRetrieved(HWND Wnd, const TMessage& M) {
  if (!KeyWasRetrieved) return false;
  KeyWasRetrieved = false;
  return RetrievedKey.hwnd == Wnd && RetrievedKey.message == M.Msg && RetrievedKey.wParam == M.WParam &&
         RetrievedKey.lParam == M.LParam;
}

void ForgetKeyRetrieved() { KeyWasRetrieved = false; }

}  // namespace zv::detail

using namespace zv::detail;

namespace {

constexpr const char* ControlProp = "ZvControl";

// The property resolved once: every message a control receives looks it up.
zv::win::TPropName ControlPropName() {
  static const zv::win::TPropName Name = zv::win::PropName(ControlProp);
  return Name;
}

}  // namespace

// Class procedure of every control window (CreateWnd registers it). A window with no control
// property claims CreationControl, sets FHandle and the property, and clears CreationControl so
// only that window is bound. Without a pending creation the message gets default processing. Bound
// messages go through MainWndProc.
LRESULT ControlWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* Control = static_cast<TWinControl*>(zv::win::GetProp(Wnd, ControlPropName()));
  if (!Control) {
    if (!CreationControl) return DefWindowProc(Wnd, Msg, WParam, LParam);
    Control = CreationControl;
    CreationControl = nullptr;
    Control->FHandle = Wnd;
    SetProp(Wnd, ControlProp, Control);
  }
  TMessage M{Msg, WParam, LParam, 0};
  Control->MainWndProc(M);
  return M.Result;
}

// Returns null for a null handle or for a window no control is bound to.
TWinControl* FindControl(HWND Wnd) {
  if (!Wnd) return nullptr;
  return static_cast<TWinControl*>(zv::win::GetProp(Wnd, ControlPropName()));
}

// ---- construction ----

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  // The brush follows FColor; it fills the background in WMEraseBkgnd and is returned for
  // reflected colour messages.
  FBrush = New<TBrush>();
  FBrush->SetColor(FColor);
}

TWinControl::~TWinControl() { FBrush->Free(); }

// Order: mark as destroying, move focus away while the parent is still set, destroy the window,
// then free the children. Children are taken from the back, graphic ones before windowed ones, and
// each is removed from the lists before it is freed.
void TWinControl::BeforeDestruction() {
  Destroying();
  if (FParent) RemoveFocus(true);
  if (FHandle) DestroyWindowHandle();
  // Children go with their parent.
  while (!FControls.empty() || !FWinControls.empty()) {
    TControl* Child = !FControls.empty() ? FControls.back() : static_cast<TControl*>(FWinControls.back());
    Remove(Child);
    Child->Free();
  }
  TControl::BeforeDestruction();
}

// The Stored predicates decide whether TabOrder and Ctl3D are written out; TabStop defaults to
// false and ParentCtl3D to true.
void TWinControl::Publish(TPropertyList& L) {
  L.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Stored(&TWinControl::IsTabOrderStored);
  L.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false);
  L.Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Stored(&TWinControl::IsCtl3DStored);
  L.Property("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D, true);
  L.Property("OnEnter", &TWinControl::OnEnter);
  L.Property("OnExit", &TWinControl::OnExit);
  L.Property("OnKeyDown", &TWinControl::OnKeyDown);
  L.Property("OnKeyPress", &TWinControl::OnKeyPress);
  L.Property("OnKeyUp", &TWinControl::OnKeyUp);
}

// ---- the window ----

HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}

// Parents are created first, because CreateParams uses the parent's Handle as the window parent.
void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

// A new child window is placed behind the next later sibling that already has a window, so the
// system z-order matches FWinControls, whose last entry is the top.
void TWinControl::CreateHandle() {
  if (FHandle) return;
  CreateWnd();
  if (FParent && FHandle)
    SetWindowPos(FHandle, FParent->PrecedingWindow(this), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (TControl* C : FControls) C->UpdateAnchorRules();
  for (TWinControl* C : FWinControls) C->UpdateAnchorRules();
}

// Scans siblings after Control. For example, with [A, B, C] and B being created, C's window is
// returned if it exists; if no later sibling has a window, or Control is absent, HWND_TOP.
HWND TWinControl::PrecedingWindow(TWinControl* Control) const {
  auto It = std::find(FWinControls.begin(), FWinControls.end(), Control);
  if (It != FWinControls.end())
    for (++It; It != FWinControls.end(); ++It)
      if ((*It)->FHandle) return (*It)->FHandle;
  return HWND_TOP;
}

// Defaults that overrides build on: a clipped child window, containers clip their children and let
// tabbing enter them, the class procedure is DefWindowProc and the class name is ClassName().
// Reading the parent's Handle creates the parent window.
void TWinControl::CreateParams(TCreateParams& P) {
  P = TCreateParams{};
  P.Caption = TextField();
  P.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(csAcceptsControls)) {
    P.Style |= WS_CLIPCHILDREN;
    P.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (!Enabled()) P.Style |= WS_DISABLED;
  if (FTabStop) P.Style |= WS_TABSTOP;
  P.X = FLeft;
  P.Y = FTop;
  P.Width = FWidth;
  P.Height = FHeight;
  P.WndParent = FParent ? FParent->Handle() : FParentWindow;
  P.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  P.WindowClass.lpfnWndProc = &DefWindowProc;
  P.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  P.WinClassName = ClassName();
}

// Bases the control on an already registered system class. Its class data is copied but the
// instance is kept, the shared or own-DC and global styles are dropped, and redraw-on-resize is
// added. A null name changes nothing; an unregistered name throws.
void TWinControl::CreateSubClass(TCreateParams& P, const char* ControlClassName) {
  if (!ControlClassName) return;
  HINSTANCE SaveInstance = P.WindowClass.hInstance;
  WNDCLASS Class{};
  if (!GetClassInfo(nullptr, ControlClassName, &Class))
    throw EOSError(std::string("Window class ") + ControlClassName + " is not registered");
  P.WindowClass = Class;
  P.WindowClass.hInstance = SaveInstance;
  P.WindowClass.style = (Class.style & ~(CS_OWNDC | CS_CLASSDC | CS_PARENTDC | CS_GLOBALCLASS)) | CS_VREDRAW | CS_HREDRAW;
}

// FDefWndProc keeps the class's own procedure for DefaultHandler. The class is registered under
// the control's class name with ControlWindowProc, replacing a registration whose procedure
// differs. CreationControl is set only for the creation call and is cleared on exception too. The
// real bounds are then read back and the font is applied.
void TWinControl::CreateWnd() {
  TCreateParams P;
  CreateParams(P);
  if (!P.WndParent && (P.Style & WS_CHILD))
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  FDefWndProc = P.WindowClass.lpfnWndProc ? P.WindowClass.lpfnWndProc : &DefWindowProc;
  WNDCLASS Existing{};
  bool Registered = GetClassInfo(P.WindowClass.hInstance, P.WinClassName.c_str(), &Existing);
  if (!Registered || Existing.lpfnWndProc != &ControlWindowProc) {
    if (Registered) UnregisterClass(P.WinClassName.c_str(), P.WindowClass.hInstance);
    WNDCLASS Class = P.WindowClass;
    Class.lpfnWndProc = &ControlWindowProc;
    Class.lpszClassName = P.WinClassName.c_str();
    if (!RegisterClass(&Class)) throw EOSError("Cannot register the window class " + P.WinClassName);
  }
  CreationControl = this;
  try {
    CreateWindowHandle(P);
  } catch (...) {
    CreationControl = nullptr;
    throw;
  }
  CreationControl = nullptr;
  if (!FHandle) throw EOSError("Cannot create the window of " + Name());
  UpdateBounds();
  SendMessage(FHandle, WM_SETFONT, WPARAM(Font()->Handle()), 1);
}

// Normally ControlWindowProc has already set FHandle during creation; this only sets it again when
// the call succeeded.
void TWinControl::CreateWindowHandle(const TCreateParams& P) {
  HWND Wnd = CreateWindowEx(P.ExStyle, P.WinClassName.c_str(), P.Caption.c_str(), P.Style, P.X, P.Y, P.Width,
                            P.Height, P.WndParent, nullptr, P.WindowClass.hInstance, P.Param);
  if (Wnd) FHandle = Wnd;
}

// The text is read while the window exists and sent again after FHandle is null, so DefaultHandler
// passes it to TControl instead of a window.
void TWinControl::DestroyWnd() {
  std::string Text = GetText();
  FreeDeviceContextsOf(FHandle);
  DestroyWindowHandle();
  Perform(WM_SETTEXT, 0, LPARAM(Text.c_str()));
}

// csDestroyingHandle is set only for the duration of the call; afterwards the control has no
// handle and is not showing, whatever the window did.
void TWinControl::DestroyWindowHandle() {
  FControlState.Include(csDestroyingHandle);
  HWND Wnd = FHandle;
  if (Wnd) {
    FreeDeviceContextsOf(Wnd);
    DestroyWindow(Wnd);
    // A window whose destruction was under way already (its owner or parent going) outlives the call:
    // the rest of it must not reach this control, which may be freed before it ends.
    if (IsWindow(Wnd) && FindControl(Wnd) == this) {
      // The class procedure is restored only if the window still uses ControlWindowProc.
      if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(Wnd, GWL_WNDPROC)) == &ControlWindowProc)
        SetWindowLongPtr(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FDefWndProc ? FDefWndProc : &DefWindowProc));
      RemoveProp(Wnd, ControlProp);
    }
  }
  FControlState.Exclude(csDestroyingHandle);
  FHandle = nullptr;
  FShowing = false;
}

// Recursion destroys the deepest windows first, then this one.
void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  for (TWinControl* C : FWinControls) C->DestroyHandle();
  DestroyWnd();
}

// Unbinds the window without destroying it and hands it to the caller; child windows are
// destroyed. Returns null when there is no window.
HWND TWinControl::DetachHandle() {
  if (!FHandle) return nullptr;
  for (TWinControl* C : FWinControls) C->DestroyHandle();
  HWND Wnd = FHandle;
  FreeDeviceContextsOf(Wnd);
  // The window class was registered with ControlWindowProc; alone it now behaves as its base class.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(Wnd, GWL_WNDPROC)) == &ControlWindowProc)
    SetWindowLongPtr(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FDefWndProc ? FDefWndProc : &DefWindowProc));
  RemoveProp(Wnd, ControlProp);
  FHandle = nullptr;
  FShowing = false;
  return Wnd;
}

// All checks run before anything changes: the window exists, no control holds it, and its class
// name is the one CreateParams would use. Then it is bound, given ControlWindowProc only if it
// still runs FDefWndProc, reparented and moved to the control's bounds.
void TWinControl::AdoptHandle(HWND Wnd) {
  TCreateParams P;
  CreateParams(P);
  char Class[256] = {};
  if (!Wnd || !IsWindow(Wnd)) throw EInvalidOperation("Control '" + Name() + "' cannot adopt a window that does not exist");
  if (FindControl(Wnd)) throw EInvalidOperation("Control '" + Name() + "' cannot adopt a window another control holds");
  GetClassName(Wnd, Class, int(sizeof Class));
  if (P.WinClassName != Class)
    throw EInvalidOperation("Control '" + Name() + "' cannot adopt a window of class " + Class);
  CreationControl = nullptr;  // no window is being made
  SetProp(Wnd, ControlProp, this);
  FHandle = Wnd;
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(Wnd, GWL_WNDPROC)) == FDefWndProc)
    SetWindowLongPtr(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlWindowProc));
  if (GetParent(Wnd) != P.WndParent) ::SetParent(Wnd, P.WndParent);
  SetWindowPos(Wnd, nullptr, P.X, P.Y, P.Width, P.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Does nothing without a window; the work runs as CM_RECREATEWND through the message path.
void TWinControl::RecreateWnd() {
  if (FHandle) Perform(CM_RECREATEWND, 0, 0);
}

// The window comes back only if UpdateControlState finds the control showing; otherwise FHandle
// stays null and focus is not restored.
void TWinControl::CMRecreateWnd(TMessage&) {
  bool WasFocused = Focused();
  DestroyHandle();
  UpdateControlState();
  if (WasFocused && FHandle) ::SetFocus(FHandle);
}

// Has no effect under a control parent or for the same value. Moving between two foreign windows
// reparents the existing window; attaching or detaching destroys it, and UpdateControlState makes
// it again when needed.
void TWinControl::SetParentWindow(HWND Value) {
  if (FParent || FParentWindow == Value) return;
  if (FHandle && FParentWindow && Value) {
    FParentWindow = Value;
    ::SetParent(FHandle, Value);
  } else {
    DestroyHandle();
    FParentWindow = Value;
  }
  UpdateControlState();
}

// Stops at the first hidden ancestor. Showing is updated only for a form at the top or a tree
// hosted in a foreign window.
void TWinControl::UpdateControlState() {
  TWinControl* Top = this;
  while (Top->FParent) {
    Top = Top->FParent;
    if (!Top->Showing()) return;
  }
  if (dynamic_cast<TCustomForm*>(Top) || Top->FParentWindow) UpdateShowing();
}

// A visible control not being read gets a window, and its children are updated from a copy,
// because creating windows may change the list. CM_SHOWINGCHANGED is sent only when the state
// changes, and FShowing is reverted if that throws. Children of a hidden control are not visited.
void TWinControl::UpdateShowing() {
  bool ShowControl = FVisible && !FControlState.Contains(csReadingState);
  if (ShowControl) {
    if (!FHandle) CreateHandle();
    std::vector<TWinControl*> Children = FWinControls;
    for (TWinControl* C : Children) C->UpdateShowing();
  }
  if (FHandle && FShowing != ShowControl) {
    FShowing = ShowControl;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      FShowing = !ShowControl;
      throw;
    }
  }
}

// Shows or hides the window without moving, sizing, reordering or activating it.
void TWinControl::CMShowingChanged(TMessage&) {
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Exceptions stop here and go to HandleWindowException, so none pass back through the window
// procedure.
void TWinControl::MainWndProc(TMessage& Message) {
  try {
    WindowProc(Message);
  } catch (...) {
    HandleWindowException(this);
  }
}

// ---- children ----

TControl* TWinControl::Controls(int Index) const {
  // Graphic children come first, then windowed ones. With two graphic and three windowed children,
  // index 3 is FWinControls[1]; indexes outside 0 to ControlCount()-1 throw.
  if (Index < 0 || Index >= ControlCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  if (size_t(Index) < FControls.size()) return FControls[size_t(Index)];
  return FWinControls[size_t(Index) - FControls.size()];
}

void TWinControl::Insert(TControl* AControl) {
  // A new windowed child is also appended to the tab list, so it takes the last tab position.
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    FWinControls.push_back(W);
    FTabList.push_back(W);
  } else {
    FControls.push_back(AControl);
  }
  AControl->FParent = this;
}

void TWinControl::Remove(TControl* AControl) {
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    std::erase(FTabList, W);
    std::erase(FWinControls, W);
  } else {
    std::erase(FControls, AControl);
  }
  AControl->FParent = nullptr;
}

// The parent colour, font, hint and 3D settings reach the child only when it is not being read
// from a stream. A windowed child may get its window; a graphic one is repainted.
void TWinControl::InsertControl(TControl* AControl) {
  Perform(CM_CONTROLLISTCHANGE, WPARAM(AControl), 1);
  Insert(AControl);
  if (!AControl->ComponentState().Contains(csReading)) {
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
      (void)W;
      UpdateControlState();
    } else if (FHandle) {
      AControl->Invalidate();
    }
    AlignControl(AControl);
  }
  Perform(CM_CONTROLCHANGE, WPARAM(AControl), 1);
}

// Order: notify, move focus off a windowed child, destroy its window or repaint where a graphic
// one was, unlink it, notify again, and realign unless this control is being destroyed.
void TWinControl::RemoveControl(TControl* AControl) {
  Perform(CM_CONTROLCHANGE, WPARAM(AControl), 0);
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    W->RemoveFocus(true);
    W->DestroyHandle();
  } else if (FHandle) {
    AControl->InvalidateControl(AControl->Visible(), false);
  }
  Remove(AControl);
  Perform(CM_CONTROLLISTCHANGE, WPARAM(AControl), 0);
  if (!ComponentState().Contains(csDestroying)) Realign();
}

void TWinControl::RemoveFocus(bool Removing) {
  if (TCustomForm* Form = GetParentForm(this)) Form->DefocusControl(this, Removing);
}

// True for this control itself and for any descendant, found by walking up the parents.
bool TWinControl::ContainsControl(TControl* Control) const {
  while (Control && Control != this) Control = Control->Parent();
  return Control != nullptr;
}

// Pos is in this control's client coordinates. Windowed children are tested before graphic ones,
// each from the top of its list down, so the later of overlapping children wins. A hit needs the
// point inside, a visible child, enabled unless AllowDisabled, and a nonzero CM_HITTEST.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) {
  auto Hit = [&](TControl* C) {
    TPoint P{Pos.X - C->Left(), Pos.Y - C->Top()};
    TRect R = C->ClientRect();
    return PtInRect(&R, P) && C->Visible() && (C->Enabled() || AllowDisabled) &&
           C->Perform(CM_HITTEST, 0, PointToLParam(P)) != 0;
  };
  if (AllowWinControls)
    for (auto It = FWinControls.rbegin(); It != FWinControls.rend(); ++It)
      if (Hit(*It)) return *It;
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It)
    if (Hit(*It)) return *It;
  return nullptr;
}

// Stops at the first child that sets a nonzero Result, in Controls(I) order.
void TWinControl::Broadcast(TMessage& Message) {
  for (int I = 0; I < ControlCount(); ++I) {
    Controls(I)->WindowProc(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT Msg) {
  TMessage M{Msg, 0, 0, 0};
  Broadcast(M);
}

// Only children whose owner is Root are reported.
void TWinControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (int I = 0; I < ControlCount(); ++I)
    if (Controls(I)->Owner() == Root) Proc(Controls(I));
}

// Alignment stays off while children are read and is re-enabled if reading throws; pending tab
// orders are applied only after a successful read.
void TWinControl::ReadState(TReader* Reader) {
  DisableAlign();
  try {
    TControl::ReadState(Reader);
  } catch (...) {
    EnableAlign();
    throw;
  }
  FixupTabList();
  EnableAlign();
}

void TWinControl::FixupTabList() {
  // Stable sort by pending order, where -1 sorts after all others and keeps its insertion order.
  // For example, A:2, B:-1, C:0 gives C, A, B.
  std::stable_sort(FTabList.begin(), FTabList.end(), [](TWinControl* A, TWinControl* B) {
    int OA = A->FTabOrderPending < 0 ? 1 << 30 : A->FTabOrderPending;
    int OB = B->FTabOrderPending < 0 ? 1 << 30 : B->FTabOrderPending;
    return OA < OB;
  });
  // Pending values are cleared so later TabOrder calls read the list position.
  for (TWinControl* C : FTabList) C->FTabOrderPending = -1;
}

// ---- tab order and focus ----

int TWinControl::TabOrder() const {
  // Without a parent this is the pending value; otherwise the index in the parent's tab list, or
  // -1 if absent.
  if (!FParent) return FTabOrderPending;
  auto& List = FParent->FTabList;
  auto It = std::find(List.begin(), List.end(), this);
  return It == List.end() ? -1 : int(It - List.begin());
}

void TWinControl::SetTabOrder(int Value) {
  // While reading, or without a parent, the value is only stored for FixupTabList.
  if (ComponentState().Contains(csReading) || !FParent) {
    FTabOrderPending = Value;
    return;
  }
  auto& List = FParent->FTabList;
  int Cur = TabOrder();
  if (Cur < 0) return;
  int Count = int(List.size());
  // Out-of-range values are clamped: in a list of 3, 7 becomes 2 and -1 becomes 0.
  Value = std::clamp(Value, 0, Count - 1);
  if (Value == Cur) return;
  List.erase(List.begin() + Cur);
  List.insert(List.begin() + Value, this);
}

void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  // The style of an existing window is changed in place instead of recreating it.
  if (FHandle) {
    LONG_PTR Style = GetWindowLong(FHandle, GWL_STYLE);
    SetWindowLong(FHandle, GWL_STYLE, Value ? (Style | WS_TABSTOP) : (Style & ~LONG_PTR(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Pre-order over the whole subtree: each control is followed by its own descendants.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* C : FTabList) {
    List.push_back(C);
    C->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> List;
  GetTabOrderList(List);
  if (List.empty()) return nullptr;
  auto Found = std::find(List.begin(), List.end(), CurControl);
  // If CurControl is not in the list, the start is placed so the first step lands on the first
  // entry going forward or on the last going back.
  int Start = Found == List.end() ? (GoForward ? int(List.size()) - 1 : 0) : int(Found - List.begin());
  int I = Start;
  // Wraps around and ends after reaching Start, so the current control itself can be returned. For
  // example, with 3 entries and Start 1 going forward, it visits 2, 0 and 1.
  do {
    if (GoForward) {
      if (++I == int(List.size())) I = 0;
    } else {
      if (I == 0) I = int(List.size());
      --I;
    }
    TWinControl* C = List[size_t(I)];
    if (C->CanFocus() && (!CheckTabStop || C->TabStop()) && (!CheckParent || C->Parent() == this)) return C;
  } while (I != Start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // When tab stops are ignored, only direct children are candidates.
  if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) Next->SetFocus();
}

// Needs a parent form. Every control from this one up to, but not including, the form must be
// visible and enabled; the form's own state is not checked.
bool TWinControl::CanFocus() {
  TCustomForm* Form = GetParentForm(this);
  if (!Form) return false;
  for (TControl* C = this; C && C != Form; C = C->Parent())
    if (!C->Visible() || !C->Enabled()) return false;
  return true;
}

// Never creates the window, so a control without one is not focused.
bool TWinControl::Focused() { return FHandle && GetFocus() == FHandle; }

// Focus goes through the form, or straight to the window when hosted in a foreign window;
// otherwise ValidParentForm is called.
void TWinControl::SetFocus() {
  if (TCustomForm* Form = GetParentForm(this))
    Form->FocusControl(this);
  else if (FParentWindow)
    ::SetFocus(Handle());
  else
    ValidParentForm(this);
}

void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::CMFocusChanged(TMessage& M) { Broadcast(M); }

// ---- bounds ----

TRect TWinControl::ClientRect() {
  // Uses the window's client area when there is one, else TControl's computation.
  if (FHandle) {
    TRect R;
    GetClientRect(FHandle, &R);
    return R;
  }
  return TControl::ClientRect();
}

TPoint TWinControl::ClientOrigin() {
  if (FHandle) {
    TPoint P{0, 0};
    ::ClientToScreen(FHandle, &P);
    return P;
  }
  return TControl::ClientOrigin();
}

// Adds the border size kept from the current bounds: width 200 with client width 180, asked for
// 300, gives width 320.
void TWinControl::SetClientSize(TSize Value) {
  TRect R = ClientRect();
  SetBounds(FLeft, FTop, FWidth - R.Right + Value.cx, FHeight - R.Bottom + Value.cy);
}

// Negative sizes become 0, and unchanged bounds return at once. With a window that is not
// minimized the system moves it and the fields follow through UpdateBounds. Otherwise the fields
// are stored directly; only a size change realigns, and Resize is skipped while loading.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  if (FHandle && !IsIconic(FHandle)) {
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    bool Resized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (Resized) {
      Realign();
      if (!ComponentState().Contains(csLoading)) Resize();
    }
  }
  UpdateAnchorRules();
  RequestAlign();
}

// Child windows are converted from screen to parent client coordinates; unchanged bounds leave the
// fields and anchors alone.
void TWinControl::UpdateBounds() {
  if (!FHandle) return;
  TRect R;
  GetWindowRect(FHandle, &R);
  if (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD) {
    if (HWND ParentWnd = GetParent(FHandle)) {
      TPoint A = R.TopLeft(), B = R.BottomRight();
      ::ScreenToClient(ParentWnd, &A);
      ::ScreenToClient(ParentWnd, &B);
      R = {A.X, A.Y, B.X, B.Y};
    }
  }
  if (R.Left == FLeft && R.Top == FTop && R.Width() == FWidth && R.Height() == FHeight) return;
  FLeft = R.Left;
  FTop = R.Top;
  FWidth = R.Width();
  FHeight = R.Height();
  UpdateAnchorRules();
}

void TWinControl::WMWindowPosChanged(TMessage& M) {
  UpdateBounds();
  DefaultHandler(M);
}

// Children are realigned after the default handling, and Resize is skipped while loading.
void TWinControl::WMSize(TMessage& M) {
  UpdateBounds();
  DefaultHandler(M);
  Realign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TMessage& M) {
  UpdateBounds();
  DefaultHandler(M);
}

// The parent's FWinControls order is the z-order, with the end as the top, so the list and the
// window are moved together.
void TWinControl::SetZOrder(bool TopMost) {
  if (FParent) {
    auto& List = FParent->FWinControls;
    auto It = std::find(List.begin(), List.end(), this);
    if (It != List.end()) {
      List.erase(It);
      if (TopMost)
        List.push_back(this);
      else
        List.insert(List.begin(), this);
    }
  }
  if (FHandle)
    SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Passes the request up the parents with this control as the one to show; the argument is not used
// here.
void TWinControl::ShowControl(TControl*) {
  if (FParent) FParent->ShowControl(this);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  Realign();
}

// ---- painting ----

void TWinControl::Invalidate() { Perform(CM_INVALIDATE, 0, 0); }

void TWinControl::CMInvalidate(TMessage&) {
  // The background is erased only for controls that are not opaque.
  if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// Lets the window class paint itself into DC.
void TWinControl::PaintWindow(HDC DC) {
  TMessage M{WM_PAINT, WPARAM(DC), 0, 0};
  DefaultHandler(M);
}

// A DC passed in WParam is used as given; otherwise BeginPaint and EndPaint bracket the work.
// Visible opaque graphic children are cut from the clip so the window does not paint under them;
// if nothing is left, the window's own painting is skipped. The clip is restored before the
// graphic children paint.
void TWinControl::PaintHandler(TMessage& M) {
  PAINTSTRUCT PS;
  HDC DC = reinterpret_cast<HDC>(M.WParam);
  if (!DC) DC = BeginPaint(FHandle, &PS);
  bool Clipped = false;
  int Saved = SaveDC(DC);
  for (TControl* C : FControls)
    if (C->Visible() && C->ControlStyle().Contains(csOpaque)) {
      if (ExcludeClipRect(DC, C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height()) == NULLREGION) {
        Clipped = true;
        break;
      }
    }
  if (!Clipped) PaintWindow(DC);
  RestoreDC(DC, Saved);
  PaintControls(DC, nullptr);
  if (!M.WParam) EndPaint(FHandle, &PS);
}

// Paints graphic children from First onward, later over earlier, over a copy of the list. Each
// visible one in the clip gets its origin moved to its corner and is clipped to its size: a child
// at (10, 20) of 50 by 30 paints from 0,0 into 50 by 30.
void TWinControl::PaintControls(HDC DC, TControl* First) {
  size_t I = 0;
  if (First) {
    auto It = std::find(FControls.begin(), FControls.end(), First);
    if (It != FControls.end()) I = size_t(It - FControls.begin());
  }
  std::vector<TControl*> List = FControls;
  for (; I < List.size(); ++I) {
    TControl* C = List[I];
    TRect R = C->BoundsRect();
    if (!C->Visible() || !RectVisible(DC, &R)) continue;
    int Saved = SaveDC(DC);
    TPoint Org;
    GetWindowOrgEx(DC, &Org);
    SetWindowOrgEx(DC, Org.X - C->Left(), Org.Y - C->Top(), nullptr);
    IntersectClipRect(DC, 0, 0, C->Width(), C->Height());
    C->Perform(WM_PAINT, WPARAM(DC), 0);
    RestoreDC(DC, Saved);
  }
}

void TWinControl::WMPaint(TMessage& M) { PaintHandler(M); }

void TWinControl::WMPrintClient(TMessage& M) {
  // A native class answers it itself; the class library's own windows paint as for WM_PAINT into the DC.
  if (FDefWndProc && FDefWndProc != &DefWindowProc) {
    DefaultHandler(M);
    return;
  }
  // Nothing is painted without a DC.
  if (!M.WParam) return;
  TMessage Paint{WM_PAINT, M.WParam, 0, 0};
  WMPaint(Paint);
}

// Creates the window if needed, moves the viewport by X and Y, and asks the window to print its
// client area, frame and children into DC.
void TWinControl::PaintTo(HDC DC, int X, int Y) {
  HandleNeeded();
  int Saved = SaveDC(DC);
  OffsetViewportOrgEx(DC, X, Y, nullptr);
  SendMessage(FHandle, WM_PRINT, WPARAM(DC), PRF_CLIENT | PRF_CHILDREN | PRF_NONCLIENT);
  RestoreDC(DC, Saved);
}

// Result 1 tells the system the background is erased.
void TWinControl::WMEraseBkgnd(TMessage& M) {
  TRect R = ClientRect();
  FillRect(reinterpret_cast<HDC>(M.WParam), &R, FBrush->Handle());
  M.Result = 1;
}

// ---- messages ----

void TWinControl::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* Form = GetParentForm(this);
      // The form may refuse the change of focused control, and then the message is dropped.
      if (Form && !Form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      // Focus loss is swallowed while csFocusing is set.
      if (FControlState.Contains(csFocusing)) return;
      break;
    case WM_NCHITTEST:
      TControl::WndProc(M);
      // A transparent hit over a graphic child becomes a client hit, so this window receives the
      // mouse messages for it.
      if (M.Result == HTTRANSPARENT && ControlAtPos(ScreenToClient(LParamToPoint(M.LParam)), false))
        M.Result = HTCLIENT;
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      // Keys used by a drag in progress are not handled any further.
      if (DragKeyMessage(M.Msg, M.WParam)) return;
      // A queued key that another loop dispatched without the application's offer gets it here. Such
      // a key was translated already: a key taken here leaves no character behind.
      if (KeyFromQueueUnoffered(M) && Perform(CN_BASE + M.Msg, M.WParam, M.LParam) != 0) {
        if ((M.Msg == WM_KEYDOWN || M.Msg == WM_SYSKEYDOWN) && FHandle) {
          // Drops the character messages translated from this key for this window, starting at
          // WM_CHAR or WM_SYSCHAR and including the message after it.
          UINT First = M.Msg == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
          MSG Stray;
          PeekMessage(&Stray, FHandle, First, First + 1, PM_REMOVE);
        }
        return;
      }
      break;
    case WM_CANCELMODE:
      // Cancel mode reaches a graphic child of this control that holds the capture.
      if (FHandle && GetCapture() == FHandle && CaptureControlValue && CaptureControlValue->Parent() == this)
        CaptureControlValue->Perform(WM_CANCELMODE, 0, 0);
      break;
    default:
      // Mouse messages other than the wheel go to a graphic child under the point or holding
      // capture; if it leaves Result 0, the window still gets default processing.
      if (M.Msg >= WM_MOUSEFIRST && M.Msg <= WM_MOUSELAST && M.Msg != WM_MOUSEWHEEL && IsControlMouseMsg(M)) {
        if (M.Result == 0 && FHandle) DefWindowProc(FHandle, M.Msg, M.WParam, M.LParam);
        return;
      }
  }
  TControl::WndProc(M);
}

// Both records are consumed on each call; true only for a key taken from the queue that was not
// offered.
bool TWinControl::KeyFromQueueUnoffered(const TMessage& M) {
  bool Offered = TakeKeyOffered(FHandle, M);
  bool Queued = TakeKeyRetrieved(FHandle, M);
  return Queued && !Offered;
}

bool TWinControl::IsControlMouseMsg(TMessage& M) {
  TControl* Control = nullptr;
  // While this window has capture, only a direct child holding capture is a target; otherwise the
  // child is found by hit test.
  if (FHandle && GetCapture() == FHandle) {
    if (CaptureControlValue && CaptureControlValue->Parent() == this) Control = CaptureControlValue;
  } else {
    Control = ControlAtPos(TWMMouse(M).Pos(), false);
  }
  if (!Control) return false;
  // Coordinates are translated into the child's own space.
  TPoint P{TWMMouse(M).XPos() - Control->Left(), TWMMouse(M).YPos() - Control->Top()};
  M.Result = Control->Perform(M.Msg, M.WParam, PointToLParam(P));
  return true;
}

void TWinControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT: WMPaint(M); return;
    case WM_PRINTCLIENT: WMPrintClient(M); return;
    case WM_ERASEBKGND: WMEraseBkgnd(M); return;
    case WM_COMMAND: WMCommand(M); return;
    case WM_NOTIFY: WMNotify(M); return;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: WMCtlColor(M); return;
    case WM_DRAWITEM: WMDrawItem(M); return;
    case WM_MEASUREITEM: WMMeasureItem(M); return;
    case WM_HSCROLL: WMHScroll(M); return;
    case WM_VSCROLL: WMVScroll(M); return;
    case WM_SETFOCUS: WMSetFocus(M); return;
    case WM_KILLFOCUS: WMKillFocus(M); return;
    case WM_KEYDOWN: WMKeyDown(M); return;
    case WM_SYSKEYDOWN: WMSysKeyDown(M); return;
    case WM_KEYUP: WMKeyUp(M); return;
    case WM_SYSKEYUP: WMSysKeyUp(M); return;
    case WM_CHAR: WMChar(M); return;
    case WM_SYSCHAR: WMSysChar(M); return;
    case WM_SETCURSOR: WMSetCursor(M); return;
    case WM_SIZE: WMSize(M); return;
    case WM_MOVE: WMMove(M); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(M); return;
    case WM_CONTEXTMENU: WMContextMenu(M); return;
    case WM_NCDESTROY: WMNCDestroy(M); return;
    case WM_GETDLGCODE: WMGetDlgCode(M); return;
    case CN_KEYDOWN: CNKeyDown(M); return;
    case CN_KEYUP: CNKeyUp(M); return;
    case CN_CHAR: CNChar(M); return;
    case CN_SYSKEYDOWN: CNSysKeyDown(M); return;
    case CN_SYSCHAR: CNSysChar(M); return;
    case CM_ENTER: CMEnter(M); return;
    case CM_EXIT: CMExit(M); return;
    case CM_DIALOGKEY: CMDialogKey(M); return;
    case CM_DIALOGCHAR: CMDialogChar(M); return;
    case CM_CHILDKEY: CMChildKey(M); return;
    case CM_FOCUSCHANGED: CMFocusChanged(M); return;
    case CM_SHOWINGCHANGED: CMShowingChanged(M); return;
    case CM_CTL3DCHANGED: CMCtl3DChanged(M); return;
    case CM_SYSCOLORCHANGE: CMSysColorChange(M); return;
    case CM_RECREATEWND: CMRecreateWnd(M); return;
    case CM_WANTSPECIALKEY: CMWantSpecialKey(M); return;
    case CM_INVALIDATE: CMInvalidate(M); return;
    case CM_SHOWHINTCHANGED: NotifyControls(CM_PARENTSHOWHINTCHANGED); return;
    default: TControl::Dispatch(M);
  }
}

// Without a window TControl handles the message. A context menu is first offered to the parent,
// and a nonzero result ends it. Reflected colour messages are answered with the font colour, the
// brush colour and the brush handle; everything else goes to the class procedure saved in
// FDefWndProc.
void TWinControl::DefaultHandler(TMessage& M) {
  if (!FHandle) {
    TControl::DefaultHandler(M);
    return;
  }
  if (M.Msg == WM_CONTEXTMENU && FParent) {
    M.Result = FParent->Perform(M.Msg, M.WParam, M.LParam);
    if (M.Result != 0) return;
  }
  switch (M.Msg) {
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC: {
      HDC DC = reinterpret_cast<HDC>(M.WParam);
      SetTextColor(DC, ColorToRGB(Font()->Color()));
      SetBkColor(DC, ColorToRGB(FBrush->Color()));
      M.Result = LRESULT(FBrush->Handle());
      return;
    }
    default:
      M.Result = CallWindowProc(FDefWndProc ? FDefWndProc : &DefWindowProc, FHandle, M.Msg, M.WParam, M.LParam);
  }
}

// Reflects the message to the child as CN_BASE plus the message. False when the child is not a
// control or is this window, so the parent handles it.
bool TWinControl::DoControlMsg(HWND Child, TMessage& M) {
  TWinControl* Control = FindControl(Child);
  if (!Control || Control == this) return false;
  M.Result = Control->Perform(CN_BASE + M.Msg, M.WParam, M.LParam);
  return true;
}

void TWinControl::WMCommand(TMessage& M) {
  // LParam carries the child window; zero, as from a menu or accelerator, gets default handling.
  if (!(M.LParam && DoControlMsg(reinterpret_cast<HWND>(M.LParam), M))) DefaultHandler(M);
}

void TWinControl::WMNotify(TMessage& M) {
  auto* Header = reinterpret_cast<NMHDR*>(M.LParam);
  // The sender comes from the header's hwndFrom.
  if (!(Header && DoControlMsg(Header->hwndFrom, M))) DefaultHandler(M);
}

void TWinControl::WMCtlColor(TMessage& M) {
  if (!(M.LParam && DoControlMsg(reinterpret_cast<HWND>(M.LParam), M))) DefaultHandler(M);
}

void TWinControl::WMDrawItem(TMessage& M) {
  auto* Item = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
  // Menu items are not reflected, because no child window draws them.
  if (!(Item && Item->CtlType != ODT_MENU && DoControlMsg(Item->hwndItem, M))) DefaultHandler(M);
}

void TWinControl::WMMeasureItem(TMessage& M) {
  auto* Item = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
  if (Item && Item->CtlType != ODT_MENU) {
    // The item's window may still be in the making, before the parent knows its handle.
    TWinControl* Target = nullptr;
    // Matched by dialog id, where a later match replaces an earlier one; then the control being
    // created under this parent, then any child marked csCreating.
    for (TWinControl* C : FWinControls)
      if (C->FHandle && UINT(GetDlgCtrlID(C->FHandle)) == Item->CtlID) Target = C;
    if (!Target && CreationControl && CreationControl->Parent() == this) Target = CreationControl;
    if (!Target)
      for (TWinControl* C : FWinControls)
        if (C->FControlState.Contains(csCreating)) Target = C;
    if (Target) {
      M.Result = Target->Perform(CN_MEASUREITEM, M.WParam, M.LParam);
      return;
    }
  }
  DefaultHandler(M);
}

void TWinControl::WMHScroll(TMessage& M) {
  if (!(M.LParam && DoControlMsg(reinterpret_cast<HWND>(M.LParam), M))) DefaultHandler(M);
}

void TWinControl::WMVScroll(TMessage& M) {
  if (!(M.LParam && DoControlMsg(reinterpret_cast<HWND>(M.LParam), M))) DefaultHandler(M);
}

void TWinControl::WMSetFocus(TMessage& M) { DefaultHandler(M); }
void TWinControl::WMKillFocus(TMessage& M) { DefaultHandler(M); }

// Unbinds after the default handling, since this is the window's last message.
void TWinControl::WMNCDestroy(TMessage& M) {
  HWND Wnd = FHandle;
  DefaultHandler(M);
  if (Wnd) RemoveProp(Wnd, ControlProp);
  FHandle = nullptr;
  FShowing = false;
}

void TWinControl::WMSetCursor(TMessage& M) {
  // Only for this window's own client area. The screen override comes first; at crDefault, the
  // graphic child under the cursor decides, then this control. A result still crDefault leaves it
  // to the window class.
  if (reinterpret_cast<HWND>(M.WParam) == FHandle && SHORT(LOWORD(DWORD_PTR(M.LParam))) == HTCLIENT) {
    TCursor Cursor = GetScreenCursor();
    if (Cursor == crDefault) {
      TPoint P;
      GetCursorPos(&P);
      TControl* Control = ControlAtPos(ScreenToClient(P), false);
      if (Control) Cursor = Control->Cursor();
      if (Cursor == crDefault) Cursor = this->Cursor();
    }
    if (Cursor != crDefault) {
      ::SetCursor(GetCursorHandle(Cursor));
      M.Result = 1;
      return;
    }
  }
  DefaultHandler(M);
}

void TWinControl::WMContextMenu(TMessage& M) {
  // A message some handler already answered is left alone.
  if (M.Result != 0) return;
  TPoint Pt = LParamToPoint(M.LParam);
  // (-1, -1) means the menu came from the keyboard, so no child is hit-tested.
  if (!(Pt.X == -1 && Pt.Y == -1)) {
    TControl* Child = ControlAtPos(ScreenToClient(Pt), false);
    if (Child) {
      Child->WindowProc(M);
      if (M.Result != 0) return;
    }
  }
  TControl::WMContextMenu(M);
}

// ---- colour, font and state changes ----

void TWinControl::CMVisibleChanged(TMessage& M) {
  (void)M;
  // Hiding a control moves focus off it; showing or hiding then updates windows.
  if (!FVisible && FParent) RemoveFocus(false);
  UpdateControlState();
}

void TWinControl::CMEnabledChanged(TMessage& M) {
  // Disabling moves focus off before the window itself is disabled.
  if (!Enabled() && FParent) RemoveFocus(false);
  if (FHandle) EnableWindow(FHandle, Enabled());
  TControl::CMEnabledChanged(M);
}

void TWinControl::CMColorChanged(TMessage& M) {
  TControl::CMColorChanged(M);
  FBrush->SetColor(FColor);
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& M) {
  TControl::CMFontChanged(M);
  if (FHandle) SendMessage(FHandle, WM_SETFONT, WPARAM(Font()->Handle()), 0);
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMCtl3DChanged(TMessage&) { NotifyControls(CM_PARENTCTL3DCHANGED); }

void TWinControl::CMSysColorChange(TMessage& M) { Broadcast(M); }

// ---- keys ----

bool TWinControl::DoKeyDown(TMessage& M) {
  TCustomForm* Form = GetParentForm(this);
  // A form with KeyPreview sees the key first, unless this is the form. A handler may change the
  // key, and the changed key is written back; a key of 0 means consumed. csNoStdEvents skips the
  // events.
  if (Form && Form != this && Form->KeyPreview() && Form->DoKeyDown(M)) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    WORD Key = WORD(M.WParam);
    KeyDown(Key, KeyDataToShiftState(M.LParam));
    M.WParam = Key;
    if (Key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(TMessage& M) {
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form != this && Form->KeyPreview() && Form->DoKeyUp(M)) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    WORD Key = WORD(M.WParam);
    KeyUp(Key, KeyDataToShiftState(M.LParam));
    M.WParam = Key;
    if (Key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(TMessage& M) {
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form != this && Form->KeyPreview() && Form->DoKeyPress(M)) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    char32_t Ch = char32_t(M.WParam);
    KeyPress(Ch);
    M.WParam = WPARAM(Ch);
    if (Ch == 0) return true;
  }
  return false;
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char32_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::WMKeyDown(TMessage& M) {
  if (!DoKeyDown(M)) DefaultHandler(M);
}

void TWinControl::WMSysKeyDown(TMessage& M) {
  if (!DoKeyDown(M)) DefaultHandler(M);
}

void TWinControl::WMKeyUp(TMessage& M) {
  if (!DoKeyUp(M)) DefaultHandler(M);
}

void TWinControl::WMSysKeyUp(TMessage& M) {
  if (!DoKeyUp(M)) DefaultHandler(M);
}

void TWinControl::WMChar(TMessage& M) {
  if (!DoKeyPress(M)) DefaultHandler(M);
}

void TWinControl::WMSysChar(TMessage& M) {
  DefaultHandler(M);
  // An Alt+key that nothing took.
  if (M.WParam != VK_SPACE) MessageBeep(0);
}

bool TWinControl::IsMenuKey(TMessage& M) {
  // Popup menus of this control and every ancestor are checked for the shortcut.
  for (TControl* C = this; C; C = C->Parent())
    if (TPopupMenuBase* Menu = C->PopupMenu(); Menu && Menu->IsShortCut(M)) return true;
  return false;
}

// Result 1 means consumed. Menu shortcuts come first, then CM_CHILDKEY up the parents. Tab,
// arrows, Enter and Escape go to the form as dialog keys unless the control asks for them through
// CM_WANTSPECIALKEY or WM_GETDLGCODE; for example, Tab in a control without DLGC_WANTTAB. Result 0
// leaves normal processing.
void TWinControl::CNKeyDown(TMessage& M) {
  M.Result = 1;
  if (IsMenuKey(M)) return;
  WORD Key = WORD(M.WParam);
  if (Perform(CM_CHILDKEY, Key, LPARAM(this)) != 0) return;
  LRESULT Mask = 0;
  switch (Key) {
    case VK_TAB: Mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: Mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL: Mask = DLGC_WANTALLKEYS; break;
  }
  if (Mask != 0 && Perform(CM_WANTSPECIALKEY, Key, M.LParam) == 0 && (Perform(WM_GETDLGCODE, 0, 0) & Mask) == 0) {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form->Perform(CM_DIALOGKEY, Key, M.LParam) != 0) return;
  }
  M.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& M) { M.Result = 0; }

// Controls that want characters keep them; others offer them to the form as dialog characters.
void TWinControl::CNChar(TMessage& M) {
  M.Result = 0;
  if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) != 0) return;
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0) M.Result = 1;
}

void TWinControl::CNSysKeyDown(TMessage& M) {
  M.Result = 1;
  if (IsMenuKey(M) || Perform(CM_CHILDKEY, M.WParam, LPARAM(this)) != 0) return;
  M.Result = 0;
}

void TWinControl::CNSysChar(TMessage& M) {
  M.Result = 0;
  // Alt+Space is never offered to the form.
  if (M.WParam == VK_SPACE) return;
  if (TCustomForm* Form = GetParentForm(this)) M.Result = Form->Perform(CM_DIALOGCHAR, M.WParam, M.LParam);
}

void TWinControl::CMChildKey(TMessage& M) {
  // Bubbles up the parents; the outermost reply becomes the result.
  if (FParent) M.Result = FParent->Perform(CM_CHILDKEY, M.WParam, M.LParam);
}

void TWinControl::CMDialogKey(TMessage& M) { Broadcast(M); }

void TWinControl::CMDialogChar(TMessage& M) { Broadcast(M); }

void TWinControl::CMDrag(TMessage& M) {
  TCMDrag D(M);
  // Finding a target returns the child under the point, else this control.
  if (D.DragMessage() == dmFindTarget) {
    TControl* Target = ControlAtPos(ScreenToClient(D.DragRec()->Pos), false);
    M.Result = LRESULT(Target ? Target : this);
    return;
  }
  TControl::CMDrag(M);
}

void TWinControl::SetParent(TWinControl* AParent) {
  // A control put on a parent control leaves the foreign window it lived in.
  if (AParent && FParentWindow) {
    DestroyHandle();
    FParentWindow = nullptr;
  }
  TControl::SetParent(AParent);
}
