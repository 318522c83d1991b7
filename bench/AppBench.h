#pragma once
// What the program's benchmarks share: its units started once in this process, the sample table
// written without this process keeping what making it took, and the machine's load beside a figure.

#include <stdlib.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ChildProcess.h"
#include "app/MainForm.h"
#include "app/Program.h"
#include "platform/base/Modules.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"

namespace appbench {

inline double LoadAverage() {
  double Load[1] = {0};
  return getloadavg(Load, 1) == 1 ? Load[0] : -1;
}

// The resident high-water mark in MB (VmHWM), 0 when it cannot be read.
inline double PeakResidentMB() {
  std::FILE* Status = std::fopen("/proc/self/status", "r");
  if (!Status) return 0;
  char Line[256];
  double MB = 0;
  while (std::fgets(Line, sizeof Line, Status))
    if (std::strncmp(Line, "VmHWM:", 6) == 0) MB = std::atof(Line + 6) / 1024.0;
  std::fclose(Status);
  return MB;
}

// The font setup FONTCONFIG_FILE names, as a full path: the library reads a relative one from its own
// folder, and the program may run in another folder than this one.
inline void UseAbsoluteFontSetup() {
  if (const char* Fonts = std::getenv("FONTCONFIG_FILE"); Fonts && *Fonts && *Fonts != '/')
    setenv("FONTCONFIG_FILE", std::filesystem::absolute(Fonts).c_str(), 1);
}

// The program's units, the screen and the application, once per process.
inline void Start() {
  static bool Done = [] {
    UseAbsoluteFontSetup();
    THeadless::Reset();
    RegisterProgramUnits();
    InitializeUnits();
    if (!Screen) Screen = New<TScreen>(nullptr);
    if (!Application) Application = New<TApplication>(nullptr);
    return true;
  }();
  (void)Done;
}

// Writes Folder/Data.db of Rows random records in a child process.
inline void WriteSampleTable(const std::string& Folder, size_t Rows) {
  benchchild::WriteInChild([&] { MakeSampleTable(Folder, Rows, true); });
}

// The screen point of the main window's tree node Index rows below its top; (0, 0) past the last.
inline TPoint TreeRowPoint(int Index) {
  TzvDBTreeView* Tree = MainForm->DBTreeView;
  TTreeNode* Node = Tree->TopItem();
  for (int I = 0; Node && I < Index; ++I) Node = Node->GetNextVisible();
  if (!Node) return {};
  const TRect R = Node->DisplayRect(true);
  return Tree->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

// A click on that node, handled.
inline void ClickTreeRow(int Index) {
  const TPoint P = TreeRowPoint(Index);
  THeadless::Click(P.X, P.Y);
  THeadless::ProcessMessages();
}

}  // namespace appbench
