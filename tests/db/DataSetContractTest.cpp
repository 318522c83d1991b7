// The notification contract of a dataset, line by line, on every storage.

#include <algorithm>
#include <functional>

#include "DbTestSupport.h"
#include "platform/db/Table.h"

namespace {

using TStrings_ = std::vector<std::string>;

class DataSetContract : public testing::TestWithParam<TStorage> {};

struct TContractCase {
  const char* Name;
  std::function<void(TDataSet*)> Setup;
  std::function<void(TDataSet*)> Action;
  TStrings_ Expected;
};

void None(TDataSet*) {}

const TStrings_ Jump = {"CheckBrowseMode", "DataSetChanged:dsBrowse"};

TEST_P(DataSetContract, EachOperationNotifiesTheLinksInOrder) {
  const TContractCase Cases[] = {
      {"Close", None, [](TDataSet* D) { D->Close(); }, {"ActiveChanged"}},
      {"Open", [](TDataSet* D) { D->Close(); }, [](TDataSet* D) { D->Open(); }, {"ActiveChanged"}},
      {"Insert", None, [](TDataSet* D) { D->Insert(); }, {"CheckBrowseMode", "EditingChanged:on", "DataSetChanged:dsInsert"}},
      {"Append", None, [](TDataSet* D) { D->Append(); }, {"CheckBrowseMode", "EditingChanged:on", "DataSetChanged:dsInsert"}},
      {"Edit", None, [](TDataSet* D) { D->Edit(); }, {"CheckBrowseMode", "EditingChanged:on", "RecordChanged"}},
      {"Field write", [](TDataSet* D) { D->Edit(); },
       [](TDataSet* D) { D->FieldByName("Name")->SetAsString("x"); }, {"RecordChanged(Name)"}},
      {"Post of an edit",
       [](TDataSet* D) {
         D->Edit();
         D->FieldByName("Name")->SetAsString("x");
       },
       [](TDataSet* D) { D->Post(); },
       {"UpdateData", "CheckBrowseMode", "EditingChanged:off", "DataSetChanged:dsBrowse"}},
      {"Post of an insert",
       [](TDataSet* D) {
         D->Insert();
         D->FieldByName("ID")->SetAsInteger(50);
       },
       [](TDataSet* D) { D->Post(); },
       {"UpdateData", "CheckBrowseMode", "EditingChanged:off", "DataSetChanged:dsBrowse"}},
      {"Cancel", [](TDataSet* D) { D->Edit(); }, [](TDataSet* D) { D->Cancel(); },
       {"CheckBrowseMode", "EditingChanged:off", "DataSetChanged:dsBrowse"}},
      {"Delete", None, [](TDataSet* D) { D->Delete(); }, Jump},
      {"Delete while editing", [](TDataSet* D) { D->Edit(); }, [](TDataSet* D) { D->Delete(); },
       {"CheckBrowseMode", "EditingChanged:off", "DataSetChanged:dsBrowse"}},
      {"Next inside the window", None, [](TDataSet* D) { D->Next(); }, {"CheckBrowseMode", "DataSetScrolled(0)"}},
      {"MoveBy beyond the window", None, [](TDataSet* D) { D->MoveBy(3); }, {"CheckBrowseMode", "DataSetScrolled(1)"}},
      {"Prior beyond the window", [](TDataSet* D) { D->Last(); }, [](TDataSet* D) { D->MoveBy(-4); },
       {"CheckBrowseMode", "DataSetScrolled(-2)"}},
      {"Prior at the start", None, [](TDataSet* D) { D->Prior(); }, {"CheckBrowseMode"}},
      {"Next at the end", [](TDataSet* D) { D->Last(); }, [](TDataSet* D) { D->Next(); }, {"CheckBrowseMode"}},
      {"First", [](TDataSet* D) { D->Last(); }, [](TDataSet* D) { D->First(); }, Jump},
      {"Last", None, [](TDataSet* D) { D->Last(); }, Jump},
      {"Locate", None, [](TDataSet* D) { D->Locate("ID", 4, {}); }, Jump},
      {"Locate that fails", None, [](TDataSet* D) { D->Locate("ID", 40, {}); }, {"CheckBrowseMode"}},
      {"RecNo", None, [](TDataSet* D) { D->SetRecNo(4); }, Jump},
      {"Bookmark", [](TDataSet* D) { D->Last(); },
       [](TDataSet* D) {
         TBookmarkStr B = D->Bookmark();
         D->SetBookmark(B);
       },
       Jump},
      {"Field index", None, [](TDataSet* D) { D->FieldByName("Name")->SetIndex(0); }, {"LayoutChanged"}},
      {"Field visibility", None, [](TDataSet* D) { D->FieldByName("Name")->SetVisible(false); }, {"LayoutChanged"}},
      {"Field alignment", None, [](TDataSet* D) { D->FieldByName("Name")->SetAlignment(taCenter); },
       {"DataSetChanged:dsBrowse"}},
      {"Filter text", None, [](TDataSet* D) { D->SetFilter("ID > 2"); }, Jump},
      {"Filtered", [](TDataSet* D) { D->SetFilter("ID > 2"); }, [](TDataSet* D) { D->SetFiltered(true); }, Jump},
      {"Unfiltered",
       [](TDataSet* D) {
         D->SetFilter("ID > 2");
         D->SetFiltered(true);
       },
       [](TDataSet* D) { D->SetFiltered(false); }, Jump},
  };
  for (const TContractCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TLinkedDataSet L(GetParam(), 5);
    C.Setup(L.D);
    L.Link->Take();
    C.Action(L.D);
    EXPECT_EQ(L.Link->Take(), C.Expected);
  }
}

TEST_P(DataSetContract, AppendLeavesEofTrueAndTheNewRecordLastInTheWindow) {
  TLinkedDataSet L(GetParam(), 5);
  L.D->Append();
  EXPECT_TRUE(L.D->Eof());
  EXPECT_FALSE(L.D->Bof());
  EXPECT_EQ(L.D->State(), dsInsert);
  EXPECT_EQ(WindowIds(L.Link.get(), L.D), (TStrings_{"4", "5", "new"}));
  EXPECT_EQ(L.Link->ActiveRecord(), 2);
}

TEST_P(DataSetContract, InsertPutsTheNewRecordInFrontOfTheCurrentOne) {
  TLinkedDataSet L(GetParam(), 5);
  L.D->Next();
  L.D->Insert();
  EXPECT_EQ(WindowIds(L.Link.get(), L.D), (TStrings_{"1", "new", "2"}));
  EXPECT_EQ(L.Link->ActiveRecord(), 1);
  L.D->Cancel();
  EXPECT_EQ(WindowIds(L.Link.get(), L.D), (TStrings_{"1", "2", "3"}));
  EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), 2);
}

