// The graphic editor and its toolbox, driven as a user would: placement, the buttons' states, the
// clipboard watch, moving and closing the toolbox, and each button with its dialogs.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "EditorHost.h"
#include "editors/zvExEdtr.h"
#include "platform/base/Streams.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/native/MenuCtl.h"

namespace {

// Serializes the graphic into a memory stream and copies its bytes. The length is passed
// explicitly, so zero bytes inside the binary data are kept. TOwned frees the stream on return.
std::string BytesOf(TGraphic* Graphic) {
  TOwned<TMemoryStream> S(New<TMemoryStream>());
  Graphic->SaveToStream(S.get());
  return std::string(static_cast<const char*>(S->Memory()), std::size_t(S->Size()));
}

// A 4 x 3 bitmap of one colour, as a blob value.
std::string BitmapValue(TColor Color) {
  TOwned<TBitmap> B(New<TBitmap>());
  B->SetSize(4, 3);
  // The brush colour is set first because the canvas's FillRect paints with the canvas brush.
  B->Canvas()->Brush()->SetColor(Color);
  B->Canvas()->FillRect({0, 0, 4, 3});
  return BytesOf(B.get());
}

// Answers the graphic editor's slots from its fields and records what it is asked to do.
class TTestGraphicEdit : public TzvInplaceGraphicEdit {
 public:
  using TzvInplaceGraphicEdit::TzvInplaceGraphicEdit;
  // Starts as Null, so IsValueNull reports true until a test assigns bytes. StorePicture replaces
  // the value with the serialized graphic, and ClearValue puts Null back.
  Variant Value = Null();
  // Returned by GetGraphicClass. Tests set it to TPngImage before paste and save and back to
  // nullptr before load; with nullptr, the loaded .bmp is expected to be stored as a TBitmap.
  TGraphicClass Class = nullptr;
  // Left null, the editor gets no toolbar settings, which is the case the first test checks for
  // placement at the right.
  TzvPopupToolBarWindow* Settings = nullptr;
  // Reported to the editor until SetPopupToolbarPos stores a real place. While it holds this
  // value, the tests expect the default placement.
  TPoint StoredPos{-10000, -10000};
  // Entries are "Store:<class>", "Clear", "Custom" and "Pos:x,y" in call order. Tests compare
  // whole vectors, so any extra call fails them.
  std::vector<std::string> Log;

