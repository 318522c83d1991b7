// TStatusBar: panels, simple text, owner-drawn panels, the size grip, streaming.

#include "StdCtrlsFixture.h"
#include "platform/base/Filer.h"
#include "platform/vcl/StatusBar.h"

namespace {

class StatusBar : public StdCtrlsTest {
 protected:
  void SetUp() override {
    StdCtrlsTest::SetUp();
    Bar = New<TStatusBar>(Form);
    Bar->SetParent(Form);
  }
  // Pixels in R of the bar that are not the face colour.
  int Ink(TRect R) {
    auto Shot = THeadless::Screenshot();
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) {
        TPoint S = Bar->ClientToScreen({X, Y});
        if (Shot->PixelColor(S.X, S.Y) != GetSysColor(COLOR_BTNFACE)) ++N;
      }
    return N;
  }
  TStatusBar* Bar = nullptr;
};

TEST_F(StatusBar, PanelsAlongTheBottom) {
  Bar->Panels()->Add()->SetWidth(60);
  Bar->Panels()->Add()->SetWidth(80);
  Bar->Panels()->Add();
  ShowForm();
  const TRect C = Form->ClientRect();
  EXPECT_EQ(Bar->BoundsRect(), (TRect{0, C.Bottom - 19, C.Right, C.Bottom}));
  EXPECT_EQ(Bar->PanelRect(0), (TRect{0, 2, 60, 19}));
  EXPECT_EQ(Bar->PanelRect(1), (TRect{62, 2, 142, 19}));
  EXPECT_EQ(Bar->PanelRect(2), (TRect{144, 2, C.Right, 19}));
  EXPECT_EQ(Bar->Panels()->Items(1)->Width(), 80);
}

TEST_F(StatusBar, TextsSimpleTextAndOwnerDraw) {
  auto* A = Bar->Panels()->Add();
  auto* B = Bar->Panels()->Add();
  Bar->Panels()->Add();
  A->SetWidth(100);
  B->SetWidth(100);
  B->SetStyle(psOwnerDraw);
  std::vector<TRect> Drawn;
  Bar->OnDrawPanel = [&](TStatusBar* Sender, TStatusPanel* Panel, const TRect& R) {
    EXPECT_EQ(Sender, Bar);
    EXPECT_EQ(Panel, B);
    Drawn.push_back(R);
  };
  ShowForm();
  const TRect Inside0{3, 5, 95, 17};
  EXPECT_EQ(Ink(Inside0), 0);
  A->SetText("Ready");
  Pump();
  EXPECT_GT(Ink(Inside0), 10);
  ASSERT_FALSE(Drawn.empty());
  EXPECT_EQ(Drawn.back(), (TRect{103, 3, 201, 18}));
  // Right alignment moves the text to the right end of its panel.
  A->SetAlignment(taRightJustify);
  Pump();
  EXPECT_EQ(Ink({3, 5, 40, 17}), 0);
  EXPECT_GT(Ink({60, 5, 97, 17}), 10);
  // One simple text instead of the panels.
  Bar->SetSimpleText("Working...");
  Bar->SetSimplePanel(true);
  Drawn.clear();
  Pump();
  EXPECT_TRUE(Drawn.empty());
  EXPECT_GT(Ink({2, 5, 60, 17}), 10);
  EXPECT_EQ(Ink({101, 2, 103, 19}), 0);  // no panel edges
}

TEST_F(StatusBar, SizeGripOnlyOnSizeableForms) {
  ShowForm();
  const int W = Bar->ClientWidth(), H = Bar->ClientHeight();
  const TRect Grip{W - 12, H - 12, W, H};
  EXPECT_GT(Ink(Grip), 10);
  Bar->SetSizeGrip(false);
  Pump();
  EXPECT_EQ(Ink(Grip), 0);
  Bar->SetSizeGrip(true);
  Form->SetBorderStyle(bsDialog);
  Pump();
  EXPECT_EQ(Ink({Bar->ClientWidth() - 12, H - 12, Bar->ClientWidth(), H}), 0);
}

// The grip is the form's bottom-right corner: a drag from it sizes the form, beside it nothing does.
TEST_F(StatusBar, ADragOnTheGripSizesTheForm) {
  Bar->Panels()->Add()->SetWidth(100);
  Bar->Panels()->Add();
  ShowForm();
  auto Drag = [&](TPoint From, int Dx, int Dy) {
    THeadless::MouseMove(From.X, From.Y);
    Pump();
    const HCURSOR Shape = GetCursor();
    THeadless::MouseDown();
    THeadless::MouseMove(From.X + Dx / 2, From.Y + Dy / 2);
    THeadless::MouseMove(From.X + Dx, From.Y + Dy);
    THeadless::MouseUp();
    Pump();
    return Shape;
  };
  const TRect Before = Form->BoundsRect();
  const int W = Bar->ClientWidth(), H = Bar->ClientHeight();
  EXPECT_EQ(Drag(At(Bar, W - 4, H - 4), 60, 40), LoadCursor(nullptr, IDC_SIZENWSE));
  EXPECT_EQ(Form->BoundsRect(), (TRect{Before.Left, Before.Top, Before.Right + 60, Before.Bottom + 40}));
  // On the screen the bar went along, its grip drawn in the new corner.
  const TRect C = Form->ClientRect();
  EXPECT_EQ(Bar->BoundsRect(), (TRect{0, C.Bottom - 19, C.Right, C.Bottom}));
  EXPECT_GT(Ink({Bar->ClientWidth() - 12, H - 12, Bar->ClientWidth(), H}), 10);

  // Beside the grip (the last panel) and on a form that cannot be sized, a press sizes nothing.
  const TRect Sized = Form->BoundsRect();
  EXPECT_EQ(Drag(At(Bar, Bar->ClientWidth() - 40, H - 4), 30, 30), LoadCursor(nullptr, IDC_ARROW));
  EXPECT_EQ(Form->BoundsRect(), Sized);
  Form->SetBorderStyle(bsSingle);
  Pump();
  Drag(At(Bar, Bar->ClientWidth() - 4, H - 4), 30, 30);
  EXPECT_EQ(Form->BoundsRect().Width(), Sized.Width());
  EXPECT_EQ(Form->BoundsRect().Height(), Sized.Height());
}

TEST_F(StatusBar, Streams) {
  Form->SetName("BarForm");
  Bar->SetName("Status");
  auto* P = Bar->Panels()->Add();
  P->SetText("first");
  P->SetWidth(120);
  P->SetBevel(pbRaised);
  Bar->Panels()->Add()->SetText("second");
  Bar->SetSimpleText("simple");
  const std::string Text = WriteComponent(Form);
  EXPECT_NE(Text.find("Panels = <"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Bevel = pbRaised"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Width = 120"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("Align = alBottom"), std::string::npos) << Text;  // the default
  auto* Copy = New<TForm>(nullptr, 0);
  ReadComponent(Text, Copy);
  auto* Read = dynamic_cast<TStatusBar*>(Copy->FindComponent("Status"));
  ASSERT_NE(Read, nullptr);
  ASSERT_EQ(Read->Panels()->Count(), 2);
  EXPECT_EQ(Read->Panels()->Items(0)->Text(), "first");
  EXPECT_EQ(Read->Panels()->Items(0)->Width(), 120);
  EXPECT_EQ(Read->Panels()->Items(0)->Bevel(), pbRaised);
  EXPECT_EQ(Read->Panels()->Items(1)->Text(), "second");
  EXPECT_EQ(Read->SimpleText(), "simple");
  EXPECT_EQ(Read->Align(), alBottom);
  Copy->Free();
}

}  // namespace