TEST_P(DataSetContract, PostedInsertIsCurrentInBrowseState) {
  TLinkedDataSet L(GetParam(), 5);
  L.D->Append();
  L.D->FieldByName("ID")->SetAsInteger(6);
  L.D->FieldByName("Name")->SetAsString("f");
  L.D->Post();
  EXPECT_EQ(L.D->State(), dsBrowse);
  EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), 6);
  EXPECT_EQ(L.D->RecordCount(), 6);
  EXPECT_EQ(AllIds(L.D), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// The window each link sees: (operation, the link's ActiveRecord, its rows, what it heard last).
TEST_P(DataSetContract, RecordBufferWindowFollowsTheCurrentRecord) {
  struct TStep {
    const char* Name;
    std::function<void(TDataSet*)> Action;
    int ActiveRecord;
    TStrings_ Window;
    std::string Heard;
  };
  const TStep Steps[] = {
      {"Next", [](TDataSet* D) { D->Next(); }, 1, {"1", "2", "3"}, "DataSetScrolled(0)"},
      {"Next", [](TDataSet* D) { D->Next(); }, 2, {"1", "2", "3"}, "DataSetScrolled(0)"},
      {"Next past the window", [](TDataSet* D) { D->Next(); }, 2, {"2", "3", "4"}, "DataSetScrolled(1)"},
      {"MoveBy 2", [](TDataSet* D) { D->MoveBy(2); }, 2, {"4", "5", "6"}, "DataSetScrolled(2)"},
      {"Prior", [](TDataSet* D) { D->Prior(); }, 1, {"4", "5", "6"}, "DataSetScrolled(0)"},
      {"MoveBy -2", [](TDataSet* D) { D->MoveBy(-2); }, 0, {"3", "4", "5"}, "DataSetScrolled(-1)"},
      {"Last", [](TDataSet* D) { D->Last(); }, 2, {"8", "9", "10"}, "DataSetChanged:dsBrowse"},
      {"Locate centres", [](TDataSet* D) { D->Locate("ID", 5, {}); }, 1, {"4", "5", "6"}, "DataSetChanged:dsBrowse"},
      {"Insert", [](TDataSet* D) { D->Insert(); }, 1, {"4", "new", "5"}, "DataSetChanged:dsInsert"},
      {"Cancel", [](TDataSet* D) { D->Cancel(); }, 1, {"4", "5", "6"}, "DataSetChanged:dsBrowse"},
      {"First", [](TDataSet* D) { D->First(); }, 0, {"1", "2", "3"}, "DataSetChanged:dsBrowse"},
      {"RecNo at the end", [](TDataSet* D) { D->SetRecNo(10); }, 2, {"8", "9", "10"}, "DataSetChanged:dsBrowse"},
      {"Delete the last", [](TDataSet* D) { D->Delete(); }, 2, {"7", "8", "9"}, "DataSetChanged:dsBrowse"},
      {"Append", [](TDataSet* D) { D->Append(); }, 2, {"8", "9", "new"}, "DataSetChanged:dsInsert"},
  };
  TLinkedDataSet L(GetParam(), 10);
  EXPECT_EQ(WindowIds(L.Link.get(), L.D), (TStrings_{"1", "2", "3"}));
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.Name);
    S.Action(L.D);
    EXPECT_EQ(L.Link->ActiveRecord(), S.ActiveRecord);
    EXPECT_EQ(L.Link->RecordCount(), int(S.Window.size()));
    EXPECT_EQ(WindowIds(L.Link.get(), L.D), S.Window);
    TStrings_ Heard = L.Link->Take();
    ASSERT_FALSE(Heard.empty());
    EXPECT_EQ(Heard.back(), S.Heard);
  }
}

