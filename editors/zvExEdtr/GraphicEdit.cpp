// The graphic editor: the cell's picture, and the toolbox shown beside it while the editor has the focus.

#include "editors/zvExEdtr.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Styles.h"
#include "platform/win/Windows.h"

namespace {

// Marks that there is no position: either no toolbox has been placed yet or no position is stored.
constexpr TPoint NoToolBarPos{-10000, -10000};

}  // namespace

void InitializeGraphicEdit() { RegisterPopupToolBarTexts(); }

TzvInplaceGraphicEdit::TzvInplaceGraphicEdit(TComponent* AOwner) : TzvInplaceEdit(AOwner) {
  SetControlStyle({csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight});
  SetParentColor(false);
  FPicture = New<TPicture>();
  // The toolbox is owned by the editor, and its button clicks come back to ToolBarButtonClick.
  FToolBar = New<TzvPopupToolBar>(this);
  FToolBar->SetEditor(this);
  FToolBar->OnButtonClick = [this](TObject* Sender, int ButtonIndex) { ToolBarButtonClick(Sender, ButtonIndex); };
}

TzvInplaceGraphicEdit::~TzvInplaceGraphicEdit() {
  // The toolbox's link and callback are cut before it is freed, so nothing it does while going
  // away reaches this editor.
  if (FToolBar) {
    FToolBar->SetEditor(nullptr);
    FToolBar->OnButtonClick = nullptr;
    FToolBar->Free();
  }
  FPicture->Free();
}

void TzvInplaceGraphicEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TzvInplaceGraphicEdit::CreateParams(TCreateParams& P) {
  TzvInplaceEdit::CreateParams(P);
  if (FBorderStyle == bsSingle) {
    // A single border is a sunken client edge under Ctl3D, else a plain line.
    if (Ctl3D())
      P.ExStyle |= WS_EX_CLIENTEDGE;
    else
      P.Style |= WS_BORDER;
  }
  P.WindowClass.style |= CS_SAVEBITS;
}

void TzvInplaceGraphicEdit::InitFromContainer() {
  TzvInplaceEdit::InitFromContainer();
  FToolBar->SetFont(Font());
  // Settings, when there are any, are copied anew for each cell; the custom glyph is copied only
  // when one is set.
  if (TzvPopupToolBarWindow* Settings = GetPopupToolBar()) {
    FToolBar->SetButtons(Settings->Buttons());
    FToolBar->SetAlignment(Settings->Alignment());
    FToolBar->SetShowCaptions(Settings->ShowCaptions());
    FToolBar->SetCustomButtonCaption(Settings->CustomButtonCaption());
    if (Settings->HasCustomButtonGlyph()) FToolBar->SetCustomButtonGlyph(Settings->CustomButtonGlyph());
    FToolBar->SetSettingsVisible(Settings->Visible());
  }
  // Kept for every value, with settings or without: the buttons follow the value's state.
  FToolBar->SetValueNull(IsValueNull());
  FToolBar->SetValueReadOnly(GetReadOnly());
  // Reset at each start of editing, so a toolbox the user closed in an earlier cell shows again.
  FToolBar->SetClosedByUser(false);
}

bool TzvInplaceGraphicEdit::HasFocus() {
  const HWND Focus = GetFocus();
  // The focus counts as the editor's when it is on the editor's window or on the toolbox's window.
  return Focus && ((HandleAllocated() && Focus == Handle()) || (FToolBar->HandleAllocated() && Focus == FToolBar->Handle()));
}

void TzvInplaceGraphicEdit::FocusLost(TMessage& Message) {
  HideToolBar();
  TzvInplaceEdit::FocusLost(Message);
}

void TzvInplaceGraphicEdit::KeyDown(WORD& Key, TShiftState Shift) {
  // Left and Right move to the next column (FocusNextColumn does nothing unless a kind overrides
  // it); the key still goes on to the base.
  if (Key == VK_LEFT) FocusNextColumn(true);
  if (Key == VK_RIGHT) FocusNextColumn(false);
  TzvInplaceEdit::KeyDown(Key, Shift);
}

void TzvInplaceGraphicEdit::WMGetDlgCode(TMessage& M) {
  TzvInplaceEdit::WMGetDlgCode(M);
  // Arrows and all keys are asked for, so they reach KeyDown instead of dialog navigation.
  M.Result |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
}

// ---- the picture ----

bool TzvInplaceGraphicEdit::LoadValue() {
  // The picture is read anew from the value at each call; the result is true only when a non-empty
  // graphic loaded.
  Variant Value;
  GetGraphicValue(Value);
  try {
    LoadPictureFromBlob(FPicture, GetGraphicClass(), Value);
  } catch (const EInvalidGraphic&) {
    // A value no reader takes shows empty; it is neither copied nor saved.
    FPicture->Assign(nullptr);
  }
  return FPicture->Graphic() && !FPicture->Graphic()->Empty();
}

void TzvInplaceGraphicEdit::PaintWindow(HDC DC) {
  // Each paint reloads the value, so the picture shown follows the current value without a
  // separate refresh.
  LoadValue();
  TOwned<TCanvas> Canvas(New<TCanvas>());
  TCanvasDCScope Scope(Canvas.get(), DC);
  Canvas->Brush()->SetColor(Color());
  DrawPicture(Canvas.get(), ClientRect(), FPicture, nullptr, false, false, GetStretch());
}

