// The program under seeded random input, as a restless user drives it: clicks, double, right and middle
// clicks, drags (window captions and frames among them), keys with Alt, Ctrl and Shift, typed words, the
// wheel, switches to another program and back, answers to message boxes, the virtual clock moving between
// them. Every few hundred events and at the end the composed screen must equal a full repaint of every
// window, and Data.db must read whole through another table.
//
// ZV_RANDOM_SEEDS     seeds to run: a count N (seeds 1..N), a range A-B or a list A,B,C; default 1-3
// ZV_RANDOM_EVENTS    events per seed; default 4000
// ZV_RANDOM_REPLAY    an event list to replay instead (the file a run writes, one event a line)
// ZV_RANDOM_SHRINK=1  a failing run is cut down to a shorter list that still fails the same way
// ZV_RANDOM_WATCHDOG  seconds of real time without an event before the process is ended; default 300
// ZV_RANDOM_SHOTS=1   the screen saved before each event, beside the event list (to follow a replay)
// ZV_RANDOM_KEEP_GOING=1  a failed check is reported and the run goes on
// ZV_RANDOM_CHECK_EVERY   events between two checks; default 400 (fewer finds faults the next events hide)
//
// Each run writes its events as they happen to $HOME/random-input/seed-N.events, so a run that crashes
// leaves its list behind too.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "tests/app/ProgramFixture.h"

namespace {

// ---- Events and their text --------------------------------------------------------------------------

enum class TKind { Click, DoubleClick, RightClick, MiddleClick, Drag, Key, Text, Wheel, Away, Back, Wait };

const std::map<TKind, std::string> KindNames = {
    {TKind::Click, "click"}, {TKind::DoubleClick, "dclick"}, {TKind::RightClick, "rclick"},
    {TKind::MiddleClick, "mclick"}, {TKind::Drag, "drag"}, {TKind::Key, "key"}, {TKind::Text, "text"},
    {TKind::Wheel, "wheel"}, {TKind::Away, "away"}, {TKind::Back, "back"}, {TKind::Wait, "wait"}};

struct TEvent {
  DWORD Gap = 0;  // virtual milliseconds between the previous event's end and this one
  TKind Kind = TKind::Wait;
  int X = 0, Y = 0, X2 = 0, Y2 = 0;
  UINT Vk = 0;
  UINT Mods = 0;  // THeadless modifier flags
  int Delta = 0;
  std::string Text;
  std::vector<int> Answers;  // buttons chosen in the message boxes that came up after this event
};
using TEvents = std::vector<TEvent>;

std::string Format(const TEvent& E) {
  std::ostringstream S;
  S << E.Gap << ' ' << KindNames.at(E.Kind);
  switch (E.Kind) {
    case TKind::Click:
    case TKind::DoubleClick:
    case TKind::RightClick:
    case TKind::MiddleClick:
      S << ' ' << E.X << ' ' << E.Y << ' ' << E.Mods;
      break;
    case TKind::Drag:
      S << ' ' << E.X << ' ' << E.Y << ' ' << E.X2 << ' ' << E.Y2 << ' ' << E.Mods;
      break;
    case TKind::Key:
      S << ' ' << E.Vk << ' ' << E.Mods;
      break;
    case TKind::Text:
      S << ' ' << E.Text;
      break;
    case TKind::Wheel:
      S << ' ' << E.X << ' ' << E.Y << ' ' << E.Delta;
      break;
    case TKind::Back:
      S << ' ' << E.X << ' ' << E.Y;
      break;
    case TKind::Away:
    case TKind::Wait:
      break;
  }
  for (int A : E.Answers) S << "\nanswer " << A;
  return S.str();
}

// One event a line; "answer N" lines belong to the event before them; '#' starts a comment line.
TEvents Parse(std::istream& In) {
  TEvents Result;
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream S(Line);
    std::string First;
    if (!(S >> First) || First[0] == '#') continue;
    if (First == "answer") {
      int A = 0;
      S >> A;
      if (!Result.empty()) Result.back().Answers.push_back(A);
      continue;
    }
    TEvent E;
    E.Gap = DWORD(std::stoul(First));
    std::string Name;
    S >> Name;
    bool Known = false;
    for (auto& [K, N] : KindNames)
      if (N == Name) E.Kind = K, Known = true;
    if (!Known) throw std::runtime_error("unknown event: " + Line);
    switch (E.Kind) {
      case TKind::Click:
      case TKind::DoubleClick:
      case TKind::RightClick:
      case TKind::MiddleClick:
        S >> E.X >> E.Y >> E.Mods;
        break;
      case TKind::Drag:
        S >> E.X >> E.Y >> E.X2 >> E.Y2 >> E.Mods;
        break;
      case TKind::Key:
        S >> E.Vk >> E.Mods;
        break;
      case TKind::Text:
        S >> E.Text;
        break;
      case TKind::Wheel:
        S >> E.X >> E.Y >> E.Delta;
        break;
      case TKind::Back:
        S >> E.X >> E.Y;
        break;
      case TKind::Away:
      case TKind::Wait:
        break;
    }
    Result.push_back(std::move(E));
  }
  return Result;
}