// A delete keeps the records around the deleted one in the window: the next one takes its place,
// the window fills up after it, or before it at the end of the records.
TEST_P(DataSetContract, DeleteClosesTheGapInTheWindow) {
  struct TCase {
    const char* Name;
    std::function<void(TDataSet*)> Setup;
    int ActiveRecord;
    TStrings_ Window;
  };
  const TCase Cases[] = {
      {"In the middle", [](TDataSet* D) { D->Locate("ID", 5, {}); }, 1, {"4", "6", "7", "8"}},
      {"Last of the window",
       [](TDataSet* D) {
         D->Locate("ID", 5, {});
         D->MoveBy(2);
       },
       3, {"4", "5", "6", "8"}},
      {"Near the end",
       [](TDataSet* D) {
         D->Last();
         D->Prior();
       },
       3, {"6", "7", "8", "10"}},
      {"The last", [](TDataSet* D) { D->Last(); }, 3, {"6", "7", "8", "9"}},
      {"The first", [](TDataSet*) {}, 0, {"2", "3", "4", "5"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TLinkedDataSet L(GetParam(), 10, 4);
    C.Setup(L.D);
    L.D->Delete();
    EXPECT_EQ(L.Link->ActiveRecord(), C.ActiveRecord);
    EXPECT_EQ(WindowIds(L.Link.get(), L.D), C.Window);
    EXPECT_EQ(L.D->FieldByName("ID")->AsString(), C.Window[size_t(C.ActiveRecord)]);
    EXPECT_EQ(L.D->RecordCount(), 9);
  }
}

// Moving away by K records and back puts the current record in a known link row: back and forth, row K
// once K is at least its row and K records precede it; forth and back past the window's end, row
// (rows - 1 - K) once K records follow it. A reader that moved the dataset puts the window back that way.
TEST_P(DataSetContract, AwayAndBackByKPutsTheCurrentRecordInAKnownLinkRow) {
  struct TCase {
    int Id;
    bool BackFirst;
    int K;
    int Row;
  };
  // Locate centres: record 5 sits in row 2 of 5, record 2 in row 1, record 10 in row 4.
  const TCase Cases[] = {{5, true, 2, 2}, {5, true, 3, 3}, {5, true, 4, 4}, {2, true, 1, 1},
                         {10, true, 4, 4}, {5, false, 4, 0}, {5, false, 3, 1}, {2, false, 3, 1}};
  TLinkedDataSet L(GetParam(), 10, 5);
  for (const TCase& C : Cases) {
    SCOPED_TRACE("record " + std::to_string(C.Id) + (C.BackFirst ? " back " : " forth ") + std::to_string(C.K));
    L.D->Locate("ID", C.Id, {});
    int Sign = C.BackFirst ? -1 : 1;
    EXPECT_EQ(L.D->MoveBy(Sign * C.K), Sign * C.K);
    EXPECT_EQ(L.D->MoveBy(-Sign * C.K), -Sign * C.K);
    EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), C.Id);
    EXPECT_EQ(L.Link->ActiveRecord(), C.Row);
  }
}

