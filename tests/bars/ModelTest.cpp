// Categories, items and item links of the bar model.

#include <vector>

#include "BarFixture.h"
#include "platform/base/Filer.h"

namespace {

// Gives each test a fresh form with a bar manager on it. TearDown frees the form before the base
// fixture's own teardown, which reverses the order SetUp builds them in.
class ModelTest : public BarTest {
 protected:
  void SetUp() override {
    BarTest::SetUp();
    Form = NewForm();
    M = NewManager(Form);
  }
  void TearDown() override {
    Form->Free();
    BarTest::TearDown();
  }
  // Makes a button owned by Form and puts it in the given category. The caption stays empty unless
  // one is passed.
  TzvBarButton* Button(int Category, const std::string& Caption = {}) {
    auto* B = New<TzvBarButton>(Form);
    B->SetCategory(Category);
    B->SetCaption(Caption);
    return B;
  }
  // Lists the category number each item holds now, in the order of the items.
  std::vector<int> Categories(const std::vector<TzvBarButton*>& Items) {
    std::vector<int> R;
    for (auto* I : Items) R.push_back(I->Category());
    return R;
  }
  TForm* Form = nullptr;
  TzvBarManager* M = nullptr;
};

// Each case starts from categories A, B, C, D with one button in each, runs one operation on the
// category list, then checks the names and the number every button now holds. For "move 0 to 2"
// the names become B C A D. So the button made in 0 (A) must now hold 2, the one made in 1 holds 0
// and the one made in 2 holds 1. An out-of-range exchange or move changes neither names nor
// numbers.
TEST_F(ModelTest, CategoryOperationsKeepItemNumbers) {
  struct {
    const char* What;
    // Do receives the manager's category list. The inherited-move case calls Move through the
    // TStrings base, so the renumbering is also expected on that path.
    std::function<void(TzvBarManagerCategories*)> Do;
    std::vector<std::string> Names;
    std::vector<int> Expected;  // categories of the items made in 0, 1, 2, 3
  } Cases[] = {
      {"delete 1", [](auto* C) { C->Delete(1); }, {"A", "C", "D"}, {0, -2, 1, 2}},
      {"insert at 1", [](auto* C) { C->Insert(1, "N"); }, {"A", "N", "B", "C", "D"}, {0, 2, 3, 4}},
      {"insert at end", [](auto* C) { C->Insert(4, "N"); }, {"A", "B", "C", "D", "N"}, {0, 1, 2, 3}},
      {"move 0 to 2", [](auto* C) { C->Move(0, 2); }, {"B", "C", "A", "D"}, {2, 0, 1, 3}},
      {"move 3 to 1", [](auto* C) { C->Move(3, 1); }, {"A", "D", "B", "C"}, {0, 2, 3, 1}},
      {"inherited move", [](auto* C) { static_cast<TStrings*>(C)->Move(1, 0); }, {"B", "A", "C", "D"}, {1, 0, 2, 3}},
      {"exchange 0 3", [](auto* C) { C->Exchange(0, 3); }, {"D", "B", "C", "A"}, {3, 1, 2, 0}},
      {"exchange out of range", [](auto* C) { C->Exchange(0, 9); }, {"A", "B", "C", "D"}, {0, 1, 2, 3}},
      {"move out of range", [](auto* C) { C->Move(-1, 2); }, {"A", "B", "C", "D"}, {0, 1, 2, 3}},
  };
  // Each case clears the categories first. At its end it frees the remaining items one at a time
  // through GetItem(0) until none are left, so the next case counts only its own four buttons.
  for (const auto& C : Cases) {
    M->Categories()->Clear();
    for (const char* N : {"A", "B", "C", "D"}) M->Categories()->Add(N);
    std::vector<TzvBarButton*> Items{Button(0), Button(1), Button(2), Button(3)};
    C.Do(M->Categories());
    std::vector<std::string> Names;
    for (int I = 0; I < M->Categories()->Count(); ++I) Names.push_back(M->Categories()->Strings(I));
    EXPECT_EQ(Names, C.Names) << C.What;
    for (size_t I = 0; I < Items.size(); ++I) {
      // A -2 entry marks the button that went with its deleted category. It is checked through the
      // item count and is never read.
      if (C.Expected[I] == -2) {
        EXPECT_EQ(M->ItemCount(), 3) << C.What;  // the deleted category's item went with it
        continue;
      }
      EXPECT_EQ(Items[I]->Category(), C.Expected[I]) << C.What << " item " << I;
    }
    while (M->ItemCount() > 0) M->GetItem(0)->Free();
  }
  // Deleting the last category brings "Default" back and destroys its items.
  M->Categories()->Clear();
  // Deleting the one category is the edge case. The list never ends empty, and the item count
  // still drops to zero even though "Default" takes index 0 again.
  M->Categories()->Add("Only");
  Button(0);
  M->Categories()->Delete(0);
  EXPECT_EQ(M->Categories()->Count(), 1);
  EXPECT_EQ(M->Categories()->Strings(0), "Default");
  EXPECT_EQ(M->ItemCount(), 0);
}

// Follows keeps the default ivAlways, Own has its own setting and Elsewhere sits in category -1.
// The checks expect the cascade to change only Follows both ways. Own stays at ivInCustomizing,
// and Elsewhere, outside category 0, is never touched.
TEST_F(ModelTest, CategoryVisibilityCascadeRestoresWhatItHid) {
  TzvBarButton* Follows = Button(0);
  TzvBarButton* Own = Button(0);
  Own->SetVisible(ivInCustomizing);
  TzvBarButton* Elsewhere = Button(-1);
  M->SetCategoryItemsVisible(0, ivNever);
  EXPECT_EQ(Follows->Visible(), ivNever);
  EXPECT_EQ(Own->Visible(), ivInCustomizing);
  EXPECT_EQ(Elsewhere->Visible(), ivAlways);
  EXPECT_EQ(M->GetCategoryItemsVisible(0), ivNever);
  M->SetCategoryItemsVisible(0, ivAlways);
  EXPECT_EQ(Follows->Visible(), ivAlways);
  EXPECT_EQ(Own->Visible(), ivInCustomizing);
  // After the cascade the manager is expected to hold no update lock.
  EXPECT_FALSE(M->UpdateLocked());
  // Category 5 does not exist. It reads as ivNever and not visible rather than failing.
  EXPECT_EQ(M->GetCategoryItemsVisible(5), ivNever);
  EXPECT_FALSE(M->IsCategoryVisible(5));
  M->Categories()->Add("Hidden");
  M->Categories()->Add("Shown");
  // With category 1 hidden, visible position 1 is expected to map to category 2, and position 2
  // falls past the end as -1.
  M->SetCategoryVisible(1, false);
  EXPECT_EQ(M->GetVisibleCategoryIndex(1), 2);
  EXPECT_EQ(M->GetVisibleCategoryIndex(2), -1);
}

// Reads a form from text in which both buttons are streamed as ivAlways, so their visibility after
// reading can only come from the category settings. The cases cover lists shorter than the two
// categories (the rest keep ivAlways), lists longer than them, and empty lists (everything keeps
// its default).
TEST_F(ModelTest, StreamedCategorySettings) {
  struct {
    const char* ItemsVisibles;
    const char* Visibles;
    TzvBarItemVisible First, Second;
    // SecondListed is what IsCategoryVisible(1) must report once the Visibles list has been read.
    bool SecondListed;
  } Cases[] = {
      {"(0)", "(True)", ivNever, ivAlways, true},
      {"(2 0 1 1)", "(True False True)", ivAlways, ivNever, false},
      {"()", "()", ivAlways, ivAlways, true},
  };
  for (const auto& C : Cases) {
    std::string Text = std::string("object F: TForm\n  object M: TzvBarManager\n") +
                       "    Categories.Strings = ('One' 'Two')\n    Categories.ItemsVisibles = " + C.ItemsVisibles +
                       "\n    Categories.Visibles = " + C.Visibles +
                       "\n    object B1: TzvBarButton\n      Category = 0\n      Visible = ivAlways\n    end\n"
                       "    object B2: TzvBarButton\n      Category = 1\n      Visible = ivAlways\n    end\n  end\nend\n";
    // The read form is owned by Application and is freed at the end of each case.
    auto* Read = static_cast<TForm*>(ReadComponent(Text, New<TForm>(Application, 0)));
    auto* RM = GetBarManagerByForm(Read);
    ASSERT_NE(RM, nullptr) << C.ItemsVisibles;
    EXPECT_EQ(RM->GetCategoryItemsVisible(0), C.First) << C.ItemsVisibles;
    EXPECT_EQ(RM->GetCategoryItemsVisible(1), C.Second) << C.ItemsVisibles;
    // The lower-case "b1" expects FindItemByName to ignore case.
    EXPECT_EQ(RM->FindItemByName("b1")->Visible(), C.First) << C.ItemsVisibles;
    EXPECT_EQ(RM->FindItemByName("B2")->Visible(), C.Second) << C.ItemsVisibles;
    EXPECT_EQ(RM->IsCategoryVisible(1), C.SecondListed) << C.ItemsVisibles;
    // Written back: one entry per category.
    std::string Out = WriteComponent(Read);
    // Only the presence of the property in the written text is checked, not its values.
    EXPECT_NE(Out.find("Categories.ItemsVisibles"), std::string::npos);
    Read->Free();
  }
}

// Three checked buttons share group 1 and a fourth stays a plain button. The cases expect a group
// without AllowAllUp to always keep one button down. Once the only pressed button is released,
// button 0 is down, and button 0 itself cannot be released. AllowAllUp set on button 0 alone is
// expected to hold for the whole group.
TEST_F(ModelTest, RadioGroups) {
  struct {
    const char* What;
    std::function<void(std::vector<TzvBarButton*>&)> Do;
    std::vector<bool> Down;
  } Cases[] = {
      {"press one", [](auto& B) { B[1]->SetDown(true); }, {false, true, false}},
      {"press another", [](auto& B) { B[1]->SetDown(true); B[2]->SetDown(true); }, {false, false, true}},
      {"release the only pressed", [](auto& B) { B[2]->SetDown(true); B[2]->SetDown(false); }, {true, false, false}},
      {"the first cannot be released",
       [](auto& B) { B[0]->SetDown(true); B[0]->SetDown(false); }, {true, false, false}},
      {"all up allowed",
       [](auto& B) { B[0]->SetAllowAllUp(true); B[1]->SetDown(true); B[1]->SetDown(false); }, {false, false, false}},
      {"clicks toggle", [](auto& B) { B[1]->Click(); B[2]->Click(); }, {false, false, true}},
      {"plain button never down", [](auto& B) { B[3]->SetDown(true); B[3]->SetGroupIndex(1); }, {false, false, false}},
  };
  for (const auto& C : Cases) {
    std::vector<TzvBarButton*> B;
    for (int I = 0; I < 4; ++I) {
      B.push_back(Button(0));
      if (I < 3) {
        // On each of the first three buttons the style is set before the group index.
        B[size_t(I)]->SetButtonStyle(bsChecked);
        B[size_t(I)]->SetGroupIndex(1);
      }
    }
    C.Do(B);
    for (size_t I = 0; I < 3; ++I) EXPECT_EQ(B[I]->Down(), C.Down[I]) << C.What << " button " << I;
    // Checked after every case: whatever the case did to it, the plain button never goes down and
    // never keeps a group index.
    EXPECT_FALSE(B[3]->Down()) << C.What;
    EXPECT_EQ(B[3]->GroupIndex(), 0) << C.What;
    for (auto* X : B) X->Free();
  }
}

// When the hint equals the old caption with its '&' and trailing "..." removed, either whole or
// the part before '|', that part is replaced by the new caption stripped the same way. Any text
// after '|' is kept. An empty hint takes the new caption, and an unrelated hint stays as it is.
// For example, "Open" with caption "&Open" changed to "Save &As..." becomes "Save As".
TEST_F(ModelTest, HintFollowsCaption) {
  struct {
    const char* Hint;
    const char* OldCaption;
    const char* NewCaption;
    const char* Expected;
  } Cases[] = {
      {"Open|Opens a file", "&Open...", "&Save", "Save|Opens a file"},
      {"", "&Open", "&Save", "Save"},
      {"Something else", "&Open", "&Save", "Something else"},
      {"Open", "&Open", "Save &As...", "Save As"},
  };
  for (const auto& C : Cases) {
    TzvBarButton* B = Button(0, C.OldCaption);
    B->SetHint(C.Hint);
    B->SetCaption(C.NewCaption);
    EXPECT_EQ(B->Hint(), C.Expected) << C.Hint;
    B->Free();
  }
  auto* Sub = New<TzvBarSubItem>(Form);
  Sub->SetCaption("&File");
  EXPECT_EQ(Sub->Hint(), "");  // a sub item's hint does not follow
}

// The manager's OnClickItem runs before the item's own OnClick, with the manager as sender. A
// checked button has already been toggled when the manager hears of it, so the second log reads
// "manager Go down".
TEST_F(ModelTest, ClickRoad) {
  std::vector<std::string> Log;
  M->OnClickItem = [&](TObject* Sender, TzvBarItem* Item) {
    EXPECT_EQ(Sender, M);
    Log.push_back("manager " + Item->Caption() + (static_cast<TzvBarButton*>(Item)->Down() ? " down" : ""));
  };
  TzvBarButton* B = Button(0, "Go");
  B->OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, B);
    Log.push_back("item");
  };
  B->Click();
  EXPECT_EQ(Log, (std::vector<std::string>{"manager Go", "item"}));
  Log.clear();
  B->SetButtonStyle(bsChecked);
  B->Click();
  EXPECT_EQ(Log, (std::vector<std::string>{"manager Go down", "item"}));
  Log.clear();
  B->SetEnabled(false);
  B->Click();
  // While the button is disabled, neither Click nor DirectClick reaches a handler.
  B->DirectClick();
  EXPECT_TRUE(Log.empty());
  EXPECT_TRUE(B->Down());  // a disabled checked button is not toggled
  // An exception in OnClick reaches the application's handler; the click link is cleared.
  B->SetEnabled(true);
  std::string Handled;
  Application->OnException = [&](TObject*, Exception& E) { Handled = E.Message(); };
  B->OnClick = [](TObject*) { throw Exception("boom"); };
  auto* Sub = New<TzvBarSubItem>(Form);
  TzvBarItemLink* Link = Sub->ItemLinks()->Add();
  Link->SetItem(B);
  // ControlClick goes through the link. The thrown exception is passed to Application->OnException
  // instead of leaving the call. Afterwards the button's click link is cleared, and the link's use
  // count is expected to rise by one from the manager's initial value.
  B->ControlClick(Link);
  EXPECT_EQ(Handled, "boom");
  EXPECT_EQ(B->ClickItemLink(), nullptr);
  EXPECT_EQ(Link->UseCount(), M->InitialUseCount() + 1);
  // Without a manager: OnClick alone.
  Form->Free();
  Form = NewForm();
  M = NewManager(Form);
  auto* Lone = New<TForm>(Application, 0);
  auto* Alone = New<TzvBarButton>(Lone);
  EXPECT_EQ(Alone->BarManager(), nullptr);
  int Clicks = 0;
  Alone->OnClick = [&](TObject*) { ++Clicks; };
  // Without a manager the checked button still toggles, and OnClick runs once.
  Alone->SetButtonStyle(bsChecked);
  Alone->Click();
  EXPECT_EQ(Clicks, 1);
  EXPECT_TRUE(Alone->Down());
  Lone->Free();
}

