#include "VclFixture.h"

#include "platform/vcl/ImgList.h"

namespace {

class Drag : public VclTest {
 protected:
  TForm* Form = nullptr;
  TTestControl* Source = nullptr;
  TTestControl* Target = nullptr;
  TTestControl* Other = nullptr;
  std::vector<std::string> Log;
  bool Accept = true;

  void SetUp() override {
    VclTest::SetUp();
    Form = NewForm(50, 50, 400, 300);
    Source = Make(10, 10);
    Target = Make(200, 10);
    Other = Make(200, 100);
    Source->SetDragMode(dmAutomatic);
    Source->OnStartDrag = [&](TObject*, TDragObject*&) { Log.push_back("start"); };
    Source->OnEndDrag = [&](TObject*, TObject* To, int X, int Y) {
      Log.push_back(std::string("end ") + (To == Target ? "target" : To ? "?" : "none") + " " + std::to_string(X) +
                    "," + std::to_string(Y));
    };
    Source->OnClick = [&](TObject*) { Log.push_back("click"); };
    Target->OnDragOver = [&](TObject*, TObject* From, int, int, TDragState State, bool& Ok) {
      if (State == dsDragEnter) Log.push_back(From == Source ? "enter" : "enter ?");
      if (State == dsDragLeave) Log.push_back("leave");
      Ok = Accept;
    };
    Target->OnDragDrop = [&](TObject*, TObject* From, int X, int Y) {
      Log.push_back(std::string(From == Source ? "drop " : "drop ? ") + std::to_string(X) + "," + std::to_string(Y));
    };
    Form->Show();
    Pump();
  }
  TTestControl* Make(int L, int T) {
    auto* C = New<TTestControl>(Form);
    C->SetBounds(L, T, 80, 40);
    C->SetParent(Form);
    return C;
  }
  void MoveTo(TControl* C, int X, int Y) {
    TPoint P = At(C, X, Y);
    THeadless::MouseMove(P.X, P.Y);
    Pump();
  }
  void Press(TControl* C, int X, int Y) {
    MoveTo(C, X, Y);
    THeadless::MouseDown();
    Pump();
  }
  void Release() {
    THeadless::MouseUp();
    Pump();
  }
  HCURSOR Cursor(TCursor Id) { return Screen->Cursors(Id); }
};

TEST_F(Drag, DroppingOnAnAcceptingTarget) {
  Press(Source, 5, 5);
  EXPECT_TRUE(Source->Dragging());
  EXPECT_EQ(Log, (std::vector<std::string>{"start"}));
  MoveTo(Source, 6, 6);  // inside the threshold: nothing yet
  EXPECT_EQ(Log.size(), 1u);
  MoveTo(Target, 20, 10);
  EXPECT_EQ(GetCursor(), Cursor(crDrag));
  Release();
  EXPECT_FALSE(Source->Dragging());
  EXPECT_EQ(DragControl(), nullptr);
  EXPECT_EQ(Log, (std::vector<std::string>{"start", "enter", "leave", "drop 20,10", "end target 20,10"}));
}

TEST_F(Drag, ARefusingTargetShowsNoDropAndGetsNothing) {
  Accept = false;
  Source->SetDragCursor(crMultiDrag);
  Press(Source, 5, 5);
  MoveTo(Target, 20, 10);
  EXPECT_EQ(GetCursor(), Cursor(crNoDrop));
  Accept = true;
  MoveTo(Target, 25, 10);
  EXPECT_EQ(GetCursor(), Cursor(crMultiDrag));
  Accept = false;
  MoveTo(Target, 30, 10);
  Release();
  EXPECT_EQ(Log, (std::vector<std::string>{"start", "enter", "leave", "end none 0,0"}));
}

TEST_F(Drag, KeysDuringADragAskTheTargetAgain) {
  Target->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& Ok) { Ok = GetKeyState(VK_CONTROL) < 0; };
  Press(Source, 5, 5);
  MoveTo(Target, 20, 10);
  EXPECT_EQ(GetCursor(), Cursor(crNoDrop));
  THeadless::KeyDown(VK_CONTROL);
  Pump();
  EXPECT_EQ(GetCursor(), Cursor(crDrag));
  THeadless::KeyUp(VK_CONTROL);
  Pump();
  EXPECT_EQ(GetCursor(), Cursor(crNoDrop));
  EXPECT_TRUE(Source->Dragging());
  Release();
}

TEST_F(Drag, LeavingATargetForAControlThatTakesNothing) {
  Press(Source, 5, 5);
  MoveTo(Target, 20, 10);
  MoveTo(Other, 20, 10);
  EXPECT_EQ(GetCursor(), Cursor(crNoDrop));
  Release();
  EXPECT_EQ(Log, (std::vector<std::string>{"start", "enter", "leave", "end none 0,0"}));
}

