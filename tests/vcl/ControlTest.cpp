#include "VclFixture.h"

namespace {

// A windowless control that records its mouse events.
class TTestGraphic : public TGraphicControl {
  ZV_CLASS(TTestGraphic, TGraphicControl)
  explicit TTestGraphic(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 40, 20); }
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect(ClientRect());
  }
};

class TTestPopup : public TPopupMenuBase {
  ZV_CLASS(TTestPopup, TPopupMenuBase)
  using TPopupMenuBase::TPopupMenuBase;
  std::vector<TPoint> Shown;
  std::vector<WPARAM> ShortCuts;
  void Popup(int X, int Y) override { Shown.push_back({X, Y}); }
  bool IsShortCut(TMessage& M) override {
    if (M.WParam != VK_F2) return false;
    ShortCuts.push_back(M.WParam);
    return true;
  }
};

class Controls : public VclTest {
 protected:
  TForm* Form = nullptr;
  void SetUp() override {
    VclTest::SetUp();
    Form = NewForm(50, 50, 400, 300);
  }
  TTestControl* Container(int W, int H) {
    auto* P = New<TTestControl>(Form);
    P->SetControlStyle(P->ControlStyle() + TControlStyle{csAcceptsControls});
    P->SetBounds(0, 0, W, H);
    P->SetParent(Form);
    return P;
  }
  template <class T = TTestControl>
  T* Child(TWinControl* Parent, TAlign Align, int W, int H, int L = 0, int T_ = 0) {
    auto* C = New<T>(Form);
    C->SetBounds(L, T_, W, H);
    C->SetAlign(Align);
    C->SetParent(Parent);
    return C;
  }
};

// ---- alignment ----

TEST_F(Controls, AlignedChildrenTakeTheEdgesInOrder) {
  TTestControl* P = Container(200, 100);
  auto* Client = Child(P, alClient, 5, 5);
  auto* Right = Child(P, alRight, 40, 5);
  auto* Top = Child(P, alTop, 5, 10);
  auto* Left = Child<TTestGraphic>(P, alLeft, 30, 5);
  auto* Bottom = Child(P, alBottom, 5, 20);
  struct {
    TControl* Control;
    TRect Expected;
  } Cases[] = {
      {Top, Rect(0, 0, 200, 10)},     {Bottom, Rect(0, 80, 200, 100)}, {Left, Rect(0, 10, 30, 80)},
      {Right, Rect(160, 10, 200, 80)}, {Client, Rect(30, 10, 160, 80)},
  };
  for (auto& C : Cases) EXPECT_EQ(C.Control->BoundsRect(), C.Expected) << C.Control->ClassName();
  P->SetBounds(0, 0, 300, 200);
  EXPECT_EQ(Bottom->BoundsRect(), Rect(0, 180, 300, 200));
  EXPECT_EQ(Client->BoundsRect(), Rect(30, 10, 260, 180));
  Top->Hide();
  EXPECT_EQ(Client->BoundsRect(), Rect(30, 0, 260, 180));
}

TEST_F(Controls, AlignedControlsOfOneKindStackByPosition) {
  TTestControl* P = Container(200, 100);
  auto* Second = Child(P, alTop, 5, 10, 0, 50);
  auto* First = Child(P, alTop, 5, 15, 0, 0);
  EXPECT_EQ(First->Top(), 0);
  EXPECT_EQ(Second->Top(), 15);
  P->DisableAlign();
  auto* Third = Child(P, alTop, 5, 5, 0, 90);
  EXPECT_EQ(Third->Top(), 90);  // waits for EnableAlign
  P->EnableAlign();
  EXPECT_EQ(Third->Top(), 25);
}

TEST_F(Controls, AnchorsKeepDistancesToTheirEdges) {
  TTestControl* P = Container(200, 100);
  auto* Corner = Child(P, alNone, 20, 10, 170, 80);
  Corner->SetAnchors({akRight, akBottom});
  auto* Stretch = Child(P, alNone, 180, 10, 10, 10);
  Stretch->SetAnchors({akLeft, akTop, akRight});
  auto* Fixed = Child(P, alNone, 20, 10, 10, 40);
  P->SetBounds(0, 0, 300, 150);
  EXPECT_EQ(Corner->BoundsRect(), Bounds(270, 130, 20, 10));
  EXPECT_EQ(Stretch->BoundsRect(), Bounds(10, 10, 280, 10));
  EXPECT_EQ(Fixed->BoundsRect(), Bounds(10, 40, 20, 10));
}

// ---- parent properties ----