// ---- Drawing events from a seed -----------------------------------------------------------------------

// The same numbers on every platform: mt19937's output is specified, and we map it ourselves.
class TDraw {
 public:
  explicit TDraw(unsigned Seed) : FGen(Seed) {}
  int Below(int N) { return N <= 1 ? 0 : int(FGen() % unsigned(N)); }
  int Between(int Lo, int Hi) { return Lo + Below(Hi - Lo + 1); }
  bool Chance(int Percent) { return Below(100) < Percent; }
  template <class T>
  const T& Pick(const std::vector<T>& V) { return V[std::size_t(Below(int(V.size())))]; }

 private:
  std::mt19937 FGen;
};

std::vector<HWND> VisibleTopLevels() {
  std::vector<HWND> List;
  EnumWindows(
      [](HWND W, LPARAM P) {
        if (IsWindowVisible(W)) reinterpret_cast<std::vector<HWND>*>(P)->push_back(W);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&List));
  return List;
}

std::vector<HWND> VisibleChildren(HWND Top) {
  std::vector<HWND> List;
  EnumChildWindows(
      Top,
      [](HWND W, LPARAM P) {
        if (IsWindowVisible(W) && IsWindowEnabled(W)) reinterpret_cast<std::vector<HWND>*>(P)->push_back(W);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&List));
  return List;
}

TRect RectOf(HWND W) {
  TRect R{};
  GetWindowRect(W, &R);
  return R;
}

TPoint InRect(TDraw& D, const TRect& R) {
  return {D.Between(R.Left, std::max(R.Left, R.Right - 1)), D.Between(R.Top, std::max(R.Top, R.Bottom - 1))};
}

TPoint OnScreen(TPoint P) {
  return {std::clamp(P.X, 0, GetSystemMetrics(SM_CXSCREEN) - 1), std::clamp(P.Y, 0, GetSystemMetrics(SM_CYSCREEN) - 1)};
}

// A top-level window, the enabled ones and the one on top more likely.
HWND PickWindow(TDraw& D) {
  const std::vector<HWND> Tops = VisibleTopLevels();
  if (Tops.empty()) return nullptr;
  std::vector<HWND> Weighted;
  for (std::size_t I = 0; I < Tops.size(); ++I) {
    const int Weight = (IsWindowEnabled(Tops[I]) ? 3 : 1) + (I == 0 ? 3 : 0);
    for (int K = 0; K < Weight; ++K) Weighted.push_back(Tops[I]);
  }
  return D.Pick(Weighted);
}

