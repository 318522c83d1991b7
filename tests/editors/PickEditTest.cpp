// The pick editor and its list: the prefix search, incremental typing, immediate drop-down, list-only
// style, the two close paths, cycling on a double click, and the list's own type-ahead.

#include "DropDownHost.h"
#include "platform/win/System.h"

namespace {

// A pick editor over its own items whose field takes each stored value and shows it back, as the grid's
// pick column does.
class TTestPickEdit : public TzvInplacePickEdit {
  ZV_CLASS(TTestPickEdit, TzvInplacePickEdit)
  explicit TTestPickEdit(TComponent* AOwner) : TzvInplacePickEdit(AOwner) {}
  // Frees ItemList, which the member initialiser creates for each editor.
  ~TTestPickEdit() override { ItemList->Free(); }

  // The items GetItems hands to the editor. Tests fill the list from comma text.
  TStringList* ItemList = New<TStringList>();
  // What the field holds. StoreValue writes it and GetValueDisplayText shows it back, so after a
  // store the editor displays what was stored.
  std::string Field;
  // Every value passed to StoreValue, in order. Tests compare this list, or check that it is
  // empty, to see whether a path stored anything.
  std::vector<std::string> Stores;
  // Stays true only while StoringValue() reported true during every StoreValue call; the && keeps
  // any single false.
  bool StoringEveryTime = true;
  // Returned by the overrides for immediate drop-down, list-only style and cycling on a double
  // click.
  bool Immediate = true, ListStyle = false, Cycle = false;
  // The drop-down row count. The default 7 is the height the row-sizing test checks.
  int Rows = 7;