TEST_F(Controls, ColourFontAndShowHintFollowTheParentUntilSet) {
  TTestControl* P = Container(200, 100);
  auto* C = Child(P, alNone, 10, 10);
  P->SetColor(clYellow);
  P->Font()->SetHeight(-20);
  P->SetShowHint(true);
  EXPECT_EQ(C->Color(), clYellow);
  EXPECT_EQ(C->Font()->Height(), -20);
  EXPECT_TRUE(C->ShowHint());
  C->SetColor(clRed);
  C->Font()->SetName("Arial");
  P->SetColor(clBlue);
  P->Font()->SetHeight(-30);
  EXPECT_EQ(C->Color(), clRed);
  EXPECT_FALSE(C->ParentColor());
  EXPECT_FALSE(C->ParentFont());
  EXPECT_EQ(C->Font()->Height(), -20);
  C->SetParentFont(true);
  EXPECT_EQ(C->Font()->Height(), -30);
  EXPECT_EQ(C->Font()->Name(), P->Font()->Name());
}

// ---- windows ----

TEST_F(Controls, HandlesAreMadeOnDemandAndRecreatedWithTheirState) {
  TTestControl* C = Child(Form, alNone, 60, 20, 10, 10);
  EXPECT_FALSE(C->HandleAllocated());
  C->SetText("Hello");
  HWND First = C->Handle();
  EXPECT_TRUE(Form->HandleAllocated());
  EXPECT_EQ(GetParent(First), Form->Handle());
  EXPECT_EQ(FindControl(First), C);
  Form->Show();
  Pump();
  C->SetFocus();
  C->SetEnabled(false);
  C->SetEnabled(true);
  C->SetFocus();
  TMessage M{CM_RECREATEWND, 0, 0, 0};
  C->WindowProc(M);
  HWND Second = C->Handle();
  EXPECT_NE(First, Second);
  EXPECT_FALSE(IsWindow(First));
  EXPECT_EQ(C->Text(), "Hello");
  EXPECT_TRUE(C->Focused());
  EXPECT_TRUE(IsWindowVisible(Second));
  TRect R;
  GetWindowRect(Second, &R);
  EXPECT_EQ(R.Width(), 60);
}

TEST_F(Controls, TextGoesThroughTheWindowOnceThereIsOne) {
  TTestControl* C = Child(Form, alNone, 60, 20);
  int Changes = 0;
  C->WindowProc = [&, Old = C->WindowProc](TMessage& M) {
    if (M.Msg == CM_TEXTCHANGED) ++Changes;
    Old(M);
  };
  C->SetText("one");
  C->HandleNeeded();
  char Buffer[16] = {};
  GetWindowText(C->Handle(), Buffer, sizeof Buffer);
  EXPECT_STREQ(Buffer, "one");
  SetWindowText(C->Handle(), "two");
  EXPECT_EQ(C->Text(), "two");
  C->SetText("two");
  EXPECT_EQ(Changes, 1);
}

TEST_F(Controls, NotificationsAreReflectedToTheChildThatSentThem) {
  struct TReflecting : TTestControl {
    using TTestControl::TTestControl;
    std::vector<UINT> Seen;
    void Dispatch(TMessage& M) override {
      if (M.Msg >= CN_BASE && M.Msg < CN_BASE + 0x400) {
        Seen.push_back(M.Msg);
        M.Result = 42;
        return;
      }
      TTestControl::Dispatch(M);
    }
  };
  auto* C = New<TReflecting>(Form);
  C->SetParent(Form);
  HWND Child = C->Handle();
  NMHDR Header{Child, 0, 7};
  EXPECT_EQ(SendMessage(Form->Handle(), WM_COMMAND, MAKEWPARAM(0, 1), LPARAM(Child)), 42);
  EXPECT_EQ(SendMessage(Form->Handle(), WM_NOTIFY, 0, LPARAM(&Header)), 42);
  EXPECT_EQ(SendMessage(Form->Handle(), WM_VSCROLL, SB_LINEDOWN, LPARAM(Child)), 42);
  EXPECT_EQ(C->Seen, (std::vector<UINT>{CN_COMMAND, CN_NOTIFY, CN_VSCROLL}));
}

LRESULT SubclassTestProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_USER + 5) return 77;
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}

class TSubclassed : public TWinControl {
  ZV_CLASS(TSubclassed, TWinControl)
  using TWinControl::TWinControl;

 protected:
  void CreateParams(TCreateParams& P) override {
    TWinControl::CreateParams(P);
    CreateSubClass(P, "ZVSUBCLASSTEST");
  }
};

