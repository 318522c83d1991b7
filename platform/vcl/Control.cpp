// TControl: properties, the message path, mouse handling and painting through the parent.

#include <algorithm>
#include <cstring>

#include "platform/base/Filer.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

TShiftState KeysToShiftState(UINT Keys) {
  TShiftState S;
  if (Keys & MK_SHIFT) S.Include(ssShift);
  if (Keys & MK_CONTROL) S.Include(ssCtrl);
  if (Keys & MK_LBUTTON) S.Include(ssLeft);
  if (Keys & MK_RBUTTON) S.Include(ssRight);
  if (Keys & MK_MBUTTON) S.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
  return S;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState S;
  if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
  if (KeyData & (LPARAM(KF_ALTDOWN) << 16)) S.Include(ssAlt);
  return S;
}

TShiftState GetShiftState() {
  TShiftState S;
  if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) S.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) S.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) S.Include(ssMiddle);
  return S;
}

bool IsAccel(WORD Key, const std::string& Caption) {
  for (size_t I = 0; I + 1 < Caption.size(); ++I) {
    if (Caption[I] != '&') continue;
    if (Caption[I + 1] == '&') {
      ++I;
      continue;
    }
    unsigned char C = static_cast<unsigned char>(Caption[I + 1]);
    return std::toupper(C) == std::toupper(int(Key & 0xFF));
  }
  return false;
}

void TPopupMenuBase::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

// ---- construction ----

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  WindowProc = [this](TMessage& M) { WndProc(M); };
  FFont = New<TFont>();
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

TControl::~TControl() { FFont->Free(); }

void TControl::BeforeDestruction() {
  if (Application) Application->ControlDestroyed(this);
  if (Dragging()) CancelDrag();
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  if (FParent) FParent->RemoveControl(this);
  TComponent::BeforeDestruction();
}

void TControl::Publish(TPropertyList& L) {
  L.Property("Left", &TControl::Left, &TControl::SetLeft);
  L.Property("Top", &TControl::Top, &TControl::SetTop);
  L.Property("Width", &TControl::Width, &TControl::SetWidth);
  L.Property("Height", &TControl::Height, &TControl::SetHeight);
  L.Property("Align", &TControl::Align, &TControl::SetAlign, alNone);
  L.Property("Anchors", &TControl::Anchors, &TControl::SetAnchors, TAnchors{akLeft, akTop});
  L.Property("Color", &TControl::Color, &TControl::SetColor).Idents("TColor").Stored(&TControl::IsColorStored);
  L.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, true);
  L.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  L.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true);
  L.Property("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault).Idents("TCursor");
  L.Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, crDrag).Idents("TCursor");
  L.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode, dmManual);
  L.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled, true);
  L.Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext, 0);
  L.Property("Hint", &TControl::Hint, &TControl::SetHint);
  L.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
  L.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true);
  L.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  L.Property("Visible", &TControl::Visible, &TControl::SetVisible, true);
  L.Property("OnClick", &TControl::OnClick);
  L.Property("OnDblClick", &TControl::OnDblClick);
  L.Property("OnMouseDown", &TControl::OnMouseDown);
  L.Property("OnMouseMove", &TControl::OnMouseMove);
  L.Property("OnMouseUp", &TControl::OnMouseUp);
  L.Property("OnDragOver", &TControl::OnDragOver);
  L.Property("OnDragDrop", &TControl::OnDragDrop);
  L.Property("OnStartDrag", &TControl::OnStartDrag);
  L.Property("OnEndDrag", &TControl::OnEndDrag);
}

// Left and Top are published properties of controls; the design position of TComponent is not theirs.
void TControl::DefineProperties(TFiler* Filer) { TPersistent::DefineProperties(Filer); }

void TControl::Loaded() {
  TComponent::Loaded();
  if (FParent) {
    if (FParentColor) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    if (FParentFont) Perform(CM_PARENTFONTCHANGED, 0, 0);
    if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    if (FParentCtl3D) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
  }
  UpdateAnchorRules();
}

// ---- parent and bounds ----

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (auto* W = dynamic_cast<TWinControl*>(this); W && AParent && W->ContainsControl(AParent))
    throw EInvalidOperation("A control cannot be put inside one of its children");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    UpdateAnchorRules();
  }
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
  if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  InvalidateControl(FVisible, false);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  UpdateAnchorRules();
  Invalidate();
  RequestAlign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

