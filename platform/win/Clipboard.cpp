// The clipboard: an in-process store of formats; its text is shared with the backend's selection, and
// pictures another program offers there (PNG, BMP) are read as CF_PNG ("PNG") and CF_BITMAP.

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/gdi/Bmp.h"
#include "platform/win/Headless.h"
#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

// Open, OpenThread and OpenBy describe the current opening. Owner is the window that last emptied
// the clipboard and gets WM_DESTROYCLIPBOARD when another window takes over. Changed records a set
// or an empty during this opening, so closing tells the listeners and the backend only once.
struct TClipboard {
  bool Open = false;
  std::thread::id OpenThread;
  HWND OpenBy = nullptr;
  HWND Owner = nullptr;
  bool Changed = false;
  std::vector<std::pair<UINT, HANDLE>> Data;  // in the order they were set
  std::vector<std::string> Names;             // registered formats from 0xC000
  std::vector<HWND> Listeners;
  // What another program offers, by MIME type, in the headless server (the X11 backend asks the
  // selection's owner instead).
  std::map<std::string, std::vector<BYTE>> Foreign;
};

TClipboard& Clip() {
  static auto* C = new TClipboard;
  return *C;
}

// A CF_BITMAP is deleted as a GDI bitmap, CF_PALETTE data is not freed here, and every other
// format is freed as a global block.
void FreeData(UINT Format, HANDLE Data) {
  if (!Data) return;
  if (Format == CF_BITMAP)
    DeleteObject(static_cast<HBITMAP>(Data));
  else if (Format != CF_PALETTE)
    GlobalFree(Data);
}

void Clear() {
  auto& C = Clip();
  for (auto& [F, D] : C.Data) FreeData(F, D);
  C.Data.clear();
}

HANDLE* Slot(UINT Format) {
  for (auto& [F, D] : Clip().Data)
    if (F == Format) return &D;
  return nullptr;
}

HGLOBAL TextBlock(const std::string& Text) {
  // The size includes the terminating zero.
  HGLOBAL Mem = GlobalAlloc(GMEM_MOVEABLE, Text.size() + 1);
  if (auto* P = static_cast<char*>(GlobalLock(Mem))) {
    std::memcpy(P, Text.c_str(), Text.size() + 1);
    GlobalUnlock(Mem);
  }
  return Mem;
}

UINT PngFormat() {
  static const UINT Format = RegisterClipboardFormat("PNG");
  return Format;
}

// The MIME type another program offers a format of ours as; nullptr for formats not exchanged.
const char* ForeignType(UINT Format) {
  if (Format == CF_BITMAP) return "image/bmp";
  if (Format == PngFormat()) return "image/png";
  return nullptr;
}

// The headless store is asked first and then the backend; the result is false when neither offers
// Type.
bool ForeignOffers(const char* Type) {
  auto& F = Clip().Foreign;
  if (F.count(Type)) return true;
  auto* B = Backend();
  return B && B->ClipboardOffers(Type);
}

bool ForeignData(const char* Type, std::vector<BYTE>& Data) {
  auto& F = Clip().Foreign;
  if (auto It = F.find(Type); It != F.end()) {
    Data = It->second;
    return true;
  }
  auto* B = Backend();
  return B && B->GetClipboardData(Type, Data);
}

// A picture another program offers, made into our format; nullptr when it is not there or cannot be
// read (the readers check every byte).
HANDLE ForeignPicture(UINT Format) {
  const char* Type = ForeignType(Format);
  std::vector<BYTE> Data;
  // Empty data counts as not offered.
  if (!Type || !ForeignData(Type, Data) || Data.empty()) return nullptr;
  // BMP bytes become a bitmap, while PNG bytes are handed out unchanged in a memory block.
  if (Format == CF_BITMAP) return CreateBitmapFromBmp(Data.data(), Data.size());
  HGLOBAL Mem = GlobalAlloc(GMEM_MOVEABLE, Data.size());
  if (auto* P = static_cast<BYTE*>(GlobalLock(Mem))) {
    std::memcpy(P, Data.data(), Data.size());
    GlobalUnlock(Mem);
  }
  return Mem;
}

