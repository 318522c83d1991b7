#include <gtest/gtest.h>

#include "platform/base/Exceptions.h"
#include "platform/base/Persistent.h"

namespace {

// TPoint2 knows how to take a TSize2 (Assign) and how to give itself to a TSize2 (AssignTo).
class TSize2 : public TPersistent {
  ZV_CLASS(TSize2, TPersistent)
  int W = 0, H = 0;
};

class TPoint2 : public TPersistent {
  ZV_CLASS(TPoint2, TPersistent)
  int X = 0, Y = 0;
  void Assign(TPersistent* Source) override {
    if (auto* S = dynamic_cast<TSize2*>(Source)) {
      X = S->W;
      Y = S->H;
      return;
    }
    inherited::Assign(Source);
  }

 protected:
  void AssignTo(TPersistent* Dest) override {
    if (auto* S = dynamic_cast<TSize2*>(Dest)) {
      S->W = X;
      S->H = Y;
      return;
    }
    inherited::AssignTo(Dest);
  }
};

class TOwnedThing : public TPersistent {
  ZV_CLASS(TOwnedThing, TPersistent)
  TPersistent* Parent = nullptr;
  TPersistent* GetOwner() override { return Parent; }
};

}  // namespace

TEST(Persistent, AssignKnownSourceAndUnknownSourceGoesToItsAssignTo) {
  TOwned<TPoint2> P = MakeOwned<TPoint2>();
  TOwned<TSize2> S = MakeOwned<TSize2>();
  S->W = 3;
  S->H = 4;
  P->Assign(S.get());
  EXPECT_EQ(P->X, 3);
  EXPECT_EQ(P->Y, 4);

  // TSize2 does not know TPoint2, so TPoint2::AssignTo does the work.
  P->X = 7;
  S->Assign(P.get());
  EXPECT_EQ(S->W, 7);
}

TEST(Persistent, AssignWithoutKnowledgeRaisesConvertError) {
  TOwned<TPoint2> P = MakeOwned<TPoint2>();
  TOwned<TOwnedThing> T = MakeOwned<TOwnedThing>();
  struct Case {
    TPersistent* Dest;
    TPersistent* Source;
    const char* Message;
  } Cases[] = {
      {P.get(), T.get(), "Cannot assign a TOwnedThing to a TPoint2"},
      {T.get(), P.get(), "Cannot assign a TPoint2 to a TOwnedThing"},
      {P.get(), nullptr, "Cannot assign a nil to a TPoint2"},
  };
  for (const Case& C : Cases) {
    try {
      C.Dest->Assign(C.Source);
      ADD_FAILURE() << C.Message;
    } catch (EConvertError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
}

TEST(Persistent, NamePathFollowsOwners) {
  TOwned<TOwnedThing> Outer = MakeOwned<TOwnedThing>();
  TOwned<TOwnedThing> Inner = MakeOwned<TOwnedThing>();
  Inner->Parent = Outer.get();
  EXPECT_EQ(Outer->GetNamePath(), "TOwnedThing");
  EXPECT_EQ(Inner->GetNamePath(), "TOwnedThing.TOwnedThing");
}
