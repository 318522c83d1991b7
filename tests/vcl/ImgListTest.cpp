// Image lists: editing with change links, drawing styles, streaming of the images, drag images.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GraphicsTestUtil.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Bmp.h"
#include "platform/vcl/ImgList.h"

namespace {

// A W x H bitmap per colour, side by side: a strip of images.
TOwned<TBitmap> Strip(std::initializer_list<TColor> Colours, int W = 4, int H = 4) {
  TOwned<TBitmap> B = WhiteBitmap(int(Colours.size()) * W, H);
  int X = 0;
  for (TColor C : Colours) {
    B->Canvas()->Brush()->SetColor(C);
    B->Canvas()->FillRect(Bounds(X, 0, W, H));
    X += W;
  }
  return B;
}

// The colour each image shows at its centre, drawn over white.
std::vector<TColor> Colours(TCustomImageList* L) {
  std::vector<TColor> Result;
  for (int I = 0; I < L->Count(); ++I) {
    TOwned<TBitmap> B = WhiteBitmap(L->Width(), L->Height());
    L->Draw(B->Canvas(), 0, 0, I);
    Result.push_back(PixelOf(B.get(), L->Width() / 2, L->Height() / 2));
  }
  return Result;
}

// Declared first in a test: every drawing object the test made is gone when it ends.
struct TNoLeaks {
  int Before = GdiObjectCount();
  ~TNoLeaks() { EXPECT_EQ(GdiObjectCount(), Before) << "drawing objects leaked"; }
};

TOwned<TImageList> SmallList() {
  TOwned<TImageList> L(New<TImageList>(nullptr));
  L->SetWidth(4);
  L->SetHeight(4);
  return L;
}

TEST(ImageList, Defaults) {
  TOwned<TImageList> L(New<TImageList>(nullptr));
  EXPECT_EQ(L->Width(), 16);
  EXPECT_EQ(L->Height(), 16);
  EXPECT_EQ(L->Count(), 0);
  EXPECT_TRUE(L->Masked());
  EXPECT_EQ(L->BkColor(), clNone);
  EXPECT_EQ(L->BlendColor(), clNone);
  EXPECT_EQ(L->DrawingStyle(), dsNormal);
  EXPECT_EQ(L->ImageType(), itImage);
  EXPECT_FALSE(L->ShareImages());
  EXPECT_EQ(L->AllocBy(), 4);
  EXPECT_EQ(L->GetImageBitmap(), nullptr);
}

TEST(ImageList, EditingTellsEveryLink) {
  TNoLeaks NoLeaks;
  TOwned<TImageList> L = SmallList();
  TOwned<TChangeLink> A(New<TChangeLink>()), B(New<TChangeLink>());
  int ACount = 0, BCount = 0, Events = 0;
  A->OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, L.get());
    ++ACount;
  };
  B->OnChange = [&](TObject*) { ++BCount; };
  L->OnChange = [&](TObject*) { ++Events; };
  L->RegisterChanges(A.get());
  L->RegisterChanges(B.get());
  EXPECT_EQ(A->Sender(), L.get());

  EXPECT_EQ(L->Add(Strip({clRed, clLime, clBlue}).get(), nullptr), 0);  // a strip adds one image per width
  EXPECT_EQ(Colours(L.get()), (std::vector<TColor>{clRed, clLime, clBlue}));
  EXPECT_EQ(L->AddMasked(Strip({clYellow}).get(), clFuchsia), 3);
  L->Insert(1, Strip({clAqua}).get(), nullptr);
  EXPECT_EQ(Colours(L.get()), (std::vector<TColor>{clRed, clAqua, clLime, clBlue, clYellow}));
  L->Move(0, 3);
  EXPECT_EQ(Colours(L.get()), (std::vector<TColor>{clAqua, clLime, clBlue, clRed, clYellow}));
  L->Move(4, 0);
  EXPECT_EQ(Colours(L.get()), (std::vector<TColor>{clYellow, clAqua, clLime, clBlue, clRed}));
  L->Delete(1);
  L->Replace(0, Strip({clTeal, clNavy}).get(), nullptr);  // the first image of the bitmap
  L->ReplaceMasked(1, Strip({clMaroon}).get(), clFuchsia);
  EXPECT_EQ(Colours(L.get()), (std::vector<TColor>{clTeal, clMaroon, clBlue, clRed}));
  EXPECT_EQ(ACount, 8);
  EXPECT_EQ(BCount, 8);
  EXPECT_EQ(Events, 8);

  // A freed link leaves the list; the others are still told.
  B.reset();
  L->Clear();
  EXPECT_EQ(L->Count(), 0);
  EXPECT_EQ(ACount, 9);
  L->UnRegisterChanges(A.get());
  EXPECT_EQ(A->Sender(), nullptr);
  L->Clear();
  EXPECT_EQ(ACount, 9);
}

