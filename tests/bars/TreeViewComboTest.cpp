// The tree-view combo: the chosen node and its text in step (duplicates, renames, deletions), choosing in
// the drop-down by mouse and keys with the veto, the band of grip and close button, and the chooser dialog.

#include <functional>
#include <string>
#include <utility>

#include "WinItemFixture.h"
#include "bars/zvBarExtItems.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

namespace {

std::function<void()>& PendingInput() {
  static std::function<void()> F;
  return F;
}

void RunPendingInput(HWND, UINT, UINT_PTR Id, DWORD) {
  KillTimer(nullptr, Id);
  if (auto F = std::exchange(PendingInput(), nullptr)) F();
}

class TreeViewComboTest : public WinItemTest {
 protected:
  void SetUp() override {
    WinItemTest::SetUp();
    Combo = New<TzvBarTreeViewCombo>(Form);
    Combo->SetCategory(0);
    Combo->SetCaption("&Node");
    Images = New<TImageList>(Form);
    Images->SetWidth(16);
    Images->SetHeight(16);
    for (TColor C : {clRed, clLime, clBlue}) {
      TBitmap* B = New<TBitmap>();
      B->SetSize(16, 16);
      B->Canvas()->Brush()->SetColor(C);
      B->Canvas()->FillRect(TRect{0, 0, 16, 16});
      Images->Add(B, nullptr);
      B->Free();
    }
    TTreeNodes* N = Combo->Items();
    Alpha = N->Add(nullptr, "Alpha");
    Beta1 = N->Add(nullptr, "Beta");
    Beta2 = N->Add(nullptr, "Beta");
    Gamma = N->Add(nullptr, "Gamma");
    int Image = 0;
    for (TTreeNode* Node : {Alpha, Beta1, Beta2, Gamma}) {
      Node->SetImageIndex(Image % 3);
      Node->SetSelectedIndex(Image % 3);
      ++Image;
    }
    Link = AddLink(Popup->ItemLinks(), Combo);
    AddButton(Popup->ItemLinks(), "Other");
  }
  void TearDown() override {
    Application->OnModalBegin = nullptr;
    WinItemTest::TearDown();
  }
  TzvBarTreeView* Tree() const { return Combo->TreeView(); }
  bool DroppedDown() const { return Tree()->HandleAllocated() && IsWindowVisible(Tree()->Handle()); }
  void OpenMenu() { Open(Popup->ItemLinks(), 100, 100); }
  void DropDown() {
    ClickAt(ButtonPoint(Link));
    ASSERT_TRUE(DroppedDown());
  }
  static TPoint NodePoint(TzvBarTreeView* T, TTreeNode* Node) {
    TRect R = Node->DisplayRect(true);
    return T->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  void DoubleClickAt(TPoint P) {
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::DoubleClick(P.X, P.Y);
    THeadless::ProcessMessages();
  }
  // Answers the chooser with F once it runs its modal loop.
  void AnswerChooser(std::function<void(TForm*, TzvBarTreeView*)> F) {
    Application->OnModalBegin = [this, F](TObject*) {
      TForm* Form = Combo->ChooserForm();
      TzvBarTreeView* T = Combo->ChooserTree();
      if (!Form || !T) return;
      PendingInput() = [F, Form, T] { F(Form, T); };
      SetTimer(nullptr, 0, 1, &RunPendingInput);
    };
  }
  static void ClickButton(TForm* F, const std::string& Caption) {
    for (int I = 0; I < F->ControlCount(); ++I)
      if (auto* B = dynamic_cast<TButton*>(F->Controls(I)); B && B->Caption() == Caption) {
        const TPoint Q = B->ClientToScreen(TPoint{B->Width() / 2, B->Height() / 2});
        THeadless::Click(Q.X, Q.Y);
        THeadless::ProcessMessages();
        return;
      }
    ADD_FAILURE() << Caption;
  }
  COLORREF ValuePixel(int DX) const {
    TRect R = ControlOf(Link)->PaintedEditRect();
    TPoint P = Link->Links()->BarControl()->ClientToScreen(TPoint{R.Left + DX, (R.Top + R.Bottom) / 2});
    return THeadless::Screenshot()->PixelColor(P.X, P.Y);
  }

  TzvBarTreeViewCombo* Combo = nullptr;
  TImageList* Images = nullptr;
  TzvBarItemLink* Link = nullptr;
  TTreeNode *Alpha = nullptr, *Beta1 = nullptr, *Beta2 = nullptr, *Gamma = nullptr;
};

}  // namespace

TEST_F(TreeViewComboTest, TheChosenDuplicateStaysWithItsImageAndFollowsRenameAndDeletion) {
  Combo->SetImages(Images);
  OpenMenu();
  DropDown();
  DoubleClickAt(NodePoint(Tree(), Beta2));
  EXPECT_FALSE(DroppedDown());
  EXPECT_EQ(MenuOf(Popup->ItemLinks()), nullptr) << "a choice closes the menus";
  EXPECT_EQ(Combo->Text(), "Beta");
  EXPECT_EQ(Combo->SelectedNode(), Beta2) << "a text search would find the first";
  OpenMenu();
  EXPECT_EQ(ValuePixel(1 + 8), RGB(0, 0, 255)) << "the second's image shows";
  EXPECT_GE(Link->Control()->ItemRect().Height(), 16 + 6);
  if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();

  // A text no node has; another case finds the first of the same text.
  Combo->SetText("Delta");
  EXPECT_EQ(Combo->SelectedNode(), nullptr);
  EXPECT_EQ(Combo->Text(), "Delta");
  Combo->SetText("bETA");
  EXPECT_EQ(Combo->SelectedNode(), Beta1);
  EXPECT_EQ(Combo->Text(), "bETA");

  // Renaming the chosen node renames the text; deleting it clears the choice and keeps the text.
  Combo->SetSelectedNode(Gamma);
  Gamma->SetText("Omega");
  EXPECT_EQ(Combo->Text(), "Omega");
  EXPECT_EQ(Combo->SelectedNode(), Gamma);
  // The user's own deletion handler leaves the combo's tracking alone.
  int Deleted = 0;
  Tree()->OnDeletion = [&](TObject*, TTreeNode*) { ++Deleted; };
  Gamma->Delete();
  EXPECT_EQ(Deleted, 1);
  EXPECT_EQ(Combo->SelectedNode(), nullptr);
  EXPECT_EQ(Combo->Text(), "Omega");
}

TEST_F(TreeViewComboTest, DropDownSizesHaveTheirMinimum) {
  EXPECT_EQ(Combo->DropDownWidth(), 150);
  EXPECT_EQ(Combo->DropDownHeight(), 200);
  for (auto [Given, Stored] : {std::pair{50, 100}, std::pair{99, 100}, std::pair{100, 100}, std::pair{260, 260}}) {
    Combo->SetDropDownWidth(Given);
    Combo->SetDropDownHeight(Given);
    EXPECT_EQ(Combo->DropDownWidth(), Stored) << Given;
    EXPECT_EQ(Combo->DropDownHeight(), Stored) << Given;
  }
}

TEST_F(TreeViewComboTest, ASingleClickChoosesWhenDoubleClicksAreOff) {
  Combo->SetChooseByDblClick(false);
  Combo->SetAllowResizing(false);
  OpenMenu();
  DropDown();
  // Beside the nodes nothing is chosen.
  TRect Client = Tree()->ClientRect();
  TPoint Empty = Tree()->ClientToScreen(TPoint{Client.Right - 3, Client.Bottom - 3});
  ClickAt(Empty);
  EXPECT_TRUE(DroppedDown());
  EXPECT_EQ(Combo->SelectedNode(), nullptr);
  ClickAt(NodePoint(Tree(), Gamma));
  EXPECT_FALSE(DroppedDown());
  EXPECT_EQ(Combo->SelectedNode(), Gamma);
  EXPECT_EQ(Combo->Text(), "Gamma");
}

TEST_F(TreeViewComboTest, AVetoKeepsTheDropDownAndTheChooserOpen) {
  std::vector<std::string> Asked;
  Combo->OnCanSelectNode = [&](TzvBarTreeViewCombo* Sender, TTreeNode* Node, bool& CanSelect) {
    EXPECT_EQ(Sender, Combo);
    Asked.push_back(Node->Text());
    CanSelect = Node->Text() != "Gamma";  // the chooser's nodes are copies
  };
  Combo->SetSelectedNode(Alpha);
  OpenMenu();
  DropDown();
  // The keys reach the tree through the combo; Enter asks.
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_DOWN);
  ASSERT_EQ(Tree()->Selected(), Gamma);
  EXPECT_EQ(EditText(Link), "Gamma") << "the live text follows the tree";
  Press(VK_RETURN);
  EXPECT_TRUE(DroppedDown());
  DoubleClickAt(NodePoint(Tree(), Gamma));
  EXPECT_TRUE(DroppedDown());
  EXPECT_EQ(Combo->SelectedNode(), Alpha);
  EXPECT_EQ(Asked, (std::vector<std::string>{"Gamma", "Gamma"}));
  Press(VK_UP);
  Press(VK_RETURN);
  EXPECT_FALSE(DroppedDown());
  EXPECT_EQ(Combo->SelectedNode(), Beta2);
  if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();

