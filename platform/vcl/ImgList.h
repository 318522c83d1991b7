#pragma once
// Image lists: a component over the drawing layer's image list that draws its images in the list's
// style, tells every user of a change through change links, streams its images as the binary property
// "Bitmap", and drags one of its images over the screen.

#include <cstdint>
#include <vector>

#include "platform/base/Component.h"
#include "platform/base/TypInfo.h"
#include "platform/gdi/ImageList.h"
#include "platform/vcl/Graphics.h"

class TCustomImageList;

// A user's hook into an image list: OnChange (Sender is the list) runs on every change of the list.
// Freeing the link takes it off its list.
class TChangeLink : public TObject {
  ZV_CLASS(TChangeLink, TObject)
  TChangeLink() = default;
  ~TChangeLink() override;

  TCustomImageList* Sender() const noexcept { return FSender; }
  void SetSender(TCustomImageList* Value) noexcept { FSender = Value; }
  virtual void Change();

  TNotifyEvent OnChange;

 private:
  TCustomImageList* FSender = nullptr;
};

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
ZV_ENUM_NAMES(TDrawingStyle, "dsFocus", "dsSelected", "dsNormal", "dsTransparent")
enum TImageType { itImage, itMask };
ZV_ENUM_NAMES(TImageType, "itImage", "itMask")
using TOverlay = std::uint8_t;  // 0..3

class TCustomImageList : public TComponent {
  ZV_CLASS(TCustomImageList, TComponent)
  explicit TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
  ~TCustomImageList() override;
  // Another list's size, settings and images.
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;

  // The drawing layer's list, made on demand.
  HIMAGELIST Handle();
  // Takes a list over (its size becomes the list's); 0 frees the list's own.
  void SetHandle(HIMAGELIST Value);
  bool HandleAllocated() const noexcept { return FHandle != nullptr; }

  int Count() const;
  int Width() const noexcept { return FWidth; }
  // A new size removes every image; sizes outside 1..4096 raise EInvalidOperation.
  void SetWidth(int Value);
  int Height() const noexcept { return FHeight; }
  void SetHeight(int Value);
  bool Masked() const noexcept { return FMasked; }
  void SetMasked(bool Value);
  // The colour behind transparent pixels; clNone draws them transparently.
  TColor BkColor() const noexcept { return FBkColor; }
  void SetBkColor(TColor Value);
  // Blended into images drawn with dsFocus (25%) or dsSelected (50%); clNone and clDefault blend the
  // highlight colour.
  TColor BlendColor() const noexcept { return FBlendColor; }
  void SetBlendColor(TColor Value);
  TDrawingStyle DrawingStyle() const noexcept { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle Value);
  TImageType ImageType() const noexcept { return FImageType; }
  void SetImageType(TImageType Value);
  // A list that shares its images does not free its handle.
  bool ShareImages() const noexcept { return FShareImages; }
  void SetShareImages(bool Value) noexcept { FShareImages = Value; }
  int AllocBy() const noexcept { return FAllocBy; }
  void SetAllocBy(int Value) noexcept { FAllocBy = Value; }

  // Adding cuts the bitmap into images of the list's width (a bitmap smaller than one image raises
  // EInvalidOperation) and answers the index of the first; a mask is white where transparent.
  int Add(TBitmap* Image, TBitmap* Mask);
  // The mask is made of the pixels of MaskColor, which become black in the stored image.
  int AddMasked(TBitmap* Image, TColor MaskColor);
  // The icon scaled to the list's size with its mask.
  int AddIcon(TIcon* Icon);
  void Insert(int Index, TBitmap* Image, TBitmap* Mask);
  void InsertMasked(int Index, TBitmap* Image, TColor MaskColor);
  void InsertIcon(int Index, TIcon* Icon);
  // Replacing takes the first image of the bitmap.
  void Replace(int Index, TBitmap* Image, TBitmap* Mask);
  void ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor);
  void ReplaceIcon(int Index, TIcon* Icon);
  // -1 deletes every image; another index outside the list raises EInvalidOperation.
  void Delete(int Index);
  void Clear() { Delete(-1); }
  void Move(int CurIndex, int NewIndex);

  // In DrawingStyle and ImageType; a disabled image is drawn embossed in the 3-D colours.
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
  // The image with overlay image Overlay (set by Overlay) drawn over it.
  void DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, TOverlay Overlay, bool Enabled = true);
  bool Overlay(int ImageIndex, TOverlay Overlay);
  // Sizes Image to one image and draws image Index into it; false for an index outside the list.
  bool GetBitmap(int Index, TBitmap* Image);
  // All images (four to a row) and their masks, owned by the list; 0 while it is empty.
  HBITMAP GetImageBitmap();
  HBITMAP GetMaskBitmap();

  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);

  TNotifyEvent OnChange;

 protected:
  // Tells every change link, then OnChange.
  virtual void Change();
  // Style: the ILD_ flags of the drawing style, image type and overlay.
  virtual void DoDraw(int Index, TCanvas* Canvas, int X, int Y, UINT Style, bool Enabled = true);

 private:
  void HandleNeeded();
  void FreeHandle();
  // Raises EInvalidOperation unless the bitmap holds at least one image.
  void CheckImage(TBitmap* Image) const;
  void CheckIndex(int Index, int Limit) const;
  // Moves the images [From, From + Count) to start at To by swapping neighbours.
  void MoveImages(int From, int Count, int To);
  // Image Index of List as a bitmap of its own and a monochrome mask (nullptr without a mask).
  static void CopyImage(HIMAGELIST List, int Index, HBITMAP& Image, HBITMAP& Mask);
  void ReadData(TStream& Stream);
  void WriteData(TStream& Stream);

  HIMAGELIST FHandle = nullptr;
  int FWidth = 16;
  int FHeight = 16;
  bool FMasked = true;
  TColor FBkColor = clNone;
  TColor FBlendColor = clNone;
  TDrawingStyle FDrawingStyle = dsNormal;
  TImageType FImageType = itImage;
  bool FShareImages = false;
  int FAllocBy = 4;
  std::vector<TChangeLink*> FClients;
  TBitmap* FMonoBitmap = nullptr;  // for disabled drawing
};

// The drag image functions of a list; one image of one list is dragged at a time.
class TDragImageList : public TCustomImageList {
  ZV_CLASS(TDragImageList, TCustomImageList)
  using TCustomImageList::TCustomImageList;
  ~TDragImageList() override;

  // Starts dragging the image chosen by SetDragImage at (X, Y) of Window.
  bool BeginDrag(HWND Window, int X, int Y);
  // Shows the dragged image over Window at (X, Y), relative to its top-left corner.
  bool DragLock(HWND Window, int XPos, int YPos);
  bool DragMove(int X, int Y);
  void DragUnlock();
  bool EndDrag();
  TPoint GetHotSpot() const noexcept { return FDragHotspot; }
  void HideDragImage();
  void ShowDragImage();
  bool SetDragImage(int Index, int HotSpotX, int HotSpotY);
  bool Dragging() const noexcept { return FDragging; }

 private:
  int FDragIndex = 0;
  TPoint FDragHotspot{};
  HWND FDragWindow = nullptr;
  bool FDragging = false;
};

class TImageList : public TDragImageList {
  ZV_CLASS(TImageList, TDragImageList)
  using TDragImageList::TDragImageList;
  static void Publish(TPropertyList& L);
};