TEST(ImageList, BadIndexesAndSizesRaise) {
  TOwned<TImageList> L = SmallList();
  L->Add(Strip({clRed, clLime}).get(), nullptr);
  TOwned<TBitmap> Small = WhiteBitmap(3, 4);
  EXPECT_THROW(L->Add(Small.get(), nullptr), EInvalidOperation);
  EXPECT_THROW(L->Add(nullptr, nullptr), EInvalidOperation);
  EXPECT_THROW(L->Delete(2), EInvalidOperation);
  EXPECT_THROW(L->Replace(-1, Strip({clRed}).get(), nullptr), EInvalidOperation);
  EXPECT_THROW(L->Insert(3, Strip({clRed}).get(), nullptr), EInvalidOperation);
  EXPECT_THROW(L->Move(0, 2), EInvalidOperation);
  EXPECT_THROW(L->SetWidth(0), EInvalidOperation);
  EXPECT_EQ(L->Count(), 2);
  EXPECT_FALSE(L->GetBitmap(2, WhiteBitmap(1, 1).get()));
  // A new size starts the list again.
  L->SetWidth(8);
  EXPECT_EQ(L->Count(), 0);
}

TEST(ImageList, LinksAndUsersForgetAFreedList) {
  class TUser : public TComponent {
   public:
    using TComponent::TComponent;
    TCustomImageList* Images = nullptr;
    void Notification(TComponent* AComponent, TOperation Operation) override {
      TComponent::Notification(AComponent, Operation);
      if (Operation == opRemove && AComponent == Images) Images = nullptr;
    }
  };
  TOwned<TUser> User(New<TUser>(nullptr));
  TOwned<TChangeLink> Link(New<TChangeLink>());
  auto* L = New<TImageList>(nullptr);
  L->RegisterChanges(Link.get());
  User->Images = L;
  L->FreeNotification(User.get());
  L->Free();
  EXPECT_EQ(User->Images, nullptr);
  EXPECT_EQ(Link->Sender(), nullptr);
}

// A 4 x 4 image: a red 2 x 2 centre in a fuchsia frame (the mask colour).
TOwned<TImageList> FramedList() {
  TOwned<TImageList> L = SmallList();
  TOwned<TBitmap> B = Strip({clFuchsia});
  B->Canvas()->Brush()->SetColor(clRed);
  B->Canvas()->FillRect(Rect(1, 1, 3, 3));
  L->AddMasked(B.get(), clFuchsia);
  return L;
}

TOwned<TBitmap> GreenBitmap() {
  TOwned<TBitmap> B = WhiteBitmap(6, 6);
  B->Canvas()->Brush()->SetColor(clLime);
  B->Canvas()->FillRect(Rect(0, 0, 6, 6));
  return B;
}

TEST(ImageListDrawing, StylesAndColours) {
  TNoLeaks NoLeaks;
  struct Case {
    const char* Name;
    TDrawingStyle Style;
    TImageType Type;
    TColor Back, Blend;
    TColor Centre, Frame;
  };
  const Case Cases[] = {
      {"transparent by mask", dsNormal, itImage, clNone, clNone, clRed, clLime},
      {"background colour", dsNormal, itImage, clYellow, clNone, clRed, clYellow},
      {"transparent style", dsTransparent, itImage, clYellow, clNone, clRed, clLime},
      {"selected blends half", dsSelected, itImage, clNone, clBlue, TColor(RGB(128, 0, 128)), clLime},
      {"focus blends a quarter", dsFocus, itImage, clNone, clBlue, TColor(RGB(191, 0, 64)), clLime},
      // The mask in the canvas's text and background colours (font black, brush lime).
      {"mask", dsNormal, itMask, clNone, clNone, clBlack, clLime},
  };
  for (const Case& C : Cases) {
    TOwned<TImageList> L = FramedList();
    L->SetDrawingStyle(C.Style);
    L->SetImageType(C.Type);
    L->SetBkColor(C.Back);
    L->SetBlendColor(C.Blend);
    TOwned<TBitmap> B = GreenBitmap();
    B->Canvas()->Font()->SetColor(clBlack);
    L->Draw(B->Canvas(), 1, 1, 0);
    EXPECT_EQ(PixelOf(B.get(), 2, 2), C.Centre) << C.Name;
    EXPECT_EQ(PixelOf(B.get(), 1, 1), C.Frame) << C.Name;
    EXPECT_EQ(PixelOf(B.get(), 0, 0), clLime) << C.Name;
  }
}

