#include "VclFixture.h"

namespace {

class AppTest : public VclTest {
 protected:
  TForm* Form = nullptr;
  TTestControl* Button = nullptr;
  std::vector<TMessageDialogInfo> Shown;

  void SetUp() override {
    VclTest::SetUp();
    Application->SetTitle("Tallow");
    Form = NewForm();
    Button = New<TTestControl>(Form);
    Button->SetBounds(10, 10, 60, 25);
    Button->SetParent(Form);
    Form->Show();
    Pump();
  }
  void Answer(TModalResult Result) {
    SetMessageDialogResponder([this, Result](const TMessageDialogInfo& Info) {
      Shown.push_back(Info);
      return Result;
    });
  }
};

TEST_F(AppTest, AnExceptionInOnClickIsShownAndTheLoopGoesOn) {
  Answer(mrOk);
  int Clicks = 0;
  Button->OnClick = [&](TObject*) {
    if (++Clicks == 1) throw EConvertError("'x' is not a valid integer value");
  };
  ClickOn(Button);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Text, "'x' is not a valid integer value.");
  EXPECT_EQ(Shown[0].Caption, "Tallow");
  EXPECT_EQ(Shown[0].DlgType, mtError);
  EXPECT_EQ(Shown[0].Buttons, (std::vector<std::string>{"OK"}));
  EXPECT_TRUE(Shown[0].IsMessageBox);
  ClickOn(Button);
  EXPECT_EQ(Clicks, 2);
  EXPECT_EQ(Shown.size(), 1u);
}

TEST_F(AppTest, AbortIsSilentAndOnExceptionTakesOverTheMessage) {
  Answer(mrOk);
  Button->OnClick = [](TObject*) { Abort(); };
  ClickOn(Button);
  EXPECT_TRUE(Shown.empty());
  std::string Seen;
  TObject* SeenSender = nullptr;
  Application->OnException = [&](TObject* Sender, Exception& E) {
    Seen = E.Message();
    SeenSender = Sender;
  };
  Button->OnClick = [](TObject*) { throw EInvalidOperation("broken"); };
  ClickOn(Button);
  EXPECT_EQ(Seen, "broken");
  EXPECT_EQ(SeenSender, Button);
  EXPECT_TRUE(Shown.empty());
}

// ---- message dialogs ----

TEST_F(AppTest, MessageDlgShowsItsButtonsAndAnswersWithTheResponderChoice) {
  Answer(mrNo);
  EXPECT_EQ(MessageDlg("Save the changes?", mtConfirmation, mbYesNoCancel), mrNo);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Caption, "Confirm");
  EXPECT_EQ(Shown[0].Text, "Save the changes?");
  EXPECT_EQ(Shown[0].Buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
  EXPECT_EQ(Shown[0].Results, (std::vector<TModalResult>{mrYes, mrNo, mrCancel}));
  EXPECT_EQ(Shown[0].DefaultButton, 0);
  EXPECT_FALSE(Shown[0].IsMessageBox);
  EXPECT_EQ(Application->ModalLevel(), 0);
}

TEST_F(AppTest, MessageBoxMapsItsFlags) {
  Answer(mrCancel);
  int Before = Screen->FormCount();
  int Seen = -1;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    Shown.push_back(Info);
    Seen = Screen->FormCount();
    return mrCancel;
  });
  EXPECT_EQ(Application->MessageBox("Really?", "Question", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2), IDCANCEL);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Caption, "Question");
  EXPECT_EQ(Shown[0].Buttons, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(Shown[0].DefaultButton, 1);
  EXPECT_EQ(Shown[0].DlgType, mtConfirmation);
  EXPECT_EQ(Seen, Before);  // not one of the application's forms
  EXPECT_EQ(THeadless::Sounds(), (std::vector<std::string>{"Beep:" + std::to_string(MB_ICONQUESTION)}));
}

struct KeyCase {
  const char* Name;
  std::vector<std::pair<UINT, UINT>> Keys;  // key, modifiers
  TMsgDlgButtons Buttons;
  TModalResult Expected;
};

