// TApplication: the message loop, exceptions escaping message handlers, activation and modal state.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>

#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

TApplication* Application = nullptr;

namespace zv::detail {

void HandleWindowException(TObject* Sender) {
  if (Application) {
    Application->HandleException(Sender);
    return;
  }
  try {
    throw;
  } catch (const EHeadlessIdle&) {
    throw;
  } catch (...) {
    // Nobody to show it to; the window procedure must not unwind through the window server.
  }
}

}  // namespace zv::detail

using namespace zv::detail;

namespace {

// Posted to the application window when a signal says the session ends.
constexpr UINT CM_SESSIONSIGNAL = CM_BASE + 90;

// The self-pipe of the session signals: the handler may only write; a watcher thread reads and posts.
// Byte 1 is a signal, byte 0 stops the watcher. Kept open for the process's life, so a late signal
// never writes to a closed or reused descriptor.
int SignalPipe[2] = {-1, -1};
const int SessionSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction OldActions[std::size(SessionSignals)];
// Never destroyed while it runs: a process that exits from elsewhere must not end in std::terminate.
std::thread* SignalWatcher = nullptr;
bool InEndSession = false;

void OnSessionSignal(int) {
  const int Saved = errno;
  const char C = 1;
  (void)!write(SignalPipe[1], &C, 1);
  errno = Saved;
}

BOOL CollectTopLevel(HWND Wnd, LPARAM Param) {
  reinterpret_cast<std::vector<HWND>*>(Param)->push_back(Wnd);
  return TRUE;
}

// The X server went away: the windows store what they can, without a word, before the process ends.
void OnDisplayLost() {
  if (Application && GetWindowThreadProcessId(Application->Handle(), nullptr) == GetCurrentThreadId())
    Application->EndSession(true);
}

}  // namespace

bool TApplication::EndSession(bool Forced) {
  if (InEndSession && !Forced) return false;  // a second signal while the first is asked about
  InEndSession = true;
  std::vector<HWND> Windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectTopLevel, reinterpret_cast<LPARAM>(&Windows));
  std::vector<HWND> Asked;
  bool Agreed = true;
  for (HWND W : Windows) {
    if (!IsWindow(W)) continue;
    Asked.push_back(W);
    if (!Forced && !SendMessage(W, WM_QUERYENDSESSION, 0, 0)) {
      Agreed = false;
      break;
    }
  }
  for (HWND W : Asked)
    if (IsWindow(W)) SendMessage(W, WM_ENDSESSION, Agreed ? TRUE : FALSE, Forced ? ENDSESSION_CRITICAL : 0);
  InEndSession = false;
  if (Agreed) Terminate();
  return Agreed;
}

void TApplication::WatchSessionSignals(bool On) {
  if (On == (SignalWatcher != nullptr)) return;
  if (On) {
    if (SignalPipe[0] < 0) {
      if (pipe2(SignalPipe, O_CLOEXEC) != 0) return;
      fcntl(SignalPipe[1], F_SETFL, O_NONBLOCK);
    }
    const HWND Target = Handle();
    SignalWatcher = new std::thread([Target] {
      char C = 0;
      for (;;) {
        const ssize_t N = read(SignalPipe[0], &C, 1);
        if (N < 0 && errno == EINTR) continue;
        if (N != 1 || C == 0) return;
        PostMessage(Target, CM_SESSIONSIGNAL, 0, 0);
      }
    });
    struct sigaction A {};
    A.sa_handler = OnSessionSignal;
    sigemptyset(&A.sa_mask);
    A.sa_flags = SA_RESTART;
    for (std::size_t I = 0; I < std::size(SessionSignals); ++I) sigaction(SessionSignals[I], &A, &OldActions[I]);
    SetDisplayLostHandler(&OnDisplayLost);
  } else {
    SetDisplayLostHandler(nullptr);
    for (std::size_t I = 0; I < std::size(SessionSignals); ++I) sigaction(SessionSignals[I], &OldActions[I], nullptr);
    const char Stop = 0;
    (void)!write(SignalPipe[1], &Stop, 1);
    SignalWatcher->join();
    delete SignalWatcher;
    SignalWatcher = nullptr;
  }
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  FTitle = ChangeFileExt(ExtractFileName(ExeName()), "");
  FIcon = New<TIcon>();
  if (FindResource("MAINICON", "ICO")) {
    TResourceStream Stream("MAINICON", "ICO");
    FIcon->LoadFromStream(&Stream);
  }
  InstallKeyHook();
}

