/*
 * Tests a form's lifetime in the application: what each close action does, refusal through
 * OnCloseQuery, Run ending with the main form, and modal loops that disable other top-level
 * windows and restore them. Forms are built from a text definition stored as a resource under the
 * class name in capitals and registered at static initialization. Reading it creates the children,
 * binds published methods to events and writes back out through WriteComponent. Further tests
 * check activation events between forms, screen-centre placement, window styles for each border
 * style, and stay-on-top forms.
 */
#include "VclFixture.h"

#include "platform/base/ClassRegistry.h"
#include "platform/base/Filer.h"
#include "platform/base/Resources.h"
#include "platform/base/Streams.h"

namespace {

// ---- closing ----

struct CloseCase {
  const char* Name;
  // Stored into the OnClose handler's Action, replacing the caHide the handler starts with.
  TCloseAction Action;
  // Closes the application's main form itself rather than a second form.
  bool Main;
  // Visible and State are checked only when Freed is false, since a freed form cannot be asked.
  bool Visible;
  bool Freed;
  bool Terminated;
  TWindowState State;
};

class FormClose : public VclTest, public ::testing::WithParamInterface<CloseCase> {};

// WM_CLOSE is posted, not sent, so the close runs inside Pump the way a user's close would. A
// freed form shows up as one fewer form on the Screen.
TEST_P(FormClose, ActionDecidesWhatHappens) {
  const CloseCase& C = GetParam();
  TForm* Main = nullptr;
  Application->CreateForm(Main);
  TForm* Form = Main;
  if (!C.Main) Form = NewForm();
  Form->Show();
  Pump();
  Form->OnClose = [&](TObject*, TCloseAction& Action) {
    EXPECT_EQ(Action, caHide);
    Action = C.Action;
  };
  int Before = Screen->FormCount();
  PostMessage(Form->Handle(), WM_CLOSE, 0, 0);
  Pump();
  EXPECT_EQ(Application->Terminated(), C.Terminated);
  EXPECT_EQ(Screen->FormCount(), C.Freed ? Before - 1 : Before);
  if (!C.Freed) {
    EXPECT_EQ(Form->Visible(), C.Visible);
    EXPECT_EQ(bool(IsWindowVisible(Form->Handle())), C.Visible);
    EXPECT_EQ(Form->WindowState(), C.State);
  }
}

// For the main form, caHide ends the program instead of hiding the form, so Visible stays true.
// caMinimize keeps a secondary form visible but minimized, and caNone changes nothing anywhere.
INSTANTIATE_TEST_SUITE_P(
    Actions, FormClose,
    ::testing::Values(CloseCase{"SecondaryHides", caHide, false, false, false, false, wsNormal},
                      CloseCase{"SecondaryFrees", caFree, false, false, true, false, wsNormal},
                      CloseCase{"SecondaryMinimizes", caMinimize, false, true, false, false, wsMinimized},
                      CloseCase{"NoneKeepsIt", caNone, false, true, false, false, wsNormal},
                      CloseCase{"MainEndsTheProgram", caHide, true, true, false, true, wsNormal},
                      CloseCase{"MainNoneKeepsRunning", caNone, true, true, false, false, wsNormal}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(VclTest, CloseQueryCanRefuse) {
  TForm* Form = NewForm();
  Form->Show();
  bool Allow = false;
  int Closes = 0;
  // While CanClose is false, OnClose never runs, so Closes counts only the second, allowed close.
  Form->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = Allow; };
  Form->OnClose = [&](TObject*, TCloseAction&) { ++Closes; };
  Form->Close();
  EXPECT_TRUE(Form->Visible());
  Allow = true;
  Form->Close();
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Closes, 1);
}

TEST_F(VclTest, RunEndsWhenTheMainFormCloses) {
  TForm* Main = nullptr;
  Application->CreateForm(Main);
  EXPECT_EQ(Application->MainForm(), Main);
  std::vector<std::string> Events;
  Main->OnShow = [&](TObject*) {
    Events.push_back("show");
    // The close is posted from OnShow so that it is handled by Run's own loop. Closing the main
    // form then ends Run without any OnHide, so the log holds only "show".
    PostMessage(Main->Handle(), WM_CLOSE, 0, 0);
  };
  Main->OnHide = [&](TObject*) { Events.push_back("hide"); };
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Events, (std::vector<std::string>{"show"}));
}

