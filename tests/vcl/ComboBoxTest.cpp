// TComboBox driven as a user drives it: the button, keys and clicks on the open list.

#include <functional>
#include <string>
#include <vector>

#include "StdCtrlsFixture.h"
#include "platform/vcl/native/EditCtl.h"
#include "platform/vcl/native/ListBoxCtl.h"

namespace {

const std::vector<std::string> Fruit{"Apple", "Banana", "Cherry", "Cranberry", "Damson"};

class ComboBox : public StdCtrlsTest {
 public:
  TComboBox* Make(TComboBoxStyle Style, const std::vector<std::string>& Items = Fruit) {
    auto* C = Add<TComboBox>(20, 20, 150, 21);
    C->SetStyle(Style);
    for (auto& S : Items) C->Items()->Add(S);
    C->OnClick = [this](TObject*) { Log.push_back("click"); };
    C->OnChange = [this](TObject*) { Log.push_back("change"); };
    C->OnDropDown = [this](TObject*) { Log.push_back("dropdown"); };
    C->OnCloseUp = [this](TObject*) { Log.push_back("closeup"); };
    return C;
  }
  void ClickButton(TComboBox* C) {
    TRect B = C->ButtonRect();
    ClickOn(C, B.Left + B.Width() / 2, B.Top + B.Height() / 2);
  }
  // A point on a row of the open list, in screen coordinates.
  static TPoint RowPoint(TComboBox* C, int Row) {
    TRect R{};
    SendMessage(C->ListHandle(), LB_GETITEMRECT, WPARAM(Row), LPARAM(&R));
    TPoint P{R.Left + 10, R.Top + R.Height() / 2};
    ClientToScreen(C->ListHandle(), &P);
    return P;
  }
  void ClickRow(TComboBox* C, int Row) {
    TPoint P = RowPoint(C, Row);
    THeadless::Delay(GetDoubleClickTime() + 1);
    THeadless::Click(P.X, P.Y);
    Pump();
  }
  static TRect ListRect(TComboBox* C) {
    TRect R{};
    GetWindowRect(C->ListHandle(), &R);
    return R;
  }

  TForm* TheForm() const { return Form; }

