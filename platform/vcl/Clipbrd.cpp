/*
 * Gives the program one lazily created clipboard object and wraps the system clipboard with
 * reference-counted opening. TOpenScope pairs each operation's open with a close even when an
 * exception is thrown. A hidden window, made on demand, is passed to OpenClipboard and receives
 * WM_CLIPBOARDUPDATE, which WndProc passes on to the registered change listeners. Text travels as
 * CF_TEXT global blocks. Pictures go through a graphic's clipboard-format save and load, trying
 * TPicture's registered formats in order.
 */
#include "platform/vcl/Clipbrd.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Lists.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Windows.h"

namespace {

TClipboard*& Instance() {
  // Holds the single instance. Clipboard creates it on first use, and FreeClipboard frees it and
  // sets it back to null, so the next call makes a new one.
  static TClipboard* Value = nullptr;
  return Value;
}

// Keeps Open and Close paired on every path.
class TOpenScope {
 public:
  explicit TOpenScope(TClipboard* C) : FClipboard(C) { FClipboard->Open(); }
  ~TOpenScope() { FClipboard->Close(); }
  TOpenScope(const TOpenScope&) = delete;
  TOpenScope& operator=(const TOpenScope&) = delete;

 private:
  TClipboard* FClipboard;
};

HGLOBAL TextBlock(const std::string& Text) {
  // Allocates one byte more than the text and copies the terminator with it.
  HGLOBAL Mem = GlobalAlloc(GMEM_MOVEABLE, Text.size() + 1);
  if (!Mem) throw EOutOfMemory("Out of memory");
  if (auto* P = static_cast<char*>(GlobalLock(Mem))) {
    std::memcpy(P, Text.c_str(), Text.size() + 1);
    GlobalUnlock(Mem);
  }
  return Mem;
}

}  // namespace

TClipboard* Clipboard() {
  if (!Instance()) Instance() = New<TClipboard>();
  return Instance();
}

void FreeClipboard() { FreeAndNil(Instance()); }

TClipboard::~TClipboard() {
  if (FOpenRefCount > 0) CloseClipboard();
  DeallocateHWnd(FWindow);
}

// The window owns what we put on the clipboard and hears of changes. A server reset destroys it; it is
// made again when next needed.
HWND TClipboard::Window() {
  // IsWindow catches a window that was destroyed underneath. The new one starts unregistered and
  // unopened, so both flags are reset.
  if (!FWindow || !IsWindow(FWindow)) {
    FWindow = AllocateHWnd([this](TMessage& M) { WndProc(M); });
    FListening = false;
    FOpenRefCount = 0;
  }
  // Registers again for change notices whenever listeners exist but the current window is not yet
  // listening.
  if (!FListeners.empty() && !FListening) Listen(true);
  return FWindow;
}

void TClipboard::Listen(bool On) {
  if (On == FListening) return;
  FListening = On;
  if (On)
    AddClipboardFormatListener(FWindow);
  else
    RemoveClipboardFormatListener(FWindow);
}

void TClipboard::WndProc(TMessage& M) {
  if (M.Msg != WM_CLIPBOARDUPDATE) {
    M.Result = DefWindowProc(FWindow, M.Msg, M.WParam, M.LParam);
    return;
  }
  // A listener may remove itself or others: walk a copy, skipping the removed.
  auto Listeners = FListeners;
  for (auto& [Id, Listener] : Listeners) {
    // Id is copied into the lambda capture because structured bindings could not be captured
    // directly before C++20.
    const bool Still = std::any_of(FListeners.begin(), FListeners.end(), [Id = Id](auto& L) { return L.first == Id; });
    if (Still && Listener) Listener();
  }
}

void TClipboard::Open() {
  // Only the first Open calls OpenClipboard. On failure it throws before counting, so the count
  // stays balanced.
  if (FOpenRefCount == 0 && !OpenClipboard(Window())) throw EClipboardException("Cannot open clipboard");
  ++FOpenRefCount;
}

void TClipboard::Close() {
  if (FOpenRefCount == 0) return;
  // An unmatched Close at zero is ignored, and only the last Close releases the system clipboard.
  if (--FOpenRefCount == 0) CloseClipboard();
}