// ---- modal forms ----

// A top-level window of the task that is no form, as a floating toolbar is.
HWND NewFloatingWindow(HWND Owner, DWORD Style) {
  // The class is registered once per process. Later calls find it through GetClassInfo, and a
  // failed registration returns nullptr, which the test asserts against.
  WNDCLASS C{};
  if (!GetClassInfo(nullptr, "FloatingTestWindow", &C)) {
    C.lpfnWndProc = DefWindowProc;
    C.lpszClassName = "FloatingTestWindow";
    if (!RegisterClass(&C)) return nullptr;
  }
  return CreateWindowEx(WS_EX_TOOLWINDOW, "FloatingTestWindow", "", WS_POPUP | WS_VISIBLE | Style, 600, 400, 80, 40,
                        Owner, nullptr, nullptr, nullptr);
}

TEST_F(VclTest, ShowModalRunsUntilAButtonSetsModalResult) {
  TForm* Owner = NewForm();
  Owner->Show();
  Pump();
  const HWND Floating = NewFloatingWindow(Owner->Handle(), 0);
  const HWND DisabledBefore = NewFloatingWindow(Owner->Handle(), WS_DISABLED);
  ASSERT_TRUE(Floating && DisabledBefore);
  TForm* Dialog = NewForm(200, 150, 200, 120);
  auto* OkButton = New<TTestControl>(Dialog);
  OkButton->SetBounds(20, 20, 60, 25);
  OkButton->SetParent(Dialog);
  OkButton->OnClick = [&](TObject*) { Dialog->SetModalResult(mrOk); };
  bool OwnerDisabled = false, FloatingDisabled = false;
  int ModalLevel = 0;
  // Values are captured inside OnShow, while the modal loop is running, then compared after
  // ShowModal returns. Afterwards the modal level is back at 0 and the owner and floating window
  // are enabled again.
  Dialog->OnShow = [&](TObject*) {
    OwnerDisabled = !IsWindowEnabled(Owner->Handle());
    FloatingDisabled = !IsWindowEnabled(Floating);
    ModalLevel = Application->ModalLevel();
    THeadless::Delay(10);
    TPoint P = OkButton->ClientToScreen({5, 5});
    THeadless::Click(P.X, P.Y);
  };
  EXPECT_EQ(Dialog->ShowModal(), mrOk);
  EXPECT_TRUE(OwnerDisabled);
  EXPECT_TRUE(FloatingDisabled);
  EXPECT_EQ(ModalLevel, 1);
  EXPECT_EQ(Application->ModalLevel(), 0);
  EXPECT_FALSE(Dialog->Visible());
  EXPECT_TRUE(IsWindowEnabled(Owner->Handle()));
  EXPECT_TRUE(IsWindowEnabled(Floating));
  EXPECT_FALSE(IsWindowEnabled(DisabledBefore)) << "what was disabled before stays so";
}

TEST_F(VclTest, ClosingAModalFormAnswersCancel) {
  TForm* Dialog = NewForm();
  Dialog->OnShow = [&](TObject*) { PostMessage(Dialog->Handle(), WM_CLOSE, 0, 0); };
  // A modal form closed without a modal result answers mrCancel.
  EXPECT_EQ(Dialog->ShowModal(), mrCancel);
}