// The opening belongs to one thread, so calls from any other thread are refused as if the
// clipboard were closed.
bool OpenByMe() { return Clip().Open && Clip().OpenThread == std::this_thread::get_id(); }

void TellListeners() {
  auto& L = Clip().Listeners;
  // Destroyed windows are dropped before posting, so the list does not grow with dead handles.
  std::erase_if(L, [](HWND Wnd) { return !Find(Wnd); });
  for (HWND Wnd : L) PostMessage(Wnd, WM_CLIPBOARDUPDATE, 0, 0);
}

}  // namespace

// Another program took the selection: what we held is no longer the clipboard.
void ClipboardLost() {
  // While the clipboard is open, its contents stay until it is closed; the listeners are told
  // either way.
  auto& C = Clip();
  if (!C.Open) {
    if (C.Owner) SendTo(C.Owner, WM_DESTROYCLIPBOARD, 0, 0);
    Clear();
    C.Owner = nullptr;
  }
  TellListeners();
}

void ResetClipboard() {
  Clear();
  auto& C = Clip();
  C.Foreign.clear();
  C.Open = false;
  C.OpenBy = C.Owner = nullptr;
  C.Changed = false;
  C.Listeners.clear();
}

}  // namespace zv::win

using namespace zv::win;

void THeadless::SetForeignClipboard(const std::string& MimeType, const std::vector<BYTE>& Data) {
  {
    TServerLock L;
    auto& C = Clip();
    // The store holds only one foreign offer at a time.
    C.Foreign.clear();
    C.Foreign[MimeType] = Data;
  }
  ClipboardLost();
}

BOOL OpenClipboard(HWND NewOwner) {
  TServerLock L;
  auto& C = Clip();
  // Opening again from the same thread and window succeeds and keeps Changed; any other opener is
  // refused while the clipboard is open.
  if (C.Open) return OpenByMe() && C.OpenBy == NewOwner ? TRUE : FALSE;
  C.Open = true;
  C.OpenThread = std::this_thread::get_id();
  C.OpenBy = NewOwner;
  C.Changed = false;
  return TRUE;
}

