#pragma once
// Graphics objects of the class library: fonts, pens and brushes whose drawing-layer handles are made on
// demand and dropped on every change; the canvas that selects them into a device context before it
// draws; and the graphics (bitmap, icon) with the picture that holds any of them and the registry of
// graphic file formats.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Persistent.h"
#include "platform/base/TypInfo.h"
#include "platform/gdi/Colors.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"

class TStream;
class TFiler;
class TCanvas;
class TBitmap;
class TBitmapCanvas;
class TIcon;
class TSurface;

// ---- colours and character sets by name (registered for form text as "TColor" and "TFontCharset") ----
bool ColorToIdent(int Color, std::string& Ident);
bool IdentToColor(std::string_view Ident, int& Color);
// The clXxx name, else "$00BBGGRR".
std::string ColorToString(TColor Color);
// A clXxx name or a number; raises EConvertError for anything else.
TColor StringToColor(std::string_view S);
bool CharsetToIdent(int Charset, std::string& Ident);
bool IdentToCharset(std::string_view Ident, int& Charset);

// ---- pens, brushes and fonts ----

class TGraphicsObject : public TPersistent {
  ZV_CLASS(TGraphicsObject, TPersistent)
  TNotifyEvent OnChange;

 protected:
  virtual void Changed();
};