TRect TControl::ClientRect() { return Rect(0, 0, FWidth, FHeight); }

void TControl::SetClientSize(TSize Value) { SetBounds(FLeft, FTop, Value.cx, Value.cy); }

TPoint TControl::ClientOrigin() {
  if (!FParent) return {FLeft, FTop};
  TPoint P = FParent->ClientOrigin();
  return {P.X + FLeft, P.Y + FTop};
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  FAnchors = TAnchors{akLeft, akTop};
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
  if (FAnchors == Value) return;
  FAnchors = Value;
  if (!ComponentState().Contains(csLoading)) UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  if (FAnchorMove || ComponentState().Contains(csLoading)) return;
  if (FAnchors == TAnchors{akLeft, akTop}) {
    FOriginalParentSize = {0, 0};
    return;
  }
  if (FAnchors.Contains(akRight) && FAnchors.Contains(akLeft))
    FAnchorRules.X = FWidth;
  else
    FAnchorRules.X = FLeft + FWidth / 2;
  if (FAnchors.Contains(akBottom) && FAnchors.Contains(akTop))
    FAnchorRules.Y = FHeight;
  else
    FAnchorRules.Y = FTop + FHeight / 2;
  if (FParent) {
    TRect R = FParent->ClientRect();
    FOriginalParentSize = {R.Right, R.Bottom};
  }
}

void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::Changed() { Perform(CM_CHANGED, 0, LPARAM(this)); }

// ---- visible state ----

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  VisibleChanging();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  RequestAlign();
}

