// The window server's hot paths: sending and dispatching messages, composing the whole screen, and
// painting a window's frame.

#include <benchmark/benchmark.h>

#include "platform/win/PropNames.h"
#include "platform/win/Windows.h"
#include "platform/win/server/Server.h"

namespace {

long Handled = 0;

LRESULT Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_USER) {
    Handled += long(WParam);
    return 0;
  }
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}

HWND MakeWindow(DWORD Style, TRect R) {
  static bool Registered = [] {
    WNDCLASS C;
    C.lpfnWndProc = &Proc;
    C.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    C.lpszClassName = "ZvBench";
    return RegisterClass(&C) != 0;
  }();
  (void)Registered;
  return CreateWindowEx(0, "ZvBench", "bench", Style, R.Left, R.Top, R.Width(), R.Height(), nullptr, nullptr, nullptr,
                        nullptr);
}

// Posts a million messages, then retrieves and dispatches them all.
void DispatchPostedMessages(benchmark::State& State) {
  THeadless::Reset();
  HWND W = MakeWindow(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  THeadless::ProcessMessages();
  constexpr int Count = 1000000;
  for (auto _ : State) {
    Handled = 0;
    for (int I = 0; I < Count; ++I) PostMessage(W, WM_USER, 1, 0);
    MSG M;
    while (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&M);
    if (Handled != Count) State.SkipWithError("messages lost");
  }
  State.SetItemsProcessed(State.iterations() * Count);
  THeadless::Reset();
}
BENCHMARK(DispatchPostedMessages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A million messages sent straight to a window procedure.
void SendMessages(benchmark::State& State) {
  THeadless::Reset();
  HWND W = MakeWindow(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  THeadless::ProcessMessages();
  constexpr int Count = 1000000;
  for (auto _ : State) {
    Handled = 0;
    for (int I = 0; I < Count; ++I) SendMessage(W, WM_USER, 1, 0);
    if (Handled != Count) State.SkipWithError("messages lost");
  }
  State.SetItemsProcessed(State.iterations() * Count);
  THeadless::Reset();
}
BENCHMARK(SendMessages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same, with the window procedure finding its object through a window property each time, as the class
// library's controls do; the window carries a second property set first.
void SendMessagesWithPropLookup(benchmark::State& State) {
  THeadless::Reset();
  HWND W = MakeWindow(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  THeadless::ProcessMessages();
  static long Object = 0;
  SetProp(W, "OtherProperty", &Handled);
  SetProp(W, "ZvControl", &Object);
  constexpr int Count = 1000000;
  for (auto _ : State) {
    Object = 0;
    for (int I = 0; I < Count; ++I) {
      SendMessage(W, WM_USER, 1, 0);
      Object += static_cast<long*>(GetProp(W, "ZvControl")) == &Object;
    }
    if (Object != Count) State.SkipWithError("property lost");
  }
  State.SetItemsProcessed(State.iterations() * Count);
  RemoveProp(W, "OtherProperty");
  RemoveProp(W, "ZvControl");
  THeadless::Reset();
}
BENCHMARK(SendMessagesWithPropLookup)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same, with the property name resolved to its number once, as the class library's control glue does.
void SendMessagesWithResolvedPropLookup(benchmark::State& State) {
  THeadless::Reset();
  HWND W = MakeWindow(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  THeadless::ProcessMessages();
  static long Object = 0;
  SetProp(W, "OtherProperty", &Handled);
  SetProp(W, "ZvControl", &Object);
  const zv::win::TPropName Name = zv::win::PropName("ZvControl");
  constexpr int Count = 1000000;
  for (auto _ : State) {
    Object = 0;
    for (int I = 0; I < Count; ++I) {
      SendMessage(W, WM_USER, 1, 0);
      Object += static_cast<long*>(zv::win::GetProp(W, Name)) == &Object;
    }
    if (Object != Count) State.SkipWithError("property lost");
  }
  State.SetItemsProcessed(State.iterations() * Count);
  RemoveProp(W, "OtherProperty");
  RemoveProp(W, "ZvControl");
  THeadless::Reset();
}
BENCHMARK(SendMessagesWithResolvedPropLookup)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole 1024x768 screen composed again from overlapping windows and handed to the backend.
void FullScreenPresent(benchmark::State& State) {
  THeadless::Reset();
  MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(0, 0, 1024, 768));
  MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(100, 100, 600, 400));
  MakeWindow(WS_POPUP | WS_VISIBLE, Bounds(300, 200, 500, 500));
  THeadless::ProcessMessages();
  for (auto _ : State) {
    zv::win::TServerLock L;
    zv::win::MarkScreenDirty({0, 0, 1024, 768});
    zv::win::Present();
  }
  State.SetItemsProcessed(State.iterations());
  THeadless::Reset();
}
BENCHMARK(FullScreenPresent)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The frame of a 1000x700 window with a gradient caption, painted again as after a resize.
void FramePaint(benchmark::State& State) {
  THeadless::Reset();
  HWND W = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(0, 0, 1000, 700));
  THeadless::ProcessMessages();
  for (auto _ : State) SendMessage(W, WM_NCPAINT, 1, 0);
  State.SetItemsProcessed(State.iterations());
  THeadless::Reset();
}
BENCHMARK(FramePaint)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