  TStrings* GetItems() override { return ItemList; }
  void GetValueDisplayText(std::string& Text) override { Text = Field; }
  bool GetImmediateDropDown() override { return Immediate; }
  bool GetDropDownListStyle() override { return ListStyle; }
  bool CanCycleOnDblClick() override { return Cycle; }
  int GetDropDownRows() override { return Rows; }
  void StoreValue(const Variant& Value) override {
    Field = VarToStr(Value);
    Stores.push_back(Field);
    StoringEveryTime = StoringEveryTime && StoringValue();
  }
};

class PickEditTest : public DropDownEditTest {
 protected:
  // Setup runs before SetContainer, InitFromContainer and ShowInRect, so the flags it sets are in
  // place before the editor is shown.
  TTestPickEdit* OpenPick(const std::string& Items, const std::string& Text = "",
                          const std::function<void(TTestPickEdit*)>& Setup = {}) {
    Host->Text = Text;
    auto* E = New<TTestPickEdit>(Host);
    E->ItemList->SetCommaText(Items);
    E->Field = Text;
    if (Setup) Setup(E);
    E->SetContainer(Host);
    E->SetParent(Host);
    Host->Editor = E;
    E->InitFromContainer();
    E->ShowInRect({20, 30, 160, 48});
    Pump();
    return E;
  }
  // Returns the selection as start and length, unlike the mask tests, which use start and end.
  static std::pair<int, int> Selection(TTestPickEdit* E) { return {E->GetSelStart(), E->GetSelLength()}; }
};

// "b" and "BR" both give Bravo at 3, ignoring case. "bravo " with its trailing space matches only
// "bravo two". "ca" matches nothing although Charlie starts with C. An empty prefix gives -1, and
// so does a whole item plus one more letter.
TEST_F(PickEditTest, FindItemByPrefixTakesTheFirstItemInCaseInsensitiveOrder) {
  auto* E = OpenPick("delta,Charlie,alpha,Bravo,\"bravo two\"");
  const std::pair<const char*, int> Cases[] = {
      {"b", 3}, {"BR", 3}, {"bravo ", 4}, {"c", 1}, {"ca", -1}, {"z", -1}, {"", -1}, {"alpha", 2}, {"alphas", -1},
  };
  for (const auto& [Text, Index] : Cases) EXPECT_EQ(E->FindItemByPrefix(Text), Index) << Text;
  // An empty item list finds nothing.
  E->ItemList->Clear();
  EXPECT_EQ(E->FindItemByPrefix("a"), -1);
  E->Free();
}

// "a" completes to "alpha", the item at index 1. The caret stays after the typed character with
// the rest selected, and the list opens at once. "l" keeps "alpha" and selects 2..3. Each
// completion stores, which gives two "alpha" entries, and StoringValue is false once storing is
// over.
TEST_F(PickEditTest, TypingCompletesToTheFirstMatchAndSelectsTheRest) {
  auto* E = OpenPick("Beta,alpha,Alphabet");
  THeadless::TypeText("a");
  Pump();
  EXPECT_EQ(E->Text(), "alpha");
  EXPECT_EQ(Selection(E), std::make_pair(1, 4));
  EXPECT_TRUE(E->Dropped());  // at the first character
  EXPECT_EQ(E->PickList()->ItemIndex(), 1);
  THeadless::TypeText("l");
  Pump();
  EXPECT_EQ(E->Text(), "alpha");
  EXPECT_EQ(Selection(E), std::make_pair(2, 3));
  EXPECT_EQ(E->Stores, (std::vector<std::string>{"alpha", "alpha"}));
  EXPECT_TRUE(E->StoringEveryTime);
  EXPECT_FALSE(E->StoringValue());
  // Backspace shortens the search and selects from there.
  THeadless::KeyPress(VK_BACK);
  Pump();
  EXPECT_EQ(E->SearchText(), "a");
  EXPECT_EQ(E->Text(), "alpha");
  // The search "a" completes again to "alpha", selecting the four characters after it.
  EXPECT_EQ(Selection(E), std::make_pair(1, 4));
  // No match: the character is typed and the search goes on.
  E->Free();
  // With no immediate drop-down, "zq" matches no item, so it is typed as plain text, nothing is
  // stored, and the list stays closed.
  E = OpenPick("Beta,alpha,Alphabet", "", [](TTestPickEdit* T) { T->Immediate = false; });
  THeadless::TypeText("zq");
  Pump();
  EXPECT_EQ(E->Text(), "zq");
  EXPECT_TRUE(E->Searching());
  EXPECT_EQ(E->SearchText(), "zq");
  EXPECT_TRUE(E->Stores.empty());
  EXPECT_FALSE(E->Dropped());
  // Esc ends the search; the next character starts one from the text without its selection.
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(E->Searching());
  E->SelectAll();
  THeadless::TypeText("b");
  Pump();
  EXPECT_EQ(E->SearchText(), "b");
  // SelectAll then "b" replaces the whole text, so the search starts from "b" alone and completes
  // to "Beta".
  EXPECT_EQ(E->Text(), "Beta");
  E->Free();
}

TEST_F(PickEditTest, TheEditLimitDecidesWhetherACharacterExtendsOrRestartsTheSearch) {
  // "a" completes to alpha; End leaves the caret after it; "b" then extends the search to "ab" (no
  // match, typed) under a limit, or restarts it from "alpha" + "b" (Alphabet) without one.
  const std::tuple<int, const char*, const char*> Cases[] = {{10, "ab", "alphab"}, {0, "alphab", "Alphabet"}};
  for (const auto& [Limit, Search, Text] : Cases) {
    SCOPED_TRACE(Limit);
    // The limit is set on the host before the editor opens. It is reset to 0 after the loop so
    // later tests run without one.
    Host->Limit = Limit;
    auto* E = OpenPick("Beta,alpha,Alphabet", "", [](TTestPickEdit* T) { T->Immediate = false; });
    THeadless::TypeText("a");
    THeadless::KeyPress(VK_END);
    THeadless::TypeText("b");
    Pump();
    EXPECT_EQ(E->SearchText(), Search);
    EXPECT_EQ(E->Text(), Text);
    E->Free();
  }
  Host->Limit = 0;
}

// Runs the same steps for the list-only style and for read-only. Typing is ignored in both, with
// no store and no drop-down. F4 and Alt+Down open the list only in list-only style, where Down and
// Enter pick "alpha" and store it once.
TEST_F(PickEditTest, ReadOnlyAndListOnlyEditorsTakeNoCharactersButTheListStillDropsDown) {
  for (bool ListOnly : {true, false}) {
    SCOPED_TRACE(ListOnly ? "list-only" : "read-only");
    auto* E = OpenPick("Beta,alpha", "Beta", [&](TTestPickEdit* T) { T->ListStyle = ListOnly; });
    if (!ListOnly) E->SetReadOnly(true);
    THeadless::TypeText("a");
    Pump();
    EXPECT_EQ(E->Text(), "Beta");
    EXPECT_TRUE(E->Stores.empty());
    EXPECT_FALSE(E->Dropped());
    THeadless::KeyPress(VK_F4);
    Pump();
    EXPECT_EQ(E->Dropped(), ListOnly);
    THeadless::KeyPress(VK_ESCAPE);
    THeadless::KeyPress(VK_DOWN, THeadless::Alt);
    Pump();
    EXPECT_EQ(E->Dropped(), ListOnly);
    if (ListOnly) {
      EXPECT_EQ(E->PickList()->ItemIndex(), 0);  // Beta, the display text
      THeadless::KeyPress(VK_DOWN);
      THeadless::KeyPress(VK_RETURN);
      Pump();
      EXPECT_EQ(E->Text(), "alpha");
      EXPECT_EQ(E->Stores, std::vector<std::string>{"alpha"});
    }
    E->Free();
  }
}

TEST_F(PickEditTest, TheOpenListFollowsTypingAndIsSizedByRows) {
  // Clearing Field makes the display text start empty, so typing builds the text from nothing.
  auto* E = OpenPick("a1,a2,a3,a4,a5,a6,a7,a8,a9,b10,b11,b12", "", [](TTestPickEdit* T) { T->Field.clear(); });
  THeadless::TypeText("b1");
  Pump();
  ASSERT_TRUE(E->Dropped());
  EXPECT_EQ(E->Text(), "b10");
  EXPECT_EQ(E->PickList()->ItemIndex(), 9);
  TPopupListbox* L = E->PickList();
  const int Frame = L->Height() - L->ClientHeight();
  // The list is seven rows plus its frame, as wide as the editor, with integral height.
  EXPECT_EQ(L->Height(), 7 * L->ItemHeight() + Frame);
  EXPECT_EQ(L->Width(), E->Width());
  EXPECT_TRUE(L->IntegralHeight());
  // Typed into the editor: Del edits the text and the list follows; Backspace shortens the search,
  // which completes again.
  THeadless::KeyPress(VK_DELETE);
  Pump();
  EXPECT_EQ(E->Text(), "b1");
  // Delete removes the selected "0", leaving "b1", which no item equals, so no row is highlighted.
  EXPECT_EQ(L->ItemIndex(), -1);
  THeadless::KeyPress(VK_BACK);
  Pump();
  EXPECT_EQ(E->Text(), "b10");
  // Backspace shortened the search to "b", which completes again to "b10" with 1..2 selected.
  // Typing "12" then reaches "b12" at index 11.
  EXPECT_EQ(Selection(E), std::make_pair(1, 2));
  EXPECT_EQ(L->ItemIndex(), 9);
  THeadless::TypeText("12");
  Pump();
  EXPECT_EQ(E->Text(), "b12");
  EXPECT_EQ(L->ItemIndex(), 11);
  E->Free();
}

// Each case drops "zero,one,two,three" with F4, highlights "one", and closes it another way. A
// left release on row 2, a right release and Enter store. Releases on the frame or outside, and
// Esc, keep "zero" and store nothing.
TEST_F(PickEditTest, ClosePathsDecideWhatIsStored) {
  enum Gesture { LeftInside, LeftOnFrame, LeftOutside, RightInside, Enter, Esc };
  const std::tuple<const char*, Gesture, const char*> Cases[] = {
      {"left release on a row", LeftInside, "two"},
      {"left release on the frame (outside the client area)", LeftOnFrame, "zero"},
      {"left release outside", LeftOutside, "zero"},
      {"right release inside accepts the highlighted item", RightInside, "one"},
      {"Enter", Enter, "one"},
      {"Esc", Esc, "zero"},
  };
  for (const auto& [Name, G, Stored] : Cases) {
    SCOPED_TRACE(Name);
    auto* E = OpenPick("zero,one,two,three", "zero");
    THeadless::KeyPress(VK_F4);
    THeadless::KeyPress(VK_DOWN);  // one highlighted
    Pump();
    ASSERT_TRUE(E->Dropped());
    TPopupListbox* L = E->PickList();
    // OnRow is the middle of row 2. OnFrame is at x = ClientWidth, just past the client area.
    // Outside is 40 pixels below the list.
    const TRect Row2 = L->ItemRect(2);
    const TPoint OnRow = L->ClientToScreen({10, (Row2.Top + Row2.Bottom) / 2});
    const TPoint OnFrame = L->ClientToScreen({L->ClientWidth(), (Row2.Top + Row2.Bottom) / 2});
    const TPoint Outside = L->ClientToScreen({10, L->Height() + 40});
    switch (G) {
      case LeftInside:
      case LeftOnFrame:
      case LeftOutside:
        THeadless::MouseMove(OnRow.X, OnRow.Y);
        THeadless::MouseDown();
        if (G == LeftOnFrame) THeadless::MouseMove(OnFrame.X, OnFrame.Y);
        if (G == LeftOutside) THeadless::MouseMove(Outside.X, Outside.Y);
        THeadless::MouseUp();
        break;
      case RightInside:
        THeadless::MouseMove(OnRow.X, OnRow.Y);
        THeadless::MouseDown(VK_RBUTTON);
        THeadless::MouseUp(VK_RBUTTON);
        break;
      case Enter: THeadless::KeyPress(VK_RETURN); break;
      case Esc: THeadless::KeyPress(VK_ESCAPE); break;
    }
    Pump();
    // Whatever the close path, the list ends hidden and focus returns to the editor.
    EXPECT_FALSE(E->Dropped());
    EXPECT_FALSE(IsWindowVisible(L->Handle()));
    EXPECT_EQ(GetFocus(), E->Handle());
    ASSERT_TRUE(Host->EndEdit(E));
    EXPECT_EQ(Host->Stored, Stored);
    // Stores is empty exactly when the stored value is still "zero".
    EXPECT_EQ(E->Stores.empty(), std::string(Stored) == "zero");
    E->Free();
  }
}

// Immediate drop-down is off, so the double click only cycles. From "blue" the cycle wraps to
// "red", then "green", storing each time. With cycling off the text stays and nothing is stored.
TEST_F(PickEditTest, ADoubleClickCyclesThroughTheItemsOnlyWhenAllowed) {
  for (bool Cycle : {true, false}) {
    SCOPED_TRACE(Cycle);
    auto* E = OpenPick("red,green,blue", "blue", [&](TTestPickEdit* T) {
      T->Cycle = Cycle;
      T->Immediate = false;
    });
    const TPoint P = E->ClientToScreen({10, 5});
    THeadless::DoubleClick(P.X, P.Y);
    Pump();
    EXPECT_EQ(E->Text(), Cycle ? "red" : "blue");
    THeadless::RunFor(1000);
    THeadless::DoubleClick(P.X, P.Y);
    Pump();
    EXPECT_EQ(E->Text(), Cycle ? "green" : "blue");
    EXPECT_EQ(E->Stores.size(), Cycle ? 2u : 0u);
    EXPECT_TRUE(E->StoringEveryTime);
    E->Free();
  }
}

// A separate list is shown without activation and focused directly, so typed characters go to its
// own type-ahead. "bl" selects blueberry at index 2, and after 2001 ms a "c" starts afresh on
// cherry.
TEST_F(PickEditTest, TheListsTypeAheadResetsAfterAPauseAndStopsAt32Characters) {
  auto* Edit = OpenPick("x");
  auto* L = New<TPopupListbox>(Edit);
  L->Items()->SetCommaText("apple,banana,blueberry,cherry," + std::string(40, 'z'));
  L->SetBounds(300, 300, 120, 80);
  L->HandleNeeded();
  ShowWindow(L->Handle(), SW_SHOWNOACTIVATE);
  ::SetFocus(L->Handle());
  Pump();
  THeadless::TypeText("bl");
  Pump();
  EXPECT_EQ(L->TypeAhead(), "bl");
  EXPECT_EQ(L->ItemIndex(), 2);
  THeadless::RunFor(2001);
  THeadless::TypeText("c");
  Pump();
  EXPECT_EQ(L->TypeAhead(), "c");
  EXPECT_EQ(L->ItemIndex(), 3);
  THeadless::RunFor(1500);
  THeadless::KeyPress(VK_BACK);
  THeadless::TypeText(std::string(33, 'z'));
  Pump();
  // Of 33 typed 'z' characters the buffer keeps 32, still matching the 40-character item at index
  // 4. Esc then empties the buffer.
  EXPECT_EQ(L->TypeAhead(), std::string(32, 'z'));
  EXPECT_EQ(L->ItemIndex(), 4);
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(L->TypeAhead(), "");
  Edit->Free();
}

TEST_F(PickEditTest, ScreenshotOpenList) {
  auto* E = OpenPick("Anemone,Begonia,Camellia,Dahlia,Edelweiss,Freesia,Gardenia,Hibiscus,Iris", "",
                     [](TTestPickEdit* T) { T->Field.clear(); });
  // "ca" completes to Camellia, index 2, and opens the list.
  THeadless::TypeText("ca");
  Pump();
  ASSERT_TRUE(E->Dropped());
  ASSERT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_pick_open.png")));
  // The highlighted row is the completed item's.
  TPopupListbox* L = E->PickList();
  EXPECT_EQ(L->ItemIndex(), 2);
  const TRect R = L->ItemRect(2);
  // Samples 3 pixels left of the row's right edge, away from the item text at its left, where the
  // highlight colour should show.
  const TPoint P = L->ClientToScreen({R.Right - 3, (R.Top + R.Bottom) / 2});
  EXPECT_EQ(THeadless::Screenshot()->PixelColor(P.X, P.Y), COLORREF(ColorToRGB(clHighlight)));
  E->Free();
}

}  // namespace

