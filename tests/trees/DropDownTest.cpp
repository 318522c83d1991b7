// The drop-down tree editors: opening, choosing, closing, placement and the field-bound
// and lookup editors.

#include <gtest/gtest.h>

#include <algorithm>

#include "DBTreeFixture.h"
#include "TreeFixture.h"
#include "common/zvdropframe.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Filer.h"
#include "platform/db/Fields.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/System.h"
#include "trees/zvdbtrel.h"

namespace {

// How the confirmation of a deletion answers, and whether it closes the drop-down itself meanwhile.
struct TDropDownDeleteCase {
  // Answer is what the responder returns to the question; CloseInDialog makes it call
  // CloseUp(false) while the question is still open.
  const char* Name;
  TModalResult Answer;
  bool CloseInDialog;
};

// The four combinations feed both the plain and the data-aware deletion suites.
const auto DeleteCases = testing::Values(TDropDownDeleteCase{"Confirmed", mrOk, false},
                                         TDropDownDeleteCase{"Cancelled", mrCancel, false},
                                         TDropDownDeleteCase{"ConfirmedAfterClosing", mrOk, true},
                                         TDropDownDeleteCase{"CancelledAfterClosing", mrCancel, true});
std::string DeleteCaseName(const testing::TestParamInfo<TDropDownDeleteCase>& I) { return I.param.Name; }

class DropDownTest : public TreeTest {
 protected:
  // The unit registration runs once per process, through a function-local static, while every test
  // gets a fresh form at 100,100, 300 by 200.
  void SetUp() override {
    TreeTest::SetUp();
    static bool Registered = [] {
      RegisterDropDownTreeUnits();
      InitializeUnits();
      return true;
    }();
    (void)Registered;
    Form = NewForm(100, 100, 300, 200);
  }

  template <class T>
  T* NewEdit(int Left = 4, int Top = 20) {
    auto* E = New<T>(Form);
    E->SetParent(Form);
    E->SetBounds(Left, Top, 245, 21);
    Pump();
    return E;
  }

  // Builds A > B > C with D beside A: four items, two at the top level.
  static void FillItems(TCustomzvTreeViewEdit* E) {
    TTreeNodes* Items = E->Items();
    TTreeNode* A = Items->AddChild(nullptr, "A");
    TTreeNode* B = Items->AddChild(A, "B");
    Items->AddChild(B, "C");
    Items->AddChild(nullptr, "D");
  }

  // Walks the drop-down's nodes depth-first with GetNext and returns the first with that text, or
  // null when none is left, which the delete tests use to see removal.
  static TTreeNode* Find(TCustomzvVTreeViewEdit* E, const std::string& Text) {
    for (TTreeNode* N = E->TreeView()->Items()->GetFirstNode(); N; N = N->GetNext())
      if (N->Text() == Text) return N;
    return nullptr;
  }

  // Four pixels in from the right edge at mid-height, over the drop button.
  static TPoint ButtonPoint(TCustomzvVTreeViewEdit* E) {
    return E->ClientToScreen({E->ClientWidth() - 4, E->ClientHeight() / 2});
  }
  // Waiting past the double-click time keeps this click from pairing with an earlier one as a
  // double click.
  static void ClickAt(TPoint P) {
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::Click(P.X, P.Y);
    Pump();
  }
  static TRect TreeRect(TCustomzvVTreeViewEdit* E) {
    TRect R{};
    GetWindowRect(E->TreeView()->Handle(), &R);
    return R;
  }

  // The centre of the band's close button of an open drop-down whose band runs along its bottom.
  static TPoint CloseButtonPoint(TCustomzvVTreeViewEdit* E) {
    TRect W = TreeRect(E);
    const int Border = GetSystemMetrics(SM_CXBORDER);
    // The band is the bottom strip of DropDownBandHeight pixels inside the border; the point
    // returned is the middle of that strip.
    TRect Band{W.Left + Border, W.Bottom - Border - DropDownBandHeight() + 1, W.Right - Border, W.Bottom - Border};
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP Bitmap = CreateCompatibleBitmap(GetDC(nullptr), W.Right + 1, W.Bottom + 1);
    SelectObject(DC, Bitmap);
    DrawBandCloseButton(DC, Band, false, false, gcBottomRight);
    DeleteDC(DC);
    DeleteObject(Bitmap);
    return {(Band.Left + Band.Right) / 2, (Band.Top + Band.Bottom) / 2};
  }

