#include "Fixture.h"

#include <algorithm>

std::vector<TLogged>& WinTest::Log() {
  static std::vector<TLogged> L;
  return L;
}

std::map<HWND, THandler>& WinTest::Handlers() {
  static std::map<HWND, THandler> H;
  return H;
}

LRESULT WinTest::CALLBACK_Record(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  Log().push_back({Wnd, Msg, WParam, LParam});
  auto It = Handlers().find(Wnd);
  if (It != Handlers().end()) {
    LRESULT R = 0;
    THandler H = It->second;  // the handler may replace itself
    if (H(Wnd, Msg, WParam, LParam, R)) return R;
  }
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}

void WinTest::SetUp() {
  THeadless::Reset();
  Log().clear();
  Handlers().clear();
  static bool Registered = [] {
    WNDCLASS C;
    C.lpfnWndProc = &WinTest::CALLBACK_Record;
    C.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    C.hCursor = LoadCursor(nullptr, IDC_ARROW);
    C.lpszClassName = ClassName;
    RegisterClass(&C);
    C.style = CS_DBLCLKS;
    C.lpszClassName = DblClass;
    RegisterClass(&C);
    return true;
  }();
  (void)Registered;
}

void WinTest::TearDown() {
  THeadless::Reset();
  Handlers().clear();
}

HWND WinTest::MakeTop(const char* Text, DWORD Style, TRect R, DWORD ExStyle, HWND Owner, const char* Class) {
  HWND W = CreateWindowEx(ExStyle, Class, Text, Style, R.Left, R.Top, R.Width(), R.Height(), Owner, nullptr,
                          nullptr, nullptr);
  EXPECT_NE(W, nullptr);
  Name(W, Text);
  return W;
}

HWND WinTest::MakeChild(HWND Parent, TRect R, DWORD Style, int Id, const char* Class) {
  HWND W = CreateWindowEx(0, Class, "", WS_CHILD | Style, R.Left, R.Top, R.Width(), R.Height(), Parent,
                          reinterpret_cast<HMENU>(INT_PTR(Id)), nullptr, nullptr);
  EXPECT_NE(W, nullptr);
  return W;
}

std::string WinTest::MessageName(UINT Msg) {
  static const std::map<UINT, const char*> Names = {
      {WM_CREATE, "CREATE"},
      {WM_DESTROY, "DESTROY"},
      {WM_MOVE, "MOVE"},
      {WM_SIZE, "SIZE"},
      {WM_ACTIVATE, "ACTIVATE"},
      {WM_SETFOCUS, "SETFOCUS"},
      {WM_KILLFOCUS, "KILLFOCUS"},
      {WM_PAINT, "PAINT"},
      {WM_CLOSE, "CLOSE"},
      {WM_ERASEBKGND, "ERASEBKGND"},
      {WM_SHOWWINDOW, "SHOWWINDOW"},
      {WM_ACTIVATEAPP, "ACTIVATEAPP"},
      {WM_SETCURSOR, "SETCURSOR"},
      {WM_MOUSEACTIVATE, "MOUSEACTIVATE"},
      {WM_GETMINMAXINFO, "GETMINMAXINFO"},
      {WM_WINDOWPOSCHANGING, "POSCHANGING"},
      {WM_WINDOWPOSCHANGED, "POSCHANGED"},
      {WM_NCCREATE, "NCCREATE"},
      {WM_NCDESTROY, "NCDESTROY"},
      {WM_NCCALCSIZE, "NCCALCSIZE"},
      {WM_NCHITTEST, "NCHITTEST"},
      {WM_NCPAINT, "NCPAINT"},
      {WM_NCACTIVATE, "NCACTIVATE"},
      {WM_KEYDOWN, "KEYDOWN"},
      {WM_KEYUP, "KEYUP"},
      {WM_CHAR, "CHAR"},
      {WM_SYSKEYDOWN, "SYSKEYDOWN"},
      {WM_SYSKEYUP, "SYSKEYUP"},
      {WM_SYSCHAR, "SYSCHAR"},
      {WM_TIMER, "TIMER"},
      {WM_HSCROLL, "HSCROLL"},
      {WM_VSCROLL, "VSCROLL"},
      {WM_MOUSEMOVE, "MOUSEMOVE"},
      {WM_LBUTTONDOWN, "LBUTTONDOWN"},
      {WM_LBUTTONUP, "LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"},
      {WM_RBUTTONDOWN, "RBUTTONDOWN"},
      {WM_RBUTTONUP, "RBUTTONUP"},
      {WM_MOUSEWHEEL, "MOUSEWHEEL"},
      {WM_NCMOUSEMOVE, "NCMOUSEMOVE"},
      {WM_NCLBUTTONDOWN, "NCLBUTTONDOWN"},
      {WM_NCLBUTTONUP, "NCLBUTTONUP"},
      {WM_NCLBUTTONDBLCLK, "NCLBUTTONDBLCLK"},
      {WM_PARENTNOTIFY, "PARENTNOTIFY"},
      {WM_CAPTURECHANGED, "CAPTURECHANGED"},
      {WM_MOUSELEAVE, "MOUSELEAVE"},
      {WM_SYSCOMMAND, "SYSCOMMAND"},
      {WM_ENTERSIZEMOVE, "ENTERSIZEMOVE"},
      {WM_EXITSIZEMOVE, "EXITSIZEMOVE"},
      {WM_SIZING, "SIZING"},
      {WM_MOVING, "MOVING"},
      {WM_CANCELMODE, "CANCELMODE"},
      {WM_ENABLE, "ENABLE"},
      {WM_SETTINGCHANGE, "SETTINGCHANGE"},
      {WM_SYSCOLORCHANGE, "SYSCOLORCHANGE"},
      {WM_DISPLAYCHANGE, "DISPLAYCHANGE"},
      {WM_USER, "USER"},
      {WM_USER + 1, "USER+1"},
      {WM_USER + 2, "USER+2"},
  };
  auto It = Names.find(Msg);
  return It != Names.end() ? It->second : std::string("#").append(std::to_string(Msg));
}

std::vector<std::string> WinTest::Seen(const std::vector<UINT>& Kinds) const {
  std::vector<std::string> Out;
  for (auto& E : Log()) {
    if (std::find(Kinds.begin(), Kinds.end(), E.Msg) == Kinds.end()) continue;
    auto It = FNames.find(E.Wnd);
    Out.push_back(MessageName(E.Msg) + ":" + (It != FNames.end() ? It->second : "?"));
  }
  return Out;
}

std::vector<UINT> WinTest::Codes(HWND Wnd, const std::vector<UINT>& Kinds) const {
  std::vector<UINT> Out;
  for (auto& E : Log())
    if (E.Wnd == Wnd && std::find(Kinds.begin(), Kinds.end(), E.Msg) != Kinds.end()) Out.push_back(LOWORD(E.WParam));
  return Out;
}
