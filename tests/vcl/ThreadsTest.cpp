// The worker thread and tick pacing, and painting a window and its children into another DC.

#include <stdexcept>
#include <vector>

#include "VclFixture.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/Threads.h"

namespace {

// Records the WParam of every WM_APP it is sent.
class TRecorder : public TCustomControl {
  ZV_CLASS(TRecorder, TCustomControl)
  explicit TRecorder(TComponent* AOwner) : TCustomControl(AOwner) {}
  std::vector<DWORD> Ticks;

 protected:
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_APP) {
      Ticks.push_back(DWORD(M.WParam));
      return;
    }
    TCustomControl::Dispatch(M);
  }
};

using ThreadsTest = VclTest;

TEST_F(ThreadsTest, AWorkerPacesOnTicksAndIsServedWhileJoined) {
  TForm* Form = NewForm();
  auto* Recorder = New<TRecorder>(Form);
  Recorder->SetParent(Form);
  HWND Wnd = Recorder->Handle();
  const DWORD Start = GetTickCount();
  DWORD Late = 0;
  TWorkerThread Worker([&] {
    for (int I = 0; I < 5; ++I) {
      DWORD T = GetTickCount();
      SendMessage(Wnd, WM_APP, T - Start, 0);
      WaitForNextTick(T);
    }
    // A tick that has passed already costs no wait.
    DWORD T = GetTickCount();
    Sleep(25);
    WaitForNextTick(T);
    Late = GetTickCount() - T;
  });
  EXPECT_FALSE(Worker.Finished());
  Worker.Start();
  Worker.Join();
  EXPECT_TRUE(Worker.Finished());
  EXPECT_EQ(WaitForSingleObject(Worker.Ended(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(Recorder->Ticks, (std::vector<DWORD>{0, 10, 20, 30, 40}));
  EXPECT_EQ(Late, 25u);
  EXPECT_EQ(GetTickCount() - Start, 75u);
}

TEST_F(ThreadsTest, AnExceptionOfTheWorkIsRaisedByJoin) {
  TWorkerThread Worker([] { throw std::runtime_error("worker failed"); });
  Worker.Start();
  EXPECT_THROW(Worker.Join(), std::runtime_error);
  EXPECT_TRUE(Worker.Finished());
}

// Fills its client area with one colour.
class TSwatch : public TCustomControl {
  ZV_CLASS(TSwatch, TCustomControl)
  TSwatch(TComponent* AOwner, TWinControl* AParent, COLORREF AColor, TRect R) : TCustomControl(AOwner), FColor(AColor) {
    SetParent(AParent);
    SetBounds(R.Left, R.Top, R.Width(), R.Height());
  }

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(TColor(FColor));
    TRect R = ClientRect();
    Canvas()->FillRect(R);
  }

 private:
  COLORREF FColor;
};

TEST_F(ThreadsTest, PaintToDrawsTheWindowAndItsChildrenWhileHidden) {
  TForm* Form = NewForm(100, 100, 200, 150);
  auto* Red = New<TSwatch>(Form, Form, RGB(255, 0, 0), TRect{10, 10, 60, 40});
  auto* Blue = New<TSwatch>(Form, Form, RGB(0, 0, 255), TRect{40, 20, 90, 50});
  New<TSwatch>(Form, Blue, RGB(0, 255, 0), TRect{30, 15, 40, 25});
  auto* Hidden = New<TSwatch>(Form, Form, RGB(255, 255, 0), TRect{100, 60, 120, 80});
  Hidden->SetVisible(false);
  Form->Show();
  Form->Hide();
  ASSERT_FALSE(IsWindowVisible(Form->Handle()));
  (void)Red;

  HDC DC = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateCompatibleBitmap(nullptr, 260, 200);
  HGDIOBJ Old = SelectObject(DC, Bitmap);
  TRect All{0, 0, 260, 200};
  FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Form->PaintTo(DC, 20, 10);
  TPoint Client = Form->ClientOrigin();
  TRect Window{};
  GetWindowRect(Form->Handle(), &Window);
  // Client (0, 0) of the form lands here in the bitmap.
  int X0 = 20 + Client.X - Window.Left, Y0 = 10 + Client.Y - Window.Top;
  auto Pixel = [&](int X, int Y) { return GetPixel(DC, X0 + X, Y0 + Y); };
  EXPECT_EQ(Pixel(12, 12), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(45, 25), RGB(0, 0, 255)) << "the later sibling lies on top";
  EXPECT_EQ(Pixel(40 + 32, 20 + 17), RGB(0, 255, 0)) << "grandchildren print too";
  EXPECT_EQ(GetPixel(DC, 5, 5), RGB(255, 255, 255)) << "nothing before the window's corner";
  EXPECT_NE(Pixel(105, 65), RGB(255, 255, 0)) << "a hidden child does not print";
  EXPECT_EQ(GetPixel(DC, 20, 10), GetSysColor(COLOR_3DLIGHT)) << "the frame's outer edge";
  SelectObject(DC, Old);
  DeleteObject(Bitmap);
  DeleteDC(DC);
}

}  // namespace
