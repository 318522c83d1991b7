#pragma once
// Edit and combo items in an open menu window, typed into and clicked the way a user does.

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "platform/win/Headless.h"

class WinItemTest : public MenuTest {
 protected:
  void SetUp() override;

  TzvBarEdit* AddEdit(TzvBarItemLinks* ALinks, const std::string& Caption, const std::string& Text);
  TzvBarCombo* AddCombo(TzvBarItemLinks* ALinks, const std::string& Caption, const std::vector<std::string>& Items);
  // The window control of a link's item, as its open bar made it.
  static TzvBarWinControl* ControlOf(TzvBarItemLink* ALink);
  // The child edit window's text.
  static std::string EditText(TzvBarItemLink* ALink);
  // The screen point in the middle of a link's edit area.
  static TPoint EditPoint(TzvBarItemLink* ALink);
  // The screen point in the middle of a combo's drop-down button.
  static TPoint ButtonPoint(TzvBarItemLink* ALink);
  void ClickAt(TPoint P);
  void Press(UINT Key, UINT Modifiers = 0);
  void Type(const std::string& Text);

  std::vector<std::string> Log;
};
