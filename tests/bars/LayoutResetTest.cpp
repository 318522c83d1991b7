// Reset to the designed bars: a form read from its own definition, changed by the user, and reset from a
// private copy of that definition; the usage data of its menus reset the same way.

#include <filesystem>

#include "ToolbarFixture.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Filer.h"
#include "platform/base/Resources.h"
#include "platform/vcl/Registry.h"

namespace {

class TResetTestForm : public TForm {
  ZV_CLASS(TResetTestForm, TForm)
  using TForm::TForm;
  static void Publish(TPropertyList& L) { L.Method("ButtonClick", &TResetTestForm::ButtonClick); }
  void ButtonClick(TObject*) { ++Clicks; }
  int Clicks = 0;
};

// The designed form: a toolbar of three buttons, a group before the second and a sub item, the manager
// keeping its layout in the registry; the buttons' click handlers are the form's.
const char ResetFormText[] = R"(object ResetTestForm: TResetTestForm
  Left = 100
  Top = 100
  Width = 500
  Height = 300
  Caption = 'Reset'
  object BarManager: TzvBarManager
    Bars = <
      item
        Caption = 'Standard'
        DockedDockingStyle = dsTop
        DockingStyle = dsTop
        ItemLinks = <
          item
            Item = bbOne
            Visible = True
          end
          item
            BeginGroup = True
            Item = bbTwo
            Visible = True
          end
          item
            Item = bbThree
            Visible = True
          end
          item
            Item = siFile
            Visible = True
          end>
        Name = 'Standard'
        OneOnRow = True
        Row = 0
        Visible = True
      end
      item
        Caption = 'Spare'
        DockingStyle = dsTop
        Name = 'Spare'
        OneOnRow = True
        Row = 1
      end>
    Categories.Strings = (
      'Default')
    Categories.ItemsVisibles = (
      2)
    Categories.Visibles = (
      True)
    RegistryPath = 'Software\ResetTest'
    StoreInRegistry = True
    object bbOne: TzvBarButton
      Caption = 'One'
      Category = 0
      OnClick = ButtonClick
    end
    object bbTwo: TzvBarButton
      Caption = 'Two'
      Category = 0
      OnClick = ButtonClick
    end
    object bbThree: TzvBarButton
      Caption = 'Three'
      Category = 0
    end
    object siFile: TzvBarSubItem
      Caption = 'File'
      Category = 0
      ItemLinks = <
        item
          Item = bbOne
          Visible = True
        end
        item
          Item = bbTwo
          MostRecentlyUsed = False
          Visible = True
        end
        item
          Item = bbThree
          Visible = True
        end>
    end
  end
end
)";

class LayoutResetTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    static const TResourceEntry Entries[] = {{"TRESETTESTFORM", FormResourceType,
                                               reinterpret_cast<const unsigned char*>(ResetFormText),
                                               sizeof ResetFormText - 1}};
    static bool Registered = [] {
      RegisterResources(Entries, 1);
      RegisterClass(TResetTestForm::StaticClass());
      return true;
    }();
    (void)Registered;
    std::string Template = (std::filesystem::temp_directory_path() / "bar-reset-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    Root = Template;
    zv::settings::SetSettingsFolder(Root);
    Designed = New<TResetTestForm>(Application);
    M = GetBarManagerByForm(Designed);
    ASSERT_NE(M, nullptr);
    Designed->Show();
    THeadless::ProcessMessages();
    Bar = M->Bars()->Items(0);
    File = static_cast<TzvBarSubItem*>(Designed->FindComponent("siFile"));
  }
  void TearDown() override {
    ToolbarTest::TearDown();
    zv::settings::SetSettingsFolder("");
    std::error_code Error;
    std::filesystem::remove_all(Root, Error);
  }
  std::vector<std::string> Names(TzvBarItemLinks* L) const {
    std::vector<std::string> Result;
    for (int I = 0; I < L->Count(); ++I)
      Result.push_back((L->Items(I)->BeginGroup() ? "|" : "") + L->Items(I)->Item()->Name());
    return Result;
  }
  TzvBarItem* Item(const char* Name) const { return static_cast<TzvBarItem*>(Designed->FindComponent(Name)); }
  // Answers the next message box with Answer and keeps what it showed.
  void Answer(TModalResult Result) {
    SetMessageDialogResponder([this, Result](const TMessageDialogInfo& Info) {
      Asked.push_back(Info);
      return Result;
    });
  }
  // A user's changes: a button added, one removed, a caption and the group changed.
  void Customize() {
    Bar->ItemLinks()->Items(1)->Free();
    TzvBarItemLink* Added = Bar->ItemLinks()->Add();
    Added->SetItem(Item("bbOne"));
    Bar->ItemLinks()->Items(0)->SetUserCaption("Mine");
    Bar->ItemLinks()->Items(1)->SetBeginGroup(true);
    File->ItemLinks()->Items(2)->Free();
  }

  std::string Root;
  TResetTestForm* Designed = nullptr;
  TzvBarManager* M = nullptr;
  TzvBar* Bar = nullptr;
  TzvBarSubItem* File = nullptr;
  std::vector<TMessageDialogInfo> Asked;
};

