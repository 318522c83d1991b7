// The item-class registry and the lookups from forms and bar controls.

#include "BarFixture.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Filer.h"

namespace {

// A direct subclass of TzvBarButton, registered twice below with different control classes to show
// that lookups go by exact class and by record order.
class TDerivedButton : public TzvBarButton {
  ZV_CLASS(TDerivedButton, TzvBarButton)
  explicit TDerivedButton(TComponent* AOwner) : TzvBarButton(AOwner) {}
};
// TOtherButton is not registered in the first test, so its unregistration there must change
// nothing; the form-definition test registers it only for the first read.
class TOtherButton : public TzvBarButton {
  ZV_CLASS(TOtherButton, TzvBarButton)
  explicit TOtherButton(TComponent* AOwner) : TzvBarButton(AOwner) {}
};

TEST_F(BarTest, RegistryAnswersByExactClass) {
  int Addable = GetAddableItemClassCount();
  EXPECT_EQ(Addable, 16);  // the bar unit's seven, then the extended kinds
  EXPECT_EQ(GetAddableItemClass(0), TzvBarButton::StaticClass());
  EXPECT_EQ(GetAddableItemClass(6), TzvBarContainerItem::StaticClass());
  // An index equal to the count and a negative index both give nullptr, so the valid range is 0 to
  // count minus one.
  EXPECT_EQ(GetAddableItemClass(Addable), nullptr);
  EXPECT_EQ(GetAddableItemClass(-1), nullptr);

  // A derived class gets no control of its ancestor's; registered, it gets its own.
  EXPECT_EQ(GetItemControlClass(TDerivedButton::StaticClass()).Class, nullptr);
  EXPECT_EQ(GetItemControlClass(TzvBarButton::StaticClass()).Class, TzvBarButtonControl::StaticClass());
  // Two records for the same class: only the second passes true, and the addable count checked
  // below rises by one, not two.
  RegisterBarItemClass(TDerivedButton::StaticClass(), BarItemControlClass<TzvBarEditControl>(), false);
  RegisterBarItemClass(TDerivedButton::StaticClass(), BarItemControlClass<TzvBarComboControl>(), true);
  // With two records, the lookup answers with the first one registered, the edit control.
  EXPECT_EQ(GetItemControlClass(TDerivedButton::StaticClass()).Class, TzvBarEditControl::StaticClass());
  EXPECT_EQ(GetAddableItemClassCount(), Addable + 1);
  EXPECT_EQ(GetClass("TDerivedButton"), TDerivedButton::StaticClass());
  // One unregistration takes the first record and the class's streaming registration.
  UnregisterBarItemClass(TDerivedButton::StaticClass());
  // The first record is gone, so the lookup falls through to the remaining record and its combo
  // control.
  EXPECT_EQ(GetItemControlClass(TDerivedButton::StaticClass()).Class, TzvBarComboControl::StaticClass());
  EXPECT_EQ(GetClass("TDerivedButton"), nullptr);
  // This removes the last record, so the addable count is back to its starting value.
  UnregisterBarItemClass(TDerivedButton::StaticClass());
  EXPECT_EQ(GetAddableItemClassCount(), Addable);
  // A class never registered: nothing changes, nothing is raised.
  UnregisterBarItemClass(TOtherButton::StaticClass());
  EXPECT_EQ(GetAddableItemClassCount(), Addable);
}

TEST_F(BarTest, AFormDefinitionNamingAnItemClassNeedsItsRegistration) {
  const char* Text =
      "object BarForm: TForm\n"
      "  object Manager: TzvBarManager\n"
      "    object Custom: TOtherButton\n"
      "      Caption = 'Go'\n"
      "      Category = 0\n"
      "    end\n"
      "  end\n"
      "end\n";
  // ReadComponent finds "TOtherButton" by name, and the registration makes that name known (as
  // GetClass showed for TDerivedButton).
  RegisterBarItemClass(TOtherButton::StaticClass(), BarItemControlClass<TzvBarButtonControl>(), true);
  auto* Form = static_cast<TForm*>(ReadComponent(Text, New<TForm>(Application, 0)));
  auto* Manager = GetBarManagerByForm(Form);
  ASSERT_NE(Manager, nullptr);
  ASSERT_EQ(Manager->ItemCount(), 1);
  EXPECT_EQ(Manager->GetItem(0)->Caption(), "Go");
  EXPECT_EQ(Manager->GetItem(0)->Category(), 0);
  // The form read from the text is freed, with its manager and item, before the class is
  // unregistered.
  Form->Free();
  UnregisterBarItemClass(TOtherButton::StaticClass());
  // Without the registration the read must raise EReadError; FAIL fails the test if it returns
  // normally.
  try {
    ReadComponent(Text, New<TForm>(Application, 0));
    FAIL() << "read without the class";
  } catch (const EReadError& E) {
    EXPECT_NE(std::string(E.Message()).find("Class TOtherButton not found"), std::string::npos) << E.Message();
  }
}

// It writes FParentBarControl directly so a parent chain can be built by hand, and it overrides
// UpdateFont and SetMarkState with empty bodies.
class TChainControl : public TCustomzvBarControl {
  ZV_CLASS(TChainControl, TCustomzvBarControl)
  explicit TChainControl(TComponent* AOwner) : TCustomzvBarControl(AOwner) {}
  void SetParentBar(TCustomzvBarControl* Value) { FParentBarControl = Value; }
  void UpdateFont() override {}
  void SetMarkState(int) override {}
};
class TChainMenu : public TzvBarSubMenuControl {
  ZV_CLASS(TChainMenu, TzvBarSubMenuControl)
  explicit TChainMenu(TComponent* AOwner) : TzvBarSubMenuControl(AOwner) {}
  void SetParentBar(TCustomzvBarControl* Value) { FParentBarControl = Value; }
};

TEST_F(BarTest, RootsOfChainsAndManagersOfForms) {
  TForm* Form = NewForm();
  TForm* Bare = NewForm();
  auto* Manager = NewManager(Form);
  EXPECT_EQ(GetBarManagerByForm(Form), Manager);
  EXPECT_EQ(GetBarManagerByForm(Bare), nullptr);
  EXPECT_EQ(GetBarManagerByForm(nullptr), nullptr);

  auto* Toolbar = New<TChainControl>(Form);
  auto* Menu1 = New<TChainMenu>(Form);
  auto* Menu2 = New<TChainMenu>(Form);
  auto* Menu3 = New<TChainMenu>(Form);
  Menu1->SetParentBar(Toolbar);
  Menu2->SetParentBar(Menu1);
  Menu3->SetParentBar(Menu2);
  // The walk follows each parent link until one is null: Menu3 to Menu2 to Menu1 to Toolbar.
  EXPECT_EQ(GetRootBarControl(Toolbar), Toolbar);
  EXPECT_EQ(GetRootBarControl(Menu3), Toolbar);
  EXPECT_EQ(GetRootToolbarControl(Menu3), Toolbar);
  EXPECT_EQ(GetRootBarControl(nullptr), nullptr);
  // A popup menu's chain ends in a menu window: no toolbar.
  Menu1->SetParentBar(nullptr);
  EXPECT_EQ(GetRootBarControl(Menu3), Menu1);
  EXPECT_EQ(GetRootToolbarControl(Menu3), nullptr);
  // The walk stops at a member being destroyed.
  Menu1->SetParentBar(Toolbar);
  // Menu2 is marked as destroying, so the walk from Menu3 returns Menu2 instead of reaching
  // Toolbar.
  Menu2->Destroying();
  EXPECT_EQ(GetRootBarControl(Menu3), Menu2);

  // An item control's root is the root of the bar control it is parented in, so here it is Menu2,
  // the destroying member.
  TzvBarItemControl Shown;
  Shown.SetParent(Menu3);
  EXPECT_EQ(GetItemControlRoot(&Shown), Menu2);
  EXPECT_EQ(GetItemControlRootToolbar(&Shown), nullptr);
  EXPECT_EQ(GetItemControlRoot(nullptr), nullptr);
  Shown.SetParent(nullptr);  // the menus go with the form before the control goes

  // A bar control is listed from its construction.
  EXPECT_TRUE(IsBarControlAlive(Toolbar));
  // RemoveBarControl and AddBarControl change the list of live bar controls directly, and
  // IsBarControlAlive reports whether a control is in it.
  RemoveBarControl(Toolbar);
  EXPECT_FALSE(IsBarControlAlive(Toolbar));
  AddBarControl(Toolbar);
  EXPECT_TRUE(IsBarControlAlive(Toolbar));
  EXPECT_FALSE(IsBarControlAlive(nullptr));
  Form->Free();
  Bare->Free();
}

}  // namespace
