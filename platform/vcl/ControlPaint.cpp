// Controls that paint: TGraphicControl (on its parent's device context), TCustomControl (on its own
// window) and the control canvas.

#include <algorithm>
#include <vector>

#include "platform/vcl/ControlsInternal.h"
#include "platform/win/Windows.h"

namespace zv::detail {

namespace {
std::vector<TControlCanvas*>& CanvasList() {
  static std::vector<TControlCanvas*> List;
  return List;
}
}  // namespace

void RegisterCanvasDC(TControlCanvas* Canvas) {
  auto& L = CanvasList();
  if (std::find(L.begin(), L.end(), Canvas) == L.end()) L.push_back(Canvas);
}

void UnregisterCanvasDC(TControlCanvas* Canvas) { std::erase(CanvasList(), Canvas); }

void FreeDeviceContexts() {
  std::vector<TControlCanvas*> L = CanvasList();
  for (TControlCanvas* C : L) C->FreeHandle();
}

void FreeDeviceContextsOf(HWND Wnd) {
  if (!Wnd) return;
  std::vector<TControlCanvas*> L = CanvasList();
  for (TControlCanvas* C : L) {
    TControl* Control = C->Control();
    auto* W = dynamic_cast<TWinControl*>(Control);
    if (!W && Control) W = Control->Parent();
    if (!W || !W->HandleAllocated() || W->Handle() == Wnd) C->FreeHandle();
  }
}

}  // namespace zv::detail

using namespace zv::detail;

// ---- TControlCanvas ----

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* Value) {
  if (FControl == Value) return;
  FreeHandle();
  FControl = Value;
}

void TControlCanvas::FreeHandle() {
  if (!FDeviceContext) return;
  SetHandle(nullptr);
  ReleaseDC(FWindowHandle, FDeviceContext);
  FDeviceContext = nullptr;
  FWindowHandle = nullptr;
  UnregisterCanvasDC(this);
}

void TControlCanvas::CreateHandle() {
  if (!FControl) return;
  if (!FDeviceContext) {
    TWinControl* Window = dynamic_cast<TWinControl*>(FControl);
    TPoint Offset{0, 0};
    if (!Window) {
      Window = FControl->Parent();
      if (!Window) throw EInvalidOperation("Control '" + FControl->Name() + "' has no parent window");
      Offset = {FControl->Left(), FControl->Top()};
    }
    FWindowHandle = Window->Handle();
    FDeviceContext = GetDC(FWindowHandle);
    if (!FDeviceContext) throw EOutOfResources("Out of system resources");
    if (Offset.X || Offset.Y) {
      SetViewportOrgEx(FDeviceContext, Offset.X, Offset.Y, nullptr);
      IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
    }
    RegisterCanvasDC(this);
  }
  SetHandle(FDeviceContext);
}

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  FCanvas = New<TControlCanvas>();
  FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() { FCanvas->Free(); }

void TGraphicControl::Dispatch(TMessage& M) {
  if (M.Msg == WM_PAINT) {
    WMPaint(M);
    return;
  }
  TControl::Dispatch(M);
}

void TGraphicControl::WMPaint(TMessage& M) {
  if (!M.WParam || ComponentState().Contains(csDestroying)) return;
  TCanvasDCScope Scope(FCanvas, reinterpret_cast<HDC>(M.WParam));
  Paint();
}

// ---- TCustomControl ----

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  FCanvas = New<TControlCanvas>();
  FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() { FCanvas->Free(); }

void TCustomControl::WMPaint(TMessage& M) {
  FControlState.Include(csCustomPaint);
  try {
    TWinControl::WMPaint(M);
  } catch (...) {
    FControlState.Exclude(csCustomPaint);
    throw;
  }
  FControlState.Exclude(csCustomPaint);
}

void TCustomControl::PaintWindow(HDC DC) {
  TCanvasDCScope Scope(FCanvas, DC);
  Paint();
}
