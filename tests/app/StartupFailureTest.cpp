// The program started as a user starts it, when its table cannot be opened: missing, damaged, or held
// open by another instance. Headless, the reason goes to stderr; on a display the user reads it in a
// message box, and Enter ends the program. Either way the exit status is 1.
//
// StartupFailure.ShownInAMessageBoxUnderXvfb runs this executable again under xvfb-run with only the
// StartupFailureX11Child tests selected; they skip themselves everywhere else.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"
#include "support/XvfbChild.h"
#include "tests/app/ProgramProcess.h"

// X11 last: it defines macros such as None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "support/XProperties.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const Title = "VarnekDBTree Demo";


fs::path ProgramFolder() {
  static const fs::path Folder = ProgramFolderNamed("startup-failure");
  return Folder;
}

std::string DataPath() { return (ProgramFolder() / "Data.db").string(); }

struct TRunning {
  pid_t Pid = -1;
  std::string ErrorFile;
};

TRunning StartProgram(const std::vector<std::string>& Args, const std::string& Name) {
  TRunning R;
  R.ErrorFile = (ProgramFolder() / (Name + ".stderr")).string();
  std::vector<std::string> All = {(ProgramFolder() / "tallowin").string()};
  All.insert(All.end(), Args.begin(), Args.end());
  std::vector<char*> Argv;
  for (std::string& A : All) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 2, R.ErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&R.Pid, Argv[0], &Actions, nullptr, Argv.data(), environ) != 0) R.Pid = -1;
  posix_spawn_file_actions_destroy(&Actions);
  return R;
}



// Lines the program wrote (the sanitizers may add their own).
int ProgramLines(const std::string& Error) {
  std::istringstream In(Error);
  int N = 0;
  for (std::string Line; std::getline(In, Line);) N += Line.rfind("tallowin:", 0) == 0;
  return N;
}

// Another instance's hold on the table: a second process with the table open until it is released.
class THolder {
 public:
  THolder() {
    int Ready[2], Release[2];
    if (pipe(Ready) != 0 || pipe(Release) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      close(Ready[0]);
      close(Release[1]);
      char C = 0;
      try {
        auto Store = TParadoxStore::Open(ProgramFolder().string(), "Data.db");
        C = 1;
        (void)!write(Ready[1], &C, 1);
        (void)!read(Release[0], &C, 1);
      } catch (...) {
        (void)!write(Ready[1], &C, 1);
      }
      _exit(0);
    }
    close(Ready[1]);
    close(Release[0]);
    FRelease = Release[1];
    char C = 0;
    FHolding = read(Ready[0], &C, 1) == 1 && C == 1;
    close(Ready[0]);
  }
  ~THolder() {
    if (FRelease >= 0) close(FRelease);
    if (FPid > 0) waitpid(FPid, nullptr, 0);
  }
  bool Holding() const { return FHolding; }

 private:
  pid_t FPid = -1;
  int FRelease = -1;
  bool FHolding = false;
};

// Data.db as each case leaves it, and what the program says about it.
struct TCase {
  const char* Name;
  std::function<void()> Prepare;
  std::string Message;  // a regular expression
};

std::vector<TCase> Cases() {
  return {
      {"missing", [] { fs::remove(DataPath()); }, "tallowin: Table does not exist: .*Data\\.db"},
      {"damaged",
       [] {
         MakeSampleTable(ProgramFolder().string());
         fs::resize_file(DataPath(), fs::file_size(DataPath()) - 1);
       },
       "tallowin: Table '.*Data\\.db' is damaged: the file is truncated \\(1 block expected\\)"},
      {"held by another instance", [] { MakeSampleTable(ProgramFolder().string()); },
       "tallowin: Table '.*Data\\.db' is in use by another program"},
  };
}

bool IsHeldCase(const TCase& C) { return std::string(C.Name) == "held by another instance"; }

TEST(StartupFailure, HeadlessTellsStderrAndEndsWithStatus1) {
  for (const TCase& C : Cases()) {
    SCOPED_TRACE(C.Name);
    C.Prepare();
    std::unique_ptr<THolder> Holder;
    if (IsHeldCase(C)) {
      Holder = std::make_unique<THolder>();
      ASSERT_TRUE(Holder->Holding());
    }
    const TRunning P = StartProgram({"--headless", "--screenshot", (ProgramFolder() / "unused.png").string()},
                                    "headless");
    ASSERT_GT(P.Pid, 0);
    EXPECT_EQ(WaitForExit(P.Pid), 1);
    const std::string Error = ReadWholeFile(P.ErrorFile);
    EXPECT_TRUE(std::regex_search(Error, std::regex(C.Message))) << Error;
    EXPECT_EQ(ProgramLines(Error), 1) << Error;
    EXPECT_FALSE(fs::exists(ProgramFolder() / "unused.png"));
  }
  fs::remove(DataPath());
}