  TGraphicClass GetGraphicClass() override { return Class; }
  void GetGraphicValue(Variant& V) override { V = Value; }
  bool IsValueNull() override { return Value.IsNull(); }
  // Logs the graphic's class name before storing its bytes, so IsValueNull turns false afterwards.
  void StorePicture(TPicture* Picture) override {
    Log.push_back(std::string("Store:") + Picture->Graphic()->ClassName());
    Value = BytesOf(Picture->Graphic());
  }
  void ClearValue() override {
    Log.push_back("Clear");
    Value = Null();
  }
  void DoCustomClick() override { Log.push_back("Custom"); }
  TzvPopupToolBarWindow* GetPopupToolBar() override { return Settings; }
  void GetPopupToolbarPos(TPoint& Pos) override { Pos = StoredPos; }
  // Stores the reported place, so the next GetPopupToolbarPos hands it back to the editor.
  void SetPopupToolbarPos(int X, int Y) override {
    Log.push_back("Pos:" + std::to_string(X) + "," + std::to_string(Y));
    StoredPos = {X, Y};
  }
};

class GraphicEditTest : public EditorHostTest {
 protected:
  void SetUp() override {
    EditorHostTest::SetUp();
    // Clears the clipboard, so Paste starts disabled unless a test puts a picture there.
    Clipboard()->Clear();
  }
  void TearDown() override {
    // Frees the settings object before the base class renews the application.
    Settings.reset();
    EditorHostTest::TearDown();
  }
  // Like the base fixture's Open, but it assigns Value before the editor is initialized and shown.
  // It then focuses the editor, pumping after each step.
  TTestGraphicEdit* OpenEditor(const Variant& Value, TRect Cell = {40, 30, 120, 70}) {
    auto* E = New<TTestGraphicEdit>(Host);
    E->Value = Value;
    E->SetContainer(Host);
    E->SetParent(Host);
    E->InitFromContainer();
    E->ShowInRect(Cell);
    Pump();
    E->SetFocus();
    Pump();
    return E;
  }
  static bool ToolBoxShown(TTestGraphicEdit* E) {
    // HandleAllocated is checked first, so a toolbox whose window was never created counts as
    // hidden instead of having a handle created by the Handle() call.
    return E->ToolBar()->HandleAllocated() && IsWindowVisible(E->ToolBar()->Handle());
  }
  static TRect ToolBoxRect(TTestGraphicEdit* E) {
    TRect R{};
    // Screen coordinates, the same space as EditorRect, so the two rectangles' edges can be
    // compared directly.
    GetWindowRect(E->ToolBar()->Handle(), &R);
    return R;
  }
  static TRect EditorRect(TTestGraphicEdit* E) {
    TRect R{};
    GetWindowRect(E->Handle(), &R);
    return R;
  }
  void ClickButton(TTestGraphicEdit* E, TzvPopupToolBarButton Button) {
    TSpeedButton* B = E->ToolBar()->Button(Button);
    // The button's centre is taken in toolbox client coordinates and converted to screen
    // coordinates for the synthetic click.
    const TPoint P = E->ToolBar()->ClientToScreen({B->Left() + B->Width() / 2, B->Top() + B->Height() / 2});
    THeadless::RunFor(GetDoubleClickTime() + 1);  // a click of its own, not the second of a double
    THeadless::Click(P.X, P.Y);
    Pump();
  }
  std::string Enabled(TTestGraphicEdit* E) {
    std::string S;
    // Gives one '0' or '1' per button for the first six enum values, in the order Cut, Copy,
    // Paste, Delete, Load, Save. For example, "110111" means that only Paste is off.
    for (int I = 0; I < 6; ++I) S += E->ToolBar()->Button(TzvPopupToolBarButton(I))->Enabled() ? '1' : '0';
    return S;
  }
  // One settings object per test, owned by the fixture. Editors get only a raw pointer through
  // their Settings field, so it must outlive them.
  TOwned<TzvPopupToolBarWindow> Settings{New<TzvPopupToolBarWindow>()};
};

TEST_F(GraphicEditTest, WithoutSettingsTheToolBoxOpensAtTheRightWithSixCaptionedButtonsStacked) {
  auto* E = OpenEditor(BitmapValue(clRed));
  ASSERT_TRUE(ToolBoxShown(E));
  const TRect Editor = EditorRect(E), Box = ToolBoxRect(E);
  EXPECT_EQ(Box.Left, Editor.Right);
  EXPECT_EQ(Box.Top, Editor.Top);
  int Shown = 0;
  // Walks all seven buttons but counts only the visible ones. The n-th visible button must sit at
  // Left 0 and Top n times the button height, so the third sits at 2 * Height.
  for (int I = 0; I < 7; ++I) {
    TSpeedButton* B = E->ToolBar()->Button(TzvPopupToolBarButton(I));
    if (!B->Visible()) continue;
    EXPECT_EQ(B->Left(), 0);
    EXPECT_EQ(B->Top(), Shown * B->Height());
    EXPECT_FALSE(B->Caption().empty());
    ++Shown;
  }
  EXPECT_EQ(Shown, 6);
  EXPECT_FALSE(E->ToolBar()->Button(ptbCustom)->Visible());
  // The editor's form stays the active window, and a click on the toolbox does not take it.
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  // Copy is clicked only to check that the click takes neither activation nor focus.
  ClickButton(E, ptbCopy);
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  EXPECT_EQ(GetFocus(), E->Handle());
  // A box of fixed size: its window menu offers neither sizing nor minimizing, maximizing, restoring.
  HMENU Menu = GetSystemMenu(E->ToolBar()->Handle(), FALSE);
  ASSERT_NE(Menu, nullptr);
  std::vector<UINT> Ids;
  for (int I = 0; I < GetMenuItemCount(Menu); ++I) Ids.push_back(GetMenuItemID(Menu, I));
  for (UINT Gone : {UINT(SC_SIZE), UINT(SC_MINIMIZE), UINT(SC_MAXIMIZE), UINT(SC_RESTORE)})
    EXPECT_EQ(std::count(Ids.begin(), Ids.end(), Gone), 0) << Gone;
  EXPECT_EQ(std::count(Ids.begin(), Ids.end(), UINT(SC_CLOSE)), 1);
  // Leaving the editor hides the toolbox.
  Host->SetFocus();
  Pump();
  EXPECT_FALSE(ToolBoxShown(E));
}

TEST_F(GraphicEditTest, PlacementPerAlignmentAtEachWorkAreaEdge) {
  const struct {
    TzvPopupToolBarAlignment Alignment;
    // For example, {ptaRight, ..., WorkRight 30} puts the work area's right edge 30 pixels past
    // the editor's right edge, which leaves no room, so the toolbox is expected on the left.
    int WorkLeft, WorkTop, WorkRight, WorkBottom;  // relative to the editor's screen rectangle
    const char* Expected;                          // where the toolbox lands
  } Cases[] = {
      {ptaRight, -500, -500, 500, 500, "right"},
      {ptaRight, -500, -500, 30, 500, "left"},   // no room at the right
      {ptaLeft, -500, -500, 500, 500, "left"},
      {ptaLeft, -30, -500, 500, 500, "right"},   // no room at the left
      {ptaBottom, -500, -500, 500, 500, "below"},
      {ptaBottom, -500, -500, 500, 10, "above"}, // no room below
      {ptaTop, -500, -500, 500, 500, "above"},
      {ptaTop, -500, -10, 500, 500, "below"},    // no room above
  };
  // This editor is opened only to learn its screen rectangle. Every case reopens at the same cell,
  // {40, 30, 120, 70}, so that rectangle holds for all of them.
  auto* Probe = OpenEditor(Null());
  const TRect Editor = EditorRect(Probe);
  Probe->Free();
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(GetEnumName(C.Alignment)) + " " + C.Expected);
    // The work area is set before the editor is created and focused, so the placement is computed
    // against it.
    THeadless::SetWorkArea({Editor.Left + C.WorkLeft, Editor.Top + C.WorkTop, Editor.Right + C.WorkRight,
                            Editor.Bottom + C.WorkBottom});
    Settings->SetAlignment(C.Alignment);
    auto* E = New<TTestGraphicEdit>(Host);
    E->Settings = Settings.get();
    E->SetContainer(Host);
    E->SetParent(Host);
    E->InitFromContainer();
    E->ShowInRect({40, 30, 120, 70});
    E->SetFocus();
    Pump();
    ASSERT_TRUE(ToolBoxShown(E));
    const TRect Box = ToolBoxRect(E);
    // Classifies the toolbox by which of its edges touches the opposite edge of the editor. "?"
    // means none does, and the message then shows the coordinates.
    const std::string Where = Box.Left == Editor.Right ? "right" : Box.Right == Editor.Left ? "left"
                              : Box.Top == Editor.Bottom ? "below" : Box.Bottom == Editor.Top ? "above" : "?";
    EXPECT_EQ(Where, C.Expected) << Box.Left << "," << Box.Top << " " << Box.Right << "," << Box.Bottom;
    // Top and bottom lay the buttons side by side without captions.
    const bool Horizontal = C.Alignment == ptaTop || C.Alignment == ptaBottom;
    EXPECT_EQ(E->ToolBar()->Button(ptbCopy)->Caption().empty(), Horizontal);
    // The editor is freed and messages pumped, so the next case starts without this editor's
    // windows.
    E->Free();
    Pump();
  }
  // Pushed inside the work area: a stacked toolbox taller than the room below the editor's top.
  THeadless::SetWorkArea({0, 0, 1024, Editor.Top + 60});
  Settings->SetAlignment(ptaRight);
  auto* E = New<TTestGraphicEdit>(Host);
  E->Settings = Settings.get();
  E->SetContainer(Host);
  E->SetParent(Host);
  E->InitFromContainer();
  E->ShowInRect({40, 30, 120, 70});
  E->SetFocus();
  Pump();
  EXPECT_EQ(ToolBoxRect(E).Bottom, Editor.Top + 60);
}