// A one-row link beside a five-row one: each sees its own window of the same current record.
TEST_P(DataSetContract, LinksOfDifferentBufferCountsKeepTheirOwnWindows) {
  TLinkedDataSet L(GetParam(), 10, 5);
  TOwned<TRecordingLink> Small(New<TRecordingLink>());
  Small->SetDataSource(L.DS);
  EXPECT_EQ(Small->Take(), TStrings_{"ActiveChanged"});
  EXPECT_EQ(L.D->BufferCount(), 5);
  for (int I = 0; I < 6; ++I) L.D->Next();
  EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), 7);
  EXPECT_EQ(WindowIds(Small.get(), L.D), TStrings_{"7"});
  EXPECT_EQ(Small->ActiveRecord(), 0);
  EXPECT_EQ(WindowIds(L.Link.get(), L.D), (TStrings_{"3", "4", "5", "6", "7"}));
  TStrings_ Heard = Small->Take();
  EXPECT_EQ(std::count(Heard.begin(), Heard.end(), "DataSetScrolled(1)"), 6);
  // Growing the small link resizes nothing (the buffer is already larger) and keeps the current row.
  Small->SetBufferCount(3);
  EXPECT_EQ(WindowIds(Small.get(), L.D), (TStrings_{"5", "6", "7"}));
  // Shrinking the big one shrinks the dataset's buffer around the current record.
  L.Link->SetBufferCount(2);
  EXPECT_EQ(L.D->BufferCount(), 3);
  EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), 7);
  EXPECT_EQ(WindowIds(L.Link.get(), L.D), (TStrings_{"6", "7"}));
  Small.reset();
  EXPECT_EQ(L.D->BufferCount(), 2);
}