const std::vector<std::string> DesignedLinks{"bbOne", "|bbTwo", "bbThree", "siFile"};

TEST_F(LayoutResetTest, ResetBringsBackTheDesignedLinksAfterAskingFirst) {
  Customize();
  const std::vector<std::string> Changed = Names(Bar->ItemLinks());
  ASSERT_NE(Changed, DesignedLinks);
  std::vector<std::string> Events;
  M->OnBarBeforeReset = [&](TObject*, TzvBar* B) { Events.push_back("before " + B->Caption()); };
  M->OnBarAfterReset = [&](TObject*, TzvBar* B) { Events.push_back("after " + B->Caption()); };

  Answer(mrCancel);
  ConfirmResetBar(Bar);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Text, "Are you sure you want to reset the changes made to the 'Standard' toolbar?");
  EXPECT_EQ(Asked[0].Caption, Application->Title());
  EXPECT_EQ(Asked[0].Icon, MB_ICONEXCLAMATION);
  EXPECT_EQ(Asked[0].Buttons, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(Names(Bar->ItemLinks()), Changed);

  Answer(mrOk);
  ConfirmResetBar(Bar);
  EXPECT_EQ(Names(Bar->ItemLinks()), DesignedLinks);
  EXPECT_EQ(Bar->ItemLinks()->Items(0)->GetCaption(), "One");
  EXPECT_TRUE(Bar->ItemLinks()->Items(0)->UserDefine().Empty());
  // The links are the form's own items, handlers and all; the reachable sub item is reset too.
  EXPECT_EQ(Bar->ItemLinks()->Items(0)->Item(), Item("bbOne"));
  EXPECT_EQ(Names(File->ItemLinks()), (std::vector<std::string>{"bbOne", "bbTwo", "bbThree"}));
  EXPECT_EQ(File->ItemLinks()->Items(0)->Item(), Item("bbOne"));
  EXPECT_EQ(Events, (std::vector<std::string>{"before Standard", "after Standard"}));
  ASSERT_NE(Bar->BarControl(), nullptr);
  EXPECT_EQ(Bar->BarControl()->ItemLinks()->VisibleCount(), 4);
  // The copy is gone with its manager, and the cursor is back.
  EXPECT_EQ(BarManagers->Count(), 2);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_FALSE(ResetCopy);
  EXPECT_FALSE(Resetting);
}

TEST_F(LayoutResetTest, FullResetRestoresSettingsButNotVisibility) {
  M->SetUseFullReset(true);
  Bar->SetCaption("Renamed");
  Bar->SetDockingStyle(dsLeft);
  Bar->SetAllowClose(false);
  Customize();
  Bar->Reset();
  EXPECT_EQ(Bar->Caption(), "Standard");
  EXPECT_EQ(Bar->DockingStyle(), dsTop);
  EXPECT_TRUE(Bar->AllowClose());
  // Kept as the designed definition states it, not dropped with the event lines.
  EXPECT_TRUE(Bar->OneOnRow());
  EXPECT_EQ(Names(Bar->ItemLinks()), DesignedLinks);
  EXPECT_TRUE(Bar->Visible());
  // A hidden bar stays hidden.
  Bar->SetVisible(false);
  Bar->Reset();
  EXPECT_FALSE(Bar->Visible());
}

