#pragma once
// Popup menus of the window server's kind: menu handles with items, and TrackPopupMenu, which shows a
// menu as our own popup window and runs a modal menu loop (keys, mouse, submenus, Esc) until an item is
// chosen or the menu is cancelled. The edit control's context menu and TPopupMenu both use it.

#include "platform/gdi/Types.h"
#include "platform/win/Types.h"

// Item flags.
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_DEFAULT = 0x1000;
// Marks a submenu's own entry in WM_MENUSELECT.
inline constexpr UINT MF_MOUSESELECT = 0x8000;

// TrackPopupMenu flags.
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// The class of the menu windows.
inline constexpr const char* PopupMenuClassName = "ZvPopupMenu";

HMENU CreatePopupMenu();
// Destroys the menu and its submenus.
BOOL DestroyMenu(HMENU Menu);
BOOL IsMenu(HMENU Menu);
// Text: the caption, '&' before the mnemonic, a tab before the shortcut text. With MF_POPUP, Id is the
// submenu's HMENU, which the menu then owns.
BOOL AppendMenu(HMENU Menu, UINT Flags, UINT_PTR Id, LPCSTR Text);
// Previous flags (MF_GRAYED | MF_DISABLED part), or -1 (as UINT) when there is no such item.
// Removes the item; a submenu item's submenu is destroyed with it.
BOOL DeleteMenu(HMENU Menu, UINT Item, UINT Flags);
UINT EnableMenuItem(HMENU Menu, UINT Item, UINT Enable);
// Previous MF_CHECKED state, or -1 (as DWORD) when there is no such item.
DWORD CheckMenuItem(HMENU Menu, UINT Item, UINT Check);
// One default item per menu (drawn bold; Enter on a closed submenu has no meaning here). Item -1 clears.
BOOL SetMenuDefaultItem(HMENU Menu, UINT Item, UINT ByPosition);
int GetMenuItemCount(HMENU Menu);
// The command id at Position; -1 (as UINT) for submenus and missing items.
UINT GetMenuItemID(HMENU Menu, int Position);
HMENU GetSubMenu(HMENU Menu, int Position);
// MF_ flags of the item (for a submenu the item count in the high byte), or -1 (as UINT).
UINT GetMenuState(HMENU Menu, UINT Item, UINT Flags);
int GetMenuString(HMENU Menu, UINT Item, LPSTR Buffer, int MaxCount, UINT Flags);

// Shows Menu at the screen point and runs the menu loop. With TPM_RETURNCMD returns the chosen command
// (0 when cancelled); otherwise posts WM_COMMAND to Owner and returns TRUE when an item was chosen.
// Owner receives WM_ENTERMENULOOP, WM_INITMENUPOPUP for each menu shown, WM_MENUSELECT and
// WM_EXITMENULOOP unless TPM_NONOTIFY.
BOOL TrackPopupMenu(HMENU Menu, UINT Flags, int X, int Y, int Reserved, HWND Owner, const TRect* Rect);
// Closes the menu the loop is showing.
BOOL EndMenu();
// Screen rectangle of an item of a menu that is shown now; Wnd may be nullptr, or Menu when Wnd is the
// menu's window.
BOOL GetMenuItemRect(HWND Wnd, HMENU Menu, UINT Item, TRect* Rect);
// The menu window of the running loop (the innermost open submenu), nullptr when no loop runs.
HWND GetOpenMenuWindow();

// The system menu of a window with WS_SYSMENU: its own copy, made on the first call (Restore, Move, Size,
// Minimize, Maximize, Close) and destroyed with the window; entries are enabled by the window's state and
// styles each time it opens. Revert drops the copy (the standard menu is used again) and returns nullptr.
HMENU GetSystemMenu(HWND Wnd, BOOL Revert);
// Lets the window server open system menus (Alt+Space, a press on the caption's icon place).
void RegisterSystemMenuHandler();