// A point on one of the program's windows: often inside one of its controls (small ones get their share),
// often along its top where captions, menus and toolbars lie; now and then anywhere on the screen.
TPoint PickPoint(TDraw& D) {
  const HWND Top = PickWindow(D);
  if (!Top || D.Chance(3)) return InRect(D, {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  TRect R = RectOf(Top);
  const int Way = D.Below(100);
  if (Way < 40) {
    const std::vector<HWND> Kids = VisibleChildren(Top);
    if (!Kids.empty()) R = RectOf(D.Pick(Kids));
  } else if (Way < 55) {
    R.Bottom = std::min(R.Bottom, R.Top + 60);
  }
  return OnScreen(InRect(D, R));
}

const std::vector<UINT> Keys = {VK_RETURN, VK_ESCAPE, VK_TAB,    VK_SPACE, VK_LEFT, VK_RIGHT, VK_UP,  VK_DOWN,
                                VK_HOME,   VK_END,    VK_PRIOR,  VK_NEXT,  VK_DELETE, VK_INSERT, VK_BACK, VK_F2,
                                VK_F4,     VK_F10,    VK_APPS,   VK_MENU,  VK_ADD,  VK_SUBTRACT, VK_MULTIPLY,
                                'A',       'C',       'D',       'E',      'F',     'N',      'O',    'R',
                                'V',       'X',       'Z',       '1',      '2'};

UINT PickMods(TDraw& D) {
  const int M = D.Below(100);
  if (M < 60) return 0;
  if (M < 75) return THeadless::Ctrl;
  if (M < 88) return THeadless::Alt;
  if (M < 96) return THeadless::Shift;
  return THeadless::Ctrl | THeadless::Shift;
}

// A drag that moves or sizes a top-level window by its caption or its frame.
bool WindowDrag(TDraw& D, TEvent& E) {
  const HWND Top = PickWindow(D);
  if (!Top) return false;
  const TRect R = RectOf(Top);
  if (R.Width() < 20 || R.Height() < 20) return false;
  TPoint From;
  if (D.Chance(50)) {
    From = {D.Between(R.Left + R.Width() / 4, R.Left + R.Width() / 2),
            R.Top + GetSystemMetrics(SM_CYFRAME) + D.Between(1, GetSystemMetrics(SM_CYCAPTION) - 2)};
  } else {
    switch (D.Below(3)) {
      case 0: From = {R.Right - 2, D.Between(R.Top + 10, R.Bottom - 10)}; break;
      case 1: From = {D.Between(R.Left + 10, R.Right - 10), R.Bottom - 2}; break;
      default: From = {R.Right - 2, R.Bottom - 2}; break;
    }
  }
  const TPoint To = OnScreen({From.X + D.Between(-200, 200), From.Y + D.Between(-150, 150)});
  E.X = From.X, E.Y = From.Y, E.X2 = To.X, E.Y2 = To.Y;
  return true;
}

TEvent DrawEvent(TDraw& D) {
  TEvent E;
  const int G = D.Below(100);
  E.Gap = DWORD(G < 30 ? D.Between(0, 60) : G < 90 ? D.Between(60, 700) : D.Between(700, 2500));
  const int K = D.Below(1000);
  auto At = [&](TPoint P) { E.X = P.X, E.Y = P.Y; };
  if (K < 280) {
    E.Kind = TKind::Click;
    At(PickPoint(D));
    if (D.Chance(15)) E.Mods = D.Chance(50) ? THeadless::Ctrl : THeadless::Shift;
  } else if (K < 360) {
    E.Kind = TKind::DoubleClick;
    At(PickPoint(D));
  } else if (K < 440) {
    E.Kind = TKind::RightClick;
    At(PickPoint(D));
  } else if (K < 450) {
    E.Kind = TKind::MiddleClick;
    At(PickPoint(D));
  } else if (K < 560) {
    E.Kind = TKind::Drag;
    if (!D.Chance(35) || !WindowDrag(D, E)) {
      At(PickPoint(D));
      const TPoint To = D.Chance(50) ? OnScreen({E.X + D.Between(-60, 60), E.Y + D.Between(-60, 60)}) : PickPoint(D);
      E.X2 = To.X, E.Y2 = To.Y;
      if (D.Chance(15)) E.Mods = D.Chance(50) ? THeadless::Ctrl : THeadless::Shift;
    }
  } else if (K < 820) {
    E.Kind = TKind::Key;
    E.Vk = D.Pick(Keys);
    E.Mods = PickMods(D);
  } else if (K < 860) {
    E.Kind = TKind::Text;
    const int N = D.Between(1, 8);
    for (int I = 0; I < N; ++I) E.Text += char(D.Chance(80) ? 'a' + D.Below(26) : '0' + D.Below(10));
  } else if (K < 920) {
    E.Kind = TKind::Wheel;
    At(PickPoint(D));
    E.Delta = 120 * (D.Chance(50) ? 1 : -1) * D.Between(1, 3);
  } else if (K < 940) {
    E.Kind = TKind::Away;
  } else if (K < 960) {
    E.Kind = TKind::Back;
    At(PickPoint(D));
  } else {
    E.Kind = TKind::Wait;
    E.Gap = DWORD(D.Between(500, 4000));
  }
  return E;
}

// What ends a modal loop that outlived the events: Escape, now and then Alt+F4, and the way back to the
// topmost enabled window when the keys would go nowhere (the user switched to another program).
TEvent ClosingEvent(int N) {
  TEvent E;
  E.Gap = 50;
  for (HWND W : VisibleTopLevels())
    if (N % 4 == 1 && IsWindowEnabled(W)) {
      const TRect R = RectOf(W);
      E.Kind = TKind::Back;
      E.X = (R.Left + R.Right) / 2, E.Y = (R.Top + R.Bottom) / 2;
      return E;
    }
  E.Kind = TKind::Key;
  E.Vk = N % 4 == 3 ? VK_F4 : VK_ESCAPE;
  E.Mods = N % 4 == 3 ? UINT(THeadless::Alt) : 0u;
  return E;
}

// "N" is seeds 1 to N, "A-B" a range, "A,B,C" a list (of ranges too).
std::vector<int> SeedList(const std::string& Text) {
  std::vector<int> Seeds;
  std::istringstream S(Text);
  std::string Part;
  while (std::getline(S, Part, ',')) {
    const auto Dash = Part.find('-');
    int First = 1, Last = std::atoi(Part.c_str());
    if (Dash != std::string::npos) First = std::atoi(Part.substr(0, Dash).c_str()), Last = std::atoi(Part.substr(Dash + 1).c_str());
    else if (Text.find(',') != std::string::npos) First = Last;
    for (int Seed = First; Seed <= Last; ++Seed) Seeds.push_back(Seed);
  }
  return Seeds;
}

// What the test runs by default, in a few seconds a seed.
constexpr const char* DefaultSeeds = "1-3";

// ---- Playing events ---------------------------------------------------------------------------------

void Play(const TEvent& E) {
  switch (E.Kind) {
    case TKind::Click:
      THeadless::Click(E.X, E.Y, VK_LBUTTON, E.Mods);
      break;
    case TKind::DoubleClick:
      THeadless::DoubleClick(E.X, E.Y);
      break;
    case TKind::RightClick:
      THeadless::Click(E.X, E.Y, VK_RBUTTON, E.Mods);
      break;
    case TKind::MiddleClick:
      THeadless::Click(E.X, E.Y, VK_MBUTTON, E.Mods);
      break;
    case TKind::Drag: {
      const UINT Mod = E.Mods & THeadless::Ctrl ? VK_CONTROL : E.Mods & THeadless::Shift ? VK_SHIFT : 0;
      THeadless::MouseMove(E.X, E.Y);
      if (Mod) THeadless::KeyDown(Mod);
      THeadless::MouseDown();
      constexpr int Steps = 5;
      for (int S = 1; S <= Steps; ++S) {
        THeadless::Delay(25);
        THeadless::MouseMove(E.X + (E.X2 - E.X) * S / Steps, E.Y + (E.Y2 - E.Y) * S / Steps);
      }
      THeadless::Delay(25);
      THeadless::MouseUp();
      if (Mod) THeadless::KeyUp(Mod);
      break;
    }
    case TKind::Key:
      THeadless::KeyPress(E.Vk, E.Mods);
      break;
    case TKind::Text:
      THeadless::TypeText(E.Text);
      break;
    case TKind::Wheel:
      THeadless::MouseMove(E.X, E.Y);
      THeadless::Wheel(E.Delta);
      break;
    case TKind::Away:
      THeadless::ActivateOtherApplication();
      break;
    case TKind::Back:
      if (HWND W = WindowFromPoint({E.X, E.Y})) THeadless::ActivateWindow(GetAncestor(W, GA_ROOT));
      break;
    case TKind::Wait:
      break;
  }
}

// Ends the process when no event happened for a while in real time: a loop spinning without messages
// would hang the test otherwise. The event list written so far shows where.
class TWatchdog {
 public:
  explicit TWatchdog(int Seconds) : FThread([this, Seconds] { Watch(Seconds); }) {}
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> G(FLock);
      FStop = true;
    }
    FCond.notify_all();
    FThread.join();
  }
  void Progress() { ++FProgress; }
  void SetWhere(std::string Where) {
    std::lock_guard<std::mutex> G(FLock);
    FWhere = std::move(Where);
  }

 private:
  void Watch(int Seconds) {
    std::unique_lock<std::mutex> G(FLock);
    long Seen = -1;
    while (!FStop) {
      if (FCond.wait_for(G, std::chrono::seconds(Seconds), [&] { return FStop; })) return;
      if (FProgress == Seen) {
        std::fprintf(stderr, "Random input: no event for %d s; the events so far are in %s\n", Seconds,
                     FWhere.c_str());
        std::abort();
      }
      Seen = FProgress;
    }
  }
  std::mutex FLock;
  std::condition_variable FCond;
  bool FStop = false;
  std::atomic<long> FProgress{0};
  std::string FWhere;
  std::thread FThread;
};