TEST_F(GraphicEditTest, ButtonsFollowTheValueAndTheClipboard) {
  const struct {
    bool Null, ReadOnly, PictureOnClipboard;
    const char* Enabled;  // Cut, Copy, Paste, Delete, Load, Save
  } Cases[] = {
      {false, false, false, "110111"}, {false, false, true, "111111"}, {true, false, true, "001010"},
      {true, false, false, "000010"},  {false, true, true, "010001"},  {true, true, true, "000000"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Null) + std::to_string(C.ReadOnly) + std::to_string(C.PictureOnClipboard));
    if (C.PictureOnClipboard) {
      TOwned<TPicture> P(New<TPicture>());
      P->Bitmap()->SetSize(2, 2);
      Clipboard()->Assign(P.get());
    } else {
      // Text alone on the clipboard is expected to leave Paste disabled.
      Clipboard()->SetAsText("text only");
    }
    auto* E = New<TTestGraphicEdit>(Host);
    E->Value = C.Null ? Null() : Variant(BitmapValue(clBlue));
    // Read-only is set before the editor is initialized and shown, like Value.
    E->SetReadOnly(C.ReadOnly);
    E->SetContainer(Host);
    E->SetParent(Host);
    E->InitFromContainer();
    E->ShowInRect({40, 30, 120, 70});
    E->SetFocus();
    Pump();
    EXPECT_EQ(Enabled(E), C.Enabled);
    E->Free();
    Pump();
  }
}

