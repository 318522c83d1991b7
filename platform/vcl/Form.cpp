// TCustomForm: a top-level window with its controls, focus within it, showing, closing and modal runs.

#include <algorithm>

#include "platform/base/Filer.h"
#include "platform/base/Streams.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

using namespace zv::detail;

namespace {
// Counts focus changes, so a focus message can tell whether its handler moved the focus elsewhere.
int FocusCount = 0;

// SetFocusedControl increments FocusCount. A change in the count across the send means the handler
// moved the focus, and the caller must then abandon its own enter or exit chain.
bool SendFocusMessage(HWND Wnd, UINT Msg) {
  int Count = FocusCount;
  SendMessage(Wnd, Msg, 0, 0);
  return FocusCount == Count;
}
}  // namespace

// Walks to the outermost parent and returns it only if it is a form. A control whose top parent is
// not a form gets null, and so does a null control.
TCustomForm* GetParentForm(TControl* Control) {
  if (!Control) return nullptr;
  while (Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(Control);
}

// Throws instead of returning null. The message uses an empty name when Control itself is null.
TCustomForm* ValidParentForm(TControl* Control) {
  TCustomForm* Form = GetParentForm(Control);
  if (!Form) throw EInvalidOperation("Control '" + (Control ? Control->Name() : std::string()) + "' has no parent window");
  return Form;
}

namespace {

// Tries the component itself, then the form at the top of its parents, then its chain of owners.
// The owner chain covers components without a parent.
TCustomForm* DesignedFormOf(TComponent* Component) {
  if (auto* Form = dynamic_cast<TCustomForm*>(Component)) return Form;
  if (auto* Control = dynamic_cast<TControl*>(Component))
    if (TCustomForm* Form = GetParentForm(Control)) return Form;
  for (TComponent* Owner = Component ? Component->Owner() : nullptr; Owner; Owner = Owner->Owner())
    if (auto* Form = dynamic_cast<TCustomForm*>(Owner)) return Form;
  return nullptr;
}

}  // namespace

// Does nothing unless the form is found, has a designer, and is in the designing state.
void NotifyDesignerModified(TComponent* Component) {
  TCustomForm* Form = DesignedFormOf(Component);
  if (Form && Form->Designer() && Form->ComponentState().Contains(csDesigning)) Form->Designer()->Modified();
}

// ---- construction ----

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  // The form starts hidden at 320x240. It owns its canvas, which the destructor frees. fsCreating
  // stays set until AfterConstruction, so showing the form while it is being built or streamed is
  // only recorded.
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FVisible = false;
  FColor = clBtnFace;
  Brush()->SetColor(FColor);
  SetParentColor(false);
  FWidth = 320;
  FHeight = 240;
  FCanvas = New<TControlCanvas>();
  FCanvas->SetControl(this);
  FFormState.Include(fsCreating);
  if (Screen) Screen->AddForm(this);
}

// Marks the form as created without its resource, so AfterConstruction skips reading it.
TCustomForm::TCustomForm(TComponent* AOwner, int) : TCustomForm(AOwner) { FCreatedNew = true; }

TCustomForm::~TCustomForm() { FCanvas->Free(); }

void TCustomForm::Publish(TPropertyList& L) {
  L.Property("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
  // Client sizes follow from Width and Height, so they are published but not stored.
  L.Property("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).Stored(false);
  L.Property("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight).Stored(false);
  L.Property("Color", &TCustomForm::Color, &TCustomForm::SetColor, clBtnFace).Idents("TColor");
  L.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition, poDesigned);
  L.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, bsSizeable);
  L.Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
             TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  L.Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, fsNormal);
  L.Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState, wsNormal);
  L.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false);
  L.Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
  L.Property<TCustomForm>("Visible", &TCustomForm::Visible, &TCustomForm::SetVisible, false);
  // These properties are bound directly to fields. OldCreateOrder and AutoScroll have no setter,
  // so they are only read and written.
  L.Property("PixelsPerInch", &TCustomForm::FPixelsPerInch);
  L.Property("TextHeight", &TCustomForm::FTextHeight);
  L.Property("OldCreateOrder", &TCustomForm::FOldCreateOrder, nullptr, false);
  L.Property("AutoScroll", &TCustomForm::FAutoScroll, nullptr, true);
  L.Property("OnCreate", &TCustomForm::OnCreate);
  L.Property("OnDestroy", &TCustomForm::OnDestroy);
  L.Property("OnShow", &TCustomForm::OnShow);
  L.Property("OnHide", &TCustomForm::OnHide);
  L.Property("OnActivate", &TCustomForm::OnActivate);
  L.Property("OnDeactivate", &TCustomForm::OnDeactivate);
  L.Property("OnClose", &TCustomForm::OnClose);
  L.Property("OnCloseQuery", &TCustomForm::OnCloseQuery);
  L.Property("OnPaint", &TCustomForm::OnPaint);
  L.Property("OnResize", &TCustomForm::OnResize);
}

