#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Exceptions.h"

namespace {

std::vector<std::string> ObjectTrace;

class TShape : public TObject {
  ZV_CLASS(TShape, TObject)
  TShape() { Describe(); }  // a C++ constructor reaches only this class's override
  ~TShape() override { ObjectTrace.push_back("~TShape"); }
  void AfterConstruction() override { Describe(); }
  void BeforeDestruction() override { ObjectTrace.push_back("before:" + ClassName()); }
  virtual void Describe() { ObjectTrace.push_back("shape"); }
};

class TCircle : public TShape {
  ZV_CLASS(TCircle, TShape)
  void Describe() override { ObjectTrace.push_back("circle"); }
};

class TAbstractThing : public TObject {
  ZV_CLASS(TAbstractThing, TObject)
  virtual void Must() = 0;
};

}  // namespace

TEST(ObjectModel, ConstructionStepsReachTheDescendant) {
  ObjectTrace.clear();
  TCircle* C = New<TCircle>();
  EXPECT_EQ(ObjectTrace, (std::vector<std::string>{"shape", "circle"}));
  ObjectTrace.clear();
  C->Free();
  EXPECT_EQ(ObjectTrace, (std::vector<std::string>{"before:TCircle", "~TShape"}));
}

TEST(ObjectModel, ClassReferencesAreExactAndInherit) {
  TClass Circle = TCircle::StaticClass();
  EXPECT_EQ(Circle, TCircle::StaticClass());
  EXPECT_NE(Circle, TShape::StaticClass());
  EXPECT_EQ(Circle->Parent, TShape::StaticClass());
  EXPECT_TRUE(Circle->InheritsFrom(TShape::StaticClass()));
  EXPECT_TRUE(Circle->InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(TShape::StaticClass()->InheritsFrom(Circle));
  EXPECT_EQ(Circle->ClassName(), "TCircle");

  TOwned<TObject> Made(Circle->Create());
  EXPECT_EQ(Made->ClassType(), Circle);
  EXPECT_TRUE(Made->ClassNameIs("tcircle"));
  EXPECT_FALSE(TAbstractThing::StaticClass()->CanConstruct());
  EXPECT_THROW(TAbstractThing::StaticClass()->Create(), EInvalidOperation);
}

TEST(ObjectModel, CheckedCasts) {
  TOwned<TShape> S = MakeOwned<TShape>();
  TObject* O = S.get();
  EXPECT_TRUE(Is<TShape>(O));
  EXPECT_FALSE(Is<TCircle>(O));
  EXPECT_FALSE(Is<TShape>(nullptr));
  EXPECT_EQ(As<TShape>(O), S.get());
  EXPECT_EQ(As<TCircle>(static_cast<TObject*>(nullptr)), nullptr);
  EXPECT_THROW(As<TCircle>(O), EInvalidCast);
}

TEST(Exceptions, KindsAndMessages) {
  try {
    throw EReadError("bad");
  } catch (EStreamError& E) {
    EXPECT_EQ(E.Message(), "bad");
    EXPECT_STREQ(E.what(), "bad");
    EXPECT_EQ(E.ClassType(), EReadError::StaticClass());
    EXPECT_TRUE(E.InheritsFrom(EFilerError::StaticClass()));
  }
  EXPECT_THROW(Abort(), EAbort);
}
