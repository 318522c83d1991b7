// The minimal MDI model of forms: the frame's client window, the children's window parameters and their
// answers to activation, maximizing, restoring and closing.

#include <strings.h>

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

namespace {

bool IsMDIClientWindow(HWND Wnd) {
  char Name[32] = {};
  return Wnd && GetClassName(Wnd, Name, sizeof(Name)) > 0 && strcasecmp(Name, "MDICLIENT") == 0;
}

HWND ClientOf(HWND Child) {
  HWND Parent = Child ? GetParent(Child) : nullptr;
  return IsMDIClientWindow(Parent) ? Parent : nullptr;
}

}  // namespace

// ---- the frame ----

void TCustomForm::CreateMDIClient() {
  RegisterMDIClientClass();
  TRect R = ClientRect();
  FClientHandle = CreateWindowEx(WS_EX_CLIENTEDGE, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                 R.Left, R.Top, R.Width(), R.Height(), FHandle, nullptr, nullptr, nullptr);
  Realign();
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
  TWinControl::AlignControls(AControl, Rect);
  // The client window takes what the aligned controls leave.
  if (FClientHandle && IsWindow(FClientHandle))
    SetWindowPos(FClientHandle, HWND_BOTTOM, Rect.Left, Rect.Top, std::max(0, Rect.Width()), std::max(0, Rect.Height()),
                 SWP_NOACTIVATE);
}

std::vector<HWND> TCustomForm::MDIChildWindows() const {
  std::vector<HWND> List;
  if (FFormStyle != fsMDIForm || !FClientHandle) return List;
  HWND Active = reinterpret_cast<HWND>(SendMessage(FClientHandle, WM_MDIGETACTIVE, 0, 0));
  if (Active) List.push_back(Active);
  for (HWND W = GetWindow(FClientHandle, GW_CHILD); W; W = GetWindow(W, GW_HWNDNEXT))
    if (W != Active && dynamic_cast<TCustomForm*>(FindControl(W))) List.push_back(W);
  return List;
}

int TCustomForm::MDIChildCount() const { return int(MDIChildWindows().size()); }

TCustomForm* TCustomForm::MDIChildren(int I) const {
  std::vector<HWND> List = MDIChildWindows();
  if (I < 0 || I >= int(List.size())) return nullptr;
  return dynamic_cast<TCustomForm*>(FindControl(List[size_t(I)]));
}

TCustomForm* TCustomForm::ActiveMDIChild() const {
  if (FFormStyle != fsMDIForm || !FClientHandle) return nullptr;
  return dynamic_cast<TCustomForm*>(FindControl(reinterpret_cast<HWND>(SendMessage(FClientHandle, WM_MDIGETACTIVE, 0, 0))));
}

// ---- the children ----

void TCustomForm::MDIChildParams(TCreateParams& P) const {
  TCustomForm* Frame = Application ? Application->MainForm() : nullptr;
  if (!Frame || Frame == this || Frame->FFormStyle != fsMDIForm)
    throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
  P.Style = (P.Style & ~DWORD(WS_POPUP)) | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU;
  if (FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin) P.Style |= WS_THICKFRAME;
  if (FBorderIcons.Contains(biMinimize)) P.Style |= WS_MINIMIZEBOX;
  if (FBorderIcons.Contains(biMaximize)) P.Style |= WS_MAXIMIZEBOX;
  P.ExStyle |= WS_EX_MDICHILD;
  P.WndParent = Frame->Handle() ? Frame->FClientHandle : nullptr;
}

bool TCustomForm::MDIChildMessage(TMessage& M) {
  HWND Client = ClientOf(FHandle);
  if (!Client) return false;
  switch (M.Msg) {
    case WM_MOUSEACTIVATE:
      // A press in a child of an inactive frame makes it the active one as the frame activates.
      SendMessage(Client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(FHandle), 0);
      M.Result = MA_ACTIVATE;
      return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Within the active frame a press on the child's frame or client area does it; the press goes on.
      SendMessage(Client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(FHandle), 0);
      return false;
    case WM_SYSCOMMAND:
      switch (M.WParam & 0xFFF0) {
        case SC_MAXIMIZE: SendMessage(Client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(FHandle), 0); return true;
        case SC_RESTORE: SendMessage(Client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(FHandle), 0); return true;
        case SC_MINIMIZE:
          ShowWindow(FHandle, SW_MINIMIZE);
          if (IsWindow(FHandle)) SendMessage(FHandle, WM_CHILDACTIVATE, 0, 0);
          return true;
        default: return false;
      }
    default: return false;
  }
}

void TCustomForm::DestroyWindowHandle() {
  // A child leaves through its client window, which activates the next child first.
  if (FFormStyle == fsMDIChild && FHandle)
    if (HWND Client = ClientOf(FHandle)) {
      FControlState.Include(csDestroyingHandle);
      SendMessage(Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(FHandle), 0);
    }
  TWinControl::DestroyWindowHandle();
  FClientHandle = nullptr;
}
