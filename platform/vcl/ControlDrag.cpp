// The drag manager, mouse capture of graphic controls and the mouse.
//
// A drag holds the mouse capture with a hidden window of its own: moves find the target under the
// pointer and ask it (CM_DRAG) whether it accepts, which picks the cursor; the release drops, a right
// press or Esc cancels. A drag that has not passed its threshold yet hands the release back to the
// control, so a plain click stays a click.

#include <cstdlib>

#include "platform/base/Guards.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Windows.h"

namespace zv::detail {
TControl* CaptureControlValue = nullptr;
}  // namespace zv::detail

using namespace zv::detail;

// ---- capture ----

TControl* GetCaptureControl() {
  HWND Wnd = GetCapture();
  if (!Wnd) {
    CaptureControlValue = nullptr;
    return nullptr;
  }
  if (CaptureControlValue && CaptureControlValue->Parent() && CaptureControlValue->Parent()->HandleAllocated() &&
      CaptureControlValue->Parent()->Handle() == Wnd)
    return CaptureControlValue;
  CaptureControlValue = nullptr;
  return FindControl(Wnd);
}

void SetCaptureControl(TControl* Control) {
  ReleaseCapture();
  CaptureControlValue = nullptr;
  if (!Control) return;
  auto* W = dynamic_cast<TWinControl*>(Control);
  if (!W) {
    if (!Control->Parent()) return;
    CaptureControlValue = Control;
    W = Control->Parent();
  }
  SetCapture(W->Handle());
}

// ---- the mouse ----

TPoint TMouse::CursorPos() const {
  TPoint P;
  GetCursorPos(&P);
  return P;
}

void TMouse::SetCursorPos(TPoint Value) { ::SetCursorPos(Value.X, Value.Y); }

HWND TMouse::Capture() const { return GetCapture(); }

bool TMouse::WheelPresent() const { return GetSystemMetrics(SM_MOUSEWHEELPRESENT) != 0; }

TMouse* Mouse() {
  static TMouse Instance;
  return &Instance;
}

// ---- finding controls ----

TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
  HWND Wnd = WindowFromPoint(Pos);
  TWinControl* Window = nullptr;
  while (Wnd && !(Window = FindControl(Wnd))) Wnd = GetParent(Wnd);
  if (!Window) return nullptr;
  if (TControl* Child = Window->ControlAtPos(Window->ScreenToClient(Pos), AllowDisabled)) return Child;
  return Window;
}

// ---- drag objects ----

TCursor TDragObject::GetDragCursor(bool Accepted, int, int) { return Accepted ? crDrag : crNoDrop; }

void TDragObject::ShowDragImage() {}
void TDragObject::HideDragImage() {}
void TDragObject::Finished(TObject*, int, int, bool) {}

void TBaseDragControlObject::Finished(TObject* Target, int X, int Y, bool Accepted) {
  if (!Accepted) {
    Target = nullptr;
    X = 0;
    Y = 0;
  }
  FControl->DoEndDrag(Target, X, Y);
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, int, int) {
  return Accepted ? Control()->DragCursor() : crNoDrop;
}

TDragImageList* TDragControlObject::GetDragImages() { return Control()->GetDragImages(); }

void TDragControlObject::ShowDragImage() {
  if (TDragImageList* Images = GetDragImages()) Images->ShowDragImage();
}

void TDragControlObject::HideDragImage() {
  if (TDragImageList* Images = GetDragImages()) Images->HideDragImage();
}

// ---- the drag manager ----

class TDragManager {
 public:
  static TControl* Control;
  static TDragObject* Object;
  static bool OwnObject;
  static bool Active;  // past the threshold
  static TPoint StartPos;
  static int Threshold;
  static HWND CaptureWnd;

  static void Begin(TControl* Source, bool Immediate, int AThreshold);
  static void MoveTo(TPoint Pos);
  static void Done(bool Drop);
  static void CaptureProc(TMessage& M);
  // Esc cancels; other keys (Ctrl for copying) may change what the target accepts and the cursor.
  static void KeyDuringDrag(bool Down, WPARAM Key);
  // A key other than Esc offered to the drag: the source sees it first (a control may act on keys
  // while it drags), then the target is asked again. Nothing else receives it.
  static void PassKeyToSource(UINT Msg, WPARAM Key, LPARAM Data);
  static bool Passing;  // the source's own handling must not take the key a second time

 private:
  static TControl* FindTarget(TPoint Pos);
  static bool SendDrag(TControl* Target, TDragMessage Msg, TPoint Pos);
  // The source's images follow the pointer over controls that show drag images.
  static void MoveImage(TPoint Pos);
  static bool ImageShown;
};

bool TDragManager::ImageShown = false;
bool TDragManager::Passing = false;

TControl* TDragManager::Control = nullptr;
TDragObject* TDragManager::Object = nullptr;
bool TDragManager::OwnObject = false;
bool TDragManager::Active = false;
TPoint TDragManager::StartPos{};
int TDragManager::Threshold = 0;
HWND TDragManager::CaptureWnd = nullptr;