TEST_P(DataSetContract, DisableControlsNestsAndCatchesUpOnce) {
  TLinkedDataSet L(GetParam(), 5);
  L.D->DisableControls();
  L.D->DisableControls();
  EXPECT_TRUE(L.D->ControlsDisabled());
  L.D->Next();
  L.D->Edit();
  L.D->FieldByName("Name")->SetAsString("x");
  L.D->Post();
  L.D->EnableControls();
  EXPECT_TRUE(L.D->ControlsDisabled());
  EXPECT_TRUE(L.Link->Take().empty());
  L.D->EnableControls();
  EXPECT_FALSE(L.D->ControlsDisabled());
  EXPECT_EQ(L.Link->Take(), TStrings_{"DataSetChanged:dsBrowse"});

  // Nothing happened: nothing to catch up.
  L.D->DisableControls();
  L.D->Locate("ID", 99, {});
  L.D->EnableControls();
  EXPECT_TRUE(L.Link->Take().empty());

  // A layout change meanwhile makes the catch-up a LayoutChanged.
  L.D->DisableControls();
  L.D->Next();
  L.D->FieldByName("Name")->SetIndex(0);
  L.D->EnableControls();
  EXPECT_EQ(L.Link->Take(), TStrings_{"LayoutChanged"});

  // A state left different is reported first.
  L.D->DisableControls();
  L.D->Edit();
  L.D->EnableControls();
  EXPECT_EQ(L.Link->Take(), (TStrings_{"EditingChanged:on", "DataSetChanged:dsEdit"}));
  L.D->Cancel();
  L.Link->Take();

  // An open or close cannot wait: the links let go of the fields at once.
  L.D->DisableControls();
  L.D->Close();
  EXPECT_EQ(L.Link->Take(), TStrings_{"ActiveChanged"});
  EXPECT_FALSE(L.Link->Active());
  L.D->EnableControls();
  EXPECT_TRUE(L.Link->Take().empty());
}

TEST_P(DataSetContract, MoveInEditPostsWhenModifiedAndCancelsAnUntouchedInsert) {
  TLinkedDataSet L(GetParam(), 5);
  L.D->Edit();
  L.D->FieldByName("Name")->SetAsString("changed");
  L.D->Next();
  EXPECT_EQ(L.D->State(), dsBrowse);
  EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), 2);
  L.D->First();
  EXPECT_EQ(L.D->FieldByName("Name")->AsString(), "changed");

  L.D->Insert();
  L.D->Last();
  EXPECT_EQ(L.D->State(), dsBrowse);
  EXPECT_EQ(L.D->RecordCount(), 5);
  EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), 5);

  L.D->Append();
  L.D->FieldByName("ID")->SetAsInteger(6);
  L.D->First();
  EXPECT_EQ(L.D->RecordCount(), 6);
}

TEST_P(DataSetContract, RequiredFieldFocusesItsControlAndKeepsTheInsert) {
  TLinkedDataSet L(GetParam(), 5);
  L.D->FieldByName("Name")->SetRequired(true);
  L.D->Append();
  L.D->FieldByName("ID")->SetAsInteger(6);
  L.Link->Take();
  try {
    L.D->Post();
    FAIL() << "Post should raise";
  } catch (EDatabaseError& E) {
    EXPECT_STREQ(E.what(), "Field 'Name' must have a value");
  }
  EXPECT_EQ(L.Link->Take(), (TStrings_{"UpdateData", "CheckBrowseMode", "FocusControl(Name)"}));
  EXPECT_EQ(L.D->State(), dsInsert);
  EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), 6);
  L.D->FieldByName("Name")->SetAsString("f");
  L.D->Post();
  EXPECT_EQ(L.D->RecordCount(), 6);
}

