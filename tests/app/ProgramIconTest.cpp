// The program's icon in the caption of each of its windows, as the composed screen shows it.

#include "app/FindForm.h"
#include "app/MoreForm.h"
#include "tests/app/ProgramFixture.h"

namespace {

class ProgramIconTest : public TProgramTest {};

// The top-left corner of the caption's icon slot (where a click opens the system menu), on the screen.
TPoint IconSlot(HWND Wnd) {
  TRect R;
  GetWindowRect(Wnd, &R);
  for (int X = R.Left; X < R.Left + 40; ++X)
    for (int Y = R.Top; Y < R.Top + 40; ++Y)
      if (SendMessage(Wnd, WM_NCHITTEST, 0, MAKELPARAM(X, Y)) == HTSYSMENU) return {X, Y};
  ADD_FAILURE() << "no icon slot in the caption";
  return {R.Left, R.Top};
}

TEST_F(ProgramIconTest, TheMainWindowAndItsFormsShowTheProgramsIcon) {
  Application->CreateForm(MainForm);
  Application->CreateForm(MoreForm);
  Application->CreateForm(FindForm);
  TIcon* Icon = Application->Icon();
  ASSERT_FALSE(Icon->Empty()) << "the program has no icon among its resources";
  const TSurface* Colour = GetBitmapSurface(Icon->ColorBitmap());
  const TSurface* Mask = GetBitmapSurface(Icon->MaskBitmap());
  ASSERT_TRUE(Colour && Mask);
  const int Small = GetSystemMetrics(SM_CXSMICON);
  const int Step = Icon->Width() / Small;  // the picture is drawn at the caption's size, a pixel for Step
  ASSERT_GE(Step, 1);

  for (TCustomForm* Form : std::initializer_list<TCustomForm*>{MainForm, MoreForm, FindForm}) {
    SCOPED_TRACE(Form->Caption());
    Form->Show();
    Pump();
    const TPoint Slot = IconSlot(Form->Handle());
    const auto Shot = THeadless::Screenshot();
    int Opaque = 0, Shown = 0;
    for (int Y = 0; Y < Small; ++Y)
      for (int X = 0; X < Small; ++X) {
        if ((Mask->Pixel(X * Step, Y * Step) & 0xFFFFFF) == 0xFFFFFF) continue;
        ++Opaque;
        Shown += (Shot->Pixel(Slot.X + X, Slot.Y + Y) & 0xFFFFFF) == (Colour->Pixel(X * Step, Y * Step) & 0xFFFFFF);
      }
    EXPECT_GT(Opaque, 20);
    EXPECT_EQ(Shown, Opaque) << "icon pixels on the screen";
    Form->Hide();
    Pump();
  }
}

}  // namespace