// Only derived form classes read a form resource named after the class; TForm and TCustomForm have
// none. A missing resource throws. fsCreating is cleared whether or not reading fails. A
// Visible=true recorded during creation takes effect only after OnCreate has run.
void TCustomForm::AfterConstruction() {
  TWinControl::AfterConstruction();
  try {
    if (!FCreatedNew && ClassType() != TForm::StaticClass() && ClassType() != TCustomForm::StaticClass()) {
      if (!FormResourceExists(ClassName())) throw EResNotFound("Resource " + ClassName() + " not found");
      ReadComponentRes(ClassName(), this);
    }
  } catch (...) {
    FFormState.Exclude(fsCreating);
    throw;
  }
  FFormState.Exclude(fsCreating);
  DoCreate();
  if (FFormState.Contains(fsVisible)) {
    // fsVisible is cleared first; fsCreating is already off, so SetVisible now goes to the
    // inherited path.
    FFormState.Exclude(fsVisible);
    SetVisible(true);
  }
}

// Hiding a form that is still showing reports its exception rather than propagating it, so
// OnDestroy and removal from Screen still happen before the inherited teardown.
void TCustomForm::BeforeDestruction() {
  Destroying();
  if (Application) Application->FormDestroyed(this);
  if (Showing()) {
    try {
      SetVisible(false);
    } catch (...) {
      HandleWindowException(this);
    }
  }
  DoDestroy();
  if (Screen) Screen->RemoveForm(this);
  TWinControl::BeforeDestruction();
}