TEST_F(GraphicEditTest, PasteEnablesItselfWhenAnotherProgramCopiesAPicture) {
  // Only text on the clipboard, so Paste starts disabled.
  Clipboard()->SetAsText("no picture");
  auto* E = OpenEditor(BitmapValue(clRed));
  EXPECT_FALSE(E->ToolBar()->Button(ptbPaste)->Enabled());
  TOwned<TPngImage> Png(New<TPngImage>());
  TOwned<TBitmap> B(New<TBitmap>());
  B->SetSize(3, 3);
  B->Canvas()->Brush()->SetColor(clGreen);
  B->Canvas()->FillRect({0, 0, 3, 3});
  Png->Assign(B.get());
  const std::string Bytes = BytesOf(Png.get());
  // Makes another program the clipboard's owner with PNG bytes. Pump lets the editor's clipboard
  // watch react and enable Paste.
  THeadless::SetForeignClipboard("image/png", std::vector<BYTE>(Bytes.begin(), Bytes.end()));
  Pump();
  ASSERT_TRUE(E->ToolBar()->Button(ptbPaste)->Enabled());
  // With Class set to TPngImage, the pasted picture is expected to be stored as a TPngImage.
  E->Class = TPngImage::StaticClass();
  ClickButton(E, ptbPaste);
  ASSERT_EQ(E->Log, std::vector<std::string>{"Store:TPngImage"});
  // The editor shows the stored picture, fitted at its left: green there.
  Pump();
  // The point (h/2, h/2), where h is the client height, lies inside the square of that height at
  // the editor's left, where the fitted picture is expected.
  const TPoint Middle = E->ClientToScreen({E->ClientHeight() / 2, E->ClientHeight() / 2});
  EXPECT_EQ(THeadless::Screenshot()->PixelColor(Middle.X, Middle.Y), COLORREF(clGreen));
  // Once the window goes, the toolbox hears of the clipboard no more.
  E->Free();
  THeadless::SetForeignClipboard("image/png", std::vector<BYTE>(Bytes.begin(), Bytes.end()));
  Pump();
}