void TDragManager::Begin(TControl* Source, bool Immediate, int AThreshold) {
  Control = Source;
  Object = nullptr;
  OwnObject = false;
  Active = false;
  Threshold = AThreshold;
  try {
    TDragObject* Given = nullptr;
    Source->DoStartDrag(Given);
    if (Given) {
      Object = Given;
    } else {
      Object = New<TDragControlObject>(Source);
      OwnObject = true;
    }
  } catch (...) {
    Control = nullptr;
    Object = nullptr;
    throw;
  }
  GetCursorPos(&StartPos);
  if (!CaptureWnd || !IsWindow(CaptureWnd)) CaptureWnd = AllocateHWnd(&TDragManager::CaptureProc);
  SetCapture(CaptureWnd);
  if (Immediate) {
    Active = true;
    MoveTo(StartPos);
  }
}

TControl* TDragManager::FindTarget(TPoint Pos) {
  HWND Wnd = WindowFromPoint(Pos);
  TWinControl* Window = nullptr;
  while (Wnd && !(Window = FindControl(Wnd))) Wnd = GetParent(Wnd);
  if (!Window) return nullptr;
  TDragRec Rec{Pos, Object, nullptr};
  return reinterpret_cast<TControl*>(Window->Perform(CM_DRAG, dmFindTarget, LPARAM(&Rec)));
}

bool TDragManager::SendDrag(TControl* Target, TDragMessage Msg, TPoint Pos) {
  if (!Target) return false;
  TDragRec Rec{Pos, Object, Target};
  return Target->Perform(CM_DRAG, WPARAM(Msg), LPARAM(&Rec)) != 0;
}

void TDragManager::MoveTo(TPoint Pos) {
  if (!Object) return;
  if (!Active) {
    if (std::abs(Pos.X - StartPos.X) < Threshold && std::abs(Pos.Y - StartPos.Y) < Threshold) return;
    Active = true;
    // The pressed control lets go of its press: the drag owns the mouse now.
    Control->FControlState.Exclude(csClicked);
    Control->FControlState.Exclude(csLButtonDown);
    if (TDragImageList* Images = Object->GetDragImages()) {
      Images->BeginDrag(GetDesktopWindow(), Pos.X, Pos.Y);
      Object->ShowDragImage();
      ImageShown = true;
    }
  }
  TControl* Target = FindTarget(Pos);
  if (Target != Object->FDragTarget) {
    SendDrag(Object->FDragTarget, dmDragLeave, Object->FDragPos);
    if (!Object) return;
    Object->FDragTarget = Target;
    Object->FDragPos = Pos;
    SendDrag(Target, dmDragEnter, Pos);
    if (!Object) return;
  }
  Object->FDragPos = Pos;
  if (Object->FDragTarget) Object->FDragTargetPos = Object->FDragTarget->ScreenToClient(Pos);
  bool Accepted = SendDrag(Object->FDragTarget, dmDragMove, Pos);
  if (!Object) return;
  MoveImage(Pos);
  TCursor Cursor = Object->GetDragCursor(Accepted, Pos.X, Pos.Y);
  ::SetCursor(GetCursorHandle(Cursor));
}

void TDragManager::MoveImage(TPoint Pos) {
  TDragImageList* Images = Object->GetDragImages();
  if (!Images) return;
  TControl* Under = FindDragTarget(Pos, true);
  bool Show = !Under || Under->ControlStyle().Contains(csDisplayDragImage);
  if (Show != ImageShown) {
    if (Show)
      Object->ShowDragImage();
    else
      Object->HideDragImage();
    ImageShown = Show;
  }
  Images->DragMove(Pos.X, Pos.Y);
}

void TDragManager::Done(bool Drop) {
  if (!Object || Object->FCancelling) return;
  TDragObject* Saved = Object;
  TControl* Source = Control;
  bool OwnSaved = OwnObject;
  bool WasActive = Active;
  Saved->FCancelling = true;
  Saved->FDropped = Drop;
  if (WasActive) {
    if (TDragImageList* Images = Saved->GetDragImages()) {
      Saved->HideDragImage();
      Images->EndDrag();
    }
    ImageShown = false;
  }
  if (GetCapture() == CaptureWnd) ReleaseCapture();
  TControl* Target = WasActive ? Saved->FDragTarget : nullptr;
  TPoint Pos = Saved->FDragPos;
  TPoint TargetPos = Saved->FDragTargetPos;
  bool Accepted = Target && SendDrag(Target, dmDragLeave, Pos) && Drop;
  Control = nullptr;
  Object = nullptr;
  OwnObject = false;
  Active = false;
  ::SetCursor(GetCursorHandle(crArrow));
  try {
    if (Target) {
      TDragRec Rec{Pos, Saved, Target};
      Target->Perform(CM_DRAG, Accepted ? dmDragDrop : dmDragCancel, LPARAM(&Rec));
    }
    if (!WasActive && Drop && Source->FControlState.Contains(csClicked)) {
      // Never dragged: the release completes the press.
      TPoint P;
      GetCursorPos(&P);
      P = Source->ScreenToClient(P);
      Source->Perform(WM_LBUTTONUP, 0, PointToLParam(P));
    }
    Saved->Finished(Accepted ? Target : nullptr, TargetPos.X, TargetPos.Y, Accepted);
  } catch (...) {
    if (OwnSaved) Saved->Free();
    throw;
  }
  if (OwnSaved) Saved->Free();
}

