// The open and save picture dialogs, driven by scripted keys alone and answered by the responder.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "StdCtrlsFixture.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

namespace {

namespace fs = std::filesystem;

// Writes a 30 by 20 bitmap filled with one colour. It is used for a.bmp and sub/c.bmp, whose
// colour tells the pictures apart.
void WriteBitmap(const fs::path& Path, TColor Color) {
  TOwned<TBitmap> B(New<TBitmap>());
  B->SetSize(30, 20);
  B->Canvas()->Brush()->SetColor(Color);
  B->Canvas()->FillRect({0, 0, 30, 20});
  B->SaveToFile(Path.string());
}

// A folder of pictures: a.bmp (red), b.png (green), notes.txt, sub/c.bmp (blue).
class PictureDialogs : public StdCtrlsTest {
 protected:
  // The form is shown first so the dialogs have an owner on screen. The folder is wiped and
  // rebuilt on each run so that leftovers cannot change what the lists show. b.png is a lime
  // bitmap assigned to a PNG image, so its pixels are clLime, the colour the preview test samples.
  void SetUp() override {
    StdCtrlsTest::SetUp();
    ShowForm();
    Folder = fs::path(::testing::TempDir()) / "zv-picture-dialogs";
    fs::remove_all(Folder);
    fs::create_directories(Folder / "sub");
    WriteBitmap(Folder / "a.bmp", clRed);
    TOwned<TBitmap> Green(New<TBitmap>());
    Green->SetSize(20, 30);
    Green->Canvas()->Brush()->SetColor(clLime);
    Green->Canvas()->FillRect({0, 0, 20, 30});
    TOwned<TPngImage> Png(New<TPngImage>());
    Png->Assign(Green.get());
    Png->SaveToFile((Folder / "b.png").string());
    // notes.txt is not a picture, so no filter case may list it.
    std::ofstream(Folder / "notes.txt") << "words";
    WriteBitmap(Folder / "sub" / "c.bmp", clBlue);
  }
  void TearDown() override {
    fs::remove_all(Folder);
    StdCtrlsTest::TearDown();
  }
  // These helpers are called before Execute, so the dialog meets the keys as pending input once it
  // opens.
  static void Type(const std::string& Text) { THeadless::TypeText(Text); }
  static void Press(UINT Key, UINT Modifiers = 0) { THeadless::KeyPress(Key, Modifiers); }
  // The items of the dialog's list boxes, folders first, as the responder sees them.
  static std::vector<std::vector<std::string>> Lists(TCustomForm* Form) {
    // Result gets one inner vector per TListBox, in control order. The responder test expects two
    // of them: the folders first, then the files.
    std::vector<std::vector<std::string>> Result;
    for (int I = 0; I < Form->ControlCount(); ++I)
      if (auto* L = dynamic_cast<TListBox*>(Form->Controls(I))) {
        Result.emplace_back();
        for (int K = 0; K < L->Items()->Count(); ++K) Result.back().push_back(L->Items()->Strings(K));
      }
    return Result;
  }
  fs::path Folder;
};

TEST_F(PictureDialogs, KeyboardAlone) {
  const struct {
    const char* Name;
    bool Save;
    std::string DefaultExt;
    std::function<void()> Keys;
    bool Ok;
    std::string Chosen;  // relative to the folder
  } Cases[] = {
      {"typed name", false, "", [] { Type("a.bmp"), Press(VK_RETURN); }, true, "a.bmp"},
      {"a missing file is refused", false, "", [] { Type("zz.bmp"), Press(VK_RETURN), Press(VK_ESCAPE); }, false, ""},
      {"folder typed, then a name", false, "", [] { Type("sub"), Press(VK_RETURN), Type("c.bmp"), Press(VK_RETURN); },
       true, "sub/c.bmp"},
      {"through the lists", false, "",
       [] {
         // Two tabs move focus from the name edit to the folder list. Two downs pass ".." and land
         // on "sub", and Return enters it. One more tab reaches the file list, where a single down
         // selects c.bmp.
         Press(VK_TAB), Press(VK_TAB), Press(VK_DOWN), Press(VK_DOWN), Press(VK_RETURN);  // folders: "..", "sub"
         Press(VK_TAB), Press(VK_DOWN), Press(VK_RETURN);                 // the file list: c.bmp
       },
       true, "sub/c.bmp"},
      {"backspace goes up", false, "",
       [] {
         // Backspace in the folder list of sub goes up to the picture folder. There a.bmp comes
         // first in the file list, so two downs reach b.png.
         Type("sub"), Press(VK_RETURN), Press(VK_TAB), Press(VK_TAB), Press(VK_BACK);
         Press(VK_TAB), Press(VK_DOWN), Press(VK_DOWN), Press(VK_RETURN);  // b.png
       },
       true, "b.png"},
      {"escape", false, "", [] { Type("a.bmp"), Press(VK_ESCAPE); }, false, ""},
      {"save with the default extension", true, "png", [] { Type("new"), Press(VK_RETURN); }, true, "new.png"},
      {"save over a file", true, "png", [] { Type("a.bmp"), Press(VK_RETURN); }, true, "a.bmp"},
      {"save into a missing folder is refused", true, "", [] { Type("none/x.bmp"), Press(VK_RETURN), Press(VK_ESCAPE); },
       false, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // TSavePictureDialog is held through a TOpenPictureDialog pointer. TObjectFree frees each
    // dialog at the end of its case.
    std::unique_ptr<TOpenPictureDialog, TObjectFree> Dialog(C.Save ? New<TSavePictureDialog>(Form)
                                                                   : New<TOpenPictureDialog>(Form));
    Dialog->SetInitialDir(Folder.string());
    Dialog->SetDefaultExt(C.DefaultExt);
    // "before" is the name that a refused or cancelled case must leave untouched.
    Dialog->SetFileName("before");
    C.Keys();
    EXPECT_EQ(Dialog->Execute(), C.Ok);
    // On success the name is the full path. For example, "new" with DefaultExt "png" becomes
    // Folder/new.png.
    EXPECT_EQ(Dialog->FileName(), C.Ok ? (Folder / C.Chosen).string() : "before");
    // Drains the messages left by this case before the next one queues its keys.
    Pump();
  }
}

TEST_F(PictureDialogs, TheResponderSeesTheListsAndAnswers) {
  const struct {
    std::string Filter;
    std::vector<std::string> Files;
  } Cases[] = {
      {"", {"a.bmp", "b.png"}},  // every registered format, nothing else
      {"Bitmaps (*.bmp)|*.bmp", {"a.bmp"}},
      {"PNG images (*.png)|*.png|All|*", {"b.png"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Filter);
    TOwned<TOpenPictureDialog> Dialog(New<TOpenPictureDialog>(Form));
    // With no filter set, the file list holds every registered picture format and leaves notes.txt
    // out.
    if (!C.Filter.empty()) Dialog->SetFilter(C.Filter);
    Dialog->SetInitialDir(Folder.string());
    std::vector<std::vector<std::string>> Seen;
    // The responder runs once the dialog's form is built. It records the lists and answers mrOk
    // with a name of its own, so Execute returns that name even though chosen.bmp does not exist.
    SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
      EXPECT_EQ(Info.Dialog, Dialog.get());
      EXPECT_EQ(Info.Caption, "Open Picture");
      Seen = Lists(Dialog->Form());
      Dialog->SetFileName((Folder / "chosen.bmp").string());
      return mrOk;
    });
    EXPECT_TRUE(Dialog->Execute());
    EXPECT_EQ(Dialog->FileName(), (Folder / "chosen.bmp").string());
    // The folder list is the same whatever the filter. The third case shows that only the first
    // filter pair is applied, so "All|*" adds nothing.
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0], (std::vector<std::string>{"..", "sub"}));
    EXPECT_EQ(Seen[1], C.Files);
  }
  // Cancel keeps the name.
  TOwned<TSavePictureDialog> Save(New<TSavePictureDialog>(Form));
  Save->SetFileName("kept");
  // Answering mrCancel makes Execute return false and leaves FileName as it was.
  SetMessageDialogResponder([](const TMessageDialogInfo&) { return mrCancel; });
  EXPECT_FALSE(Save->Execute());
  EXPECT_EQ(Save->FileName(), "kept");
}

