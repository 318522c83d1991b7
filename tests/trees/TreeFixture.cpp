#include "TreeFixture.h"
#include "support/FreshApplication.h"

#include "platform/gdi/Surface.h"
#include "platform/vcl/StdCtrls.h"

void TreeTest::SetUp() {
  THeadless::Reset();
  static bool Initialized = [] {
    RegisterVclUnits();
    RegisterComCtrlsUnit();
    RegisterDbUnits();
    RegisterTreeUnits();
    InitializeUnits();
    return true;
  }();
  (void)Initialized;
  RenewApplication();
  DialogTexts.clear();
}

void TreeTest::TearDown() {
  SetMessageDialogResponder({});
  RenewApplication();
}

TForm* TreeTest::NewForm(int Left, int Top, int Width, int Height) {
  auto* Form = New<TForm>(Application, 0);
  Form->SetBounds(Left, Top, Width, Height);
  Form->Show();
  Pump();
  return Form;
}

void TreeTest::Pump() { Application->ProcessMessages(); }

TPoint TreeTest::NodePoint(TTreeNode* Node) {
  Node->MakeVisible();
  Pump();
  TRect R = Node->DisplayRect(true);
  EXPECT_GT(R.Width(), 0) << "node \"" << Node->Text() << "\" is not visible";
  return Node->TreeView()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

void TreeTest::ClickNode(TTreeNode* Node, UINT Modifiers) {
  THeadless::RunFor(GetDoubleClickTime() + 1);
  TPoint P = NodePoint(Node);
  THeadless::Click(P.X, P.Y, VK_LBUTTON, Modifiers);
  Pump();
}

void TreeTest::DragNode(TTreeNode* Source, TTreeNode* Target, bool Copy) {
  DragNodeTo(Source, NodePoint(Target), Copy);
}

void TreeTest::DragNodeTo(TTreeNode* Source, TPoint To, bool Copy) {
  // A press where the last one was, moments later, would be a double click.
  THeadless::RunFor(GetDoubleClickTime() + 1);
  TPoint From = NodePoint(Source);
  THeadless::MouseMove(From.X, From.Y);
  THeadless::MouseDown();
  Pump();
  // Past the drag threshold in small steps, then onto the target.
  for (int Step = 1; Step <= 4; ++Step) {
    THeadless::MouseMove(From.X + Step * 3, From.Y + Step * 3);
    Pump();
  }
  if (Copy) THeadless::KeyDown(VK_CONTROL);
  THeadless::MouseMove(To.X, To.Y + 1);
  Pump();
  THeadless::MouseMove(To.X, To.Y);
  Pump();
  THeadless::MouseUp();
  Pump();
  if (Copy) THeadless::KeyUp(VK_CONTROL);
  Pump();
}

void TreeTest::Key(UINT VirtKey, UINT Modifiers) {
  THeadless::KeyPress(VirtKey, Modifiers);
  Pump();
}

void TreeTest::Type(const std::string& Text) {
  THeadless::TypeText(Text);
  Pump();
}

void TreeTest::AnswerDialogs(TModalResult Answer) {
  SetMessageDialogResponder([this, Answer](const TMessageDialogInfo& Info) {
    DialogTexts.push_back(Info.Text);
    return Answer;
  });
}

std::vector<std::string> TreeTest::Outline(TCustomTreeView* Tree) {
  std::vector<std::string> Lines;
  for (TTreeNode* N = Tree->Items()->GetFirstNode(); N; N = N->GetNext())
    Lines.push_back(std::string(size_t(N->Level()) * 2, ' ') + N->Text());
  return Lines;
}

std::vector<COLORREF> TreeTest::ButtonColumn(TTreeNode* Node) {
  TCustomTreeView* Tree = Node->TreeView();
  const TRect Label = Node->DisplayRect(true);
  const TPoint TopLeft = Tree->ClientToScreen({Label.Left - Tree->Indent(), Label.Top});
  auto Screen = THeadless::Screenshot();
  std::vector<COLORREF> Pixels;
  for (int Y = 0; Y < Label.Height(); ++Y)
    for (int X = 0; X < Tree->Indent(); ++X) Pixels.push_back(Screen->PixelColor(TopLeft.X + X, TopLeft.Y + Y));
  return Pixels;
}
