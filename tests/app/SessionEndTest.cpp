// The desktop session ending by a signal (a logout's SIGTERM or SIGHUP, Ctrl+C in a terminal): the
// application asks its windows as the session end does, so an edit left open is posted and the program
// ends; when the post fails, its error is shown and the program stays open with the edit kept.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/FindForm.h"
#include "app/MainForm.h"
#include "app/MoreForm.h"
#include "tests/app/ProgramFixture.h"

namespace session_end_test {

class SessionEndTest : public TProgramTest {
 protected:
  void TearDown() override {
    if (Application) Application->WatchSessionSignals(false);
    TProgramTest::TearDown();
  }
  void StartOnSample() {
    FreshApplication();
    MakeSampleTable(ExeFolder());
    StartProgram();
  }
  // The rename of node 13 left open in the table, as the label edit with display fields leaves it.
  static void LeaveRenameOpen() {
    MainForm->T1->Locate("Pr_id", 13, {});
    MainForm->T1->Edit();
    MainForm->T1->FieldByName("Pr_name")->SetAsString("Abteilungen");
  }
  // Messages handled (the signal reaches the queue from another thread) until Done or 5 s of real time.
  template <class F>
  static bool PumpUntil(F Done) {
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Done()) {
      if (std::chrono::steady_clock::now() > Until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Pump();
    }
    return true;
  }
  static std::string StoredName(int Key) {
    TOwned<TTable> T(New<TTable>(nullptr));
    T->SetDatabaseName(ExeFolder());
    T->SetTableName("Data.db");
    T->Open();
    return T->Locate("Pr_id", Key, {}) ? T->FieldByName("Pr_name")->AsString() : std::string("(no record)");
  }
};

TEST_F(SessionEndTest, ASignalPostsTheOpenEditAndEndsTheProgram) {
  for (int Signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(Signal));
    StartOnSample();
    Application->WatchSessionSignals(true);
    LeaveRenameOpen();
    ASSERT_EQ(StoredName(13), "Departments") << "the edit is still open";
    raise(Signal);
    EXPECT_TRUE(PumpUntil([] { return Application->Terminated(); })) << "the program did not end";
    EXPECT_EQ(MainForm->T1->State(), dsBrowse);
    EXPECT_EQ(StoredName(13), "Abteilungen");
    Application->WatchSessionSignals(false);
  }
}

TEST_F(SessionEndTest, APostThatFailsOnASignalKeepsTheProgramOpen) {
  StartOnSample();
  Application->WatchSessionSignals(true);
  LeaveRenameOpen();
  MainForm->T1->BeforePost = [](TDataSet*) { throw EDatabaseError("The disk is full"); };
  std::vector<std::string> Shown;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    Shown.push_back(Info.Text);
    return mrOk;
  });
  raise(SIGTERM);
  ASSERT_TRUE(PumpUntil([&] { return !Shown.empty(); })) << "the failure was not shown";
  Pump();
  EXPECT_FALSE(Application->Terminated());
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(Shown[0].find("The disk is full"), std::string::npos) << Shown[0];
  EXPECT_EQ(MainForm->T1->State(), dsEdit);
  EXPECT_EQ(MainForm->T1->FieldByName("Pr_name")->AsString(), "Abteilungen");
  EXPECT_EQ(StoredName(13), "Departments");

  // The next logout's signal finds the disk writable again.
  MainForm->T1->BeforePost = nullptr;
  raise(SIGHUP);
  EXPECT_TRUE(PumpUntil([] { return Application->Terminated(); }));
  EXPECT_EQ(StoredName(13), "Abteilungen");
  EXPECT_EQ(Shown.size(), 1u);
}

}  // namespace session_end_test
