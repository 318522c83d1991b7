#pragma once
// A fresh headless server per test, a window class whose procedure records every message, and
// per-window handlers that tests install to answer messages their own way.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win/Windows.h"

struct TLogged {
  HWND Wnd;
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
};

// Answers a message instead of DefWindowProc when it returns true.
using THandler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;

class WinTest : public ::testing::Test {
 protected:
  static constexpr const char* ClassName = "ZvTestWindow";
  static constexpr const char* DblClass = "ZvTestDblClk";

  void SetUp() override;
  void TearDown() override;

  static std::vector<TLogged>& Log();
  static std::map<HWND, THandler>& Handlers();
  static LRESULT CALLBACK_Record(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

  HWND MakeTop(const char* Text, DWORD Style, TRect R, DWORD ExStyle = 0, HWND Owner = nullptr,
               const char* Class = ClassName);
  HWND MakeChild(HWND Parent, TRect R, DWORD Style = WS_VISIBLE, int Id = 0, const char* Class = ClassName);

  // The logged messages of the listed kinds, as "name:window" with windows named by the test.
  std::vector<std::string> Seen(const std::vector<UINT>& Kinds) const;
  std::vector<UINT> Codes(HWND Wnd, const std::vector<UINT>& Kinds) const;
  void Name(HWND Wnd, std::string N) { FNames[Wnd] = std::move(N); }
  void ClearLog() { Log().clear(); }
  static std::string MessageName(UINT Msg);

 private:
  std::map<HWND, std::string> FNames;
};
