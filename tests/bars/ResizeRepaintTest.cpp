// A form with toolbars sized by dragging its frame: what the screen shows afterwards is what a full
// repaint of every window shows, and a resize repaints only what it changed.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BarFixture.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Headless.h"

namespace {

// Four toolbars of glyph buttons from the manager's image list, two to a row (a column on a side dock),
// every fourth link beginning a group, and a floating bar over the form.
class ResizeRepaintTest : public BarTest {
 protected:
  void MakeForm(int Buttons, TzvBarDockingStyle Side);
  TzvBar* AddBar(int Buttons, const std::string& Caption);
  // Drags the form's right or bottom frame edge by Delta pixels, as a user sizes it.
  void DragEdge(bool Right, int Delta);
  // The number of screen pixels that a repaint of every window changes, and the first of them.
  int PixelsAFullRepaintChanges(TPoint& First, COLORREF& Shown, COLORREF& Repainted);

  TForm* Form = nullptr;
  TzvBarManager* Manager = nullptr;
  std::vector<TzvBar*> Docked;
  TzvBar* Floating = nullptr;
};

void ResizeRepaintTest::MakeForm(int Buttons, TzvBarDockingStyle Side) {
  Form = NewForm();
  Form->SetCaption("Resize");
  Form->SetBounds(10, 10, 1000, 700);
  Manager = NewManager(Form);
  auto* Images = New<TImageList>(Form);
  Images->SetWidth(16);
  Images->SetHeight(16);
  for (TColor C : {clNavy, clMaroon, clGreen, clTeal}) {
    TBitmap* B = NewSquareGlyph(C, {2, 3, 14, 13});
    Images->AddMasked(B, clFuchsia);
    B->Free();
  }
  Manager->SetImages(Images);
  Form->Show();
  THeadless::ProcessMessages();
  const bool Vertical = Side == dsLeft || Side == dsRight;
  Manager->Bars()->SetReadingLayout(true);
  for (int I = 0; I < 4; ++I) {
    TzvBar* Bar = AddBar(Buttons, "Toolbar " + std::to_string(I));
    Bar->SetRow(I / 2);
    (Vertical ? Bar->SetDockedTop(I % 2 * 330) : Bar->SetDockedLeft(I % 2 * 500));
    Bar->SetDockingStyle(Side);
    Bar->SetVisible(true);
    Docked.push_back(Bar);
  }
  Manager->Bars()->SetReadingLayout(false);
  Manager->Bars()->DockControls(Side)->Relayout();
  Floating = AddBar(8, "Floating");
  Floating->SetFloatLeft(300);
  Floating->SetFloatTop(300);
  Floating->SetDockingStyle(dsNone);
  Floating->SetVisible(true);
  THeadless::ProcessMessages();
}

TzvBar* ResizeRepaintTest::AddBar(int Buttons, const std::string& Caption) {
  TzvBar* Bar = Manager->Bars()->Add();
  Bar->SetCaption(Caption);
  for (int J = 0; J < Buttons; ++J) {
    TzvBarButton* B = NewButton(Manager, "Command " + std::to_string(J));
    B->SetImageIndex(J % 4);
    TzvBarItemLink* L = Bar->ItemLinks()->Add();
    L->SetItem(B);
    if (J > 0 && J % 4 == 0) L->SetBeginGroup(true);
  }
  return Bar;
}

void ResizeRepaintTest::DragEdge(bool Right, int Delta) {
  TRect R{};
  GetWindowRect(Form->Handle(), &R);
  const TPoint From = Right ? TPoint{R.Right - 2, R.Top + R.Height() / 2} : TPoint{R.Left + 120, R.Bottom - 2};
  // Apart from the previous drag by more than the double-click time.
  THeadless::RunFor(1000);
  THeadless::MouseMove(From.X, From.Y);
  THeadless::MouseDown();
  THeadless::Delay(1);
  THeadless::MouseMove(From.X + (Right ? Delta : 0), From.Y + (Right ? 0 : Delta));
  THeadless::Delay(1);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  // The pointer leaves the form, so that no button is hot in either picture.
  THeadless::MouseMove(1020, 760);
  THeadless::ProcessMessages();
}

int ResizeRepaintTest::PixelsAFullRepaintChanges(TPoint& First, COLORREF& Shown, COLORREF& Repainted) {
  auto Before = THeadless::Screenshot();
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  auto After = THeadless::Screenshot();
  int Count = 0;
  const size_t RowBytes = size_t(Before->Width()) * sizeof(DWORD);
  for (int Y = 0; Y < Before->Height(); ++Y) {
    if (std::memcmp(Before->Row(Y), After->Row(Y), RowBytes) == 0) continue;
    for (int X = 0; X < Before->Width(); ++X)
      if (Before->Pixel(X, Y) != After->Pixel(X, Y) && Count++ == 0) {
        First = {X, Y};
        Shown = Before->PixelColor(X, Y);
        Repainted = After->PixelColor(X, Y);
      }
  }
  return Count;
}

struct TResizeCase {
  const char* Name;
  int Buttons;
  TzvBarDockingStyle Side;
};

// Each step drags one edge; the large ones move bars along their row and cut buttons off, the largest
// leave bars longer than the form can show, and the steps after them bring the buttons back.
struct TResizeStep {
  bool Right;
  int Delta;
};

constexpr TResizeCase ResizeCases[] = {
    {"6 buttons docked at the top", 6, dsTop},
    {"96 buttons docked at the top", 96, dsTop},
    {"6 buttons docked at the left", 6, dsLeft},
    {"96 buttons docked at the left", 96, dsLeft},
};

constexpr TResizeStep ResizeSteps[] = {
    {true, -1},    {true, 1},   {false, -1}, {false, 1},  {true, -450}, {true, -1},   {true, 1},
    {true, 450},   {false, -360}, {false, -1}, {false, 1}, {false, 360}, {true, -880}, {true, 1},
    {true, 879},   {false, -650}, {false, 1},  {false, 649}, {true, -1},  {true, 1},
};

}  // namespace

