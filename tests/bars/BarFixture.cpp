/*
 * Gives each bar test a reset headless platform and a renewed application. It registers and
 * initializes the VCL and bar units once per process. The helpers build forms, managers, buttons
 * and glyphs through New.
 */
#include "BarFixture.h"
#include "support/FreshApplication.h"

void BarTest::SetUp() {
  THeadless::Reset();
  // The static initializer runs only on the first SetUp, so the units are registered and
  // initialized once even though the headless state is reset before every test.
  static bool Initialized = [] {
    RegisterVclUnits();
    RegisterBarUnits();
    InitializeUnits();
    return true;
  }();
  (void)Initialized;
  RenewApplication();
}

void BarTest::TearDown() {
  // Clears any dialog responder a test installed before the application is renewed for the next
  // test.
  SetMessageDialogResponder({});
  RenewApplication();
}

TForm* BarTest::NewForm() { return New<TForm>(Application, 0); }

TzvBarManager* BarTest::NewManager(TForm* Form) { return New<TzvBarManager>(Form); }

TzvBarButton* BarTest::NewButton(TzvBarManager* Manager, const std::string& Caption) {
  auto* Button = New<TzvBarButton>(Manager->OwnerForm());
  Button->SetCategory(0);
  if (!Caption.empty()) Button->SetCaption(Caption);
  return Button;
}

TBitmap* BarTest::NewSquareGlyph(TColor Color, TRect Square) {
  auto* Glyph = New<TBitmap>();
  Glyph->SetSize(16, 16);
  Glyph->Canvas()->Brush()->SetColor(clFuchsia);
  // The whole 16x16 bitmap is filled with clFuchsia first, so everything outside Square reads as
  // transparent; the default {3, 3, 13, 13} leaves a 3-pixel margin.
  Glyph->Canvas()->FillRect(TRect{0, 0, 16, 16});
  Glyph->Canvas()->Brush()->SetColor(Color);
  Glyph->Canvas()->FillRect(Square);
  return Glyph;
}