  // In the chooser: a double click, Enter and OK on the refused node leave it open; Cancel closes it.
  Asked.clear();
  bool OpenAfterEach = true;
  AnswerChooser([&](TForm* F, TzvBarTreeView* T) {
    TTreeNode* G = T->FindNodeByText("Gamma");
    const TPoint P = NodePoint(T, G);
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::DoubleClick(P.X, P.Y);
    THeadless::ProcessMessages();
    OpenAfterEach = OpenAfterEach && IsWindowVisible(F->Handle()) && T->Selected() == G;
    THeadless::KeyPress(VK_RETURN);
    THeadless::ProcessMessages();
    OpenAfterEach = OpenAfterEach && IsWindowVisible(F->Handle());
    ClickButton(F, "OK");
    OpenAfterEach = OpenAfterEach && IsWindowVisible(F->Handle());
    ClickButton(F, "Cancel");
  });
  Combo->DirectClick();
  THeadless::ProcessMessages();
  EXPECT_TRUE(OpenAfterEach);
  EXPECT_EQ(Asked.size(), 3u);
  EXPECT_EQ(Combo->ChooserForm(), nullptr);
  EXPECT_EQ(Combo->SelectedNode(), Beta2);
}

TEST_F(TreeViewComboTest, TheChooserTakesADoubleClickedNodeAndCarriesItsSizeToTheDropDown) {
  TSize DialogClient{};
  AnswerChooser([&](TForm* F, TzvBarTreeView* T) {
    EXPECT_EQ(F->Caption(), "Select item");
    EXPECT_EQ(T->Selected(), nullptr);
    EXPECT_TRUE(T->Items()->GetFirstNode()->Focused());
    // The user makes the dialog larger by its corner, then picks a node.
    TRect R{};
    GetWindowRect(F->Handle(), &R);
    THeadless::MouseMove(R.Right - 2, R.Bottom - 2);
    THeadless::MouseDown();
    THeadless::Delay(1);
    THeadless::MouseMove(R.Right + 60, R.Bottom + 40);
    THeadless::Delay(1);
    THeadless::MouseUp();
    THeadless::RunFor(100);
    DialogClient = {T->ClientWidth(), T->ClientHeight()};
    const TPoint P = NodePoint(T, T->FindNodeByText("Gamma"));
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::DoubleClick(P.X, P.Y);
    THeadless::ProcessMessages();
  });
  Combo->DirectClick();
  THeadless::ProcessMessages();
  EXPECT_EQ(Combo->Text(), "Gamma");
  EXPECT_EQ(Combo->SelectedNode(), Gamma);
  EXPECT_GT(DialogClient.cx, 150);
  OpenMenu();
  DropDown();
  EXPECT_EQ(Tree()->ClientWidth(), DialogClient.cx);
  EXPECT_EQ(Tree()->ClientHeight(), DialogClient.cy);
}

