// The class library's base routines: reading 100,000 typed dates of mixed forms (numbers, month names,
// times, two-digit years, refused texts) under day-month-year settings.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/base/DateTime.h"

namespace {

// Yields exactly 100,000 texts; I % 10 picks the form, with D in 1..28, M and H in 1..12, Y in
// 1950..2049 and N in 0..59. For I = 13 that is case 3 with D 14, "feb" and 1963, giving "14 feb
// 1963".
std::vector<std::string> MixedTexts() {
  const char* const Forms[] = {
      "%d.%d.%d",      " %d/%d/%02d ",  "%d-%d-%d %d:%02d", "%d %s %d",     "%d. %s %d, %d:%02d:%02d pm",
      "%d:%02d",       "%d/%d",         "%d.%d.%d x",       "31.4.%d",      "%d %s",
  };
  const char* const Months[] = {"January", "feb", "MARCH", "Apr", "may", "June", "jul", "AUGUST", "Sep", "oct",
                                "November", "dec"};
  std::vector<std::string> Texts;
  Texts.reserve(100000);
  char Buffer[64];
  for (int I = 0; Texts.size() < 100000; ++I) {
    const int D = 1 + I % 28, M = 1 + I % 12, Y = 1950 + I % 100, H = 1 + I % 12, N = I % 60;
    const char* Name = Months[I % 12];
    switch (I % 10) {
      case 0: std::snprintf(Buffer, sizeof(Buffer), Forms[0], D, M, Y); break;
      // Y % 100 with %02d gives a two-digit year: I = 51 has D 24, M 4 and Y 2001, so " 24/4/01 ".
      case 1: std::snprintf(Buffer, sizeof(Buffer), Forms[1], D, M, Y % 100); break;
      // Hours run from 9 to 20.
      case 2: std::snprintf(Buffer, sizeof(Buffer), Forms[2], D, M, Y, H + 8, N); break;
      case 3: std::snprintf(Buffer, sizeof(Buffer), Forms[3], D, Name, Y); break;
      case 4: std::snprintf(Buffer, sizeof(Buffer), Forms[4], D, Name, Y, H, N, N); break;
      case 5: std::snprintf(Buffer, sizeof(Buffer), Forms[5], H + 8, N); break;
      case 6: std::snprintf(Buffer, sizeof(Buffer), Forms[6], D, M); break;
      case 7: std::snprintf(Buffer, sizeof(Buffer), Forms[7], D, M, Y); break;
      // Day 31 of month 4, a date April does not have.
      case 8: std::snprintf(Buffer, sizeof(Buffer), Forms[8], Y); break;
      default: std::snprintf(Buffer, sizeof(Buffer), Forms[9], D, Name); break;
    }
    Texts.push_back(Buffer);
  }
  return Texts;
}

void BM_TryParseDateText100k(benchmark::State& State) {
  const std::vector<std::string> Texts = MixedTexts();
  TFormatSettings Settings = TFormatSettings::Defaults();
  // Day-month-year order with '.' as separator, matching the dotted forms.
  Settings.ShortDateFormat = "dd.MM.yyyy";
  Settings.DateSeparator = '.';
  int Read = 0;
  for (auto _ : State) {
    // Reset each round, so the counters below describe one pass over the 100,000 texts; each true
    // result adds one, and refused is all texts minus those read.
    Read = 0;
    for (const std::string& T : Texts) {
      TDateTime V;
      Read += TryParseDateText(T, V, Settings);
    }
    benchmark::DoNotOptimize(Read);
  }
  State.counters["read"] = Read;
  State.counters["refused"] = double(Texts.size()) - Read;
}
BENCHMARK(BM_TryParseDateText100k)->Unit(benchmark::kMillisecond);

}  // namespace
