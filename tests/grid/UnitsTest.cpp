// The grid unit's start-up: the classes form texts name and the text of the column lock.

#include <gtest/gtest.h>

#include "grid/zvDBGrid.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"
#include "platform/vcl/Forms.h"

TEST(GridUnitTest, StartUpRegistersTheClassesAndTheText) {
  RegisterVclUnits();
  RegisterGridUnits();
  RegisterGridUnits();  // a second registration changes nothing
  InitializeUnits();
  for (const char* Name : {"TzvDBGrid", "TzvDBTreeListColumn", "TzvDBGridColumn"})
    EXPECT_NE(FindClass(Name), nullptr) << Name;
  EXPECT_EQ(LoadStr(SzvGridColumnsLocked), "Columns cannot be changed while DefaultFields is set");
  EXPECT_EQ(GridColumnsLockedText(), LoadStr(SzvGridColumnsLocked));
}
