// The blob editor: the closed cell (icon, blob text or own text beside the button), its keys, the
// drop-down of the blob popup, the picture menu, and the value written back when the popup saves.

#include <algorithm>

#include "editors/zvDBEdtr.h"
#include "platform/base/StringTable.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/System.h"
#include "platform/win/Windows.h"

namespace {

// Each picture-menu caption is this id plus the item's tag, so pmiCut (0) loads 38908 and pmiLoad
// (5) loads 38913, the last of the texts registered in RegisterBlobTexts.
constexpr int SPictureMenuFirst = 38908;  // Cut, Copy, Paste, Delete, Save to file, Load from file

// Each tag is also the item's index in the menu. MakePictureMenu adds the items in tag order, and
// UpdatePictureMenu reaches them with Items(tag), so both depend on this order.
enum TPictureMenuTag { pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiSave, pmiLoad };

}  // namespace

// The button captions sit at 38905..38907, read by BlobPopupButtonCaption as 38905 plus the
// button, and the picture-menu captions sit at 38908..38913. LoadStr is asked for exactly these
// ids.
void RegisterBlobTexts() {
  static const TResourceStringEntry Texts[] = {
      {38905, "&OK"},     {38906, "&Cancel"}, {38907, "&Close"},           {38908, "Cu&t"},
      {38909, "&Copy"},   {38910, "&Paste"},  {38911, "&Delete"},          {38912, "&Save to file..."},
      {38913, "&Load from file..."},
  };
  RegisterResourceStrings(Texts);
}

TzvInplaceBlobEdit::TzvInplaceBlobEdit(TComponent* AOwner) : TzvInplaceDropDownEdit(AOwner) {
  // The popup takes the focus and the keys; the whole editor is the button.
  SetHandleDropDownKeys(false);
  SetWholeButton(true);
}

TzvInplaceBlobEdit::~TzvInplaceBlobEdit() {
  if (FBlobPopup) FBlobPopup->Free();
  if (FPictureMenu) FPictureMenu->Free();
}

// ---- the contract ----

void TzvInplaceBlobEdit::GetButtonRect(TRect& Rect) {
  Rect = ClientRect();
  // The button is a strip at the client's right edge, one vertical scroll bar wide. With a
  // 100-pixel client and a 17-pixel bar, Left becomes 83.
  Rect.Left = Rect.Right - GetSystemMetrics(SM_CXVSCROLL);
}

void TzvInplaceBlobEdit::UpdateLayout() {
  // Keeps the position and the height, and lets GetWidthWithButton work out the width for a button
  // of that same scroll-bar width.
  SetBounds(Left(), Top(), GetWidthWithButton(GetSystemMetrics(SM_CXVSCROLL)), Height());
}

void TzvInplaceBlobEdit::InitFromContainer() {
  // Calls TzvInplaceMaskEdit's version by qualified name instead of the direct base's, then takes
  // the container's edit color.
  TzvInplaceMaskEdit::InitFromContainer();
  SetColor(GetContainerEditColor());
}

void TzvInplaceBlobEdit::WMGetDlgCode(TMessage& M) {
  TzvInplaceDropDownEdit::WMGetDlgCode(M);
  // Asking for arrows and all keys makes the host pass Left, Right, Delete and the drop-down key
  // to KeyDown instead of using them to navigate.
  M.Result |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
}

// ---- slots ----

void TzvInplaceBlobEdit::GetBlobText(std::string& Text) {
  Text.clear();
  TField* F = GetField();
  if (!F) return;
  // A field read that throws leaves the text empty, so neither painting nor the text-kind popup
  // ever sees the exception.
  try {
    Text = F->AsString();
  } catch (Exception&) {
    Text.clear();
  }
}

void TzvInplaceBlobEdit::StorePopupSizeCallback(TObject* Sender) {
  (void)Sender;
  if (FBlobPopup) StorePopupSize(FBlobPopup->Width(), FBlobPopup->Height());
}

void TzvInplaceBlobEdit::StorePopupValue(TObject* Sender) {
  // One save per drop-down.
  if (FBlobPopup) FBlobPopup->OnSave = nullptr;
  TField* F = GetField();
  // OnSave has already been cleared at this point, so a call from another sender, with no popup or
  // field, or on a read-only editor still uses up this drop-down's save.
  if (Sender != FBlobPopup || !FBlobPopup || !F || !CanModify()) return;
  switch (FBlobPopup->Kind()) {
    case bpkMemo:
      // The dataset is put into edit mode, then the memo text captured by ClosePopup becomes the
      // field's string.
      if (F->DataSet()) F->DataSet()->Edit();
      F->SetAsString(FBlobPopup->SavedText());
      break;
    case bpkPicture: StorePicture(F); break;
    case bpkText: break;
  }
}

// ---- keys ----

void TzvInplaceBlobEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (IsDropDownKey(Key, Shift)) {
    DropDown();
    Key = 0;
    return;
  }
  // Left and Right move to the neighbouring column and still reach the base handler. Delete is
  // zeroed so the base handler cannot act on it.
  if (Key == VK_LEFT) FocusNextColumn(true);
  if (Key == VK_RIGHT) FocusNextColumn(false);
  if (Key == VK_DELETE) Key = 0;
  TzvInplaceDropDownEdit::KeyDown(Key, Shift);
}

void TzvInplaceBlobEdit::KeyPress(char32_t& Key) {
  // A character typed while the popup opens goes to its still empty window.
  if (Dropped() && FBlobPopup && FBlobPopup->HandleAllocated() && IsWindowVisible(FBlobPopup->Handle()) &&
      GetFocus() == FBlobPopup->Handle() && GetWindowTextLength(FBlobPopup->Handle()) == 0)
    PostMessage(FBlobPopup->Handle(), WM_CHAR, WPARAM(Key), 0);
  // Every character is swallowed: the closed cell never edits text itself.
  Key = 0;
}

// ---- the drop-down ----

void TzvInplaceBlobEdit::DropDown() {
  if (Dropped()) return;
  const int Kind = GetPopupKind();
  const bool ReadOnly = GetReadOnly();
  // The edit-button click fires before the kind is checked, so a kind of -1 still fires it but
  // opens nothing. A read-only editor never fires it.
  if (!ReadOnly) DoEditButtonClick();
  if (Kind < 0) return;
  // One popup is made and reused. The resets below clear what the previous drop-down left behind:
  // the menu, the mouse handler, the texts and the cancelled flag.
  if (!FBlobPopup) FBlobPopup = New<TCustomzvBlobPopup>(nullptr);
  TCustomzvBlobPopup* P = FBlobPopup;
  P->SetOwnerEdit(this);
  SetPopup(P);

  P->SetPopupMenu(nullptr);
  P->OnMouseUp = nullptr;
  P->SetAlwaysSaveText(GetAlwaysSaveText());
  P->SetPictureAutoSize(GetPictureAutoSize());
  P->SetColor(Color());
  P->Font()->Assign(Font());
  P->SetFlat(IsPopupFlat());
  P->SetText("");
  P->SetSavedText("");
  P->SetCancelled(false);
  P->SetKind(TzvBlobPopupKind(Kind));
  P->SetSizeable(GetSizeablePopup());
  P->SetScrollBars(GetMemoScrollBars());
  P->SetWantTabs(GetMemoWantTabs());
  P->SetWordWrap(GetMemoWordWrap());

  bool LoadFailed = false;
  switch (Kind) {
    case bpkMemo:
      P->SetMemoMaxLength(GetMemoMaxLength());
      P->LoadMemoText(GetField());
      LoadFailed = P->LoadFailed();
      break;
    case bpkPicture:
      P->SetGraphicClass(GetGraphicClass());
      P->LoadPicture(GetField());
      MakePictureMenu();
      UpdatePictureMenu();
      // The menu always exists for a picture, but it is attached, and refreshed on mouse-up, only
      // when GetShowPicturePopup asks for it.
      if (GetShowPicturePopup()) {
        P->SetPopupMenu(FPictureMenu);
        P->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { UpdatePictureMenu(); };
      }
      break;
    // bpkText, and any other non-negative kind, shows the blob's text read-only.
    default: {
      std::string Text;
      GetBlobText(Text);
      P->SetText(Text);
      break;
    }
  }

  // A memo that could not be loaded shows its message and is never saved.
  const bool PopupReadOnly = ReadOnly || LoadFailed;
  P->SetReadOnly(PopupReadOnly);
  P->SetModified(false);
  // A read-only popup offers only Close. Otherwise it offers OK and Cancel, and OK stays greyed
  // until something is modified.
  P->SetButtons(PopupReadOnly ? TzvBlobPopupButtons{bpbClose} : TzvBlobPopupButtons{bpbOK, bpbCancel});
  P->OnSave = [this](TObject* Sender) { StorePopupValue(Sender); };
  P->OnSaveSize = [this](TObject* Sender) { StorePopupSizeCallback(Sender); };

  TRect Editor;
  GetWindowRect(Handle(), &Editor);
  P->HandleNeeded();
  // The popup is anchored at the editor's bottom-left on screen. The editor height lets
  // PlacePopupWindow flip it above the editor.
  P->PlacePopupWindow({Editor.Left, Editor.Bottom}, Editor.Height(), GetPopupWidth(), GetPopupHeight());
  SetDropped(true);
  P->ShowPopup();
}

// ---- the picture menu ----

