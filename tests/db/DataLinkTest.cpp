// Data sources, field data links and the dataset's own events.

#include "DbTestSupport.h"
#include "platform/db/MemDataSet.h"

namespace {

using TStrings_ = std::vector<std::string>;

TEST(FieldDataLink, FollowsItsFieldAndWritesPendingChangesOnPost) {
  TLinkedDataSet L(TStorage::Memory, 3);
  TStrings_ Log;
  std::string ControlText;
  TOwned<TFieldDataLink> Link(New<TFieldDataLink>());
  Link->OnDataChange = [&](TObject*) { Log.push_back("data:" + (Link->Field() ? Link->Field()->AsString() : "-")); };
  Link->OnEditingChange = [&](TObject*) { Log.push_back(Link->Editing() ? "editing" : "browsing"); };
  Link->OnActiveChange = [&](TObject*) { Log.push_back(Link->Active() ? "active" : "inactive"); };
  Link->OnUpdateData = [&](TObject*) {
    Log.push_back("update");
    Link->Field()->SetAsString(ControlText);
  };
  Link->SetDataField("Name");
  Link->SetDataSource(L.DS);
  EXPECT_EQ(Link->Field(), L.D->FieldByName("Name"));
  EXPECT_EQ(Log, (TStrings_{"data:a", "active"}));
  Log.clear();

  L.D->Next();
  EXPECT_EQ(Log, TStrings_{"data:b"});
  Log.clear();

  EXPECT_TRUE(Link->Edit());
  EXPECT_EQ(L.D->State(), dsEdit);
  L.D->FieldByName("Parent")->SetAsInteger(9);  // another field: not this link's business
  EXPECT_EQ(Log, (TStrings_{"editing", "data:b"}));
  Log.clear();

  ControlText = "typed";
  Link->Modified();
  L.D->Post();
  // The control's own write does not come back to it while it updates.
  EXPECT_EQ(Log, (TStrings_{"update", "browsing", "data:typed"}));
  EXPECT_EQ(L.D->FieldByName("Name")->AsString(), "typed");
  Log.clear();

  Link->SetReadOnly(true);
  EXPECT_FALSE(Link->Edit());
  EXPECT_EQ(L.D->State(), dsBrowse);
  Link->SetReadOnly(false);
  L.DS->SetAutoEdit(false);
  EXPECT_FALSE(Link->Edit());
  L.DS->SetAutoEdit(true);

  Log.clear();
  L.D->Close();
  EXPECT_EQ(Link->Field(), nullptr);
  EXPECT_EQ(Log, (TStrings_{"data:-", "inactive"}));
  EXPECT_NO_THROW(Link->SetDataField("Nope")) << "looked up only when active";
}

TEST(FieldDataLink, FocusControlGoesThroughTheHook) {
  TLinkedDataSet L(TStorage::Memory, 1);
  static TComponent* Focused;
  Focused = nullptr;
  TOwned<TComponent> Control(New<TComponent>(nullptr));
  TOwned<TFieldDataLink> Link(New<TFieldDataLink>());
  Link->SetControl(Control.get());
  Link->SetDataField("Name");
  Link->SetDataSource(L.DS);
  TOwned<TRecordingLink> After(New<TRecordingLink>());
  After->SetDataSource(L.DS);
  SetFieldDataLinkFocusHook([](TComponent* C) {
    Focused = C;
    return true;
  });
  L.D->FieldByName("Name")->FocusControl();
  SetFieldDataLinkFocusHook(nullptr);
  EXPECT_EQ(Focused, Control.get());
  // The link that took the focus ends the request: links after it hear none.
  EXPECT_EQ(L.Link->Take(), TStrings_{"FocusControl(Name)"});
  EXPECT_EQ(After->Take(), TStrings_{"ActiveChanged"});
}

TEST(DataSource, StateDataEventsEnabledAndLifetime) {
  TLinkedDataSet L(TStorage::Memory, 3);
  TStrings_ Log;
  L.DS->OnStateChange = [&](TObject*) { Log.push_back(std::string("state:") + GetEnumName(L.DS->State())); };
  L.DS->OnDataChange = [&](TObject*, TField* F) { Log.push_back("data:" + (F ? F->FieldName() : std::string("-"))); };
  L.DS->OnUpdateData = [&](TObject*) { Log.push_back("update"); };
  L.D->Edit();
  L.D->FieldByName("Name")->SetAsString("x");
  L.D->Post();
  EXPECT_EQ(Log, (TStrings_{"state:dsEdit", "data:-", "data:Name", "update", "state:dsBrowse", "data:-"}));

  L.Link->Take();
  L.DS->SetEnabled(false);
  EXPECT_EQ(L.DS->State(), dsInactive);
  EXPECT_EQ(L.Link->Take(), TStrings_{"ActiveChanged"});
  L.D->Next();
  EXPECT_TRUE(L.Link->Take().empty());
  L.DS->SetEnabled(true);
  EXPECT_TRUE(L.Link->Active());

  // The dataset going away leaves the data source and its links inactive.
  L.Link->Take();
  L.D->Free();
  EXPECT_EQ(L.DS->DataSet(), nullptr);
  EXPECT_FALSE(L.Link->Active());
  EXPECT_EQ(L.Link->Take(), TStrings_{"ActiveChanged"});

  // The data source going away lets go of its links.
  L.DS->Free();
  EXPECT_EQ(L.Link->DataSource(), nullptr);
}

TEST(DataSetEvents, FireAroundEachOperation) {
  TLinkedDataSet L(TStorage::Memory, 3);
  TStrings_ Log;
  auto Record = [&](const char* Name) { return [&Log, Name](TDataSet*) { Log.push_back(Name); }; };
  TDataSet* D = L.D;
  D->BeforeOpen = Record("BeforeOpen");
  D->AfterOpen = Record("AfterOpen");
  D->BeforeClose = Record("BeforeClose");
  D->AfterClose = Record("AfterClose");
  D->BeforeInsert = Record("BeforeInsert");
  D->AfterInsert = Record("AfterInsert");
  D->OnNewRecord = [&](TDataSet* DataSet) {
    Log.push_back("OnNewRecord");
    DataSet->FieldByName("Parent")->SetAsInteger(7);
  };
  D->BeforeEdit = Record("BeforeEdit");
  D->AfterEdit = Record("AfterEdit");
  D->BeforePost = Record("BeforePost");
  D->AfterPost = Record("AfterPost");
  D->BeforeCancel = Record("BeforeCancel");
  D->AfterCancel = Record("AfterCancel");
  D->BeforeDelete = Record("BeforeDelete");
  D->AfterDelete = Record("AfterDelete");
  D->BeforeScroll = Record("BeforeScroll");
  D->AfterScroll = Record("AfterScroll");
  struct TStep {
    std::function<void()> Action;
    TStrings_ Events;
  };
  const TStep Steps[] = {
      {[&] { D->Close(); }, {"BeforeClose", "AfterClose"}},
      {[&] { D->Open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
      {[&] { D->Next(); }, {"BeforeScroll", "AfterScroll"}},
      {[&] { D->Insert(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
      {[&] { D->Cancel(); }, {"BeforeCancel", "AfterCancel"}},
      {[&] { D->Edit(); }, {"BeforeEdit", "AfterEdit"}},
      {[&] { D->FieldByName("Name")->SetAsString("z"); }, {}},
      {[&] { D->Next(); }, {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
      {[&] { D->Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
  };
  for (size_t I = 0; I < std::size(Steps); ++I) {
    SCOPED_TRACE(I);
    Log.clear();
    Steps[I].Action();
    EXPECT_EQ(Log, Steps[I].Events);
  }
  D->Insert();
  EXPECT_EQ(D->FieldByName("Parent")->AsInteger(), 7);
  EXPECT_FALSE(D->Modified()) << "OnNewRecord's values alone do not make a change";
}

TEST(DataSetEvents, ErrorEventsRetryAbortOrFail) {
  TLinkedDataSet L(TStorage::Memory, 2);
  L.D->FieldByName("Name")->SetRequired(true);
  int Calls = 0;
  L.D->OnPostError = [&](TDataSet* D, EDatabaseError&, TDataAction& Action) {
    ++Calls;
    if (Calls == 1) {
      D->FieldByName("Name")->SetAsString("fixed");
      Action = daRetry;
    } else {
      Action = daAbort;
    }
  };
  L.D->Append();
  L.D->Post();  // fails, is fixed, retried
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(L.D->RecordCount(), 3);
  L.D->Append();
  EXPECT_THROW(L.D->Post(), EAbort);
  EXPECT_EQ(L.D->State(), dsInsert);
  L.D->OnPostError = nullptr;
  EXPECT_THROW(L.D->Post(), EDatabaseError);
  L.D->Cancel();
  EXPECT_EQ(L.D->RecordCount(), 3);
}

}  // namespace