TEST_P(DataSetContract, BookmarksSurviveOtherRecordsInsertsAndDeletes) {
  TLinkedDataSet L(GetParam(), 5);
  L.D->Locate("ID", 3, {});
  TBookmark Three = L.D->GetBookmark();
  TBookmarkStr Four;
  L.D->Next();
  Four = L.D->Bookmark();
  L.D->First();
  TBookmarkStr One = L.D->Bookmark();
  L.D->Delete();  // ID 1 goes
  L.D->Insert();
  L.D->FieldByName("ID")->SetAsInteger(0);
  L.D->Post();
  L.D->Last();
  L.D->GotoBookmark(Three);
  EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), 3);
  EXPECT_TRUE(L.D->BookmarkValid(Three));
  EXPECT_FALSE(L.D->BookmarkValid(One));
  EXPECT_LT(L.D->CompareBookmarks(*Three, Four), 0);
  EXPECT_GT(L.D->CompareBookmarks(Four, *Three), 0);
  EXPECT_EQ(L.D->CompareBookmarks(Three, Three), 0);
  EXPECT_LT(L.D->CompareBookmarks(nullptr, Three), 0);
  EXPECT_THROW(L.D->GotoBookmark(One), EDatabaseError);
  EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), 3);
  L.D->FreeBookmark(Three);
}

TEST_P(DataSetContract, LocateFindsTheFirstMatchAndLeavesTheCursorOnFailure) {
  struct TCase {
    const char* Fields;
    Variant Values;
    TLocateOptions Options;
    int Found;  // 0: not found
  };
  const TCase Cases[] = {
      {"ID", 4, {}, 4},
      {"id", "4", {}, 4},
      {"Name", "c", {}, 3},
      {"Name", "C", {}, 0},
      {"Name", "C", {loCaseInsensitive}, 3},
      {"Name", "r2", {loPartialKey}, 27},
      {"Name", "R2", {loPartialKey}, 0},
      {"Name", "R2", {loPartialKey, loCaseInsensitive}, 27},
      {"Name", "r", {loPartialKey}, 18},
      {"Name", "r2", {}, 0},
      {"Parent", 3, {}, 5},
      {"Parent", "3", {}, 5},
      {"Parent", 3.0, {}, 5},
      {"Parent", 2.5, {}, 0},
      {"Name", "", {}, 0},
      {"Parent;Name", VarArrayOf({3, "f"}), {}, 6},
      {"Parent;Name", VarArrayOf({3, "g"}), {}, 0},
      {"ID", 99, {}, 0},
  };
  TLinkedDataSet L(GetParam(), 30);
  L.D->Locate("ID", 2, {});
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Fields + std::string(" = ") + VarToStr(C.Values.IsArray() ? C.Values[1] : C.Values));
    int Before = L.D->FieldByName("ID")->AsInteger();
    bool Found = L.D->Locate(C.Fields, C.Values, C.Options);
    EXPECT_EQ(Found, C.Found != 0);
    EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), C.Found ? C.Found : Before);
  }
  EXPECT_THROW(L.D->Locate("Nope", 1, {}), EDatabaseError);
  EXPECT_EQ(L.D->Lookup("Name", "e", "ID;Parent")[1], Variant(3));
  EXPECT_TRUE(L.D->Lookup("Name", "zz", "ID").IsNull());
}