BOOL CloseClipboard() {
  TServerLock L;
  auto& C = Clip();
  if (!OpenByMe()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  C.Open = false;
  if (C.Changed) {
    C.Changed = false;
    TellListeners();
    if (auto* B = Backend()) {
      HANDLE* Text = Slot(CF_TEXT);
      if (Text && *Text) {
        const char* P = static_cast<const char*>(GlobalLock(*Text));
        // strnlen stops at the block's size, so a block with no terminating zero is not read past
        // its end.
        std::string S(P ? P : "", P ? strnlen(P, GlobalSize(*Text)) : 0);
        GlobalUnlock(*Text);
        B->SetClipboardText(S);
      }
    }
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  TServerLock L;
  auto& C = Clip();
  if (!OpenByMe()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  // The old owner is told only when it is a window other than the new one.
  if (C.Owner && C.Owner != C.OpenBy) SendTo(C.Owner, WM_DESTROYCLIPBOARD, 0, 0);
  Clear();
  // Foreign offers are cleared too, so an emptied clipboard no longer reports them.
  C.Foreign.clear();
  C.Owner = C.OpenBy;
  C.Changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT Format, HANDLE Data) {
  TServerLock L;
  // A zero format is refused with the same not-open error.
  if (!OpenByMe() || !Format) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto& C = Clip();
  if (HANDLE* Old = Slot(Format)) {
    // Setting the same handle again keeps it, while a different handle frees the old data: the
    // clipboard owns every handle set on it.
    if (*Old != Data) FreeData(Format, *Old);
    *Old = Data;
  } else {
    C.Data.emplace_back(Format, Data);
  }
  C.Changed = true;
  return Data;
}

HANDLE GetClipboardData(UINT Format) {
  TServerLock L;
  if (!OpenByMe()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (HANDLE* D = Slot(Format)) return *D;
  // Foreign pictures and text are converted once and stored under the format, so later requests
  // return the same handle and Clear frees it.
  if (HANDLE Picture = ForeignPicture(Format)) {
    Clip().Data.emplace_back(Format, Picture);
    return Picture;
  }
  // Text another program put on the selection.
  if (Format == CF_TEXT)
    if (auto* B = Backend()) {
      std::string Text;
      if (B->GetClipboardText(Text)) {
        HGLOBAL Mem = TextBlock(Text);
        Clip().Data.emplace_back(CF_TEXT, Mem);
        return Mem;
      }
    }
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT Format) {
  TServerLock L;
  if (Slot(Format)) return TRUE;
  // For exchanged picture formats, availability comes from the offer alone, with no conversion.
  if (const char* Type = ForeignType(Format)) return ForeignOffers(Type) ? TRUE : FALSE;
  if (Format == CF_TEXT)
    if (auto* B = Backend()) {
      std::string Text;
      return B->GetClipboardText(Text) ? TRUE : FALSE;
    }
  return FALSE;
}

UINT RegisterClipboardFormat(LPCSTR Name) {
  if (!Name || !*Name) return 0;
  TServerLock L;
  auto& N = Clip().Names;
  // Names match without regard to case, so "png" returns the same number as "PNG".
  for (std::size_t I = 0; I < N.size(); ++I)
    if (strcasecmp(N[I].c_str(), Name) == 0) return UINT(0xC000 + I);
  // With at most 0x3FFF names the highest number is 0xFFFE, so a registered format fits in 16
  // bits.
  if (N.size() >= 0x3FFF) return 0;
  N.emplace_back(Name);
  return UINT(0xC000 + N.size() - 1);
}

int GetClipboardFormatName(UINT Format, LPSTR Buffer, int MaxCount) {
  TServerLock L;
  auto& N = Clip().Names;
  if (!Buffer || MaxCount <= 0 || Format < 0xC000 || Format - 0xC000 >= N.size()) return 0;
  const std::string& S = N[Format - 0xC000];
  // Names are cut to fit: a MaxCount of 4 and the name "PNG2" write "PNG" plus the zero and return
  // 3.
  int Len = std::min<int>(int(S.size()), MaxCount - 1);
  std::memcpy(Buffer, S.data(), std::size_t(Len));
  Buffer[Len] = 0;
  return Len;
}

UINT EnumClipboardFormats(UINT Format) {
  TServerLock L;
  auto& D = Clip().Data;
  // Enumeration follows the order the formats were set; the last format and an unknown one both
  // give 0.
  if (Format == 0) return D.empty() ? 0 : D.front().first;
  for (std::size_t I = 0; I + 1 < D.size(); ++I)
    if (D[I].first == Format) return D[I + 1].first;
  return 0;
}

int CountClipboardFormats() {
  TServerLock L;
  return int(Clip().Data.size());
}

HWND GetClipboardOwner() {
  TServerLock L;
  // The owner is reported only while its window still exists.
  return Find(Clip().Owner) ? Clip().Owner : nullptr;
}

HWND GetOpenClipboardWindow() {
  TServerLock L;
  return Clip().Open ? Clip().OpenBy : nullptr;
}

BOOL AddClipboardFormatListener(HWND Wnd) {
  TServerLock L;
  auto& Listeners = Clip().Listeners;
  if (!Find(Wnd) || std::find(Listeners.begin(), Listeners.end(), Wnd) != Listeners.end()) return FALSE;
  Listeners.push_back(Wnd);
  return TRUE;
}

BOOL RemoveClipboardFormatListener(HWND Wnd) {
  TServerLock L;
  auto& Listeners = Clip().Listeners;
  auto It = std::find(Listeners.begin(), Listeners.end(), Wnd);
  if (It == Listeners.end()) return FALSE;
  Listeners.erase(It);
  return TRUE;
}