  // Answers the confirmation of a deletion as Case says, closing the drop-down of E first when it says so.
  void AnswerDeletion(TCustomzvVTreeViewEdit* E, const TDropDownDeleteCase& Case) {
    // The responder captures the case by value and records each question's text, so tests can
    // check that exactly one was asked.
    SetMessageDialogResponder([this, E, Case](const TMessageDialogInfo& Info) {
      DialogTexts.push_back(Info.Text);
      if (Case.CloseInDialog) E->CloseUp(false);
      return Case.Answer;
    });
  }

  TForm* Form = nullptr;
};

// The drop button opens the tree directly below the edit, left edges aligned; the tree takes the
// focus while the form stays active, and Esc closes it without choosing.
TEST_F(DropDownTest, OpensWithButtonAltDownAndF4AndClosesWithEsc) {
  auto* E = NewEdit<TzvTreeViewEdit>();
  FillItems(E);
  ClickAt(ButtonPoint(E));
  ASSERT_TRUE(E->DroppedDown());
  EXPECT_TRUE(IsWindowVisible(E->TreeView()->Handle()));
  EXPECT_EQ(GetFocus(), E->TreeView()->Handle());
  EXPECT_EQ(GetActiveWindow(), Form->Handle()) << "the drop-down never takes the activation";
  TRect R = TreeRect(E);
  TRect W{};
  GetWindowRect(E->Handle(), &W);
  EXPECT_EQ(R.Top, W.Bottom);
  EXPECT_EQ(R.Left, W.Left);
  Key(VK_ESCAPE);
  EXPECT_FALSE(E->DroppedDown());
  EXPECT_FALSE(IsWindowVisible(E->TreeView()->Handle()));
  EXPECT_EQ(E->Text(), "");

  // First pass uses Alt+Down, second F4, since Modifiers of 0 picks VK_F4.
  for (UINT Modifiers : {UINT(THeadless::Alt), UINT(0)}) {
    E->SetFocus();
    Pump();
    EXPECT_EQ(GetFocus(), E->Handle());
    Key(Modifiers ? VK_DOWN : VK_F4, Modifiers);
    EXPECT_TRUE(E->DroppedDown());
    Key(VK_ESCAPE);
    EXPECT_FALSE(E->DroppedDown());
  }
}

// tvtsFull shows the dotted path, so C gives "A.B.C"; reopening selects C again from that text.
TEST_F(DropDownTest, EnterAndMouseChooseAndPathSelectsAgain) {
  auto* E = NewEdit<TzvTreeViewEdit>();
  E->SetTextStyle(tvtsFull);
  FillItems(E);
  std::vector<std::pair<std::string, bool>> Closes;
  E->OnCloseUp = [&](TObject*, bool Accept) { Closes.push_back({E->Text(), Accept}); };
  E->SetFocus();
  Key(VK_DOWN, THeadless::Alt);
  E->TreeView()->FullExpand();
  E->TreeView()->SetSelected(Find(E, "C"));
  Key(VK_RETURN);
  EXPECT_EQ(E->Text(), "A.B.C");
  Key(VK_DOWN, THeadless::Alt);
  EXPECT_EQ(E->GetSelected(), Find(E, "C"));
  // A double click on an item chooses it.
  TTreeNode* D = Find(E, "D");
  TPoint P = NodePoint(D);
  THeadless::RunFor(GetDoubleClickTime() + 1);
  THeadless::DoubleClick(P.X, P.Y);
  Pump();
  EXPECT_FALSE(E->DroppedDown());
  EXPECT_EQ(E->Text(), "D");
  ASSERT_EQ(Closes.size(), 2u);
  EXPECT_TRUE(Closes[1].second);
}

// With parents not selectable, selecting A, which has children, is refused, while the leaf C is
// taken and Enter writes it.
TEST_F(DropDownTest, ParentsRefusedWhenNotSelectable) {
  auto* E = NewEdit<TzvTreeViewEdit>();
  E->SetCanSelectParents(false);
  FillItems(E);
  E->SetFocus();
  Key(VK_F4);
  E->TreeView()->FullExpand();
  E->TreeView()->SetSelected(Find(E, "A"));
  EXPECT_NE(E->GetSelected(), Find(E, "A"));
  E->TreeView()->SetSelected(Find(E, "C"));
  EXPECT_EQ(E->GetSelected(), Find(E, "C"));
  Key(VK_RETURN);
  EXPECT_EQ(E->Text(), "C");
}

// A press on another control closes the tree without choosing and leaves that control active.
TEST_F(DropDownTest, PressingElsewhereClosesWithoutChoosing) {
  // The other control sits above, where the drop-down does not cover it.
  auto* E = NewEdit<TzvTreeViewEdit>(4, 80);
  auto* Other = NewEdit<TzvTreeViewEdit>(4, 20);
  FillItems(E);
  ClickAt(ButtonPoint(E));
  ASSERT_TRUE(E->DroppedDown());
  ClickAt(Other->ClientToScreen({5, 5}));
  EXPECT_FALSE(E->DroppedDown());
  EXPECT_EQ(E->Text(), "");
  EXPECT_EQ(Form->ActiveControl(), Other);
}

// The form sits at 600 with height 160, so below the edit there is too little room: the tree opens
// above it, its bottom on the edit's top.
TEST_F(DropDownTest, FlipsAboveNearTheScreenBottomAndKeepsTheMinimum) {
  Form->SetBounds(100, 600, 300, 160);
  Pump();
  auto* E = NewEdit<TzvTreeViewEdit>(4, 60);
  FillItems(E);
  ClickAt(ButtonPoint(E));
  ASSERT_TRUE(E->DroppedDown());
  TRect W{};
  GetWindowRect(E->Handle(), &W);
  TRect R = TreeRect(E);
  EXPECT_EQ(R.Bottom, W.Top);
  Key(VK_ESCAPE);

  // Few rows still give the window its minimum tracking height.
  E->SetDropDownRows(0);
  E->SetFocus();
  Key(VK_F4);
  EXPECT_GE(TreeRect(E).Height(), 100);
  Key(VK_ESCAPE);
  EXPECT_GE(E->DropDownRows(), 2);
}

// Dragging the bottom-right corner by 60 and 80 resizes the tree by exactly that; the width is
// kept exactly, while the reopened height only comes within 13 pixels of the dragged one.
TEST_F(DropDownTest, GripResizesAndTheSizeIsRemembered) {
  auto* E = NewEdit<TzvTreeViewEdit>();
  FillItems(E);
  ClickAt(ButtonPoint(E));
  ASSERT_TRUE(E->DroppedDown());
  TRect R = TreeRect(E);
  TPoint Grip{R.Right - 4, R.Bottom - 4};
  THeadless::MouseMove(Grip.X, Grip.Y);
  Pump();
  THeadless::MouseDown();
  THeadless::MouseMove(Grip.X + 60, Grip.Y + 80);
  THeadless::MouseUp();
  Pump();
  TRect Sized = TreeRect(E);
  EXPECT_EQ(Sized.Width(), R.Width() + 60);
  EXPECT_EQ(Sized.Height(), R.Height() + 80);
  Key(VK_ESCAPE);
  EXPECT_EQ(E->DropDownWidth(), Sized.Width());
  E->SetFocus();
  Key(VK_F4);
  EXPECT_EQ(TreeRect(E).Width(), Sized.Width());
  EXPECT_NEAR(TreeRect(E).Height(), Sized.Height(), 13);
}

// After moving the editor to another form, its own four items and their image indexes remain and
// it still opens.
TEST_F(DropDownTest, OwnItemsSurviveANewParentWindow) {
  auto* E = NewEdit<TzvTreeViewEdit>();
  FillItems(E);
  Find(E, "C")->SetImageIndex(2);
  Find(E, "C")->SetSelectedIndex(3);
  TForm* Other = NewForm(400, 100, 300, 200);
  E->SetParent(Other);
  Pump();
  ASSERT_EQ(E->Items()->Count(), 4);
  EXPECT_EQ(Find(E, "C")->ImageIndex(), 2);
  EXPECT_EQ(Find(E, "C")->SelectedIndex(), 3);
  ClickAt(ButtonPoint(E));
  EXPECT_TRUE(E->DroppedDown());
  Key(VK_ESCAPE);
}

// The band's close button acts on release, not press; it closes with Accept false, chooses nothing
// though D was selected, and gives the focus back to the edit.
TEST_F(DropDownTest, BandCloseButtonClosesWithoutChoosing) {
  auto* E = NewEdit<TzvTreeViewEdit>();
  FillItems(E);
  std::vector<bool> Closes;
  E->OnCloseUp = [&](TObject*, bool Accept) { Closes.push_back(Accept); };
  ClickAt(ButtonPoint(E));
  ASSERT_TRUE(E->DroppedDown());
  E->TreeView()->SetSelected(Find(E, "D"));
  TPoint P = CloseButtonPoint(E);
  THeadless::RunFor(GetDoubleClickTime() + 1);
  THeadless::MouseMove(P.X, P.Y);
  Pump();
  THeadless::MouseDown();
  Pump();
  EXPECT_TRUE(E->DroppedDown()) << "the press alone does not close";
  THeadless::MouseUp();
  Pump();
  EXPECT_FALSE(E->DroppedDown());
  EXPECT_FALSE(IsWindowVisible(E->TreeView()->Handle()));
  EXPECT_EQ(E->Text(), "");
  EXPECT_EQ(Closes, std::vector<bool>{false});
  EXPECT_EQ(GetFocus(), E->Handle());
}

// A first press released away from the button does not close; the second press comes within the
// double-click time and must still count as a press and close.
TEST_F(DropDownTest, ASecondPressOnTheCloseButtonSoonAfterTheFirstCloses) {
  auto* E = NewEdit<TzvTreeViewEdit>();
  FillItems(E);
  ClickAt(ButtonPoint(E));
  ASSERT_TRUE(E->DroppedDown());
  TPoint P = CloseButtonPoint(E);
  TRect R = TreeRect(E);
  THeadless::RunFor(GetDoubleClickTime() + 1);
  THeadless::MouseMove(P.X, P.Y);
  Pump();
  // The user presses, thinks better of it and slides off before releasing...
  THeadless::MouseDown();
  THeadless::MouseMove(R.Left + R.Width() / 2, R.Top + R.Height() / 2);
  THeadless::MouseUp();
  Pump();
  ASSERT_TRUE(E->DroppedDown());
  // ...then presses again at once: within the double-click time, still a press.
  THeadless::MouseMove(P.X, P.Y);
  Pump();
  THeadless::MouseDown();
  Pump();
  THeadless::MouseUp();
  Pump();
  EXPECT_FALSE(E->DroppedDown());
  EXPECT_EQ(GetFocus(), E->Handle());
}

// How the drop-down closes, and where the focus is to be afterwards.
struct TCloseFocusCase {
  const char* Name;
  // The four ways the tree can close, each with its own place the focus must end up.
  enum { EscKey, FocusByCode, PressOnOther, OtherWindow } How;
};

class DropDownCloseFocusTest : public DropDownTest, public testing::WithParamInterface<TCloseFocusCase> {};

// Two controls on Form and an edit on a second form; bringing Form to the front first makes it the
// active window the drop-down starts from.
TEST_P(DropDownCloseFocusTest, TheFocusStaysWhereItWent) {
  // The other control sits above, where the drop-down does not cover it.
  auto* E = NewEdit<TzvTreeViewEdit>(4, 80);
  auto* Other = New<TEdit>(Form);
  Other->SetParent(Form);
  Other->SetBounds(4, 20, 120, 21);
  TForm* Second = NewForm(500, 100, 200, 100);
  auto* SecondEdit = New<TEdit>(Second);
  SecondEdit->SetParent(Second);
  SecondEdit->SetBounds(4, 4, 120, 21);
  FillItems(E);
  SetForegroundWindow(Form->Handle());
  Pump();
  ClickAt(ButtonPoint(E));
  ASSERT_TRUE(E->DroppedDown());
  ASSERT_EQ(GetFocus(), E->TreeView()->Handle());
  HWND Expected = nullptr;
  // Esc returns the focus to the editor; the other three ways leave it where it was sent,
  // including on another window.
  switch (GetParam().How) {
    case TCloseFocusCase::EscKey:
      Key(VK_ESCAPE);
      Expected = E->Handle();
      break;
    case TCloseFocusCase::FocusByCode:
      Other->SetFocus();
      Pump();
      Expected = Other->Handle();
      break;
    case TCloseFocusCase::PressOnOther:
      ClickAt(Other->ClientToScreen({5, 5}));
      Expected = Other->Handle();
      break;
    case TCloseFocusCase::OtherWindow:
      ClickAt(SecondEdit->ClientToScreen({5, 5}));
      Expected = SecondEdit->Handle();
      EXPECT_EQ(GetActiveWindow(), Second->Handle());
      break;
  }
  EXPECT_FALSE(E->DroppedDown());
  EXPECT_FALSE(IsWindowVisible(E->TreeView()->Handle()));
  EXPECT_EQ(GetFocus(), Expected);
  Pump();
  EXPECT_EQ(GetFocus(), Expected) << "and nothing takes it back later";
}

INSTANTIATE_TEST_SUITE_P(Ways, DropDownCloseFocusTest,
                         testing::Values(TCloseFocusCase{"EscKey", TCloseFocusCase::EscKey},
                                         TCloseFocusCase{"FocusByCode", TCloseFocusCase::FocusByCode},
                                         TCloseFocusCase{"PressOnOther", TCloseFocusCase::PressOnOther},
                                         TCloseFocusCase{"OtherWindow", TCloseFocusCase::OtherWindow}),
                         [](const testing::TestParamInfo<TCloseFocusCase>& I) { return std::string(I.param.Name); });

class DropDownDeleteTest : public DropDownTest, public testing::WithParamInterface<TDropDownDeleteCase> {};

// With delete and confirm options, Delete on B asks once; B has child C, so a confirmed delete
// leaves 2 of the 4 items.
TEST_P(DropDownDeleteTest, DeleteKeyInTheDropDownAsksAndDeletes) {
  auto* E = NewEdit<TzvTreeViewEdit>();
  FillItems(E);
  E->TreeView()->SetOptions({trCanDelete, trConfirmDelete});
  AnswerDeletion(E, GetParam());
  E->SetFocus();
  Key(VK_F4);
  ASSERT_TRUE(E->DroppedDown());
  E->TreeView()->FullExpand();
  E->TreeView()->SetSelected(Find(E, "B"));
  Key(VK_DELETE);
  ASSERT_EQ(DialogTexts.size(), 1u);
  EXPECT_EQ(DialogTexts[0], "Do you want to delete the item \"B\"");
  const bool Deleted = GetParam().Answer == mrOk;
  EXPECT_EQ(Find(E, "B") == nullptr, Deleted);
  EXPECT_EQ(Find(E, "C") == nullptr, Deleted) << "the subtree goes with its node";
  EXPECT_EQ(E->Items()->Count(), Deleted ? 2 : 4);
  EXPECT_EQ(E->Text(), "") << "a deletion chooses nothing";
  // Whatever state the question left, the editor goes on working.
  if (GetParam().CloseInDialog) {
    EXPECT_FALSE(E->DroppedDown()) << "the close asked for meanwhile is made after the key";
  }
  // Closing an open tree first means the reopening below starts from a closed editor.
  if (E->DroppedDown()) Key(VK_ESCAPE);
  EXPECT_FALSE(E->DroppedDown());
  E->SetFocus();
  Key(VK_F4);
  ASSERT_TRUE(E->DroppedDown());
  E->TreeView()->SetSelected(Find(E, "D"));
  Key(VK_RETURN);
  EXPECT_EQ(E->Text(), "D");
}

INSTANTIATE_TEST_SUITE_P(Answers, DropDownDeleteTest, DeleteCases, DeleteCaseName);

class DropDownDBTest : public DropDownTest {
 protected:
  // Data is the record the editors write into; List, with the same four rows, Alpha > Beta > Gamma
  // and Delta, feeds the drop-down trees.
  void SetUp() override {
    DropDownTest::SetUp();
    Data = MakeTreeMemDataSet(Form, {{1, 0, "Alpha"}, {2, 1, "Beta"}, {3, 2, "Gamma"}, {4, 0, "Delta"}});
    DataSource = New<TDataSource>(Form);
    DataSource->SetDataSet(Data);
    Data->Open();
    List = MakeTreeMemDataSet(Form, {{1, 0, "Alpha"}, {2, 1, "Beta"}, {3, 2, "Gamma"}, {4, 0, "Delta"}});
    ListSource = New<TDataSource>(Form);
    ListSource->SetDataSet(List);
    List->Open();
  }
  template <class T>
  T* NewLookup() {
    auto* E = NewEdit<T>();
    E->SetListSource(ListSource);
    E->SetKeyField("Pr_id");
    E->SetParentField("Pr_parent");
    E->SetListField("Pr_name");
    return E;
  }
  TMemDataSet* Data = nullptr;
  TDataSource* DataSource = nullptr;
  TMemDataSet* List = nullptr;
  TDataSource* ListSource = nullptr;
};

// Bound to Pr_name, the edit shows the first record's "Alpha"; choosing D writes it into the
// field, and the dataset keeps it only after Post.
TEST_F(DropDownDBTest, DBEditWritesTheChosenText) {
  auto* E = NewEdit<TzvDBTreeViewEdit>();
  FillItems(E);
  E->SetDataSource(DataSource);
  E->SetDataField("Pr_name");
  Pump();
  EXPECT_EQ(E->Text(), "Alpha");
  E->SetFocus();
  Key(VK_F4);
  E->TreeView()->SetSelected(Find(E, "D"));
  Key(VK_RETURN);
  EXPECT_EQ(E->Text(), "D");
  EXPECT_EQ(Data->FieldByName("Pr_name")->AsString(), "D");
  Data->Post();
  EXPECT_EQ(Data->Lookup("Pr_id", 1, "Pr_name").AsString(), "D");
}

// Choosing key 3 shows "Gamma" and keeps 3 as KeyValue; while closed the tree has no data source,
// and reopening it selects Gamma again.
TEST_F(DropDownDBTest, LookupRemembersTheKeyAndShowsTheListText) {
  auto* E = NewLookup<TzvLookupTreeView>();
  E->SetFocus();
  Key(VK_F4);
  ASSERT_TRUE(E->DroppedDown());
  auto* Tree = E->DBTreeView();
  Tree->SelectNodeOfKey(3);
  Key(VK_RETURN);
  EXPECT_EQ(E->Text(), "Gamma");
  EXPECT_EQ(E->KeyValue().AsInteger(), 3);
  EXPECT_EQ(Tree->DataSource(), nullptr) << "closed, the tree does not follow the list";
  Key(VK_F4);
  ASSERT_NE(Tree->Selected(), nullptr);
  EXPECT_EQ(Tree->Selected()->Text(), "Gamma");
  Key(VK_ESCAPE);
}

// With record 4, Delta, current, choosing key 3 writes 3 into its Pr_parent, and the text shows
// key 3's full path.
TEST_F(DropDownDBTest, DBLookupWritesTheKeyAndShowsThePath) {
  auto* E = NewLookup<TzvDBLookupTreeView>();
  E->SetTextStyle(tvtsFull);
  E->SetDataSource(DataSource);
  E->SetDataField("Pr_parent");
  Data->Locate("Pr_id", 4, {});
  Pump();
  E->SetFocus();
  Key(VK_F4);
  E->DBTreeView()->SelectNodeOfKey(3);
  Key(VK_RETURN);
  EXPECT_EQ(Data->FieldByName("Pr_parent")->AsInteger(), 3);
  Data->Post();
  Pump();
  EXPECT_EQ(E->Text(), "Alpha.Beta.Gamma");
  // Esc shows the field's value again.
  Key(VK_F4);
  E->DBTreeView()->SelectNodeOfKey(4);
  Key(VK_ESCAPE);
  EXPECT_EQ(E->Text(), "Alpha.Beta.Gamma");
}

// The data source given is the same as the list source, so SetDataSource must throw
// EDatabaseError.
TEST_F(DropDownDBTest, CircularLinksAreRefused) {
  auto* E = NewLookup<TzvDBLookupTreeView>();
  E->SetDataField("Pr_name");
  EXPECT_THROW(E->SetDataSource(ListSource), EDatabaseError);
}

// A form whose handlers the editors' events name in its definition.
class TEditorsForm : public TForm {
  ZV_CLASS(TEditorsForm, TForm)
  explicit TEditorsForm(TComponent* AOwner) : TForm(AOwner, 0) {}
  static void Publish(TPropertyList& L) {
    L.Method("TreeCustomDraw", &TEditorsForm::TreeCustomDraw);
    L.Method("ListAddNewItem", &TEditorsForm::ListAddNewItem);
  }
  void TreeCustomDraw(TObject*, TTreeNode* Node, TFont*, TColor&, TColor&) { Drawn.push_back(Node->Text()); }
  void ListAddNewItem(TObject* Sender, TzvDBTreeNode*& Node) {
    Added.push_back(Node->Text());
    AddSender = Sender;
  }
  std::vector<std::string> Drawn;
  std::vector<std::string> Added;
  TObject* AddSender = this;
};

// The form definition binds one handler on each editor by the name Publish registered.
const char* const EditorsFormText = R"(object EditorsForm: TEditorsForm
  Left = 100
  Top = 100
  Width = 300
  Height = 200
  object TreeEdit: TzvTreeViewEdit
    Left = 4
    Top = 20
    Width = 245
    OnCustomDraw = TreeCustomDraw
  end
  object Lookup: TzvLookupTreeView
    Left = 4
    Top = 60
    Width = 245
    KeyField = 'Pr_id'
    ListField = 'Pr_name'
    ParentField = 'Pr_parent'
    OnAddNewItem = ListAddNewItem
  end
end
)";