int EnvInt(const char* Name, int Default) {
  const char* V = std::getenv(Name);
  return V && *V ? std::atoi(V) : Default;
}

std::string LogFolder() {
  const char* Home = std::getenv("HOME");
  std::string Folder = std::string(Home && *Home ? Home : ".") + "/random-input/";
  std::filesystem::create_directories(Folder);
  return Folder;
}

struct TResult {
  std::string Failure;  // empty when the run passed
  std::string Kind;     // what failed: screen, table, hang, error
  TEvents Played;
};

class RandomInputTest : public TProgramTest {
 protected:
  // ---- Checks ----

  // The screen as composed since the last check against every window painted again from scratch.
  static std::string ScreenDiffers(const std::string& ShotName) {
    const HWND CaretWnd = GetCaretWindow();
    if (CaretWnd) HideCaret(CaretWnd);
    auto Shown = THeadless::Screenshot();
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    auto Repainted = THeadless::Screenshot();
    if (CaretWnd) ShowCaret(CaretWnd);
    long Count = 0;
    TRect Box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    std::map<std::string, long> ByWindow;
    for (int Y = 0; Y < Shown->Height(); ++Y)
      for (int X = 0; X < Shown->Width(); ++X) {
        if (Shown->Pixel(X, Y) == Repainted->Pixel(X, Y)) continue;
        ++Count;
        Box = {std::min(Box.Left, X), std::min(Box.Top, Y), std::max(Box.Right, X + 1), std::max(Box.Bottom, Y + 1)};
        if (Count % 7 != 1) continue;
        std::string Name = "desktop";
        if (HWND W = WindowFromPoint({X, Y})) {
          char Class[64] = {};
          GetClassName(W, Class, sizeof Class);
          char Caption[64] = {};
          GetWindowText(GetAncestor(W, GA_ROOT), Caption, sizeof Caption);
          Name = std::string(Class) + " in \"" + Caption + "\"";
        }
        ++ByWindow[Name];
      }
    if (!Count) return {};
    std::ostringstream S;
    S << Count << " pixels differ from a full repaint in (" << Box.Left << ", " << Box.Top << ")-(" << Box.Right
      << ", " << Box.Bottom << "), sampled under:";
    for (auto& [Name, N] : ByWindow) S << "\n  " << Name << ": " << N;
    Shown->SavePng(ShotName + "-shown.png");
    Repainted->SavePng(ShotName + "-repainted.png");
    S << "\n  pictures: " << ShotName << "-shown.png, -repainted.png";
    return S.str();
  }