TEST_F(LayoutResetTest, RunTimeBarsAndFormsWithoutDefinitionStayAsTheyAre) {
  TzvBar* Extra = M->Bars()->Add();
  Extra->SetCaption("Extra");
  Extra->ItemLinks()->Add()->SetItem(Item("bbThree"));
  Extra->Reset();
  EXPECT_EQ(Extra->Caption(), "Extra");
  EXPECT_EQ(Names(Extra->ItemLinks()), std::vector<std::string>{"bbThree"});
  // A form made by code has no definition to go back to.
  TzvBar* Plain = NewBar("Plain", dsTop, 2);
  Plain->ItemLinks()->Items(0)->Free();
  Plain->Reset();
  EXPECT_EQ(Plain->ItemLinks()->Count(), 1);
  EXPECT_EQ(CreateResetCopy(Manager), nullptr);
}

TEST_F(LayoutResetTest, TheCopyReadsNoStoredLayout) {
  // A stored layout that hides the toolbar and drops its links: the copy must not read it.
  Bar->ItemLinks()->Items(3)->Free();
  Bar->ItemLinks()->Items(2)->Free();
  M->SaveToRegistry("Software\\ResetTest");
  TzvBarTempForm* Copy = CreateResetCopy(M);
  ASSERT_NE(Copy, nullptr);
  auto* CopyManager = dynamic_cast<TzvBarManager*>(Copy->FindComponent("BarManager"));
  ASSERT_NE(CopyManager, nullptr);
  EXPECT_EQ(CopyManager->Bars()->Items(0)->ItemLinks()->Count(), 4);
  // Event bindings are left out; OneOnRow is a property and stays.
  EXPECT_TRUE(CopyManager->Bars()->Items(1)->OneOnRow());
  EXPECT_FALSE(CopyManager->StoreInRegistry());
  // The copy's items carry no handlers of the designed form.
  EXPECT_FALSE(static_cast<TzvBarItem*>(Copy->FindComponent("bbOne"))->OnClick);
  Copy->Free();
  // The designed form itself reads it when it is loaded.
  auto* Again = New<TResetTestForm>(Application);
  EXPECT_EQ(GetBarManagerByForm(Again)->Bars()->Items(0)->ItemLinks()->Count(), 2);
  Again->Free();
}

TEST_F(LayoutResetTest, ResetMyUsageDataRestoresTheDesignedRecentEntries) {
  M->SetStyle(bmsEnhanced);
  TzvBarItemLinks* L = File->ItemLinks();
  // Designed: bbTwo is not among the recently used.
  L->Items(1)->BumpUsage(true);
  L->Items(0)->SetUserCaption("Explicit");
  const int Used = L->Items(1)->UseCount();
  ASSERT_GT(Used, 0);
  Answer(mrNo);
  ConfirmResetUsageData(M);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].DefaultButton, 1);
  EXPECT_EQ(Asked[0].Buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_TRUE(Asked[0].Text.starts_with("This will delete the record of the commands you've used"));
  EXPECT_EQ(L->Items(1)->UseCount(), Used);

  Answer(mrYes);
  ConfirmResetUsageData(M);
  EXPECT_EQ(L->Items(1)->UseCount(), 0);
  EXPECT_EQ(L->Items(0)->UseCount(), M->InitialUseCount());
  EXPECT_LT(L->Items(2)->RecentIndex(), L->Items(1)->RecentIndex());
  // Explicit customizations stay.
  EXPECT_EQ(L->Items(0)->GetCaption(), "Explicit");
}

}  // namespace
