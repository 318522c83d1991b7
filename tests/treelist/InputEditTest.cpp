// In-place editing in a tree list, started and ended the ways a user does it.

#include "ControlFixture.h"
#include "InputFixture.h"
#include "platform/vcl/Clipbrd.h"

namespace {

// Every test starts from this option set; SetUp applies it and focuses row 3, column 0.
constexpr TzvTreeListOptions Cells = tloColumnSizing | tloEditing | tloTabs | tloTabThrough | tloMultiSelect;

}  // namespace

class InputEditTest : public InputTest {
 public:
  void SetUp() override {
    InputTest::SetUp();
    MakeInput(12, {80, 80}, 250, 200);
    In->SetTLOptions(Cells);
    Focus(3, 0);
  }
  void Focus(int Row, int Column) {
    In->SetFocusedNode(In->GetVisibleNode(Row), Column, true);
    In->SetFocus();
    // Pumping lets the focus messages be handled before the test acts.
    Pump();
  }
  std::string EditorText() {
    std::string T;
    if (In->Editor()) In->Editor()->GetEditValue(T);
    // The log is cleared after the read, so that reading the value does not show up in later
    // EditLog checks.
    In->EditLog.clear();
    return T;
  }
  bool Shown() { return In->Editor() && In->Editor()->Shown(); }
};

