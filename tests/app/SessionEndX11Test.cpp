// The real program on a display when the desktop session ends by a signal: a label still being typed
// is stored in Data.db and the program ends with status 0, as on every other way out.
//
// SessionEnd.SignalOnAProgramUnderXvfb runs this executable again under xvfb-run with only the
// SessionEndX11Child tests selected; they skip themselves everywhere else.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/paradox/SampleTable.h"
#include "support/XvfbChild.h"
#include "tests/app/ProgramProcess.h"

// X11 last: it defines macros such as None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "support/XProperties.h"

extern char** environ;

namespace session_end_x11_test {

namespace fs = std::filesystem;


fs::path ProgramFolder() {
  static const fs::path Folder = ProgramFolderNamed("session-end");
  return Folder;
}


pid_t StartProgram(const std::string& ErrorFile, char** Environment = environ) {
  std::string Exe = (ProgramFolder() / "tallowin").string();
  char* Argv[] = {Exe.data(), nullptr};
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 2, ErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t Pid = -1;
  if (posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv, Environment) != 0) Pid = -1;
  posix_spawn_file_actions_destroy(&Actions);
  return Pid;
}

// An X server of the test's own, so that it can be killed under the program: its pid and display name.
struct TXServer {
  pid_t Pid = -1;
  std::string Name;
};

TXServer StartXvfb() {
  TXServer S;
  int Fds[2];
  if (pipe(Fds) != 0) return S;
  std::string Exe = "Xvfb", Fd = std::to_string(Fds[1]), DisplayFd = "-displayfd", ScreenArg = "-screen",
              Zero = "0", Geometry = "1024x768x24", NoTcp = "-nolisten", Tcp = "tcp";
  char* Argv[] = {Exe.data(),  DisplayFd.data(), Fd.data(),   ScreenArg.data(), Zero.data(),
                  Geometry.data(), NoTcp.data(),     Tcp.data(), nullptr};
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addclose(&Actions, Fds[0]);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&S.Pid, "Xvfb", &Actions, nullptr, Argv, environ) != 0) S.Pid = -1;
  posix_spawn_file_actions_destroy(&Actions);
  close(Fds[1]);
  std::string Number;
  char C;
  while (S.Pid > 0 && read(Fds[0], &C, 1) == 1 && C != '\n') Number += C;
  close(Fds[0]);
  if (!Number.empty()) S.Name = ":" + Number;
  return S;
}



