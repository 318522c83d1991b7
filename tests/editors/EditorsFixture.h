#pragma once
// A fresh window server, application and screen for each editor test, with the editors' units
// initialized once.

#include <gtest/gtest.h>

#include "platform/base/Modules.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

class EditorsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A form owned by the application, shown at a known place.
  TForm* NewForm(int Left = 100, int Top = 100, int Width = 300, int Height = 200);
  static void Pump();
};