TEST_F(Controls, ASubclassedControlLeavesWhatItDoesNotHandleToTheClassProcedure) {
  WNDCLASS Class{};
  Class.lpfnWndProc = &SubclassTestProc;
  Class.lpszClassName = "ZVSUBCLASSTEST";
  if (!GetClassInfo(nullptr, "ZVSUBCLASSTEST", &Class)) RegisterClass(&Class);
  auto* C = Child<TSubclassed>(Form, alNone, 50, 20);
  EXPECT_EQ(C->Perform(WM_USER + 5, 0, 0), 0);  // no window yet: nothing behind the control
  EXPECT_EQ(SendMessage(C->Handle(), WM_USER + 5, 0, 0), 77);
  EXPECT_EQ(C->Perform(WM_USER + 5, 0, 0), 77);
  char Name[32] = {};
  GetClassName(C->Handle(), Name, sizeof Name);
  EXPECT_STREQ(Name, "TSubclassed");
}

TEST_F(Controls, ColourRequestsAreAnsweredByTheChildWithItsColours) {
  auto* C = Child(Form, alNone, 50, 20);
  C->SetColor(clYellow);
  C->Font()->SetColor(clRed);
  HDC DC = CreateCompatibleDC(nullptr);
  LRESULT Brush = SendMessage(Form->Handle(), WM_CTLCOLOREDIT, WPARAM(DC), LPARAM(C->Handle()));
  EXPECT_EQ(Brush, LRESULT(C->Brush()->Handle()));
  EXPECT_EQ(GetTextColor(DC), RGB(255, 0, 0));
  EXPECT_EQ(GetBkColor(DC), RGB(255, 255, 0));
  DeleteDC(DC);
}

TEST_F(Controls, TheScreenCursorOverridesTheControls) {
  auto* C = Child(Form, alNone, 50, 20, 10, 10);
  C->SetCursor(crHandPoint);
  Form->Show();
  Pump();
  auto MoveOver = [&](int X) {
    TPoint P = At(C, X, 5);
    THeadless::MouseMove(P.X, P.Y);
    Pump();
  };
  MoveOver(5);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHandPoint));
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHourGlass));
  MoveOver(6);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHourGlass));
  Screen->SetCursor(crDefault);
  MoveOver(7);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHandPoint));
}

TEST_F(Controls, SystemColourChangesReachTheControlsOfAForm) {
  TTestControl* P = Container(100, 100);
  auto* C = Child(P, alNone, 10, 10);
  int Seen = 0;
  C->WindowProc = [&, Old = C->WindowProc](TMessage& M) {
    if (M.Msg == CM_SYSCOLORCHANGE) ++Seen;
    Old(M);
  };
  Form->HandleNeeded();
  int Element = COLOR_BTNFACE;
  COLORREF Value = RGB(200, 200, 200);
  SetSysColors(1, &Element, &Value);
  Pump();
  EXPECT_EQ(Seen, 1);
  ResetSysColors();
}

TEST_F(Controls, IdleWorkRunsWhenTheQueueIsEmpty) {
  int Calls = 0;
  Application->OnIdle = [&](TObject*, bool& Done) {
    ++Calls;
    Done = false;  // more to do: no waiting
  };
  for (int I = 0; I < 3; ++I) Application->HandleMessage();
  EXPECT_EQ(Calls, 3);
}

// ---- painting ----

TEST_F(Controls, GraphicChildrenArePaintedByTheirParent) {
  Form->SetColor(clWhite);
  auto* G = Child<TTestGraphic>(Form, alNone, 40, 20, 10, 10);
  Form->Show();
  Pump();
  Form->Update();
  EXPECT_GT(G->Paints, 0);
  auto Shot = THeadless::WindowScreenshot(Form->Handle());
  TPoint Origin = Form->ClientOrigin();
  TRect Frame;
  GetWindowRect(Form->Handle(), &Frame);
  int Dx = Origin.X - Frame.Left, Dy = Origin.Y - Frame.Top;
  EXPECT_EQ(Shot->Pixel(Dx + 15, Dy + 15) & 0xFFFFFF, 0xFF0000u);  // red, 0xRRGGBB
  EXPECT_EQ(Shot->Pixel(Dx + 60, Dy + 15) & 0xFFFFFF, 0xFFFFFFu);
}

// ---- mouse ----

TEST_F(Controls, PressCapturesAndDoubleClicksArriveWithDouble) {
  auto* C = Child(Form, alNone, 60, 20, 10, 10);
  std::vector<std::string> Log;
  C->OnMouseDown = [&](TObject*, TMouseButton B, TShiftState S, int X, int Y) {
    Log.push_back("down " + std::to_string(int(B)) + (S.Contains(ssDouble) ? " double" : "") + " " +
                  std::to_string(X) + "," + std::to_string(Y));
    EXPECT_EQ(GetCapture(), C->Handle());
  };
  C->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("up"); };
  C->OnClick = [&](TObject*) { Log.push_back("click"); };
  C->OnDblClick = [&](TObject*) { Log.push_back("dblclick"); };
  Form->Show();
  Pump();
  TPoint P = At(C, 5, 6);
  THeadless::DoubleClick(P.X, P.Y);
  Pump();
  EXPECT_EQ(GetCapture(), nullptr);
  // The click comes before OnMouseUp, as the release handler reports it.
  EXPECT_EQ(Log, (std::vector<std::string>{"down 0 5,6", "click", "up", "dblclick", "down 0 double 5,6", "up"}));
}

