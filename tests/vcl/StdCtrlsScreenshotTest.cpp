// A small form with the standard controls, composed headless and written to a PNG next to the test
// program for a person to look at; a few pixels are checked here.

#include <unistd.h>

#include <climits>
#include <string>

#include "TestFiles.h"
#include "StdCtrlsFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StatusBar.h"

namespace {

class Screenshot : public StdCtrlsTest {};

TEST_F(Screenshot, FormWithStandardControls) {
  Form->SetBounds(40, 40, 330, 260);
  Form->SetCaption("Standard controls");
  auto* Top = Add<TPanel>(0, 0, 10, 33);
  Top->SetAlign(alTop);
  Top->SetCaption("Panel");
  auto* Name = Add<TLabel>(8, 46, 40, 13);
  Name->SetCaption("&Name:");
  auto* Edit = Add<TEdit>(56, 42, 140, 21);
  Edit->SetText("Edit text");
  Name->SetFocusControl(Edit);
  auto* Ok = Add<TButton>(210, 40, 75, 25);
  Ok->SetCaption("OK");
  Ok->SetDefault(true);
  auto* List = Add<TListBox>(8, 72, 188, 108);
  for (const char* S : {"Apple", "Banana", "Cherry", "Damson", "Elderberry"}) List->Items()->Add(S);
  auto* Check = Add<TCheckBox>(210, 76, 100, 17);
  Check->SetCaption("Checked");
  Check->SetChecked(true);
  auto* Bar = New<TStatusBar>(Form);
  Bar->SetParent(Form);
  Bar->Panels()->Add()->SetText("Ready");
  Bar->Panels()->Items(0)->SetWidth(120);
  Bar->Panels()->Add()->SetText("Line 1");
  ShowForm();
  List->SetFocus();
  List->SetItemIndex(1);
  Pump();

  const std::string File = NextToProgram("StdCtrlsForm.png");
  ASSERT_TRUE(THeadless::SaveScreenshot(File)) << File;
  auto Shot = THeadless::Screenshot();
  auto Pixel = [&](TControl* C, int X, int Y) {
    TPoint P = C->ClientToScreen({X, Y});
    return Shot->PixelColor(P.X, P.Y);
  };
  EXPECT_EQ(Pixel(Edit, Edit->ClientWidth() - 3, 3), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Pixel(List, List->ClientWidth() - 3, 13 + 6), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(List, List->ClientWidth() - 3, 6), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Pixel(Ok, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(Top, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Pixel(Bar, 5, 1), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