// The list has eleven strings, but "-" yields no command, so ten generated links are expected.
// Instead, "-" makes the next command, "b", begin a group, and the first generated link begins one
// too.
TEST_F(ModelTest, ListItemGeneratesNumberedCommands) {
  auto* List = New<TzvBarListItem>(Form);
  List->SetCategory(0);
  for (const char* S : {"a", "-", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) List->Items()->Add(S);
  List->SetItemIndex(2);
  List->SetShowCheck(true);
  auto* Menu = New<TzvBarSubItem>(Form);
  Menu->SetCategory(0);
  TzvBarItemLink* Opener = Menu->ItemLinks()->Add();
  Opener->SetItem(List);
  TzvBarItemLinks Generated(M, nullptr);
  List->InsertItemLinks(&Generated, 0, Opener, true);
  ASSERT_EQ(Generated.Count(), 10);
  std::vector<std::string> Captions;
  for (int I = 0; I < Generated.Count(); ++I) Captions.push_back(Generated.Items(I)->Item()->Caption());
  EXPECT_EQ(Captions.front(), "&1 a");
  EXPECT_EQ(Captions[1], "&2 b");
  // The tenth command gets "&A", following "&1" to "&9".
  EXPECT_EQ(Captions.back(), "&A j");
  EXPECT_TRUE(Generated.Items(0)->StoredBeginGroup());
  EXPECT_TRUE(Generated.Items(1)->StoredBeginGroup());
  EXPECT_FALSE(Generated.Items(2)->StoredBeginGroup());
  // Tag holds the string's index in Items, so "b", at index 2 after the "-", gets Tag 2.
  EXPECT_EQ(Generated.Items(1)->Item()->Tag(), 2);
  EXPECT_EQ(Generated.Items(1)->SourceLink(), Opener);
  // With ShowCheck on, the command for ItemIndex 2 is the one shown down.
  EXPECT_TRUE(static_cast<TzvBarButton*>(Generated.Items(1)->Item())->Down());
  int Clicked = -1;
  List->OnClick = [&](TObject*) { Clicked = List->ItemIndex(); };
  // Generated link 3 is "d", which is string 4. Clicking it sets ItemIndex before the list's
  // OnClick runs, so the handler reads 4.
  Generated.Items(3)->Item()->Click();
  EXPECT_EQ(Clicked, 4);
  List->RemoveItemLinks(&Generated, 0);
  EXPECT_EQ(Generated.Count(), 0);
  List->ClearGeneratedItems();
  EXPECT_TRUE(List->GeneratedButtons().empty());
}

TEST_F(ModelTest, ComboTextAndIndex) {
  auto* Combo = New<TzvBarCombo>(Form);
  Combo->Items()->SetCommaText("One,Two,Three");
  int Changes = 0;
  Combo->OnChange = [&](TObject*) { ++Changes; };
  // Four changes follow (index 1, two texts, index 7), and three OnChange calls are expected for
  // them.
  Combo->SetItemIndex(1);
  EXPECT_EQ(Combo->Text(), "Two");
  Combo->SetText("three");
  EXPECT_EQ(Combo->ItemIndex(), 2);  // the lists ignore case
  Combo->SetText("none");
  EXPECT_EQ(Combo->ItemIndex(), -1);
  Combo->SetItemIndex(7);
  EXPECT_EQ(Combo->ItemIndex(), -1);
  EXPECT_EQ(Changes, 3);
  Combo->SetItemIndex(2);
  // Deleting the selected string resets the index to -1.
  Combo->Items()->Delete(2);
  EXPECT_EQ(Combo->ItemIndex(), -1);
  Combo->Items()->SetCommaText("Abc,abd,Xyz");
  struct {
    const char* S;
    int Expected;
  } Finds[] = {{"ab", 0}, {"ABD", 1}, {"abq", 0}, {"xz", 2}, {"q", -1}, {"", -1}};
  // FindItem is expected to return the first string sharing the longest start with S, ignoring
  // case. "abq" shares "ab" with both "Abc" and "abd" and gets 0. "xz" shares "x" with "Xyz" and
  // gets 2. "q" and "" share nothing and get -1.
  for (const auto& F : Finds) EXPECT_EQ(Combo->FindItem(F.S), F.Expected) << F.S;
  int Scroll = GetSystemMetrics(SM_CXVSCROLL);
  Combo->SetDropDownWidth(100);
  // A set width of 100 gives 104. With DropDownCount 2, below the three strings, the scroll bar
  // width is added as well.
  EXPECT_EQ(Combo->CalcDropDownWidth(), 104);
  Combo->SetDropDownCount(2);
  EXPECT_EQ(Combo->CalcDropDownWidth(), 104 + Scroll);
  Combo->SetDropDownWidth(0);
  // With no set width, the widest string plus 2 is used, followed by the same 4 and the scroll bar
  // width.
  int Widest = Combo->GetCanvas()->TextWidth("Xyz") + 2;
  EXPECT_EQ(Combo->CalcDropDownWidth(), std::max(-Scroll, Widest) + 4 + Scroll);
  // Only an unmodified Down opens the drop-down; Shift+Down and letters do not.
  EXPECT_TRUE(Combo->CheckKeyForDropDownWindow(VK_DOWN, {}));
  EXPECT_FALSE(Combo->CheckKeyForDropDownWindow(VK_DOWN, {ssShift}));
  EXPECT_FALSE(Combo->CheckKeyForDropDownWindow('A', {}));
}

// The work area runs from (100, 50) to (900, 650), and the combo is given a 200 by 150 window. At
// (850, 300) the right edge would reach 1050, past 900, so x becomes 900 - 200 = 700. At (300,
// 600) the bottom would reach 750, past 650, so the window goes above, to 600 - 150 = 450.
TEST_F(ModelTest, DropDownStaysInTheWorkArea) {
  THeadless::SetWorkArea(TRect{100, 50, 900, 650});
  auto* Combo = New<TzvBarCombo>(Form);
  auto* Popup = New<TForm>(Application, 0);
  Popup->SetBounds(0, 0, 200, 150);
  HWND Window = Popup->Handle();
  Combo->OnGetDropDownWindow = [&](TObject*, HWND& W) { W = Window; };
  struct {
    TPoint At, Expected;
  } Cases[] = {
      {{300, 300}, {300, 300}},  // fits
      {{850, 300}, {700, 300}},  // past the right edge
      {{300, 600}, {300, 600 - 150}},  // no room below: above (no control height)
      {{20, 10}, {100, 50}},  // before the work area: its left and top edge
  };
  for (const auto& C : Cases) {
    Combo->DropDown(C.At.X, C.At.Y);
    TRect R{};
    GetWindowRect(Window, &R);
    EXPECT_EQ((TPoint{R.Left, R.Top}), C.Expected) << C.At.X << "," << C.At.Y;
    // Closed after each case so the next DropDown starts from a closed state.
    Combo->CloseUp();
  }
  Popup->Free();
}

}  // namespace
