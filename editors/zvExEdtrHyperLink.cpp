// The hyperlink editor: the cell's text drawn as a link and opened with the desktop's opener.

#include "editors/zvExEdtr.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Shell.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"

namespace {
HCURSOR HandCursor = nullptr;
}

void InitializeHyperLinkCursor() {
  // The fingertip is the hot spot; a missing picture leaves the standard hand in its place.
  if (!HandCursor) HandCursor = LoadCursorPicture("ZV_HANDPOINT", 5, 0);
  SetCursorHandle(crzvHandPoint, HandCursor ? HandCursor : GetCursorHandle(crHandPoint));
}

void FinalizeHyperLinkCursor() {
  SetCursorHandle(crzvHandPoint, nullptr);
  if (HandCursor) DestroyCursor(HandCursor);
  HandCursor = nullptr;
}

bool IsOpenableLink(const std::string& Text) {
  // The text is table data handed to another program: a leading '-' would be taken for an option.
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const auto C = static_cast<unsigned char>(Text[I]);
    // C0, DEL and the C1 controls (U+0080 to U+009F, two bytes in UTF-8).
    if (C < 32 || C == 0x7F) return false;
    if (C == 0xC2 && I + 1 < Text.size() && static_cast<unsigned char>(Text[I + 1]) >= 0x80 &&
        static_cast<unsigned char>(Text[I + 1]) <= 0x9F)
      return false;
  }
  const std::string Trimmed = Trim(Text);
  return !Trimmed.empty() && Trimmed[0] != '-';
}

TShortCut TzvInplaceHyperLinkEdit::GetStartKey() { return ShortCut(VK_RETURN, {ssCtrl}); }

void TzvInplaceHyperLinkEdit::StartLink() {
  const std::string Link = Text();
  if (!IsOpenableLink(Link)) return;
  TCustomForm* Form = GetParentForm(this);
  ShellExecute(Form && Form->HandleAllocated() ? Form->Handle() : nullptr, "OPEN", Link.c_str(), nullptr,
               nullptr, SW_SHOWMAXIMIZED);
}

void TzvInplaceHyperLinkEdit::InitFromContainer() {
  TzvInplaceTextEdit::InitFromContainer();
  Font()->SetColor(GetEditFontColor());
  Font()->SetStyle({fsUnderline});
  SetColor(GetEditBackgroundColor());
}

void TzvInplaceHyperLinkEdit::ContainerClick() {
  if (!GetSingleClick()) return;
  // The link shows before the opener is asked, so the click is seen to land on it.
  Update();
  StartLink();
}

void TzvInplaceHyperLinkEdit::KeyDown(WORD& Key, TShiftState Shift) {
  const TShortCut Pressed = ShortCut(Key, Shift);
  if (Pressed != 0 && Pressed == GetStartKey()) {
    DiscardMessage(Handle(), WM_CHAR);
    Key = 0;
    StartLink();
    return;
  }
  TzvInplaceTextEdit::KeyDown(Key, Shift);
}

void TzvInplaceHyperLinkEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TzvInplaceTextEdit::MouseUp(Button, Shift, X, Y);
  const TRect Client = ClientRect();
  if (Button == mbLeft && PtInRect(&Client, TPoint{X, Y})) StartLink();
}

void TzvInplaceHyperLinkEdit::WMSetCursor(TMessage& M) {
  ::SetCursor(GetCursorHandle(crzvHandPoint));
  M.Result = 1;
}
