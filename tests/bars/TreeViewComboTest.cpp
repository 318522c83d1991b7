// The tree-view combo: the chosen node and its text in step (duplicates, renames, deletions), choosing in
// the drop-down by mouse and keys with the veto, the band of grip and close button, and the chooser dialog.

#include <functional>
#include <string>
#include <utility>

#include "WinItemFixture.h"
#include "bars/zvBarExtItems.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Filer.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// A single slot for the chooser's scripted answer. A new answer replaces any pending one.
std::function<void()>& PendingInput() {
  static std::function<void()> F;
  return F;
}

void RunPendingInput(HWND, UINT, UINT_PTR Id, DWORD) {
  KillTimer(nullptr, Id);
  // The timer is killed so it fires once. exchange empties the slot before F runs, so F can store
  // a new answer, and an empty slot does nothing.
  if (auto F = std::exchange(PendingInput(), nullptr)) F();
}

// Builds a combo with four top-level nodes, two of which share the text "Beta", and a list of
// three solid 16x16 images. The combo is linked into the popup ahead of an "Other" button.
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
    // Image indices come out as 0 red, 1 lime, 2 blue.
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
    // Index i % 3 gives Alpha 0 (red), Beta1 1 (lime), Beta2 2 (blue) and Gamma 0 (red). This is
    // why Beta2's image is expected to be blue.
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
    // The handler captures this and the test's answer, so it is cleared before the fixture goes
    // away.
    Application->OnModalBegin = nullptr;
    WinItemTest::TearDown();
  }
  TzvBarTreeView* Tree() const { return Combo->TreeView(); }
  // With no handle allocated yet, the tree has never dropped down, so the result is false.
  bool DroppedDown() const { return Tree()->HandleAllocated() && IsWindowVisible(Tree()->Handle()); }
  void OpenMenu() { Open(Popup->ItemLinks(), 100, 100); }
  // The ASSERT returns only from this helper. Callers go on checking state after a failure.
  void DropDown() {
    ClickAt(ButtonPoint(Link));
    ASSERT_TRUE(DroppedDown());
  }
  static TPoint NodePoint(TzvBarTreeView* T, TTreeNode* Node) {
    // Centre of the node's text rectangle, mapped from the tree's client area to the screen.
    TRect R = Node->DisplayRect(true);
    return T->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  void DoubleClickAt(TPoint P) {
    // Waiting past the double-click time stops an earlier click from pairing with the first click
    // of this one.
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::DoubleClick(P.X, P.Y);
    THeadless::ProcessMessages();
  }
  // Answers the chooser with F once it runs its modal loop.
  void AnswerChooser(std::function<void(TForm*, TzvBarTreeView*)> F) {
    // Runs at the start of each modal loop while it stays set. If the chooser's form or tree does
    // not exist yet, nothing is armed. Otherwise a 1 ms timer runs F from inside the chooser's own
    // loop, after that loop has started.
    Application->OnModalBegin = [this, F](TObject*) {
      TForm* Form = Combo->ChooserForm();
      TzvBarTreeView* T = Combo->ChooserTree();
      if (!Form || !T) return;
      PendingInput() = [F, Form, T] { F(Form, T); };
      SetTimer(nullptr, 0, 1, &RunPendingInput);
    };
  }
  static void ClickButton(TForm* F, const std::string& Caption) {
    // Looks only at the form's direct controls. If no button matches, the caption is recorded as a
    // failure.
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
    // Reads the screen pixel DX pixels right of the painted edit rectangle's left edge, at its
    // vertical middle. The edit rectangle is given in the client coordinates of the bar control
    // that shows the link.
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
  // Choosing Beta2 by double click closes both the drop-down and the menu, and keeps the node
  // itself rather than the first node with that text.
  DoubleClickAt(NodePoint(Tree(), Beta2));
  EXPECT_FALSE(DroppedDown());
  EXPECT_EQ(MenuOf(Popup->ItemLinks()), nullptr) << "a choice closes the menus";
  EXPECT_EQ(Combo->Text(), "Beta");
  EXPECT_EQ(Combo->SelectedNode(), Beta2) << "a text search would find the first";
  OpenMenu();
  // Beta2 has image index 2, so the pixel 9 px into the value area is blue.
  EXPECT_EQ(ValuePixel(1 + 8), RGB(0, 0, 255)) << "the second's image shows";
  EXPECT_GE(Link->Control()->ItemRect().Height(), 16 + 6);
  // Closes any open menu so the following SetText calls run with nothing shown.
  if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();

  // A text no node has; another case finds the first of the same text.
  Combo->SetText("Delta");
  EXPECT_EQ(Combo->SelectedNode(), nullptr);
  EXPECT_EQ(Combo->Text(), "Delta");
  // The match ignores case and takes the first node, Beta1, while Text keeps the typed casing.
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
  // The handler is installed on the drop-down tree itself. The test checks that it is still called
  // once and that the combo still drops its choice.
  Tree()->OnDeletion = [&](TObject*, TTreeNode*) { ++Deleted; };
  Gamma->Delete();
  EXPECT_EQ(Deleted, 1);
  EXPECT_EQ(Combo->SelectedNode(), nullptr);
  EXPECT_EQ(Combo->Text(), "Omega");
}

TEST_F(TreeViewComboTest, DropDownSizesHaveTheirMinimum) {
  // The defaults are 150 wide and 200 high. Smaller values are raised to 100: 50 and 99 are stored
  // as 100, while 100 and 260 are kept.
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
  // A point 3 px in from the bottom-right corner of the tree's client area. Clicking there leaves
  // the drop-down open with nothing chosen.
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
  // Records each node it is asked about. It refuses by text because the chooser tree holds copies,
  // so pointer comparison with Gamma would miss them.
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
  // Enter, and then the double click, each ask about Gamma and are refused. The drop-down stays
  // open and Alpha remains chosen.
  Press(VK_RETURN);
  EXPECT_TRUE(DroppedDown());
  DoubleClickAt(NodePoint(Tree(), Gamma));
  EXPECT_TRUE(DroppedDown());
  EXPECT_EQ(Combo->SelectedNode(), Alpha);
  EXPECT_EQ(Asked, (std::vector<std::string>{"Gamma", "Gamma"}));
  // Up moves to Beta2. Enter is accepted, which closes the drop-down and chooses Beta2.
  Press(VK_UP);
  Press(VK_RETURN);
  EXPECT_FALSE(DroppedDown());
  EXPECT_EQ(Combo->SelectedNode(), Beta2);
  if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();

  // In the chooser: a double click, Enter and OK on the refused node leave it open; Cancel closes it.
  Asked.clear();
  // Becomes false as soon as any step finds the chooser closed, or the double click fails to
  // select G.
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
  // DirectClick opens the chooser modally. The armed answer then runs inside that loop, and Cancel
  // ends it. Three refusals are expected, one each for the double click, Enter and OK. The choice
  // stays at Beta2.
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
    // The chooser opens with nothing selected but with the focus on the first node.
    EXPECT_TRUE(T->Items()->GetFirstNode()->Focused());
    // The user makes the dialog larger by its corner, then picks a node.
    TRect R{};
    GetWindowRect(F->Handle(), &R);
    // Presses 2 px inside the dialog's bottom-right corner, then drags 62 px right and 42 px down.
    THeadless::MouseMove(R.Right - 2, R.Bottom - 2);
    THeadless::MouseDown();
    THeadless::Delay(1);
    THeadless::MouseMove(R.Right + 60, R.Bottom + 40);
    THeadless::Delay(1);
    THeadless::MouseUp();
    THeadless::RunFor(100);
    // The tree's client size is read after the resize, so that the drop-down can be compared with
    // it later.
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
  // Wider than the default drop-down width of 150, so the carried size is told apart from the
  // default.
  EXPECT_GT(DialogClient.cx, 150);
  OpenMenu();
  DropDown();
  EXPECT_EQ(Tree()->ClientWidth(), DialogClient.cx);
  EXPECT_EQ(Tree()->ClientHeight(), DialogClient.cy);
}

TEST_F(TreeViewComboTest, OpenedAboveItsToolbarTheBandIsOnTopWithGripAndCloseButton) {
  // The form's bottom edge is at y 768. With the bar docked at the bottom, the drop-down is
  // expected to open above the edit.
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
  // Converts both corners of the edit rectangle from the bar control's client coordinates to the
  // screen.
  MapWindowPoints(Bar->BarControl()->Handle(), nullptr, reinterpret_cast<TPoint*>(&Edit), 2);
  ASSERT_LE(Window.Bottom, Edit.Top) << "opened above";
  EXPECT_FALSE(IsBottomGripCorner(Tree()->Band().GripCorner));
  const TPoint ClientTop = Tree()->ClientToScreen(TPoint{0, 0});
  // The client area starts 1 px plus the band height below the window's top edge.
  EXPECT_EQ(ClientTop.Y - Window.Top, 1 + DropDownBandHeight()) << "the band takes the top";
  // The close button is drawn in the band: its pixels differ from the band's face.
  const TRect Close = Tree()->Band().CloseRect;
  ASSERT_FALSE(IsRectEmpty(&Close));
  // The band rectangles are used as screen coordinates here. The close button must end at or above
  // the client area's top.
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
  // Press on the close button, move 60 px away, and release. The drop-down must stay open.
  THeadless::MouseMove(C.X, C.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(C.X + 60, C.Y + 60);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  EXPECT_TRUE(DroppedDown()) << "released off the button";
  // The centre is read again after the first attempt, before pressing and releasing in place,
  // which closes the drop-down.
  C = Centre(Tree()->Band().CloseRect);
  THeadless::MouseMove(C.X, C.Y);
  THeadless::ProcessMessages();
  THeadless::MouseDown();
  THeadless::ProcessMessages();
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  EXPECT_FALSE(DroppedDown());
}

namespace {

// The colour of the first pixel of Colour left of a node's text in the drop-down, on the composed screen.
bool ShowsImageOf(TzvBarTreeView* Tree, TTreeNode* Node, COLORREF Colour) {
  // Scans the node's middle row from the tree's left edge up to the text. It returns true at the
  // first pixel of the given colour.
  const TRect Text = Node->DisplayRect(true);
  const int Y = (Text.Top + Text.Bottom) / 2;
  auto Shot = THeadless::Screenshot();
  for (int X = 0; X < Text.Left; ++X) {
    const TPoint P = Tree->ClientToScreen(TPoint{X, Y});
    if (Shot->PixelColor(P.X, P.Y) == Colour) return true;
  }
  return false;
}

// The screen point of a node's expand button.
TPoint ExpandButtonPoint(TzvBarTreeView* Tree, TTreeNode* Node) {
  // Returns a point 2 px right of the first column that hit-tests as the expand button. If there
  // is none, it records a failure and returns the origin.
  const TRect Text = Node->DisplayRect(true);
  const int Y = (Text.Top + Text.Bottom) / 2;
  for (int X = 0; X < Text.Left; ++X)
    if (Tree->GetHitTestInfoAt(X, Y).Contains(htOnButton)) return Tree->ClientToScreen(TPoint{X + 2, Y});
  ADD_FAILURE() << "no expand button beside " << Node->Text();
  return {};
}

}  // namespace

// The drop-down's tree events reach the combo's events of the same names, with the tree as sender; what a
// handler answers (a veto, an image, an order) holds in the tree.
TEST_F(TreeViewComboTest, TheDropDownsTreeEventsReachTheCombo) {
  // A child under Alpha gives Alpha an expand button to click and to collapse.
  Combo->Items()->AddChild(Alpha, "Alpha child");
  Combo->SetImages(Images);
  std::vector<std::string> Events;
  // Checks that the sender is the drop-down tree and records the event as "event text", with "nil"
  // for no node.
  auto Note = [&](TObject* Sender, const char* Event, TTreeNode* N) {
    EXPECT_EQ(Sender, Tree()) << Event;
    Events.push_back(std::string(Event) + " " + (N ? N->Text() : "nil"));
  };
  bool AllowCollapse = false;
  Combo->OnExpanding = [&](TObject* S, TTreeNode* N, bool&) { Note(S, "expanding", N); };
  Combo->OnExpanded = [&](TObject* S, TTreeNode* N) { Note(S, "expanded", N); };
  Combo->OnCollapsing = [&](TObject* S, TTreeNode* N, bool& Allow) {
    Note(S, "collapsing", N);
    Allow = AllowCollapse;
  };
  Combo->OnCollapsed = [&](TObject* S, TTreeNode* N) { Note(S, "collapsed", N); };
  Combo->OnChanging = [&](TObject* S, TTreeNode* N, bool& Allow) {
    Note(S, "changing", N);
    Allow = N != Gamma;
  };
  Combo->OnTreeViewChange = [&](TObject* S, TTreeNode* N) { Note(S, "change", N); };
  // Every node asks for the blue picture, and the selected one for the green.
  Combo->OnGetImageIndex = [&](TObject* S, TTreeNode* N) {
    EXPECT_EQ(S, Tree());
    // The index is written only when it differs, so a node that already has it is left untouched.
    if (N->ImageIndex() != 2) N->SetImageIndex(2);
  };
  Combo->OnGetSelectedIndex = [&](TObject* S, TTreeNode* N) {
    EXPECT_EQ(S, Tree());
    if (N->SelectedIndex() != 1) N->SetSelectedIndex(1);
  };

  OpenMenu();
  DropDown();
  // Drops the events that the drop-down raised on opening, so the list holds only the steps that
  // follow.
  Events.clear();
  EXPECT_TRUE(ShowsImageOf(Tree(), Beta1, RGB(0, 0, 255))) << "the image the handler gave";
  ClickAt(ExpandButtonPoint(Tree(), Alpha));
  EXPECT_TRUE(Alpha->Expanded());
  // Keeps the click on Alpha from pairing with the expand click into a double click.
  THeadless::RunFor(GetDoubleClickTime() + 1);
  ClickAt(NodePoint(Tree(), Alpha));
  ASSERT_TRUE(DroppedDown());
  ASSERT_EQ(Tree()->Selected(), Alpha);
  EXPECT_TRUE(ShowsImageOf(Tree(), Alpha, RGB(0, 255, 0))) << "the selected image the handler gave";
  // The first Left is refused by OnCollapsing, which is logged once. After AllowCollapse, the
  // second Left logs collapsing and then collapsed.
  Press(VK_LEFT);
  EXPECT_TRUE(Alpha->Expanded()) << "the handler refused the collapse";
  AllowCollapse = true;
  Press(VK_LEFT);
  EXPECT_FALSE(Alpha->Expanded());
  // Gamma is refused: the selection stays where it was.
  Press(VK_END);
  EXPECT_EQ(Tree()->Selected(), Alpha);
  EXPECT_EQ(Events, (std::vector<std::string>{"expanding Alpha", "expanded Alpha", "changing Alpha", "change Alpha",
                                              "collapsing Alpha", "collapsing Alpha", "collapsed Alpha",
                                              "changing Gamma"}));
  if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();

  // A sorted drop-down takes the handler's order: here the reverse of the texts.
  Combo->OnCompare = [&](TObject* S, TTreeNode* A, TTreeNode* B, LPARAM, int& Compare) {
    EXPECT_EQ(S, Tree());
    Compare = AnsiCompareText(B->Text(), A->Text());
  };
  Combo->SetSortType(stText);
  std::vector<std::string> Order;
  for (TTreeNode* N = Combo->Items()->GetFirstNode(); N; N = N->GetNextSibling()) Order.push_back(N->Text());
  EXPECT_EQ(Order, (std::vector<std::string>{"Gamma", "Beta", "Beta", "Alpha"}));
  OpenMenu();
  DropDown();
  EXPECT_LT(Gamma->DisplayRect(true).Top, Alpha->DisplayRect(true).Top) << "drawn in that order";
}

namespace {

// A form class whose three published methods count calls. Streaming binds the combo's events to
// these methods by name.
class TTreeEventsForm : public TForm {
  ZV_CLASS(TTreeEventsForm, TForm)
  using TForm::TForm;
  static void Publish(TPropertyList& L) {
    L.Method("TreeNode", &TTreeEventsForm::TreeNode);
    L.Method("TreeAllow", &TTreeEventsForm::TreeAllow);
    L.Method("TreeCompare", &TTreeEventsForm::TreeCompare);
  }
  void TreeNode(TObject*, TTreeNode*) { ++Calls; }
  void TreeAllow(TObject*, TTreeNode*, bool&) { ++Calls; }
  void TreeCompare(TObject*, TTreeNode*, TTreeNode*, LPARAM, int&) { ++Calls; }
  int Calls = 0;
};

}  // namespace

// The tree events are published: a form definition binds them to the form's methods and writes them back.
TEST_F(TreeViewComboTest, TheTreeEventsStreamWithTheForm) {
  // The function-local static registers the class once, even if the test runs again.
  static bool Registered = (RegisterClass(TTreeEventsForm::StaticClass()), true);
  (void)Registered;
  // Nine pairs of event property and method name, used both to build the definition and to check
  // what is written back.
  const char* const Bound[][2] = {
      {"OnChanging", "TreeAllow"},  {"OnCollapsed", "TreeNode"},       {"OnCollapsing", "TreeAllow"},
      {"OnCompare", "TreeCompare"}, {"OnExpanded", "TreeNode"},        {"OnExpanding", "TreeAllow"},
      {"OnGetImageIndex", "TreeNode"}, {"OnGetSelectedIndex", "TreeNode"}, {"OnTreeViewChange", "TreeNode"},
  };
  std::string Text =
      "object TreeEventsForm: TTreeEventsForm\n"
      "  object Manager: TzvBarManager\n"
      "    object Combo: TzvBarTreeViewCombo\n"
      "      Category = 0\n";
  // Each binding is indented as a property of Combo.
  for (auto& B : Bound) Text += std::string("      ") + B[0] + " = " + B[1] + "\n";
  Text += "    end\n  end\nend\n";
  auto* F = static_cast<TTreeEventsForm*>(ReadComponent(Text, New<TTreeEventsForm>(Application, 0)));
  auto* C = static_cast<TzvBarTreeViewCombo*>(F->FindComponent("Combo"));
  ASSERT_NE(C, nullptr);
  bool Allow = true;
  int Compare = 0;
  // Each event is called once with empty arguments. The bound methods ignore their arguments and
  // only count.
  C->OnChanging(nullptr, nullptr, Allow);
  C->OnCollapsed(nullptr, nullptr);
  C->OnCollapsing(nullptr, nullptr, Allow);
  C->OnCompare(nullptr, nullptr, nullptr, 0, Compare);
  C->OnExpanded(nullptr, nullptr);
  C->OnExpanding(nullptr, nullptr, Allow);
  C->OnGetImageIndex(nullptr, nullptr);
  C->OnGetSelectedIndex(nullptr, nullptr);
  C->OnTreeViewChange(nullptr, nullptr);
  EXPECT_EQ(F->Calls, 9) << "each event calls the form's method";
  // Every binding must appear in the written text. Reading that text into a new form and writing
  // it again must give the same text.
  const std::string Written = WriteComponent(F);
  for (auto& B : Bound) EXPECT_NE(Written.find(std::string(B[0]) + " = " + B[1] + "\n"), std::string::npos) << B[0];
  F->Free();
  auto* Again = ReadComponent(Written, New<TTreeEventsForm>(Application, 0));
  EXPECT_EQ(WriteComponent(Again), Written);
  Again->Free();
}
