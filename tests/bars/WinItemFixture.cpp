#include "WinItemFixture.h"

void WinItemTest::SetUp() {
  MenuTest::SetUp();
  THeadless::SetKeyRepeat(false);
}

TzvBarEdit* WinItemTest::AddEdit(TzvBarItemLinks* ALinks, const std::string& Caption, const std::string& Text) {
  auto* Edit = New<TzvBarEdit>(Form);
  Edit->SetCategory(0);
  Edit->SetCaption(Caption);
  Edit->SetText(Text);
  Edit->OnChange = [this](TObject*) { Log.push_back("change"); };
  Edit->OnCurChange = [this](TObject*) { Log.push_back("curchange"); };
  AddLink(ALinks, Edit);
  return Edit;
}

TzvBarCombo* WinItemTest::AddCombo(TzvBarItemLinks* ALinks, const std::string& Caption,
                                   const std::vector<std::string>& Items) {
  auto* Combo = New<TzvBarCombo>(Form);
  Combo->SetCategory(0);
  Combo->SetCaption(Caption);
  for (const std::string& S : Items) Combo->Items()->Add(S);
  Combo->OnChange = [this](TObject*) { Log.push_back("change"); };
  Combo->OnCurChange = [this](TObject*) { Log.push_back("curchange"); };
  AddLink(ALinks, Combo);
  return Combo;
}

TzvBarWinControl* WinItemTest::ControlOf(TzvBarItemLink* ALink) {
  return dynamic_cast<TzvBarWinControl*>(ALink->Control());
}

std::string WinItemTest::EditText(TzvBarItemLink* ALink) {
  std::string S;
  if (TzvBarWinControl* C = ControlOf(ALink)) C->GetText(S);
  return S;
}

TPoint WinItemTest::EditPoint(TzvBarItemLink* ALink) {
  TzvBarWinControl* C = ControlOf(ALink);
  TRect R = C->PaintedEditRect();
  return ALink->Links()->BarControl()->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

TPoint WinItemTest::ButtonPoint(TzvBarItemLink* ALink) {
  auto* C = dynamic_cast<TCustomzvBarComboControl*>(ALink->Control());
  TRect R = C->ButtonRect();
  return ALink->Links()->BarControl()->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

void WinItemTest::ClickAt(TPoint P) {
  THeadless::Click(P.X, P.Y);
  THeadless::ProcessMessages();
}

void WinItemTest::Press(UINT Key, UINT Modifiers) {
  THeadless::KeyPress(Key, Modifiers);
  THeadless::ProcessMessages();
}

void WinItemTest::Type(const std::string& Text) {
  THeadless::TypeText(Text);
  THeadless::ProcessMessages();
}
