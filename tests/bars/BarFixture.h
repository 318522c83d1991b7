#pragma once
// A fresh window server, application and screen for each test, with the bar unit started.

#include <gtest/gtest.h>

#include "bars/zvBar.h"
#include "platform/base/Modules.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

class BarTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A form owned by the application, with a manager unless told otherwise.
  TForm* NewForm();
  TzvBarManager* NewManager(TForm* Form);
  // A button of the manager's form in category 0.
  TzvBarButton* NewButton(TzvBarManager* Manager, const std::string& Caption = {});
  // A 16-pixel glyph: Square in Color on the transparent colour (clFuchsia). The caller frees it.
  static TBitmap* NewSquareGlyph(TColor Color, TRect Square = {3, 3, 13, 13});
};