TEST_F(GraphicEditTest, AMovedToolBoxIsReportedAtTheNextShowAndClosingKeepsItHidden) {
  auto* E = OpenEditor(BitmapValue(clRed));
  const TRect Box = ToolBoxRect(E);
  // The user drags the toolbox by its caption.
  const int CaptionY = Box.Top + GetSystemMetrics(SM_CYSMCAPTION) / 2 + 1;
  THeadless::MouseMove(Box.Left + 10, CaptionY);
  THeadless::MouseDown();
  THeadless::MouseMove(Box.Left + 30, CaptionY + 40);
  THeadless::MouseMove(Box.Left + 60, CaptionY + 80);
  // The drag ends 50 pixels right and 80 pixels down from where it started.
  THeadless::MouseUp();
  Pump();
  const TRect Moved = ToolBoxRect(E);
  ASSERT_EQ(Moved.Left, Box.Left + 50);
  // Moving the toolbox alone reports nothing. The place is reported once the editor loses focus
  // and then gets it back, as checked below.
  EXPECT_TRUE(E->Log.empty());
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  Host->SetFocus();
  Pump();
  E->SetFocus();
  Pump();
  EXPECT_EQ(E->Log, std::vector<std::string>{"Pos:" + std::to_string(Moved.Left) + "," + std::to_string(Moved.Top)});
  // The stored place is used from now on.
  EXPECT_EQ(ToolBoxRect(E).Left, Moved.Left);

  // The close box hides it until the next cell is edited.
  const TRect Now = ToolBoxRect(E);
  // A point 8 pixels in from the right end of the caption, where the close box is expected.
  const TPoint Close{Now.Right - 8, Now.Top + GetSystemMetrics(SM_CYSMCAPTION) / 2 + 1};
  THeadless::Click(Close.X, Close.Y);
  Pump();
  EXPECT_FALSE(ToolBoxShown(E));
  Host->SetFocus();
  Pump();
  E->SetFocus();
  Pump();
  EXPECT_FALSE(ToolBoxShown(E));
  // Initializing again, as when the next cell is edited, lets the closed toolbox show once the
  // editor is refocused.
  E->InitFromContainer();
  Host->SetFocus();
  Pump();
  E->SetFocus();
  Pump();
  EXPECT_TRUE(ToolBoxShown(E));
}