void TCustomForm::Loaded() {
  TWinControl::Loaded();
  // The streamed ActiveControl is applied again now that loading has finished. The field is
  // cleared first so SetActiveControl's equality check does not return early. A control that
  // cannot take focus is dropped, leaving the field null.
  if (FActiveControl) {
    TWinControl* Control = FActiveControl;
    FActiveControl = nullptr;
    if (Control->CanFocus()) SetActiveControl(Control);
  }
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

// Errors in OnDestroy are reported, not thrown, so destruction carries on.
void TCustomForm::DoDestroy() {
  try {
    if (OnDestroy) OnDestroy(this);
  } catch (...) {
    HandleWindowException(this);
  }
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

// When this form is the root being streamed, its owned components that have no parent are listed
// after its controls.
void TCustomForm::GetChildren(TGetChildProc Proc, TComponent* Root) {
  TWinControl::GetChildren(Proc, Root);
  if (Root != this) return;
  for (int I = 0; I < ComponentCount(); ++I)
    if (!Components(I)->HasParent()) Proc(Components(I));
}

// ---- the window ----

void TCustomForm::WindowStyles(DWORD& Style, DWORD& ExStyle) const {
  Style = WS_CLIPCHILDREN;
  ExStyle = 0;
  // Only bsNone has no caption, and without a caption no border icons are added.
  bool Captioned = true;
  switch (FBorderStyle) {
    case bsNone:
      Style |= WS_POPUP;
      Captioned = false;
      break;
    case bsSingle:
    case bsToolWindow: Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      Style |= WS_POPUP | WS_CAPTION;
      ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) ExStyle |= WS_EX_TOOLWINDOW;
  if (Captioned) {
    if (FBorderIcons.Contains(biSystemMenu)) Style |= WS_SYSMENU;
    // Minimize and maximize boxes are possible only for bsSingle and bsSizeable. The help button
    // is added only when neither box is set: bsDialog with biHelp and biMinimize gets the help
    // button, while bsSizeable with the same icons does not.
    bool Boxes = FBorderStyle == bsSingle || FBorderStyle == bsSizeable;
    if (Boxes && FBorderIcons.Contains(biMinimize)) Style |= WS_MINIMIZEBOX;
    if (Boxes && FBorderIcons.Contains(biMaximize)) Style |= WS_MAXIMIZEBOX;
    if (FBorderIcons.Contains(biHelp) && !(Boxes && (FBorderIcons.Contains(biMinimize) || FBorderIcons.Contains(biMaximize))))
      ExStyle |= WS_EX_CONTEXTHELP;
  }
  if (FFormStyle == fsStayOnTop) ExStyle |= WS_EX_TOPMOST;
}

// The inherited style is replaced entirely; WS_DISABLED mirrors Enabled. The window is owned by
// the application's window; a modal form is instead owned by the window active when its handle is
// made, skipping its own handle when the form's window is recreated. The window-state flags create
// the window already minimized or maximized.
void TCustomForm::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  DWORD Style = 0, ExStyle = 0;
  WindowStyles(Style, ExStyle);
  P.Style = Style | (Enabled() ? 0 : WS_DISABLED);
  P.ExStyle = ExStyle;
  P.WndParent = Application ? Application->Handle() : nullptr;
  if (FFormState.Contains(fsModal)) {
    HWND Active = GetActiveWindow();
    if (Active && Active != FHandle) P.WndParent = Active;
  }
  if (FFormStyle == fsMDIChild) MDIChildParams(P);
  if (FWindowState == wsMinimized) P.Style |= WS_MINIMIZE;
  if (FWindowState == wsMaximized) P.Style |= WS_MAXIMIZE;
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  // The MDI client window can be created only once the frame's own handle exists.
  if (FFormStyle == fsMDIForm && FHandle) CreateMDIClient();
  // The caption and the window manager show the program's icon.
  if (Application && FHandle)
    if (HICON Icon = Application->Icon()->Handle()) SendMessage(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Icon));
}

// Before a window exists, the frame size comes from AdjustWindowRectEx on an empty rectangle,
// which grows it to negative left and top and positive right and bottom. A frame of {-8,-31,8,8}
// on a 320x240 form leaves a 304x201 client area. Sizes are clamped at 0.
TRect TCustomForm::ClientRect() {
  if (HandleAllocated()) return TWinControl::ClientRect();
  DWORD Style = 0, ExStyle = 0;
  WindowStyles(Style, ExStyle);
  TRect Frame{0, 0, 0, 0};
  AdjustWindowRectEx(&Frame, Style, FALSE, ExStyle);
  return Rect(0, 0, std::max(0, FWidth - Frame.Width()), std::max(0, FHeight - Frame.Height()));
}