TEST_F(VclTest, AModalLoopWithNothingToWaitForFailsInsteadOfHanging) {
  TForm* Dialog = NewForm();
  Dialog->SetCaption("Nobody answers");
  // Nothing is posted, so the headless loop throws EHeadlessIdle naming the dialog's caption.
  // After unwinding, the modal level is back at 0 and the dialog is hidden.
  try {
    Dialog->ShowModal();
    ADD_FAILURE() << "ShowModal returned";
  } catch (const EHeadlessIdle& E) {
    EXPECT_NE(E.Message().find("Nobody answers"), std::string::npos) << E.Message();
  }
  EXPECT_EQ(Application->ModalLevel(), 0);
  EXPECT_FALSE(Dialog->Visible());
}

// ---- form definitions ----

class TDefinedForm : public TForm {
  ZV_CLASS(TDefinedForm, TForm)
  using TForm::TForm;
  int Clicks = 0;
  TObject* LastSender = nullptr;
  std::vector<std::string> Events;
  void ButtonClick(TObject* Sender) {
    ++Clicks;
    LastSender = Sender;
  }
  // Runs once the definition is read: the children are there.
  void FormCreate(TObject*) { Events.push_back(FindComponent("Inner") ? "create with children" : "create"); }
  // Uses Events.back(), so it relies on FormCreate having pushed an entry first. Paints in a row
  // collapse into one "paint" entry.
  void FormPaint(TObject*) {
    if (Events.back() != "paint") Events.push_back("paint");
  }
  // Publishing the methods by name lets the definition's OnCreate, OnPaint and OnClick lines bind
  // to them.
  static void Publish(TPropertyList& L) {
    L.Method("ButtonClick", &TDefinedForm::ButtonClick);
    L.Method("FormCreate", &TDefinedForm::FormCreate);
    L.Method("FormPaint", &TDefinedForm::FormPaint);
  }
};

// Other is given tab order 0 and Panel 1, although Panel comes first in the text. Inner sets no
// colour or font of its own.
const char DefinedFormText[] = R"(object DefinedForm: TDefinedForm
  Left = 120
  Top = 80
  Width = 320
  Height = 240
  Caption = 'Defined'
  Color = clWindow
  Font.Name = 'Arial'
  PixelsPerInch = 96
  TextHeight = 13
  OnCreate = FormCreate
  OnPaint = FormPaint
  object Panel: TTestControl
    Left = 8
    Top = 8
    Width = 200
    Height = 100
    TabOrder = 1
    object Inner: TTestControl
      Left = 10
      Top = 10
      Width = 60
      Height = 20
      TabOrder = 0
      OnClick = ButtonClick
    end
  end
  object Other: TTestControl
    Left = 8
    Top = 120
    Width = 60
    Height = 20
    Cursor = crHandPoint
    DragMode = dmAutomatic
    TabOrder = 0
  end
end
)";

// The entry is named after the class in capitals with type RCDATA. The size drops the terminating
// NUL by subtracting one.
const TResourceEntry DefinedFormResource[] = {
    {"TDEFINEDFORM", "RCDATA", reinterpret_cast<const unsigned char*>(DefinedFormText), sizeof(DefinedFormText) - 1}};
const TResourceRegistrar DefinedFormRegistrar(DefinedFormResource, 1);