// ---- the toolbox ----

void TzvInplaceGraphicEdit::ShowToolBar() {
  // A toolbox the user moved since it was last placed: the new place is remembered.
  if (FToolBarPos != NoToolBarPos && (FToolBar->Left() != FToolBarPos.X || FToolBar->Top() != FToolBarPos.Y))
    SetPopupToolbarPos(FToolBar->Left(), FToolBar->Top());
  // Laid out first, so Width and Height below are the toolbox's current size.
  FToolBar->LayoutButtons();
  TPoint Pos = NoToolBarPos;
  if (GetPopupToolbarPosStored()) GetPopupToolbarPos(Pos);
  if (Pos != NoToolBarPos) {
    FToolBar->SetBounds(Pos.X, Pos.Y, FToolBar->Width(), FToolBar->Height());
  } else {
    // Left and Top are relative to the container or parent and become screen coordinates. For
    // example, an editor at (40, 20) whose parent's client origin is at screen (300, 200) gives
    // the corner (340, 220).
    TPoint Corner{Left(), Top()};
    if (TWinControl* P = Container() ? static_cast<TWinControl*>(Container()) : Parent()) Corner = P->ClientToScreen(Corner);
    FToolBar->PlaceToolBar(Corner, {Width(), Height()});
  }
  // Kept so the next call can tell whether the user has moved the toolbox since.
  FToolBarPos = {FToolBar->Left(), FToolBar->Top()};
  if (!FToolBar->SettingsVisible() || FToolBar->ClosedByUser()) return;
  // The toolbox is shown with an active caption but without taking the activation, so the focus
  // stays in the editor, and it is kept above other windows.
  SendMessage(FToolBar->Handle(), WM_NCACTIVATE, 1, 0);
  ShowWindow(FToolBar->Handle(), SW_SHOWNOACTIVATE);
  SetWindowPos(FToolBar->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TzvInplaceGraphicEdit::HideToolBar() {
  if (!FToolBar->HandleAllocated()) return;
  const HWND Focus = GetFocus();
  // While the focus is inside the toolbox, as after a click on it, the toolbox stays shown.
  if (Focus && (Focus == FToolBar->Handle() || IsChild(FToolBar->Handle(), Focus))) return;
  ShowWindow(FToolBar->Handle(), SW_HIDE);
}

namespace {

// A file dialog run from the toolbox takes the focus; the editor has it back afterwards (and with it
// the toolbox), as before the click.
class TKeepEditorFocus {
 public:
  // Records at construction whether the editor had the focus. The destructor gives the focus back
  // only then, and only to a visible editor that lost it.
  explicit TKeepEditorFocus(TWinControl* Editor) : FEditor(Editor), FHad(Editor->HandleAllocated() && GetFocus() == Editor->Handle()) {}
  ~TKeepEditorFocus() {
    if (FHad && FEditor->HandleAllocated() && IsWindowVisible(FEditor->Handle()) && GetFocus() != FEditor->Handle())
      ::SetFocus(FEditor->Handle());
  }
  TKeepEditorFocus(const TKeepEditorFocus&) = delete;
  TKeepEditorFocus& operator=(const TKeepEditorFocus&) = delete;

 private:
  TWinControl* FEditor;
  bool FHad;
};

}  // namespace

void TzvInplaceGraphicEdit::ToolBarButtonClick(TObject* Sender, int ButtonIndex) {
  switch (ButtonIndex) {
    case ptbCut:
      // Cut is a copy then a delete. Each of those refreshes the toolbox already, so this case
      // returns.
      ToolBarButtonClick(Sender, ptbCopy);
      ToolBarButtonClick(Sender, ptbDelete);
      return;
    case ptbCopy:
      if (LoadValue()) Clipboard()->Assign(FPicture);
      break;
    case ptbPaste:
      if (Clipboard()->HasFormat(CF_PICTURE) && CanModify()) {
        FPicture->Assign(Clipboard());
        StorePicture(FPicture);
      }
      break;
    case ptbDelete:
      if (CanModify()) ClearValue();
      break;
    case ptbLoad:
      if (CanModify()) {
        TKeepEditorFocus Focus(this);
        TOwned<TOpenPictureDialog> Dialog(New<TOpenPictureDialog>(nullptr));
        if (Dialog->Execute()) {
          // If loading raises, Focus still restores the focus as it goes out of scope.
          FPicture->LoadFromFile(Dialog->FileName());
          StorePicture(FPicture);
        }
      }
      break;
    case ptbSave:
      if (LoadValue()) {
        TKeepEditorFocus Focus(this);
        TOwned<TSavePictureDialog> Dialog(New<TSavePictureDialog>(nullptr));
        // The dialog's filter and default extension follow the class of the loaded graphic.
        const TGraphicClass Class = FPicture->Graphic()->ClassType();
        Dialog->SetFilter(GraphicFilter(Class));
        Dialog->SetDefaultExt(GraphicExtension(Class));
        if (Dialog->Execute()) FPicture->SaveToFile(Dialog->FileName());
      }
      break;
    case ptbCustom: DoCustomClick(); break;
    default: break;
  }
  // The value may have changed: the buttons and the picture follow it.
  FToolBar->SetValueNull(IsValueNull());
  FToolBar->LayoutButtons();
  Invalidate();
}