TPoint TCustomForm::ClientOrigin() {
  if (HandleAllocated()) return TWinControl::ClientOrigin();
  DWORD Style = 0, ExStyle = 0;
  WindowStyles(Style, ExStyle);
  TRect Frame{0, 0, 0, 0};
  AdjustWindowRectEx(&Frame, Style, FALSE, ExStyle);
  // Frame.Left and Frame.Top are negative or zero, so subtracting them moves the origin inside the
  // frame: Left 100 with Frame.Left -8 gives 108.
  return {FLeft - Frame.Left, FTop - Frame.Top};
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // Border style and border icons are read only when the window is created, so each change
  // recreates it.
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  // Only the topmost setting is applied to a live window. Other form styles are read only in
  // CreateParams and CreateWnd, when the window is next created.
  if (HandleAllocated())
    SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

namespace {
int ShowCommand(TWindowState State) {
  switch (State) {
    case wsMinimized: return SW_SHOWMINIMIZED;
    case wsMaximized: return SW_SHOWMAXIMIZED;
    default: return SW_SHOWNORMAL;
  }
}
}  // namespace

void TCustomForm::SetWindowState(TWindowState Value) {
  if (FWindowState == Value) return;
  FWindowState = Value;
  // While hidden, the state is only stored; CreateParams and CMShowingChanged apply it later.
  if (Showing()) ShowWindow(FHandle, ShowCommand(Value));
}

// Keeps FWindowState in step with minimizing, maximizing or restoring done outside this code.
// Other size codes leave it unchanged.
void TCustomForm::WMSize(TMessage& M) {
  switch (M.WParam) {
    case SIZE_RESTORED: FWindowState = wsNormal; break;
    case SIZE_MINIMIZED: FWindowState = wsMinimized; break;
    case SIZE_MAXIMIZED: FWindowState = wsMaximized; break;
  }
  TWinControl::WMSize(M);
}

// ---- showing and hiding ----

void TCustomForm::SetVisible(bool Value) {
  // While the form is being created, visibility is only recorded in fsVisible, and
  // AfterConstruction applies it.
  if (FFormState.Contains(fsCreating)) {
    if (Value)
      FFormState.Include(fsVisible);
    else
      FFormState.Exclude(fsVisible);
    return;
  }
  TWinControl::SetVisible(Value);
}

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

// Only the centring positions move the form; every other position returns without moving it. Owner
// centring falls back to the main form, and a form that would centre on itself centres on the
// screen instead. A 320-wide form on a 1920-pixel screen gets X 800. A 320-wide form centred on a
// 200-wide main form at Left 50 gets X -10, which is clamped to 0.
void TCustomForm::PlaceOnScreen() {
  TCustomForm* Center = nullptr;
  switch (FPosition) {
    case poMainFormCenter: Center = Application ? Application->MainForm() : nullptr; break;
    case poOwnerFormCenter:
      Center = dynamic_cast<TCustomForm*>(Owner());
      if (!Center && Application) Center = Application->MainForm();
      break;
    case poScreenCenter:
    case poDesktopCenter: break;
    default: return;
  }
  if (Center == this) Center = nullptr;
  int X, Y;
  if (Center && (FPosition == poMainFormCenter || FPosition == poOwnerFormCenter)) {
    X = Center->Left() + (Center->Width() - FWidth) / 2;
    Y = Center->Top() + (Center->Height() - FHeight) / 2;
  } else {
    X = (GetSystemMetrics(SM_CXSCREEN) - FWidth) / 2;
    Y = (GetSystemMetrics(SM_CYSCREEN) - FHeight) / 2;
  }
  SetBounds(std::max(X, 0), std::max(Y, 0), FWidth, FHeight);
}

// fsShowing makes a change of visibility from inside OnShow or OnHide throw, and it is cleared on
// every path out. OnShow runs before the form is placed and shown; errors in either handler are
// reported, not thrown.
void TCustomForm::CMShowingChanged(TMessage&) {
  if (FFormState.Contains(fsShowing)) throw EInvalidOperation("Cannot change Visible in OnShow or OnHide");
  FFormState.Include(fsShowing);
  try {
    if (Showing()) {
      try {
        DoShow();
      } catch (...) {
        HandleWindowException(this);
      }
      PlaceOnScreen();
      if (FFormStyle == fsStayOnTop)
        SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      ShowWindow(FHandle, ShowCommand(FWindowState));
      // A child shown becomes the frame's active child.
      if (FFormStyle == fsMDIChild && FHandle)
        if (HWND Client = GetParent(FHandle); Client && FWindowState != wsMinimized)
          SendMessage(Client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(FHandle), 0);
    } else {
      try {
        DoHide();
      } catch (...) {
        HandleWindowException(this);
      }
      // A modal form is hidden with SWP_NOACTIVATE, which leaves reactivation to ShowModal's
      // restore step.
      if (FFormState.Contains(fsModal))
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      else
        ShowWindow(FHandle, SW_HIDE);
    }
  } catch (...) {
    FFormState.Exclude(fsShowing);
    throw;
  }
  FFormState.Exclude(fsShowing);
}

// ---- closing ----

bool TCustomForm::CloseQuery() {
  // Closing is allowed unless OnCloseQuery sets CanClose to false.
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(this, CanClose);
  return CanClose;
}

// A modal form only sets mrCancel here; ShowModal's loop then calls CloseModal. An MDI child is
// freed by default and other forms are hidden. If the main form closes, the application terminates
// whatever the action was, unless the action is caNone.
void TCustomForm::Close() {
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  // The minimal MDI model has no minimized-icon arrangement: a child closes by default.
  TCloseAction Action = FFormStyle == fsMDIChild ? caFree : caHide;
  DoClose(Action);
  if (Action == caNone) return;
  if (Application && Application->MainForm() == this)
    Application->Terminate();
  else if (Action == caHide)
    Hide();
  else if (Action == caMinimize)
    SetWindowState(wsMinimized);
  else
    Release();
}

// The form is freed later, through CM_RELEASE and CMRelease, rather than inside the calling code.
void TCustomForm::Release() {
  if (Application) Application->ReleaseForm(this);
}

void TCustomForm::CMRelease(TMessage&) { Free(); }

void TCustomForm::WMClose(TMessage&) { Close(); }

// Setting mrNone keeps ShowModal's loop running when closing is refused or fails. caHide and
// caMinimize end the loop, and ShowModal then hides the form.
void TCustomForm::CloseModal() {
  try {
    TCloseAction Action = caNone;
    if (CloseQuery()) {
      Action = caHide;
      DoClose(Action);
    }
    if (Action == caNone)
      FModalResult = mrNone;
    else if (Action == caFree)
      Release();
  } catch (...) {
    FModalResult = mrNone;
    HandleWindowException(this);
  }
}

namespace {

// The task's top-level windows that take input now, but Except: other forms, floating bars, open menus.
std::vector<HWND> EnabledTaskWindows(HWND Except) {
  // All of the thread's top-level windows are collected first. The filter then drops Except and
  // any window that is hidden or already disabled, so only the windows that ShowModal disables are
  // later re-enabled.
  std::vector<HWND> Found;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND Wnd, LPARAM Param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(Param)->push_back(Wnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&Found));
  std::erase_if(Found, [Except](HWND Wnd) { return Wnd == Except || !IsWindowVisible(Wnd) || !IsWindowEnabled(Wnd); });
  return Found;
}

}  // namespace