TEST_F(VclTest, CreateFormReadsTheEmbeddedDefinitionWithChildrenAndEvents) {
  // Registers the classes so the reader can turn the names TDefinedForm and TTestControl in the
  // text into classes.
  RegisterClasses({TDefinedForm::StaticClass(), TTestControl::StaticClass()});
  TDefinedForm* Form = nullptr;
  Application->CreateForm(Form);
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Application->MainForm(), Form);
  EXPECT_EQ(Form->Caption(), "Defined");
  EXPECT_EQ(Form->BoundsRect(), Bounds(120, 80, 320, 240));
  auto* Panel = dynamic_cast<TTestControl*>(Form->FindComponent("Panel"));
  auto* Inner = dynamic_cast<TTestControl*>(Form->FindComponent("Inner"));
  auto* Other = dynamic_cast<TTestControl*>(Form->FindComponent("Other"));
  ASSERT_TRUE(Panel && Inner && Other);
  EXPECT_EQ(Panel->Parent(), Form);
  EXPECT_EQ(Inner->Parent(), Panel);
  EXPECT_EQ(Other->TabOrder(), 0);
  EXPECT_EQ(Other->Cursor(), crHandPoint);
  EXPECT_EQ(Other->DragMode(), dmAutomatic);
  EXPECT_EQ(Form->Events, (std::vector<std::string>{"create with children"}));
  EXPECT_EQ(Panel->TabOrder(), 1);
  // Colour and font follow the parent unless set.
  EXPECT_EQ(Inner->Color(), clWindow);
  EXPECT_EQ(Inner->Font()->Name(), "Arial");
  EXPECT_TRUE(Inner->ParentFont());

  Form->Show();
  Pump();
  Form->Update();
  EXPECT_EQ(Form->Events, (std::vector<std::string>{"create with children", "paint"}));
  ClickOn(Inner);
  EXPECT_EQ(Form->Clicks, 1);
  EXPECT_EQ(Form->LastSender, Inner);

  // Writes the form back out. Inner must appear nested under Panel with four spaces of indent, and
  // its OnClick binding must be kept by name.
  std::string Text = WriteComponent(Form);
  EXPECT_NE(Text.find("OnClick = ButtonClick"), std::string::npos) << Text;
  EXPECT_NE(Text.find("    object Inner: TTestControl"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Cursor = crHandPoint"), std::string::npos) << Text;
  // Controls stream their own Left and Top, once each, and a form no tab order.
  size_t Lefts = 0;
  // Counts every "Left = ". The form, Panel, Inner and Other each write it once, giving 4.
  for (size_t At = Text.find("Left = "); At != std::string::npos; At = Text.find("Left = ", At + 1)) ++Lefts;
  EXPECT_EQ(Lefts, 4u) << Text;
  EXPECT_EQ(Text.find("TabOrder = -1"), std::string::npos) << Text;
}

class TUndefinedForm : public TForm {
  ZV_CLASS(TUndefinedForm, TForm)
  using TForm::TForm;
};

TEST_F(VclTest, AFormClassWithoutADefinitionCannotBeMade) {
  TUndefinedForm* Undefined = nullptr;
  // TUndefinedForm has no registered definition, so creating it throws EResNotFound.
  EXPECT_THROW(Application->CreateForm(Undefined), EResNotFound);
  auto* Plain = New<TForm>(Application);  // TForm itself needs none
  EXPECT_EQ(Plain->ComponentCount(), 0);
}

// ---- activation and placement ----

TEST_F(VclTest, ActivationMovesBetweenFormsWithTheirEvents) {
  std::vector<std::string> Log;
  TForm* A = NewForm(10, 10, 200, 150);
  TForm* B = NewForm(300, 10, 200, 150);
  auto Watch = [&](TForm* F, const char* Name) {
    F->OnActivate = [&Log, Name](TObject*) { Log.push_back(std::string(Name) + " activate"); };
    F->OnDeactivate = [&Log, Name](TObject*) { Log.push_back(std::string(Name) + " deactivate"); };
  };
  Watch(A, "A");
  Watch(B, "B");
  int AppActivations = 0;
  Application->OnActivate = [&](TObject*) { ++AppActivations; };
  A->Show();
  Pump();
  B->Show();
  Pump();
  EXPECT_TRUE(B->Active());
  EXPECT_FALSE(A->Active());
  EXPECT_EQ(Screen->ActiveForm(), B);
  ClickOn(A, 20, 20);
  EXPECT_TRUE(A->Active());
  EXPECT_EQ(Screen->ActiveForm(), A);
  // A activates on showing and deactivates when B is shown, then the click swaps them back. The
  // application itself becomes active only once.
  EXPECT_EQ(Log, (std::vector<std::string>{"A activate", "A deactivate", "B activate", "B deactivate", "A activate"}));
  EXPECT_TRUE(Application->Active());
  EXPECT_EQ(AppActivations, 1);
  // The handlers hold a reference to the local Log, which ends with the test, so they are cleared
  // before later activations could reach them.
  for (TForm* F : {A, B}) F->OnActivate = F->OnDeactivate = nullptr;
  Application->OnActivate = nullptr;
}

TEST_F(VclTest, ScreenCenterPlacesTheFormWhenShown) {
  TForm* Form = NewForm(0, 0, 200, 100);
  Form->SetPosition(poScreenCenter);
  Form->Show();
  // These numbers take the screen as 1024 by 768: (1024-200)/2 = 412 and (768-100)/2 = 334.
  EXPECT_EQ(Form->BoundsRect(), Bounds((1024 - 200) / 2, (768 - 100) / 2, 200, 100));
  TRect R;
  GetWindowRect(Form->Handle(), &R);
  EXPECT_EQ(R, Form->BoundsRect());
}

// Every bit in Has must be set, no bit in HasNot may be set, and every bit in ExHas must be set in
// the extended style.
struct BorderCase {
  const char* Name;
  TFormBorderStyle Border;
  TBorderIcons Icons;
  DWORD Has;
  DWORD HasNot;
  DWORD ExHas;
};

class FormBorder : public VclTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(FormBorder, StylesOfTheWindow) {
  const BorderCase& C = GetParam();
  TForm* Form = NewForm();
  Form->SetBorderStyle(C.Border);
  Form->SetBorderIcons(C.Icons);
  DWORD Style = DWORD(GetWindowLong(Form->Handle(), GWL_STYLE));
  DWORD ExStyle = DWORD(GetWindowLong(Form->Handle(), GWL_EXSTYLE));
  EXPECT_EQ(Style & C.Has, C.Has);
  EXPECT_EQ(Style & C.HasNot, 0u);
  EXPECT_EQ(ExStyle & C.ExHas, C.ExHas);
  // The client size the form reports before and after it has a window agrees.
  TRect Client;
  GetClientRect(Form->Handle(), &Client);
  EXPECT_EQ(Form->ClientRect(), Client);
}

// bsDialog drops the minimize and maximize boxes even though they are asked for, and adds
// WS_EX_DLGMODALFRAME. bsSizeToolWin with no icons has no system menu.
INSTANTIATE_TEST_SUITE_P(
    Styles, FormBorder,
    ::testing::Values(
        BorderCase{"Sizeable", bsSizeable, {biSystemMenu, biMinimize, biMaximize},
                   WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_POPUP, 0},
        BorderCase{"Single", bsSingle, {biSystemMenu}, WS_CAPTION | WS_SYSMENU, WS_THICKFRAME | WS_MAXIMIZEBOX, 0},
        BorderCase{"Dialog", bsDialog, {biSystemMenu, biMinimize, biMaximize}, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                   WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_EX_DLGMODALFRAME},
        BorderCase{"None", bsNone, {biSystemMenu}, WS_POPUP, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, 0},
        BorderCase{"ToolWindow", bsToolWindow, {biSystemMenu}, WS_CAPTION, WS_THICKFRAME, WS_EX_TOOLWINDOW},
        BorderCase{"SizeToolWin", bsSizeToolWin, {}, WS_CAPTION | WS_THICKFRAME, WS_SYSMENU, WS_EX_TOOLWINDOW}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(VclTest, StayOnTopFormsAreTopmost) {
  TForm* Form = NewForm();
  Form->SetFormStyle(fsStayOnTop);
  Form->Show();
  // fsStayOnTop has to show up as WS_EX_TOPMOST on the window once the form is shown.
  EXPECT_NE(GetWindowLong(Form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

}  // namespace