// The shown main window of process Pid once it has the keyboard, or 0 after 30 s.
::Window WaitForFocusedWindow(Display* D, pid_t Pid) {
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < Until) {
    ::Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(D, &Focus, &Revert);
    XWindowAttributes A;
    if (Focus > PointerRoot && Property32(D, Focus, "_NET_WM_PID", XA_CARDINAL) == long(Pid) &&
        XGetWindowAttributes(D, Focus, &A) && A.map_state == IsViewable)
      return Focus;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

void Key(Display* D, KeySym Sym, bool Ctrl = false, bool Shift = false) {
  if (Ctrl) XTestFakeKeyEvent(D, XKeysymToKeycode(D, XK_Control_L), True, 0);
  if (Shift) XTestFakeKeyEvent(D, XKeysymToKeycode(D, XK_Shift_L), True, 0);
  XTestFakeKeyEvent(D, XKeysymToKeycode(D, Sym), True, 0);
  XTestFakeKeyEvent(D, XKeysymToKeycode(D, Sym), False, 0);
  if (Shift) XTestFakeKeyEvent(D, XKeysymToKeycode(D, XK_Shift_L), False, 0);
  if (Ctrl) XTestFakeKeyEvent(D, XKeysymToKeycode(D, XK_Control_L), False, 0);
  XFlush(D);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

TEST(SessionEnd, SignalOnAProgramUnderXvfb) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed: the X11 session-end test is skipped";
  const TXvfbRun Run = RunSelfUnderXvfb("1024x768x24", "SessionEndX11Child.*");
  EXPECT_EQ(Run.Exit, 0) << Run.Output;
  EXPECT_NE(Run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << Run.Output;
}

TEST(SessionEndX11Child, TheTypedLabelIsStoredAndTheProgramEndsWithStatus0) {
  if (!std::getenv("ZV_X11_CHILD")) GTEST_SKIP() << "runs only under xvfb-run, started by SessionEnd.*UnderXvfb";
  Display* D = XOpenDisplay(nullptr);
  ASSERT_NE(D, nullptr);
  for (int Signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(Signal));
    MakeSampleTable(ProgramFolder().string());
    ASSERT_EQ(ReadWholeFile(ProgramFolder() / "Data.db").find("Abteilungen"), std::string::npos);
    const std::string ErrorFile = (ProgramFolder() / "tallowin.stderr").string();
    const pid_t Pid = StartProgram(ErrorFile);
    ASSERT_GT(Pid, 0);
    EXPECT_NE(WaitForFocusedWindow(D, Pid), 0u) << "no main window with the keyboard; " << ReadWholeFile(ErrorFile);
    // The first node, its label edited and typed over but not confirmed.
    Key(D, XK_Home);
    Key(D, XK_F2);
    Key(D, XK_a, true);
    Key(D, XK_A, false, true);
    for (const char* C = "bteilungen"; *C; ++C) Key(D, XStringToKeysym(std::string(1, *C).c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(Pid, Signal);
    EXPECT_EQ(WaitForExit(Pid, 30), 0) << ReadWholeFile(ErrorFile);
    EXPECT_NE(ReadWholeFile(ProgramFolder() / "Data.db").find("Abteilungen"), std::string::npos)
        << "the typed label is not in Data.db";
  }
  XCloseDisplay(D);
  fs::remove(ProgramFolder() / "Data.db");
}

// The X server goes away under the program: nothing can be shown, yet the label being typed is stored
// before the program ends (status 1: it did not end as the user asked).
TEST(SessionEnd, ALostDisplayStoresTheTypedLabel) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed: the lost-display test is skipped";
  const TXServer Server = StartXvfb();
  ASSERT_FALSE(Server.Name.empty()) << "Xvfb did not start";
  Display* D = XOpenDisplay(Server.Name.c_str());
  ASSERT_NE(D, nullptr);
  MakeSampleTable(ProgramFolder().string());
  std::vector<std::string> Env;
  for (char** E = environ; *E; ++E)
    if (std::string(*E).rfind("DISPLAY=", 0) != 0) Env.push_back(*E);
  Env.push_back("DISPLAY=" + Server.Name);
  std::vector<char*> EnvP;
  for (std::string& E : Env) EnvP.push_back(E.data());
  EnvP.push_back(nullptr);
  const std::string ErrorFile = (ProgramFolder() / "lost.stderr").string();
  const pid_t Pid = StartProgram(ErrorFile, EnvP.data());
  ASSERT_GT(Pid, 0);
  EXPECT_NE(WaitForFocusedWindow(D, Pid), 0u) << "no main window with the keyboard; " << ReadWholeFile(ErrorFile);
  Key(D, XK_Home);
  Key(D, XK_F2);
  Key(D, XK_a, true);
  Key(D, XK_A, false, true);
  for (const char* C = "bteilungen"; *C; ++C) Key(D, XStringToKeysym(std::string(1, *C).c_str()));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  XCloseDisplay(D);
  kill(Server.Pid, SIGKILL);
  waitpid(Server.Pid, nullptr, 0);
  EXPECT_EQ(WaitForExit(Pid, 30), 1) << ReadWholeFile(ErrorFile);
  EXPECT_NE(ReadWholeFile(ProgramFolder() / "Data.db").find("Abteilungen"), std::string::npos)
      << "the typed label is not in Data.db; " << ReadWholeFile(ErrorFile);
  fs::remove(ProgramFolder() / "Data.db");
}

}  // namespace session_end_x11_test