void TDragManager::KeyDuringDrag(bool Down, WPARAM Key) {
  if (!Object) return;
  if (Down && Key == VK_ESCAPE) {
    Done(false);
    return;
  }
  if (!Active) return;
  TPoint P;
  GetCursorPos(&P);
  MoveTo(P);
}

void TDragManager::PassKeyToSource(UINT Msg, WPARAM Key, LPARAM Data) {
  if (!Object) return;
  const bool Down = Msg == WM_KEYDOWN;
  if (!(Down && Key == VK_ESCAPE) && Control && !Passing) {
    TFlagScope<bool> Busy(Passing, true);
    Control->Perform(Msg, Key, Data);
  }
  KeyDuringDrag(Down, Key);
}

void TDragManager::CaptureProc(TMessage& M) {
  try {
    switch (M.Msg) {
      case WM_MOUSEMOVE: {
        TPoint P;
        GetCursorPos(&P);
        MoveTo(P);
        return;
      }
      case WM_LBUTTONUP: Done(true); return;
      case WM_RBUTTONDOWN: Done(false); return;
      case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(M.LParam) != CaptureWnd) Done(false);
        return;
      case CN_KEYDOWN:
      case WM_KEYDOWN:
      case CN_KEYUP:
      case WM_KEYUP:
        PassKeyToSource(M.Msg == CN_KEYDOWN || M.Msg == WM_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, M.WParam, M.LParam);
        M.Result = 1;
        return;
      case CN_CHAR:
      case CN_SYSKEYDOWN:
      case CN_SYSCHAR: M.Result = 1; return;
      default: M.Result = DefWindowProc(CaptureWnd, M.Msg, M.WParam, M.LParam);
    }
  } catch (...) {
    HandleWindowException(nullptr);
  }
}

namespace zv::detail {

bool DragKeyMessage(UINT Msg, WPARAM Key) {
  if (!TDragManager::Object) return false;
  if (!TDragManager::Passing && (Msg == WM_KEYDOWN || Msg == WM_KEYUP))
    TDragManager::KeyDuringDrag(Msg == WM_KEYDOWN, Key);
  return true;
}

}  // namespace zv::detail

TControl* DragControl() { return TDragManager::Control; }
TDragObject* DragObject() { return TDragManager::Object; }

void CancelDrag() {
  if (TDragManager::Object) TDragManager::Done(false);
}

// ---- the control's side ----

void TControl::BeginDrag(bool Immediate, int Threshold) {
  if (dynamic_cast<TCustomForm*>(this)) throw EInvalidOperation("Cannot drag a form");
  if (TDragManager::Control) return;
  if (Threshold < 0) Threshold = Mouse()->DragThreshold();
  if (Threshold < 0) Threshold = GetSystemMetrics(SM_CXDRAG);
  bool Automatic = FDragMode == dmAutomatic && FControlState.Contains(csLButtonDown);
  if (!Automatic && FControlState.Contains(csLButtonDown)) {
    // A drag begun from a press: the control gives the press up without a click.
    FControlState.Exclude(csClicked);
    FControlState.Exclude(csLButtonDown);
  }
  TDragManager::Begin(this, Immediate, Threshold);
}

void TControl::EndDrag(bool Drop) {
  if (Dragging()) TDragManager::Done(Drop);
}

bool TControl::Dragging() const { return TDragManager::Control == this; }

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  Accept = false;
  if (OnDragOver) {
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::CMDrag(TMessage& M) {
  TCMDrag D(M);
  TDragRec* Rec = D.DragRec();
  if (!Rec) return;
  switch (D.DragMessage()) {
    case dmFindTarget: M.Result = LRESULT(this); return;
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove:
    case dmDragDrop:
      if (Rec->Target) Rec->Target->DoDragMsg(M);
      return;
    case dmDragCancel: return;
  }
}

void TControl::DoDragMsg(TMessage& M) {
  TCMDrag D(M);
  TDragRec* Rec = D.DragRec();
  TDragObject* Object = Rec->Source;
  TObject* Source = Object;
  if (auto* C = dynamic_cast<TBaseDragControlObject*>(Object)) Source = C->Control();
  TPoint P = ScreenToClient(Rec->Pos);
  switch (D.DragMessage()) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
      bool Accept = true;
      DragOver(Source, P.X, P.Y, TDragState(int(D.DragMessage())), Accept);
      M.Result = Accept ? 1 : 0;
      return;
    }
    case dmDragDrop: DragDrop(Source, P.X, P.Y); return;
    default: return;
  }
}
