#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/Guards.h"

namespace {

// Counts its updates like a string list and may fail at the end of one.
struct TBatch {
  int Depth = 0;
  int Ended = 0;
  bool FailOnEnd = false;
  void BeginUpdate() { ++Depth; }
  void EndUpdate() {
    --Depth;
    ++Ended;
    if (FailOnEnd) throw std::runtime_error("end failed");
  }
};

}  // namespace

TEST(Guards, FlagScopeRestoresTheOldValueOnEveryPath) {
  bool Busy = false;
  {
    TFlagScope Outer(Busy, true);
    {
      TFlagScope Inner(Busy, true);  // nested guard of the same flag
    }
    EXPECT_TRUE(Busy);  // still inside the outer one
  }
  EXPECT_FALSE(Busy);

  int Mode = 1;
  try {
    TFlagScope Guard(Mode, 7);
    EXPECT_EQ(Mode, 7);
    throw std::runtime_error("out");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Mode, 1);
}

TEST(Guards, UpdateScopeBracketsAndNests) {
  TBatch Batch;
  {
    TUpdateScope Outer(Batch);
    TUpdateScope Inner(&Batch);
    EXPECT_EQ(Batch.Depth, 2);
  }
  EXPECT_EQ(Batch.Depth, 0);
  EXPECT_EQ(Batch.Ended, 2);
  // A missing object (a collection item outside any collection, say) has nothing to bracket.
  TBatch* None = nullptr;
  { TUpdateScope Nothing(None); }
}

// What reaches the caller when the block fails, the end action fails, or both: a failing end action
// reports like a finally block, but never hides the exception that was already on its way.
TEST(Guards, EndActionsRunOnEveryPathAndNeverHideTheFirstError) {
  struct TCase {
    bool BodyFails;
    bool EndFails;
    const char* Caught;  // nullptr: nothing raised
  };
  const TCase Cases[] = {
      {false, false, nullptr},
      {true, false, "body failed"},
      {false, true, "end failed"},
      {true, true, "body failed"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string("body fails ") + (C.BodyFails ? "yes" : "no") + ", end fails " +
                 (C.EndFails ? "yes" : "no"));
    TBatch Batch;
    Batch.FailOnEnd = C.EndFails;
    std::vector<std::string> Ran;
    std::string Caught;
    try {
      TScopeExit Done([&] {
        Ran.push_back("exit");
        if (C.EndFails) throw std::runtime_error("end failed");
      });
      TUpdateScope Update(Batch);
      if (C.BodyFails) throw std::runtime_error("body failed");
    } catch (const std::runtime_error& E) {
      Caught = E.what();
    }
    EXPECT_EQ(Caught, C.Caught ? C.Caught : "");
    EXPECT_EQ(Ran, std::vector<std::string>{"exit"});  // even after the update's end failed
    EXPECT_EQ(Batch.Depth, 0);
  }
}