TEST_F(GraphicEditTest, EachButtonDoesItsWork) {
  const std::string Folder = ::testing::TempDir() + "zv-graphic-edit";
  std::filesystem::create_directories(Folder);
  const std::string Source = Folder + "/source.bmp", Target = Folder + "/saved";
  {
    // Writes a yellow bitmap file for the Load button to open.
    TOwned<TPicture> P(New<TPicture>());
    LoadPictureFromBlob(P.get(), nullptr, BitmapValue(clYellow));
    P->SaveToFile(Source);
  }
  std::vector<std::string> Seen;  // what the responder saw
  // The save dialog gets Target plus its default extension, and the open dialog gets Source. Any
  // other dialog is cancelled.
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    if (auto* Save = dynamic_cast<TSavePictureDialog*>(Info.Dialog)) {
      Seen.push_back("save " + Save->Filter() + " ." + Save->DefaultExt());
      Save->SetFileName(Target + "." + Save->DefaultExt());
      return mrOk;
    }
    if (auto* Open = dynamic_cast<TOpenPictureDialog*>(Info.Dialog)) {
      Seen.push_back("open");
      Open->SetFileName(Source);
      return mrOk;
    }
    return mrCancel;
  });
  // The editor's value is the bytes of a PNG made from a navy bitmap.
  TOwned<TPngImage> Png(New<TPngImage>());
  {
    TOwned<TPicture> P(New<TPicture>());
    LoadPictureFromBlob(P.get(), nullptr, BitmapValue(clNavy));
    Png->Assign(P->Graphic());
  }
  auto* E = OpenEditor(BytesOf(Png.get()));
  // With a PNG class, the save dialog is expected to offer the PNG filter and the .png extension.
  E->Class = TPngImage::StaticClass();

  ClickButton(E, ptbSave);
  EXPECT_EQ(Seen, std::vector<std::string>{"save PNG images (*.png)|*.png .png"});
  EXPECT_TRUE(std::filesystem::exists(Target + ".png"));
  // The dialog gone, the editor has the focus back and its toolbox shows again.
  EXPECT_EQ(GetFocus(), E->Handle());
  EXPECT_TRUE(ToolBoxShown(E));

  ClickButton(E, ptbCopy);
  TOwned<TPicture> Copied(New<TPicture>());
  Copied->Assign(Clipboard());
  EXPECT_EQ(Copied->Graphic()->ClassType(), TPngImage::StaticClass());
  EXPECT_TRUE(E->Log.empty());

  // Cut logs Clear and leaves a picture on the clipboard, which is what the Paste click below
  // stores.
  ClickButton(E, ptbCut);
  EXPECT_EQ(E->Log, std::vector<std::string>{"Clear"});
  EXPECT_TRUE(Clipboard()->HasFormat(CF_PICTURE));
  // Null now: Cut, Copy, Delete and Save are off.
  EXPECT_EQ(Enabled(E), "001010");

  ClickButton(E, ptbPaste);
  // The expected log reads: Clear from Cut, Store:TPngImage from Paste, Clear from Delete, then
  // Store:TBitmap from Load with Class reset to nullptr.
  ClickButton(E, ptbDelete);
  E->Class = nullptr;
  ClickButton(E, ptbLoad);
  EXPECT_EQ(E->Log, (std::vector<std::string>{"Clear", "Store:TPngImage", "Clear", "Store:TBitmap"}));
  EXPECT_EQ(Seen.back(), "open");
  TOwned<TPicture> Loaded(New<TPicture>());
  LoadPictureFromBlob(Loaded.get(), nullptr, E->Value);
  // Pixel (1, 1) being yellow shows that the stored value came from the loaded file.
  EXPECT_EQ(TColor(GetBitmapSurface(Loaded->Bitmap()->Handle())->PixelColor(1, 1)), clYellow);

  // Alignment is left at its default, ptaBottom, so the custom caption is expected not to be
  // shown.
  Settings->SetButtons({ptbCustom, ptbCopy});
  Settings->SetCustomButtonCaption("&Scan");
  E->Settings = Settings.get();
  // Initializing again and refocusing makes the editor take the changed settings.
  E->InitFromContainer();
  Host->SetFocus();
  Pump();
  E->SetFocus();
  Pump();
  EXPECT_EQ(E->ToolBar()->Button(ptbCustom)->Caption(), "");  // bottom: no captions
  ClickButton(E, ptbCustom);
  EXPECT_EQ(E->Log.back(), "Custom");
  std::filesystem::remove_all(Folder);
}

TEST_F(GraphicEditTest, AnUnreadableValuePaintsEmptyAndIsNeitherCopiedNorSaved) {
  int Dialogs = 0;
  // Counts every dialog raised, so any open or save dialog would show up.
  SetMessageDialogResponder([&](const TMessageDialogInfo&) {
    ++Dialogs;
    return mrCancel;
  });
  Clipboard()->SetAsText("kept");
  Host->SetColor(clAqua);
  // The bytes start like a bitmap but are not one, so the editor is expected to paint only the
  // host's aqua.
  auto* E = OpenEditor(std::string("BM this is no bitmap at all"));
  auto Shot = THeadless::Screenshot();
  int Other = 0;
  for (int Y = 0; Y < E->ClientHeight(); ++Y)
    for (int X = 0; X < E->ClientWidth(); ++X) {
      const TPoint P = E->ClientToScreen({X, Y});
      Other += Shot->PixelColor(P.X, P.Y) != COLORREF(clAqua);
    }
  EXPECT_EQ(Other, 0);
  // Copy and Save must do nothing here: the clipboard still holds "kept", no dialog appears and
  // nothing is logged.
  ClickButton(E, ptbCopy);
  ClickButton(E, ptbSave);
  EXPECT_EQ(Clipboard()->AsText(), "kept");
  EXPECT_EQ(Dialogs, 0);
  EXPECT_TRUE(E->Log.empty());
}

