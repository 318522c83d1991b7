// The data-aware popup list over the in-memory dataset and a Paradox table: rows, the key both ways,
// keys and typed search passed on by a focused editor, press, move and release, the wheel.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DBError.h"
#include "platform/db/DBUnits.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/dbctrls/DbCtrlsUnits.h"
#include "platform/dbctrls/PopupDataList.h"
#include "vcl/StdCtrlsFixture.h"

namespace {

// Alphabetical, with ID = position + 1, so Apple is 1, Apricot 2, Banana 3, Blueberry 4 and Cherry
// 5; TypedSearch depends on this order.
const char* const Fruits[] = {"Apple", "Apricot", "Banana", "Blueberry", "Cherry", "Date",
                              "Elder", "Fig",     "Grape",  "Kiwi",      "Lemon",  "Mango"};
// Must match the length of Fruits.
constexpr int FruitCount = 12;

// Every TEST_P runs once for each storage.
enum class TStorage { Memory, Table };

class TempFolder {
 public:
  TempFolder() {
    std::string T = (std::filesystem::temp_directory_path() / "zvlist-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, hence the writable T.data(); failure throws before
    // Path is set.
    if (!mkdtemp(T.data())) throw std::runtime_error("cannot make a temporary folder");
    Path = T;
  }
  ~TempFolder() {
    std::error_code Ignored;
    // The error_code overload keeps cleanup from throwing in a destructor.
    std::filesystem::remove_all(Path, Ignored);
  }
  std::string Path;
};

// ID 1..12 keyed, Name the fruits in order.
TDataSet* MakeFruits(TStorage Storage, TComponent* Owner, const std::string& Folder) {
  if (Storage == TStorage::Table) {
    std::vector<TPxRow> Rows;
    for (int I = 0; I < FruitCount; ++I) Rows.push_back({TPxValue::Integer(I + 1), TPxValue::Text(Fruits[I])});
    TParadoxStore::CreateTable(Folder, "Fruits", {{"ID", TPxFieldType::Long, 0}, {"Name", TPxFieldType::Alpha, 20}},
                               1, Rows);
    // The table is returned closed, as the memory branch is, so SetUp opens either kind only after
    // the data source is attached.
    auto* T = New<TTable>(Owner);
    T->SetDatabaseName(Folder);
    T->SetTableName("Fruits");
    return T;
  }
  auto* D = New<TMemDataSet>(Owner);
  D->FieldDefs()->Add("ID", ftInteger);
  D->FieldDefs()->Add("Name", ftString, 20);
  D->Open();
  for (int I = 0; I < FruitCount; ++I) {
    D->Append();
    D->FieldByName("ID")->SetAsInteger(I + 1);
    D->FieldByName("Name")->SetAsString(Fruits[I]);
    D->Post();
  }
  // Closed so both storages reach SetUp in the same state.
  D->Close();
  return D;
}

class PopupDataList : public StdCtrlsTest, public ::testing::WithParamInterface<TStorage> {
 protected:
  void SetUp() override {
    StdCtrlsTest::SetUp();
    RegisterDbUnits();
    RegisterDbCtrlsUnits();
    InitializeUnits();
    D = MakeFruits(GetParam(), Form, Folder.Path);
    DS = New<TDataSource>(Form);
    DS->SetDataSet(D);
    D->Open();
    // The editor keeps the focus and hands keys to the open list, as a lookup editor does.
    Editor = Add<TEdit>(10, 10, 120, 21);
    Editor->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
      // Shift is not forwarded. Zeroing Key stops the editor from handling a key the list has
      // already had.
      if (Key != VK_SHIFT) List->Perform(WM_KEYDOWN, Key, 0);
      Key = 0;
    };
    Editor->OnKeyPress = [this](TObject*, char32_t& Key) {
      List->Perform(WM_CHAR, Key, 0);
      Key = 0;
    };
    // The wheel goes to the focus; the editor passes it on too.
    TWndMethod EditorProc = Editor->WindowProc;
    // The old WindowProc is captured before it is replaced, so every non-wheel message still
    // reaches the editor's own handling. The wheel result comes back from the list.
    Editor->WindowProc = [this, EditorProc](TMessage& M) {
      if (M.Msg == WM_MOUSEWHEEL)
        M.Result = List->Perform(M.Msg, M.WParam, M.LParam);
      else
        EditorProc(M);
    };
    List = New<TPopupDataList>(Form);
    List->SetParent(Form);
    List->SetKeyField("ID");
    // Two fields, so the list shows names and also needs ID to exist; ConnectingAndDisconnecting
    // relies on this check.
    List->SetListField("Name;ID");
    List->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ++MouseUps; };
    ShowForm();
    const TPoint Below = Editor->ClientToScreen({0, Editor->Height()});
    // Bounds are screen coordinates, because the list is a popup rather than a child (see the
    // first test). The list keeps the height it chose.
    List->SetBounds(Below.X, Below.Y, 180, List->Height());
    List->SetListSource(DS);
    List->SetVisible(true);
    // Focus goes to the editor last, and sounds are cleared after pumping, so every test starts
    // with the editor focused and no beeps counted.
    Editor->SetFocus();
    Pump();
    THeadless::ClearSounds();
  }