// Refuses to run without an application and screen, or for a form that is visible, disabled or
// already modal. It cancels any mouse capture, saves the active window, the focused form and the
// cursor, and disables the other windows. It then pumps messages until FModalResult is set.
// Restore undoes each of these steps on both the normal and the exception path, and the form is
// hidden on both paths.
TModalResult TCustomForm::ShowModal() {
  if (!Application || !Screen)
    throw EInvalidOperation("No application to run a modal form: call RegisterVclUnits() and InitializeUnits()");
  CancelDrag();
  if (Visible() || !Enabled() || FFormState.Contains(fsModal))
    throw EInvalidOperation("Cannot make a visible window modal");
  if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  Application->ModalStarted();
  FFormState.Include(fsModal);
  HWND ActiveWindow = GetActiveWindow();
  TCustomForm* SavedFocused = Screen->FFocusedForm;
  Screen->FFocusedForm = this;
  TCursor SavedCursor = Screen->Cursor();
  Screen->SetCursor(crDefault);
  // The application's other windows take no input and no activation while the form is modal.
  const std::vector<HWND> Disabled = EnabledTaskWindows(HandleAllocated() ? FHandle : nullptr);
  for (HWND Wnd : Disabled) EnableWindow(Wnd, FALSE);
  auto Restore = [&] {
    for (HWND Wnd : Disabled) EnableWindow(Wnd, TRUE);
    Screen->SetCursor(SavedCursor);
    Screen->FFocusedForm = SavedFocused;
    if (ActiveWindow && IsWindow(ActiveWindow)) SetActiveWindow(ActiveWindow);
    FFormState.Exclude(fsModal);
    Application->ModalFinished();
  };
  TModalResult Result = mrNone;
  // A headless run that waits here with nothing to come says which form it waited for.
  THeadless::TIdleContext Waiting("the modal form \"" + Caption() + "\"");
  try {
    Show();
    try {
      SendMessage(FHandle, CM_ACTIVATE, 0, 0);
      FModalResult = mrNone;
      do {
        Application->HandleMessage();
        // Termination forces mrCancel without running CloseModal, so OnCloseQuery and OnClose are
        // not called.
        if (Application->Terminated())
          FModalResult = mrCancel;
        else if (FModalResult != mrNone)
          CloseModal();
      } while (FModalResult == mrNone);
      Result = FModalResult;
      if (HandleAllocated()) SendMessage(FHandle, CM_DEACTIVATE, 0, 0);
      // If another window became active during the loop, the saved window is not reactivated.
      if (GetActiveWindow() != FHandle) ActiveWindow = nullptr;
    } catch (...) {
      Hide();
      throw;
    }
    Hide();
  } catch (...) {
    Restore();
    throw;
  }
  Restore();
  return Result;
}

