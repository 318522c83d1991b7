#pragma once
// A form with a bar manager, an edit and a panel listed in its popup-menu links, and a popup menu of the
// kinds of items built so far, for driving menus the way a user does.

#include <functional>
#include <string>
#include <vector>

#include "BarFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

// An edit that counts the messages its window procedure sees.
class TCountingEdit : public TEdit {
  ZV_CLASS(TCountingEdit, TEdit)
  explicit TCountingEdit(TComponent* AOwner) : TEdit(AOwner) {}
  // How often Msg arrived (with WParam Key, when given).
  int Count(UINT Msg, WPARAM Key = WPARAM(-1)) const;
  std::vector<std::pair<UINT, WPARAM>> Seen;

 protected:
  void WndProc(TMessage& Message) override;
};

class PopupMenuTest : public BarTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs F once, Ms milliseconds of virtual time from now, inside whatever loop is running then.
  static void After(DWORD Ms, std::function<void()> F);
  TzvBarSubMenuControl* MenuOf(TzvBarPopupMenu* P) const;
  // Screen point at the middle of a link's row in its open menu.
  TPoint RowPoint(TzvBarItemLink* Link) const;
  TzvBarButton* AddButton(TzvBarItemLinks* Links, const std::string& Caption, bool BeginGroup = false);
  TzvBarSubItem* AddSubItem(TzvBarItemLinks* Links, const std::string& Caption);
  std::vector<std::string> Log;

  TForm* Form = nullptr;
  TzvBarManager* Manager = nullptr;
  TCountingEdit* Edit = nullptr;
  TPanel* Panel = nullptr;
  TzvBarPopupMenu* Popup = nullptr;
  TzvBarButton *Cut = nullptr, *Bold = nullptr, *Disabled = nullptr, *Paste = nullptr;
  TzvBarPopupMenu* PasteMenu = nullptr;
  TzvBarSubItem *More = nullptr, *Deeper = nullptr, *Deepest = nullptr;
  TzvBarButton* Leaf = nullptr;
  TzvBarListItem* List = nullptr;
  TzvBarContainerItem* Container = nullptr;
};
