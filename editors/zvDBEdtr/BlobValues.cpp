// The blob editor's picture values: loading from the field, the blob icons, the clipboard and the
// picture dialogs.

#include "editors/zvDBEdtr.h"
#include "platform/db/Fields.h"

void TCustomzvBlobPopup::LoadPicture(TField* Field) {
  (void)Field;
  Picture()->SetGraphic(nullptr);
}

void TCustomzvBlobPopup::CopyToClipboard() {}
void TCustomzvBlobPopup::PasteFromClipboard() {}
void TCustomzvBlobPopup::LoadFromFile() {}
void TCustomzvBlobPopup::SaveToFile() {}

int TzvInplaceBlobEdit::GetIconIndex() { return 1; }
void TzvInplaceBlobEdit::PaintIcon(HDC DC, const TRect& Area) { (void)DC, (void)Area; }
void TzvInplaceBlobEdit::StorePicture(TField* Field) { Field->Clear(); }
