// The tree list unit's start-up and shut-down: its cursors, texts, timer records and shared objects.

#include <set>

#include "ControlFixture.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Objects.h"
#include "platform/win/Input.h"
#include "support/FreshApplication.h"

namespace {

constexpr TCursor TreeListCursors[] = {crzvTLDelete,    crzvTLFullScroll,  crzvTLHorScroll, crzvTLVerScroll,
                                       crzvTLUpScroll,  crzvTLRightScroll, crzvTLDownScroll, crzvTLLeftScroll};

void ExpectUnitStarted() {
  std::set<HCURSOR> Seen;
  for (TCursor Id : TreeListCursors) {
    HCURSOR C = GetCursorHandle(Id);
    EXPECT_NE(C, nullptr) << Id;
    EXPECT_NE(C, GetCursorHandle(crDefault)) << Id;
    Seen.insert(C);
  }
  EXPECT_EQ(Seen.size(), std::size(TreeListCursors));
  // The scroll cursors point from their middle.
  TPoint Hot{};
  ASSERT_TRUE(GetCursorHotSpot(GetCursorHandle(crzvTLDownScroll), &Hot));
  EXPECT_EQ(Hot.X, 16);
  EXPECT_EQ(Hot.Y, 16);
  EXPECT_EQ(TreeListCustomizeText(SzvTLCustomize), "Customize");
  EXPECT_EQ(TreeListCustomizeText(SzvTLBandsPage), "    Bands    ");
  EXPECT_EQ(TreeListCustomizeText(SzvTLHeadersPage), "   Headers   ");
  EXPECT_EQ(LoadStr(SzvTLHeadersPage), "   Headers   ");
  EXPECT_NE(TreeListDropArrowStore(), nullptr);
  EXPECT_NE(TreeListMeasuringDC(), nullptr);
  EXPECT_EQ(TCustomzvTreeList::AutoScrollKind(), 0);
  EXPECT_FALSE(TCustomzvTreeList::EditTimerArmed());
}

using TreeListUnitTest = TreeListControlTest;

TEST_F(TreeListUnitTest, StartUpMakesCursorsTextsAndStoreAndShutDownFreesThem) {
  ExpectUnitStarted();
  HCURSOR Delete = GetCursorHandle(crzvTLDelete);
  // A second start-up does nothing: the same cursors stay.
  InitializeUnits();
  EXPECT_EQ(GetCursorHandle(crzvTLDelete), Delete);

  Form->Free();
  Form = nullptr;
  RenewApplication();
  FinalizeUnits();
  int AfterShutDown = GdiObjectCount();
  EXPECT_EQ(TreeListDropArrowStore(), nullptr);
  EXPECT_EQ(TreeListMeasuringDC(), nullptr);
  EXPECT_EQ(TreeListCustomizeText(SzvTLCustomize), "");
  InitializeUnits();
  RenewApplication();
  ExpectUnitStarted();
  FinalizeUnits();
  EXPECT_EQ(GdiObjectCount(), AfterShutDown);
  InitializeUnits();
  RenewApplication();

  // A form text naming a mask column reads without registering anything more.
  RegisterClasses({TTestTLControl::StaticClass(), TTestTLForm::StaticClass()});
  const std::string Text =
      "object Form1: TTestTLForm\n"
      "  object Grid1: TTestTLControl\n"
      "    object Grid1Column1: TzvTreeListMaskColumn\n"
      "      Caption = 'm'\n"
      "      EditMask = '99/99'\n"
      "    end\n"
      "  end\n"
      "end\n";
  auto* Read = static_cast<TTestTLForm*>(ReadComponent(Text, New<TTestTLForm>(Application)));
  auto* G = static_cast<TTestTLControl*>(Read->FindComponent("Grid1"));
  ASSERT_NE(G, nullptr);
  ASSERT_EQ(G->ColumnCount(), 1);
  auto* Mask = dynamic_cast<TzvTreeListMaskColumn*>(G->Columns(0));
  ASSERT_NE(Mask, nullptr);
  EXPECT_EQ(Mask->EditMask(), "99/99");
  Read->Free();
}

}  // namespace