TEST_F(GraphicEditTest, SettingsDefaultsAndAssign) {
  TzvPopupToolBarWindow* S = Settings.get();
  EXPECT_EQ(S->Alignment(), ptaBottom);
  EXPECT_EQ(S->Buttons(), DefaultPopupToolBarButtons);
  EXPECT_TRUE(S->ShowCaptions());
  EXPECT_TRUE(S->Visible());
  EXPECT_FALSE(S->HasCustomButtonGlyph());
  // Giving the glyph a size is what makes the copy below report a custom glyph.
  S->CustomButtonGlyph()->SetSize(5, 4);
  TOwned<TzvPopupToolBarWindow> Copy(New<TzvPopupToolBarWindow>());
  S->SetAlignment(ptaLeft);
  S->SetButtons({ptbCustom});
  S->SetShowCaptions(false);
  S->SetCustomButtonCaption("X");
  S->SetVisible(false);
  Copy->Assign(S);
  EXPECT_EQ(Copy->Alignment(), ptaLeft);
  EXPECT_EQ(Copy->Buttons(), TzvPopupToolBarButtons{ptbCustom});
  EXPECT_FALSE(Copy->ShowCaptions());
  EXPECT_EQ(Copy->CustomButtonCaption(), "X");
  EXPECT_FALSE(Copy->Visible());
  ASSERT_TRUE(Copy->HasCustomButtonGlyph());
  EXPECT_EQ(Copy->CustomButtonGlyph()->Width(), 5);
  // Assign copies the glyph into a separate object rather than sharing the pointer.
  EXPECT_NE(Copy->CustomButtonGlyph(), S->CustomButtonGlyph());
  // Passing nullptr clears the glyph.
  S->SetCustomButtonGlyph(nullptr);
  EXPECT_FALSE(S->HasCustomButtonGlyph());
  // Hidden settings keep the toolbox hidden.
  auto* E = New<TTestGraphicEdit>(Host);
  // These settings are hidden by the SetVisible(false) call above.
  E->Settings = S;
  E->Value = BitmapValue(clRed);
  E->SetContainer(Host);
  E->SetParent(Host);
  E->InitFromContainer();
  E->ShowInRect({40, 30, 120, 70});
  E->SetFocus();
  Pump();
  EXPECT_FALSE(ToolBoxShown(E));
}

}  // namespace

namespace {

// The graphic editor with its toolbox at the right and below, written beside the test program for a
// person to look at; the toolbox's glyphs are checked to be drawn.
TEST_F(GraphicEditTest, Pictures) {
  for (TzvPopupToolBarAlignment Alignment : {ptaRight, ptaBottom}) {
    Settings->SetAlignment(Alignment);
    auto* E = New<TTestGraphicEdit>(Host);
    E->Settings = Settings.get();
    E->Value = BitmapValue(clTeal);
    E->SetContainer(Host);
    E->SetParent(Host);
    E->InitFromContainer();
    E->ShowInRect({40, 30, 120, 70});
    E->SetFocus();
    Pump();
    // One screenshot file per alignment.
    ASSERT_TRUE(THeadless::SaveScreenshot(NextToProgram(Alignment == ptaRight ? "editors_graphic_right.png" : "editors_graphic_bottom.png")));
    auto Shot = THeadless::Screenshot();
    const TRect Box = ToolBoxRect(E);
    int Black = 0;
    // Counts black pixels in the toolbox rectangle. More than 50 is taken as proof that the glyphs
    // were drawn.
    for (int Y = Box.Top; Y < Box.Bottom; ++Y)
      for (int X = Box.Left; X < Box.Right; ++X) Black += Shot->PixelColor(X, Y) == COLORREF(clBlack);
    EXPECT_GT(Black, 50);
    // Pixel (5, 5) inside the editor must show the value's teal.
    const TPoint Inside = E->ClientToScreen({5, 5});
    EXPECT_EQ(Shot->PixelColor(Inside.X, Inside.Y), COLORREF(clTeal));
    E->Free();
    Pump();
  }
}

}  // namespace