void TControl::Show() {
  if (FParent) FParent->ShowControl(this);
  SetVisible(true);
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  if (FColor == Value) {
    FParentColor = false;
    return;
  }
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::FontChanged(TObject*) {
  if (!FChangingFont) FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetCtl3D(bool Value) {
  FParentCtl3D = false;
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TControl::SetParentCtl3D(bool Value) {
  if (FParentCtl3D == Value) return;
  FParentCtl3D = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  FParentShowHint = false;
  if (FShowHint == Value) return;
  FShowHint = Value;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenuBase* Value) {
  FPopupMenu = Value;
  if (Value) Value->FreeNotification(this);
}

// ---- text ----

std::string TControl::GetText() {
  LRESULT Len = Perform(WM_GETTEXTLENGTH, 0, 0);
  if (Len <= 0) return {};
  std::string Buffer(size_t(Len) + 1, '\0');
  LRESULT Got = Perform(WM_GETTEXT, WPARAM(Buffer.size()), LPARAM(Buffer.data()));
  Buffer.resize(size_t(std::clamp<LRESULT>(Got, 0, Len)));
  return Buffer;
}

void TControl::SetText(const std::string& Value) {
  if (GetText() == Value) return;
  Perform(WM_SETTEXT, 0, LPARAM(Value.c_str()));
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetName(const TComponentName& NewName) {
  bool ChangeText = FControlStyle.Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                    Name() == GetText() &&
                    !(Owner() && dynamic_cast<TControl*>(Owner()) &&
                      Owner()->ComponentState().Contains(csLoading));
  TComponent::SetName(NewName);
  if (ChangeText) SetText(NewName);
}

// ---- messages ----

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage M{Msg, WParam, LParam, 0};
  WindowProc(M);
  return M.Result;
}

void TControl::WndProc(TMessage& Message) {
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
    if (!FControlStyle.Contains(csDoubleClicks)) {
      switch (Message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN; break;
      }
    }
    switch (Message.Msg) {
      case WM_MOUSEMOVE:
        if (Application) {
          Application->UpdateMouseControl();
          Application->HintMouseMessage(this, Message);
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        FControlState.Include(csLButtonDown);
        if (FDragMode == dmAutomatic) {
          // The control sees its press; the drag begins once the pointer moves far enough.
          Dispatch(Message);
          if (FControlState.Contains(csLButtonDown) && !ComponentState().Contains(csDestroying))
            BeginDrag(Mouse()->DragImmediate(), -1);
          return;
        }
        break;
      case WM_LBUTTONUP: FControlState.Exclude(csLButtonDown); break;
    }
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(M); return;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(M); return;
    case WM_LBUTTONUP: WMLButtonUp(M); return;
    case WM_RBUTTONDOWN: WMRButtonDown(M); return;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(M); return;
    case WM_RBUTTONUP: WMRButtonUp(M); return;
    case WM_MBUTTONDOWN: WMMButtonDown(M); return;
    case WM_MBUTTONDBLCLK: WMMButtonDblClk(M); return;
    case WM_MBUTTONUP: WMMButtonUp(M); return;
    case WM_MOUSEMOVE: WMMouseMove(M); return;
    case WM_CONTEXTMENU: WMContextMenu(M); return;
    case WM_CANCELMODE: WMCancelMode(M); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(M); return;
    case CM_COLORCHANGED: CMColorChanged(M); return;
    case CM_FONTCHANGED: CMFontChanged(M); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(M); return;
    case CM_PARENTCTL3DCHANGED: CMParentCtl3DChanged(M); return;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(M); return;
    case CM_TEXTCHANGED: CMTextChanged(M); return;
    case CM_HITTEST: CMHitTest(M); return;
    case CM_MOUSEENTER: CMMouseEnter(M); return;
    case CM_MOUSELEAVE: CMMouseLeave(M); return;
    case CM_DRAG: CMDrag(M); return;
    case CM_HINTSHOW: CMHintShow(M); return;
    default: DefaultHandler(M);
  }
}

void TControl::DefaultHandler(TMessage& M) {
  switch (M.Msg) {
    case WM_GETTEXT: {
      if (M.WParam == 0 || !M.LParam) {
        M.Result = 0;
        return;
      }
      size_t N = std::min(FText.size(), size_t(M.WParam) - 1);
      std::memcpy(reinterpret_cast<char*>(M.LParam), FText.data(), N);
      reinterpret_cast<char*>(M.LParam)[N] = '\0';
      M.Result = LRESULT(N);
      return;
    }
    case WM_GETTEXTLENGTH: M.Result = LRESULT(FText.size()); return;
    case WM_SETTEXT:
      FText = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
      M.Result = 1;
      return;
    default: break;
  }
}

// ---- mouse ----

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  TWMMouse W(Message);
  MouseDown(Button, KeysToShiftState(W.Keys()) + Shift, W.XPos(), W.YPos());
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  TWMMouse W(Message);
  MouseUp(Button, KeysToShiftState(W.Keys()), W.XPos(), W.YPos());
}

namespace {
bool NoButtonsDown(const TMessage& M) { return (M.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0; }
}  // namespace

void TControl::WMLButtonDown(TMessage& M) {
  SendCancelMode(this);
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
  DoMouseDown(M, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& M) {
  SendCancelMode(this);
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(M, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& M) {
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse) && NoButtonsDown(M)) SetMouseCapture(false);
  if (FControlState.Contains(csClicked)) {
    FControlState.Exclude(csClicked);
    TRect R = ClientRect();
    if (PtInRect(&R, TWMMouse(M).Pos())) Click();
  }
  DoMouseUp(M, mbLeft);
}

void TControl::WMRButtonDown(TMessage& M) {
  SendCancelMode(this);
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  DoMouseDown(M, mbRight, {});
}

void TControl::WMRButtonDblClk(TMessage& M) {
  DefaultHandler(M);
  DoMouseDown(M, mbRight, {ssDouble});
}

void TControl::WMRButtonUp(TMessage& M) {
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse) && NoButtonsDown(M)) SetMouseCapture(false);
  DoMouseUp(M, mbRight);
}

void TControl::WMMButtonDown(TMessage& M) {
  SendCancelMode(this);
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  DoMouseDown(M, mbMiddle, {});
}

void TControl::WMMButtonDblClk(TMessage& M) {
  DefaultHandler(M);
  DoMouseDown(M, mbMiddle, {ssDouble});
}

void TControl::WMMButtonUp(TMessage& M) {
  DefaultHandler(M);
  if (FControlStyle.Contains(csCaptureMouse) && NoButtonsDown(M)) SetMouseCapture(false);
  DoMouseUp(M, mbMiddle);
}

void TControl::WMMouseMove(TMessage& M) {
  DefaultHandler(M);
  if (FControlStyle.Contains(csNoStdEvents)) return;
  TWMMouse W(M);
  MouseMove(KeysToShiftState(W.Keys()), W.XPos(), W.YPos());
}

void TControl::WMContextMenu(TMessage& M) {
  if (M.Result != 0) return;
  TPoint Pt = LParamToPoint(M.LParam);
  bool Invalid = Pt.X == -1 && Pt.Y == -1;
  TPopupMenuBase* Menu = GetPopupMenu();
  if (Menu && Menu->AutoPopup()) {
    SendCancelMode(nullptr);
    Menu->SetPopupComponent(this);
    if (Invalid) Pt = ClientToScreen({0, 0});
    Menu->Popup(Pt.X, Pt.Y);
    M.Result = 1;
  }
  if (M.Result == 0) DefaultHandler(M);
}

void TControl::WMCancelMode(TMessage& M) {
  if (MouseCapture()) {
    SetMouseCapture(false);
    if (FControlState.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, LPARAM(-1));
  } else {
    FControlState.Exclude(csLButtonDown);
  }
  DefaultHandler(M);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::SendCancelMode(TControl* Sender) {
  for (TControl* C = this; C; C = C->FParent)
    if (auto* Form = dynamic_cast<TCustomForm*>(C)) Form->SendCancelMode(Sender);
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  if (MouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

// ---- CM_ handlers ----

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMVisibleChanged(TMessage&) {
  InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMParentColorChanged(TMessage& M) {
  if (!FParentColor) return;
  if (M.WParam != 0)
    SetColor(TColor(M.LParam));
  else if (FParent)
    SetColor(FParent->Color());
  FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage& M) {
  if (!FParentFont) return;
  TFont* Source = M.WParam != 0 ? reinterpret_cast<TFont*>(M.LParam) : (FParent ? FParent->Font() : nullptr);
  if (Source) {
    FChangingFont = true;
    try {
      FFont->Assign(Source);
    } catch (...) {
      FChangingFont = false;
      throw;
    }
    FChangingFont = false;
  }
  FParentFont = true;
}

void TControl::CMParentCtl3DChanged(TMessage& M) {
  if (!FParentCtl3D) return;
  if (M.WParam != 0)
    SetCtl3D(M.LParam != 0);
  else if (FParent)
    SetCtl3D(FParent->Ctl3D());
  FParentCtl3D = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (!FParentShowHint) return;
  if (FParent) SetShowHint(FParent->ShowHint());
  FParentShowHint = true;
}

void TControl::CMTextChanged(TMessage&) { Invalidate(); }

void TControl::CMHitTest(TMessage& M) { M.Result = HTCLIENT; }

void TControl::CMMouseEnter(TMessage& M) { DefaultHandler(M); }

void TControl::CMMouseLeave(TMessage& M) { DefaultHandler(M); }

// ---- painting ----

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  if (!IsVisible || !FParent || !FParent->HandleAllocated()) return;
  TRect R = BoundsRect();
  InvalidateRect(FParent->Handle(), &R, !(IsOpaque || FParent->ControlStyle().Contains(csOpaque)));
}

void TControl::Invalidate() { InvalidateControl(FVisible, FControlStyle.Contains(csOpaque)); }

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  if (FControlStyle.Contains(csOpaque)) {
    HWND Wnd = FParent->Handle();
    HDC DC = GetDC(Wnd);
    IntersectClipRect(DC, FLeft, FTop, FLeft + FWidth, FTop + FHeight);
    FParent->PaintControls(DC, this);
    ReleaseDC(Wnd, DC);
  } else {
    Invalidate();
    Update();
  }
}

void TControl::SetZOrder(bool TopMost) {
  if (!FParent) return;
  auto& List = FParent->FControls;
  auto It = std::find(List.begin(), List.end(), this);
  if (It == List.end()) return;
  List.erase(It);
  if (TopMost)
    List.push_back(this);
  else
    List.insert(List.begin(), this);
  InvalidateControl(FVisible, true);
}

bool TControl::IsVisibleOnScreen() const {
  for (const TControl* C = this; C; C = C->FParent)
    if (!C->FVisible) return false;
  return true;
}