  int CurrentId() { return D->FieldByName("ID")->AsInteger(); }
  // The screen colour at the right end of a row, where no text reaches.
  COLORREF RowColour(int Row) {
    // Samples the middle of the row near its right edge; with RowHeight 16, row 2 is sampled at
    // client y 40.
    const TPoint P = List->ClientToScreen({List->ClientWidth() - 3, Row * List->RowHeight() + List->RowHeight() / 2});
    auto Shot = THeadless::Screenshot();
    return Shot->PixelColor(P.X, P.Y);
  }
  // Returns -1 when no row has the highlight colour, and flags a failure if two do.
  int HighlightedRow() {
    int Found = -1;
    for (int Row = 0; Row < List->RowCount(); ++Row)
      if (RowColour(Row) == GetSysColor(COLOR_HIGHLIGHT)) {
        EXPECT_EQ(Found, -1) << "two rows highlighted";
        Found = Row;
      }
    return Found;
  }
  void Keys(std::initializer_list<UINT> Ks) {
    for (UINT K : Ks) THeadless::KeyPress(K);
    Pump();
  }

  TempFolder Folder;
  TDataSet* D = nullptr;
  TDataSource* DS = nullptr;
  TEdit* Editor = nullptr;
  TPopupDataList* List = nullptr;
  int MouseUps = 0;
};

