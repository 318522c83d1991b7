#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "platform/base/Strings.h"

namespace {

std::vector<std::string> Items(const TStrings& S) {
  std::vector<std::string> R;
  for (int I = 0; I < S.Count(); ++I) R.push_back(S[I]);
  return R;
}

TOwned<TStringList> ListOf(std::initializer_list<const char*> Strings) {
  TOwned<TStringList> L = MakeOwned<TStringList>();
  for (const char* S : Strings) L->Add(S);
  return L;
}

}  // namespace

TEST(StringList, SortedAddFindAndDuplicates) {
  TOwned<TStringList> L = ListOf({"pear", "Apple", "fig"});
  L->SetSorted(true);
  EXPECT_EQ(Items(*L), (std::vector<std::string>{"Apple", "fig", "pear"}));
  EXPECT_EQ(L->Add("banana"), 1);
  EXPECT_EQ(L->Add("Cherry"), 2);
  int Index = -1;
  EXPECT_TRUE(L->Find("APPLE", Index));
  EXPECT_EQ(Index, 0);
  EXPECT_FALSE(L->Find("grape", Index));
  EXPECT_EQ(Index, 4);
  EXPECT_EQ(L->IndexOf("FIG"), 3);
  EXPECT_EQ(L->IndexOf("kiwi"), -1);

  // A second equal string: ignored (its index returned), refused, or accepted.
  EXPECT_EQ(L->Add("PEAR"), 4);
  EXPECT_EQ(L->Count(), 5);
  L->SetDuplicates(dupError);
  try {
    L->Add("pear");
    ADD_FAILURE();
  } catch (EStringListError& E) {
    EXPECT_EQ(E.Message(), "String list does not allow duplicates");
  }
  L->SetDuplicates(dupAccept);
  L->Add("Pear");
  EXPECT_EQ(L->Count(), 6);

  EXPECT_THROW(L->Insert(0, "x"), EStringListError);
  EXPECT_THROW(L->SetStrings(0, "x"), EStringListError);

  // Case-sensitive order puts capitals first.
  TOwned<TStringList> C = ListOf({"b", "B", "a", "A"});
  C->SetCaseSensitive(true);
  C->SetSorted(true);
  EXPECT_EQ(Items(*C), (std::vector<std::string>{"A", "B", "a", "b"}));
  EXPECT_EQ(C->IndexOf("a"), 2);
  C->SetCaseSensitive(false);
  EXPECT_EQ(C->IndexOf("a"), 0);
}

TEST(StringList, EditingObjectsAndErrors) {
  TOwned<TStringList> L = ListOf({"a", "b", "c"});
  TObject Marker;
  L->InsertObject(1, "x", &Marker);
  EXPECT_EQ(Items(*L), (std::vector<std::string>{"a", "x", "b", "c"}));
  EXPECT_EQ(L->Objects(1), &Marker);
  EXPECT_EQ(L->IndexOfObject(&Marker), 1);
  L->Move(1, 3);
  EXPECT_EQ(Items(*L), (std::vector<std::string>{"a", "b", "c", "x"}));
  EXPECT_EQ(L->Objects(3), &Marker);
  L->Exchange(0, 3);
  EXPECT_EQ(Items(*L), (std::vector<std::string>{"x", "b", "c", "a"}));
  EXPECT_EQ(L->Objects(0), &Marker);
  L->Delete(0);
  EXPECT_EQ(L->IndexOf("B"), 0);  // not case-sensitive by default
  EXPECT_EQ(L->IndexOfObject(&Marker), -1);
  L->CustomSort([](TStringList* List, int A, int B) { return List->Strings(B).compare(List->Strings(A)); });
  EXPECT_EQ(Items(*L), (std::vector<std::string>{"c", "b", "a"}));

  for (int Bad : {-1, 3}) {
    try {
      L->Strings(Bad);
      ADD_FAILURE();
    } catch (EStringListError& E) {
      EXPECT_EQ(E.Message(), "List index out of bounds (" + std::to_string(Bad) + ")");
    }
  }
  EXPECT_THROW(L->Delete(3), EStringListError);
  EXPECT_THROW(L->Insert(4, "z"), EStringListError);
  EXPECT_NO_THROW(L->Insert(3, "z"));

  // Capacity grows and shrinks, never below the count, keeping the items.
  L->SetCapacity(100);
  EXPECT_GE(L->Capacity(), 100);
  L->SetCapacity(4);
  EXPECT_EQ(L->Capacity(), 4);
  EXPECT_EQ(Items(*L), (std::vector<std::string>{"c", "b", "a", "z"}));
  EXPECT_THROW(L->SetCapacity(3), EStringListError);
  L->Clear();
  L->SetCapacity(0);
  EXPECT_EQ(L->Capacity(), 0);
}

TEST(StringList, NamesAndValues) {
  TOwned<TStringList> L = ListOf({"Width=10", "Caption=a=b", "plain", "empty="});
  EXPECT_EQ(L->Names(1), "Caption");
  EXPECT_EQ(L->Names(2), "");
  EXPECT_EQ(L->Values("caption"), "a=b");
  EXPECT_EQ(L->Values("plain"), "");
  EXPECT_EQ(L->Values("missing"), "");
  EXPECT_EQ(L->ValueFromIndex(0), "10");
  EXPECT_EQ(L->ValueFromIndex(2), "");
  EXPECT_EQ(L->IndexOfName("EMPTY"), 3);
  L->SetValues("Width", "20");
  L->SetValues("Height", "5");
  L->SetValues("Caption", "");
  EXPECT_EQ(Items(*L), (std::vector<std::string>{"Width=20", "plain", "empty=", "Height=5"}));
  L->SetValueFromIndex(0, "30");
  EXPECT_EQ(L->Strings(0), "Width=30");
}

