// TScreen: the screen's size and work area, the cursor table and its global override, the forms and
// the active form and control.

#include <algorithm>

#include "platform/base/Strings.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

TScreen* Screen = nullptr;

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() {
  if (FFonts) FFonts->Free();
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::WorkAreaRect() const {
  TRect R{0, 0, Width(), Height()};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &R, 0);
  return R;
}

void TScreen::SetCursor(TCursor Value) {
  if (Value == GetScreenCursor()) return;
  SetScreenCursor(Value);
  if (Value != crDefault) {
    ::SetCursor(GetCursorHandle(Value));
    return;
  }
  // Back to the cursor of whatever is under the pointer.
  TPoint P;
  GetCursorPos(&P);
  if (HWND Wnd = WindowFromPoint(P)) SendMessage(Wnd, WM_SETCURSOR, WPARAM(Wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

namespace {
int AddFamily(const LOGFONT* Font, const TEXTMETRIC*, DWORD, LPARAM Data) {
  auto* List = reinterpret_cast<TStrings*>(Data);
  if (List->IndexOf(Font->lfFaceName) < 0) List->Add(Font->lfFaceName);
  return 1;
}
}  // namespace

TStrings* TScreen::Fonts() {
  if (!FFonts) {
    auto* List = New<TStringList>();
    HDC DC = GetDC(nullptr);
    EnumFontFamilies(DC, nullptr, &AddFamily, LPARAM(static_cast<TStrings*>(List)));
    ReleaseDC(nullptr, DC);
    List->Sort();
    FFonts = List;
  }
  return FFonts;
}

TCustomForm* TScreen::Forms(int Index) const {
  if (Index < 0 || Index >= FormCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FForms[size_t(Index)];
}

void TScreen::AddForm(TCustomForm* Form) {
  if (std::find(FForms.begin(), FForms.end(), Form) == FForms.end()) FForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
  std::erase(FForms, Form);
  if (FActiveForm == Form) SetActiveForm(nullptr);
  if (FFocusedForm == Form) FFocusedForm = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* Form) {
  if (FActiveForm == Form) return;
  FActiveForm = Form;
  if (OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  FActiveControl = Control;
  if (OnActiveControlChange) OnActiveControlChange(this);
}