TEST_F(Controls, GraphicControlsGetMouseMessagesThroughTheirParent) {
  auto* G = Child<TTestGraphic>(Form, alNone, 40, 20, 10, 10);
  std::vector<TPoint> Downs;
  int Clicks = 0;
  G->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
    Downs.push_back({X, Y});
    EXPECT_EQ(GetCaptureControl(), G);
  };
  G->OnClick = [&](TObject*) { ++Clicks; };
  Form->Show();
  Pump();
  ClickOn(G, 3, 4);
  EXPECT_EQ(Downs, (std::vector<TPoint>{{3, 4}}));
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(Controls, RightClickShowsThePopupMenuOfTheControlOrItsParent) {
  auto* Menu = New<TTestPopup>(Form);
  auto* C = Child(Form, alNone, 60, 20, 10, 10);
  auto* G = Child<TTestGraphic>(Form, alNone, 40, 20, 10, 50);
  Form->Show();
  Pump();
  C->SetPopupMenu(Menu);
  ClickOn(C, 5, 5, VK_RBUTTON);
  ASSERT_EQ(Menu->Shown.size(), 1u);
  EXPECT_EQ(Menu->Shown[0], At(C, 5, 5));
  EXPECT_EQ(Menu->PopupComponent(), C);
  G->SetPopupMenu(Menu);
  ClickOn(G, 5, 5, VK_RBUTTON);
  ASSERT_EQ(Menu->Shown.size(), 2u);
  EXPECT_EQ(Menu->PopupComponent(), G);
  C->SetPopupMenu(nullptr);
  Form->SetPopupMenu(Menu);
  ClickOn(C, 5, 5, VK_RBUTTON);
  EXPECT_EQ(Menu->Shown.size(), 3u);
  EXPECT_EQ(Menu->PopupComponent(), Form);
}

TEST_F(Controls, PopupMenusOfTheFocusedControlAndItsParentsSeeShortcutsFirst) {
  auto* Menu = New<TTestPopup>(Form);
  TTestControl* P = Container(200, 100);
  auto* C = Child(P, alNone, 60, 20);
  std::vector<WORD> Keys;
  C->OnKeyDown = [&](TObject*, WORD& K, TShiftState) { Keys.push_back(K); };
  P->SetPopupMenu(Menu);
  Form->Show();
  Pump();
  C->SetFocus();
  Key(VK_F2);
  Key(VK_F3);
  EXPECT_EQ(Menu->ShortCuts, (std::vector<WPARAM>{VK_F2}));
  EXPECT_EQ(Keys, (std::vector<WORD>{VK_F3}));
}

TEST_F(Controls, PressingAnotherControlCancelsTheActiveControlsMode) {
  auto* A = Child(Form, alNone, 60, 20, 10, 10);
  auto* B = Child(Form, alNone, 60, 20, 10, 40);
  std::vector<TControl*> Senders;
  A->WindowProc = [&, Old = A->WindowProc](TMessage& M) {
    if (M.Msg == CM_CANCELMODE) Senders.push_back(MessageControl(M));
    Old(M);
  };
  Form->Show();
  Pump();
  EXPECT_EQ(Form->ActiveControl(), A);
  ClickOn(B);
  EXPECT_EQ(Senders, (std::vector<TControl*>{B}));
}

TEST_F(Controls, MouseEnterAndLeaveFollowThePointer) {
  auto* A = Child(Form, alNone, 60, 20, 10, 10);
  auto* G = Child<TTestGraphic>(Form, alNone, 40, 20, 10, 50);
  std::vector<std::string> Log;
  auto Watch = [&](TControl* C, const char* Name) {
    C->WindowProc = [&, Name, Old = C->WindowProc](TMessage& M) {
      if (M.Msg == CM_MOUSEENTER) Log.push_back(std::string("enter ") + Name);
      if (M.Msg == CM_MOUSELEAVE) Log.push_back(std::string("leave ") + Name);
      Old(M);
    };
  };
  Watch(A, "A");
  Watch(G, "G");
  Form->Show();
  Pump();
  TPoint P = At(A, 5, 5), Q = At(G, 5, 5);
  THeadless::MouseMove(P.X, P.Y);
  Pump();
  THeadless::MouseMove(Q.X, Q.Y);
  Pump();
  EXPECT_EQ(Log, (std::vector<std::string>{"enter A", "leave A", "enter G"}));
}

}  // namespace