TEST_P(DataSetContract, FilterExpressionsSelectRecords) {
  struct TCase {
    const char* Filter;
    std::vector<int> Ids;
  };
  const TCase Cases[] = {
      {"ID > 3", {4, 5, 6}},
      {"ID >= 3 and ID <= 4", {3, 4}},
      {"ID < 2 or ID = 6", {1, 6}},
      {"not (ID <> 2)", {2}},
      {"Name = 'c'", {3}},
      {"Name <> 'e' and Parent = 3", {6}},
      {"Parent = 2", {3, 4}},
      {"2 = Parent", {3, 4}},
      {"4 < ID", {5, 6}},
      {"[Name] = 'a*'", {1}},
      {"Name = 'b*' or name = 'e'", {2, 5}},
      {"Name <> '*'", {}},
      {"ID = null", {}},
      {"ID <> NULL", {1, 2, 3, 4, 5, 6}},
  };
  TLinkedDataSet L(GetParam(), 6);
  L.D->SetFiltered(true);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Filter);
    L.D->SetFilter(C.Filter);
    EXPECT_EQ(AllIds(L.D), C.Ids);
    EXPECT_EQ(L.D->RecordCount(), int(C.Ids.size()));
  }
  for (const char* Bad : {"ID >", "ID = 'x'", "Nope = 1", "ID = 1 and", "(ID = 1", "ID ! 2", "'a' = 'b'"}) {
    SCOPED_TRACE(Bad);
    EXPECT_THROW(L.D->SetFilter(Bad), EDatabaseError);
  }
  L.D->SetFilter("ID > 4");
  L.D->OnFilterRecord = [](TDataSet* D, bool& Accept) { Accept = D->FieldByName("ID")->AsInteger() % 2 == 0; };
  EXPECT_EQ(AllIds(L.D), (std::vector<int>{6}));
  EXPECT_FALSE(L.D->IsSequenced());
  L.D->SetFiltered(false);
  EXPECT_EQ(AllIds(L.D).size(), 6u);
}

TEST_P(DataSetContract, RecNoAndRecordCountFollowTheFilter) {
  TLinkedDataSet L(GetParam(), 8);
  EXPECT_EQ(L.D->RecNo(), 1);
  EXPECT_EQ(L.D->MoveBy(100), 7);
  EXPECT_TRUE(L.D->Eof());
  EXPECT_EQ(L.D->MoveBy(-3), -3);
  EXPECT_EQ(L.D->MoveBy(-100), -4);
  EXPECT_TRUE(L.D->Bof());
  EXPECT_TRUE(L.D->IsSequenced());
  L.D->SetRecNo(5);
  EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), 5);
  EXPECT_EQ(L.D->RecNo(), 5);
  L.D->SetFilter("Parent > 2");
  L.D->SetFiltered(true);
  EXPECT_EQ(L.D->RecordCount(), 4);
  L.D->SetRecNo(2);
  EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), 6);
  EXPECT_EQ(L.D->RecNo(), 2);
  L.D->Insert();
  EXPECT_EQ(L.D->RecNo(), -1);
}

// The grid asks for RecNo and RecordCount on every scroll: under a filter the rows are walked once,
// and again only after the rows or the filter changed.
TEST_P(DataSetContract, FilteredRecNoAndRecordCountWalkTheRowsOncePerChange) {
  TLinkedDataSet L(GetParam(), 20);
  int Calls = 0;
  // Parent is (ID + 1) / 2: IDs 3, 4, 7, 8, 11, 12, 15, 16, 19 and 20 pass.
  L.D->OnFilterRecord = [&](TDataSet* D, bool& Accept) {
    ++Calls;
    Accept = D->FieldByName("Parent")->AsInteger() % 2 == 0;
  };
  L.D->SetFiltered(true);
  L.D->SetRecNo(3);
  EXPECT_EQ(L.D->FieldByName("ID")->AsInteger(), 7);
  Calls = 0;
  for (int I = 0; I < 50; ++I) {
    EXPECT_EQ(L.D->RecNo(), 3);
    EXPECT_EQ(L.D->RecordCount(), 10);
  }
  EXPECT_LE(Calls, 20) << "the rows were walked more than once";

  auto Expect = [&](const char* Step, int Id, int RecNo, int Count) {
    ASSERT_TRUE(L.D->Locate("ID", Id, {})) << Step;
    EXPECT_EQ(L.D->RecNo(), RecNo) << Step;
    EXPECT_EQ(L.D->RecordCount(), Count) << Step;
  };
  L.D->Edit();
  L.D->FieldByName("Parent")->SetAsInteger(1);
  L.D->Post();
  Expect("ID 7 no longer passes", 8, 3, 9);
  L.D->Append();
  L.D->FieldByName("ID")->SetAsInteger(21);
  L.D->FieldByName("Parent")->SetAsInteger(2);
  L.D->Post();
  Expect("ID 21 appended", 21, 10, 10);
  ASSERT_TRUE(L.D->Locate("ID", 4, {}));
  L.D->Delete();
  Expect("ID 4 deleted", 8, 2, 9);
  if (GetParam() == TStorage::Table) {
    TOwned<TComponent> Owner(New<TComponent>(nullptr));
    auto* Other = New<TTable>(Owner.get());
    Other->SetDatabaseName(L.Folder.Path());
    Other->SetTableName("Rows");
    Other->Open();
    ASSERT_TRUE(Other->Locate("ID", 3, {}));
    Other->Delete();
    Expect("another opener deleted ID 3", 8, 1, 8);
  }
  L.D->SetFilter("ID > 10");
  Expect("the filter narrowed", 12, 2, 7);
}

