// The customizing window as a person sees it, written beside the test program: each page over a form
// with its toolbars (cust-toolbars.png, cust-commands.png, cust-options.png), a link being dragged onto
// another toolbar (cust-drag.png), and the design-time pages of a designed form (cust-design-*.png).

#include "ToolbarFixture.h"
#include "bars/zvBarCustForm.h"
#include "platform/vcl/ComCtrlsPages.h"
#include "platform/vcl/ShortCuts.h"

namespace {

// Screenshot fixture: each test builds two toolbars, opens the customizing window and saves
// pictures of its pages and of a drag between the bars.
class CustomizingScreenshotTest : public ToolbarTest {
 protected:
  void TearDown() override {
    // Ends customizing before the base teardown runs, so no test leaves the customizing window
    // open.
    if (Manager) Manager->SetCustomizing(false);
    ToolbarTest::TearDown();
  }
  TzvBarButton* GlyphButton(const std::string& Caption, TColor Color, int Category) {
    TzvBarButton* B = NewButton(Manager, Caption);
    // The category is an index into the manager's categories, so it must match one that
    // MakeCommands adds.
    B->SetCategory(Category);
    SetSquareGlyph(B, Color);
    return B;
  }
  // Two categories of previews: glyph buttons, a drop-down button, an edit, a combo and a sub item.
  void MakeCommands() {
    Manager->Categories()->Clear();
    // The order fixes the indices: File is category 0 and Format is category 1.
    for (const char* Name : {"File", "Format"}) Manager->Categories()->Add(Name);
    Standard = NewBar("Standard", dsTop, 0);
    Format = NewBar("Format", dsTop, 0);
    const TColor Colors[] = {clRed, clGreen, clBlue, clNavy, clMaroon, clTeal};
    const char* Names[] = {"&New", "&Open", "&Save", "&Print", "Cu&t", "&Copy"};
    for (int I = 0; I < 6; ++I) {
      TzvBarButton* B = GlyphButton(Names[I], Colors[I], 0);
      B->SetDescription(std::string("Does what ") + Names[I] + " says");
      Standard->ItemLinks()->Add()->SetItem(B);
      // The link added at I == 3 is &Print, so a group line separates New, Open and Save from
      // Print, Cut and Copy.
      if (I == 3) Standard->ItemLinks()->Items(3)->SetBeginGroup(true);
    }
    // Drop, Edit and Sub are not put on a bar here, but they still belong to their categories.
    TzvBarButton* Drop = GlyphButton("&Undo", clOlive, 0);
    Drop->SetButtonStyle(bsDropDown);
    auto* Edit = New<TzvBarEdit>(Form);
    Edit->SetCategory(1);
    Edit->SetCaption("Size");
    auto* Combo = New<TzvBarCombo>(Form);
    Combo->SetCategory(1);
    Combo->SetCaption("Font");
    auto* Sub = New<TzvBarSubItem>(Form);
    Sub->SetCategory(0);
    Sub->SetCaption("&Recent");
    // Format's links end up as Bold (0), Italic (1) and Font (2).
    for (TzvBarItem* Item : std::initializer_list<TzvBarItem*>{GlyphButton("&Bold", clBlack, 1),
                                                                GlyphButton("&Italic", clGray, 1), Combo})
      Format->ItemLinks()->Add()->SetItem(Item);
    THeadless::ProcessMessages();
  }
  void ShowPage(const char* Sheet) {
    // Finds the page control and the tab sheet by name, then pumps messages so the new page is
    // drawn before any screenshot.
    CustomizingForm->Part<TPageControl>("PageControl")->SetActivePage(CustomizingForm->Part<TTabSheet>(Sheet));
    THeadless::ProcessMessages();
  }

