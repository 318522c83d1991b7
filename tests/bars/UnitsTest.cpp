// The bar unit's start-up and shut-down: item classes in their order, the cursors, the unit objects.

#include "BarFixture.h"
#include "bars/zvBarExtItems.h"
#include "platform/base/ClassRegistry.h"
#include "platform/vcl/Controls.h"
#include "support/FreshApplication.h"

namespace {

// Checks the unit's started state: the item registry exists, and the addable item classes appear
// exactly in Order. The test also checks the control class given for each item class, the
// unit-wide objects and the custom cursors. The ASSERTs return only from this helper.
void ExpectUnitStarted() {
  ASSERT_NE(ItemClassRegistry, nullptr);
  const TClass Order[] = {TzvBarButton::StaticClass(),   TzvBarEdit::StaticClass(),
                          TCustomzvBarCombo::StaticClass(), TzvBarCombo::StaticClass(),
                          TzvBarSubItem::StaticClass(),  TzvBarListItem::StaticClass(),
                          TzvBarContainerItem::StaticClass(), TzvBarStatic::StaticClass(),
                          TzvBarLargeButton::StaticClass(), TzvBarColorCombo::StaticClass(),
                          TzvBarFontNameCombo::StaticClass(), TzvBarDateCombo::StaticClass(),
                          TzvBarTreeViewCombo::StaticClass(), TzvBarImageCombo::StaticClass(),
                          TzvBarToolbarsListItem::StaticClass(), TzvBarSpinEdit::StaticClass()};
  // The count is checked first, so the index loop never reads past the list.
  ASSERT_EQ(GetAddableItemClassCount(), int(std::size(Order)));
  for (int I = 0; I < int(std::size(Order)); ++I) EXPECT_EQ(GetAddableItemClass(I), Order[I]) << I;
  EXPECT_EQ(GetItemControlClass(TzvBarListItem::StaticClass()).Class, TzvBarContainerItemControl::StaticClass());
  EXPECT_EQ(GetItemControlClass(TzvBarSubItem::StaticClass()).Class, TzvBarSubItemControl::StaticClass());
  EXPECT_EQ(GetItemControlClass(TzvBarEdit::StaticClass()).Class, TzvBarEditControl::StaticClass());
  EXPECT_EQ(GetItemControlClass(TCustomzvBarCombo::StaticClass()).Class, TCustomzvBarComboControl::StaticClass());
  EXPECT_EQ(GetItemControlClass(TzvBarCombo::StaticClass()).Class, TzvBarComboControl::StaticClass());
  // The date combo has no control class of its own in this mapping and gets the base combo
  // control.
  EXPECT_EQ(GetItemControlClass(TzvBarDateCombo::StaticClass()).Class, TCustomzvBarComboControl::StaticClass());
  EXPECT_EQ(GetItemControlClass(TzvBarTreeViewCombo::StaticClass()).Class, TzvBarTreeViewComboControl::StaticClass());
  EXPECT_EQ(GetItemControlClass(TzvBarToolbarsListItem::StaticClass()).Class,
            TzvBarToolbarsListItemControl::StaticClass());
  EXPECT_EQ(GetItemControlClass(TzvBarSpinEdit::StaticClass()).Class, TzvBarSpinEditControl::StaticClass());
  // The container item can be found by name through the class registry.
  EXPECT_EQ(GetClass("TzvBarContainerItem"), TzvBarContainerItem::StaticClass());
  EXPECT_NE(BarManagers, nullptr);
  EXPECT_NE(BarControlList, nullptr);
  EXPECT_NE(TemporaryItems, nullptr);
  EXPECT_NE(CheckerBrush, nullptr);
  // Each cursor is its own picture, not a stand-in.
  for (TCursor Id : {crzvBarDrag, crzvBarDragCopy, crzvBarDragNoDrop, crzvBarEditSizing}) {
    EXPECT_NE(GetCursorHandle(Id), nullptr) << Id;
    EXPECT_NE(GetCursorHandle(Id), GetCursorHandle(crDrag)) << Id;
    EXPECT_NE(GetCursorHandle(Id), GetCursorHandle(crDefault)) << Id;
  }
  EXPECT_NE(GetCursorHandle(crzvBarDrag), GetCursorHandle(crzvBarDragCopy));
}

TEST_F(BarTest, UnitRegistersItsClassesAndCursorsAndRestartsClean) {
  // The first pass checks the state left by the unit's normal start-up.
  ExpectUnitStarted();
  // The quick-customize items have their controls but are never offered for adding.
  EXPECT_EQ(GetItemControlClass(TzvBarQuickCustItem::StaticClass()).Class, TzvBarQuickCustItemControl::StaticClass());
  EXPECT_EQ(GetItemControlClass(TzvBarQuickCustExtButton::StaticClass()).Class,
            TzvBarQuickCustExtButtonControl::StaticClass());
  for (int I = 0; I < GetAddableItemClassCount(); ++I) {
    EXPECT_NE(GetAddableItemClass(I), TzvBarQuickCustItem::StaticClass());
    EXPECT_NE(GetAddableItemClass(I), TzvBarQuickCustExtButton::StaticClass());
  }

  // After shut-down, the unit's globals are null and its classes can no longer be found by name.
  RenewApplication();
  FinalizeUnits();
  EXPECT_EQ(ItemClassRegistry, nullptr);
  EXPECT_EQ(BarManagers, nullptr);
  EXPECT_EQ(BarControlList, nullptr);
  EXPECT_EQ(CheckerBrush, nullptr);
  EXPECT_EQ(GetClass("TzvBarButton"), nullptr);
  // Start-up runs again before the application is renewed, and the full started state must come
  // back.
  InitializeUnits();
  RenewApplication();
  ExpectUnitStarted();
  // The unit works again: a manager and a popup menu on a fresh form.
  TForm* Form = NewForm();
  TzvBarManager* Manager = NewManager(Form);
  // A count of 1 shows that the new manager is registered and that none is left over from before
  // the shut-down.
  EXPECT_EQ(BarManagers->Count(), 1);
  EXPECT_TRUE(BarHooksInstalled());
  auto* Menu = New<TzvBarPopupMenu>(Form);
  // A popup menu created on the form picks up that form's manager.
  EXPECT_EQ(Menu->BarManager(), Manager);
}

}  // namespace