// Keys other than Esc go to the dragging control's window procedure first (a control may act on keys
// while it drags), never to its ordinary key handling; Esc ends the drag without reaching it.
TEST_F(Drag, KeysOtherThanEscReachTheSourceOnly) {
  struct TKeySource : TTestControl {
    using TTestControl::TTestControl;
    std::vector<WPARAM> Seen;
    void WndProc(TMessage& M) override {
      if (M.Msg == WM_KEYDOWN) Seen.push_back(M.WParam);
      TTestControl::WndProc(M);
    }
  };
  auto* Keyed = New<TKeySource>(Form);
  Keyed->SetBounds(10, 100, 80, 40);
  Keyed->SetParent(Form);
  Keyed->SetDragMode(dmAutomatic);
  Keyed->Log = &Log;
  Press(Keyed, 5, 5);
  MoveTo(Target, 20, 10);
  THeadless::KeyPress('A');
  Pump();
  EXPECT_TRUE(Keyed->Dragging());
  EXPECT_EQ(Keyed->Seen, (std::vector<WPARAM>{'A'}));
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(Keyed->Dragging());
  EXPECT_EQ(Keyed->Seen, (std::vector<WPARAM>{'A'}));
  Release();
  EXPECT_EQ(Log, (std::vector<std::string>{"enter ?", "leave"}));  // no "key" from its own handling
}

struct CancelCase {
  const char* Name;
  bool Escape;  // else a right press
};

class DragCancel : public Drag, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(DragCancel, CancelsWithoutDropping) {
  Press(Source, 5, 5);
  MoveTo(Target, 20, 10);
  if (GetParam().Escape) {
    THeadless::KeyPress(VK_ESCAPE);
  } else {
    THeadless::MouseDown(VK_RBUTTON);
    THeadless::MouseUp(VK_RBUTTON);
  }
  Pump();
  EXPECT_FALSE(Source->Dragging());
  Release();
  EXPECT_EQ(Log, (std::vector<std::string>{"start", "enter", "leave", "end none 0,0"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, DragCancel,
                         ::testing::Values(CancelCase{"Escape", true}, CancelCase{"RightPress", false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(Drag, APlainClickOnAnAutomaticDragControlStaysAClick) {
  ClickOn(Source, 5, 5);
  EXPECT_FALSE(Source->Dragging());
  EXPECT_EQ(Log, (std::vector<std::string>{"start", "click", "end none 0,0"}));
}

TEST_F(Drag, ManualDragsStartFromCodeAndEndDragDrops) {
  Source->SetDragMode(dmManual);
  Source->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { Source->BeginDrag(true); };
  Press(Source, 5, 5);
  EXPECT_TRUE(Source->Dragging());
  MoveTo(Target, 20, 10);
  Source->EndDrag(true);
  EXPECT_FALSE(Source->Dragging());
  Release();
  EXPECT_EQ(Log, (std::vector<std::string>{"start", "enter", "leave", "drop 20,10", "end target 20,10"}));
}

class TImageSource : public TTestControl {
  ZV_CLASS(TImageSource, TTestControl)
  explicit TImageSource(TComponent* AOwner) : TTestControl(AOwner) {
    Images = New<TImageList>(this);
    Images->SetWidth(16);
    Images->SetHeight(16);
    TOwned<TBitmap> Red(New<TBitmap>());
    Red->SetSize(16, 16);
    Red->Canvas()->Brush()->SetColor(clRed);
    Red->Canvas()->FillRect(Rect(0, 0, 16, 16));
    Images->Add(Red.get(), nullptr);
  }
  TImageList* Images;
  TDragImageList* GetDragImages() override { return Images; }
};

TEST_F(Drag, TheSourceImagesFollowThePointerOverControlsThatShowThem) {
  auto* Imaged = New<TImageSource>(Form);
  Imaged->SetBounds(10, 100, 80, 40);
  Imaged->SetParent(Form);
  Imaged->SetDragMode(dmAutomatic);
  Target->SetControlStyle(Target->ControlStyle() + TControlStyle{csDisplayDragImage});
  Form->SetColor(clWhite);
  Target->SetColor(clWhite);
  Other->SetColor(clWhite);
  Pump();
  auto RedAt = [&](TControl* C, int X, int Y) {
    TPoint P = At(C, X, Y);
    return (THeadless::Screenshot()->Pixel(P.X + 4, P.Y + 4) & 0xFFFFFF) == 0xFF0000u;
  };
  Press(Imaged, 5, 5);
  MoveTo(Target, 20, 10);
  EXPECT_TRUE(RedAt(Target, 20, 10));
  MoveTo(Other, 20, 10);
  EXPECT_FALSE(RedAt(Other, 20, 10));
  MoveTo(Target, 30, 20);
  EXPECT_TRUE(RedAt(Target, 30, 20));
  Release();
  EXPECT_FALSE(RedAt(Target, 30, 20));
}

}  // namespace
