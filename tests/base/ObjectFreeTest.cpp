#include <gtest/gtest.h>

#include "platform/base/Exceptions.h"

namespace {

int Destroyed = 0;

class TFailingClose : public TObject {
  ZV_CLASS(TFailingClose, TObject)
  ~TFailingClose() override { ++Destroyed; }
  void BeforeDestruction() override { throw EInvalidOperation("cannot close"); }
};

}  // namespace

// The exception reaches the caller and the object is deleted all the same (the sanitizer sees no leak).
TEST(ObjectModel, FreeDeletesAnObjectWhoseLastStepRaises) {
  Destroyed = 0;
  TFailingClose* Obj = New<TFailingClose>();
  EXPECT_THROW(Obj->Free(), EInvalidOperation);
  EXPECT_EQ(Destroyed, 1);

  TFailingClose* Other = New<TFailingClose>();
  EXPECT_THROW(FreeAndNil(Other), EInvalidOperation);
  EXPECT_EQ(Other, nullptr);
  EXPECT_EQ(Destroyed, 2);
}