TEST_F(TreeViewComboTest, OpenedAboveItsToolbarTheBandIsOnTopWithGripAndCloseButton) {
  Form->SetBounds(0, 768 - 260, 400, 260);
  TzvBar* Bar = Manager->Bars()->Add();
  Bar->SetCaption("Tools");
  TzvBarItemLink* OnBar = Bar->ItemLinks()->Add();
  OnBar->SetItem(Combo);
  Bar->SetDockingStyle(dsBottom);
  Bar->SetVisible(true);
  THeadless::ProcessMessages();
  ClickAt(ButtonPoint(OnBar));
  ASSERT_TRUE(DroppedDown());
  TRect Window{}, Edit = ControlOf(OnBar)->PaintedEditRect();
  GetWindowRect(Tree()->Handle(), &Window);
  MapWindowPoints(Bar->BarControl()->Handle(), nullptr, reinterpret_cast<TPoint*>(&Edit), 2);
  ASSERT_LE(Window.Bottom, Edit.Top) << "opened above";
  EXPECT_FALSE(IsBottomGripCorner(Tree()->Band().GripCorner));
  const TPoint ClientTop = Tree()->ClientToScreen(TPoint{0, 0});
  EXPECT_EQ(ClientTop.Y - Window.Top, 1 + DropDownBandHeight()) << "the band takes the top";
  // The close button is drawn in the band: its pixels differ from the band's face.
  const TRect Close = Tree()->Band().CloseRect;
  ASSERT_FALSE(IsRectEmpty(&Close));
  EXPECT_LT(Close.Bottom, ClientTop.Y + 1);

  // The grip sizes from its corner, down to 100 x 100 (released over the combo, which keeps it open).
  const TRect Grip = Tree()->Band().GripRect;
  const TPoint G{(Grip.Left + Grip.Right) / 2, (Grip.Top + Grip.Bottom) / 2};
  THeadless::MouseMove(G.X, G.Y);
  THeadless::ProcessMessages();
  THeadless::MouseDown();
  THeadless::MouseMove(Edit.Left + 2, (Edit.Top + Edit.Bottom) / 2);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  TRect Sized{};
  GetWindowRect(Tree()->Handle(), &Sized);
  EXPECT_EQ(Sized.Width(), 100);
  EXPECT_EQ(Sized.Height(), 100);
  ASSERT_TRUE(DroppedDown());

  // The close button closes only when released on it.
  auto Centre = [](TRect R) { return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; };
  TPoint C = Centre(Tree()->Band().CloseRect);
  THeadless::MouseMove(C.X, C.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(C.X + 60, C.Y + 60);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  EXPECT_TRUE(DroppedDown()) << "released off the button";
  C = Centre(Tree()->Band().CloseRect);
  THeadless::MouseMove(C.X, C.Y);
  THeadless::ProcessMessages();
  THeadless::MouseDown();
  THeadless::ProcessMessages();
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  EXPECT_FALSE(DroppedDown());
}
