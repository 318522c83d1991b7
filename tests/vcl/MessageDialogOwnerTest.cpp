// What a responder sees of a dialog's owner and icon, and which window owns the dialog.

#include "StdCtrlsFixture.h"

namespace {

class MessageDialogOwner : public StdCtrlsTest {};

struct TSeen {
  HWND Owner = nullptr;
  UINT Icon = 0;
  HWND BoxOwner = nullptr;  // the owner window of the dialog itself
};

TSeen Answer(const std::function<void()>& Ask) {
  TSeen Seen;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    Seen.Owner = Info.Owner;
    Seen.Icon = Info.Icon;
    Seen.BoxOwner = GetWindow(GetActiveWindow(), GW_OWNER);
    return Info.Results.front();
  });
  Ask();
  SetMessageDialogResponder({});
  return Seen;
}

}  // namespace

TEST_F(MessageDialogOwner, OwnerAndIconReachTheResponder) {
  auto* Edit = Add<TEdit>(10, 10, 100, 24);
  ShowForm();
  HWND FormWnd = Form->Handle(), EditWnd = Edit->Handle();
  struct TCase {
    const char* Name;
    std::function<void()> Ask;
    HWND Owner;
    UINT Icon;
    HWND BoxOwner;
  };
  const TCase Cases[] = {
      {"box without owner", [] { MessageBox(nullptr, "t", "c", MB_OK); }, nullptr, 0, nullptr},
      {"box owned by a child: the form owns it",
       [&] { MessageBox(EditWnd, "t", "c", MB_YESNO | MB_ICONQUESTION); }, EditWnd, MB_ICONQUESTION, FormWnd},
      {"box owned by the form", [&] { MessageBox(FormWnd, "t", "c", MB_OKCANCEL | MB_ICONSTOP); }, FormWnd,
       MB_ICONSTOP, FormWnd},
      {"information box", [&] { MessageBox(FormWnd, "t", "c", MB_ICONINFORMATION); }, FormWnd,
       MB_ICONINFORMATION, FormWnd},
      {"warning dialog: the active form", [] { MessageDlg("t", mtWarning, mbOKCancel); }, FormWnd,
       MB_ICONEXCLAMATION, FormWnd},
      {"error dialog", [] { MessageDlg("t", mtError, {mbOK}); }, FormWnd, MB_ICONHAND, FormWnd},
      {"confirmation", [] { MessageDlg("t", mtConfirmation, mbYesNoCancel); }, FormWnd, MB_ICONQUESTION, FormWnd},
      {"information dialog", [] { MessageDlg("t", mtInformation, {mbOK}); }, FormWnd, MB_ICONASTERISK, FormWnd},
      {"custom: no icon", [] { MessageDlg("t", mtCustom, {mbOK}); }, FormWnd, 0, FormWnd},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TSeen Seen = Answer(C.Ask);
    EXPECT_EQ(Seen.Owner, C.Owner);
    EXPECT_EQ(Seen.Icon, C.Icon);
    if (C.BoxOwner) {
      EXPECT_EQ(Seen.BoxOwner, C.BoxOwner);
    }
  }
}
