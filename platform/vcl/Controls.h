#pragma once
// The control hierarchy: TControl (bounds, alignment, visibility, colour and font that follow the parent,
// mouse and the message path WindowProc -> WndProc -> Dispatch -> DefaultHandler), TWinControl (a window
// of the window server made on demand, children, focus and keys, reflected notifications, painting of
// graphic children), TGraphicControl and TCustomControl, the drag objects and the mouse.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Component.h"
#include "platform/base/TypInfo.h"
#include "platform/gdi/Colors.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Window.h"

#include "platform/vcl/Graphics.h"

class TControl;
class TWinControl;
class TCustomForm;
class TDragImageList;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
ZV_ENUM_NAMES(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient")

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
ZV_ENUM_NAMES(TAnchorKind, "akLeft", "akTop", "akRight", "akBottom")
using TAnchors = zv::TEnumSet<TAnchorKind>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
ZV_ENUM_NAMES(TMouseButton, "mbLeft", "mbRight", "mbMiddle")

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
ZV_ENUM_NAMES(TShiftStateItem, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble")
using TShiftState = zv::TEnumSet<TShiftStateItem>;

enum TControlStyleItem {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,
  csDisplayDragImage,
  csReflector,
  csActionClient,
  csMenuEvents
};
using TControlStyle = zv::TEnumSet<TControlStyleItem>;

enum TControlStateItem {
  csLButtonDown,
  csClicked,
  csPalette,
  csReadingState,
  csAlignmentNeeded,
  csFocusing,
  csCreating,
  csPaintCopy,
  csCustomPaint,
  csDestroyingHandle,
  csDocking
};
using TControlState = zv::TEnumSet<TControlStateItem>;

enum TDragMode { dmManual, dmAutomatic };
ZV_ENUM_NAMES(TDragMode, "dmManual", "dmAutomatic")
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// Cursors: ids into Screen->Cursors(); units add their own negative ids at start-up.
using TCursor = int;
enum : TCursor {
  crDefault = 0,
  crNone = -1,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crUpArrow = -10,
  crHourGlass = -11,
  crDrag = -12,
  crNoDrop = -13,
  crHSplit = -14,
  crVSplit = -15,
  crMultiDrag = -16,
  crSQLWait = -17,
  crNo = -18,
  crAppStart = -19,
  crHelp = -20,
  crHandPoint = -21,
  crSizeAll = -22,
  crSize = crSizeAll,
};
bool CursorToIdent(int Cursor, std::string& Ident);
bool IdentToCursor(std::string_view Ident, int& Cursor);

using TModalResult = int;
enum : TModalResult {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};

using TCaption = std::string;

// Border styles of forms; controls with a border use bsNone and bsSingle.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
ZV_ENUM_NAMES(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin")
using TBorderStyle = TFormBorderStyle;
using TWndMethod = std::function<void(TMessage& Message)>;

class TDragObject;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
// Key is one whole character (a code point); 0 swallows it.
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

TShiftState KeysToShiftState(UINT Keys);
TShiftState KeyDataToShiftState(LPARAM KeyData);
// The modifier keys as they are now.
TShiftState GetShiftState();

// What CreateParams fills in for CreateWnd.
struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  WNDCLASS WindowClass{};
  std::string WinClassName;
};

// ---- drag objects ----

// One drag operation. The drag manager owns the object it made itself; one a control hands out in
// OnStartDrag stays the control's.
class TDragObject : public TObject {
  ZV_CLASS(TDragObject, TObject)
  TDragObject() = default;

  // The cursor for the current acceptance.
  virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
  // The images that follow the pointer; nullptr when there are none.
  virtual TDragImageList* GetDragImages() { return nullptr; }
  virtual void ShowDragImage();
  virtual void HideDragImage();
  // The drag ended: dropped on Target (accepted) or not (Target nullptr).
  virtual void Finished(TObject* Target, int X, int Y, bool Accepted);

  TPoint DragPos() const noexcept { return FDragPos; }
  TControl* DragTarget() const noexcept { return FDragTarget; }
  TPoint DragTargetPos() const noexcept { return FDragTargetPos; }
  HWND DragHandle() const noexcept { return FDragHandle; }
  bool Cancelling() const noexcept { return FCancelling; }
  bool Dropped() const noexcept { return FDropped; }

 private:
  friend class TDragManager;
  TPoint FDragPos{};
  TControl* FDragTarget = nullptr;
  TPoint FDragTargetPos{};
  HWND FDragHandle = nullptr;
  bool FCancelling = false;
  bool FDropped = false;
};

class TBaseDragControlObject : public TDragObject {
  ZV_CLASS(TBaseDragControlObject, TDragObject)
  explicit TBaseDragControlObject(TControl* AControl) : FControl(AControl) {}
  TControl* Control() const noexcept { return FControl; }
  void Finished(TObject* Target, int X, int Y, bool Accepted) override;

 private:
  TControl* FControl;
};

// Drags a control: its DragCursor while accepted, its drag images.
class TDragControlObject : public TBaseDragControlObject {
  ZV_CLASS(TDragControlObject, TBaseDragControlObject)
  using TBaseDragControlObject::TBaseDragControlObject;
  TCursor GetDragCursor(bool Accepted, int X, int Y) override;
  TDragImageList* GetDragImages() override;
  void ShowDragImage() override;
  void HideDragImage() override;
};

// ---- popup menus ----

// What a control needs of a popup menu; the menu unit's TPopupMenu implements Popup.
class TPopupMenuBase : public TComponent {
  ZV_CLASS(TPopupMenuBase, TComponent)
  using TComponent::TComponent;
  virtual void Popup(int X, int Y) = 0;
  // Runs the item whose shortcut a key message (CN_KEYDOWN, CN_SYSKEYDOWN) is; true when one ran.
  virtual bool IsShortCut(TMessage& Message) {
    (void)Message;
    return false;
  }
  bool AutoPopup() const noexcept { return FAutoPopup; }
  void SetAutoPopup(bool Value) noexcept { FAutoPopup = Value; }
  TComponent* PopupComponent() const noexcept { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value) noexcept { FPopupComponent = Value; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool FAutoPopup = true;
  TComponent* FPopupComponent = nullptr;
};

// ---- TControl ----

class TControl : public TComponent {
  ZV_CLASS(TControl, TComponent)
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  static void Publish(TPropertyList& L);
  void BeforeDestruction() override;

  // Parent and bounds (in the parent's client coordinates).
  TWinControl* Parent() const noexcept { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  int Left() const noexcept { return FLeft; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  int Top() const noexcept { return FTop; }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  int Width() const noexcept { return FWidth; }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  int Height() const noexcept { return FHeight; }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const noexcept { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual TRect ClientRect();
  int ClientWidth() { return ClientRect().Right; }
  void SetClientWidth(int Value) { SetClientSize({Value, ClientHeight()}); }
  int ClientHeight() { return ClientRect().Bottom; }
  void SetClientHeight(int Value) { SetClientSize({ClientWidth(), Value}); }
  // The screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin();
  TPoint ClientToScreen(TPoint P) {
    TPoint O = ClientOrigin();
    return {P.X + O.X, P.Y + O.Y};
  }
  TPoint ScreenToClient(TPoint P) {
    TPoint O = ClientOrigin();
    return {P.X - O.X, P.Y - O.Y};
  }

  TAlign Align() const noexcept { return FAlign; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const noexcept { return FAnchors; }
  void SetAnchors(TAnchors Value);

  bool Visible() const noexcept { return FVisible; }
  virtual void SetVisible(bool Value);
  void Show();
  void Hide() { SetVisible(false); }
  virtual bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  TColor Color() const noexcept { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const noexcept { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const noexcept { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const noexcept { return FParentFont; }
  void SetParentFont(bool Value);
  bool Ctl3D() const noexcept { return FCtl3D; }
  void SetCtl3D(bool Value);
  bool ParentCtl3D() const noexcept { return FParentCtl3D; }
  void SetParentCtl3D(bool Value);
  TCursor Cursor() const noexcept { return FCursor; }
  void SetCursor(TCursor Value);
  const std::string& Hint() const noexcept { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  // The help topic F1 asks for over this control (0: none).
  int HelpContext() const noexcept { return FHelpContext; }
  void SetHelpContext(int Value) noexcept { FHelpContext = Value; }
  bool ShowHint() const noexcept { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const noexcept { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  TPopupMenuBase* PopupMenu() const noexcept { return FPopupMenu; }
  void SetPopupMenu(TPopupMenuBase* Value);
  TDragMode DragMode() const noexcept { return FDragMode; }
  virtual void SetDragMode(TDragMode Value) { FDragMode = Value; }
  TCursor DragCursor() const noexcept { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  TControlStyle ControlStyle() const noexcept { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) noexcept { FControlStyle = Value; }
  TControlState ControlState() const noexcept { return FControlState; }
  void SetControlState(TControlState Value) noexcept { FControlState = Value; }
  bool IsRightToLeft() const noexcept { return false; }

  // The text (Caption of labels and forms, Text of edits): through WM_GETTEXT/WM_SETTEXT, so a windowed
  // control's text is its window's.
  std::string Text() { return GetText(); }
  void SetText(const std::string& Value);
  std::string Caption() { return GetText(); }
  void SetCaption(const std::string& Value) { SetText(Value); }
  std::string GetText();
  void SetName(const TComponentName& NewName) override;

  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  // Invalidate the control (or its area of the parent), causing a repaint to happen soon.
  virtual void Invalidate();
  // Paints what is invalid now.
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront() { SetZOrder(true); }
  void SendToBack() { SetZOrder(false); }
  virtual void SetZOrder(bool TopMost);
  // Whether the control and all its parents are visible.
  bool IsVisibleOnScreen() const;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  // The control's own popup menu (the parent's is reached through WM_CONTEXTMENU bubbling).
  virtual TPopupMenuBase* GetPopupMenu() { return FPopupMenu; }

  // Dragging.
  void BeginDrag(bool Immediate, int Threshold = -1);
  void EndDrag(bool Drop);
  bool Dragging() const;
  virtual TDragImageList* GetDragImages() { return nullptr; }

  // Mouse capture: the window of the control (of its parent for a graphic control) holds the capture.
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);

  // The message path: WindowProc (replaceable, initially WndProc) -> WndProc -> Dispatch to a handler ->
  // DefaultHandler.
  TWndMethod WindowProc;
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  // Public so that a control hosting another (an in-place editor's host) can hand it clicks.
  virtual void DblClick();

  // Events.
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnResize;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;

  // Called by the drag manager.
  void DoDragMsg(TMessage& Message);
  virtual void DoEndDrag(TObject* Target, int X, int Y);
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, int X, int Y);

 protected:
  virtual void WndProc(TMessage& Message);
  virtual void Click();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void Resize();
  virtual void Changed();
  virtual void VisibleChanging() {}
  virtual void SetClientSize(TSize Value);
  virtual void Loaded() override;
  void DefineProperties(TFiler* Filer) override;
  // Where the control keeps its text when no window holds it.
  const std::string& TextField() const noexcept { return FText; }
  // Asks the parent to realign when the control is aligned or anchored.
  void RequestAlign();
  // Tells every form up the parent chain to send CM_CANCELMODE to its active control.
  void SendCancelMode(TControl* Sender);
  // Paints the control's part of the parent again: the graphic control's way to Invalidate.
  void InvalidateControl(bool IsVisible, bool IsOpaque);
  bool IsColorStored() const noexcept { return !FParentColor; }
  bool IsFontStored() const noexcept { return !FParentFont; }
  bool IsShowHintStored() const noexcept { return !FParentShowHint; }
  bool IsCtl3DStored() const noexcept { return !FParentCtl3D; }
  virtual void FontChanged(TObject* Sender);
  // Message handlers; an override calls the inherited one to keep the default behaviour.
  virtual void WMLButtonDown(TMessage& Message);
  virtual void WMLButtonDblClk(TMessage& Message);
  virtual void WMLButtonUp(TMessage& Message);
  virtual void WMRButtonDown(TMessage& Message);
  virtual void WMRButtonDblClk(TMessage& Message);
  virtual void WMRButtonUp(TMessage& Message);
  virtual void WMMButtonDown(TMessage& Message);
  virtual void WMMButtonDblClk(TMessage& Message);
  virtual void WMMButtonUp(TMessage& Message);
  virtual void WMMouseMove(TMessage& Message);
  virtual void WMContextMenu(TMessage& Message);
  virtual void WMCancelMode(TMessage& Message);
  virtual void CMEnabledChanged(TMessage& Message);
  virtual void CMVisibleChanged(TMessage& Message);
  virtual void CMColorChanged(TMessage& Message);
  virtual void CMFontChanged(TMessage& Message);
  virtual void CMParentColorChanged(TMessage& Message);
  virtual void CMParentFontChanged(TMessage& Message);
  virtual void CMParentCtl3DChanged(TMessage& Message);
  virtual void CMParentShowHintChanged(TMessage& Message);
  virtual void CMTextChanged(TMessage& Message);
  virtual void CMHitTest(TMessage& Message);
  virtual void CMMouseEnter(TMessage& Message);
  virtual void CMMouseLeave(TMessage& Message);
  virtual void CMDrag(TMessage& Message);
  virtual void CMHintShow(TMessage& Message) { (void)Message; }

  // Fields a descendant sets in its constructor.
  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState FControlState;
  TColor FColor = clWindow;
  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  TDragMode FDragMode = dmManual;
  // Where the anchoring measured the control last (see AlignControls).
  TPoint FAnchorRules{};
  TPoint FOriginalParentSize{};
  bool FAnchorMove = false;

 private:
  friend class TWinControl;
  friend class TDragManager;
  void DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift);
  void DoMouseUp(TMessage& Message, TMouseButton Button);
  void UpdateAnchorRules();
  void SetParentColorValue(TColor Value);
  void SetParentFontValue(TFont* Value);

  TFont* FFont = nullptr;
  TColor FFontColorDefault = clWindowText;
  bool FParentColor = true;
  bool FParentFont = true;
  bool FCtl3D = true;
  bool FParentCtl3D = true;
  bool FShowHint = false;
  int FHelpContext = 0;
  bool FParentShowHint = true;
  bool FChangingFont = false;
  TCursor FCursor = crDefault;
  TCursor FDragCursor = crDrag;
  std::string FText;
  std::string FHint;
  TPopupMenuBase* FPopupMenu = nullptr;
  bool FMouseInControl = false;
};

// ---- TWinControl ----

class TWinControl : public TControl {
  ZV_CLASS(TWinControl, TControl)
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;
  static void Publish(TPropertyList& L);
  void BeforeDestruction() override;

  // The window, made on first use (and the parents' windows with it).
  HWND Handle();
  bool HandleAllocated() const noexcept { return FHandle != nullptr; }
  void HandleNeeded();
  // The window the control lives in when it has no parent control (a control put on a foreign window).
  HWND ParentWindow() const noexcept { return FParentWindow; }
  void SetParentWindow(HWND Value);
  // Visible with every parent, and a window to show.
  bool Showing() const noexcept { return FShowing; }

  int ControlCount() const noexcept { return int(FControls.size() + FWinControls.size()); }
  TControl* Controls(int Index) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control) const;
  // The child at a client point: windowed children first from the top, then graphic children.
  TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false);
  // Sends Message to every child until one answers non-zero.
  void Broadcast(TMessage& Message);
  void NotifyControls(UINT Msg);

  int TabOrder() const;
  void SetTabOrder(int Value);
  bool TabStop() const noexcept { return FTabStop; }
  void SetTabStop(bool Value);
  // The controls reachable by Tab under this one, in tab order (nested containers included).
  void GetTabOrderList(std::vector<TWinControl*>& List);
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  virtual bool CanFocus();
  virtual bool Focused();
  virtual void SetFocus();

  // Alignment of the children.
  void DisableAlign();
  void EnableAlign();
  bool AlignDisabled() const noexcept { return FAlignLevel != 0; }
  void Realign();
  TRect ClientRect() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void SetZOrder(bool TopMost) override;
  TPoint ClientOrigin() override;

  // Windowless children paint into the parent's DC; First is where to start (nullptr: all).
  void PaintControls(HDC DC, TControl* First);
  // Paints the window, its frame and its child windows into DC with the window's top-left corner at
  // (X, Y), also while it is not shown (through WM_PRINT).
  void PaintTo(HDC DC, int X, int Y);

  TBrush* Brush() const noexcept { return FBrush; }

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

  // The window procedure passes messages here, handling exceptions through the application.
  void MainWndProc(TMessage& Message);
  void DefaultHandler(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void SetParent(TWinControl* AParent) override;
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void ReadState(TReader* Reader) override;

  // Key handling a form and the message loop call.
  bool DoKeyDown(TMessage& Message);
  bool DoKeyPress(TMessage& Message);
  bool DoKeyUp(TMessage& Message);
  // Public so that a control hosting another (an in-place editor's host) can hand it keys.
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyPress(char32_t& Key);
  virtual void KeyUp(WORD& Key, TShiftState Shift);

 protected:
  void WndProc(TMessage& Message) override;
  virtual void CreateParams(TCreateParams& Params);
  void CreateHandle();
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  void DestroyHandle();
  // Parks the window: the child controls' windows are destroyed, the DCs freed, the window gets its
  // class procedure back (FindControl no longer finds it) and is forgotten, neither hidden nor
  // destroyed; answers it (nullptr without one).
  HWND DetachHandle();
  // Takes a parked window (in CreateWindowHandle) instead of making one: it must be of the control's
  // window class and held by no control, else EInvalidOperation. It moves to the control's parent
  // and bounds.
  void AdoptHandle(HWND Wnd);
  void RecreateWnd();
  // Makes the control's window of a registered class (such as "EDIT"): messages the control leaves
  // go to that class's procedure.
  void CreateSubClass(TCreateParams& Params, const char* ControlClassName);
  void UpdateControlState();
  void UpdateShowing();
  virtual void ShowControl(TControl* AControl);
  // Lays out the children in Rect (the client area): aligned ones first, then anchored ones.
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  virtual void AdjustClientRect(TRect& Rect) { (void)Rect; }
  virtual void AlignControl(TControl* AControl);
  virtual void PaintWindow(HDC DC);
  void PaintHandler(TMessage& Message);
  void DefWndProc(TMessage& Message) { DefaultHandler(Message); }
  bool IsControlMouseMsg(TMessage& Message);
  void Loaded() override;
  void SetClientSize(TSize Value) override;
  virtual void DoEnter();
  virtual void DoExit();
  // Forms and controls without a parent have no place in a tab order to store.
  bool IsTabOrderStored() const noexcept { return FParent != nullptr; }

  // Message handlers.
  virtual void WMPaint(TMessage& Message);
  virtual void WMPrintClient(TMessage& Message);
  virtual void WMEraseBkgnd(TMessage& Message);
  virtual void WMCommand(TMessage& Message);
  virtual void WMNotify(TMessage& Message);
  virtual void WMCtlColor(TMessage& Message);
  virtual void WMDrawItem(TMessage& Message);
  virtual void WMMeasureItem(TMessage& Message);
  virtual void WMHScroll(TMessage& Message);
  virtual void WMVScroll(TMessage& Message);
  virtual void WMSetFocus(TMessage& Message);
  virtual void WMKillFocus(TMessage& Message);
  virtual void WMKeyDown(TMessage& Message);
  virtual void WMSysKeyDown(TMessage& Message);
  virtual void WMKeyUp(TMessage& Message);
  virtual void WMSysKeyUp(TMessage& Message);
  virtual void WMChar(TMessage& Message);
  virtual void WMSysChar(TMessage& Message);
  virtual void WMSetCursor(TMessage& Message);
  virtual void WMSize(TMessage& Message);
  virtual void WMMove(TMessage& Message);
  virtual void WMWindowPosChanged(TMessage& Message);
  virtual void WMContextMenu(TMessage& Message) override;
  virtual void WMNCDestroy(TMessage& Message);
  virtual void WMGetDlgCode(TMessage& Message) { DefaultHandler(Message); }
  virtual void CNKeyDown(TMessage& Message);
  virtual void CNKeyUp(TMessage& Message);
  virtual void CNChar(TMessage& Message);
  virtual void CNSysKeyDown(TMessage& Message);
  virtual void CNSysChar(TMessage& Message);
  virtual void CMEnter(TMessage& Message);
  virtual void CMExit(TMessage& Message);
  virtual void CMDialogKey(TMessage& Message);
  virtual void CMDialogChar(TMessage& Message);
  virtual void CMChildKey(TMessage& Message);
  virtual void CMFocusChanged(TMessage& Message);
  virtual void CMShowingChanged(TMessage& Message);
  virtual void CMVisibleChanged(TMessage& Message) override;
  virtual void CMEnabledChanged(TMessage& Message) override;
  virtual void CMColorChanged(TMessage& Message) override;
  virtual void CMFontChanged(TMessage& Message) override;
  virtual void CMCtl3DChanged(TMessage& Message);
  virtual void CMSysColorChange(TMessage& Message);
  virtual void CMDrag(TMessage& Message) override;
  virtual void CMRecreateWnd(TMessage& Message);
  virtual void CMWantSpecialKey(TMessage& Message) { (void)Message; }
  virtual void CMInvalidate(TMessage& Message);

  HWND FHandle = nullptr;
  WNDPROC FDefWndProc = nullptr;

 private:
  friend class TControl;
  friend class TCustomForm;
  friend LRESULT ControlWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  void Insert(TControl* AControl);
  void Remove(TControl* AControl);
  void UpdateBounds();
  void SetWindowZOrder(bool TopMost);
  void AnchorControls(TRect& Rect);
  bool DoControlMsg(HWND Child, TMessage& Message);
  // The popup menus of the control and its parents get a key as a shortcut first.
  bool IsMenuKey(TMessage& Message);
  bool KeyFromQueueUnoffered(const TMessage& Message);
  HWND PrecedingWindow(TWinControl* Control) const;
  void RemoveFocus(bool Removing);
  void FixupTabList();

  std::vector<TControl*> FControls;     // graphic children, in z-order (bottom first)
  std::vector<TWinControl*> FWinControls;  // windowed children, in z-order (bottom first)
  std::vector<TWinControl*> FTabList;
  HWND FParentWindow = nullptr;
  TBrush* FBrush = nullptr;
  int FAlignLevel = 0;
  bool FShowing = false;
  bool FTabStop = false;
  int FTabOrderPending = -1;
};

// ---- windowless and custom-drawn controls ----

// A canvas on a control's device context, made when drawing needs one.
class TControlCanvas : public TCanvas {
  ZV_CLASS(TControlCanvas, TCanvas)
  TControlCanvas() = default;
  ~TControlCanvas() override;
  TControl* Control() const noexcept { return FControl; }
  void SetControl(TControl* Value);
  // Gives the window's DC back (the canvas gets a new one on next use).
  void FreeHandle();

 protected:
  void CreateHandle() override;

 private:
  TControl* FControl = nullptr;
  HDC FDeviceContext = nullptr;
  HWND FWindowHandle = nullptr;
};

// A control without a window: its parent paints it and hands it mouse messages.
class TGraphicControl : public TControl {
  ZV_CLASS(TGraphicControl, TControl)
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const noexcept { return FCanvas; }

 protected:
  virtual void Paint() {}
  void Dispatch(TMessage& Message) override;
  virtual void WMPaint(TMessage& Message);

 private:
  TControlCanvas* FCanvas;
};

// A windowed control that paints itself on its Canvas.
class TCustomControl : public TWinControl {
  ZV_CLASS(TCustomControl, TWinControl)
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const noexcept { return FCanvas; }

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC DC) override;
  void WMPaint(TMessage& Message) override;

 private:
  TControlCanvas* FCanvas;
};

// ---- the mouse ----

class TMouse {
 public:
  TPoint CursorPos() const;
  void SetCursorPos(TPoint Value);
  // The control that holds the capture (nullptr when none of ours does).
  HWND Capture() const;
  bool DragImmediate() const noexcept { return FDragImmediate; }
  void SetDragImmediate(bool Value) noexcept { FDragImmediate = Value; }
  // Pixels the pointer moves with the button down before an automatic drag starts (SM_CXDRAG).
  int DragThreshold() const noexcept { return FDragThreshold; }
  void SetDragThreshold(int Value) noexcept { FDragThreshold = Value; }
  bool WheelPresent() const;

 private:
  friend class TDragManager;
  bool FDragImmediate = false;
  int FDragThreshold = -1;  // -1: the system's SM_CXDRAG
};
TMouse* Mouse();

// ---- helpers ----

// The screen's cursor table (TScreen::Cursors) and its global override (TScreen::Cursor).
HCURSOR GetCursorHandle(TCursor Id);
void SetCursorHandle(TCursor Id, HCURSOR Cursor);
TCursor GetScreenCursor();
void SetScreenCursor(TCursor Value);
// Whether Key is the accelerator (the character after a single &) of Caption.
bool IsAccel(WORD Key, const std::string& Caption);

// The control whose window Wnd is; nullptr for windows that are not a control's.
TWinControl* FindControl(HWND Wnd);
// The control at a screen point: the windowed control under it, or its graphic child there.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled);
// The control holding the mouse capture (a graphic control through its parent's window).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// The control being dragged and the drag's object; nullptr when no drag runs.
TControl* DragControl();
TDragObject* DragObject();
void CancelDrag();

// A hidden window whose messages go to Method (timers, the application window).
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);