// ---- focus ----

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  bool Loading = ComponentState().Contains(csLoading);
  // The control must belong to this form and not be the form itself, and it must be focusable
  // unless the form is loading. FreeNotification lets Notification clear the field if the control
  // is freed. While the form is loading, or when it is not active, the focus is not moved.
  if (Control && !(Control != this && GetParentForm(Control) == this && (Loading || Control->CanFocus())))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  FActiveControl = Control;
  if (Control) Control->FreeNotification(this);
  if (!Loading && FActive) SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
  // Falls back to the form's own window when no control is active.
  HWND Focus = FActiveControl ? FActiveControl->Handle() : Handle();
  if (Focus) ::SetFocus(Focus);
}

namespace {

bool FocusWithin(HWND Wnd) {
  HWND Focus = GetFocus();
  return Focus && (Focus == Wnd || IsChild(Wnd, Focus));
}

}  // namespace

void TCustomForm::SetFocus() {
  // Does nothing if this active form already holds the focus in its own window or in a child
  // window. Otherwise a hidden or disabled form throws.
  if (FActive && HandleAllocated() && FocusWithin(FHandle)) return;
  if (!(FVisible && Enabled())) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetWindowFocus();
}

// An inactive form is focused through SetFocus. On an active form where the control is unchanged,
// SetActiveControl returned early without moving the focus, so the focus is set here.
void TCustomForm::FocusControl(TWinControl* Control) {
  bool WasActive = FActive;
  const bool Unchanged = Control == FActiveControl;
  SetActiveControl(Control);
  if (!WasActive) SetFocus();
  // An active form can still have lost the focus (disabling a window takes it): give it back.
  else if (Unchanged && FActive && !Control->Focused()) SetWindowFocus();
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  // When Control is being removed, the point reached in the focus chain moves up to its parent, so
  // later CM_EXIT messages are not sent to it.
  if (Removing && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->Parent();
  if (Control->ContainsControl(FActiveControl)) SetActiveControl(nullptr);
}

// FocusCount is raised first, so any outer SendFocusMessage sees that the focus changed.
// csFocusing blocks re-entry for the same control. The old focused form is deactivated and this
// one activated. CM_EXIT is sent up the chain until a container of Control is reached, then
// CM_ENTER one level at a time down to Control. Moving from Edit1 in Panel1 to Edit2 in Panel2
// exits Edit1 and Panel1, then enters Panel2 and Edit2. If any handler moves the focus, the walk
// stops and false is returned.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  ++FocusCount;
  FActiveControl = Control != this ? Control : nullptr;
  if (!Screen) return true;
  Screen->SetActiveControl(Control);
  Screen->SetActiveForm(this);
  if (Control->ControlState().Contains(csFocusing)) return false;
  Control->SetControlState(Control->ControlState() + TControlState{csFocusing});
  auto Done = [Control] { Control->SetControlState(Control->ControlState() - TControlState{csFocusing}); };
  try {
    if (Screen->FFocusedForm != this) {
      if (TCustomForm* Old = Screen->FFocusedForm) {
        Screen->FFocusedForm = nullptr;
        if (Old->HandleAllocated() && !SendFocusMessage(Old->FHandle, CM_DEACTIVATE)) {
          Done();
          return false;
        }
      }
      Screen->FFocusedForm = this;
      if (!SendFocusMessage(Handle(), CM_ACTIVATE)) {
        Done();
        return false;
      }
    }
    // A null chain start means the form itself holds the focus.
    if (!FFocusedControl) FFocusedControl = this;
    if (FFocusedControl != Control) {
      while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
        HWND Wnd = FFocusedControl->HandleAllocated() ? FFocusedControl->FHandle : nullptr;
        // The chain moves to the parent before CM_EXIT is sent, so a handler already sees the
        // control as left.
        FFocusedControl = FFocusedControl->Parent();
        if (Wnd && !SendFocusMessage(Wnd, CM_EXIT)) {
          Done();
          return false;
        }
      }
      while (FFocusedControl != Control) {
        TWinControl* Step = Control;
        while (Step->Parent() != FFocusedControl) Step = Step->Parent();
        FFocusedControl = Step;
        if (!SendFocusMessage(Step->Handle(), CM_ENTER)) {
          Done();
          return false;
        }
      }
      // Sent once, after the whole chain has been walked.
      Perform(CM_FOCUSCHANGED, 0, LPARAM(Control));
    }
  } catch (...) {
    Done();
    throw;
  }
  Done();
  return true;
}