// ---- On the X11 backend under Xvfb ------------------------------------------------------------------

TEST(StartupFailure, ShownInAMessageBoxUnderXvfb) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed: the X11 start-up test is skipped";
  const TXvfbRun Run = RunSelfUnderXvfb("1024x768x24", "StartupFailureX11Child.*");
  EXPECT_EQ(Run.Exit, 0) << Run.Output;
  EXPECT_NE(Run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << Run.Output;
}


// A shown X window of process Pid of the given window type, or 0 once Seconds have passed.
::Window WaitForWindow(Display* D, pid_t Pid, const char* Type, int Seconds = 30) {
  const Atom WantType = XInternAtom(D, Type, False);
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  while (std::chrono::steady_clock::now() < Until) {
    ::Window Root, Parent, *Kids = nullptr;
    unsigned Count = 0;
    ::Window Found = 0;
    if (XQueryTree(D, DefaultRootWindow(D), &Root, &Parent, &Kids, &Count))
      for (unsigned I = 0; I < Count && !Found; ++I) {
        XWindowAttributes A;
        if (Property32(D, Kids[I], "_NET_WM_PID", XA_CARDINAL) == long(Pid) &&
            Property32(D, Kids[I], "_NET_WM_WINDOW_TYPE", XA_ATOM) == long(WantType) &&
            XGetWindowAttributes(D, Kids[I], &A) && A.map_state == IsViewable)
          Found = Kids[I];
      }
    if (Kids) XFree(Kids);
    if (Found) return Found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

bool WaitForFocus(Display* D, ::Window W, int Seconds = 10) {
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  while (std::chrono::steady_clock::now() < Until) {
    ::Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(D, &Focus, &Revert);
    if (Focus == W) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string NameOf(Display* D, ::Window W) {
  char* Name = nullptr;
  std::string S;
  if (XFetchName(D, W, &Name) && Name) S = Name;
  if (Name) XFree(Name);
  return S;
}

TEST(StartupFailureX11Child, TheMessageBoxAppearsAndEnterEndsTheProgram) {
  if (!std::getenv("ZV_X11_CHILD")) GTEST_SKIP() << "runs only under xvfb-run, started by StartupFailure.*UnderXvfb";
  Display* D = XOpenDisplay(nullptr);
  ASSERT_NE(D, nullptr);
  for (const TCase& C : Cases()) {
    SCOPED_TRACE(C.Name);
    C.Prepare();
    // The first instance runs with its main window up while the second one starts.
    TRunning First;
    if (IsHeldCase(C)) {
      First = StartProgram({}, "first");
      ASSERT_GT(First.Pid, 0);
      ASSERT_NE(WaitForWindow(D, First.Pid, "_NET_WM_WINDOW_TYPE_NORMAL"), 0u) << ReadWholeFile(First.ErrorFile);
    }
    const TRunning P = StartProgram({}, "x11");
    ASSERT_GT(P.Pid, 0);
    const ::Window Box = WaitForWindow(D, P.Pid, "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_NE(Box, 0u) << "no message box appeared; stderr: " << ReadWholeFile(P.ErrorFile);
    if (Box) {
      EXPECT_EQ(NameOf(D, Box), Title);
      EXPECT_TRUE(WaitForFocus(D, Box)) << "the message box has not the keyboard";
      XTestFakeKeyEvent(D, XKeysymToKeycode(D, XK_Return), True, 0);
      XTestFakeKeyEvent(D, XKeysymToKeycode(D, XK_Return), False, 0);
      XFlush(D);
    }
    EXPECT_EQ(WaitForExit(P.Pid, Box ? 30 : 1), 1);
    const std::string Error = ReadWholeFile(P.ErrorFile);
    EXPECT_TRUE(std::regex_search(Error, std::regex(C.Message))) << Error;
    EXPECT_EQ(ProgramLines(Error), 1) << Error;
    if (First.Pid > 0) {
      kill(First.Pid, SIGTERM);
      WaitForExit(First.Pid, 10);
    }
  }
  XCloseDisplay(D);
  fs::remove(DataPath());
}

}  // namespace