TEST_P(PopupDataList, AFloatingWindowThatNeverTakesTheFocus) {
  const DWORD Style = DWORD(GetWindowLong(List->Handle(), GWL_STYLE));
  const DWORD ExStyle = DWORD(GetWindowLong(List->Handle(), GWL_EXSTYLE));
  EXPECT_TRUE((Style & WS_POPUP) && (Style & WS_BORDER) && !(Style & WS_CHILD));
  EXPECT_EQ(ExStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST), DWORD(WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
  EXPECT_TRUE(GetClassLong(List->Handle(), GCL_STYLE) & CS_SAVEBITS);
  // Seven rows plus 2 pixels of border. Twelve records cannot fit, hence the scroll bar.
  EXPECT_EQ(List->Height(), 7 * List->RowHeight() + 2);
  // Twelve records in seven rows: a scroll bar.
  EXPECT_TRUE(Style & WS_VSCROLL);
  EXPECT_EQ(HighlightedRow(), 0);

  // A click at y = 3*H+3 lands in row 3, the fourth record, while the editor keeps the focus.
  ClickOn(List, 20, 3 * List->RowHeight() + 3);
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_EQ(GetFocus(), Editor->Handle());
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  EXPECT_EQ(MouseUps, 1);
  EXPECT_EQ(HighlightedRow(), 3);
}

TEST_P(PopupDataList, KeysMoveTheRecord) {
  struct TCase {
    const char* Name;
    std::vector<UINT> Keys;
    int Id;
    int Row;
  };
  // With seven visible rows, page down from ID 1 lands on the window's last row, ID 7. A second
  // page down stops at ID 12. End shows ID 12 on row 6 because the window then holds IDs 6 to 12.
  const TCase Cases[] = {
      {"down", {VK_DOWN}, 2, 1},
      {"down down up", {VK_DOWN, VK_DOWN, VK_UP}, 2, 1},
      {"end", {VK_END}, 12, 6},
      {"end home", {VK_END, VK_HOME}, 1, 0},
      {"page down to the window's edge", {VK_NEXT}, 7, 6},
      {"page down twice", {VK_NEXT, VK_NEXT}, 12, 6},
      {"page down, page up", {VK_NEXT, VK_PRIOR}, 1, 0},
      {"up at the top", {VK_UP}, 1, 0},
  };
  for (const auto& C : Cases) {
    // Each case restarts at ID 1 so cases do not depend on one another.
    D->First();
    for (UINT K : C.Keys) THeadless::KeyPress(K);
    Pump();
    EXPECT_EQ(CurrentId(), C.Id) << C.Name;
    EXPECT_EQ(List->KeyValue().AsInteger(), C.Id) << C.Name;
    EXPECT_EQ(HighlightedRow(), C.Row) << C.Name;
  }
  EXPECT_EQ(GetFocus(), Editor->Handle());
}

TEST_P(PopupDataList, KeyValueBothWays) {
  List->SetKeyValue(Variant(5));
  Pump();
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_EQ(List->KeyValue().AsInteger(), 5);
  EXPECT_NE(HighlightedRow(), -1);

  // Both a null key and a key with no record (99) leave the key null and nothing highlighted,
  // while the dataset stays on ID 5.
  for (const Variant& NoRow : {Variant::MakeNull(), Variant(99)}) {
    List->SetKeyValue(NoRow);
    Pump();
    EXPECT_TRUE(List->KeyValue().IsNull());
    EXPECT_EQ(HighlightedRow(), -1);
  }
  // A key selects the current record again.
  Keys({VK_DOWN});
  // Still 5, not 6: the first key after clearing reselects the dataset's current record instead of
  // moving.
  EXPECT_EQ(List->KeyValue().AsInteger(), 5);
  EXPECT_NE(HighlightedRow(), -1);
}

TEST_P(PopupDataList, TypedSearch) {
  struct TCase {
    const char* Name;
    std::string Typed;  // '\b' for Backspace, '|' for a pause over a second
    int Id;
    int Beeps;
  };
  // Traced against Fruits: "b" gives Banana (3) and "bl" Blueberry (4). "blx" has no match, so it
  // beeps and stays on 4. After the pause "c" alone finds Cherry (5). "ap" matches Apple (1)
  // first.
  const TCase Cases[] = {
      {"first letter", "b", 3, 0},
      {"two letters", "bl", 4, 0},
      {"case does not matter", "CH", 5, 0},
      {"no match beeps and keeps the record", "blx", 4, 1},
      {"backspace takes one back", "bl\b", 3, 0},
      {"a pause starts anew", "a|c", 5, 0},
      {"without a pause it goes on", "ap", 1, 0},
  };
  for (const auto& C : Cases) {
    D->First();
    // The 1.5 s wait lets the previous case's typed text expire before this case types.
    THeadless::Delay(1500);
    THeadless::ClearSounds();
    for (char Ch : C.Typed) {
      if (Ch == '|')
        THeadless::Delay(1001);
      else if (Ch == '\b')
        THeadless::KeyPress(VK_BACK);
      else
        THeadless::TypeText(std::string(1, Ch));
    }
    Pump();
    EXPECT_EQ(CurrentId(), C.Id) << C.Name;
    EXPECT_EQ(int(THeadless::Sounds().size()), C.Beeps) << C.Name;
  }
}

TEST_P(PopupDataList, PressMoveReleaseAndWheel) {
  const int H = List->RowHeight();
  // Waiting past the double-click time keeps this press from pairing with an earlier click.
  THeadless::Delay(GetDoubleClickTime() + 1);
  // Pressing row 1 selects ID 2. Moving to row 5 with the button held selects ID 6, and OnMouseUp
  // fires only on release.
  TPoint P = At(List, 20, H + 3);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  Pump();
  EXPECT_EQ(CurrentId(), 2);
  P = At(List, 20, 5 * H + 3);
  THeadless::MouseMove(P.X, P.Y);
  Pump();
  EXPECT_EQ(CurrentId(), 6);
  EXPECT_EQ(MouseUps, 0);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(MouseUps, 1);
  EXPECT_EQ(CurrentId(), 6);

  // One notch down (-120) goes through the editor's WindowProc to the list and moves one record,
  // from 6 to 7.
  THeadless::Wheel(-120);
  Pump();
  EXPECT_EQ(CurrentId(), 7);
  EXPECT_EQ(GetFocus(), Editor->Handle());
}

TEST_P(PopupDataList, ConnectingAndDisconnecting) {
  List->SetListSource(nullptr);
  Pump();
  EXPECT_TRUE(List->KeyValue().IsNull());
  EXPECT_EQ(HighlightedRow(), -1);
  EXPECT_FALSE(GetWindowLong(List->Handle(), GWL_STYLE) & WS_VSCROLL);

  // Colour is not a field of the dataset, so connecting throws and the list stays without a
  // source.
  List->SetListField("Name;Colour");
  EXPECT_THROW(List->SetListSource(DS), EDatabaseError);
  EXPECT_EQ(List->ListSource(), nullptr);

  List->SetListField("Name");
  List->SetListSource(DS);
  Pump();
  EXPECT_EQ(HighlightedRow(), 0);
  // The data source going away disconnects the list.
  DS->Free();
  DS = nullptr;
  EXPECT_EQ(List->ListSource(), nullptr);
}

// Names the two instances Memory and Table.
INSTANTIATE_TEST_SUITE_P(Storage, PopupDataList, ::testing::Values(TStorage::Memory, TStorage::Table),
                         [](const auto& Info) { return Info.param == TStorage::Memory ? "Memory" : "Table"; });

}  // namespace