void TCustomForm::SetActive(bool Value) {
  FActive = Value;
  if (!Value) return;
  // On activation with no active control, one is chosen with FindNextControl, starting from none.
  if (!FActiveControl) FActiveControl = FindNextControl(nullptr, true, true, false);
  SetWindowFocus();
}

void TCustomForm::SendCancelMode(TControl* Sender) {
  if (FActive && FActiveControl) FActiveControl->Perform(CM_CANCELMODE, 0, LPARAM(Sender));
}

// ---- messages ----

void TCustomForm::WndProc(TMessage& M) {
  // An MDI child gives its MDI handling the first chance at each message.
  if (FFormStyle == fsMDIChild && MDIChildMessage(M)) return;
  switch (M.Msg) {
    case WM_SETFOCUS:
      // The form's window passes the focus on to its active control.
      if (FActiveControl && FActiveControl != this && FActiveControl->CanFocus()) {
        ::SetFocus(FActiveControl->Handle());
        return;
      }
      break;
    case WM_ACTIVATEAPP:
      // Application-level activation is tracked from the form's window.
      if (Application) Application->SetActiveState(M.WParam != 0);
      break;
    case WM_SYSCOLORCHANGE:
      // Controls hear of new system colours from their form.
      Perform(CM_SYSCOLORCHANGE, 0, 0);
      break;
    default: break;
  }
  TWinControl::WndProc(M);
}

void TCustomForm::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_CLOSE: WMClose(M); return;
    case WM_ACTIVATE: WMActivate(M); return;
    case CM_ACTIVATE: CMActivate(M); return;
    case CM_DEACTIVATE: CMDeactivate(M); return;
    case CM_RELEASE: CMRelease(M); return;
    default: TWinControl::Dispatch(M);
  }
}

// The default handling runs first. The low word of WParam holds the activation state, and
// WA_INACTIVE means the form lost activation.
void TCustomForm::WMActivate(TMessage& M) {
  DefaultHandler(M);
  SetActive(LOWORD(M.WParam) != WA_INACTIVE);
}

void TCustomForm::CMActivate(TMessage&) { Activate(); }

void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

void TCustomForm::CMDialogKey(TMessage& M) {
  // Keys are handled here only while Alt is up; a negative GetKeyState means the key is down. Tab
  // moves through the whole form, and Shift reverses the direction. Ctrl+Tab goes to the inherited
  // handler.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (M.WParam) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          M.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        // Arrow keys move among the controls of the active control's parent; right and down go
        // forward.
        if (FActiveControl && FActiveControl->Parent()) {
          FActiveControl->Parent()->SelectNext(FActiveControl, M.WParam == VK_RIGHT || M.WParam == VK_DOWN, false);
          M.Result = 1;
        }
        return;
    }
  }
  TWinControl::CMDialogKey(M);
}

void TCustomForm::PaintWindow(HDC DC) {
  // The canvas draws on the given DC only for the duration of Paint.
  TCanvasDCScope Scope(FCanvas, DC);
  Paint();
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Clears references to a freed control, so neither field is left pointing at it.
  if (AComponent == FActiveControl) FActiveControl = nullptr;
  if (AComponent == FFocusedControl) FFocusedControl = nullptr;
}
