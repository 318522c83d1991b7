#pragma once
// The page control: one row of tabs over a raised page on which the active tab sheet lies.

#include <functional>
#include <vector>

#include "platform/vcl/Controls.h"

class TPageControl;

class TTabSheet : public TWinControl {
  ZV_CLASS(TTabSheet, TWinControl)
  explicit TTabSheet(TComponent* AOwner);
  void BeforeDestruction() override;
  static void Publish(TPropertyList& L);

  // Setting it puts the sheet on the page control as its last page.
  TPageControl* PageControl() const noexcept { return FPageControl; }
  void SetPageControl(TPageControl* Value);
  // The place among the page control's pages; -1 without one.
  int PageIndex() const;
  void SetPageIndex(int Value);
  // A hidden tab is skipped; hiding the active one activates the next visible.
  bool TabVisible() const noexcept { return FTabVisible; }
  void SetTabVisible(bool Value);
  void SetParent(TWinControl* AParent) override;
  void SetParentComponent(TComponent* Value) override;

 protected:
  void Dispatch(TMessage& Message) override;

 private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TPageControl : public TCustomControl {
  ZV_CLASS(TPageControl, TCustomControl)
  explicit TPageControl(TComponent* AOwner);
  void BeforeDestruction() override;
  static void Publish(TPropertyList& L);

  int PageCount() const noexcept { return int(FPages.size()); }
  TTabSheet* Pages(int Index) const;
  // Setting the active page by code fires neither OnChanging nor OnChange.
  TTabSheet* ActivePage() const noexcept { return FActivePage; }
  void SetActivePage(TTabSheet* Value);
  int ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }
  void SetActivePageIndex(int Value);
  // The next (or previous) page whose tab shows, wrapping; nullptr when none does.
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward) const;
  // A page change as the user makes it: OnChanging may veto; OnChange follows. False when vetoed.
  bool SelectPage(TTabSheet* Page);
  void SelectNextPage(bool GoForward);
  // The tab's rectangle in client coordinates (the active one 2 pixels larger); empty for a hidden tab.
  TRect TabRect(int Index);
  // The page whose tab is at a client point, or nullptr.
  TTabSheet* PageAtPos(TPoint Pos);
  // Pages in page order, then any other children.
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

 protected:
  friend class TTabSheet;
  void AdjustClientRect(TRect& Rect) override;
  // Its pages are child windows: its own painting (the focus change repaints it) must leave them alone.
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void Loaded() override;
  virtual bool CanChange();
  virtual void Change();

 private:
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void MovePage(TTabSheet* Page, int Index);
  void TabVisibleChanged(TTabSheet* Page);
  void ShowActivePage(TTabSheet* Old);
  void PlacePages();
  int TabHeight();

  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
};
