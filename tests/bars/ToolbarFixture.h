#pragma once
// A shown form with a bar manager, a client panel that the docks squeeze, and toolbars of caption
// buttons, for moving, docking and sizing bars the way a user does.

#include <functional>
#include <string>
#include <vector>

#include "BarFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Headless.h"

class ToolbarTest : public BarTest {
 protected:
  void SetUp() override;

  // A visible bar with Count caption buttons ("B0", "B1", ...), every GroupEvery-th beginning a group.
  TzvBar* NewBar(const std::string& Caption, TzvBarDockingStyle Style, int Count, int GroupEvery = 0);
  TzvDockControl* Dock(TzvBarDockingStyle Style) const { return Manager->Bars()->DockControls(Style); }
  // Screen rectangle of a window, and the middle of a bar's grip.
  static TRect ScreenRect(TWinControl* C);
  TPoint GripPoint(TzvBar* Bar) const;
  // Scripted press, moves and release, run through the message loop.
  static void Drag(TPoint From, std::vector<TPoint> Moves, DWORD DelayEach = 1);
  // Runs F once, Ms milliseconds of virtual time from now, inside whatever loop runs then.
  static void After(DWORD Ms, std::function<void()> F);
  // Gives Button a 16-pixel glyph holding a 10-pixel square of Color on the transparent colour.
  static void SetSquareGlyph(TzvBarButton* Button, TColor Color);

  TForm* Form = nullptr;
  TzvBarManager* Manager = nullptr;
  TPanel* Client = nullptr;
  std::vector<std::string> Log;
};
