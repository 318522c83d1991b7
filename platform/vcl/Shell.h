#pragma once
// Opening a document or a web address with the desktop's handler: runs xdg-open with the text as its
// one argument (no shell, nothing interpreted). With the headless backend nothing runs; the request is
// recorded for tests instead.

#include <string>
#include <vector>

#include "platform/win/Types.h"

// Errors as the classic call reports them (a result above 32 means success).
inline constexpr INT_PTR SE_ERR_FNF = 2;
inline constexpr INT_PTR SE_ERR_OOM = 8;
inline constexpr INT_PTR SE_ERR_NOASSOC = 31;

// Operation "open" (or nullptr/empty) opens File; other operations answer SE_ERR_NOASSOC. Parameters,
// Directory and ShowCmd are accepted for the classic call and not used.
HINSTANCE ShellExecute(HWND Wnd, const char* Operation, const char* File, const char* Parameters,
                       const char* Directory, int ShowCmd);

// Why the last ShellExecute of this thread failed: the command it tried and the reason ("xdg-open URL:
// xdg-open was not found on the PATH"); empty after a success.
std::string ShellExecuteError();

// What the headless backend was asked to open since the last clear, oldest first.
std::vector<std::string> ShellOpenRecord();
void ClearShellOpenRecord();
