#include "platform/vcl/Threads.h"

#include <utility>

#include "platform/win/Queue.h"

TWorkerThread::TWorkerThread(std::function<void()> Work) : FWork(std::move(Work)) {
  FEnded = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  FAttached = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

TWorkerThread::~TWorkerThread() {
  if (FThread.joinable()) {
    WaitForSingleObject(FEnded, INFINITE);
    FThread.join();
  }
  CloseHandle(FEnded);
  CloseHandle(FAttached);
}

void TWorkerThread::Start() {
  if (FThread.joinable() || FFinished) return;
  FThread = std::thread([this] { Run(); });
  WaitForSingleObject(FAttached, INFINITE);
}

void TWorkerThread::Run() {
  AttachThreadToServer();
  SetEvent(FAttached);
  try {
    if (FWork) FWork();
  } catch (...) {
    FError = std::current_exception();
  }
  FFinished = true;
  SetEvent(FEnded);
}

void TWorkerThread::Join() {
  if (!FThread.joinable()) return;
  while (MsgWaitForMultipleObjects(1, &FEnded, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
  }
  FThread.join();
  if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
}

void WaitForNextTick(DWORD Last) {
  DWORD Passed = GetTickCount() - Last;
  if (Passed < USER_TIMER_MINIMUM) Sleep(USER_TIMER_MINIMUM - Passed);
}
