#pragma once
// The bar unit's registries and lookups (item classes, bar controls, managers), the bar windows' liveness
// checks, and the drawing and system routines every bar, menu and item shares.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bars/zvBarTypes.h"

// ---- unit state of the bar windows ----

// A bar control as a liveness check sees it: the address with its generation, so a control made where a
// freed one lay is never taken for it.
struct TBarControlRef {
  TCustomzvBarControl* Control = nullptr;
  std::uint64_t Generation = 0;
};
TBarControlRef BarControlRef(TCustomzvBarControl* AControl);
bool IsBarControlAlive(const TBarControlRef& ARef);
// Whether AControl is still one of the live bar control's item controls (a handler may have freed it).
bool IsItemControlShown(const TBarControlRef& ABar, const TzvBarItemControl* AControl);
// Menus made while set show all their links.
extern bool MenusShownInFull;
// Cancels the sub items' shared open/close timer (unit shut-down).
void CancelSubItemTimer();

// ---- the item-class registry and lookups ----

// Makes the item control of a link; one per control class.
using TzvBarItemControlFactory = TzvBarItemControl* (*)(TzvBarItemLink* ALink);
struct TzvBarItemControlClass {
  TClass Class = nullptr;
  TzvBarItemControlFactory Create = nullptr;
};
template <class T>
TzvBarItemControlClass BarItemControlClass() {
  return {T::StaticClass(), [](TzvBarItemLink* ALink) -> TzvBarItemControl* { return New<T>(ALink); }};
}

struct TzvBarItemRegistration {
  TClass ItemClass;
  TzvBarItemControlClass ControlClass;
  bool ShowInAddDialog;
};

using TzvBarItemClassRegistry = std::vector<std::unique_ptr<TzvBarItemRegistration>>;
extern TzvBarItemClassRegistry* ItemClassRegistry;

void RegisterBarItemClass(TClass AItemClass, TzvBarItemControlClass AControlClass, bool AShowInAddDialog);
void UnregisterBarItemClass(TClass AItemClass);
int GetAddableItemClassCount();
TClass GetAddableItemClass(int AIndex);
// The control class registered for exactly AItemClass (no inheritance); empty when there is none.
TzvBarItemControlClass GetItemControlClass(TClass AItemClass);

extern std::vector<TCustomzvBarControl*>* BarControlList;
void AddBarControl(TCustomzvBarControl* AControl);
void RemoveBarControl(TCustomzvBarControl* AControl);
bool IsBarControlAlive(TCustomzvBarControl* AControl);
TCustomzvBarControl* ActiveBarControl();
void SetActiveBarControl(TCustomzvBarControl* AControl);

// Items made for the popups of the customizing machinery; they have no form owner.
extern std::vector<TzvBarItem*>* TemporaryItems;

TzvBarManager* GetBarManagerByForm(TCustomForm* AForm);
// The mouse hook's way onto the bars of forms that customizing mode disabled: the bar window under the
// pointer that the message goes to instead (told WM_SETCURSOR already, its hit-test code in BarHitTest),
// nullptr when the message stays where it is; then the message sent on to it.
HWND CustomizingMouseTarget(UINT Msg, HWND Wnd, TPoint Pt, UINT HitTest, UINT& BarHitTest);
void SendCustomizingMouse(UINT Msg, HWND BarWnd, TPoint Pt);
void NotifyBarManagerChanged(TzvBarManager* AManager);
TCustomzvBarControl* GetRootBarControl(TCustomzvBarControl* AControl);
TCustomzvBarControl* GetRootToolbarControl(TCustomzvBarControl* AControl);
TCustomzvBarControl* GetItemControlRoot(TzvBarItemControl* AItemControl);
TCustomzvBarControl* GetItemControlRootToolbar(TzvBarItemControl* AItemControl);

// ---- shared drawing and system routines ----

extern HBRUSH CheckerBrush;
// Always false: no system we run on reports itself as that old one.
inline constexpr bool IsWindows95 = false;

void StripAccelChars(const std::string& S, std::string& Result);
int GetAccelCharPos(const std::string& S);
void FitTextToRect(HDC DC, const std::string& Text, const TRect& Rect, std::string& Result);
void DrawBarText(HDC DC, const std::string& Text, TRect Rect, UINT Format, bool Enabled, bool Selected,
                 bool Vertical);
void DrawScrollArrow(HDC DC, TRect Rect, int Direction, bool Enabled);
void DrawMenuArrow(HDC DC, const TRect& Rect, int Size, bool Selected, bool Enabled);
void MakeGrayGlyph(HDC DC, HBITMAP Bitmap, int Width, COLORREF TransparentColor, int Height);
void DrawGlyph(HDC DC, HBRUSH Brush, const TRect& Rect, TRect GlyphRect, TBitmap* Glyph, TCustomImageList* Images,
               int ImageIndex, bool Enabled, bool Gray, TColor BkColor);
void UpdateCheckerBrush();
void GetWorkArea(TPoint P, TRect& R);
void CheckUserWidth(int& W);
bool IsVerticalBar(TCustomzvBarControl* AControl);
bool IsRotatedBar(TCustomzvBarControl* AControl);
void PumpMouseMessages();
void ProcessPaintMessages();
void PlayMenuSound(int Kind);
HFONT CopyFontHandle(HFONT Handle);
void MakeEditFont(TFont* Font, HFONT& Handle, bool Scaled);
bool IsMouseLeaveTracked(HWND Wnd);
void StartMouseLeaveTracking(HWND Wnd);
void EndMouseLeaveTracking(HWND Wnd);
// Unit shut-down: stops a running poll.
void ResetMouseLeaveTracking();