// These are globals because the timer callback's fixed signature carries no pointer to the test.
TPoint PreviewPoint{};
COLORREF PreviewColour = 0;
// The callback kills its own timer so it samples only once. It reads the pixel at PreviewPoint
// from a headless screenshot and saves that screenshot to the temp folder.
void TakePreview(HWND, UINT, UINT_PTR Id, DWORD) {
  KillTimer(nullptr, Id);
  PreviewColour = THeadless::Screenshot()->PixelColor(PreviewPoint.X, PreviewPoint.Y);
  THeadless::SaveScreenshot(std::string(::testing::TempDir()) + "open-picture-dialog.png");
}

TEST_F(PictureDialogs, TheOpenDialogPreviewsTheSelectedPicture) {
  TOwned<TOpenPictureDialog> Dialog(New<TOpenPictureDialog>(Form));
  Dialog->SetInitialDir(Folder.string());
  // Answering mrNone lets the dialog run on its own keys. The preview is taken to be the control
  // at 440,40, and client point 70,90 in it is the spot sampled.
  SetMessageDialogResponder([&](const TMessageDialogInfo&) {
    // The preview's middle, once the form stands.
    TCustomForm* F = Dialog->Form();
    for (int I = 0; I < F->ControlCount(); ++I)
      if (F->Controls(I)->Left() == 440 && F->Controls(I)->Top() == 40)
        PreviewPoint = F->Controls(I)->ClientToScreen({70, 90});
    return mrNone;
  });
  PreviewColour = 0;
  // Three tabs reach the file list and two downs select b.png, which the preview should then show.
  Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_DOWN), Press(VK_DOWN);  // b.png
  SetTimer(nullptr, 0, 50, &TakePreview);
  THeadless::Delay(200);
  Press(VK_ESCAPE);
  EXPECT_FALSE(Dialog->Execute());
  EXPECT_EQ(PreviewColour, COLORREF(clLime));
}

}  // namespace
