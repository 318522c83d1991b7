#pragma once
// Message dialogs: MessageDlg and ShowMessage (class-library forms) and MessageBox (the platform's
// message box), both real modal windows with buttons, an icon and keyboard handling. A program without
// a person in front of it (a test) answers them with a responder.

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
ZV_ENUM_NAMES(TMsgDlgType, "mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom")
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
ZV_ENUM_NAMES(TMsgDlgBtn, "mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll",
              "mbNoToAll", "mbYesToAll", "mbHelp")
using TMsgDlgButtons = zv::TEnumSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// MessageBox flags beyond the icons the window server names, and its answers.
enum : UINT {
  MB_OKCANCEL = 0x00000001,
  MB_ABORTRETRYIGNORE = 0x00000002,
  MB_YESNOCANCEL = 0x00000003,
  MB_YESNO = 0x00000004,
  MB_RETRYCANCEL = 0x00000005,
  MB_TYPEMASK = 0x0000000F,
  MB_ICONMASK = 0x000000F0,
  MB_DEFBUTTON1 = 0x00000000,
  MB_DEFBUTTON2 = 0x00000100,
  MB_DEFBUTTON3 = 0x00000200,
  MB_DEFMASK = 0x00000F00,
  MB_APPLMODAL = 0x00000000,
  MB_SYSTEMMODAL = 0x00001000,
  MB_TASKMODAL = 0x00002000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// What a responder sees of a dialog on the screen.
struct TMessageDialogInfo {
  std::string Caption;
  std::string Text;
  TMsgDlgType DlgType = mtCustom;
  // The buttons' captions (without the & of their accelerators) and what each answers, left to right.
  std::vector<std::string> Buttons;
  std::vector<TModalResult> Results;
  int DefaultButton = 0;
  // A platform message box rather than a class-library form.
  bool IsMessageBox = false;
  // The window the dialog was asked for: MessageBox's owner, MessageDlg's active form (nullptr: none).
  // The dialog itself is owned by that window's top-level window.
  HWND Owner = nullptr;
  // The MB_ICON... value of the dialog's icon (MessageDlg: its type's), 0 for none.
  UINT Icon = 0;
};
// Answers the dialog with the result of one of its buttons, which is then pressed; mrNone leaves the
// dialog to the input the program scripted.
using TMessageDialogResponder = std::function<TModalResult(const TMessageDialogInfo& Info)>;
// Installs the responder (an empty one removes it); returns the previous one.
TMessageDialogResponder SetMessageDialogResponder(TMessageDialogResponder Responder);

// A dialog form for Msg, not shown; the caller shows it modally and frees it.
TCustomForm* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
// At X, Y (screen); -1 centres the dialog on the screen.
TModalResult MessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                           int Y);
void ShowMessage(const std::string& Msg);
// The platform's message box: answers IDOK, IDCANCEL, IDYES ...
int MessageBox(HWND Owner, const char* Text, const char* Caption, UINT Type);
