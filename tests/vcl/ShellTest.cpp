// ShellExecute with the headless backend: requests recorded, not run.

#include <gtest/gtest.h>

#include "platform/vcl/Shell.h"
#include "platform/win/Headless.h"

namespace {

INT_PTR Open(const char* Operation, const char* File) {
  return reinterpret_cast<INT_PTR>(ShellExecute(nullptr, Operation, File, nullptr, nullptr, 1));
}

TEST(Shell, OpenIsRecordedWithTheTextAsOneArgument) {
  THeadless::Reset();
  ClearShellOpenRecord();
  struct TCase {
    const char* Operation;
    const char* File;
    INT_PTR Result;  // above 32 when it went to the opener
    const char* Recorded;
  };
  const TCase Cases[] = {
      {"open", "https://example.org/?a=1&b=$(rm -rf ~);c", 33, "https://example.org/?a=1&b=$(rm -rf ~);c"},
      {nullptr, "/tmp/file with spaces.txt", 33, "/tmp/file with spaces.txt"},
      {"", "mailto:someone@example.org", 33, "mailto:someone@example.org"},
      {"open", "--help", 33, "./--help"},  // never an option of the opener
      {"OPEN", "https://example.org/help", 33, "https://example.org/help"},  // verbs ignore case
      {"print", "/tmp/a.txt", SE_ERR_NOASSOC, nullptr},
      {"open", "", SE_ERR_FNF, nullptr},
      {"open", nullptr, SE_ERR_FNF, nullptr},
  };
  std::vector<std::string> Expected;
  for (const auto& C : Cases) {
    const INT_PTR R = Open(C.Operation, C.File);
    if (C.Result > 32)
      EXPECT_GT(R, 32) << C.File;
    else
      EXPECT_EQ(R, C.Result) << (C.File ? C.File : "(null)");
    if (C.Recorded) Expected.push_back(C.Recorded);
  }
  EXPECT_EQ(ShellOpenRecord(), Expected);
  ClearShellOpenRecord();
  EXPECT_TRUE(ShellOpenRecord().empty());
}

}  // namespace
