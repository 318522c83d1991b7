#pragma once
// Message dialogs: MessageDlg and ShowMessage (class-library forms) and MessageBox (the platform's
// message box), both real modal windows with buttons, an icon and keyboard handling. A program without
// a person in front of it (a test) answers them with a responder.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"

class TCommonDialog;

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
  // The colour or font dialog being run (nullptr for message dialogs). A responder may set its Color or
  // Font before it answers mrOk; those are then the dialog's answer.
  TCommonDialog* Dialog = nullptr;
};
// Answers the dialog with the result of one of its buttons, which is then pressed; mrNone leaves the
// dialog to the input the program scripted.
using TMessageDialogResponder = std::function<TModalResult(const TMessageDialogInfo& Info)>;
// Installs the responder (an empty one removes it); returns the previous one.
TMessageDialogResponder SetMessageDialogResponder(TMessageDialogResponder Responder);
// The responder installed now (empty when none).
const TMessageDialogResponder& MessageDialogResponder();

// A dialog form for Msg, not shown; the caller shows it modally and frees it.
TCustomForm* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
// At X, Y (screen); -1 centres the dialog on the screen.
TModalResult MessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                           int Y);
void ShowMessage(const std::string& Msg);
// The platform's message box: answers IDOK, IDCANCEL, IDYES ...
int MessageBox(HWND Owner, const char* Text, const char* Caption, UINT Type);

// ---- common dialogs: our own modal forms, owned by the active form ----

class TCommonDialog : public TComponent {
  ZV_CLASS(TCommonDialog, TComponent)
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  // Runs the dialog modally; whether OK ended it.
  virtual bool Execute() = 0;

 protected:
  // Shows Form modally, letting the responder answer first; whether OK ended it and whether the
  // responder answered (its values are then the answer, not the form's).
  bool RunModal(TCustomForm* Form, bool& Responded);
};

class TColorDialog : public TCommonDialog {
  ZV_CLASS(TColorDialog, TCommonDialog)
  explicit TColorDialog(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  // In: any colour (a system colour by its RGB); out after OK: a plain RGB colour.
  TColor Color() const noexcept { return FColor; }
  void SetColor(TColor Value) noexcept { FColor = Value; }
  // The 16 custom swatches, kept from one run to the next.
  const std::array<TColor, 16>& CustomColors() const noexcept { return FCustomColors; }
  bool Execute() override;

 private:
  TColor FColor = clBlack;
  std::array<TColor, 16> FCustomColors;
};

class TFontDialog : public TCommonDialog {
  ZV_CLASS(TFontDialog, TCommonDialog)
  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;
  static void Publish(TPropertyList& L);

  // Name, size, style and colour in; after OK, the ones chosen.
  TFont* Font() const noexcept { return FFont; }
  void SetFont(TFont* Value);
  bool Execute() override;

 private:
  TFont* FFont;
};

// ---- picture file dialogs ----

// Choosing a picture file in a modal form of our own: a folder list, the files of the folder that the
// chosen filter lets through, a name edit, the filter list and OK and Cancel; the open dialog shows a
// preview of the selected picture. Keyboard: Tab between the parts, Enter on a folder (or a folder
// name typed) opens it, Backspace in the lists goes up a folder, Enter elsewhere is OK, Esc is Cancel.
// A responder sees the dialog through Info.Dialog and may set FileName before it answers mrOk.
class TOpenPictureDialog : public TCommonDialog {
  ZV_CLASS(TOpenPictureDialog, TCommonDialog)
  explicit TOpenPictureDialog(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  // "Description|*.ext;*.ext2|..."; GraphicFilter(TGraphic) unless set.
  const std::string& Filter() const noexcept { return FFilter; }
  void SetFilter(const std::string& Value) { FFilter = Value; }
  // 1-based, as the filter list counts.
  int FilterIndex() const noexcept { return FFilterIndex; }
  void SetFilterIndex(int Value) noexcept { FFilterIndex = Value; }
  // Added (without the dot) to a name typed without an extension.
  const std::string& DefaultExt() const noexcept { return FDefaultExt; }
  void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
  // In: the name offered (its folder is where the dialog opens unless InitialDir is set); out after OK:
  // the full path chosen.
  const std::string& FileName() const noexcept { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  const std::string& InitialDir() const noexcept { return FInitialDir; }
  void SetInitialDir(const std::string& Value) { FInitialDir = Value; }
  const std::string& Title() const noexcept { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  bool Execute() override;

  // The form while Execute runs (for tests and the responder); nullptr otherwise.
  TCustomForm* Form() const noexcept { return FForm; }

  virtual bool IsSaveDialog() const { return false; }
  // Whether OK may end the dialog with Path: the open dialog wants an existing file.
  virtual bool AcceptsFile(const std::string& Path);

 private:
  std::string FFilter;
  int FFilterIndex = 1;
  std::string FDefaultExt;
  std::string FFileName;
  std::string FInitialDir;
  std::string FTitle;
  TCustomForm* FForm = nullptr;
};

class TSavePictureDialog : public TOpenPictureDialog {
  ZV_CLASS(TSavePictureDialog, TOpenPictureDialog)
  explicit TSavePictureDialog(TComponent* AOwner);

  bool IsSaveDialog() const override { return true; }
  bool AcceptsFile(const std::string& Path) override;
};
