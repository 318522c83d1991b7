/*
 * Test fixture that builds a shown form holding a bar manager and a client panel, then makes
 * toolbars of named caption buttons and drives them with scripted mouse input. ScreenRect and
 * GripPoint turn a bar into screen points, and Drag feeds presses, moves and releases to them.
 * After defers a callback through a thread timer whose id keys a shared static map. SetUp empties
 * that map so that no callback left over from an earlier test can run.
 */
#include "ToolbarFixture.h"

#include <map>

#include "platform/vcl/Graphics.h"

namespace {

// A function-local static, so the map exists on first use. It maps a timer id to the callback that
// the timer runs once.
std::map<UINT_PTR, std::function<void()>>& ToolbarPending() {
  static std::map<UINT_PTR, std::function<void()>> Map;
  return Map;
}

// The timer is killed first so that it fires once. The callback is moved out and erased before it
// runs, so F may call After again without invalidating the iterator. An id no longer in the map,
// for example one cleared by SetUp, does nothing.
void ToolbarAfterTimerProc(HWND, UINT, UINT_PTR Id, DWORD) {
  KillTimer(nullptr, Id);
  auto It = ToolbarPending().find(Id);
  if (It == ToolbarPending().end()) return;
  auto F = std::move(It->second);
  ToolbarPending().erase(It);
  F();
}

}  // namespace

void ToolbarTest::After(DWORD Ms, std::function<void()> F) {
  // A timer with no window gets a fresh id from SetTimer. It fires only through the message loop,
  // so storing F after the call is in time.
  UINT_PTR Id = SetTimer(nullptr, 0, Ms, &ToolbarAfterTimerProc);
  ToolbarPending()[Id] = std::move(F);
}

void ToolbarTest::SetUp() {
  BarTest::SetUp();
  // Clearing here stops callbacks that a previous test scheduled but never reached from running in
  // this one.
  ToolbarPending().clear();
  Form = NewForm();
  Form->SetBounds(100, 100, 600, 400);
  Manager = NewManager(Form);
  Client = New<TPanel>(Form);
  Client->SetParent(Form);
  Client->SetAlign(alClient);
  Form->Show();
  THeadless::ProcessMessages();
}

TzvBar* ToolbarTest::NewBar(const std::string& Caption, TzvBarDockingStyle Style, int Count, int GroupEvery) {
  TzvBar* Bar = Manager->Bars()->Add();
  Bar->SetCaption(Caption);
  for (int I = 0; I < Count; ++I) {
    TzvBarButton* B = NewButton(Manager, "B" + std::to_string(I));
    B->SetName(Caption + "Button" + std::to_string(I));  // named, so the links stream
    TzvBarItemLink* L = Bar->ItemLinks()->Add();
    L->SetItem(B);
    // For example, with Count 7 and GroupEvery 3, the links at I = 3 and I = 6 begin groups. The
    // first link never begins one, and a GroupEvery of 0 makes no groups.
    if (GroupEvery > 0 && I > 0 && I % GroupEvery == 0) L->SetBeginGroup(true);
  }
  Bar->SetDockingStyle(Style);
  Bar->SetVisible(true);
  THeadless::ProcessMessages();
  return Bar;
}

TRect ToolbarTest::ScreenRect(TWinControl* C) {
  TRect R{};
  GetWindowRect(C->Handle(), &R);
  return R;
}

TPoint ToolbarTest::GripPoint(TzvBar* Bar) const {
  TRect R = ScreenRect(Bar->BarControl());
  // A floating bar is gripped 30 px in from its left edge and 4 px below the sizing frame. A bar
  // in a left or right dock is gripped at its horizontal middle, 4 px from the top. Any other dock
  // uses a point 4 px from the left at the vertical middle.
  if (Bar->DockingStyle() == dsNone) return {R.Left + 30, R.Top + GetSystemMetrics(SM_CYSIZEFRAME) + 4};
  if (Bar->DockingStyle() == dsLeft || Bar->DockingStyle() == dsRight) return {(R.Left + R.Right) / 2, R.Top + 4};
  return {R.Left + 4, (R.Top + R.Bottom) / 2};
}

void ToolbarTest::Drag(TPoint From, std::vector<TPoint> Moves, DWORD DelayEach) {
  THeadless::MouseMove(From.X, From.Y);
  THeadless::MouseDown();
  for (TPoint P : Moves) {
    THeadless::Delay(DelayEach);
    THeadless::MouseMove(P.X, P.Y);
  }
  // Each move, and the release, waits DelayEach first. RunFor then lets the drop settle before the
  // caller checks the result.
  THeadless::Delay(DelayEach);
  THeadless::MouseUp();
  THeadless::RunFor(100);
}

void ToolbarTest::SetSquareGlyph(TzvBarButton* Button, TColor Color) {
  TBitmap* Glyph = NewSquareGlyph(Color);
  Button->SetGlyph(Glyph);
  Glyph->Free();
}
