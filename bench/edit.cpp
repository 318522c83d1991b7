// The edit control holding a 1,000,000-character memo of 20,000 lines with multi-byte characters:
// selecting near its end through EM_SETSEL and EM_GETSEL, typing one character half-way down (input,
// layout, notifications and the repaint), and what the line table and its position index take per line.
// Run with FONTCONFIG_FILE=tests/fonts.conf for the test fonts.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/vcl/native/EditCtl.h"
#include "platform/win/Windows.h"

namespace {

constexpr int Lines = 20000;
constexpr int CharsPerLine = 50;  // 48 and CR LF

// Each line: 48 characters, four of them multi-byte, then CR LF.
std::string MemoText() {
  std::string S;
  for (int I = 0; I < Lines; ++I) {
    char Head[32];
    std::snprintf(Head, sizeof(Head), "Line %05d \xC3\xA9\xE2\x82\xAC\xC3\xBC\xF0\x9D\x84\x9E ", I);  // 15 chars
    std::string Line = Head;
    Line += "the quick brown fox jumps over th";  // 33 chars
    S += Line;
    S += "\r\n";
  }
  return S;
}

LRESULT ParentProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}

HWND Memo() {
  static HWND Wnd = [] {
    THeadless::Reset();
    THeadless::SetScreenSize(1024, 768);
    RegisterEditClass();
    WNDCLASS C;
    C.lpfnWndProc = ParentProc;
    C.lpszClassName = "EditBenchParent";
    RegisterClass(&C);
    HWND Top = CreateWindowEx(0, "EditBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 620, 420, nullptr, nullptr, nullptr, nullptr);
    HWND W = CreateWindowEx(0, EditClassName, "",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 0, 0,
                            600, 400, Top, nullptr, nullptr, nullptr);
    SendMessage(W, EM_LIMITTEXT, 0, 0);
    const std::string Text = MemoText();
    SendMessage(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str()));
    SetFocus(W);
    THeadless::ProcessMessages();
    return W;
  }();
  return Wnd;
}

void BM_SelectNearTheEnd(benchmark::State& State) {
  HWND W = Memo();
  const WPARAM Start = WPARAM((Lines - 10) * CharsPerLine + 20);
  DWORD From = 0, To = 0;
  for (auto _ : State) {
    SendMessage(W, EM_SETSEL, Start, LPARAM(Start + 7));
    SendMessage(W, EM_GETSEL, reinterpret_cast<WPARAM>(&From), reinterpret_cast<LPARAM>(&To));
    benchmark::DoNotOptimize(To);
  }
  if (From != Start || To != Start + 7) State.SkipWithError("selection did not round-trip");
  State.counters["bytes"] = double(GetWindowTextLength(W));
}
BENCHMARK(BM_SelectNearTheEnd);

void BM_TypeOneCharacterHalfWay(benchmark::State& State) {
  HWND W = Memo();
  const WPARAM At = WPARAM((Lines / 2) * CharsPerLine + 20);
  SendMessage(W, EM_SETSEL, At, LPARAM(At));
  SendMessage(W, EM_SCROLLCARET, 0, 0);
  THeadless::ProcessMessages();
  bool Grow = true;
  for (auto _ : State) {
    // Typing and taking it back keeps the memo at its size.
    if (Grow)
      THeadless::TypeText("x");
    else
      THeadless::KeyPress(VK_BACK);
    THeadless::ProcessMessages();
    Grow = !Grow;
  }
  State.counters["lines"] = double(SendMessage(W, EM_GETLINECOUNT, 0, 0));
}
BENCHMARK(BM_TypeOneCharacterHalfWay);

void BM_LineMemory(benchmark::State& State) {
  HWND W = Memo();
  TEditLineMemory M;
  for (auto _ : State) benchmark::DoNotOptimize(M = EditLineMemory(W));
  const double Count = double(SendMessage(W, EM_GETLINECOUNT, 0, 0));
  State.counters["index_bytes_per_line"] = double(M.PositionIndex) / Count;
  State.counters["table_bytes_per_line"] = double(M.LineTable) / Count;
}
BENCHMARK(BM_LineMemory);

}  // namespace