namespace {

// An image editor whose values, image indexes and descriptions all come from the one list "a,b,c".
// The destructor frees that list.
class TClosingImageEdit : public TzvInplaceImageEdit {
  ZV_CLASS(TClosingImageEdit, TzvInplaceImageEdit)
  explicit TClosingImageEdit(TComponent* AOwner) : TzvInplaceImageEdit(AOwner) { Values->SetCommaText("a,b,c"); }
  ~TClosingImageEdit() override { Values->Free(); }
  TStringList* Values = New<TStringList>();
  TStrings* GetValues() override { return Values; }
  TStrings* GetImageIndexes() override { return Values; }
  TStrings* GetDescriptions() override { return Values; }
};

// Hiding the editor while its list is open destroys the list's window, unless a drop-down came before
// the close arrived; either way the next drop-down shows a list.
TEST_F(PickEditTest, HidingWhileOpenDestroysTheListUnlessADropDownCameBetween) {
  auto* Pick = OpenPick("a,b,c", "a");
  auto* Image = New<TClosingImageEdit>(Host);
  Image->SetContainer(Host);
  Image->SetParent(Host);
  Image->InitFromContainer();
  // Pairs each editor with its list control, so the loop checks the list window of either kind.
  const std::pair<TzvInplaceDropDownEdit*, TWinControl*> Kinds[] = {{Pick, Pick->PickList()},
                                                                     {Image, Image->ImageListBox()}};
  for (const auto& [E, List] : Kinds) {
    SCOPED_TRACE(E->ClassName());
    Host->Editor = E;
    E->ShowInRect({20, 30, 160, 48});
    Pump();
    THeadless::KeyPress(VK_F4);
    Pump();
    ASSERT_TRUE(E->Dropped());
    // Keeps the list's window handle. After HideEditWindow and a pump, IsWindow shows that window
    // destroyed.
    const HWND First = List->Handle();
    E->HideEditWindow();
    Pump();
    EXPECT_FALSE(IsWindow(First));
    E->ShowInRect({20, 30, 160, 48});
    Pump();
    // The next F4 creates a new list window and shows it.
    THeadless::KeyPress(VK_F4);
    Pump();
    EXPECT_TRUE(E->Dropped());
    EXPECT_TRUE(IsWindowVisible(List->Handle()));
    // Hidden and shown again with a drop-down before the close arrives: the window stays.
    const HWND Second = List->Handle();
    E->HideEditWindow();
    E->ShowInRect({20, 30, 160, 48});
    // HideEditWindow, ShowInRect and DropDown run with no Pump between them, so the drop-down
    // comes before the close is handled and the window survives.
    E->DropDown();
    Pump();
    EXPECT_TRUE(IsWindow(Second));
    EXPECT_TRUE(IsWindowVisible(Second));
    // Closes the list and hides the editor, leaving it closed before the next kind or the frees.
    E->CloseUp(false);
    E->HideEditWindow();
    Pump();
  }
  Image->Free();
  Pick->Free();
}

}  // namespace