  TzvBar* Standard = nullptr;
  TzvBar* Format = nullptr;
};

TEST_F(CustomizingScreenshotTest, ThePagesAndADragOverTheForm) {
  MakeCommands();
  Manager->SetCustomizing(true);
  THeadless::ProcessMessages();
  ASSERT_NE(CustomizingForm, nullptr);
  // Moves the customizing window to 330,160 and keeps its size.
  CustomizingForm->SetBounds(330, 160, CustomizingForm->Width(), CustomizingForm->Height());
  THeadless::ProcessMessages();
  EXPECT_TRUE(THeadless::SaveScreenshot("cust-toolbars.png"));
  ShowPage("TabSheet2");
  TCommandsListBox* List = CustomizingForm->CommandsList();
  TRect Row = List->ItemRect(1);
  // Clicks 30 px into the second row and 5 px below its top, in screen coordinates.
  THeadless::Click(List->ClientToScreen({Row.Left + 30, Row.Top + 5}).X, List->ClientToScreen({0, Row.Top + 5}).Y);
  THeadless::ProcessMessages();
  EXPECT_TRUE(THeadless::SaveScreenshot("cust-commands.png"));
  ShowPage("TabSheet3");
  EXPECT_TRUE(THeadless::SaveScreenshot("cust-options.png"));
  // "Open" dragged from the first toolbar onto the second, the picture taken while the loop runs.
  TRect From = Standard->ItemLinks()->Items(1)->ItemRect(), To = Format->ItemLinks()->Items(1)->ItemRect();
  // P is the centre of Open (Standard link 1), and Q is 3 px inside the left edge of Italic
  // (Format link 1).
  TPoint P = Standard->BarControl()->ClientToScreen({(From.Left + From.Right) / 2, (From.Top + From.Bottom) / 2});
  TPoint Q = Format->BarControl()->ClientToScreen({To.Left + 3, (To.Top + To.Bottom) / 2});
  bool Saved = false;
  TCursor Cursor = crDefault;
  // The callback runs 30 into the 60 of the Delay below, while the drag loop holds control, so the
  // picture and the cursor are taken mid-drag.
  After(30, [&] {
    Saved = THeadless::SaveScreenshot("cust-drag.png");
    Cursor = Screen->Cursor();
  });
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  THeadless::Delay(1);
  // The first 10 px move, made while the button is held, starts the drag before the jump to Q.
  THeadless::MouseMove(P.X + 10, P.Y);
  THeadless::Delay(1);
  THeadless::MouseMove(Q.X, Q.Y);
  THeadless::Delay(60);
  // Esc cancels the drag, so the release drops nothing and both bars stay unchanged.
  THeadless::KeyDown(VK_ESCAPE);
  THeadless::KeyUp(VK_ESCAPE);
  THeadless::MouseUp();
  // Runs long enough for the drag loop to end and the callback to have fired.
  THeadless::RunFor(150);
  EXPECT_TRUE(Saved);
  EXPECT_EQ(Cursor, crzvBarDrag);
}

TEST_F(CustomizingScreenshotTest, TheDesignTimePages) {
  // Replaces the fixture's form with a designing one and gives it a new manager, so the
  // customizing window shows its design-time pages.
  Form->Free();
  Form = NewForm();
  Form->SetDesigning(true);
  Form->SetBounds(100, 100, 600, 400);
  Form->Show();
  Manager = NewManager(Form);
  MakeCommands();
  for (int I = 0; I < Manager->ItemCount(); ++I) Manager->GetItem(I)->SetName("Item" + std::to_string(I));
  // The cast relies on item 0 being a button; it gets the Ctrl+N shortcut, so a shortcut appears
  // in the design-time lists.
  static_cast<TzvBarButton*>(Manager->GetItem(0))->SetShortCut(TextToShortCut("Ctrl+N"));
  Manager->SetCustomizing(true);
  THeadless::ProcessMessages();
  ASSERT_NE(CustomizingForm, nullptr);
  CustomizingForm->SetBounds(330, 160, CustomizingForm->Width(), CustomizingForm->Height());
  ShowPage("TabSheet2");
  EXPECT_TRUE(THeadless::SaveScreenshot("cust-design-commands.png"));
  // Refreshes the command lists before TabSheet4 is shown and captured.
  CustomizingForm->RefreshAllCommands();
  ShowPage("TabSheet4");
  EXPECT_TRUE(THeadless::SaveScreenshot("cust-design-all.png"));
}

}  // namespace
