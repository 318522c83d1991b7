#pragma once
// State the control units share among themselves.

#include "platform/vcl/Controls.h"

namespace zv::detail {

// The control whose window is being made: the window procedure binds the first window it sees to it.
extern TWinControl* CreationControl;
// The graphic control that holds the capture through its parent's window.
extern TControl* CaptureControlValue;

// The application loop offered this key message to the control already (CN_ messages); the window
// procedure then does not offer it again.
void MarkKeyOffered(const MSG& Msg);
bool TakeKeyOffered(HWND Wnd, const TMessage& Message);
// A message hook notes each key message a loop takes from the queue, so a window procedure can tell a
// queued key (which another loop may have dispatched without offering it) from one sent or performed.
void InstallKeyHook();
void RemoveKeyHook();
bool TakeKeyRetrieved(HWND Wnd, const TMessage& Message);
void ForgetKeyRetrieved();

// Gives back the device contexts canvases hold on windows (on idle, and before a window goes).
void FreeDeviceContexts();
void FreeDeviceContextsOf(HWND Wnd);
void RegisterCanvasDC(TControlCanvas* Canvas);
void UnregisterCanvasDC(TControlCanvas* Canvas);

// Key messages during a drag go to the drag manager (Esc cancels); true when it took the message.
bool DragKeyMessage(UINT Msg, WPARAM Key);

// Exceptions escaping a window procedure.
void HandleWindowException(TObject* Sender);

}  // namespace zv::detail