// The stamp changes with what the dataset shows and not with moves; each dataset's numbers are its own.
// A dataset that cannot see what its handlers answer vouches for nothing (0).
TEST_P(DataSetContract, TheDataStampChangesWithTheDataAndNotWithMoves) {
  struct Case {
    const char* Name;
    std::function<void(TDataSet*)> Action;
    bool Changes;
  } Cases[] = {
      {"moves and jumps",
       [](TDataSet* D) {
         D->DisableControls();
         D->Next();
         D->Last();
         D->Locate("ID", 2, {});
         D->SetRecNo(4);
         const TBookmarkStr Back = D->Bookmark();
         for (D->First(); !D->Eof(); D->Next()) D->FieldByName("Name")->AsString();
         D->GotoBookmark(Back);
         D->EnableControls();
       },
       false},
      {"a post",
       [](TDataSet* D) {
         D->Edit();
         D->FieldByName("Name")->SetAsString("x");
         D->Post();
       },
       true},
      {"an edit cancelled",
       [](TDataSet* D) {
         D->Edit();
         D->FieldByName("Name")->SetAsString("x");
         D->Cancel();
       },
       true},
      {"an insert cancelled",
       [](TDataSet* D) {
         D->Insert();
         D->Cancel();
       },
       true},
      {"a delete", [](TDataSet* D) { D->Delete(); }, true},
      {"a filter",
       [](TDataSet* D) {
         D->SetFilter("ID > 2");
         D->SetFiltered(true);
       },
       true},
      {"a field's display label", [](TDataSet* D) { D->FieldByName("Name")->SetDisplayLabel("Label"); }, true},
      {"close and open",
       [](TDataSet* D) {
         D->Close();
         D->Open();
       },
       true},
  };
  std::vector<uint64_t> Seen;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TLinkedDataSet L(GetParam(), 5);
    const uint64_t Before = L.D->DataStamp();
    ASSERT_NE(Before, 0u);
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), Before), 0) << "another dataset answered it";
    Seen.push_back(Before);
    C.Action(L.D);
    EXPECT_EQ(L.D->DataStamp() != Before, C.Changes);
  }

  const std::pair<const char*, std::function<void(TDataSet*)>> Unknown[] = {
      {"closed", [](TDataSet* D) { D->Close(); }},
      {"a filter handler",
       [](TDataSet* D) {
         D->OnFilterRecord = [](TDataSet*, bool& Accept) { Accept = true; };
         D->SetFiltered(true);
       }},
      {"a text handler", [](TDataSet* D) { D->FieldByName("Name")->OnGetText = [](TField*, std::string&, bool) {}; }},
  };
  for (const auto& [Name, Action] : Unknown) {
    SCOPED_TRACE(Name);
    TLinkedDataSet L(GetParam(), 5);
    Action(L.D);
    EXPECT_EQ(L.D->DataStamp(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Storage, DataSetContract, testing::Values(TStorage::Memory, TStorage::Table), StorageName);

}  // namespace