void TzvInplaceBlobEdit::MakePictureMenu() {
  if (FPictureMenu) return;
  FPictureMenu = New<TPopupMenu>(nullptr);
  // The right button's release opens the menu before the popup's mouse-up handler runs: the menu is
  // brought up to date as it opens as well.
  FPictureMenu->OnPopup = [this](TObject*) { UpdatePictureMenu(); };
  for (int Tag = pmiCut; Tag <= pmiLoad; ++Tag) {
    auto* Item = New<TMenuItem>(FPictureMenu);
    Item->SetCaption(LoadStr(SPictureMenuFirst + Tag));
    Item->SetTag(Tag);
    Item->OnClick = [this](TObject* Sender) { PictureMenuClick(Sender); };
    FPictureMenu->Items()->Add(Item);
  }
}

void TzvInplaceBlobEdit::UpdatePictureMenu() {
  if (!FPictureMenu) return;
  const bool ReadOnly = GetReadOnly();
  // HasPicture is checked before Picture(), so this test never creates a picture object.
  const bool Empty = !FBlobPopup || !FBlobPopup->HasPicture() || !FBlobPopup->Picture()->Graphic() ||
                     FBlobPopup->Picture()->Graphic()->Empty();
  TMenuItem* Items = FPictureMenu->Items();
  Items->Items(pmiCut)->SetEnabled(!Empty && !ReadOnly);
  Items->Items(pmiCopy)->SetEnabled(!Empty);
  Items->Items(pmiPaste)->SetEnabled(!ReadOnly && Clipboard()->HasFormat(CF_PICTURE));
  Items->Items(pmiDelete)->SetEnabled(!Empty && !ReadOnly);
  Items->Items(pmiSave)->SetEnabled(!Empty);
  Items->Items(pmiLoad)->SetEnabled(!ReadOnly);
  // Save and Load get their enabled state either way, but they are shown only when
  // GetShowExPopupItems is true.
  Items->Items(pmiSave)->SetVisible(GetShowExPopupItems());
  Items->Items(pmiLoad)->SetVisible(GetShowExPopupItems());
}

void TzvInplaceBlobEdit::PictureMenuClick(TObject* Sender) {
  auto* Item = dynamic_cast<TMenuItem*>(Sender);
  if (!Item || !FBlobPopup) return;
  switch (Item->Tag()) {
    case pmiCut: FBlobPopup->CutToClipboard(); break;
    case pmiCopy: FBlobPopup->CopyToClipboard(); break;
    case pmiPaste: FBlobPopup->PasteFromClipboard(); break;
    case pmiDelete: FBlobPopup->DeletePicture(); break;
    case pmiSave: FBlobPopup->SaveToFile(); break;
    case pmiLoad: FBlobPopup->LoadFromFile(); break;
    default: break;
  }
}

// ---- painting the closed editor ----

void TzvInplaceBlobEdit::PaintWindow(HDC DC) {
  TRect Area = ClientRect();
  TRect Button;
  GetButtonRect(Button);
  Area.Right = Button.Left;
  // At least 1 pixel each way, so a cell as narrow as its button still gets a valid memory bitmap.
  const int Width = std::max(1, int(Area.Width()));
  const int Height = std::max(1, int(Area.Height()));
  HDC Memory = CreateCompatibleDC(DC);
  HBITMAP Bitmap = CreateCompatibleBitmap(DC, Width, Height);
  HGDIOBJ OldBitmap = SelectObject(Memory, Bitmap);
  // The content is drawn off-screen and copied in one blit to avoid flicker. The copied area is
  // then clipped out, so the base paint only draws the button.
  PaintContent(Memory, {0, 0, Width, Height});
  BitBlt(DC, Area.Left, Area.Top, Width, Height, Memory, 0, 0, SRCCOPY);
  SelectObject(Memory, OldBitmap);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
  ExcludeClipRect(DC, Area.Left, Area.Top, Area.Left + Width, Area.Top + Height);
  TzvInplaceDropDownEdit::PaintWindow(DC);
}

void TzvInplaceBlobEdit::PaintContent(HDC DC, const TRect& Area) {
  HBRUSH Brush = CreateSolidBrush(ColorToRGB(Color()));
  FillRect(DC, &Area, Brush);
  DeleteObject(Brush);
  TRect R = Area;
  InflateRect(&R, -1, -1);
  const TzvBlobPaintStyle Style = GetBlobPaintStyle();
  if (Style == bpsIcon) {
    PaintIcon(DC, R);
    return;
  }
  std::string Text;
  // bpsText shows the field's text. bpsDefault shows the editor's own unmasked text.
  if (Style == bpsText)
    GetBlobText(Text);
  else
    Text = GetUnmaskedText();
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, ColorToRGB(Font()->Color()));
  HGDIOBJ OldFont = SelectObject(DC, Font()->Handle());
  UINT Flags = DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS | DT_TOP | DT_LEFT;
  // Text without CR or LF is drawn on a single line and cut with an ellipsis. Text with line
  // breaks keeps them within R.
  if (Text.find_first_of("\r\n") == std::string::npos) Flags |= DT_SINGLELINE;
  DrawText(DC, Text.c_str(), int(Text.size()), &R, Flags);
  SelectObject(DC, OldFont);
}