TApplication::~TApplication() { FIcon->Free(); }

void TApplication::BeforeDestruction() {
  WatchSessionSignals(false);
  CancelHint();
  FreeAndNil(FHintWindow);
  for (TCustomForm* F : std::vector<TCustomForm*>(FReleased)) F->RemoveFreeNotification(this);
  FReleased.clear();
  TComponent::BeforeDestruction();
  if (FHandle && IsWindow(FHandle)) DeallocateHWnd(FHandle);
  FHandle = nullptr;
  RemoveKeyHook();
}

HWND TApplication::Handle() {
  if (!FHandle || !IsWindow(FHandle)) {
    // A window server that was reset lost our window and our message hook.
    if (FHandle) InstallKeyHook();
    FHandle = AllocateHWnd([this](TMessage& M) { WndProc(M); });
    SetWindowText(FHandle, FTitle.c_str());
  }
  return FHandle;
}

void TApplication::SetTitle(const std::string& Value) {
  FTitle = Value;
  if (FHandle && IsWindow(FHandle)) SetWindowText(FHandle, Value.c_str());
}

std::string TApplication::ExeName() const {
  std::error_code Error;
  std::filesystem::path Path = std::filesystem::read_symlink("/proc/self/exe", Error);
  return Error ? std::string() : Path.string();
}

void TApplication::WndProc(TMessage& M) {
  try {
    switch (M.Msg) {
      case WM_TIMER:
        if (M.WParam == 1) HintTimerExpired();
        return;
      case CM_RELEASE: {
        std::vector<TCustomForm*> Forms;
        Forms.swap(FReleased);
        for (TCustomForm* F : Forms) {
          F->RemoveFreeNotification(this);
          F->Free();
        }
        return;
      }
      case WM_ACTIVATEAPP: SetActiveState(M.WParam != 0); break;
      case CM_SESSIONSIGNAL: EndSession(); return;
      default: break;
    }
    M.Result = DefWindowProc(FHandle, M.Msg, M.WParam, M.LParam);
  } catch (...) {
    HandleException(this);
  }
}

