#pragma once
// A worker thread known to the window server: it sleeps and waits on the platform clock (virtual in
// headless tests), and its end is an event a message-aware wait can watch. Pacing on the clock's ticks.

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "platform/win/Types.h"

class TWorkerThread {
 public:
  explicit TWorkerThread(std::function<void()> Work);
  // Joins a started worker.
  ~TWorkerThread();
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // Runs Work on a new thread; answers once that thread is known to the server, so a waiting window
  // thread counts on it from the start.
  void Start();
  // Waits for the end, serving messages sent from other threads meanwhile (the worker may be sending);
  // an exception Work let out is raised here.
  void Join();
  // Work has returned.
  bool Finished() const noexcept { return FFinished.load(); }
  // Manual-reset event, set when Work has returned.
  HANDLE Ended() const noexcept { return FEnded; }

 private:
  void Run();

  std::function<void()> FWork;
  std::thread FThread;
  HANDLE FEnded = nullptr;
  HANDLE FAttached = nullptr;
  std::atomic<bool> FFinished{false};
  std::exception_ptr FError;
};

// Blocks the calling worker until the platform clock's next tick after Last, USER_TIMER_MINIMUM ms on;
// at once when that has passed already. Headless, the waiting worker is due at that time, and a window
// thread with nothing else to do moves the virtual clock there.
void WaitForNextTick(DWORD Last);
