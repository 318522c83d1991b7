/*
 * Declares, ahead of their definitions, the bar unit's classes so that the callback types below
 * can take them by pointer without pulling in their headers. Gives each user-facing text a plain
 * integer id, with RegisterBarStrings declared beside them. Each enumeration is followed by a
 * ZV_ENUM_NAMES list of its value names, and the docking styles and user defines also get an
 * enumeration set. Callbacks are std::function types that take the sender first, and several of
 * them return a verdict through a bool reference. Drag and sizing cursors are fixed TCursor ids.
 */
#pragma once
// The bar unit's shared vocabulary: forward declarations, texts, enumerations, event types and cursors.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Collection.h"
#include "platform/base/Component.h"
#include "platform/base/Strings.h"
#include "platform/base/TypInfo.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/vcl/StdCtrls.h"

// Pointers and references to these classes are all this header needs, so any unit can include it
// without a cycle through the bar classes' own headers.
class TzvBarManager;
class TzvBarItem;
class TzvBarItemLink;
class TzvBarItemLinks;
class TzvBarItemControl;
class TCustomzvBarControl;
class TzvBarControl;
class TzvBar;
class TzvBars;
class TzvBarPopupMenu;
class TzvBarManagerCategories;
class TzvBarButton;
class TCustomzvBarSubItem;
class TCustomzvBarContainerItem;

// ---- texts ----

inline constexpr int SzvBarManagerSingle = 39003;       // "A Form should contain only a single TzvBarManager"
// The trailing comment on each id shows the text it stands for; the value itself is only a key.
inline constexpr int SzvBarManagerBadOwner = 39004;     // "TzvBarManager should have as its Owner - TForm ..."
inline constexpr int SzvBarNoManagers = 39005;          // "There are no TzvBarManagers available"
inline constexpr int SzvBarRecursiveSubItems = 39009;   // "You cannot create recursive subitems"
inline constexpr int SzvBarDefaultCategory = 39101;     // "Default"
inline constexpr int SzvBarMoreButtons = 39302;         // "More Buttons"
inline constexpr int SzvBarExpandHint = 39304;          // "Expand (Ctrl-Down)"
void RegisterBarStrings();

// ---- enumerations ----

enum TzvBarItemVisible { ivNever, ivInCustomizing, ivAlways };
// The names follow the enumerators one for one in declaration order, so a value added or moved
// needs its name at the same place in this list.
ZV_ENUM_NAMES(TzvBarItemVisible, "ivNever", "ivInCustomizing", "ivAlways")
enum TzvBarManagerStyle { bmsStandard, bmsEnhanced };
ZV_ENUM_NAMES(TzvBarManagerStyle, "bmsStandard", "bmsEnhanced")
enum TzvBarDockingStyle { dsNone, dsLeft, dsTop, dsRight, dsBottom };
// The set type below can hold dsNone like any other member.
ZV_ENUM_NAMES(TzvBarDockingStyle, "dsNone", "dsLeft", "dsTop", "dsRight", "dsBottom")
using TzvBarDockingStyles = zv::TEnumSet<TzvBarDockingStyle>;
enum TzvBarMenuAnimations { maNone, maRandom, maUnfold, maSlide };
ZV_ENUM_NAMES(TzvBarMenuAnimations, "maNone", "maRandom", "maUnfold", "maSlide")
enum TzvBarButtonStyle { bsDefault, bsChecked, bsDropDown };
ZV_ENUM_NAMES(TzvBarButtonStyle, "bsDefault", "bsChecked", "bsDropDown")
enum TzvBarPaintStyle { psStandard, psCaption, psCaptionInMenu, psCaptionGlyph };
ZV_ENUM_NAMES(TzvBarPaintStyle, "psStandard", "psCaption", "psCaptionInMenu", "psCaptionGlyph")
enum TzvBarUserDefine { udCaption, udGlyph, udPaintStyle, udWidth };
// TzvBarUserDefines below is a set of these.
ZV_ENUM_NAMES(TzvBarUserDefine, "udCaption", "udGlyph", "udPaintStyle", "udWidth")
using TzvBarUserDefines = zv::TEnumSet<TzvBarUserDefine>;

// ---- events ----

using TzvBarEvent = std::function<void(TObject* Sender, TzvBar* ABar)>;
using TzvBarVisibleChangeEvent = std::function<void(TObject* Sender, TzvBar* ABar)>;
using TzvBarItemLinkEvent = std::function<void(TObject* Sender, TzvBarItemLink* AItemLink)>;
using TzvBarCanDockingEvent = std::function<void(TObject* Sender, TzvBarDockingStyle Style, bool& CanDocking)>;
using TzvBarMenuMergeEvent = std::function<void(TObject* Sender, TzvBarManager* ChildBarManager)>;
using TzvBarShowPopupEvent = std::function<void(TObject* Sender, TzvBarItemLinks* PopupItemLinks)>;
using TzvBarClickItemEvent = std::function<void(TObject* Sender, TzvBarItem* ClickedItem)>;
using TzvBarCheckKeyForDropDownWindowEvent =
    std::function<void(TObject* Sender, WORD Key, TShiftState Shift, bool& AcceptKey)>;
using TzvBarGetDropDownWindowEvent = std::function<void(TObject* Sender, HWND& Window)>;
using TzvBarDrawItemEvent = std::function<void(TObject* Sender, int AIndex, TRect ARect, TOwnerDrawState AState)>;
using TzvBarMeasureItemEvent = std::function<void(TObject* Sender, int AIndex, int& AHeight)>;

// ---- cursors ----

inline constexpr TCursor crzvBarDrag = 1041;
// The four bar cursors take consecutive ids, starting from crzvBarDrag.
inline constexpr TCursor crzvBarDragCopy = 1042;
inline constexpr TCursor crzvBarDragNoDrop = 1043;
inline constexpr TCursor crzvBarEditSizing = 1044;