  // Data.db through another table: every record reads, in key order with no key twice. Parent links
  // are the user's to break (the grid edits keys and parents freely), so they are not judged here.
  static std::string ReadTable(std::vector<std::string>* Rows) {
    try {
      TOwned<TTable> T(New<TTable>(nullptr));
      T->SetDatabaseName(ExeFolder());
      T->SetTableName("Data.db");
      T->Open();
      std::optional<int> Last;  // a blank key sorts first
      bool Any = false;
      for (T->First(); !T->Eof(); T->Next()) {
        std::string Row;
        for (int I = 0; I < T->FieldCount(); ++I) Row += T->Fields()->Fields(I)->AsString() + "|";
        TField* KeyField = T->FieldByName("Pr_id");
        const std::optional<int> Key = KeyField->IsNull() ? std::nullopt : std::optional<int>(KeyField->AsInteger());
        auto Text = [](std::optional<int> K) { return K ? std::to_string(*K) : std::string("blank"); };
        if (Any && (!Key || (Last && *Key <= *Last)))
          return "key " + Text(Key) + " follows key " + Text(Last) + " in Data.db";
        Any = true;
        Last = Key;
        Rows->push_back(std::move(Row));
      }
    } catch (const std::exception& E) {
      return std::string("Data.db does not read whole: ") + E.what();
    }
    return {};
  }

  // The program ended: what its tables held is what the file holds when opened anew.
  static std::string EndProgram() {
    std::vector<std::string> Held, Stored;
    std::string F = ReadTable(&Held);
    FreshApplication();
    if (F.empty()) F = ReadTable(&Stored);
    if (F.empty() && Held != Stored) {
      F = "Data.db holds " + std::to_string(Stored.size()) + " records after the program ended, its tables held " +
          std::to_string(Held.size());
      const auto Diff = std::mismatch(Held.begin(), Held.end(), Stored.begin(), Stored.end());
      if (Diff.first != Held.end()) F += "; held " + *Diff.first;
      if (Diff.second != Stored.end()) F += ", stored " + *Diff.second;
    }
    return F;
  }

