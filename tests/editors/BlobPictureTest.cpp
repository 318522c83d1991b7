// The blob popup's picture kind over the graphic field Scan: fitted or at its own size with scroll
// bars, scaled to the screen, the picture menu, an unreadable value, what a save writes, and the blob
// icons of the closed editor.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "BlobEditFixture.h"
#include "platform/vcl/Dialogs.h"
#include "platform/base/Streams.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"

namespace {

TColor StripeColour(int I) { return TColor(((I * 37) & 0xFF) | (((I * 91 + 40) & 0xFF) << 8) | (((255 - I * 53) & 0xFF) << 16)); }

// Stripes of 16 pixels, a colour each, across (Vertical false) or down: where a pixel is tells its colour.
TOwned<TBitmap> Stripes(int Width, int Height, bool Vertical) {
  TOwned<TBitmap> B(New<TBitmap>());
  B->SetSize(Width, Height);
  // This makes one stripe more than needed, and for stripes across it rounds the width up. A width
  // of 160 gives (160 + 15) / 16 + 1 = 11 stripes, and the last one lies outside the bitmap, where
  // GDI clips the fill.
  const int Count = (Vertical ? Height : Width + 15) / 16 + 1;
  for (int I = 0; I < Count; ++I) {
    B->Canvas()->Brush()->SetColor(StripeColour(I));
    const TRect R = Vertical ? TRect{0, I * 16, Width, I * 16 + 16} : TRect{I * 16, 0, I * 16 + 16, Height};
    B->Canvas()->FillRect(R);
  }
  return B;
}

// Adds helpers for the picture kind to the blob fixture.
class BlobPictureTest : public BlobEditTest {
 protected:
  // Writes a graphic into Scan through the field's Assign, inside an edit and post.
  void StoreScan(TGraphic* Graphic) {
    Documents->Edit();
    Scan->Assign(Graphic);
    Documents->Post();
  }
  // Sets the picture kind first and runs the caller's Setup after it, so a Setup may change
  // anything else. The editor works on Scan.
  TTestBlobEdit* OpenPicture(const std::function<void(TTestBlobEdit*)>& Setup = {}) {
    return OpenBlob([&](TTestBlobEdit* B) {
      B->Kind = bpkPicture;
      if (Setup) Setup(B);
    }, Scan);
  }
  // Reads the colour from a screenshot of the screen, so the checks see what was painted rather
  // than the bitmap held in memory.
  COLORREF ScreenPixel(TWinControl* C, int X, int Y) {
    const TPoint P = C->ClientToScreen({X, Y});
    return THeadless::Screenshot()->PixelColor(P.X, P.Y);
  }
};

// A 160 by 96 picture fits the popup. The client area takes its exact size, no scroll bar appears,
// and the pixel at x = 83 shows stripe 5, since 83 / 16 = 5.
TEST_F(BlobPictureTest, AFittedPictureSizesThePopupAndFillsItsClientArea) {
  StoreScan(Stripes(160, 96, false).get());
  auto* E = OpenPicture();
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  ASSERT_TRUE(P->HasPicture());
  EXPECT_EQ(P->Picture()->Width(), 160);
  EXPECT_EQ(P->ClientWidth(), 160);
  EXPECT_EQ(P->ClientHeight(), 96);
  EXPECT_EQ(ScreenPixel(P, 3, 50), ColorToRGB(StripeColour(0)));
  EXPECT_EQ(ScreenPixel(P, 16 * 5 + 3, 50), ColorToRGB(StripeColour(5)));
  EXPECT_EQ(GetWindowLong(P->Handle(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
}

// A 2000 by 1000 picture is wider than the work area. The window takes the 1024-pixel width, and
// the client area keeps the 2:1 aspect within 0.02.
TEST_F(BlobPictureTest, APictureLargerThanTheScreenIsScaledWithItsAspect) {
  StoreScan(Stripes(2000, 1000, false).get());
  auto* E = OpenPicture();
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  TRect R;
  GetWindowRect(P->Handle(), &R);
  EXPECT_EQ(R.Width(), 1024) << "the whole work area's width";
  EXPECT_NEAR(double(P->ClientWidth()) / P->ClientHeight(), 2.0, 0.02);
  // Opened below the editor, the picture at its top-left corner.
  TRect Editor;
  GetWindowRect(E->Handle(), &Editor);
  EXPECT_EQ(R.Top, Editor.Bottom);
}

// With AutoSize off and a 200-pixel height, the 800-pixel-tall stripes need a vertical scroll bar.
// A line step is SM_CYVSCROLL and a page is the client height.
TEST_F(BlobPictureTest, AtItsOwnSizeTheScrollBarsStayWithinThePicture) {
  StoreScan(Stripes(120, 800, true).get());
  auto* E = OpenPicture([](TTestBlobEdit* B) {
    B->AutoSize = false;
    B->PopupHeight = 200;
  });
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  ASSERT_TRUE(GetWindowLong(P->Handle(), GWL_STYLE) & WS_VSCROLL);
  const int Page = P->ClientHeight();
  const int Line = GetSystemMetrics(SM_CYVSCROLL);
  // The down arrow at the bottom of the vertical bar, then the track just above it.
  TRect Window;
  GetWindowRect(P->Handle(), &Window);
  // This point lies half a line right of the client area and half a line above its bottom, which
  // is the bar's down arrow.
  const TPoint Bottom = P->ClientToScreen({P->ClientWidth() + Line / 2, Page - Line / 2});
  THeadless::Click(Bottom.X, Bottom.Y);
  Pump();
  EXPECT_EQ(P->ScrollPos().Y, Line);
  // Row 0 now shows picture row Line, which belongs to stripe Line / 16.
  EXPECT_EQ(ScreenPixel(P, 5, 0), ColorToRGB(StripeColour(Line / 16)));
  // Just above the arrow is the track, so this click pages down from Line to Line + Page.
  THeadless::Click(Bottom.X, Bottom.Y - Line - 4);
  Pump();
  EXPECT_EQ(P->ScrollPos().Y, Line + Page);
  // Each message starts from where the last one left the offset, and the offset stays within 0 and
  // 800 - Page. A thumb at 799 stops at the end, a line up from the end takes off one Line, and a
  // page down from there returns to the end.
  const struct {
    int Code, Thumb, Expected;
  } Cases[] = {
      {SB_BOTTOM, 0, 800 - Page}, {SB_TOP, 0, 0}, {SB_THUMBPOSITION, 100, 100}, {SB_THUMBPOSITION, 799, 800 - Page},
      {SB_LINEUP, 0, 800 - Page - Line}, {SB_PAGEDOWN, 0, 800 - Page}, {SB_THUMBPOSITION, 205, 204},
  };
  for (const auto& C : Cases) {
    SendMessage(P->Handle(), WM_VSCROLL, MAKEWPARAM(C.Code, C.Thumb), 0);
    Pump();
    EXPECT_EQ(P->ScrollPos().Y, C.Expected) << C.Code << " " << C.Thumb;
    // Row 2 of the window shows picture row offset + 2, whose stripe is that row divided by 16.
    const int Stripe = (P->ScrollPos().Y + 2) / 16;
    EXPECT_EQ(ScreenPixel(P, 5, 2), ColorToRGB(StripeColour(Stripe))) << "the window shows what the offset says";
  }
  // A taller window keeps the offset inside the picture.
  SendMessage(P->Handle(), WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  // After SB_BOTTOM the offset sits at the end. Making the window 300 pixels taller must pull the
  // offset back so the picture's bottom meets the client area's bottom.
  SetWindowPos(P->Handle(), nullptr, 0, 0, P->Width(), P->Height() + 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  EXPECT_EQ(P->ScrollPos().Y, 800 - P->ClientHeight());
}

// The picture menu has six items tagged 0 to 5, and with ExItems off the save and load items are
// hidden. OK starts disabled. Delete from the menu empties the picture, marks it modified and
// keeps the focus, so OK can then clear the field.
TEST_F(BlobPictureTest, DeletingThroughTheMenuAndOKClearsTheField) {
  StoreScan(Stripes(40, 30, false).get());
  auto* E = OpenPicture([](TTestBlobEdit* B) { B->ShowMenu = true; });
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  TMenuItem* Items = E->PictureMenu()->Items();
  ASSERT_EQ(Items->Count(), 6);
  const char* Captions[] = {"Cu&t", "&Copy", "&Paste", "&Delete", "&Save to file...", "&Load from file..."};
  for (int I = 0; I < 6; ++I) {
    EXPECT_EQ(Items->Items(I)->Caption(), Captions[I]);
    EXPECT_EQ(Items->Items(I)->Tag(), I);
  }
  EXPECT_TRUE(Items->Items(3)->Enabled());
  EXPECT_FALSE(Items->Items(4)->Visible()) << "the extra items only when asked";
  EXPECT_FALSE(CaptionInk(P, bpbOK) == GetSysColor(COLOR_BTNTEXT));
  const TPoint Inside = P->ClientToScreen({10, 10});
  THeadless::Click(Inside.X, Inside.Y, VK_RBUTTON);
  // D is Delete's accelerator in the open menu.
  THeadless::KeyPress('D');
  Pump();
  // Having no graphic and having an empty one both count as no picture.
  EXPECT_FALSE(P->Picture()->Graphic() && !P->Picture()->Graphic()->Empty());
  EXPECT_TRUE(P->Modified());
  EXPECT_EQ(ScreenPixel(P, 10, 10), ColorToRGB(P->Color())) << "repainted empty";
  EXPECT_EQ(GetFocus(), P->Handle());
  ClickButton(P, bpbOK);
  EXPECT_TRUE(Scan->IsNull());
  EXPECT_EQ(Saves, 1);
}

// A value that does not load as a picture still opens the popup, which then shows nothing but its
// own colour.
TEST_F(BlobPictureTest, AnUnreadableValueShowsEmpty) {
  Documents->Edit();
  Scan->SetAsString(std::string("\x01\x00\x00\x01\xff\x00\x00\x00BMgarbage", 17));
  Documents->Post();
  auto* E = OpenPicture();
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  EXPECT_TRUE(IsWindowVisible(P->Handle()));
  EXPECT_FALSE(P->Picture()->Graphic() && !P->Picture()->Graphic()->Empty());
  EXPECT_EQ(ScreenPixel(P, 5, 5), ColorToRGB(P->Color()));
}

// A bitmap stored through Assign is written back with a header ahead of its own bytes, which begin
// at offset 8 with BM. A PNG opened with Graphic set to TPngImage is written back byte for byte,
// with no header.
TEST_F(BlobPictureTest, ASaveWritesABitmapWithTheHeaderAndOtherGraphicsBare) {
  // A bitmap through the field's Assign: the header first.
  StoreScan(Stripes(8, 8, false).get());
  auto* E = OpenPicture();
  THeadless::KeyPress(VK_F4);
  Pump();
  // Forcing Modified lets Ctrl+Enter save the picture unchanged.
  E->BlobPopup()->SetModified(true);
  THeadless::KeyPress(VK_RETURN, THeadless::Ctrl);
  Pump();
  EXPECT_EQ(Saves, 1);
  std::string Bytes = Scan->AsString();
  ASSERT_GT(Bytes.size(), 10u);
  EXPECT_TRUE(IsGraphicHeader(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size()));
  EXPECT_EQ(Bytes.substr(8, 2), "BM");
  // The first editor is freed and the dataset cancelled before the PNG is stored.
  E->Free();
  Documents->Cancel();

  // A PNG as its own stream.
  TSurface S(5, 4);
  S.Fill(0x0000FF);
  std::vector<BYTE> Png;
  S.SavePng(Png);
  Documents->Edit();
  Scan->SetAsString(std::string(Png.begin(), Png.end()));
  Documents->Post();
  auto* Second = OpenPicture([](TTestBlobEdit* B) { B->Graphic = TPngImage::StaticClass(); });
  THeadless::KeyPress(VK_F4);
  Pump();
  ASSERT_NE(dynamic_cast<TPngImage*>(Second->BlobPopup()->Picture()->Graphic()), nullptr);
  Second->BlobPopup()->SetModified(true);
  THeadless::KeyPress(VK_RETURN, THeadless::Ctrl);
  Pump();
  EXPECT_EQ(Scan->AsString(), std::string(Png.begin(), Png.end()));
}

// The icon index follows the field on an appended record where only Id and Raw are set. No field
// and the filled Raw give 1, the memo gives 2 and the graphic 4, while the first record's filled
// memo gives 3.
TEST_F(BlobPictureTest, TheClosedEditorShowsTheIconOfItsValue) {
  Documents->Append();
  Documents->FieldByName("Id")->SetAsInteger(2);
  Raw->SetAsString("x");
  Documents->Post();
  const struct {
    TField* Field;
    int Index;
  } Cases[] = {{nullptr, 1}, {Notes, 2}, {Scan, 4}, {Raw, 1}};
  for (const auto& C : Cases) {
    auto* E = OpenBlob({}, C.Field);
    if (!C.Field) E->Field = nullptr;
    EXPECT_EQ(E->GetIconIndex(), C.Index) << (C.Field ? C.Field->FieldName() : "none");
    E->Free();
  }
  Documents->First();
  auto* Memo = OpenBlob();
  EXPECT_EQ(Memo->GetIconIndex(), 3) << "a filled memo";
  // The icon drawn in the middle of the cell, not just the cell's colour.
  TRect Button;
  Memo->GetButtonRect(Button);
  // Half of the button's left edge is the middle of the area before the button, where the icon is
  // drawn.
  const int Middle = Button.Left / 2;
  bool Drawn = false;
  // Any pixel in a 13-column band, away from the top and bottom two rows, that differs from the
  // editor colour shows the icon was drawn.
  for (int X = Middle - 6; X <= Middle + 6; ++X)
    for (int Y = 2; Y < Memo->ClientHeight() - 2; ++Y)
      Drawn = Drawn || ScreenPixel(Memo, X, Y) != ColorToRGB(Memo->Color());
  EXPECT_TRUE(Drawn);
}

// Copy keys put the picture on the clipboard and keep it, and cut keys put it there and remove it.
// Paste keys start from an emptied field with a 24 by 12 bitmap on the clipboard.
TEST_F(BlobPictureTest, PictureActionsByKeys) {
  StoreScan(Stripes(40, 30, false).get());
  auto Graphic = [](TCustomzvBlobPopup* P) { return P->Picture()->Graphic() && !P->Picture()->Graphic()->Empty(); };
  const struct {
    const char* Name;
    UINT Key, Modifiers;
    bool OnClipboardAfter, PictureAfter;
  } Cases[] = {
      {"Ctrl+C copies", 'C', THeadless::Ctrl, true, true},      {"Ctrl+Ins copies", VK_INSERT, THeadless::Ctrl, true, true},
      {"Ctrl+X cuts", 'X', THeadless::Ctrl, true, false},       {"Shift+Del cuts", VK_DELETE, THeadless::Shift, true, false},
      {"Ctrl+V pastes", 'V', THeadless::Ctrl, false, true},     {"Shift+Ins pastes", VK_INSERT, THeadless::Shift, false, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Only the paste cases have OnClipboardAfter false, so that field tells them apart.
    const bool Paste = !C.OnClipboardAfter;
    // Clearing first means HasFormat reflects only what this case did. A paste leaves the
    // clipboard it read in place.
    Clipboard()->Clear();
    if (Paste) {
      TOwned<TBitmap> Small(Stripes(24, 12, false));
      Clipboard()->Assign(Small.get());
      Documents->Edit();
      Scan->Clear();
      Documents->Post();
    }
    auto* E = OpenPicture();
    THeadless::KeyPress(VK_F4);
    Pump();
    TCustomzvBlobPopup* P = E->BlobPopup();
    THeadless::KeyPress(C.Key, C.Modifiers);
    Pump();
    EXPECT_EQ(Clipboard()->HasFormat(CF_PICTURE), C.OnClipboardAfter || Paste);
    EXPECT_EQ(Graphic(P), C.PictureAfter);
    // Only a paste or a cut changes the picture.
    EXPECT_EQ(P->Modified(), Paste || !C.PictureAfter) << "a copy changes nothing";
    if (Paste) {
      EXPECT_EQ(P->Picture()->Width(), 24);
    }
    THeadless::KeyPress(VK_ESCAPE);
    Pump();
    E->Free();
    Pump();
    // A paste case emptied the field, so the 40 by 30 picture is stored again for the next case.
    if (Paste) StoreScan(Stripes(40, 30, false).get());
  }
}

// With an empty clipboard, Paste (item 2) is disabled. A PNG placed by another program enables it
// when the menu opens, and P pastes the 6-pixel-wide picture.
TEST_F(BlobPictureTest, PasteEnablesItselfForAPictureFromAnotherProgramAndAFailingPasteCloses) {
  Clipboard()->Clear();
  auto* E = OpenPicture([](TTestBlobEdit* B) { B->ShowMenu = true; });
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  TMenuItem* Paste = E->PictureMenu()->Items()->Items(2);
  EXPECT_FALSE(Paste->Enabled());
  TSurface S(6, 5);
  S.Fill(0x00FF00);
  std::vector<BYTE> Png;
  S.SavePng(Png);
  THeadless::SetForeignClipboard("image/png", Png);
  Pump();
  // The menu is brought up to date as it opens.
  const TPoint Inside = P->ClientToScreen({10, 10});
  THeadless::Click(Inside.X, Inside.Y, VK_RBUTTON);
  THeadless::KeyPress('P');
  Pump();
  EXPECT_TRUE(Paste->Enabled());
  EXPECT_EQ(P->Picture()->Width(), 6);
  EXPECT_TRUE(P->Modified());

  // Only the first 40 bytes of the PNG are offered. They still count as a picture, but reading
  // them throws, and the throw closes the popup without saving.
  std::vector<BYTE> Damaged(Png.begin(), Png.begin() + 40);
  THeadless::SetForeignClipboard("image/png", Damaged);
  Pump();
  ASSERT_TRUE(Clipboard()->HasFormat(CF_PICTURE)) << "offered as a picture, damaged inside";
  EXPECT_THROW(P->PasteFromClipboard(), Exception);
  EXPECT_FALSE(IsWindowVisible(P->Handle())) << "a failing paste closes the popup";
  EXPECT_EQ(Saves, 0);
}

// Loads and saves through the picture dialogs in a temporary folder, which the TRemove destructor
// deletes at the end.
TEST_F(BlobPictureTest, LoadAndSaveThroughThePictureDialogsKeepThePopupOpen) {
  char Template[] = "/tmp/zvblob-XXXXXX";
  ASSERT_NE(mkdtemp(Template), nullptr);
  const std::filesystem::path Folder(Template);
  struct TRemove {
    std::filesystem::path Path;
    ~TRemove() { std::filesystem::remove_all(Path); }
  } Remove{Folder};
  Stripes(30, 20, false)->SaveToFile((Folder / "in.bmp").string());
  {
    std::FILE* F = std::fopen((Folder / "damaged.bmp").string().c_str(), "wb");
    // This file does not read as a bitmap and is used for the failing load at the end.
    std::fputs("BM\x10\x00garbage", F);
    std::fclose(F);
  }
  StoreScan(Stripes(40, 30, false).get());
  auto* E = OpenPicture([](TTestBlobEdit* B) {
    B->ShowMenu = true;
    B->ExItems = true;
  });
  THeadless::KeyPress(VK_F4);
  Pump();
  TCustomzvBlobPopup* P = E->BlobPopup();
  const TPoint Inside = P->ClientToScreen({10, 10});

  // Load from the menu, the dialog answered by keys: it takes the focus meanwhile.
  THeadless::Click(Inside.X, Inside.Y, VK_RBUTTON);
  THeadless::KeyPress('L');
  THeadless::Delay(100);  // the dialog's own keys
  THeadless::TypeText((Folder / "in.bmp").string());
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_EQ(P->Picture()->Width(), 30);
  EXPECT_TRUE(P->Modified());
  EXPECT_TRUE(IsWindowVisible(P->Handle()));
  EXPECT_EQ(GetFocus(), P->Handle()) << "shown and focused again";
  EXPECT_TRUE(E->Dropped()) << "the dialog's focus was no close";
  EXPECT_FALSE(P->Cancelled());

  // Save from the menu, answered by the responder: the stored class's filter and extension.
  std::string Filter, Ext;
  // The responder answers only the save dialog: it records the filter and default extension and
  // gives it out.bmp. Any other dialog is cancelled.
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    auto* Save = dynamic_cast<TSavePictureDialog*>(Info.Dialog);
    if (!Save) return mrCancel;
    Filter = Save->Filter();
    Ext = Save->DefaultExt();
    Save->SetFileName((Folder / "out.bmp").string());
    return mrOk;
  });
  THeadless::Click(Inside.X, Inside.Y, VK_RBUTTON);
  THeadless::KeyPress('S');
  Pump();
  // The filter and extension follow the stored bitmap's class.
  EXPECT_EQ(Filter, GraphicFilter(TBitmap::StaticClass()));
  EXPECT_EQ(Ext, "bmp");
  TPicture Saved;
  Saved.LoadFromFile((Folder / "out.bmp").string());
  EXPECT_EQ(Saved.Width(), 30);
  EXPECT_EQ(GetFocus(), P->Handle());

  // OK writes the loaded picture.
  EXPECT_EQ(Saves, 0);
  ClickButton(P, bpbOK);
  EXPECT_EQ(Saves, 1);
  TPicture Stored;
  // Reading the field back gives the loaded 30-pixel-wide picture, not the 40-pixel one stored
  // before.
  LoadPictureFromBlob(&Stored, nullptr, Scan->Value());
  EXPECT_EQ(Stored.Width(), 30);

  // A file that cannot be read closes the popup; the error goes on.
  Documents->Cancel();
  THeadless::KeyPress(VK_F4);
  Pump();
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    auto* Open = dynamic_cast<TOpenPictureDialog*>(Info.Dialog);
    if (!Open) return mrCancel;
    Open->SetFileName((Folder / "damaged.bmp").string());
    return mrOk;
  });
  ASSERT_TRUE(IsWindowVisible(P->Handle()));
  // The load's exception reaches the caller, and the popup is already hidden by then. After
  // pumping, the editor is no longer dropped.
  EXPECT_THROW(P->LoadFromFile(), Exception);
  EXPECT_FALSE(IsWindowVisible(P->Handle()));
  Pump();
  EXPECT_FALSE(E->Dropped());
}

// Pictures for a person to look at: the memo popup before and after a change, the picture popup with
// scroll bars and grip, flat and 3-D, and the closed editor's icon.
TEST_F(BlobPictureTest, PicturesOfTheBlobPopup) {
  // Each screenshot is saved beside the test program. The picture popups show a 400 by 300 picture
  // at its own size, so the scroll bars and the grip appear.
  auto* Memo = OpenBlob();
  THeadless::KeyPress(VK_F4);
  Pump();
  EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_blob_memo_unchanged.png")));
  Type("Changed ");
  EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_blob_memo_changed.png")));
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_blob_closed_icon.png")));
  Memo->Free();
  StoreScan(Stripes(400, 300, true).get());
  for (bool Flat : {true, false}) {
    auto* E = OpenPicture([Flat](TTestBlobEdit* B) {
      B->AutoSize = false;
      B->Border = Flat ? pbSingle : pbFrame3D;
    });
    THeadless::KeyPress(VK_F4);
    Pump();
    // Flat follows the border: pbSingle gives a flat popup and pbFrame3D a 3-D one.
    EXPECT_EQ(E->BlobPopup()->Flat(), Flat);
    EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram(std::string("editors_blob_picture_") + (Flat ? "flat" : "3d") + ".png")));
    THeadless::KeyPress(VK_ESCAPE);
    Pump();
    E->Free();
    Pump();
  }
}

}  // namespace