// Each case sets both option words, refocuses row 3, column 0 and acts. The state must be editing
// exactly when the editor is shown. An opened editor holds the cell's value ("r3"), the typed
// character, an empty text after backspace, or the pasted text.
TEST_F(InputEditTest, TriggersOpenTheEditor) {
  struct Case {
    const char* Name;
    TzvTreeListOptions Options;
    TzvTreeListOptionsEx OptionsEx;
    std::function<void(InputEditTest*)> Act;
    TzvTreeListState State;
    const char* Text;  // in the editor, when it opened
  };
  // X is the default extended word and Enter adds tlxEnterShowEditor; the cases show that Enter,
  // typing, backspace and paste open the editor only with that flag.
  const TzvTreeListOptionsEx X = DefaultTLOptionsEx, Enter = DefaultTLOptionsEx | tlxEnterShowEditor;
  auto ClickFocused = [](InputEditTest* T) {
    TPoint P = T->CellPoint(3, 0);
    T->ClickAt(P.X, P.Y);
  };
  const Case Cases[] = {
      {"f2", Cells, X, [](InputEditTest* T) { T->Key(VK_F2); }, tlsEditing, "r3"},
      {"enter", Cells, Enter, [](InputEditTest* T) { T->Key(VK_RETURN); }, tlsEditing, "r3"},
      {"enter without the option", Cells, X, [](InputEditTest* T) { T->Key(VK_RETURN); }, tlsNone, ""},
      {"typing é", Cells, Enter, [](InputEditTest*) { THeadless::TypeText("é"); }, tlsEditing, "é"},
      {"typing €", Cells, Enter, [](InputEditTest*) { THeadless::TypeText("€"); }, tlsEditing, "€"},
      {"typing without the option", Cells, X, [](InputEditTest*) { THeadless::TypeText("q"); }, tlsNone, ""},
      {"backspace", Cells, Enter, [](InputEditTest* T) { T->Key(VK_BACK); }, tlsEditing, ""},
      {"ctrl+v", Cells, Enter, [](InputEditTest* T) {
         Clipboard()->SetAsText("pasted");
         T->Key('V', Ctrl);
       }, tlsEditing, "pasted"},
      {"click again after the double-click time", Cells, X, [&](InputEditTest* T) {
         // A single click on the already focused cell, then Settle, which waits until the timer
         // has fired and opened the editor.
         ClickFocused(T);
         T->Settle();
       }, tlsEditing, "r3"},
      {"double click on the focused cell", Cells, X, [](InputEditTest* T) {
         T->Settle();
         TPoint P = T->Screen(T->CellPoint(3, 0).X, T->CellPoint(3, 0).Y);
         // A double click on the focused cell does not open the editor.
         THeadless::DoubleClick(P.X, P.Y);
         T->Settle();
       }, tlsNone, ""},
      {"immediate editor", Cells | tloImmediateEditor, X, [&](InputEditTest* T) {
         // With the immediate editor, a click on another cell (row 5, column 1) opens the editor
         // at once with that cell's value "x5"; the same click with Shift held does not.
         TPoint P = T->CellPoint(5, 1);
         T->ClickAt(P.X, P.Y);
       }, tlsEditing, "x5"},
      {"immediate editor with shift", Cells | tloImmediateEditor, X, [&](InputEditTest* T) {
         TPoint P = T->CellPoint(5, 1);
         T->ClickAt(P.X, P.Y, Shift);
       }, tlsNone, ""},
      {"row mode", Cells | tloRowSelect, X, [](InputEditTest* T) { T->Key(VK_F2); }, tlsNone, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    In->SetTLOptions(C.Options);
    In->SetTLOptionsEx(C.OptionsEx);
    Focus(3, 0);
    Pump();
    C.Act(this);
    Pump();
    EXPECT_EQ(In->State(), C.State);
    EXPECT_EQ(Shown(), C.State == tlsEditing);
    if (C.State == tlsEditing) {
      EXPECT_EQ(EditorText(), C.Text);
    }
    // The editor is hidden between cases, so every case starts with no edit under way.
    In->HideEditor();
    Pump();
  }
  EXPECT_TRUE(Errors.empty());
}

// Each case opens the editor on r3, appends "zz" and ends the edit a different way. Escape applies
// the old value, and the other ways apply "r3zz". Tab moves to column 1, Up moves to r2, a press
// on row 5, column 1 moves the focus there, and a click on another control takes the focus from
// the tree.
TEST_F(InputEditTest, WaysToEndEditingApplyTheValue) {
  struct Case {
    const char* Name;
    std::function<void(InputEditTest*)> Act;
    const char* Applied;
    const char* Focused;
    int Column;
    bool TreeFocused;
  };
  const Case Cases[] = {
      {"enter", [](InputEditTest* T) { T->Key(VK_RETURN); }, "r3:0=r3zz", "r3", 0, true},
      {"tab", [](InputEditTest* T) { T->Key(VK_TAB); }, "r3:0=r3zz", "r3", 1, true},
      {"escape", [](InputEditTest* T) { T->Key(VK_ESCAPE); }, "r3:0=r3", "r3", 0, true},
      {"up", [](InputEditTest* T) { T->Key(VK_UP); }, "r3:0=r3zz", "r2", 0, true},
      {"another control", [](InputEditTest* T) {
         TPoint P = T->Other->ClientToScreen({5, 5});
         THeadless::Click(P.X, P.Y);
         T->Pump();
       }, "r3:0=r3zz", "r3", 0, false},
      {"a press on another row", [](InputEditTest* T) {
         TPoint P = T->CellPoint(5, 1);
         T->ClickAt(P.X, P.Y);
       }, "r3:0=r3zz", "r5", 1, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Focus(3, 0);
    Key(VK_F2);
    ASSERT_EQ(In->State(), tlsEditing);
    // End moves the caret past "r3", so the typed text makes "r3zz".
    Key(VK_END);
    THeadless::TypeText("zz");
    Pump();
    // Both logs are cleared here, so only the entries made by ending the edit are checked.
    In->Applied.clear();
    In->EditLog.clear();
    C.Act(this);
    EXPECT_EQ(In->State(), tlsNone);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(In->Applied, std::vector<std::string>{C.Applied});
    // Validated, then the value taken while closing.
    EXPECT_EQ(In->EditLog, (std::vector<std::string>{"validate", "value while closing"}));
    EXPECT_EQ(FocusedName(), C.Focused);
    EXPECT_EQ(In->FocusedColumn(), C.Column);
    EXPECT_EQ(In->Focused(), C.TreeFocused);
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(InputEditTest, ARefusedValueKeepsTheEditorOpen) {
  Key(VK_F2);
  // With Refuse set, Enter reports "bad value" through Errors, leaves the editor open and applies
  // nothing; once it is cleared, Enter applies the value exactly once.
  In->Editor()->Refuse = true;
  Key(VK_RETURN);
  EXPECT_EQ(Errors, std::vector<std::string>{"bad value"});
  EXPECT_EQ(In->State(), tlsEditing);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(In->Applied.empty());
  In->Editor()->Refuse = false;
  Key(VK_RETURN);
  EXPECT_EQ(In->State(), tlsNone);
  EXPECT_EQ(In->Applied.size(), 1u);
}

TEST_F(InputEditTest, ARaisingEditedHandlerStillHidesAndRefocuses) {
  // Even though OnEdited raises, the error is reported, the editor is hidden, the tree keeps the
  // focus and EditingColumn reads -1.
  In->OnEdited = [](TObject*, TzvTreeListNode*) { throw EListError("cannot store"); };
  Key(VK_F2);
  Key(VK_RETURN);
  EXPECT_EQ(Errors, std::vector<std::string>{"cannot store"});
  EXPECT_EQ(In->State(), tlsNone);
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(In->Focused());
  EXPECT_EQ(In->EditingColumn(), -1);
}

TEST_F(InputEditTest, TheEditorCoversTheCellWithASingleBorderWithoutGridLines) {
  for (bool Grid : {false, true}) {
    SCOPED_TRACE(Grid);
    In->SetShowGrid(Grid);
    Focus(3, 1);
    Key(VK_F2);
    TRect Cell;
    In->GetEditorRect(In->FocusedNode(), 1, Cell);
    TRect R = In->Editor()->BoundsRect();
    // Without grid lines the editor reaches one pixel past the editor rectangle on each side; for
    // example, a cell rectangle starting at 81 gives a left edge of 80. With grid lines the two
    // rectangles match.
    int B = Grid ? 0 : 1;
    EXPECT_EQ(R.Left, Cell.Left - B);
    EXPECT_EQ(R.Top, Cell.Top - B);
    EXPECT_EQ(R.Right, Cell.Right + B);
    EXPECT_EQ(R.Bottom, Cell.Bottom + B);
    Key(VK_ESCAPE);
  }
}

TEST_F(InputEditTest, TheClickAgainTimerOutlivesAControlThatDies) {
  // The first tree list arms the timer and dies before it fires.
  TPoint P = CellPoint(3, 0);
  ClickAt(P.X, P.Y);
  // The timer state is read through a static member and is disarmed once the control that armed it
  // is freed.
  EXPECT_TRUE(TCustomzvTreeList::EditTimerArmed());
  In->Free();
  // Both fixture pointers are cleared because the control they point to has just been freed.
  In = nullptr;
  Tree = nullptr;
  EXPECT_FALSE(TCustomzvTreeList::EditTimerArmed());
  // Another one in its place: clicking its focused cell again arms its own timer, which opens its editor.
  auto* Second = New<TInputTreeList>(Form);
  Second->Declare({{160}}, {{0, 0, 80}, {0, 0, 80}});
  Place(Second, 250, 200);
  Second->SetTLOptions(Cells);
  for (int I = 0; I < 3; ++I) Second->Add()->SetStrings(0, "s" + std::to_string(I));
  Pump();
  TRect Cell;
  Second->GetCellRect(Second->FocusedNode(), 1, Cell);
  TPoint S = Second->ClientToScreen({(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2});
  // The second click lands on the cell that is by then focused, which arms the timer for Second;
  // the Settle after it lets the timer open Second's editor.
  THeadless::Click(S.X, S.Y);
  Settle();
  THeadless::Click(S.X, S.Y);
  Settle();
  EXPECT_EQ(Second->State(), tlsEditing);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(InputEditTest, EditorOverACellWithGridLinesAndAMultiSelection) {
  In->SetShowGrid(true);
  In->SetTLOptions(Cells);
  TPoint A = CellPoint(1, 0), B = CellPoint(3, 0), C = CellPoint(6, 0);
  ClickAt(A.X, A.Y);
  ClickAt(B.X, B.Y, Ctrl);
  // The expected string shows the selection ends as the range from the Ctrl-clicked row 3 to row
  // 6, with row 1 no longer in it.
  ClickAt(C.X, C.Y, Shift);
  EXPECT_EQ(Selected(), "r3 r4 r5 r6");
  Focus(6, 1);
  Key(VK_F2);
  THeadless::TypeText(" edited");
  Pump();
  EXPECT_TRUE(Shown());
  // The screenshot records how the editor is drawn over grid lines and the selection.
  EXPECT_TRUE(THeadless::SaveScreenshot("treelist_editor_over_selection.png"));
}

// ---- the column-based control ----

class InputControlEditTest : public TreeListControlTest {};

// Editors are cached by class. Column B gets a mask editor, while A and the read-only C share the
// text editor, so the cache holds two.
TEST_F(InputControlEditTest, OneEditorPerClassAcrossColumns) {
  AddColumn("A");
  auto* Mask = static_cast<TzvTreeListMaskColumn*>(AddColumn("B", 0, 0, TzvTreeListMaskColumn::StaticClass()));
  Mask->SetEditMask("000;0;_");
  AddColumn("C")->SetReadOnly(true);
  for (int I = 0; I < 3; ++I) {
    auto* Node = Grid->Add();
    Node->SetStrings(0, "a" + std::to_string(I));
  }
  Grid->SetTLOptions(tloEditing | tloTabs | tloColumnSizing);
  Grid->SetFocusedNode(Grid->Items(1), 0, true);
  Grid->SetFocus();
  Pump();
  auto Press = [&](UINT Key) {
    THeadless::KeyPress(Key);
    Pump();
  };
  Press(VK_F2);
  TzvInplaceEdit* Text = Grid->InplaceEditor();
  ASSERT_NE(Text, nullptr);
  EXPECT_EQ(Text->ClassType(), TzvInplaceTextEdit::StaticClass());
  // Tab moves the focus to column B, and F2 there opens the mask column's editor class.
  Press(VK_TAB);
  Press(VK_F2);
  TzvInplaceEdit* MaskEditor = Grid->InplaceEditor();
  EXPECT_EQ(MaskEditor->ClassType(), TzvInplaceTreeListMaskEdit::StaticClass());
  // Typing through the mask: the letter is refused.
  THeadless::TypeText("1a23");
  Pump();
  std::string Value;
  MaskEditor->GetEditValue(Value);
  EXPECT_EQ(Value, "123");
  std::vector<std::string> Edited;
  // The handler records the node's first string, which is "a1" because the focus is on Items(1).
  Grid->OnEdited = [&](TObject*, TzvTreeListNode* Node) { Edited.push_back(Node->Strings(0)); };
  // Leaving the mask editor with Tab ends the edit, so OnEdited fires once.
  Press(VK_TAB);
  EXPECT_EQ(Edited, std::vector<std::string>{"a1"});
  Press(VK_F2);
  // The read-only column reuses the text editor, which refuses changes there.
  EXPECT_EQ(Grid->InplaceEditor(), Text);
  EXPECT_FALSE(Grid->CanEditModify());
  THeadless::TypeText("x");
  Pump();
  Text->GetEditValue(Value);
  EXPECT_EQ(Value, "");
  EXPECT_EQ(Grid->EditorCache().size(), 2u);
}

TEST_F(InputControlEditTest, NoEditorWhereNoColumnIsShown) {
  AddColumn("A");
  Grid->Add()->SetStrings(0, "a");
  Grid->SetTLOptions(tloEditing);
  Grid->SetFocusedNode(Grid->Items(0), 0, true);
  Grid->SetFocus();
  Pump();
  THeadless::KeyPress(VK_F2);
  Pump();
  ASSERT_EQ(Grid->State(), tlsEditing);
  // Hiding the only column during an edit leaves no column for an editor: both the lookup and the
  // creation return null for the focused column.
  Grid->Columns(0)->SetVisible(false);
  Pump();
  EXPECT_EQ(Grid->FindEditor(Grid->FocusedColumn()), nullptr);
  EXPECT_EQ(Grid->CreateEditor(Grid->FocusedColumn()), nullptr);
  // Showing the editor again (as the focus coming back does) binds and shows nothing.
  TzvInplaceEdit* Editor = Grid->InplaceEditor();
  Editor->HideEditWindow();
  // UpdateEditor(false) keeps the same editor object but does not show it again.
  Grid->UpdateEditor(false);
  EXPECT_EQ(Grid->InplaceEditor(), Editor);
  EXPECT_FALSE(Editor->Shown());
}