  // ---- A run ----

  struct TRun {
    std::optional<TDraw> Draw;  // drawing new events, or
    const TEvents* Replay = nullptr;  // playing these
    std::size_t Budget = 0;
    std::size_t Next = 0;  // events taken so far
    std::optional<TEvent> Staged;  // taken, waiting for its gap to pass
    std::vector<int> Answers;  // replay: answers of the event played last
    TEvents Played;
    std::ofstream Log;
    UINT_PTR Timer = 0;
    bool Paused = false;
    std::int64_t ChunkEnd = 0;  // virtual time the outer loop's current step ends
    int Closing = 0;  // events sent to end a modal loop that outlived the budget
    bool Shots = false;
    std::string Folder;  // where pictures go
  };
  static inline TRun* Current = nullptr;
  static inline TWatchdog* Watchdog = nullptr;  // replays and shrinking report progress too
  static inline bool Shrinking = false;

  static void Arm(DWORD Ms) {
    if (Current->Timer) KillTimer(nullptr, Current->Timer);
    Current->Timer = SetTimer(nullptr, 0, std::max<DWORD>(Ms, 1), Tick);
  }

  static void Record(const TEvent& E) {
    Current->Played.push_back(E);
    Current->Log << Format(E) << std::endl;
    if (Watchdog) Watchdog->Progress();
  }

  // Draws or reads the next event; past the budget, inside a modal loop, an event to end that loop.
  static std::optional<TEvent> Take() {
    TRun& R = *Current;
    if (R.Next < R.Budget) {
      ++R.Next;
      return R.Draw ? DrawEvent(*R.Draw) : (*R.Replay)[R.Next - 1];
    }
    if (std::int64_t(THeadless::Now()) <= R.ChunkEnd) return std::nullopt;
    // Past that, nothing more comes: the loop waits with only timers firing, and the server's idle limit
    // ends the run naming what the loop waits for.
    if (++R.Closing > 200) return std::nullopt;
    return ClosingEvent(R.Closing);
  }

  // The driver: runs in whatever loop dispatches timers, so that modal loops get their input too.
  static void Tick(HWND, UINT, UINT_PTR, DWORD) {
    TRun& R = *Current;
    if (R.Paused || THeadless::InputPending()) return Arm(10);
    if (!R.Staged) {
      R.Staged = Take();
      if (!R.Staged) return Arm(10);
      if (R.Staged->Gap) return Arm(R.Staged->Gap);
    }
    TEvent E = std::move(*R.Staged);
    R.Staged.reset();
    R.Answers = E.Answers;
    E.Answers.clear();
    if (R.Shots) THeadless::SaveScreenshot(R.Folder + std::to_string(R.Played.size() + 1) + ".png");
    Record(E);
    Play(E);
    Arm(10);
  }

  static TModalResult Answer(const TMessageDialogInfo& Info) {
    TRun& R = *Current;
    int Choice = 0;
    if (R.Draw) {
      Choice = R.Draw->Below(int(Info.Results.size()));
    } else if (!R.Answers.empty()) {
      Choice = R.Answers.front();
      R.Answers.erase(R.Answers.begin());
    }
    Choice = std::clamp(Choice, 0, std::max(0, int(Info.Results.size()) - 1));
    std::string Text = Info.Caption + ": " + Info.Text;
    for (char& C : Text)
      if (C == '\n' || C == '\r') C = ' ';
    R.Log << "answer " << Choice << "\n# " << Text << std::endl;
    if (!R.Played.empty()) R.Played.back().Answers.push_back(Choice);
    return Info.Results.empty() ? mrOk : Info.Results[std::size_t(Choice)];
  }

  // The outer loop's step: events drawn past the budget during it are none, not ones to end a modal loop.
  static void Step(DWORD Ms) {
    Current->ChunkEnd = std::int64_t(THeadless::Now()) + Ms;
    THeadless::RunFor(Ms);
  }

  // Failed checks are reported and the run goes on (the check's repaint set the screen right), so that
  // one seed shows every fault it meets rather than the first.
  static bool KeepGoing() { return EnvInt("ZV_RANDOM_KEEP_GOING", 0) != 0; }