class DialogKeys : public AppTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeys, ScriptedKeysAnswerTheDialog) {
  Answer(mrNone);  // the keys answer
  THeadless::Delay(10);
  for (auto [Key, Modifiers] : GetParam().Keys) THeadless::KeyPress(Key, Modifiers);
  EXPECT_EQ(MessageDlg("Go on?", mtWarning, GetParam().Buttons), GetParam().Expected);
  ASSERT_EQ(Shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeys,
    ::testing::Values(KeyCase{"EnterPressesTheDefault", {{VK_RETURN, 0}}, TMsgDlgButtons{mbYes, mbNo}, mrYes},
                      KeyCase{"OkIsTheDefaultOverYes", {{VK_RETURN, 0}}, TMsgDlgButtons{mbYes, mbOK}, mrOk},
                      KeyCase{"EscapePressesCancel", {{VK_ESCAPE, 0}}, mbYesNoCancel, mrCancel},
                      KeyCase{"EscapeWithoutCancelPressesNo", {{VK_ESCAPE, 0}}, TMsgDlgButtons{mbYes, mbNo}, mrNo},
                      KeyCase{"TabMovesToTheNextButton", {{VK_TAB, 0}, {VK_RETURN, 0}}, mbYesNoCancel, mrNo},
                      KeyCase{"ArrowsMoveBack", {{VK_TAB, 0}, {VK_LEFT, 0}, {VK_SPACE, 0}}, mbYesNoCancel, mrYes},
                      KeyCase{"AcceleratorLetter", {{'N', 0}}, mbYesNoCancel, mrNo},
                      KeyCase{"AcceleratorWithAlt", {{'N', THeadless::Alt}}, mbYesNoCancel, mrNo}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(AppTest, ClickingADialogButtonAnswers) {
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    Shown.push_back(Info);
    // Press the second button with the mouse.
    TWinControl* Dialog = FindControl(GetActiveWindow());
    if (!Dialog) return mrCancel;
    std::vector<TWinControl*> Buttons;
    for (int I = 0; I < Dialog->ControlCount(); ++I)
      if (auto* W = dynamic_cast<TWinControl*>(Dialog->Controls(I))) Buttons.push_back(W);
    EXPECT_EQ(Buttons.size(), 2u) << Dialog->ClassName();
    if (Buttons.size() != 2) return mrCancel;
    TWinControl* Second = Buttons[1];
    TPoint P = Second->ClientToScreen({10, 10});
    THeadless::Click(P.X, P.Y);
    return mrNone;
  });
  EXPECT_EQ(MessageDlg("Which?", mtInformation, TMsgDlgButtons{mbOK, mbCancel}), mrCancel);
}

TEST_F(AppTest, TheDialogIsPaintedWhenTheResponderSeesIt) {
  DWORD IconCentre = 0, Face = 0;  // 0xRRGGBB
  SetMessageDialogResponder([&](const TMessageDialogInfo&) {
    TWinControl* Dialog = FindControl(GetActiveWindow());
    auto Shot = THeadless::Screenshot();
    TPoint Icon = Dialog->ClientToScreen({8 + 6, 8 + 16});  // left of the mark
    TPoint Corner = Dialog->ClientToScreen({2, 2});
    IconCentre = Shot->Pixel(Icon.X, Icon.Y) & 0xFFFFFF;
    Face = Shot->Pixel(Corner.X, Corner.Y) & 0xFFFFFF;
    return mrOk;
  });
  EXPECT_EQ(Application->MessageBox("The file could not be written.", "Error", MB_OK | MB_ICONSTOP), IDOK);
  EXPECT_EQ(IconCentre, 0xFF0000u);  // the red stop sign
  COLORREF F = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(Face, (DWORD(GetRValue(F)) << 16) | (DWORD(GetGValue(F)) << 8) | GetBValue(F));
}

TEST_F(AppTest, MessageDlgPosPlacesTheDialog) {
  TRect Placed;
  SetMessageDialogResponder([&](const TMessageDialogInfo&) {
    GetWindowRect(GetActiveWindow(), &Placed);
    return mrOk;
  });
  MessageDlgPos("Here", mtInformation, TMsgDlgButtons{mbOK}, 0, 30, 40);
  EXPECT_EQ(Placed.TopLeft(), Point(30, 40));
}

TEST_F(AppTest, ShowMessageHasTheTitleAndOneButton) {
  Answer(mrOk);
  ShowMessage("Done");
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Caption, "Tallow");
  EXPECT_EQ(Shown[0].DlgType, mtCustom);
  EXPECT_EQ(Shown[0].Buttons, (std::vector<std::string>{"OK"}));
}

TEST_F(AppTest, AResponderChoosingAMissingButtonFails) {
  Answer(mrRetry);
  // The failure surfaces through the application's handler, which shows it in a message box.
  std::string Seen;
  Application->OnException = [&](TObject*, Exception& E) {
    Seen = E.Message();
    Screen->ActiveForm()->SetModalResult(mrOk);
  };
  MessageDlg("Hm", mtInformation, TMsgDlgButtons{mbOK});
  EXPECT_NE(Seen.find("no button"), std::string::npos);
}

}  // namespace
