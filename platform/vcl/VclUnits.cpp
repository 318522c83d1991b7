// Start-up of the class library: the cursor table, cursor names for form text, hidden utility windows,
// class registration, and the Application, Screen and their unit registration.

#include <map>

#include "platform/base/ClassRegistry.h"
#include "platform/base/IdentMaps.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Timers.h"
#include "platform/win/Windows.h"

// ---- cursors ----

namespace {

// Holds the custom cursor handles set through SetCursorHandle, which GetCursorHandle consults
// before the standard cursors. Override is the screen-wide cursor that WMSetCursor reads;
// crDefault there means no override.
struct TCursorTable {
  std::map<TCursor, HCURSOR> Handles;
  TCursor Override = crDefault;
};

// A function-local static is built on its first call, so the table exists whichever static
// initializer reaches it first.
TCursorTable& Cursors() {
  static TCursorTable Table;
  return Table;
}

// Maps an id to a predefined system cursor name; crDefault shares the arrow. crNone and any id not
// listed give nullptr, which GetCursorHandle handles separately.
const char* StandardCursor(TCursor Id) {
  switch (Id) {
    case crDefault:
    case crArrow: return IDC_ARROW;
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE: return IDC_SIZEWE;
    case crUpArrow: return IDC_UPARROW;
    case crHourGlass: return IDC_WAIT;
    case crDrag: return IDC_DRAG;
    case crNoDrop: return IDC_NODROP;
    case crHSplit: return IDC_HSPLIT;
    case crVSplit: return IDC_VSPLIT;
    case crMultiDrag: return IDC_MULTIDRAG;
    case crSQLWait: return IDC_SQLWAIT;
    case crNo: return IDC_NO;
    case crAppStart: return IDC_APPSTARTING;
    case crHelp: return IDC_HELP;
    case crHandPoint: return IDC_HAND;
    case crSizeAll: return IDC_SIZEALL;
    default: return nullptr;
  }
}

// Name table that CursorToIdent and IdentToCursor search in both directions, e.g. the text
// "crHourGlass" and the value crHourGlass.
const TIdentMapEntry CursorNames[] = {
    {crDefault, "crDefault"},   {crNone, "crNone"},           {crArrow, "crArrow"},       {crCross, "crCross"},
    {crIBeam, "crIBeam"},       {crSizeNESW, "crSizeNESW"},   {crSizeNS, "crSizeNS"},     {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},     {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},     {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},     {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},   {crNo, "crNo"},               {crAppStart, "crAppStart"}, {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"},
};

bool CursorNameToInt(std::string_view Ident, int& Int) { return IdentToCursor(Ident, Int); }
bool IntToCursorName(int Int, std::string& Ident) { return CursorToIdent(Int, Ident); }

// Runs during static initialization so the "TCursor" names convert before any form text is read;
// the bool only exists to run the lambda.
[[maybe_unused]] const bool CursorIdentsRegistered = [] {
  RegisterIntegerConsts("TCursor", CursorNameToInt, IntToCursorName);
  return true;
}();

}  // namespace

bool CursorToIdent(int Cursor, std::string& Ident) { return IntToIdent(Cursor, Ident, CursorNames); }
bool IdentToCursor(std::string_view Ident, int& Cursor) { return IdentToInt(Ident, Cursor, CursorNames); }

// Lookup order: a registered custom handle, then crNone as no cursor at all, then the standard
// system cursor. For example, crHandPoint with no custom handle loads IDC_HAND.
HCURSOR GetCursorHandle(TCursor Id) {
  auto& T = Cursors();
  auto It = T.Handles.find(Id);
  if (It != T.Handles.end()) return It->second;
  if (Id == crNone) return nullptr;
  const char* Standard = StandardCursor(Id);
  // Unknown ids show the arrow.
  return LoadCursor(nullptr, Standard ? Standard : IDC_ARROW);
}

// A null handle drops the custom entry, so the id falls back to its standard cursor in
// GetCursorHandle.
void SetCursorHandle(TCursor Id, HCURSOR Cursor) {
  auto& T = Cursors();
  if (Cursor)
    T.Handles[Id] = Cursor;
  else
    T.Handles.erase(Id);
}

TCursor GetScreenCursor() { return Cursors().Override; }
void SetScreenCursor(TCursor Value) { Cursors().Override = Value; }

// ---- hidden utility windows ----

namespace {

constexpr const char* UtilWindowClass = "ZvUtilWindow";
constexpr const char* UtilMethodProp = "ZvUtilMethod";

// Every utility window shares this procedure; its handler lives in a window property. Messages
// that arrive before AllocateHWnd sets that property, such as those sent during CreateWindowEx,
// get default processing. WM_NCDESTROY frees the handler and removes the property before the last
// default call.
LRESULT UtilWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* Method = static_cast<TWndMethod*>(GetProp(Wnd, UtilMethodProp));
  if (!Method) return DefWindowProc(Wnd, Msg, WParam, LParam);
  if (Msg == WM_NCDESTROY) {
    RemoveProp(Wnd, UtilMethodProp);
    delete Method;
    return DefWindowProc(Wnd, Msg, WParam, LParam);
  }
  TMessage M{Msg, WParam, LParam, 0};
  (*Method)(M);
  return M.Result;
}

}  // namespace

// The window class is registered on the first call only. Each window is a zero-size parentless
// tool popup; the handler is moved to the heap and belongs to the window until WM_NCDESTROY.
// Throws EOSError when the window cannot be made.
HWND AllocateHWnd(TWndMethod Method) {
  WNDCLASS Existing{};
  if (!GetClassInfo(nullptr, UtilWindowClass, &Existing)) {
    WNDCLASS Class{};
    Class.lpfnWndProc = &UtilWindowProc;
    Class.lpszClassName = UtilWindowClass;
    RegisterClass(&Class);
  }
  HWND Wnd = CreateWindowEx(WS_EX_TOOLWINDOW, UtilWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                            nullptr);
  if (!Wnd) throw EOSError("Cannot create a utility window");
  SetProp(Wnd, UtilMethodProp, new TWndMethod(std::move(Method)));
  return Wnd;
}

// Null or already destroyed handles are ignored; destruction delivers WM_NCDESTROY, which frees
// the handler.
void DeallocateHWnd(HWND Wnd) {
  if (Wnd && IsWindow(Wnd)) DestroyWindow(Wnd);
}

// ---- units ----

void RegisterVclUnits() {
  RegisterResourceString(SMemoTooLarge, "Text exceeds memo capacity");
  RegisterUnit(
      "Controls", {},
      [] {
        RegisterClasses({TControl::StaticClass(), TWinControl::StaticClass(), TGraphicControl::StaticClass(),
                         TCustomControl::StaticClass()});
      });
  // Forms depends on Controls; its first function creates the globals and its second frees them.
  RegisterUnit(
      "Forms", {"Controls"},
      [] {
        RegisterClasses({TForm::StaticClass(), TTimer::StaticClass()});
        // Created only when absent, so running the start-up again keeps existing objects.
        if (!Screen) Screen = New<TScreen>(nullptr);
        if (!Application) Application = New<TApplication>(nullptr);
      },
      [] {
        // Freed in the reverse order of creation: Application before Screen.
        FreeAndNil(Application);
        FreeAndNil(Screen);
      });
  RegisterUnit("ImgList", {"Controls"}, [] { RegisterClass(TImageList::StaticClass()); });
  RegisterUnit("Clipbrd", {"Controls"}, {}, [] { FreeClipboard(); });
  RegisterStdControlUnits();
  RegisterComCtrlsUnit();
}