TEST(ImageListDrawing, MaskedAddLeavesBlackUnderTheMask) {
  TOwned<TImageList> L = FramedList();
  TOwned<TBitmap> Strips(New<TBitmap>());
  Strips->SetHandle(CreateBitmapFromSurface(*GetBitmapSurface(L->GetImageBitmap())));
  EXPECT_EQ(PixelOf(Strips.get(), 0, 0), clBlack);
  EXPECT_EQ(PixelOf(Strips.get(), 1, 1), clRed);
  ASSERT_NE(L->GetMaskBitmap(), nullptr);
  EXPECT_EQ(GetBitmapSurface(L->GetMaskBitmap())->Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(GetBitmapSurface(L->GetMaskBitmap())->Pixel(1, 1), 0u);

  // GetBitmap draws into a bitmap of the image's size.
  TOwned<TBitmap> One = GreenBitmap();
  EXPECT_TRUE(L->GetBitmap(0, One.get()));
  EXPECT_EQ(One->Width(), 4);
  EXPECT_EQ(PixelOf(One.get(), 1, 1), clRed);
  EXPECT_EQ(PixelOf(One.get(), 0, 0), clLime);
}

TEST(ImageListDrawing, DisabledImagesAreEmbossed) {
  TNoLeaks NoLeaks;
  TOwned<TImageList> L = FramedList();
  TOwned<TBitmap> B = GreenBitmap();
  L->Draw(B->Canvas(), 1, 1, 0, false);
  const TColor Shadow = TColor(GetSysColor(COLOR_BTNSHADOW)), Light = TColor(GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(PixelOf(B.get(), 2, 2), Shadow);
  EXPECT_EQ(PixelOf(B.get(), 3, 3), Shadow);
  EXPECT_EQ(PixelOf(B.get(), 4, 4), Light);  // the highlight one pixel down and right
  EXPECT_EQ(PixelOf(B.get(), 1, 1), clLime);
}

TEST(ImageListDrawing, OverlaysDrawOverTheImage) {
  TOwned<TImageList> L = SmallList();
  L->Add(Strip({clBlue}).get(), nullptr);
  TOwned<TBitmap> Dot = Strip({clFuchsia});
  Dot->Canvas()->SetPixels(3, 3, clYellow);
  L->AddMasked(Dot.get(), clFuchsia);
  EXPECT_TRUE(L->Overlay(1, 0));
  TOwned<TBitmap> B = GreenBitmap();
  L->DrawOverlay(B->Canvas(), 0, 0, 0, 0);
  EXPECT_EQ(PixelOf(B.get(), 3, 3), clYellow);
  EXPECT_EQ(PixelOf(B.get(), 2, 2), clBlue);
}

TEST(ImageList, AssignAndMaskingKeepTheImages) {
  TNoLeaks NoLeaks;
  TOwned<TImageList> A = FramedList();
  A->Add(Strip({clNavy}).get(), nullptr);
  A->SetBkColor(clYellow);
  TOwned<TImageList> B(New<TImageList>(nullptr));
  B->Assign(A.get());
  EXPECT_EQ(B->Width(), 4);
  EXPECT_EQ(B->BkColor(), clYellow);
  EXPECT_EQ(Colours(B.get()), Colours(A.get()));
  A->Clear();
  EXPECT_EQ(B->Count(), 2) << "a copy, not the same images";

  B->SetMasked(false);
  EXPECT_EQ(B->Count(), 2);
  TOwned<TBitmap> G = GreenBitmap();
  B->Draw(G->Canvas(), 0, 0, 0);
  EXPECT_EQ(PixelOf(G.get(), 0, 0), clBlack) << "without a mask the black under it shows";
}

TEST(ImageList, AddsIconsAtTheListSize) {
  TNoLeaks NoLeaks;
  TOwned<TBitmap> Colour = WhiteBitmap(2, 2), Mask = WhiteBitmap(2, 2);
  Colour->Canvas()->SetPixels(0, 0, clRed);
  Mask->Canvas()->SetPixels(0, 0, clBlack);  // only the top-left pixel is opaque
  TOwned<TIcon> Icon(New<TIcon>());
  Icon->SetBitmaps(Colour->Handle(), Mask->Handle());
  TOwned<TImageList> L = SmallList();
  EXPECT_EQ(L->AddIcon(Icon.get()), 0);
  TOwned<TBitmap> B = GreenBitmap();
  L->Draw(B->Canvas(), 0, 0, 0);
  EXPECT_EQ(RowOf(B.get(), 1, clRed), "##....");
  EXPECT_EQ(RowOf(B.get(), 2, clLime), "######");
}

// ---- streaming ----

std::string Hex(const std::vector<std::uint8_t>& Bytes) {
  static const char* Digits = "0123456789ABCDEF";
  std::string S;
  for (std::uint8_t B : Bytes) S += {Digits[B >> 4], Digits[B & 15]};
  return S;
}

// The "Bitmap" data of a list of Count images of W x H: a header, a BMP of the images four to a row
// and one of the masks.
std::vector<std::uint8_t> ListData(int W, int H, int Count, bool Masked, int StripRows = -1) {
  const int Rows = StripRows >= 0 ? StripRows : (Count + 3) / 4;
  TSurface Images(4 * W, Rows * H), Masks(4 * W, Rows * H);
  Images.Fill(ColorToPixel(RGB(0, 0, 255)));
  std::vector<BYTE> Image, Mask;
  WriteBmp(Images, 24, Image);
  if (Masked) WriteBmp(Masks, 1, Mask);
  std::vector<std::uint8_t> Out = {'Z', 'V', 'I', 'L', 1, 0, std::uint8_t(Masked), 0};
  for (std::uint32_t V : {std::uint32_t(W), std::uint32_t(H), std::uint32_t(Count), std::uint32_t(Image.size()),
                          std::uint32_t(Mask.size())})
    for (int K = 0; K < 4; ++K) Out.push_back(std::uint8_t(V >> (8 * K)));
  Out.insert(Out.end(), Image.begin(), Image.end());
  Out.insert(Out.end(), Mask.begin(), Mask.end());
  return Out;
}

TOwned<TImageList> ReadList(const std::vector<std::uint8_t>& Data) {
  RegisterClass(TImageList::StaticClass());
  TOwned<TImageList> L(New<TImageList>(nullptr));
  ReadComponent("object Images: TImageList\n  Bitmap = {" + Hex(Data) + "}\nend\n", L.get());
  return L;
}

TEST(ImageListStreaming, WritesAndReadsTheImages) {
  TNoLeaks NoLeaks;
  RegisterClass(TImageList::StaticClass());
  TOwned<TImageList> L = FramedList();
  L->SetName("Images");
  L->Add(Strip({clRed, clLime, clBlue, clNavy, clTeal}).get(), nullptr);
  L->SetBkColor(clInfoBk);
  const std::string Text = WriteComponent(L.get());
  EXPECT_EQ(Text.find("object Images: TImageList\n  BkColor = clInfoBk\n  Height = 4\n  Width = 4\n  Bitmap = {"), 0u)
      << Text.substr(0, 200);

  TOwned<TImageList> Copy(New<TImageList>(nullptr));
  ReadComponent(Text, Copy.get());
  EXPECT_EQ(Copy->Count(), 6);
  EXPECT_EQ(Copy->Width(), 4);
  EXPECT_EQ(Colours(Copy.get()), Colours(L.get()));
  // The mask came along: the frame of the first image stays transparent.
  Copy->SetBkColor(clNone);
  TOwned<TBitmap> B = GreenBitmap();
  Copy->Draw(B->Canvas(), 0, 0, 0);
  EXPECT_EQ(PixelOf(B.get(), 0, 0), clLime);
  EXPECT_EQ(WriteComponent(Copy.get()), StringReplace(Text, "  BkColor = clInfoBk\n", "", rfReplaceAll));

  // An empty list writes no Bitmap; an unmasked one reads back unmasked.
  L->Clear();
  EXPECT_EQ(WriteComponent(L.get()).find("Bitmap"), std::string::npos);
  TOwned<TImageList> Plain = ReadList(ListData(3, 2, 5, false));
  EXPECT_FALSE(Plain->Masked());
  EXPECT_EQ(Plain->Count(), 5);
  EXPECT_EQ(Plain->Width(), 3);
  EXPECT_EQ(Colours(Plain.get()), std::vector<TColor>(5, clBlue));
}

TEST(ImageListStreaming, DamagedDataIsRefused) {
  TNoLeaks NoLeaks;
  const auto Good = ListData(4, 4, 5, true);
  auto Patched = [&](size_t At, std::uint8_t V) {
    auto D = Good;
    D[At] = V;
    return D;
  };
  const std::pair<const char*, std::vector<std::uint8_t>> Cases[] = {
      {"signature", Patched(0, 'X')},
      {"version", Patched(4, 2)},
      {"width 0", Patched(8, 0)},
      {"huge height", Patched(14, 1)},
      {"more images than the strip holds", Patched(16, 9)},
      {"no mask for a masked list", [] {
         auto D = ListData(4, 4, 5, false);
         D[6] = 1;
         return D;
       }()},
      {"strip of the wrong size", ListData(4, 4, 5, true, 3)},
      {"bitmaps cut short", std::vector<std::uint8_t>(Good.begin(), Good.end() - 5)},
      {"header cut short", std::vector<std::uint8_t>(Good.begin(), Good.begin() + 20)},
      {"damaged bitmap", Patched(28, 'X')},
  };
  for (const auto& [Name, Data] : Cases) {
    try {
      ReadList(Data);
      ADD_FAILURE() << Name << ": no exception";
    } catch (const EReadError& E) {
      EXPECT_NE(E.Message().find("Image list data is not valid"), std::string::npos) << Name << ": " << E.Message();
    }
  }
  EXPECT_EQ(ReadList(Good)->Count(), 5);
}

// ---- drag images ----

// A screen of 40 x 20 white pixels the drag image is drawn on; windows start at (10, 5).
class DragImages : public ::testing::Test {
 protected:
  void SetUp() override {
    TDragScreenHooks Hooks;
    Hooks.GetScreenDC = [this] { return Screen->Canvas()->Handle(); };
    Hooks.ReleaseScreenDC = [](HDC) {};
    Hooks.RefreshScreen = [this](const TRect& R) {
      Screen->Canvas()->Brush()->SetColor(clWhite);
      Screen->Canvas()->FillRect(R);
    };
    Hooks.WindowOrigin = [](HWND) { return TPoint{10, 5}; };
    ServerHooks = SetDragScreenHooks(std::move(Hooks));
  }
  // The window server's own hooks stay for the tests that follow.
  void TearDown() override { SetDragScreenHooks(std::move(ServerHooks)); }
  int RedPixels() {
    int N = 0;
    for (int Y = 0; Y < Screen->Height(); ++Y)
      for (int X = 0; X < Screen->Width(); ++X) N += PixelOf(Screen.get(), X, Y) == clRed;
    return N;
  }
  TOwned<TBitmap> Screen = WhiteBitmap(40, 20);
  const HWND Window = reinterpret_cast<HWND>(std::uintptr_t(0x1234));
  TDragScreenHooks ServerHooks;
};

TEST_F(DragImages, FollowTheMoves) {
  TOwned<TImageList> L = FramedList();
  EXPECT_FALSE(L->Dragging());
  EXPECT_TRUE(L->SetDragImage(0, 2, 2));
  EXPECT_EQ(L->GetHotSpot(), (TPoint{2, 2}));
  EXPECT_TRUE(L->BeginDrag(Window, 5, 5));
  EXPECT_TRUE(L->Dragging());
  // Window (10, 5) + (5, 5) - hot spot (2, 2): the red centre at (14, 9)..(15, 10).
  EXPECT_EQ(PixelOf(Screen.get(), 14, 9), clRed);
  EXPECT_EQ(PixelOf(Screen.get(), 13, 8), clWhite) << "the frame is transparent";
  EXPECT_EQ(RedPixels(), 4);

  EXPECT_TRUE(L->DragMove(15, 5));
  EXPECT_EQ(PixelOf(Screen.get(), 14, 9), clWhite);
  EXPECT_EQ(PixelOf(Screen.get(), 24, 9), clRed);
  L->HideDragImage();
  EXPECT_EQ(RedPixels(), 0);
  L->ShowDragImage();
  EXPECT_EQ(RedPixels(), 4);
  EXPECT_TRUE(L->EndDrag());
  EXPECT_FALSE(L->Dragging());
  EXPECT_EQ(RedPixels(), 0);
  EXPECT_FALSE(L->EndDrag());
}

TEST_F(DragImages, FreedListEndsItsDrag) {
  {
    TOwned<TImageList> L = FramedList();
    L->SetDragImage(0, 0, 0);
    L->DragLock(Window, 0, 0);
    EXPECT_EQ(RedPixels(), 4);
  }
  EXPECT_EQ(RedPixels(), 0);
}

}  // namespace
