#pragma once
// A bars fixture run as a child test under xvfb-run (see support/XvfbChild.h): skipped unless started so,
// on the X11 backend while it runs, and back on the headless one after.

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Queue.h"

template <class TBase>
class TX11ChildTest : public TBase {
 protected:
  void SetUp() override {
    if (!std::getenv("ZV_X11_CHILD")) GTEST_SKIP() << "runs only under xvfb-run, started by its parent test";
    ASSERT_TRUE(UseX11Backend(nullptr));
    TBase::SetUp();
  }
  void TearDown() override {
    if (!std::getenv("ZV_X11_CHILD")) return;
    TBase::TearDown();
    UseHeadlessBackend();
  }
  // Lets the program take what the X server delivers and present what it painted, in real time, until
  // Done or the time is up.
  template <typename F>
  static void IdleUntil(F Done, int Ms) {
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done() && std::chrono::steady_clock::now() < Until) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      Application->ProcessMessages();
    }
  }
  static void Idle(int Ms = 200) {
    IdleUntil([] { return false; }, Ms);
  }
};
