#pragma once
// A shown form with a manager and a popup menu's links, menu windows opened on them directly, and the
// input a user gives them: the pointer through the headless backend, keys as the keyboard hook hands
// them to the head of the active chain.

#include <string>
#include <vector>

#include "BarFixture.h"
#include "platform/gdi/Surface.h"

class MenuTest : public BarTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A button (or any item) linked at the end of ALinks.
  TzvBarButton* AddButton(TzvBarItemLinks* ALinks, const std::string& Caption, bool BeginGroup = false);
  TzvBarSubItem* AddSubItem(TzvBarItemLinks* ALinks, const std::string& Caption, bool BeginGroup = false);
  TzvBarItemLink* AddLink(TzvBarItemLinks* ALinks, TzvBarItem* AItem, bool BeginGroup = false);
  // Opens the links' menu window at a screen point (beside or below an owner when given) and shows it.
  TzvBarSubMenuControl* Open(TzvBarItemLinks* ALinks, int X, int Y, int OwnerWidth = 0, int OwnerHeight = 0);
  TzvBarSubMenuControl* MenuOf(TzvBarItemLinks* ALinks) const;
  // The screen point in the middle of a link's row.
  TPoint RowPoint(TzvBarItemLink* ALink) const;
  void MoveTo(TzvBarItemLink* ALink);
  void ClickRow(TzvBarItemLink* ALink);
  // A key the keyboard hook hands to the head of the chain.
  void Key(WORD AKey);
  void Run(DWORD Milliseconds) { THeadless::RunFor(Milliseconds); }
  COLORREF ScreenPixel(int X, int Y) const;

  TForm* Form = nullptr;
  TzvBarManager* Manager = nullptr;
  TzvBarPopupMenu* Popup = nullptr;
  std::vector<std::string> Clicks;
};
