#pragma once
// Forms, the application (message loop, exceptions, hints, modal state), the screen and the hint
// window.

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/win/System.h"

class TStrings;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
ZV_ENUM_NAMES(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop")
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
ZV_ENUM_NAMES(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp")
using TBorderIcons = zv::TEnumSet<TBorderIcon>;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
ZV_ENUM_NAMES(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
ZV_ENUM_NAMES(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
              "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter")
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsActivated };
using TFormState = zv::TEnumSet<TFormStateItem>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// The tool that edits a form in the designing state; the form tells it of changes. Not owned by the form.
class TFormDesigner {
 public:
  virtual ~TFormDesigner() = default;
  virtual void Modified() = 0;
  virtual void SelectComponent(TPersistent* Instance) = 0;
  // Makes or shows the handler of Instance's event EventName.
  virtual void EditEvent(TComponent* Instance, const std::string& EventName) { (void)Instance, (void)EventName; }
};

// A top-level window with controls. Made by New<TMyForm>(Owner), which reads the form definition
// embedded under the class name (TForm itself needs none), or by CreateNew, which reads nothing.
class TCustomForm : public TWinControl {
  ZV_CLASS(TCustomForm, TWinControl)
  explicit TCustomForm(TComponent* AOwner);
  // CreateNew: a form without a form definition.
  TCustomForm(TComponent* AOwner, int Dummy);
  ~TCustomForm() override;
  static void Publish(TPropertyList& L);
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TPosition Position() const noexcept { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TFormBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const noexcept { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TFormStyle FormStyle() const noexcept { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TWindowState WindowState() const noexcept { return FWindowState; }
  TFormDesigner* Designer() const noexcept { return FDesigner; }
  void SetDesigner(TFormDesigner* Value) noexcept { FDesigner = Value; }
  void SetWindowState(TWindowState Value);
  bool KeyPreview() const noexcept { return FKeyPreview; }
  void SetKeyPreview(bool Value) noexcept { FKeyPreview = Value; }
  TWinControl* ActiveControl() const noexcept { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  bool Active() const noexcept { return FActive; }
  TModalResult ModalResult() const noexcept { return FModalResult; }
  void SetModalResult(TModalResult Value) noexcept { FModalResult = Value; }
  TFormState FormState() const noexcept { return FFormState; }
  TCanvas* Canvas() const noexcept { return FCanvas; }

  // MDI: an fsMDIForm holds an "MDICLIENT" child window filling what its aligned controls leave of its
  // client area; fsMDIChild forms are windows with caption and system menu inside the main form's
  // client window. The form style is read before the window is made.
  HWND ClientHandle() const noexcept { return FClientHandle; }
  int MDIChildCount() const;
  // In z-order, the active child first.
  TCustomForm* MDIChildren(int I) const;
  TCustomForm* ActiveMDIChild() const;

  void Show();
  void Close();
  // Shows the form and runs a message loop until ModalResult is set or the form closes.
  TModalResult ShowModal();
  // Frees the form once the messages now in the queue are handled.
  void Release();
  virtual bool CloseQuery();
  // Focus within the form: the form's window procedure calls SetFocusedControl when a control gets the
  // focus; it sends CM_EXIT/CM_ENTER down the chain and answers false when focus moved meanwhile.
  virtual bool SetFocusedControl(TWinControl* Control);
  void FocusControl(TWinControl* Control);
  void DefocusControl(TWinControl* Control, bool Removing);
  void SetFocus() override;
  // Sends CM_CANCELMODE to the active control (a press elsewhere closes its drop-downs).
  void SendCancelMode(TControl* Sender);
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  TPoint ClientOrigin() override;
  TRect ClientRect() override;
  void SetVisible(bool Value) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void PaintWindow(HDC DC) override;
  virtual void Paint();
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  void Loaded() override;

  virtual void WMClose(TMessage& Message);
  virtual void WMActivate(TMessage& Message);
  virtual void CMActivate(TMessage& Message);
  virtual void CMDeactivate(TMessage& Message);
  virtual void CMRelease(TMessage& Message);
  void CMShowingChanged(TMessage& Message) override;
  void CMDialogKey(TMessage& Message) override;
  void WMSize(TMessage& Message) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void DestroyWindowHandle() override;

 private:
  friend class TApplication;
  void SetWindowFocus();
  void SetActive(bool Value);
  void PlaceOnScreen();
  void CloseModal();
  void WindowStyles(DWORD& Style, DWORD& ExStyle) const;
  // The MDI parts (FormMdi.cpp).
  void MDIChildParams(TCreateParams& Params) const;
  void CreateMDIClient();
  std::vector<HWND> MDIChildWindows() const;
  // An MDI child's own answers; true when the message is handled.
  bool MDIChildMessage(TMessage& Message);
  HWND FClientHandle = nullptr;
  // Streamed with every form definition; kept, not acted on (we draw at 96 pixels per inch).
  int FPixelsPerInch = 96;
  int FTextHeight = 13;
  bool FOldCreateOrder = false;
  bool FAutoScroll = true;
  bool FCreatedNew = false;
  TPosition FPosition = poDesigned;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  bool FKeyPreview = false;
  bool FActive = false;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  TModalResult FModalResult = mrNone;
  TFormState FFormState;
  TControlCanvas* FCanvas = nullptr;
  TFormDesigner* FDesigner = nullptr;
};

class TForm : public TCustomForm {
  ZV_CLASS(TForm, TCustomForm)
  using TCustomForm::TCustomForm;
};

// The form a control sits on; nullptr when it is on none.
TCustomForm* GetParentForm(TControl* Control);
// The same, raising EInvalidOperation when there is none.
TCustomForm* ValidParentForm(TControl* Control);
// Tells the designer of Component's form (the component itself when a form, else the form its control
// sits on, else the first form among its owners) that the form changed, when that form is designing.
void NotifyDesignerModified(TComponent* Component);

// ---- hints ----

struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos{};      // screen coordinates of the hint window
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect{};    // in the control's client coordinates; the hint stays while the pointer is in it
  TPoint CursorPos{};    // in the control's client coordinates
  int ReshowTimeout = 0;
  int HideTimeout = 0;
  std::string HintStr;
};
using TShowHintEvent = std::function<void(std::string& HintStr, bool& CanShow, THintInfo& HintInfo)>;

// The small window a hint shows in.
class THintWindow : public TCustomControl {
  ZV_CLASS(THintWindow, TCustomControl)
  explicit THintWindow(TComponent* AOwner);
  // Shows AHint in Rect (screen coordinates) on top of everything, without taking the focus.
  virtual void ActivateHint(TRect Rect, const std::string& AHint);
  virtual TRect CalcHintRect(int MaxWidth, const std::string& AHint);
  void ReleaseHandle();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
};

// The part of a hint before "|"; the part after it (or the whole hint when there is none).
std::string GetShortHint(const std::string& Hint);
std::string GetLongHint(const std::string& Hint);

// ---- the application ----

using TExceptionEvent = std::function<void(TObject* Sender, Exception& E)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
// Answers a help request (HELP_CONTEXT, HELP_CONTEXTPOPUP, HELP_SETPOPUP_POS with its Data); true when
// help was given. CallHelp is for a handler that leaves the request to a help system of its own.
using THelpEvent = std::function<bool(WORD Command, intptr_t Data, bool& CallHelp)>;

class TApplication : public TComponent {
  ZV_CLASS(TApplication, TComponent)
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;
  void BeforeDestruction() override;

  void Initialize() {}
  // Makes a form owned by the application; the first one becomes the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    T* Form = New<T>(this);
    Reference = Form;
    if (!FMainForm) {
      if (auto* F = dynamic_cast<TCustomForm*>(static_cast<TComponent*>(Form))) FMainForm = F;
    }
  }
  // Shows the main form and runs the message loop until Terminate or the main form closes.
  void Run();
  void Terminate();
  bool Terminated() const noexcept { return FTerminated; }
  // The session ending: WM_QUERYENDSESSION to the thread's top-level windows; when all agree,
  // WM_ENDSESSION and Terminate, else WM_ENDSESSION(FALSE) to those asked. True when it ends.
  // Forced (the display is gone): no question, WM_ENDSESSION(TRUE, ENDSESSION_CRITICAL) only.
  bool EndSession(bool Forced = false);
  // SIGTERM, SIGHUP and SIGINT end the session as above, on this thread, instead of killing the
  // process, and a lost display ends it forced (Run turns this on; off again when the application goes).
  void WatchSessionSignals(bool On);
  // Handles the messages waiting now, and returns.
  void ProcessMessages();
  // Handles one message, waiting for it when none waits (idle work runs first).
  void HandleMessage();

  const std::string& Title() const noexcept { return FTitle; }
  void SetTitle(const std::string& Value);
  std::string ExeName() const;
  TCustomForm* MainForm() const noexcept { return FMainForm; }
  bool Active() const noexcept { return FActive; }
  // The hidden application window (timers of the hint machinery, modal state).
  HWND Handle();
  // The program's icon, from the resource "MAINICON" (type "ICO") when the program has one; forms
  // without an icon of their own show it.
  TIcon* Icon() const noexcept { return FIcon; }

  // Exceptions escaping a message handler end here: OnException, or a message box (nothing for EAbort).
  void HandleException(TObject* Sender);
  void ShowException(Exception& E);
  int MessageBox(const std::string& Text, const std::string& Caption, UINT Flags = MB_OK);

  // Help goes to OnHelp; without a handler nothing happens and the answer is false.
  bool HelpContext(int Context);
  bool HelpCommand(UINT Command, intptr_t Data);

  // Hints.
  bool ShowHint() const noexcept { return FShowHint; }
  void SetShowHint(bool Value);
  const std::string& Hint() const noexcept { return FHint; }
  void SetHint(const std::string& Value);
  int HintPause() const noexcept { return FHintPause; }
  void SetHintPause(int Value) noexcept { FHintPause = Value; }
  int HintShortPause() const noexcept { return FHintShortPause; }
  void SetHintShortPause(int Value) noexcept { FHintShortPause = Value; }
  int HintHidePause() const noexcept { return FHintHidePause; }
  void SetHintHidePause(int Value) noexcept { FHintHidePause = Value; }
  TColor HintColor() const noexcept { return FHintColor; }
  void SetHintColor(TColor Value) noexcept { FHintColor = Value; }
  THintWindow* HintWindow() const noexcept { return FHintWindow; }
  void CancelHint();
  void ActivateHint(TPoint CursorPos);
  void HintMouseMessage(TControl* Control, TMessage& Message);

  // Modal state: a modal form or dialog calls these around its loop.
  void ModalStarted();
  void ModalFinished();
  int ModalLevel() const noexcept { return FModalLevel; }

  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TNotifyEvent OnHint;
  TShowHintEvent OnShowHint;
  TNotifyEvent OnModalBegin;
  TNotifyEvent OnModalEnd;
  THelpEvent OnHelp;

  // The message loop's steps, for the control layer.
  bool ProcessMessage(MSG& Msg);
  bool IsKeyMsg(MSG& Msg);
  void Idle();
  void ControlDestroyed(TControl* Control);
  void UpdateMouseControl();
  TControl* MouseControl() const noexcept { return FMouseControl; }
  void FormDestroyed(TCustomForm* Form);
  // Frees Form once the messages now waiting are handled (TCustomForm::Release).
  void ReleaseForm(TCustomForm* Form);
  void SetActiveState(bool Value);

 private:
  void WndProc(TMessage& Message);
  void StartHintTimer(int Pause, bool Hides);
  void StopHintTimer();
  void HintTimerExpired();
  void HideHintNow();

  HWND FHandle = nullptr;
  std::string FTitle;
  TIcon* FIcon = nullptr;
  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FActive = false;
  bool FHandleCreated = false;
  int FModalLevel = 0;
  bool FShowHint = true;
  std::string FHint;
  int FHintPause = 500;
  int FHintShortPause = 50;
  int FHintHidePause = 2500;
  TColor FHintColor = clInfoBk;
  THintWindow* FHintWindow = nullptr;
  TControl* FHintControl = nullptr;
  TControl* FMouseControl = nullptr;
  bool FHintActive = false;
  bool FHintTimerHides = false;
  bool FHintTimerRunning = false;
  TRect FHintCursorRect{};
  std::vector<TCustomForm*> FReleased;
};

// ---- the screen ----

class TScreen : public TComponent {
  ZV_CLASS(TScreen, TComponent)
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  int Width() const;
  int Height() const;
  TRect WorkAreaRect() const;
  int WorkAreaLeft() const { return WorkAreaRect().Left; }
  int WorkAreaTop() const { return WorkAreaRect().Top; }
  int WorkAreaWidth() const { return WorkAreaRect().Width(); }
  int WorkAreaHeight() const { return WorkAreaRect().Height(); }
  int PixelsPerInch() const noexcept { return ScreenDpi; }

  // While not crDefault, every window of the application shows this cursor.
  TCursor Cursor() const { return GetScreenCursor(); }
  void SetCursor(TCursor Value);
  HCURSOR Cursors(TCursor Index) const { return GetCursorHandle(Index); }
  void SetCursors(TCursor Index, HCURSOR Handle) { SetCursorHandle(Index, Handle); }
  // The installed font families, sorted.
  TStrings* Fonts();

  TCustomForm* ActiveForm() const noexcept { return FActiveForm; }
  TCustomForm* ActiveCustomForm() const noexcept { return FActiveForm; }
  TWinControl* ActiveControl() const noexcept { return FActiveControl; }
  int FormCount() const noexcept { return int(FForms.size()); }
  TCustomForm* Forms(int Index) const;
  int CustomFormCount() const noexcept { return FormCount(); }
  TCustomForm* CustomForms(int Index) const { return Forms(Index); }

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

  // Forms join the list when made and leave it when freed; a window that is no form of the
  // application's (a platform message box) leaves it at once.
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);

 private:
  friend class TCustomForm;
  friend class TApplication;
  void SetActiveForm(TCustomForm* Form);
  void SetActiveControl(TWinControl* Control);

  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TCustomForm* FFocusedForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  TStrings* FFonts = nullptr;
};

extern TApplication* Application;
extern TScreen* Screen;

// Registers the class library's units (classes, cursors, colour and cursor names; Application and
// Screen are made when they initialize). Call before InitializeUnits().
void RegisterVclUnits();