  static bool QuitPending() {
    MSG M;
    return PeekMessage(&M, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
  }

  // Lets pending painting, timers and animations finish with no new input.
  static void Quiet() {
    Current->Paused = true;
    Pump();
    THeadless::RunFor(GetDoubleClickTime() + 1);
    Pump();
    Current->Paused = false;
  }

  static std::string Check(const std::string& ShotName, std::string* Kind) {
    Quiet();
    std::string F = ScreenDiffers(ShotName);
    *Kind = "screen";
    if (F.empty()) {
      std::vector<std::string> Rows;
      F = ReadTable(&Rows);
      *Kind = "table";
    }
    return F;
  }

  // The program started as its tests start it, then driven until the budget is spent; the program
  // ended by the user is checked and started again over the same data.
  static TResult Run(TRun& R, const std::string& Name) {
    TResult Result;
    Current = &R;
    R.Log.open(LogFolder() + Name + ".events");
    R.Shots = EnvInt("ZV_RANDOM_SHOTS", 0) != 0;
    R.Folder = LogFolder() + Name + "-";
    if (Watchdog) Watchdog->SetWhere(LogFolder() + Name + ".events");
    THeadless::SetIdleLimit(120000);
    auto Previous = SetMessageDialogResponder(Answer);
    const std::size_t CheckEvery =
        Shrinking ? SIZE_MAX : std::size_t(std::max(1, EnvInt("ZV_RANDOM_CHECK_EVERY", 400)));
    std::size_t Checked = 0;
    int Checks = 0;
    std::vector<std::string> Earlier;  // failed checks passed over to look further
    try {
      StartProgram();
      Arm(10);
      while (Result.Failure.empty()) {
        const bool Done = R.Next >= R.Budget && !R.Staged;
        if (Done || R.Played.size() >= Checked + CheckEvery || QuitPending()) {
          while (THeadless::InputPending()) Step(10);
          if (QuitPending()) {
            MSG M;
            PeekMessage(&M, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            R.Log << "# the program ended; started again" << std::endl;
            Result.Failure = EndProgram();
            Result.Kind = "table";
            StartProgram();
            continue;
          }
          Checked = R.Played.size();
          Result.Failure = Check(LogFolder() + Name + "-" + std::to_string(++Checks), &Result.Kind);
          if (!Result.Failure.empty() && KeepGoing()) {
            std::printf("%s: %s after %zu events: %s\n", Name.c_str(), Result.Kind.c_str(), R.Played.size(),
                        Result.Failure.c_str());
            Earlier.push_back(Result.Kind + " after " + std::to_string(R.Played.size()) + " events: " + Result.Failure);
            Result.Failure.clear();
          }
          if (Done) {
            if (Result.Failure.empty()) {
              Result.Failure = EndProgram();
              Result.Kind = "table";
            }
            break;
          }
        }
        Step(100);
      }
    } catch (const EHeadlessIdle& E) {
      Result.Kind = "hang";
      Result.Failure = E.Message();
    } catch (const std::exception& E) {
      Result.Kind = "error";
      Result.Failure = E.what();
    }
    if (Result.Failure.empty() && !Earlier.empty()) {
      Result.Kind = Earlier.front().substr(0, Earlier.front().find(' '));
      for (const std::string& F : Earlier) Result.Failure += "\n" + F;
    }
    if (R.Timer) KillTimer(nullptr, R.Timer);
    SetMessageDialogResponder(Previous);
    Current = nullptr;
    Result.Played = std::move(R.Played);
    return Result;
  }

  // A fresh program and data, as between two tests.
  static void Renew() {
    FreshApplication();
    THeadless::Reset();
    MakeSampleTable(ExeFolder());
  }

  static TResult Replay(const TEvents& Events, const std::string& Name) {
    Renew();
    TRun R;
    R.Replay = &Events;
    R.Budget = Events.size();
    return Run(R, Name);
  }

  // Cuts chunks out of a failing run's events while the rest fails the same way (delta debugging); answers
  // the shortest failing run. Unit-level state the program keeps from one run to the next in a process can
  // make a cut list pass alone: replay the result in a process of its own to confirm it.
  static TResult Shrink(TResult Failed, const std::string& Name) {
    // The failed run ended at its failing check; a cut list is checked once, after its last event, since
    // checks in between move the clock where the cut list would not.
    Shrinking = true;
    struct TDone {
      ~TDone() { Shrinking = false; }
    } Done;
    std::size_t Chunk = Failed.Played.size() / 2;
    while (Chunk >= 1) {
      bool Cut = false;
      for (std::size_t At = 0; At < Failed.Played.size();) {
        const TEvents& Events = Failed.Played;
        TEvents Fewer(Events.begin(), Events.begin() + std::ptrdiff_t(At));
        Fewer.insert(Fewer.end(), Events.begin() + std::ptrdiff_t(std::min(At + Chunk, Events.size())), Events.end());
        TResult R = Replay(Fewer, Name + "-shrinking");
        // A replay may add closing events of its own: only a list that came out shorter is progress.
        if (!R.Failure.empty() && R.Kind == Failed.Kind && R.Played.size() < Events.size()) {
          std::printf("shrink: %zu events still fail\n", R.Played.size());
          Failed = std::move(R);
          Cut = true;
        } else {
          At += Chunk;
        }
      }
      if (!Cut) Chunk /= 2;
    }
    return Failed;
  }

  static void Report(const TResult& R, const std::string& Name, const std::string& Note = {}) {
    std::string List;
    for (const TEvent& E : R.Played) List += Format(E) + "\n";
    const std::string File = LogFolder() + Name + "-failed.events";
    std::ofstream(File) << List;
    ADD_FAILURE() << Name << ": " << R.Kind << ": " << R.Failure << "\nafter " << R.Played.size()
                  << " events; replay with ZV_RANDOM_REPLAY=" << File << " ZV_RANDOM_CHECK_EVERY="
                  << EnvInt("ZV_RANDOM_CHECK_EVERY", 400) << " (checks move the clock), ZV_RANDOM_SHRINK=1 to shrink it"
                  << Note << ":\n" << List;
  }
};

// Event lists that once failed, cut down to what showed the fault.
TEST_F(RandomInputTest, ShrunkListsRunClean) {
  const struct {
    const char* Name;
    const char* Events;
  } Cases[] = {
      // Both bars floated across each other, then F10 brings the main window to the top with them.
      {"floating bars lifted with their form", "600 drag 252 229 400 650 0\n600 drag 250 205 430 640 0\n600 key 121 0\n600 wait\n"},
      // A double click opens a menu of the menu bar, a Ctrl+click in it, then the program is activated
      // again: the menu its deselection closes leaves the chain without being read once more.
      {"a menu closed while its chain closes", "628 dclick 295 210 0\n12 click 430 287 2\n3 back 480 314\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::istringstream In(C.Events);
    const TResult R = Replay(Parse(In), "shrunk");
    EXPECT_EQ(R.Failure, "") << R.Kind;
  }
}

TEST_F(RandomInputTest, ScreenAndTableStayWholeUnderRandomInput) {
  const int Events = EnvInt("ZV_RANDOM_EVENTS", 4000);
  const bool Shrinking = EnvInt("ZV_RANDOM_SHRINK", 0) != 0;
  TWatchdog Dog(EnvInt("ZV_RANDOM_WATCHDOG", 300));
  Watchdog = &Dog;
  struct TUnset {
    ~TUnset() { Watchdog = nullptr; }
  } Unset;
  if (const char* File = std::getenv("ZV_RANDOM_REPLAY"); File && *File) {
    std::ifstream In(File);
    ASSERT_TRUE(In) << File;
    const TEvents Events = Parse(In);
    TResult R = Replay(Events, "replay");
    if (!R.Failure.empty() && Shrinking) {
      R = Shrink(std::move(R), "replay");
    }
    if (!R.Failure.empty()) Report(R, "replay");
    return;
  }
  const char* SeedText = std::getenv("ZV_RANDOM_SEEDS");
  const std::vector<int> Seeds = SeedList(SeedText && *SeedText ? SeedText : DefaultSeeds);
  for (int Seed : Seeds) {
    const std::string Name = "seed-" + std::to_string(Seed);
    const auto Start = std::chrono::steady_clock::now();
    if (Seed != Seeds.front()) Renew();
    TRun Run_;
    Run_.Draw.emplace(unsigned(Seed));
    Run_.Budget = std::size_t(Events);
    TResult R = Run(Run_, Name);
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    std::printf("%s: %zu events, %s, %.1f s\n", Name.c_str(), R.Played.size(),
                R.Failure.empty() ? "clean" : R.Kind.c_str(), Seconds);
    if (R.Failure.empty()) continue;
    if (Shrinking) {
      R = Shrink(std::move(R), Name);
    }
    Report(R, Name,
           Seed == Seeds.front() ? "" : "; it ran after other seeds here: ZV_RANDOM_SEEDS=" + std::to_string(Seed) + "-" +
                                            std::to_string(Seed) + " runs it alone, as a replay does");
  }
}

}  // namespace