using TFontCharset = std::uint8_t;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
ZV_ENUM_NAMES(TFontPitch, "fpDefault", "fpVariable", "fpFixed")
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
ZV_ENUM_NAMES(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
using TFontStyles = zv::TEnumSet<TFontStyle>;

// Size is in points at PixelsPerInch: Size = -Height * 72 / PixelsPerInch, rounded.
class TFont : public TGraphicsObject {
  ZV_CLASS(TFont, TGraphicsObject)
  TFont() = default;
  ~TFont() override;
  static void Publish(TPropertyList& L);
  // Another font's face, size, style, colour, charset and pitch; a font of another PixelsPerInch keeps
  // the point size rather than the height.
  void Assign(TPersistent* Source) override;

  // Made from the properties on first use and kept until one of them (other than Color) changes.
  HFONT Handle();
  // Takes a font handle over (the font deletes it); the properties follow its LOGFONT.
  void SetHandle(HFONT Value);
  bool HandleAllocated() const noexcept { return FHandle != nullptr; }

  const std::string& Name() const noexcept { return FName; }
  void SetName(const std::string& Value);  // an empty name is ignored
  int Height() const noexcept { return FHeight; }
  void SetHeight(int Value);
  int Size() const;
  void SetSize(int Value);
  TFontStyles Style() const noexcept { return FStyle; }
  void SetStyle(TFontStyles Value);
  TColor Color() const noexcept { return FColor; }
  void SetColor(TColor Value);
  TFontCharset Charset() const noexcept { return FCharset; }
  void SetCharset(TFontCharset Value);
  TFontPitch Pitch() const noexcept { return FPitch; }
  void SetPitch(TFontPitch Value);
  int PixelsPerInch() const noexcept { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) noexcept { FPixelsPerInch = Value > 0 ? Value : FPixelsPerInch; }

 private:
  // Tells the users first (a canvas deselects the handle), then deletes the old handle.
  void HandleChanged();

  HFONT FHandle = nullptr;
  std::string FName = "MS Sans Serif";
  int FHeight = -11;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
  int FPixelsPerInch = ScreenDpi;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
ZV_ENUM_NAMES(TPenStyle, "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame")
enum TPenMode {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};
ZV_ENUM_NAMES(TPenMode, "pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
              "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask",
              "pmXor", "pmNotXor")
// The mix mode (R2_xxx) of a pen mode.
int PenModeToRop2(TPenMode Mode);

class TPen : public TGraphicsObject {
  ZV_CLASS(TPen, TGraphicsObject)
  TPen() = default;
  ~TPen() override;
  static void Publish(TPropertyList& L);
  void Assign(TPersistent* Source) override;

  // The mode is not part of the handle: the canvas sets it as the DC's mix mode.
  HPEN Handle();
  void SetHandle(HPEN Value);  // takes the handle over

  TColor Color() const noexcept { return FColor; }
  void SetColor(TColor Value);
  int Width() const noexcept { return FWidth; }
  void SetWidth(int Value);  // values below 1 are ignored
  TPenStyle Style() const noexcept { return FStyle; }
  void SetStyle(TPenStyle Value);
  TPenMode Mode() const noexcept { return FMode; }
  void SetMode(TPenMode Value);

 private:
  void HandleChanged();

  HPEN FHandle = nullptr;
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
ZV_ENUM_NAMES(TBrushStyle, "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
              "bsCross", "bsDiagCross")

class TBrush : public TGraphicsObject {
  ZV_CLASS(TBrush, TGraphicsObject)
  TBrush() = default;
  ~TBrush() override;
  static void Publish(TPropertyList& L);
  void Assign(TPersistent* Source) override;

  HBRUSH Handle();
  void SetHandle(HBRUSH Value);  // takes the handle over

  TColor Color() const noexcept { return FColor; }
  // A clear brush given a colour becomes solid.
  void SetColor(TColor Value);
  TBrushStyle Style() const noexcept { return FStyle; }
  void SetStyle(TBrushStyle Value);
  // A pattern brush of the bitmap's pixels as they are when the handle is made; the brush does not own
  // the bitmap.
  TBitmap* Bitmap() const noexcept { return FBitmap; }
  void SetBitmap(TBitmap* Value);

 private:
  void HandleChanged();

  HBRUSH FHandle = nullptr;
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
};

// ---- the canvas ----

enum TCanvasStates { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = zv::TEnumSet<TCanvasStates>;
constexpr TCanvasState csAllValid{csHandleValid, csFontValid, csPenValid, csBrushValid};

using TCopyMode = std::int32_t;
constexpr TCopyMode cmBlackness = TCopyMode(BLACKNESS);
constexpr TCopyMode cmDstInvert = TCopyMode(DSTINVERT);
constexpr TCopyMode cmMergeCopy = TCopyMode(MERGECOPY);
constexpr TCopyMode cmMergePaint = TCopyMode(MERGEPAINT);
constexpr TCopyMode cmNotSrcCopy = TCopyMode(NOTSRCCOPY);
constexpr TCopyMode cmNotSrcErase = TCopyMode(NOTSRCERASE);
constexpr TCopyMode cmPatCopy = TCopyMode(PATCOPY);
constexpr TCopyMode cmPatInvert = TCopyMode(PATINVERT);
constexpr TCopyMode cmPatPaint = TCopyMode(PATPAINT);
constexpr TCopyMode cmSrcAnd = TCopyMode(SRCAND);
constexpr TCopyMode cmSrcCopy = TCopyMode(SRCCOPY);
constexpr TCopyMode cmSrcErase = TCopyMode(SRCERASE);
constexpr TCopyMode cmSrcInvert = TCopyMode(SRCINVERT);
constexpr TCopyMode cmSrcPaint = TCopyMode(SRCPAINT);
constexpr TCopyMode cmWhiteness = TCopyMode(WHITENESS);

class TGraphic;

// Draws on a device context it does not own. Before each drawing call it selects the handles of its
// font, pen and brush that the call needs (and the colours and modes they imply); a change of one of
// them deselects its handle, so the next call selects the new one. A canvas without a device context
// asks CreateHandle for one, which descendants (control and bitmap canvases) override.
class TCanvas : public TPersistent {
  ZV_CLASS(TCanvas, TPersistent)
  friend class TGraphic;
  TCanvas();
  ~TCanvas() override;

  // Everything selected, for drawing through the drawing layer directly; raises EInvalidOperation when
  // the canvas can get no device context.
  HDC Handle();
  // Deselects the objects from the old context first; 0 leaves the canvas without one.
  void SetHandle(HDC Value);
  bool HandleAllocated() const noexcept { return FHandle != nullptr; }

  TFont* Font() const noexcept { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TPen* Pen() const noexcept { return FPen; }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const noexcept { return FBrush; }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TCopyMode CopyMode() const noexcept { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) noexcept { FCopyMode = Value; }
  TPoint PenPos();
  void SetPenPos(TPoint Value) { MoveTo(Value.X, Value.Y); }
  // The part of the context that drawing can reach, in logical coordinates.
  TRect ClipRect();
  TColor Pixels(int X, int Y);
  void SetPixels(int X, int Y, TColor Value);

  void MoveTo(int X, int Y);
  // The end point is not drawn; the pen position moves to it.
  void LineTo(int X, int Y);
  void Polyline(std::span<const TPoint> Points);
  void Polygon(std::span<const TPoint> Points);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  // With the brush; no outline.
  void FillRect(const TRect& R);
  void FrameRect(const TRect& R);
  // Drawn by inverting, so a second call restores the pixels.
  void DrawFocusRect(const TRect& R);
  // Leaves the pen position after the text.
  void TextOut(int X, int Y, const std::string& Text);
  // Text clipped to R; the brush fills R unless it is clear.
  void TextRect(const TRect& R, int X, int Y, const std::string& Text);
  TSize TextExtent(const std::string& Text);
  int TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
  int TextHeight(const std::string& Text) { return TextExtent(Text).cy; }
  // A monochrome graphic draws its 0 bits in the font colour and its 1 bits in the brush colour.
  void Draw(int X, int Y, TGraphic* Graphic);
  void StretchDraw(const TRect& R, TGraphic* Graphic);
  // Stretches Source of Canvas onto Dest through CopyMode.
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
  // Copies Source of Bitmap onto Dest, painting the pixels of Color with the brush instead.
  void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);
  // Deselects the objects, so the next drawing selects them again (after the context was changed behind
  // the canvas's back).
  void Refresh();

  // For drawing from more than one thread; counted.
  void Lock();
  void Unlock();
  bool TryLock();
  int LockCount() const noexcept { return FLockCount; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  // Called when a context is needed and there is none; the default leaves the canvas without one.
  virtual void CreateHandle() {}
  virtual void Changing();
  virtual void Changed();
  // Makes sure of a context and the selected objects Required names.
  void RequiredState(TCanvasState Required);
  TCanvasState State() const noexcept { return FState; }

 private:
  void SelectFont();
  void SelectPen();
  void SelectBrush();
  void DeselectHandles();
  void FontChanged();
  void PenChanged();
  void BrushChanged();

  HDC FHandle = nullptr;
  TCanvasState FState;
  TFont* FFont = nullptr;
  TPen* FPen = nullptr;
  TBrush* FBrush = nullptr;
  TCopyMode FCopyMode = cmSrcCopy;
  TPoint FPenPos{};  // kept while there is no context
  std::recursive_mutex FLock;
  int FLockCount = 0;
};

// A canvas of its own memory context, for measuring text without a window.
// Binds a canvas to a device context for one piece of painting: locked and drawing on the DC while it
// lives, let go again on every path.
class TCanvasDCScope {
 public:
  TCanvasDCScope(TCanvas* Canvas, HDC DC) : FCanvas(Canvas) {
    FCanvas->Lock();
    FCanvas->SetHandle(DC);
  }
  ~TCanvasDCScope() {
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
  }
  TCanvasDCScope(const TCanvasDCScope&) = delete;
  TCanvasDCScope& operator=(const TCanvasDCScope&) = delete;

 private:
  TCanvas* FCanvas;
};

class TMeasureCanvas : public TCanvas {
  ZV_CLASS(TMeasureCanvas, TCanvas)
  TMeasureCanvas() = default;
  ~TMeasureCanvas() override;

 protected:
  void CreateHandle() override;

 private:
  HDC FOwnDC = nullptr;
};

// ---- graphics ----

// An image that can be drawn, stored and exchanged. Streamed as the binary property "Data" when it is
// a published property of a component.
class TGraphic : public TPersistent {
  ZV_CLASS(TGraphic, TPersistent)
  TGraphic() = default;

  virtual bool Empty() = 0;
  virtual int Width() = 0;
  virtual void SetWidth(int Value) = 0;
  virtual int Height() = 0;
  virtual void SetHeight(int Value) = 0;
  virtual bool Transparent() { return FTransparent; }
  virtual void SetTransparent(bool Value);
  bool Modified() const noexcept { return FModified; }
  void SetModified(bool Value);

  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  virtual void LoadFromFile(const std::string& FileName);
  virtual void SaveToFile(const std::string& FileName);
  // The clipboard layer hands data over by handle; a graphic that knows no format raises
  // EInvalidGraphic.
  virtual void LoadFromClipboardFormat(WORD Format, std::uintptr_t Data, HPALETTE Palette);
  virtual void SaveToClipboardFormat(WORD& Format, std::uintptr_t& Data, HPALETTE& Palette);

  void DefineProperties(TFiler* Filer) override;

  TNotifyEvent OnChange;

 protected:
  friend class TCanvas;
  friend class TPicture;
  virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
  virtual void Changed(TObject* Sender);
  // The "Data" property: by default the stream format itself.
  virtual void ReadData(TStream& Stream);
  virtual void WriteData(TStream& Stream);
  // The context of a canvas as it is, for drawing into it without selecting anything.
  static HDC CanvasDC(TCanvas* Canvas);

  bool FTransparent = false;

 private:
  bool FModified = false;
};

using TGraphicClass = TClass;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
ZV_ENUM_NAMES(TPixelFormat, "pfDevice", "pf1bit", "pf4bit", "pf8bit", "pf15bit", "pf16bit", "pf24bit", "pf32bit",
              "pfCustom")
enum TTransparentMode { tmAuto, tmFixed };
ZV_ENUM_NAMES(TTransparentMode, "tmAuto", "tmFixed")

// A bitmap of the drawing layer. Its pixels live in the handle; a bitmap read from a stream keeps no copy
// of the bytes (it writes its pixels anew, at the depth it was read at), and a dormant bitmap keeps only
// BMP bytes and makes the handle again when it is needed.
class TBitmap : public TGraphic {
  ZV_CLASS(TBitmap, TGraphic)
  TBitmap() = default;
  ~TBitmap() override;
  void Assign(TPersistent* Source) override;

  bool Empty() override { return FWidth == 0 || FHeight == 0; }
  int Width() override { return FWidth; }
  void SetWidth(int Value) override { SetSize(Value, FHeight); }
  int Height() override { return FHeight; }
  void SetHeight(int Value) override { SetSize(FWidth, Value); }
  // Keeps the pixels that stay inside; new pixels take the canvas's brush colour (white by default).
  void SetSize(int AWidth, int AHeight);

  TCanvas* Canvas();
  HBITMAP Handle();
  // Takes the handle over (0 empties the bitmap).
  void SetHandle(HBITMAP Value);
  bool HandleAllocated() const noexcept { return FHandle != nullptr; }
  // Hands the handle to the caller, who deletes it; the bitmap is empty afterwards.
  HBITMAP ReleaseHandle();
  // Keeps the image as stream bytes only and deletes the handle.
  void Dormant();
  // Drops the kept stream bytes (the handle is made first when the bitmap is dormant).
  void FreeImage();

  bool Monochrome() const noexcept { return FPixelFormat == pf1bit; }
  void SetMonochrome(bool Value);
  // Our bitmaps hold 32-bit colour or 1-bit pixels; the format decides the depth of saved data
  // (pf4bit/pf8bit with a palette when the colours fit, else 24 bits; pfDevice, pf15bit and pf16bit as
  // 24 bits).
  TPixelFormat PixelFormat() const noexcept { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value);
  // tmAuto: the bottom-left pixel (white for a monochrome bitmap); tmFixed: the colour set.
  TColor TransparentColor();
  void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const noexcept { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);
  // Palettes do nothing at our colour depth; kept for the code that sets it.
  bool IgnorePalette() const noexcept { return FIgnorePalette; }
  void SetIgnorePalette(bool Value) noexcept { FIgnorePalette = Value; }

  // BMP data; an empty stream (nothing left to read) empties the bitmap. Damaged data raises
  // EInvalidGraphic and leaves the bitmap as it was. A memory stream's bytes are read in place.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // An embedded BMP resource (type "BMP", or "BITMAP" with or without a file header); EResNotFound
  // when there is none. Instance is accepted for the classic call and not used.
  void LoadFromResourceName(HINSTANCE Instance, std::string_view ResName);
  // CF_BITMAP (the window server's clipboard format): Data is an HBITMAP, copied in;
  // SaveToClipboardFormat hands out a copy the receiver owns.
  void LoadFromClipboardFormat(WORD Format, std::uintptr_t Data, HPALETTE Palette) override;
  void SaveToClipboardFormat(WORD& Format, std::uintptr_t& Data, HPALETTE& Palette) override;

 protected:
  friend class TBitmapCanvas;
  friend class TCanvas;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // "Data": a 32-bit byte count, then the BMP data.
  void ReadData(TStream& Stream) override;
  void WriteData(TStream& Stream) override;
  // Drawing on the canvas makes the kept stream bytes stale.
  virtual void Changing();

 private:
  void HandleNeeded();
  // Releases the canvas's context, which holds the handle selected.
  void FreeContext();
  // A context with the handle selected, for reading the pixels (the canvas's).
  HDC SourceDC();
  void ReplaceHandle(HBITMAP Value, TPixelFormat Format);
  void ReadBytes(const std::uint8_t* Data, std::size_t Size);

  HBITMAP FHandle = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  std::vector<std::uint8_t> FImage;  // a dormant bitmap's BMP bytes
  TBitmapCanvas* FCanvas = nullptr;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
  bool FIgnorePalette = false;
};

// The canvas of a bitmap: a memory context with the bitmap selected, made on demand.
class TBitmapCanvas : public TCanvas {
  ZV_CLASS(TBitmapCanvas, TCanvas)
  friend class TBitmap;
  explicit TBitmapCanvas(TBitmap* ABitmap) : FBitmap(ABitmap) {}
  ~TBitmapCanvas() override;
  // Deselects and deletes the context (the bitmap's handle is about to change).
  void FreeContext();

 protected:
  void CreateHandle() override;

 private:
  TBitmap* FBitmap;
  HDC FOwnDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
};

// An image with a transparency mask, as icon files (.ico) hold it. Reads the first image of an icon
// file (BMP or PNG data); writes one 32-bit image with its mask. Always drawn transparently.
class TIcon : public TGraphic {
  ZV_CLASS(TIcon, TGraphic)
  TIcon();
  ~TIcon() override;
  void Assign(TPersistent* Source) override;

  bool Empty() override { return FWidth == 0 || FHeight == 0; }
  int Width() override { return FWidth; }
  void SetWidth(int Value) override;   // raises EInvalidGraphicOperation: an icon's size is fixed
  int Height() override { return FHeight; }
  void SetHeight(int Value) override;  // likewise
  void SetTransparent(bool) override {}

  // The colour image (black where transparent) and the monochrome mask (white where transparent);
  // owned by the icon, nullptr when it is empty.
  HBITMAP ColorBitmap() const noexcept { return FColor; }
  HBITMAP MaskBitmap() const noexcept { return FMask; }
  // Copies an image and a mask (nullptr: opaque) of the same size.
  void SetBitmaps(HBITMAP Color, HBITMAP Mask);
  // The window server's icon of the picture, made on first use and owned by the icon; nullptr when
  // the icon is empty.
  HICON Handle();

  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;

 protected:
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

 private:
  void Clear();
  HBITMAP FColor = nullptr;
  HBITMAP FMask = nullptr;
  HICON FHandle = nullptr;
  int FWidth = 0;
  int FHeight = 0;
};

// A PNG image: its pixels, and a transparency mask when the image has pixels that are less than half
// opaque (it is then Transparent and drawn through the mask). The bytes it was read from are kept and
// written back unchanged, so a saved image keeps its alpha.
class TPngImage : public TGraphic {
  ZV_CLASS(TPngImage, TGraphic)
  TPngImage() = default;
  ~TPngImage() override;
  // Another PNG image, or a bitmap's pixels (opaque); nullptr empties the image.
  void Assign(TPersistent* Source) override;

  bool Empty() override { return FWidth == 0 || FHeight == 0; }
  int Width() override { return FWidth; }
  void SetWidth(int Value) override;   // raises EInvalidGraphicOperation: the size comes from the data
  int Height() override { return FHeight; }
  void SetHeight(int Value) override;  // likewise
  // Follows the image's alpha; cannot be set.
  void SetTransparent(bool) override {}

  // The colour image (black where transparent) and the mask (white where transparent, nullptr when the
  // image is opaque); owned by the image.
  HBITMAP ColorBitmap() const noexcept { return FColor; }
  HBITMAP MaskBitmap() const noexcept { return FMask; }

  // PNG data, checked against the surface limits before anything is allocated; damaged data raises
  // EInvalidGraphic and leaves the image as it was. An empty stream empties the image.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // CF_BITMAP, or the registered "PNG" format (a memory block of PNG bytes).
  void LoadFromClipboardFormat(WORD Format, std::uintptr_t Data, HPALETTE Palette) override;
  void SaveToClipboardFormat(WORD& Format, std::uintptr_t& Data, HPALETTE& Palette) override;

 protected:
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

 private:
  void Clear();
  // Keeps the bytes, once read, to write them back unchanged.
  void ReadBytes(std::vector<std::uint8_t> Bytes);
  // Takes the pixels over; Alpha empty for an opaque image.
  void SetPixels(std::unique_ptr<TSurface> Pixels, const std::vector<std::uint8_t>& Alpha);

  HBITMAP FColor = nullptr;
  HBITMAP FMask = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  std::vector<std::uint8_t> FImage;  // the PNG bytes read, written back unchanged
};

// The clipboard format of PNG bytes in a memory block (registered as "PNG").
UINT CF_PNG();

// Holds one graphic of any registered class and streams it with its class name.
class TPicture : public TPersistent {
  ZV_CLASS(TPicture, TPersistent)
  TPicture() = default;
  ~TPicture() override;
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;

  TGraphic* Graphic() const noexcept { return FGraphic; }
  // A copy of Value (of the same class); nullptr empties the picture.
  void SetGraphic(TGraphic* Value);
  // Value itself, taken over with no copy (the picture frees it); nullptr empties the picture.
  void AdoptGraphic(TGraphic* Value);
  // The graphic as a bitmap (an icon), replacing a graphic of another class with an empty one.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
  TIcon* Icon();
  void SetIcon(TIcon* Value) { SetGraphic(Value); }
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }

  // The class registered for the file's extension reads it; an unknown extension raises
  // EInvalidGraphic.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);

  static void RegisterFileFormat(std::string_view Extension, std::string_view Description,
                                 TGraphicClass GraphicClass);
  // The clipboard formats graphic classes read and write (CF_BITMAP for bitmaps, CF_PNG for PNG images),
  // newest registration first: the order a picture is looked for on the clipboard.
  static void RegisterClipboardFormat(WORD Format, TGraphicClass GraphicClass);
  static bool SupportsClipboardFormat(WORD Format);
  static std::vector<std::pair<WORD, TGraphicClass>> ClipboardFormats();
  // Removes every format whose class is GraphicClass or descends from it.
  static void UnregisterGraphicClass(TGraphicClass GraphicClass);

  TNotifyEvent OnChange;

 protected:
  virtual void Changed(TObject* Sender);
  void AssignTo(TPersistent* Dest) override;

 private:
  template <class T>
  T* ForceGraphic();
  void SetNewGraphic(TGraphic* Value);  // takes Value over
  void ReadData(TStream& Stream);
  void WriteData(TStream& Stream);

  TGraphic* FGraphic = nullptr;
};

// Open-dialog filters of the formats whose classes descend from GraphicClass, newest registration
// first: "Bitmaps (*.bmp)|*.bmp", with an "All (...)" entry first when there are several.
std::string GraphicFilter(TGraphicClass GraphicClass);
// The extension (without the dot) registered for exactly GraphicClass; empty when none.
std::string GraphicExtension(TGraphicClass GraphicClass);
// "*.bmp;*.ico" for the formats of GraphicClass and its descendants.
std::string GraphicFileMask(TGraphicClass GraphicClass);
// The class registered for an extension (with or without the dot, any case); nullptr when none.
TGraphicClass FindGraphicClass(std::string_view Extension);
