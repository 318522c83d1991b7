#pragma once
// The status bar: a row of panels along the bottom of a form (or one simple text), with a size grip.

#include <functional>
#include <string>

#include "platform/base/Alignment.h"
#include "platform/base/Collection.h"
#include "platform/vcl/Controls.h"

class TStatusBar;

enum TStatusPanelStyle { psText, psOwnerDraw };
ZV_ENUM_NAMES(TStatusPanelStyle, "psText", "psOwnerDraw")
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
ZV_ENUM_NAMES(TStatusPanelBevel, "pbNone", "pbLowered", "pbRaised")

class TStatusPanel : public TCollectionItem {
  ZV_CLASS(TStatusPanel, TCollectionItem)
  explicit TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}
  static void Publish(TPropertyList& L);
  void Assign(TPersistent* Source) override;

  const std::string& Text() const noexcept { return FText; }
  void SetText(const std::string& Value);
  // Pixels; the last panel takes the rest of the bar.
  int Width() const noexcept { return FWidth; }
  void SetWidth(int Value);
  TStatusPanelStyle Style() const noexcept { return FStyle; }
  void SetStyle(TStatusPanelStyle Value);
  TAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TStatusPanelBevel Bevel() const noexcept { return FBevel; }
  void SetBevel(TStatusPanelBevel Value);

 protected:
  std::string GetDisplayName() override { return FText.empty() ? TCollectionItem::GetDisplayName() : FText; }

 private:
  std::string FText;
  int FWidth = 50;
  TStatusPanelStyle FStyle = psText;
  TAlignment FAlignment = taLeftJustify;
  TStatusPanelBevel FBevel = pbLowered;
};

class TStatusPanels : public TCollection {
  ZV_CLASS(TStatusPanels, TCollection)
  explicit TStatusPanels(TStatusBar* StatusBar);
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  TStatusPanel* Items(int Index) const { return static_cast<TStatusPanel*>(TCollection::Items(Index)); }
  TStatusPanel* operator[](int Index) const { return Items(Index); }
  TPersistent* GetOwner() override;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TStatusBar* FStatusBar;
};

using TDrawPanelEvent = std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

class TStatusBar : public TCustomControl {
  ZV_CLASS(TStatusBar, TCustomControl)
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;
  static void Publish(TPropertyList& L);

  TStatusPanels* Panels() const noexcept { return FPanels; }
  void SetPanels(TStatusPanels* Value);
  // One text across the whole bar instead of the panels.
  bool SimplePanel() const noexcept { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const std::string& SimpleText() const noexcept { return FSimpleText; }
  void SetSimpleText(const std::string& Value);
  // The grip in the bottom-right corner, shown while the form can be sized.
  bool SizeGrip() const noexcept { return FSizeGrip; }
  void SetSizeGrip(bool Value);
  // Where panel Index is drawn, in client coordinates.
  TRect PanelRect(int Index);

  TDrawPanelEvent OnDrawPanel;

 protected:
  void Paint() override;
  virtual void DrawPanel(TStatusPanel* Panel, const TRect& Rect);
  void Dispatch(TMessage& Message) override;

 private:
  bool GripShown();
  TRect GripRect();
  void DrawText(const std::string& Text, TRect R, TAlignment Alignment);

  TStatusPanels* FPanels = nullptr;
  bool FSimplePanel = false;
  std::string FSimpleText;
  bool FSizeGrip = true;
};