TEST_F(ResizeRepaintTest, TheScreenAfterEachResizeIsWhatAFullRepaintShows) {
  for (const TResizeCase& C : ResizeCases) {
    SCOPED_TRACE(C.Name);
    MakeForm(C.Buttons, C.Side);
    int Step = 0;
    for (const TResizeStep& S : ResizeSteps) {
      DragEdge(S.Right, S.Delta);
      TPoint First{};
      COLORREF Shown = 0, Repainted = 0;
      const int Changed = PixelsAFullRepaintChanges(First, Shown, Repainted);
      EXPECT_EQ(Changed, 0) << "step " << Step << " (" << (S.Right ? "right" : "bottom") << " edge by " << S.Delta
                            << "): first at (" << First.X << ", " << First.Y << ") shown " << std::hex << Shown
                            << ", repainted " << Repainted;
      ++Step;
    }
    TRect R{};
    GetWindowRect(Form->Handle(), &R);
    EXPECT_EQ(R, (TRect{10, 10, 1010, 710})) << "the steps bring the form back to its size";
    Form->Free();
    Docked.clear();
    THeadless::ProcessMessages();
  }
}

namespace {

// The update region of each window as its WM_PAINT is taken from the queue, and the windows that drew
// their frames, seen through message hooks while a drag runs.
std::map<HWND, HRGN> PaintedRegions;
std::map<HWND, int> FramePaints;

LRESULT RecordPaint(int Code, WPARAM WParam, LPARAM LParam) {
  const auto* Msg = reinterpret_cast<const MSG*>(LParam);
  if (Code == HC_ACTION && Msg && Msg->message == WM_PAINT) {
    HRGN& Rgn = PaintedRegions[Msg->hwnd];
    if (!Rgn) Rgn = CreateRectRgn(0, 0, 0, 0);
    HRGN Update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(Msg->hwnd, Update, FALSE);
    CombineRgn(Rgn, Rgn, Update, RGN_OR);
    DeleteObject(Update);
  }
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

LRESULT RecordFramePaint(int Code, WPARAM WParam, LPARAM LParam) {
  const auto* Sent = reinterpret_cast<const CWPSTRUCT*>(LParam);
  if (Code == HC_ACTION && Sent && Sent->message == WM_NCPAINT) ++FramePaints[Sent->hwnd];
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

}  // namespace

// A drag of the frame by one pixel leaves the toolbars it neither moves nor sizes unpainted, and on a
// toolbar it shortens paints no button that kept its place: only the end where the cut moves.
TEST_F(ResizeRepaintTest, AOnePixelResizeRepaintsOnlyWhatItChanged) {
  for (const TResizeCase& C : {TResizeCase{"24 buttons docked at the top", 24, dsTop},
                               TResizeCase{"96 buttons docked at the left", 96, dsLeft}}) {
    SCOPED_TRACE(C.Name);
    MakeForm(C.Buttons, C.Side);
    const bool Vertical = C.Side == dsLeft;
    struct TBefore {
      TRect Bounds;
      std::vector<TRect> Items;
    };
    std::map<TzvBar*, TBefore> Before;
    for (TzvBar* Bar : Docked) {
      TzvBarControl* B = Bar->BarControl();
      TBefore& R = Before[Bar];
      R.Bounds = B->BoundsRect();
      for (int I = 0; I < B->ItemLinks()->ShownCount(); ++I)
        R.Items.push_back(B->GetItemRect(B->ItemLinks()->ShownItems(I)->Control()));
    }
    HHOOK Messages = SetWindowsHookEx(WH_GETMESSAGE, &RecordPaint, nullptr, GetCurrentThreadId());
    HHOOK Sent = SetWindowsHookEx(WH_CALLWNDPROC, &RecordFramePaint, nullptr, GetCurrentThreadId());
    DragEdge(!Vertical, -1);
    UnhookWindowsHookEx(Messages);
    UnhookWindowsHookEx(Sent);

    int Sized = 0;
    for (TzvBar* Bar : Docked) {
      TzvBarControl* B = Bar->BarControl();
      const TBefore& R = Before[Bar];
      HRGN Painted = PaintedRegions.count(B->Handle()) ? PaintedRegions[B->Handle()] : nullptr;
      if (B->BoundsRect() == R.Bounds) {
        EXPECT_FALSE(Painted) << Bar->Caption() << " kept its place and size, yet was painted";
        EXPECT_EQ(FramePaints[B->Handle()], 0) << Bar->Caption() << " kept its place and size, yet drew its frame";
        continue;
      }
      ++Sized;
      ASSERT_TRUE(Painted) << Bar->Caption() << " changed its size, yet was not painted";
      int Kept = 0, Repainted = 0;
      for (int I = 0; I < B->ItemLinks()->ShownCount() && size_t(I) < R.Items.size(); ++I) {
        const TRect Now = B->GetItemRect(B->ItemLinks()->ShownItems(I)->Control());
        if (IsRectEmpty(&Now) || Now != R.Items[size_t(I)]) continue;
        ++Kept;
        if (RectInRegion(Painted, &Now)) ++Repainted;
      }
      EXPECT_GT(Kept, 10) << Bar->Caption();
      EXPECT_EQ(Repainted, 0) << Bar->Caption() << ": buttons repainted of " << Kept << " that kept their place";
    }
    EXPECT_EQ(Sized, 2) << "the cut-off bar of each row follows the frame";
    for (auto& [Wnd, Rgn] : PaintedRegions) DeleteObject(Rgn);
    PaintedRegions.clear();
    FramePaints.clear();
    Form->Free();
    Docked.clear();
    THeadless::ProcessMessages();
  }
}