// The drop-down tree's OnCustomDraw and the lookup tree's OnAddNewItem are events of the editors: a
// form's definition binds them, writes them out again, and they fire.
TEST_F(DropDownDBTest, TheEditorsPublishTheirDropDownTreesEvents) {
  // The form is read, written out and read again; both event bindings must survive the round trip
  // before the events are fired.
  RegisterClasses({TEditorsForm::StaticClass()});
  auto* Read = static_cast<TEditorsForm*>(ReadComponent(EditorsFormText, New<TEditorsForm>(Application)));
  auto* TreeEdit = dynamic_cast<TzvTreeViewEdit*>(Read->FindComponent("TreeEdit"));
  auto* Lookup = dynamic_cast<TzvLookupTreeView*>(Read->FindComponent("Lookup"));
  ASSERT_TRUE(TreeEdit && Lookup);
  ASSERT_TRUE(TreeEdit->TreeViewOnCustomDraw());
  ASSERT_TRUE(Lookup->OnAddNewItem());

  const std::string Written = WriteComponent(Read);
  EXPECT_NE(Written.find("OnCustomDraw = TreeCustomDraw"), std::string::npos) << Written;
  EXPECT_NE(Written.find("OnAddNewItem = ListAddNewItem"), std::string::npos) << Written;
  auto* Again = static_cast<TEditorsForm*>(ReadComponent(Written, New<TEditorsForm>(Application)));
  EXPECT_TRUE(dynamic_cast<TzvTreeViewEdit*>(Again->FindComponent("TreeEdit"))->TreeViewOnCustomDraw());
  EXPECT_TRUE(dynamic_cast<TzvLookupTreeView*>(Again->FindComponent("Lookup"))->OnAddNewItem());
  Again->Free();

  Read->Show();
  Pump();
  FillItems(TreeEdit);
  TreeEdit->SetFocus();
  Key(VK_F4);
  ASSERT_TRUE(TreeEdit->DroppedDown());
  Pump();
  EXPECT_NE(std::find(Read->Drawn.begin(), Read->Drawn.end(), "A"), Read->Drawn.end()) << "the drop-down drew its nodes";
  Key(VK_ESCAPE);

  Lookup->SetListSource(ListSource);
  Lookup->SetFocus();
  Key(VK_F4);
  ASSERT_TRUE(Lookup->DroppedDown());
  Lookup->DBTreeView()->Items()->Add(nullptr, "Epsilon");
  EXPECT_EQ(Read->Added, std::vector<std::string>{"Epsilon"});
  // As in the key and add-item tests on the data-aware tree, OnAddNewItem fires with a null
  // sender.
  EXPECT_EQ(Read->AddSender, nullptr);
  EXPECT_TRUE(List->Locate("Pr_name", "Epsilon", {}));
  Key(VK_ESCAPE);
}

