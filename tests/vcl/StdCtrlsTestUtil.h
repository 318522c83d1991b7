#pragma once
// A fresh headless server with a visible top-level parent that records the notifications (WM_COMMAND)
// and owner-draw requests its child controls send, for the tests of the native controls.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win/Windows.h"

struct TNotification {
  HWND From;
  WORD Id;
  WORD Code;
};

class NativeCtlTest : public ::testing::Test {
 protected:
  static constexpr const char* ParentClass = "ZvCtlTestParent";

  void SetUp() override {
    THeadless::Reset();
    Notifications().clear();
    ParentHook() = nullptr;
    static bool Registered = [] {
      WNDCLASS C;
      C.lpfnWndProc = &ParentProc;
      C.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      C.hCursor = LoadCursor(nullptr, IDC_ARROW);
      C.lpszClassName = ParentClass;
      return RegisterClass(&C) != 0;
    }();
    ASSERT_TRUE(Registered);
    Parent = CreateWindowEx(0, ParentClass, "Parent", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                            640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(Parent, nullptr);
    SetActiveWindow(Parent);
    THeadless::ProcessMessages();
  }
  void TearDown() override {
    ParentHook() = nullptr;
    THeadless::Reset();
  }

  HWND MakeChild(const char* Class, DWORD Style, const char* Text, TRect R, int Id = 100) {
    HWND W = CreateWindowEx(0, Class, Text, WS_CHILD | WS_VISIBLE | Style, R.Left, R.Top, R.Width(), R.Height(), Parent,
                            reinterpret_cast<HMENU>(INT_PTR(Id)), nullptr, nullptr);
    EXPECT_NE(W, nullptr);
    return W;
  }

  static void Pump() { THeadless::ProcessMessages(); }
  static void Key(UINT VirtKey, UINT Modifiers = 0) {
    THeadless::KeyPress(VirtKey, Modifiers);
    Pump();
  }
  static void Type(const std::string& Text) {
    THeadless::TypeText(Text);
    Pump();
  }
  static std::string TextOf(HWND Wnd) {
    std::string S(size_t(GetWindowTextLength(Wnd)) + 1, '\0');
    S.resize(size_t(GetWindowText(Wnd, S.data(), int(S.size()))));
    return S;
  }
  // The codes of the WM_COMMAND notifications seen, in order.
  static std::vector<WORD> Codes() {
    std::vector<WORD> R;
    for (auto& N : Notifications()) R.push_back(N.Code);
    return R;
  }
  static bool Beeped() {
    for (auto& S : THeadless::Sounds())
      if (S.rfind("Beep:", 0) == 0) return true;
    return false;
  }

  static std::vector<TNotification>& Notifications() {
    static std::vector<TNotification> N;
    return N;
  }
  // Answers a parent message instead of the default when it returns true.
  using THook = std::function<bool(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result)>;
  static THook& ParentHook() {
    static THook H;
    return H;
  }

  HWND Parent = nullptr;

 private:
  static LRESULT ParentProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_COMMAND && LParam)
      Notifications().push_back({reinterpret_cast<HWND>(LParam), LOWORD(WParam), HIWORD(WParam)});
    if (ParentHook()) {
      LRESULT R = 0;
      THook H = ParentHook();
      if (H(Msg, WParam, LParam, R)) return R;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
  }
};
