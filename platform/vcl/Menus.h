#pragma once
// Popup menus: items with captions ("&" marks the accelerator, "-" is a separator), shortcuts, check
// marks, a default item and submenus. TPopupMenu shows them as our own popup window and runs a modal
// menu loop (keys, mouse, submenus, Esc).

#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ShortCuts.h"

class TPopupMenu;

class TMenuItem : public TComponent {
  ZV_CLASS(TMenuItem, TComponent)
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;
  static void Publish(TPropertyList& L);
  void BeforeDestruction() override;

  const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  bool IsLine() const noexcept { return FCaption == "-"; }
  bool Checked() const noexcept { return FChecked; }
  void SetChecked(bool Value) noexcept { FChecked = Value; }
  bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool Value) noexcept { FEnabled = Value; }
  bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool Value) noexcept { FVisible = Value; }
  // Drawn bold: what a double click would do.
  bool Default() const noexcept { return FDefault; }
  void SetDefault(bool Value) noexcept { FDefault = Value; }
  TShortCut ShortCut() const noexcept { return FShortCut; }
  void SetShortCut(TShortCut Value) noexcept { FShortCut = Value; }
  const std::string& Hint() const noexcept { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }

  // The submenu.
  int Count() const noexcept { return int(FItems.size()); }
  TMenuItem* Items(int Index) const;
  TMenuItem* operator[](int Index) const { return Items(Index); }
  void Add(TMenuItem* Item) { Insert(Count(), Item); }
  // An item already in another menu raises EMenuError.
  void Insert(int Index, TMenuItem* Item);
  void Delete(int Index);
  void Remove(TMenuItem* Item);
  // Frees the items of the submenu.
  void Clear();
  int IndexOf(const TMenuItem* Item) const;
  TMenuItem* Parent() const noexcept { return FParent; }
  int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
  void SetMenuIndex(int Value);

  virtual void Click();
  TNotifyEvent OnClick;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;

 private:
  friend class TPopupMenu;
  std::string FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FDefault = false;
  TShortCut FShortCut = 0;
  std::string FHint;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TPopupMenu* FMenu = nullptr;  // set on the root item of a popup menu
};


enum TPopupAlignment { paLeft, paRight, paCenter };
ZV_ENUM_NAMES(TPopupAlignment, "paLeft", "paRight", "paCenter")

class TPopupMenu : public TPopupMenuBase {
  ZV_CLASS(TPopupMenu, TPopupMenuBase)
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  static void Publish(TPropertyList& L);

  TMenuItem* Items() const noexcept { return FItems; }
  TPopupAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TPopupAlignment Value) noexcept { FAlignment = Value; }
  // Shows the menu with its corner at the screen point and returns once an item was clicked (its
  // OnClick has run) or the menu was cancelled.
  void Popup(int X, int Y) override;
  // Clicks the enabled item whose ShortCut is the key of a key message; true when there was one.
  bool IsShortCut(TMessage& Message) override;
  TMenuItem* FindItemByShortCut(TShortCut ShortCut) const;

  TNotifyEvent OnPopup;

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;

 protected:
  virtual void DoPopup(TObject* Sender);

 private:
  TMenuItem* FItems = nullptr;
  TPopupAlignment FAlignment = paLeft;
  HWND FWindow = nullptr;
};

// The caption without its accelerator marks ("&File" -> "File", "&&" -> "&").
std::string StripHotkey(const std::string& Text);
