// TButton, TCheckBox, TLabel and TSpeedButton.

#include <string>
#include <vector>

#include "StdCtrlsFixture.h"
#include "platform/vcl/Buttons.h"

namespace {

class Buttons : public StdCtrlsTest {
 protected:
  // The colour at a client point of a control, from the composed screen.
  static COLORREF PixelAt(TControl* C, int X, int Y) {
    auto Shot = THeadless::Screenshot();
    TPoint P = C->ClientToScreen({X, Y});
    return Shot->PixelColor(P.X, P.Y);
  }
};

TEST_F(Buttons, ButtonClicksByMouseSpaceAndAccelerator) {
  auto* B = Add<TButton>(10, 10, 75, 25);
  auto* Other = Add<TEdit>(10, 50, 75, 21);
  B->SetCaption("&Go");
  int Clicks = 0;
  B->OnClick = [&](TObject*) { ++Clicks; };
  ShowForm();
  ClickOn(B, 10, 10);
  EXPECT_EQ(Clicks, 1);
  EXPECT_TRUE(B->Focused());
  // Pressed, then released outside: no click.
  TPoint In = At(B, 10, 10), Out = At(B, 200, 10);
  THeadless::Delay(GetDoubleClickTime() + 1);
  THeadless::MouseMove(In.X, In.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(Out.X, Out.Y);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(Clicks, 1);
  Key(VK_SPACE);
  EXPECT_EQ(Clicks, 2);
  Other->SetFocus();
  Key('G', THeadless::Alt);
  EXPECT_EQ(Clicks, 3);
}

TEST_F(Buttons, DefaultAndCancelAnswerEnterAndEsc) {
  auto* Ok = Add<TButton>(10, 10, 75, 25);
  auto* Cancel = Add<TButton>(100, 10, 75, 25);
  auto* E = Add<TEdit>(10, 50, 150, 21);
  Ok->SetDefault(true);
  Ok->SetModalResult(mrOk);
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
  std::vector<std::string> Log;
  Ok->OnClick = [&](TObject*) { Log.push_back("ok"); };
  Cancel->OnClick = [&](TObject*) { Log.push_back("cancel"); };
  ShowForm();
  E->SetFocus();
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  EXPECT_EQ(Log, (std::vector<std::string>{"ok", "cancel"}));
  // With the focus on the other button, Enter is that button's.
  Cancel->SetFocus();
  Key(VK_RETURN);
  EXPECT_EQ(Log.back(), "cancel");
  EXPECT_EQ(SendMessage(Ok->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
  E->SetFocus();
  EXPECT_NE(SendMessage(Ok->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
}

TEST_F(Buttons, ModalResultEndsShowModal) {
  auto* Ok = Add<TButton>(10, 10, 75, 25);
  Ok->SetModalResult(mrOk);
  // Once the form shows, a click on the button ends the modal loop.
  Form->OnShow = [&](TObject*) {
    TPoint P = At(Ok, 20, 10);
    THeadless::Click(P.X, P.Y);
  };
  EXPECT_EQ(Form->ShowModal(), mrOk);
}

TEST_F(Buttons, ButtonLooks) {
  auto* B = Add<TButton>(10, 10, 75, 25);
  auto* E = Add<TEdit>(10, 50, 75, 21);
  B->SetDefault(true);
  ShowForm();
  E->SetFocus();
  Pump();
  // The default button wears a black frame; the face is the button colour.
  EXPECT_EQ(PixelAt(B, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(B, 20, 3), GetSysColor(COLOR_BTNFACE));
  B->SetDefault(false);
  Pump();
  EXPECT_EQ(PixelAt(B, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  // Held down, the face goes in: the top-left edge turns dark.
  TPoint In = At(B, 10, 10);
  THeadless::MouseMove(In.X, In.Y);
  THeadless::MouseDown();
  Pump();
  EXPECT_NE(PixelAt(B, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  THeadless::MouseUp();
  Pump();
}

// A button or check box shows its focus rectangle while it has the focus: when the focus goes to another
// window of the program, or the user switches to another program, and when it comes back, the form
// on the screen is what a full repaint draws.
TEST_F(Buttons, TheFocusRectangleFollowsTheFocusOutOfTheForm) {
  auto* Plain = Add<TButton>(10, 10, 75, 25);
  auto* Default = Add<TButton>(100, 10, 75, 25);
  auto* Check = Add<TCheckBox>(10, 50, 120, 17);
  Plain->SetCaption("Plain");
  Default->SetCaption("Default");
  Default->SetDefault(true);
  Check->SetCaption("Check");
  TForm* Other = NewForm(500, 100, 200, 100);
  Other->Show();
  ShowForm();
  const auto FormIsCurrent = [&](const std::string& After) {
    Pump();
    TRect R;
    GetWindowRect(Form->Handle(), &R);
    const auto Now = THeadless::Screenshot();
    RedrawWindow(Form->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const auto Fresh = THeadless::Screenshot();
    int Different = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) Different += Now->PixelColor(X, Y) != Fresh->PixelColor(X, Y);
    EXPECT_EQ(Different, 0) << "pixels that a full repaint changes after " << After;
  };
  for (TWinControl* C : std::initializer_list<TWinControl*>{Plain, Default, Check}) {
    SCOPED_TRACE(C->GetText());
    C->SetFocus();
    FormIsCurrent("the focus came");
    ClickOn(Other);
    ASSERT_FALSE(C->Focused());
    FormIsCurrent("a click on another form");
    THeadless::ActivateWindow(Form->Handle());
    ASSERT_TRUE(C->Focused());
    FormIsCurrent("the form activated again");
    THeadless::ActivateOtherApplication();
    FormIsCurrent("a switch to another program");
    THeadless::ActivateWindow(Form->Handle());
    FormIsCurrent("a switch back");
  }
}

TEST_F(Buttons, CheckBox) {
  auto* C = Add<TCheckBox>(10, 10, 120, 17);
  C->SetCaption("&Check");
  int Clicks = 0;
  C->OnClick = [&](TObject*) { ++Clicks; };
  ShowForm();
  ClickOn(C, 5, 8);
  EXPECT_TRUE(C->Checked());
  EXPECT_EQ(Clicks, 1);
  Key(VK_SPACE);
  EXPECT_FALSE(C->Checked());
  C->SetAllowGrayed(true);
  Key(VK_SPACE);
  EXPECT_EQ(C->State(), cbGrayed);
  Key(VK_SPACE);
  EXPECT_EQ(C->State(), cbChecked);
  // Setting it counts as a click too; setting the same state does not.
  C->SetChecked(false);
  C->SetChecked(false);
  EXPECT_EQ(Clicks, 5);
  auto* E = Add<TEdit>(10, 50, 75, 21);
  E->SetFocus();
  C->SetAllowGrayed(false);
  Key('C', THeadless::Alt);
  EXPECT_TRUE(C->Focused());
  EXPECT_TRUE(C->Checked());
}

TEST_F(Buttons, LabelSizeAccelAndLook) {
  auto* L = Add<TLabel>(10, 10, 200, 40);
  auto* E = Add<TEdit>(10, 60, 150, 21);
  auto* Other = Add<TEdit>(10, 90, 150, 21);
  L->SetCaption("&Name:");
  EXPECT_EQ(L->Height(), 13);
  EXPECT_LT(L->Width(), 60);
  EXPECT_GT(L->Width(), 20);
  L->SetFocusControl(E);
  ShowForm();
  Other->SetFocus();
  Key('N', THeadless::Alt);
  EXPECT_TRUE(E->Focused());

  // Right-justified labels keep their right edge when they grow.
  L->SetAlignment(taRightJustify);
  const int Right = L->Left() + L->Width();
  L->SetCaption("A longer caption");
  EXPECT_EQ(L->Left() + L->Width(), Right);

  // Opaque labels paint their colour; transparent ones show the parent.
  L->SetColor(clYellow);
  Pump();
  EXPECT_EQ(PixelAt(L, L->Width() - 1, 0), RGB(255, 255, 0));
  L->SetTransparent(true);
  Pump();
  EXPECT_EQ(PixelAt(L, L->Width() - 1, 0), GetSysColor(COLOR_BTNFACE));

  // Word wrap keeps the width and grows downwards.
  L->SetAutoSize(false);
  L->SetWidth(40);
  L->SetWordWrap(true);
  L->SetAutoSize(true);
  EXPECT_EQ(L->Width() <= 40, true);
  EXPECT_GT(L->Height(), 13);

  // The focus control forgets a freed control.
  E->Free();
  EXPECT_EQ(L->FocusControl(), nullptr);
}

TEST_F(Buttons, SpeedButtonGroups) {
  auto* A = Add<TSpeedButton>(10, 10, 23, 22);
  auto* B = Add<TSpeedButton>(40, 10, 23, 22);
  auto* Plain = Add<TSpeedButton>(70, 10, 23, 22);
  A->SetGroupIndex(1);
  B->SetGroupIndex(1);
  int Clicks = 0;
  Plain->OnClick = [&](TObject*) { ++Clicks; };
  ShowForm();
  ClickOn(A, 5, 5);
  EXPECT_TRUE(A->Down());
  ClickOn(B, 5, 5);
  EXPECT_TRUE(B->Down());
  EXPECT_FALSE(A->Down());
  ClickOn(B, 5, 5);  // stays down without AllowAllUp
  EXPECT_TRUE(B->Down());
  B->SetAllowAllUp(true);
  EXPECT_TRUE(A->AllowAllUp());  // the group shares it
  ClickOn(B, 5, 5);
  EXPECT_FALSE(B->Down());
  A->SetDown(true);
  EXPECT_EQ(A->State(), bsExclusive);
  // A button outside any group never stays down.
  Plain->SetDown(true);
  EXPECT_FALSE(Plain->Down());
  ClickOn(Plain, 5, 5);
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Plain->State(), bsUp);
}

TEST_F(Buttons, SpeedButtonLooks) {
  auto* Raised = Add<TSpeedButton>(10, 10, 40, 30);
  auto* Flat = Add<TSpeedButton>(60, 10, 40, 30);
  Flat->SetFlat(true);
  // A 2-image glyph: red on a transparent olive background, then its disabled image in blue.
  auto* Glyph = New<TBitmap>();
  Glyph->SetSize(32, 16);
  Glyph->Canvas()->Brush()->SetColor(clOlive);
  Glyph->Canvas()->FillRect({0, 0, 32, 16});
  Glyph->Canvas()->Brush()->SetColor(clRed);
  Glyph->Canvas()->FillRect({4, 4, 12, 12});
  Glyph->Canvas()->Brush()->SetColor(clBlue);
  Glyph->Canvas()->FillRect({20, 4, 28, 12});
  Raised->SetGlyph(Glyph);
  Glyph->Free();
  EXPECT_EQ(Raised->NumGlyphs(), 2);
  ShowForm();
  // The glyph sits in the middle; its background lets the face show.
  EXPECT_EQ(PixelAt(Raised, 20, 15), RGB(255, 0, 0));
  EXPECT_EQ(PixelAt(Raised, 14, 10), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(PixelAt(Raised, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  Raised->SetEnabled(false);
  Pump();
  EXPECT_EQ(PixelAt(Raised, 20, 15), RGB(0, 0, 255));
  // A flat button shows no frame until the pointer comes.
  EXPECT_EQ(PixelAt(Flat, 0, 0), GetSysColor(COLOR_BTNFACE));
  TPoint Over = At(Flat, 10, 10);
  THeadless::MouseMove(Over.X, Over.Y);
  Pump();
  EXPECT_EQ(PixelAt(Flat, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  // Caption to the right of the glyph with Spacing between.
  Raised->SetEnabled(true);
  Raised->SetWidth(100);
  Raised->SetCaption("Go");
  Raised->SetMargin(2);
  Pump();
  EXPECT_EQ(PixelAt(Raised, 2 + 4, 15), RGB(255, 0, 0));
}

}  // namespace
