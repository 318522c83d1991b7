#pragma once
// The clipboard as the class library offers it: one object for the program, text in UTF-8, the
// formats on offer, and listeners told from the message loop when the contents change.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Persistent.h"
#include "platform/win/Types.h"

ZV_EXCEPTION(EClipboardException, Exception)

// Asked of HasFormat: a picture some registered graphic class can read is on the clipboard. Never on
// the clipboard itself.
inline constexpr UINT CF_PICTURE = 0xBF00;

class TClipboard : public TPersistent {
  ZV_CLASS(TClipboard, TPersistent)
  TClipboard() = default;
  ~TClipboard() override;

  // Opens the clipboard for a series of operations; calls nest and each Open needs its Close. Raises
  // EClipboardException when another window holds the clipboard open.
  void Open();
  void Close();
  void Clear();

  std::string AsText();  // "" when no text is on offer
  void SetAsText(const std::string& Value);
  // CF_PICTURE: any format a registered graphic class reads.
  bool HasFormat(UINT Format);
  // A picture or graphic goes on the clipboard in its class's format (emptying it first); anything else
  // as the base does.
  void Assign(TPersistent* Source) override;
  int FormatCount();
  UINT Formats(int Index);  // raises EListError out of range

  // Called from the message loop after every change of the contents, ours or another program's.
  using TChangeListenerId = int;
  TChangeListenerId AddChangeListener(std::function<void()> Listener);
  void RemoveChangeListener(TChangeListenerId Id);

 protected:
  // A picture takes the clipboard's picture, in the first registered format on offer; raises
  // EInvalidGraphic when there is none and the graphic's own exception for data it cannot read.
  void AssignTo(TPersistent* Dest) override;

 private:
  HWND Window();
  void WndProc(TMessage& Message);
  void Listen(bool On);

  HWND FWindow = nullptr;
  int FOpenRefCount = 0;
  bool FListening = false;
  TChangeListenerId FNextId = 1;
  std::vector<std::pair<TChangeListenerId, std::function<void()>>> FListeners;
};

// The program's clipboard object, made on first use.
TClipboard* Clipboard();
// Frees it (the Clipbrd unit's finalization); the next Clipboard() makes a new one.
void FreeClipboard();