class DropDownDBDeleteTest : public DropDownDBTest, public testing::WithParamInterface<TDropDownDeleteCase> {};

// Deleting from the lookup's drop-down removes record 4, Delta, from List, while Data's Pr_parent
// keeps Alpha's 0; reopened, the tree shows 3 or 4 items and choosing key 2 still writes 2.
TEST_P(DropDownDBDeleteTest, DeleteKeyInTheLookupDropDownDeletesTheListRecord) {
  auto* E = NewLookup<TzvDBLookupTreeView>();
  E->SetDataSource(DataSource);
  E->SetDataField("Pr_parent");
  E->SetOptions({trDBCanDelete, trDBConfirmDelete});
  AnswerDeletion(E, GetParam());
  E->SetFocus();
  Key(VK_F4);
  ASSERT_TRUE(E->DroppedDown());
  E->DBTreeView()->SelectNodeOfKey(4);
  ASSERT_NE(E->DBTreeView()->Selected(), nullptr);
  Key(VK_DELETE);
  ASSERT_EQ(DialogTexts.size(), 1u);
  EXPECT_EQ(DialogTexts[0], "Do you want to delete the item \"Delta\"");
  const bool Deleted = GetParam().Answer == mrOk;
  EXPECT_EQ(List->Locate("Pr_id", 4, {}), !Deleted);
  EXPECT_EQ(List->RecordCount(), Deleted ? 3 : 4);
  EXPECT_EQ(Data->FieldByName("Pr_parent")->AsInteger(), 0) << "a deletion writes nothing into the field";
  if (GetParam().CloseInDialog) {
    EXPECT_FALSE(E->DroppedDown()) << "the close asked for meanwhile is made after the key";
  }
  if (E->DroppedDown()) Key(VK_ESCAPE);
  EXPECT_FALSE(E->DroppedDown());
  // Opened again, the tree shows the list as it now is and still chooses.
  E->SetFocus();
  Key(VK_F4);
  ASSERT_TRUE(E->DroppedDown());
  EXPECT_EQ(E->DBTreeView()->Items()->Count(), Deleted ? 3 : 4);
  E->DBTreeView()->SelectNodeOfKey(2);
  ASSERT_NE(E->DBTreeView()->Selected(), nullptr);
  Key(VK_RETURN);
  EXPECT_EQ(Data->FieldByName("Pr_parent")->AsInteger(), 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, DropDownDBDeleteTest, DeleteCases, DeleteCaseName);

}  // namespace