  std::vector<std::string> Log;
};

TEST_F(ComboBox, OpensByButtonF4AndAltDownBelowAndAsWide) {
  const std::vector<std::pair<const char*, std::function<void(ComboBox*, TComboBox*)>>> Openers{
      {"button", [](ComboBox* T, TComboBox* C) { T->ClickButton(C); }},
      {"F4", [](ComboBox*, TComboBox*) { Key(VK_F4); }},
      {"Alt+Down", [](ComboBox*, TComboBox*) { Key(VK_DOWN, THeadless::Alt); }},
  };
  for (TComboBoxStyle Style : {csDropDown, csDropDownList})
    for (auto& [Name, Open] : Openers) {
      SCOPED_TRACE(std::string(Name) + (Style == csDropDown ? " csDropDown" : " csDropDownList"));
      auto* C = Make(Style);
      C->SetDropDownCount(3);
      ShowForm();
      C->SetFocus();
      Pump();
      HWND Active = GetActiveWindow();
      Log.clear();
      Open(this, C);
      ASSERT_TRUE(C->DroppedDown());
      EXPECT_EQ(Log, std::vector<std::string>{"dropdown"});
      EXPECT_EQ(GetActiveWindow(), Active);
      EXPECT_TRUE(C->Focused() || GetFocus() != C->ListHandle());
      TRect Combo{};
      GetWindowRect(C->Handle(), &Combo);
      const TRect L = ListRect(C);
      EXPECT_EQ(L.Top, Combo.Bottom);
      EXPECT_EQ(L.Left, Combo.Left);
      EXPECT_EQ(L.Width(), Combo.Width());
      const int RowHeight = int(SendMessage(C->ListHandle(), LB_GETITEMHEIGHT, 0, 0));
      EXPECT_EQ(L.Height(), 3 * RowHeight + 2);
      C->Free();
    }
}

// What each user action chooses and the events it fires, in order.
TEST_F(ComboBox, ChoicesAndTheirEvents) {
  struct TCase {
    const char* Name;
    TComboBoxStyle Style;
    std::function<void(ComboBox*, TComboBox*)> Act;
    int ItemIndex;
    std::string Text;
    std::vector<std::string> Events;
  };
  const std::vector<TCase> Cases{
      {"click on a row", csDropDownList, [](ComboBox* T, TComboBox* C) { T->ClickButton(C); T->ClickRow(C, 3); },
       3, "Cranberry", {"dropdown", "click", "change", "closeup"}},
      {"F4, Down, Down, Enter", csDropDown,
       [](ComboBox*, TComboBox*) { Key(VK_F4); Key(VK_DOWN); Key(VK_DOWN); Key(VK_RETURN); },
       3, "Cranberry", {"dropdown", "click", "change", "closeup"}},
      {"Alt+Down, Down, Alt+Up", csDropDownList,
       [](ComboBox*, TComboBox*) { Key(VK_DOWN, THeadless::Alt); Key(VK_DOWN); Key(VK_UP, THeadless::Alt); },
       2, "Cherry", {"dropdown", "click", "change", "closeup"}},
      {"Esc chooses nothing", csDropDownList,
       [](ComboBox*, TComboBox*) { Key(VK_F4); Key(VK_DOWN); Key(VK_ESCAPE); }, 1, "Banana", {"dropdown", "closeup"}},
      {"a press elsewhere chooses nothing", csDropDown,
       [](ComboBox* T, TComboBox* C) { Key(VK_F4); Key(VK_DOWN); ClickOn(T->TheForm(), 300, 200); (void)C; },
       1, "Banana", {"dropdown", "closeup"}},
      {"Down while closed", csDropDown, [](ComboBox*, TComboBox*) { Key(VK_DOWN); }, 2, "Cherry", {"click", "change"}},
      {"End while closed", csDropDownList, [](ComboBox*, TComboBox*) { Key(VK_END); }, 4, "Damson", {"click", "change"}},
      {"PgDn stops at the end", csDropDownList, [](ComboBox*, TComboBox*) { Key(VK_NEXT); Key(VK_NEXT); }, 4,
       "Damson", {"click", "change"}},
      {"Up at the top fires nothing", csDropDownList, [](ComboBox* T, TComboBox*) { Key(VK_HOME); T->Log.clear(); Key(VK_UP); },
       0, "Apple", {}},
      {"letters go to the next match and wrap", csDropDownList,
       [](ComboBox*, TComboBox*) { THeadless::TypeText("c"); Pump(); THeadless::TypeText("c"); Pump(); THeadless::TypeText("c"); Pump(); },
       2, "Cherry", {"click", "change", "click", "change", "click", "change"}},
      {"typing changes the text only", csDropDown, [](ComboBox*, TComboBox*) { THeadless::TypeText("x"); Pump(); },
       -1, "Bananax", {"change"}},
      {"ItemIndex by code fires nothing", csDropDown, [](ComboBox*, TComboBox* C) { C->SetItemIndex(4); }, 4,
       "Damson", {}},
  };
  for (auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto* C = Make(Case.Style);
    ShowForm();
    C->SetItemIndex(1);
    C->SetFocus();
    Pump();
    if (Case.Style == csDropDown) SendMessage(GetFocus(), EM_SETSEL, 7, 7);  // the caret after the text
    Log.clear();
    Case.Act(this, C);
    EXPECT_FALSE(C->DroppedDown());
    EXPECT_EQ(C->ItemIndex(), Case.ItemIndex);
    EXPECT_EQ(C->Text(), Case.Text);
    EXPECT_EQ(Log, Case.Events);
    C->Free();
  }
}

TEST_F(ComboBox, FocusLeavingClosesWithoutChoosing) {
  auto* C = Make(csDropDown);
  auto* Other = Add<TEdit>(20, 100, 100, 21);
  ShowForm();
  C->SetFocus();
  Pump();
  Key(VK_F4);
  Key(VK_DOWN);
  ASSERT_TRUE(C->DroppedDown());
  Key(VK_TAB);
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_TRUE(Other->Focused());
  EXPECT_EQ(C->ItemIndex(), -1);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBox, OpensAboveWhenTheWorkAreaEndsBelow) {
  auto* C = Make(csDropDownList);
  Form->SetBounds(100, 600, 300, 160);
  ShowForm();
  C->SetFocus();
  Pump();
  THeadless::SetWorkArea({0, 0, 1024, 700});
  Key(VK_F4);
  TRect Combo{};
  GetWindowRect(C->Handle(), &Combo);
  ASSERT_GT(Combo.Bottom + ListRect(C).Height(), 700);
  EXPECT_EQ(ListRect(C).Bottom, Combo.Top);
}

TEST_F(ComboBox, HeldButtonDraggedOntoARowChoosesOnRelease) {
  auto* C = Make(csDropDownList);
  ShowForm();
  TRect B = C->ButtonRect();
  TPoint P = C->ClientToScreen({B.Left + 4, B.Top + 4});
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  Pump();
  ASSERT_TRUE(C->DroppedDown());
  TPoint Row = RowPoint(C, 2);
  THeadless::MouseMove(Row.X, Row.Y);
  Pump();
  EXPECT_EQ(SendMessage(C->ListHandle(), LB_GETCURSEL, 0, 0), 2);
  THeadless::MouseUp();
  Pump();
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_EQ(C->ItemIndex(), 2);
}

TEST_F(ComboBox, LookClosedFocusedAndOpen) {
  auto* List = Make(csDropDownList);
  auto* Drop = Make(csDropDown);
  Drop->SetTop(60);
  List->SetItemIndex(1);
  Drop->SetItemIndex(2);
  EXPECT_EQ(List->Height(), 21);
  ShowForm();
  List->SetFocus();
  Pump();
  auto Shot = THeadless::Screenshot();
  auto Pixel = [&](TControl* C, int X, int Y) {
    TPoint P = C->ClientToScreen({X, Y});
    return Shot->PixelColor(P.X, P.Y);
  };
  // The focused csDropDownList shows its text highlighted; the other combo's field is the window colour.
  EXPECT_EQ(Pixel(List, 60, 8), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(Drop, 100, 8), GetSysColor(COLOR_WINDOW));
  // The button's face and its raised edge.
  const TRect B = List->ButtonRect();
  EXPECT_EQ(Pixel(List, B.Left + 2, B.Top + 3), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Pixel(List, B.Right - 1, B.Bottom - 1), GetSysColor(COLOR_3DDKSHADOW));

  Key(VK_F4);
  Key(VK_DOWN);
  Shot = THeadless::Screenshot();
  const TRect L = ListRect(List);
  // The highlighted row of the open list and a plain one.
  TPoint Row = RowPoint(List, 2);
  EXPECT_EQ(Shot->PixelColor(L.Right - 25, Row.Y), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(Shot->PixelColor(L.Right - 25, RowPoint(List, 4).Y), GetSysColor(COLOR_WINDOW));
}

}  // namespace