void TApplication::ReleaseForm(TCustomForm* Form) {
  if (std::find(FReleased.begin(), FReleased.end(), Form) != FReleased.end()) return;
  FReleased.push_back(Form);
  Form->FreeNotification(this);
  PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TApplication::FormDestroyed(TCustomForm* Form) {
  std::erase(FReleased, Form);
  ControlDestroyed(Form);
}

void TApplication::ControlDestroyed(TControl* Control) {
  if (FMainForm == Control) FMainForm = nullptr;
  if (FMouseControl == Control) FMouseControl = nullptr;
  if (FHintControl == Control) {
    FHintControl = nullptr;
    CancelHint();
  }
  if (Screen) {
    if (Screen->FActiveControl == Control) Screen->FActiveControl = nullptr;
    if (Screen->FActiveForm == Control) Screen->FActiveForm = nullptr;
    if (Screen->FFocusedForm == Control) Screen->FFocusedForm = nullptr;
  }
}

// ---- the loop ----

void TApplication::Run() {
  WatchSessionSignals(true);
  if (FMainForm) FMainForm->SetVisible(true);
  while (!FTerminated) {
    try {
      HandleMessage();
    } catch (const EHeadlessIdle&) {
      throw;
    } catch (...) {
      HandleException(this);
    }
  }
}

void TApplication::Terminate() {
  if (FTerminated) return;
  FTerminated = true;
  PostQuitMessage(0);
}

void TApplication::ProcessMessages() {
  MSG Msg;
  while (ProcessMessage(Msg)) {
  }
}

void TApplication::HandleMessage() {
  MSG Msg;
  if (!ProcessMessage(Msg)) Idle();
}

bool TApplication::ProcessMessage(MSG& Msg) {
  if (!PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (Msg.message == WM_QUIT) {
    FTerminated = true;
    return true;
  }
  if (FHintWindow && FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->Handle())) {
    UINT M = Msg.message;
    if ((M >= WM_KEYFIRST && M <= WM_KEYLAST) || M == WM_COMMAND || (M > WM_MOUSEMOVE && M <= WM_MOUSELAST) ||
        M == WM_NCMOUSEMOVE)
      CancelHint();
  }
  if (!IsKeyMsg(Msg)) {
    TranslateMessage(&Msg);
    DispatchMessage(&Msg);
  }
  return true;
}

bool TApplication::IsKeyMsg(MSG& Msg) {
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
  HWND Wnd = GetCapture();
  if (!Wnd) {
    Wnd = Msg.hwnd;
    while (Wnd && !FindControl(Wnd)) Wnd = GetParent(Wnd);
    if (!Wnd) Wnd = Msg.hwnd;
  }
  if (!Wnd) return false;
  if (SendMessage(Wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0) {
    ForgetKeyRetrieved();
    return true;
  }
  MarkKeyOffered(Msg);
  return false;
}

void TApplication::Idle() {
  UpdateMouseControl();
  if (FShowHint && !FMouseControl) CancelHint();
  bool Done = true;
  try {
    if (OnIdle) OnIdle(this, Done);
  } catch (const EHeadlessIdle&) {
    throw;
  } catch (...) {
    HandleException(this);
  }
  FreeDeviceContexts();
  if (Done) WaitMessage();
}

void TApplication::UpdateMouseControl() {
  TPoint P;
  GetCursorPos(&P);
  TControl* Capture = GetCaptureControl();
  TControl* Control = FindDragTarget(P, true);
  if (Control == FMouseControl) return;
  if (FMouseControl && (!Capture || FMouseControl == Capture)) FMouseControl->Perform(CM_MOUSELEAVE, 0, 0);
  FMouseControl = Control;
  if (FMouseControl && (!Capture || FMouseControl == Capture)) FMouseControl->Perform(CM_MOUSEENTER, 0, 0);
  std::string HintText;
  for (TControl* C = FMouseControl; C; C = C->Parent())
    if (!C->Hint().empty()) {
      HintText = C->Hint();
      break;
    }
  SetHint(GetLongHint(HintText));
}

void TApplication::SetActiveState(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (Value) {
    if (OnActivate) OnActivate(this);
  } else {
    CancelHint();
    if (OnDeactivate) OnDeactivate(this);
  }
}

void TApplication::ModalStarted() {
  if (++FModalLevel == 1 && OnModalBegin) OnModalBegin(this);
}

void TApplication::ModalFinished() {
  if (FModalLevel > 0 && --FModalLevel == 0 && OnModalEnd) OnModalEnd(this);
}

// ---- exceptions ----

void TApplication::HandleException(TObject* Sender) {
  std::exception_ptr Current = std::current_exception();
  if (!Current) return;
  if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
  try {
    std::rethrow_exception(Current);
  } catch (const EHeadlessIdle&) {
    throw;
  } catch (const EAbort&) {
  } catch (Exception& E) {
    if (OnException)
      OnException(Sender, E);
    else
      ShowException(E);
  } catch (const std::exception& E) {
    Exception Wrapped(E.what());
    if (OnException)
      OnException(Sender, Wrapped);
    else
      ShowException(Wrapped);
  } catch (...) {
    Exception Wrapped("Unknown exception");
    if (OnException)
      OnException(Sender, Wrapped);
    else
      ShowException(Wrapped);
  }
}

void TApplication::ShowException(Exception& E) {
  std::string Text = E.Message();
  if (!Text.empty() && static_cast<unsigned char>(Text.back()) > '.') Text += '.';
  MessageBox(Text, FTitle, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, UINT Flags) {
  HWND Owner = GetActiveWindow();
  return ::MessageBox(Owner, Text.c_str(), Caption.c_str(), Flags);
}

// ---- help ----

bool TApplication::HelpContext(int Context) { return HelpCommand(HELP_CONTEXT, Context); }

bool TApplication::HelpCommand(UINT Command, intptr_t Data) {
  if (!OnHelp) return false;
  bool CallHelp = true;
  return OnHelp(WORD(Command), Data, CallHelp);
}