void TClipboard::Clear() {
  TOpenScope Scope(this);
  EmptyClipboard();
}

std::string TClipboard::AsText() {
  TOpenScope Scope(this);
  HANDLE Data = GetClipboardData(CF_TEXT);
  if (!Data) return {};
  const char* P = static_cast<const char*>(GlobalLock(Data));
  // strnlen is bounded by the block size, so data without a terminator is not read past its end. A
  // failed lock gives empty text.
  std::string Text(P ? P : "", P ? strnlen(P, GlobalSize(Data)) : 0);
  GlobalUnlock(Data);
  return Text;
}

void TClipboard::SetAsText(const std::string& Value) {
  TOpenScope Scope(this);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, TextBlock(Value));
}

bool TClipboard::HasFormat(UINT Format) {
  // CF_PICTURE is true when any format registered for pictures is on the clipboard.
  if (Format != CF_PICTURE) return IsClipboardFormatAvailable(Format);
  for (const auto& [PictureFormat, Class] : TPicture::ClipboardFormats())
    if (IsClipboardFormatAvailable(PictureFormat)) return true;
  return false;
}

void TClipboard::Assign(TPersistent* Source) {
  TGraphic* Graphic = dynamic_cast<TGraphic*>(Source);
  if (auto* Picture = dynamic_cast<TPicture*>(Source)) Graphic = Picture->Graphic();
  if (!Graphic) {
    inherited::Assign(Source);
    return;
  }
  WORD Format = 0;
  std::uintptr_t Data = 0;
  HPALETTE Palette = nullptr;
  // The graphic is converted before the clipboard is opened and emptied.
  Graphic->SaveToClipboardFormat(Format, Data, Palette);
  TOpenScope Scope(this);
  EmptyClipboard();
  if (Data) SetClipboardData(Format, reinterpret_cast<HANDLE>(Data));
  if (Palette) SetClipboardData(CF_PALETTE, Palette);
}

void TClipboard::AssignTo(TPersistent* Dest) {
  auto* Picture = dynamic_cast<TPicture*>(Dest);
  if (!Picture) {
    inherited::AssignTo(Dest);
    return;
  }
  TOpenScope Scope(this);
  // The first registered format that has data wins. Its class makes a graphic, which TOwned frees
  // after the picture copies it. Throws when no format matches.
  for (const auto& [Format, Class] : TPicture::ClipboardFormats()) {
    HANDLE Data = GetClipboardData(Format);
    if (!Data) continue;
    TObject* Object = Class->Create(nullptr);
    TOwned<TGraphic> Graphic(dynamic_cast<TGraphic*>(Object));
    if (!Graphic) {
      Object->Free();
      continue;
    }
    Graphic->LoadFromClipboardFormat(Format, reinterpret_cast<std::uintptr_t>(Data), nullptr);
    Picture->Assign(Graphic.get());
    return;
  }
  throw EInvalidGraphic("Unsupported clipboard format");
}

int TClipboard::FormatCount() { return CountClipboardFormats(); }

UINT TClipboard::Formats(int Index) {
  if (Index < 0) ListIndexError(Index);
  UINT Format = EnumClipboardFormats(0);
  // Walks the enumeration from the start, e.g. Index 2 gives the third format. Running out before
  // that gives 0 and raises the index error.
  for (int I = 0; I < Index && Format; ++I) Format = EnumClipboardFormats(Format);
  if (!Format) ListIndexError(Index);
  return Format;
}

TClipboard::TChangeListenerId TClipboard::AddChangeListener(std::function<void()> Listener) {
  // Ids come from a rising counter and are not reused; Window() makes sure the window exists and
  // is listening.
  const TChangeListenerId Id = FNextId++;
  FListeners.emplace_back(Id, std::move(Listener));
  Window();
  return Id;
}

void TClipboard::RemoveChangeListener(TChangeListenerId Id) {
  std::erase_if(FListeners, [Id](auto& L) { return L.first == Id; });
  // Erasing an unknown id does nothing. The system listener is stopped only when the last listener
  // is gone and the window still exists.
  if (FListeners.empty() && FWindow && IsWindow(FWindow)) Listen(false);
}
