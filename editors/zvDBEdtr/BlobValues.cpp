// The blob editor's picture values: loading from the field, the blob icons, writing back into the
// field, the clipboard and the picture dialogs.

#include "editors/zvDBEdtr.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ImgList.h"

// ---- the popup ----

void TCustomzvBlobPopup::LoadPicture(TField* Field) {
  // A picture the field's value cannot be read into is not an error here: the graphic is emptied
  // and the popup shows nothing.
  try {
    LoadPictureFromBlob(Picture(), FGraphicClass, Field ? Field->Value() : Variant::MakeNull());
  } catch (Exception&) {
    Picture()->SetGraphic(nullptr);
  }
  // Each load starts at the top-left corner, so scroll bars sized for the previous picture are not
  // kept.
  FScrollPos = {0, 0};
  UpdateScrollBars();
}

void TCustomzvBlobPopup::CopyToClipboard() {
  if (!IsPictureKind() || !HasGraphic()) return;
  Clipboard()->Assign(FPicture);
}

void TCustomzvBlobPopup::PasteFromClipboard() {
  // Pasting needs a picture-kind popup that is writable and a clipboard holding a picture,
  // otherwise it does nothing.
  if (!IsPictureKind() || FReadOnly || !Clipboard()->HasFormat(CF_PICTURE)) return;
  try {
    Picture()->Assign(Clipboard());
  } catch (...) {
    ClosePopup();
    throw;
  }
  PictureChanged();
}

void TCustomzvBlobPopup::LoadFromFile() {
  if (!IsPictureKind() || FReadOnly) return;
  RunDialog([this] {
    TOwned<TOpenPictureDialog> Dialog(New<TOpenPictureDialog>(nullptr));
    if (!Dialog->Execute()) return;
    try {
      Picture()->LoadFromFile(Dialog->FileName());
    } catch (...) {
      ClosePopup();
      throw;
    }
    PictureChanged();
  });
}

void TCustomzvBlobPopup::SaveToFile() {
  if (!IsPictureKind() || !HasGraphic()) return;
  RunDialog([this] {
    TOwned<TSavePictureDialog> Dialog(New<TSavePictureDialog>(nullptr));
    // The filter and default extension come from the class of the graphic now shown, so the file
    // is offered in that graphic's own format.
    const TGraphicClass Class = FPicture->Graphic()->ClassType();
    Dialog->SetFilter(GraphicFilter(Class));
    Dialog->SetDefaultExt(GraphicExtension(Class));
    if (Dialog->Execute()) FPicture->SaveToFile(Dialog->FileName());
  });
}

// ---- the editor ----

int TzvInplaceBlobEdit::GetIconIndex() {
  TField* F = GetField();
  if (!F) return 1;
  int Index = GetBlobImageIndex(F);
  // With no field the index is 1; for a null value in an open dataset the icon one place lower in
  // the list is used.
  if (F->DataSet() && F->DataSet()->Active() && F->IsNull()) --Index;
  return Index;
}

void TzvInplaceBlobEdit::PaintIcon(HDC DC, const TRect& Area) {
  TCustomImageList* Images = BlobImages();
  const int Index = GetIconIndex();
  if (!Images || Index < 0 || Index >= Images->Count()) return;
  TCanvas Canvas;
  TCanvasDCScope Scope(&Canvas, DC);
  // The icon is centred in Area: a 20-pixel-wide area and a 16-pixel image give a left offset of
  // (20 - 16) / 2 = 2.
  Images->Draw(&Canvas, Area.Left + (Area.Width() - Images->Width()) / 2, Area.Top + (Area.Height() - Images->Height()) / 2,
               Index);
}

void TzvInplaceBlobEdit::StorePicture(TField* Field) {
  TPicture* Picture = FBlobPopup->HasPicture() ? FBlobPopup->Picture() : nullptr;
  // The dataset is put into edit before either branch, so both clearing and assigning write into
  // an editable record.
  if (Field->DataSet()) Field->DataSet()->Edit();
  if (!Picture || !Picture->Graphic() || Picture->Graphic()->Empty()) {
    Field->Clear();
    return;
  }
  DoAssignPicture(Picture);
  TGraphic* Graphic = Picture ? Picture->Graphic() : nullptr;
  if (!Graphic) return;
  // Bitmaps are assigned to the field directly; every other graphic class goes through
  // SaveGraphicToBlob.
  if (dynamic_cast<TBitmap*>(Graphic))
    Field->Assign(Graphic);
  else
    SaveGraphicToBlob(Graphic, Field);
}