TEST(StringList, TextRoundTrips) {
  struct Case {
    std::string Text;
    std::vector<std::string> Lines;
    std::string Joined;
  } Cases[] = {
      {"", {}, ""},
      {"a", {"a"}, "a\r\n"},
      {"a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
      {"a\nb\rc\r\n\nd", {"a", "b", "c", "", "d"}, "a\r\nb\r\nc\r\n\r\nd\r\n"},
      {"\r\n", {""}, "\r\n"},
      {"a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
  };
  for (const Case& C : Cases) {
    TOwned<TStringList> L = MakeOwned<TStringList>();
    L->SetText(C.Text);
    EXPECT_EQ(Items(*L), C.Lines) << C.Text;
    EXPECT_EQ(L->Text(), C.Joined) << C.Text;
  }
}

TEST(StringList, CommaAndDelimitedTextRoundTrips) {
  struct Case {
    std::vector<std::string> Lines;
    std::string Comma;
  } Cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", "b"}, "a,b"},
      {{"a", "", "b"}, "a,,b"},
      {{"two words", "x"}, "\"two words\",x"},
      {{"say \"hi\"", "a,b"}, "\"say \"\"hi\"\"\",\"a,b\""},
      {{"tab\there", "\xC3\xA9t\xC3\xA9"}, "\"tab\there\",\xC3\xA9t\xC3\xA9"},
  };
  for (const Case& C : Cases) {
    TOwned<TStringList> L = MakeOwned<TStringList>();
    for (const std::string& S : C.Lines) L->Add(S);
    EXPECT_EQ(L->CommaText(), C.Comma);
    TOwned<TStringList> Back = MakeOwned<TStringList>();
    Back->SetCommaText(C.Comma);
    EXPECT_EQ(Items(*Back), C.Lines) << C.Comma;
  }

  // Reading: blanks separate too, a trailing delimiter adds an empty item, an open quote runs to the end.
  struct ReadCase {
    std::string Text;
    std::vector<std::string> Lines;
  } Reads[] = {
      {"  a b ,c", {"a", "b", "c"}},
      {"a,", {"a", ""}},
      {"\"open, quote", {"open, quote"}},
      {"\"a\"b", {"a", "b"}},
      {std::string("x\0y", 3), {"x", "y"}},
  };
  for (const ReadCase& C : Reads) {
    TOwned<TStringList> L = MakeOwned<TStringList>();
    L->SetCommaText(C.Text);
    EXPECT_EQ(Items(*L), C.Lines) << C.Text;
  }

  TOwned<TStringList> L = ListOf({"a b", "c|d", "e"});
  L->SetDelimiter('|');
  L->SetQuoteChar('\'');
  EXPECT_EQ(L->DelimitedText(), "'a b'|'c|d'|e");
  L->SetDelimitedText("'x y'|z");
  EXPECT_EQ(Items(*L), (std::vector<std::string>{"x y", "z"}));
}

TEST(StringList, ChangeEventsOncePerOuterUpdate) {
  TOwned<TStringList> L = MakeOwned<TStringList>();
  std::vector<std::string> Events;
  L->OnChanging = [&](TObject* Sender) {
    EXPECT_EQ(Sender, L.get());
    Events.push_back("changing");
  };
  L->OnChange = [&](TObject*) { Events.push_back("change"); };
  L->Add("a");
  EXPECT_EQ(Events, (std::vector<std::string>{"changing", "change"}));
  Events.clear();
  L->BeginUpdate();
  L->BeginUpdate();
  L->Add("b");
  L->Delete(0);
  L->EndUpdate();
  L->SetText("x\ny");
  L->EndUpdate();
  EXPECT_EQ(Events, (std::vector<std::string>{"changing", "change"}));
  Events.clear();
  L->Sort();
  L->Clear();
  EXPECT_EQ(Events, (std::vector<std::string>{"changing", "change", "changing", "change"}));
}

TEST(StringList, AssignAddStringsEqualsAndStreams) {
  TOwned<TStringList> A = ListOf({"one", "two"});
  TObject Marker;
  A->SetObjects(1, &Marker);
  TOwned<TStringList> B = ListOf({"old"});
  B->Assign(A.get());
  EXPECT_TRUE(B->Equals(A.get()));
  EXPECT_EQ(B->Objects(1), &Marker);
  B->AddStrings(A.get());
  EXPECT_EQ(Items(*B), (std::vector<std::string>{"one", "two", "one", "two"}));
  EXPECT_FALSE(B->Equals(A.get()));
  TOwned<TStringList> Upper = ListOf({"ONE", "TWO"});
  EXPECT_FALSE(Upper->Equals(A.get()));

  TOwned<TMemoryStream> M = MakeOwned<TMemoryStream>();
  A->SaveToStream(M.get());
  EXPECT_EQ(M->Size(), 10);
  M->SetPosition(0);
  TOwned<TStringList> C = MakeOwned<TStringList>();
  C->LoadFromStream(M.get());
  EXPECT_TRUE(C->Equals(A.get()));

  TOwned<TStringStream> Bom = MakeOwned<TStringStream>("\xEF\xBB\xBFhead\nline");
  C->LoadFromStream(Bom.get());
  EXPECT_EQ(Items(*C), (std::vector<std::string>{"head", "line"}));
}
