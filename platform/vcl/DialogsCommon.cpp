// The colour, font and picture file dialogs: our own modal forms over the standard controls, answered
// by the responder when a program without a person runs them.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/gdi/Classic.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

namespace {

// A private message in the WM_USER range that each TCommonDialogForm posts to itself once shown,
// so the responder runs from the modal loop rather than inside DoShow.
constexpr UINT WM_COMMONDIALOGRESPOND = WM_USER + 0x71;

// The modal form of a common dialog: owned by the form that was active, the responder asked once shown.
class TCommonDialogForm : public TForm {
  // Constructed with no owner, so freeing it is left to the caller (TFormHolder). The active
  // form's window is captured now, because another form becomes active once this one shows.
  ZV_CLASS(TCommonDialogForm, TForm)
  TCommonDialogForm(TCommonDialog* Dialog, const std::string& Title) : TForm(nullptr, 0), FDialog(Dialog) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(Title);
    if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
      FOwnerWnd = Screen->ActiveForm()->Handle();
  }
  // Set only by Respond after the responder gave an accepted answer. RunModal reads it so Execute
  // can tell a person's choice from a programmatic one.
  bool Responded = false;

 protected:
  // Parents the window to the form that was active at construction, so the dialog stays above it.
  // IsWindow guards against that window having been destroyed in the meantime.
  void CreateParams(TCreateParams& Params) override {
    TForm::CreateParams(Params);
    if (FOwnerWnd && IsWindow(FOwnerWnd)) Params.WndParent = FOwnerWnd;
  }
  // Posting instead of calling Respond here lets the modal loop start and the form finish
  // appearing before the responder is asked.
  void DoShow() override {
    TForm::DoShow();
    PostMessage(Handle(), WM_COMMONDIALOGRESPOND, 0, 0);
  }
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_COMMONDIALOGRESPOND) {
      Respond();
      return;
    }
    TForm::Dispatch(M);
  }

 private:
  TCommonDialog* FDialog;
  HWND FOwnerWnd = nullptr;
  // Without a responder, or when the modal result was already set, the form is left to a person.
  // Otherwise the responder sees the caption, the two buttons and their results. mrNone keeps the
  // dialog open, mrOk or mrCancel closes it, and any other value throws EInvalidOperation.
  void Respond() {
    const TMessageDialogResponder& R = MessageDialogResponder();
    if (!R || ModalResult() != mrNone) return;
    // Paints the form and every child synchronously, so a responder that captures or inspects the
    // window sees it fully drawn.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    TMessageDialogInfo Info;
    Info.Caption = Caption();
    Info.Buttons = {"OK", "Cancel"};
    Info.Results = {mrOk, mrCancel};
    Info.Owner = FOwnerWnd;
    Info.Dialog = FDialog;
    const TModalResult Answer = R(Info);
    if (Answer == mrNone) return;
    if (Answer != mrOk && Answer != mrCancel)
      throw EInvalidOperation("The dialog \"" + Info.Caption + "\" has no button answering " + std::to_string(Answer));
    Responded = true;
    SetModalResult(Answer);
  }
};

// Frees the form however Execute is left.
struct TFormHolder {
  // Declared right after the form is created, so the form is freed whether Execute returns
  // normally or leaves by an exception.
  explicit TFormHolder(TCustomForm* F) : Form(F) {}
  ~TFormHolder() { Form->Free(); }
  TCustomForm* Form;
};

// Bounds are set before SetParent, so the control gets its size and position when it joins the
// parent.
template <class T>
T* Place(TWinControl* Parent, int Left, int Top, int Width, int Height) {
  auto* C = New<T>(Parent);
  C->SetBounds(Left, Top, Width, Height);
  C->SetParent(Parent);
  return C;
}

// SetFocusControl makes the caption's accelerator key move focus to Control. Control may be
// nullptr, which gives a plain caption, as with the preview label.
TLabel* LabelFor(TWinControl* Parent, const char* Caption, TWinControl* Control, int Left, int Top) {
  auto* L = New<TLabel>(Parent);
  L->SetCaption(Caption);
  L->SetLeft(Left);
  L->SetTop(Top);
  L->SetParent(Parent);
  L->SetFocusControl(Control);
  return L;
}

// OK does not close the form by itself: OnOk validates and sets the modal result. Cancel closes
// through its own ModalResult. Default and Cancel make Enter and Esc press them. With Beside,
// Cancel sits 83 pixels right (75 wide plus an 8 gap), otherwise 31 pixels below (25 high plus 6).
void AddOkCancel(TForm* Form, int Left, int Top, bool Beside, const TNotifyEvent& OnOk) {
  auto* Ok = Place<TButton>(Form, Left, Top, 75, 25);
  Ok->SetCaption("OK");
  Ok->SetDefault(true);
  Ok->OnClick = OnOk;
  auto* Cancel = Place<TButton>(Form, Beside ? Left + 83 : Left, Beside ? Top : Top + 31, 75, 25);
  Cancel->SetCaption("Cancel");
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
}

// A whole number in Low..High, or false.
bool ParseNumber(const std::string& Text, int Low, int High, int& Value) {
  // Only spaces are trimmed. An all-space text makes find_first_not_of return npos, which erases
  // everything, so it fails at the empty check. Example: " 42 " gives 42. "12a" fails because
  // from_chars stops before the end. "-5" with Low 0 parses but fails the range check.
  std::string T = Text;
  T.erase(0, T.find_first_not_of(' '));
  T.erase(T.find_last_not_of(' ') + 1);
  if (T.empty()) return false;
  auto [End, Error] = std::from_chars(T.data(), T.data() + T.size(), Value);
  return Error == std::errc() && End == T.data() + T.size() && Value >= Low && Value <= High;
}

// Beeps and selects the offending field's text, so the next keystroke replaces it. The form stays
// open.
void Refuse(TCustomEdit* Field) {
  MessageBeep(0);
  Field->SetFocus();
  Field->SelectAll();
}

// The characters are cast to unsigned char because std::tolower has undefined behaviour for
// negative char values. A prefix longer than S never matches.
bool StartsWithAsciiNoCase(const std::string& S, const std::string& Prefix) {
  if (Prefix.size() > S.size()) return false;
  for (std::size_t I = 0; I < Prefix.size(); ++I)
    if (std::tolower(static_cast<unsigned char>(S[I])) != std::tolower(static_cast<unsigned char>(Prefix[I])))
      return false;
  return true;
}

// ---- the swatch grid ----

// Colour cells in rows; arrow keys move the cursor, Space or a click picks the cell under it.
class TSwatchGrid : public TCustomControl {
  // Cells are fixed at 24 by 20 pixels, so an 8 by 6 grid measures 192 by 120. The control's own
  // width and height are set from the grid size in the constructor.
  ZV_CLASS(TSwatchGrid, TCustomControl)
  static constexpr int CellWidth = 24, CellHeight = 20;
  // Every cell starts white until SetColors replaces the list. FSelected (the picked cell) and
  // FCursor (the keyboard position) are tracked separately: arrows move only the cursor.
  TSwatchGrid(TComponent* AOwner, int Columns, int Rows) : TCustomControl(AOwner), FColumns(Columns), FRows(Rows) {
    SetTabStop(true);
    FColors.assign(std::size_t(Columns * Rows), clWhite);
    FWidth = Columns * CellWidth;
    FHeight = Rows * CellHeight;
  }
  // Returns a copy, so callers cannot change the cells without SetCell or SetColors, which
  // repaint.
  std::vector<TColor> Colors() const { return FColors; }
  void SetColors(const std::vector<TColor>& Value) {
    FColors = Value;
    Invalidate();
  }
  // at() throws std::out_of_range for an index outside the cells instead of writing past them.
  void SetCell(int Index, TColor Value) {
    FColors.at(std::size_t(Index)) = Value;
    Invalidate();
  }
  // The picked cell, -1 for none.
  int Selected() const noexcept { return FSelected; }
  // Selecting a cell also moves the cursor there. -1 clears the selection but leaves the cursor
  // where it was.
  void SetSelected(int Value) {
    FSelected = Value;
    if (Value >= 0) FCursor = Value;
    Invalidate();
  }
  // Requires a selection: with FSelected at -1 the index converts to a huge size_t.
  TColor SelectedColor() const { return FColors[std::size_t(FSelected)]; }
  // Selects the cell holding Color; false when none does.
  bool SelectColor(TColor Color) {
    // The first cell holding Color wins when a colour appears more than once.
    auto It = std::find(FColors.begin(), FColors.end(), Color);
    SetSelected(It == FColors.end() ? -1 : int(It - FColors.begin()));
    return FSelected >= 0;
  }
  TNotifyEvent OnPick;

 protected:
  // Each cell is drawn 2 pixels inside its slot. For the selected cell, those 2 pixels are filled
  // black as a frame. BF_ADJUST shrinks R past the sunken edge, so the colour fill stays inside
  // it. The focus rectangle marks the cursor only while the grid has focus.
  void Paint() override {
    TCanvas* C = Canvas();
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(ClientRect());
    for (int I = 0; I < int(FColors.size()); ++I) {
      TRect R = Cell(I);
      InflateRect(&R, -2, -2);
      if (I == FSelected) {
        C->Brush()->SetColor(clBlack);
        TRect Frame = R;
        InflateRect(&Frame, 2, 2);
        C->FillRect(Frame);
      }
      DrawEdge(C->Handle(), &R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      C->Brush()->SetColor(FColors[std::size_t(I)]);
      C->FillRect(R);
    }
    if (Focused()) {
      TRect R = Cell(FCursor);
      C->Brush()->SetColor(clBtnFace);
      DrawFocusRect(C->Handle(), &R);
    }
  }
  // The cursor index is split into column and row and clamped, with no wrapping. Example: 8
  // columns, cursor 13 is column 5, row 1. VK_DOWN makes row 2, so the cursor becomes 21. Setting
  // Key to 0 marks arrows and Space as handled. Other keys pass through untouched.
  void KeyDown(WORD& Key, TShiftState Shift) override {
    TCustomControl::KeyDown(Key, Shift);
    int Col = FCursor % FColumns, Row = FCursor / FColumns;
    switch (Key) {
      case VK_LEFT: Col = std::max(0, Col - 1); break;
      case VK_RIGHT: Col = std::min(FColumns - 1, Col + 1); break;
      case VK_UP: Row = std::max(0, Row - 1); break;
      case VK_DOWN: Row = std::min(FRows - 1, Row + 1); break;
      case VK_SPACE: Pick(FCursor); Key = 0; return;
      default: return;
    }
    FCursor = Row * FColumns + Col;
    Invalidate();
    Key = 0;
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    // Takes focus first, so a click also shows the focus rectangle.
    if (CanFocus()) SetFocus();
    // The hit test is against the cell area, not the client rectangle. Example: X 50, Y 30 is
    // column 2, row 1, which is cell 10 in an 8-column grid.
    if (Button == mbLeft && X >= 0 && Y >= 0 && X < FColumns * CellWidth && Y < FRows * CellHeight)
      Pick((Y / CellHeight) * FColumns + X / CellWidth);
    TCustomControl::MouseDown(Button, Shift, X, Y);
  }
  void Dispatch(TMessage& M) override {
    switch (M.Msg) {
      // DLGC_WANTARROWS stops the form's dialog navigation from taking the arrow keys, so KeyDown
      // receives them. This case returns without calling the inherited handler.
      case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS; return;
      case CM_ENTER:
      // Focus changes repaint so the focus rectangle appears or disappears. These messages still
      // reach the inherited handler.
      case CM_EXIT: Invalidate(); break;
      default: break;
    }
    TCustomControl::Dispatch(M);
  }

 private:
  int FColumns, FRows;
  std::vector<TColor> FColors;
  int FSelected = -1;
  int FCursor = 0;
  // Example: cell 10 in 8 columns lies at column 2, row 1, which is the rectangle at (48, 20)
  // sized 24 by 20.
  TRect Cell(int I) const {
    return Bounds((I % FColumns) * CellWidth, (I / FColumns) * CellHeight, CellWidth, CellHeight);
  }
  // Used by both the click and the Space key. OnPick fires after the selection has changed, so
  // handlers can read SelectedColor.
  void Pick(int I) {
    FCursor = I;
    SetSelected(I);
    if (OnPick) OnPick(this);
  }
};

// 48 values, filling the 8 by 6 basic grid in row order.
const TColor BasicColors[48] = {
    0x8080FF, 0x80FFFF, 0x80FF80, 0x80FF00, 0xFFFF80, 0xFF8000, 0xC080FF, 0xFF80FF,  //
    0x0000FF, 0x00FFFF, 0x00FF80, 0x40FF00, 0xFFFF00, 0xC08000, 0xC08080, 0xFF00FF,  //
    0x404080, 0x4080FF, 0x00FF00, 0x808000, 0x804000, 0xFF8080, 0x400080, 0x8000FF,  //
    0x000080, 0x0080FF, 0x008000, 0x408000, 0xFF0000, 0xA00000, 0x800080, 0xFF0080,  //
    0x000040, 0x004080, 0x004000, 0x404000, 0x800000, 0x400000, 0x400040, 0x800040,  //
    0x000000, 0x008080, 0x408080, 0x808080, 0x808040, 0xC0C0C0, 0x400040, 0xFFFFFF,  //
};

struct TNamedColor {
  const char* Name;
  TColor Color;
};
// Items are added to the font dialog's colour list in this order, so the list index is also the
// index into this table.
const TNamedColor NamedColors[16] = {
    {"Black", clBlack}, {"Maroon", clMaroon}, {"Green", clGreen}, {"Olive", clOlive},     {"Navy", clNavy},
    {"Purple", clPurple}, {"Teal", clTeal},   {"Gray", clGray},   {"Silver", clSilver},   {"Red", clRed},
    {"Lime", clLime},   {"Yellow", clYellow}, {"Blue", clBlue},   {"Fuchsia", clFuchsia}, {"Aqua", clAqua},
    {"White", clWhite},
};

const int FontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The index encodes the style: bit 0 is italic and bit 1 is bold. Both the reading and the writing
// of the style list rely on this.
const char* const FontStyleNames[] = {"Regular", "Italic", "Bold", "Bold Italic"};

}  // namespace

// ---- TCommonDialog ----

bool TCommonDialog::RunModal(TCustomForm* Form, bool& Responded) {
  // Responded can be true only for forms derived from TCommonDialogForm. Any other form reports a
  // person's answer. Only mrOk counts as accepted.
  const TModalResult Result = Form->ShowModal();
  auto* F = dynamic_cast<TCommonDialogForm*>(Form);
  Responded = F && F->Responded;
  return Result == mrOk;
}

// ---- TColorDialog ----

TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner) { FCustomColors.fill(clWhite); }

void TColorDialog::Publish(TPropertyList& L) {
  // Publishes Color with clBlack as its default value and the TColor identifiers for its values.
  L.Property("Color", &TColorDialog::Color, &TColorDialog::SetColor, clBlack).Idents("TColor");
}

bool TColorDialog::Execute() {
  auto* Form = New<TCommonDialogForm>(this, "Colour");
  TFormHolder Holder(Form);
  Form->SetClientWidth(392);
  Form->SetClientHeight(244);

  // Both grids are sized by their cell counts, so SetBounds only places them. The custom grid's 16
  // cells are loaded from FCustomColors.
  auto* Basic = new TSwatchGrid(Form, 8, 6);
  Basic->SetBounds(8, 24, Basic->Width(), Basic->Height());
  Basic->SetParent(Form);
  Basic->SetColors(std::vector<TColor>(std::begin(BasicColors), std::end(BasicColors)));
  LabelFor(Form, "&Basic colours:", Basic, 8, 8);
  auto* Custom = new TSwatchGrid(Form, 8, 2);
  Custom->SetBounds(8, 168, Custom->Width(), Custom->Height());
  Custom->SetParent(Form);
  Custom->SetColors(std::vector<TColor>(FCustomColors.begin(), FCustomColors.end()));
  LabelFor(Form, "&Custom colours:", Custom, 8, 152);

  auto* Preview = Place<TPanel>(Form, 216, 24, 168, 56);
  Preview->SetBevelOuter(bvLowered);
  TEdit* Fields[3];
  const char* Captions[3] = {"&Red:", "&Green:", "Bl&ue:"};
  for (int I = 0; I < 3; ++I) {
    // Fields 0, 1 and 2 hold red, green and blue, which are the low, middle and high bytes of a
    // COLORREF.
    Fields[I] = Place<TEdit>(Form, 280, 92 + I * 28, 48, 21);
    LabelFor(Form, Captions[I], Fields[I], 216, 96 + I * 28);
  }
  auto* Add = Place<TButton>(Form, 216, 180, 168, 25);
  Add->SetCaption("&Add to custom colours");
  // Example: a COLORREF of 0x336699 shows red 153, green 102, blue 51.
  auto ShowRgb = [&](COLORREF C) {
    for (int I = 0; I < 3; ++I) Fields[I]->SetText(std::to_string((C >> (8 * I)) & 0xFF));
    Preview->SetColor(TColor(C));
  };
  // The fields' colour, or the field that holds no number of 0..255.
  auto ReadRgb = [&](COLORREF& C) -> TEdit* {
    // Fields are read in order and the first invalid one is returned, so Refuse focuses the
    // earliest bad field. C is complete only when nullptr is returned.
    C = 0;
    for (int I = 0; I < 3; ++I) {
      int V = 0;
      if (!ParseNumber(Fields[I]->Text(), 0, 255, V)) return Fields[I];
      C |= COLORREF(V) << (8 * I);
    }
    return nullptr;
  };
  // While any field is invalid, the preview keeps its last valid colour.
  auto UpdatePreview = [&](TObject*) {
    COLORREF C;
    if (!ReadRgb(C)) Preview->SetColor(TColor(C));
  };
  for (TEdit* F : Fields) F->OnChange = UpdatePreview;
  // Picking in one grid clears the other, so at most one grid shows a selection. This also means
  // Add replaces a custom cell only when it was the one picked.
  Basic->OnPick = [&](TObject*) {
    Custom->SetSelected(-1);
    ShowRgb(ColorToRGB(Basic->SelectedColor()));
  };
  Custom->OnPick = [&](TObject*) {
    Basic->SetSelected(-1);
    ShowRgb(ColorToRGB(Custom->SelectedColor()));
  };
  // The next cell Add fills when no custom cell is selected. It wraps after 16.
  int NextCustom = 0;
  Add->OnClick = [&](TObject*) {
    COLORREF C;
    if (TEdit* Bad = ReadRgb(C)) return Refuse(Bad);
    // Example: with no custom selection and NextCustom at 15, the colour goes to cell 15 and
    // NextCustom wraps to 0. With cell 3 selected, cell 3 is replaced and NextCustom becomes 4.
    const int Slot = Custom->Selected() >= 0 ? Custom->Selected() : NextCustom;
    NextCustom = (Slot + 1) % 16;
    Custom->SetCell(Slot, TColor(C));
    // Written straight to FCustomColors, so added colours are kept even when the dialog is
    // cancelled.
    FCustomColors[std::size_t(Slot)] = TColor(C);
  };
  AddOkCancel(Form, 228, 212, true, [&](TObject*) {
    COLORREF C;
    if (TEdit* Bad = ReadRgb(C)) return Refuse(Bad);
    Form->SetModalResult(mrOk);
  });

  // ColorToRGB turns system colours into plain RGB before the search. The basic grid is searched
  // first and the custom grid only when no basic cell matches.
  const COLORREF Start = ColorToRGB(FColor);
  if (!Basic->SelectColor(TColor(Start))) Custom->SelectColor(TColor(Start));
  ShowRgb(Start);
  Form->SetActiveControl(Custom->Selected() >= 0 ? static_cast<TWinControl*>(Custom) : Basic);

  bool Responded = false;
  if (!RunModal(Form, Responded)) return false;
  // An answer from the responder leaves the fields unread: the colour stays as it came in,
  // converted to plain RGB. An OK from a person has passed ReadRgb validation, so C is complete
  // here.
  if (Responded) {
    FColor = TColor(ColorToRGB(FColor));
  } else {
    COLORREF C;
    ReadRgb(C);
    FColor = TColor(C);
  }
  return true;
}

// ---- TFontDialog ----

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(new TFont) {}

// FFont is owned by the dialog, which created it in the constructor.
TFontDialog::~TFontDialog() { delete FFont; }

// Copies the given font's attributes into the dialog's own font, so the caller keeps ownership of
// Value.
void TFontDialog::SetFont(TFont* Value) { FFont->Assign(Value); }

void TFontDialog::Publish(TPropertyList& L) { L.Property("Font", &TFontDialog::Font, &TFontDialog::SetFont); }

bool TFontDialog::Execute() {
  auto* Form = New<TCommonDialogForm>(this, "Font");
  TFormHolder Holder(Form);
  Form->SetClientWidth(430);
  Form->SetClientHeight(268);

  auto* Face = Place<TEdit>(Form, 8, 24, 160, 21);
  LabelFor(Form, "&Font:", Face, 8, 8);
  auto* Faces = Place<TListBox>(Form, 8, 46, 160, 108);
  // The two lists are left out of tab order. Typing in the edit boxes above them drives their
  // selection.
  Faces->SetTabStop(false);
  Faces->Items()->Assign(Screen->Fonts());
  auto* Styles = Place<TListBox>(Form, 176, 24, 100, 62);
  LabelFor(Form, "Font st&yle:", Styles, 176, 8);
  for (const char* S : FontStyleNames) Styles->Items()->Add(S);
  auto* Size = Place<TEdit>(Form, 284, 24, 52, 21);
  LabelFor(Form, "&Size:", Size, 284, 8);
  auto* Sizes = Place<TListBox>(Form, 284, 46, 52, 108);
  Sizes->SetTabStop(false);
  for (int S : FontSizes) Sizes->Items()->Add(std::to_string(S));
  auto* Underline = Place<TCheckBox>(Form, 8, 164, 120, 17);
  Underline->SetCaption("&Underline");
  auto* StrikeOut = Place<TCheckBox>(Form, 8, 186, 120, 17);
  StrikeOut->SetCaption("Stri&keout");
  auto* Colour = Place<TComboBox>(Form, 8, 226, 120, 21);
  Colour->SetStyle(csDropDownList);
  for (const auto& N : NamedColors) Colour->Items()->Add(N.Name);
  LabelFor(Form, "&Colour:", Colour, 8, 210);
  auto* Sample = Place<TPanel>(Form, 176, 164, 160, 88);
  Sample->SetBevelOuter(bvLowered);
  Sample->SetCaption("AaBbYyZz");
  // The face named exactly, else the first one the typed text begins (the list follows typing).
  auto ChosenFace = [&]() -> int {
    for (int I = 0; I < Faces->Items()->Count(); ++I)
      if (SameText(Faces->Items()->Get(I), Face->Text())) return I;
    const int Listed = Faces->ItemIndex();
    return Listed >= 0 && !Face->Text().empty() && StartsWithAsciiNoCase(Faces->Items()->Get(Listed), Face->Text()) ? Listed
                                                                                                             : -1;
  };
  // OK accepts only a known face and a size from 1 to 999. Otherwise it refuses and the form stays
  // open.
  AddOkCancel(Form, 346, 24, false, [&](TObject*) {
    if (ChosenFace() < 0) return Refuse(Face);
    int Points = 0;
    if (!ParseNumber(Size->Text(), 1, 999, Points)) return Refuse(Size);
    Form->SetModalResult(mrOk);
  });

  // Applies the controls to F. Name and size change only when they are valid. No style selection
  // counts as Regular, and no colour selection leaves the colour unchanged. The sample and the
  // final result use the same code, so the sample shows exactly what OK will return.
  auto Chosen = [&](TFont* F) {
    if (const int I = ChosenFace(); I >= 0) F->SetName(Faces->Items()->Get(I));
    int Points = 0;
    if (ParseNumber(Size->Text(), 1, 999, Points)) F->SetSize(Points);
    TFontStyles St;
    const int S = std::max(0, Styles->ItemIndex());
    if (S == 1 || S == 3) St.Include(fsItalic);
    if (S >= 2) St.Include(fsBold);
    if (Underline->Checked()) St.Include(fsUnderline);
    if (StrikeOut->Checked()) St.Include(fsStrikeOut);
    F->SetStyle(St);
    if (Colour->ItemIndex() >= 0) F->SetColor(NamedColors[Colour->ItemIndex()].Color);
  };
  auto UpdateSample = [&](TObject*) { Chosen(Sample->Font()); };
  // Set while a list click writes into its edit box, so that edit's OnChange does not search again
  // and override the clicked item.
  bool Filling = false;
  Face->OnChange = [&](TObject* Sender) {
    if (Filling) return;
    const std::string Typed = Face->Text();
    int Match = -1;
    // Selects the first face that starts with the typed text, or clears the list selection when
    // none does or the text is empty.
    for (int I = 0; I < Faces->Items()->Count() && Match < 0 && !Typed.empty(); ++I)
      if (StartsWithAsciiNoCase(Faces->Items()->Get(I), Typed)) Match = I;
    Faces->SetItemIndex(Match);
    UpdateSample(Sender);
  };
  Faces->OnClick = [&](TObject* Sender) {
    if (Faces->ItemIndex() < 0) return;
    Filling = true;
    Face->SetText(Faces->Items()->Get(Faces->ItemIndex()));
    Filling = false;
    UpdateSample(Sender);
  };
  Size->OnChange = [&](TObject* Sender) {
    if (Filling) return;
    // IndexOf needs the exact text, so a size not in the list, such as 13, clears the list
    // selection but still reaches the sample.
    Sizes->SetItemIndex(Sizes->Items()->IndexOf(Size->Text()));
    UpdateSample(Sender);
  };
  Sizes->OnClick = [&](TObject* Sender) {
    if (Sizes->ItemIndex() < 0) return;
    Filling = true;
    Size->SetText(Sizes->Items()->Get(Sizes->ItemIndex()));
    Filling = false;
    UpdateSample(Sender);
  };
  Styles->OnClick = UpdateSample;
  Underline->OnClick = UpdateSample;
  StrikeOut->OnClick = UpdateSample;
  Colour->OnChange = UpdateSample;

  // The font coming in.
  Face->SetText(FFont->Name());
  // After the prefix search that typing the name may cause, this selects the face whose name
  // equals the font's, ignoring case. It stays at -1 when no face does.
  Faces->SetItemIndex(-1);
  for (int I = 0; I < Faces->Items()->Count(); ++I)
    if (SameText(Faces->Items()->Get(I), FFont->Name())) Faces->SetItemIndex(I);
  Size->SetText(std::to_string(FFont->Size()));
  Sizes->SetItemIndex(Sizes->Items()->IndexOf(Size->Text()));
  const TFontStyles In = FFont->Style();
  // Example: bold and italic gives 2 + 1 = 3, which is "Bold Italic".
  Styles->SetItemIndex((In.Contains(fsBold) ? 2 : 0) + (In.Contains(fsItalic) ? 1 : 0));
  Underline->SetChecked(In.Contains(fsUnderline));
  StrikeOut->SetChecked(In.Contains(fsStrikeOut));
  // Colours are compared as RGB, so a system colour can match a named one. When nothing matches,
  // the list keeps its initial index and Chosen leaves the colour alone.
  const COLORREF InColour = ColorToRGB(FFont->Color());
  for (int I = 0; I < 16; ++I)
    if (ColorToRGB(NamedColors[I].Color) == InColour) Colour->SetItemIndex(I);
  UpdateSample(nullptr);
  Form->SetActiveControl(Face);

  bool Responded = false;
  if (!RunModal(Form, Responded)) return false;
  // FFont is changed only on a person's OK. An OK from the responder returns true with the font as
  // it came in.
  if (!Responded) Chosen(FFont);
  return true;
}

// ---- the picture file dialogs ----

namespace {

namespace fs = std::filesystem;

// "Bitmaps (*.bmp)|*.bmp|..." as description and mask pairs.
std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& Filter) {
  // Example: "A|*.a|B|*.b" splits into A, *.a, B, *.b, giving the pairs (A, *.a) and (B, *.b). A
  // trailing unpaired part is dropped. An empty filter gives no parts and no pairs.
  std::vector<std::string> Parts;
  std::string Part;
  for (char C : Filter) {
    if (C == '|') {
      Parts.push_back(Part);
      Part.clear();
    } else {
      Part += C;
    }
  }
  if (!Part.empty() || !Parts.empty()) Parts.push_back(Part);
  std::vector<std::pair<std::string, std::string>> Pairs;
  for (std::size_t I = 0; I + 1 < Parts.size(); I += 2) Pairs.emplace_back(Parts[I], Parts[I + 1]);
  return Pairs;
}

// Whether Name matches one of the ';'-separated masks ("*.bmp", "*.*", "*"), case-insensitively.
bool MatchesMask(const std::string& Name, const std::string& Masks) {
  // The loop runs while Start is at most the size, so an empty mask after a trailing ';' is also
  // checked. Empty masks match nothing.
  const std::string Lower = AnsiLowerCase(Name);
  std::size_t Start = 0;
  while (Start <= Masks.size()) {
    std::size_t End = Masks.find(';', Start);
    if (End == std::string::npos) End = Masks.size();
    const std::string Mask = AnsiLowerCase(Trim(Masks.substr(Start, End - Start)));
    if (Mask == "*" || Mask == "*.*") return true;
    // Masks starting with '*' match by suffix. Example: "*.bmp" compares ".bmp" with the last 4
    // characters of "photo.bmp". Any other mask must equal the whole lowercased name.
    if (Mask.size() > 1 && Mask[0] == '*' && Lower.size() >= Mask.size() - 1 &&
        Lower.compare(Lower.size() - (Mask.size() - 1), Mask.size() - 1, Mask, 1) == 0)
      return true;
    if (!Mask.empty() && Mask == Lower) return true;
    Start = End + 1;
  }
  return false;
}

// The selected picture fitted into the box; a file no validating reader takes shows nothing.
class TPicturePreview : public TCustomControl {
  ZV_CLASS(TPicturePreview, TCustomControl)
  explicit TPicturePreview(TComponent* AOwner) : TCustomControl(AOwner), FPicture(New<TPicture>()) {}
  ~TPicturePreview() override { FPicture->Free(); }
  void ShowFile(const std::string& Path) {
    // A missing path, something other than a regular file, or a load that throws an Exception
    // leaves the picture empty instead of propagating the error.
    try {
      if (Path.empty() || !fs::is_regular_file(Path))
        FPicture->Assign(nullptr);
      else
        FPicture->LoadFromFile(Path);
    } catch (const Exception&) {
      FPicture->Assign(nullptr);
    }
    Invalidate();
  }
  TPicture* Picture() const noexcept { return FPicture; }

 protected:
  void Paint() override {
    TRect R = ClientRect();
    Canvas()->Brush()->SetColor(clWindow);
    Canvas()->FillRect(R);
    HDC DC = Canvas()->Handle();
    DrawEdge(DC, &R, EDGE_SUNKEN, BF_RECT);
    InflateRect(&R, -3, -3);
    TGraphic* G = FPicture->Graphic();
    if (!G || G->Empty() || R.Width() <= 0 || R.Height() <= 0) return;
    // Fitted inside, never enlarged, centred.
    int W = G->Width(), H = G->Height();
    if (W > R.Width() || H > R.Height()) {
      if (std::int64_t(R.Width()) * H >= std::int64_t(R.Height()) * W) {
        W = int(std::int64_t(W) * R.Height() / H);
        H = R.Height();
      } else {
        H = int(std::int64_t(H) * R.Width() / W);
        W = R.Width();
      }
    }
    const int X = R.Left + (R.Width() - W) / 2, Y = R.Top + (R.Height() - H) / 2;
    // std::max keeps at least one pixel when integer division shrinks a side to 0.
    Canvas()->StretchDraw({X, Y, X + std::max(W, 1), Y + std::max(H, 1)}, G);
  }

 private:
  TPicture* FPicture;
};

class TPictureDialogForm : public TCommonDialogForm {
  ZV_CLASS(TPictureDialogForm, TCommonDialogForm)
  TPictureDialogForm(TOpenPictureDialog* Dialog, const std::string& Title)
      : TCommonDialogForm(Dialog, Title), FDialog(Dialog) {}

  // Execute calls this right after construction and before showing. It builds the controls, loads
  // the filter, and lists the starting folder. Save dialogs are narrower and have no preview, so
  // FPreview stays nullptr there.
  void Build() {
    const bool Save = FDialog->IsSaveDialog();
    SetClientWidth(Save ? 440 : 588);
    SetClientHeight(300);
    FFolderLabel = Place<TLabel>(this, 8, 8, 424, 13);
    FFolderLabel->SetAutoSize(false);
    FFolderLabel->SetBounds(8, 8, Save ? 424 : 572, 13);  // the empty caption had sized it to nothing
    FFolders = Place<TListBox>(this, 8, 40, 180, 180);
    LabelFor(this, "F&olders:", FFolders, 8, 24);
    FFiles = Place<TListBox>(this, 196, 40, 236, 180);
    LabelFor(this, "&Files:", FFiles, 196, 24);
    FName = Place<TEdit>(this, 96, 232, 240, 21);
    LabelFor(this, "File &name:", FName, 8, 235);
    FTypes = Place<TComboBox>(this, 96, 264, 240, 21);
    FTypes->SetStyle(csDropDownList);
    LabelFor(this, "Files of &type:", FTypes, 8, 267);
    if (!Save) {
      FPreview = Place<TPicturePreview>(this, 440, 40, 140, 180);
      LabelFor(this, "Preview:", nullptr, 440, 24);
    }
    AddOkCancel(this, 352, 230, false, [this](TObject*) { Ok(); });
    // Tab order starts at the name box, then the type list, then the folders, then the files.
    FName->SetTabOrder(0);
    FTypes->SetTabOrder(1);
    FFolders->SetTabOrder(2);
    FFiles->SetTabOrder(3);

    // FMasks runs parallel to the type list, so the list index selects the mask.
    for (const auto& [Description, Mask] : SplitFilter(FDialog->Filter())) {
      FTypes->Items()->Add(Description);
      FMasks.push_back(Mask);
    }
    // With no usable filter pairs, the dialog falls back to a single entry that shows every file.
    if (FMasks.empty()) {
      FTypes->Items()->Add("All files (*.*)");
      FMasks.push_back("*");
    }
    // FilterIndex counts from 1 and is clamped to the entries present. Example: with 3 entries, 0
    // maps to the first entry and 5 to the last.
    FTypes->SetItemIndex(std::clamp(FDialog->FilterIndex() - 1, 0, int(FMasks.size()) - 1));
    FTypes->OnChange = [this](TObject*) { FillFiles(); };

    FFolders->OnDblClick = [this](TObject*) { OpenSelectedFolder(); };
    FFiles->OnClick = [this](TObject*) { FileChosen(); };
    FFiles->OnDblClick = [this](TObject*) {
      FileChosen();
      Ok();
    };
    // Backspace in either list goes up one folder. At a root, parent_path is the same folder, so
    // nothing changes.
    const TKeyEvent GoUp = [this](TObject*, WORD& Key, TShiftState) {
      if (Key != VK_BACK) return;
      Key = 0;
      ChangeFolder(FFolder.parent_path());
    };
    FFolders->OnKeyDown = GoUp;
    FFiles->OnKeyDown = GoUp;

    // Where to start: InitialDir, else the offered name's folder, else the current folder.
    fs::path Start = FDialog->InitialDir();
    const fs::path Offered = FDialog->FileName();
    if (Start.empty() && Offered.has_parent_path()) Start = Offered.parent_path();
    std::error_code Error;
    // If current_path also fails, it returns an empty path and ChangeFolder leaves the lists
    // empty.
    if (Start.empty() || !fs::is_directory(Start, Error)) Start = fs::current_path(Error);
    // Only the file name part of the offered path goes into the name box. Its folder was used
    // above as a starting point.
    FName->SetText(Offered.filename().string());
    ChangeFolder(Start);
    SetActiveControl(FName);
  }

  TListBox* Folders() const noexcept { return FFolders; }
  TListBox* Files() const noexcept { return FFiles; }
  TEdit* NameEdit() const noexcept { return FName; }
  TPicturePreview* Preview() const noexcept { return FPreview; }
  const fs::path& Folder() const noexcept { return FFolder; }

 private:
  // weakly_canonical resolves ".." and relative parts. A path that fails or is not a directory
  // changes nothing, not even the lists.
  void ChangeFolder(const fs::path& Folder) {
    std::error_code Error;
    fs::path Canonical = fs::weakly_canonical(Folder, Error);
    if (Error || !fs::is_directory(Canonical, Error)) return;
    FFolder = Canonical;
    FFolderLabel->SetCaption(FFolder.string());
    std::vector<std::string> Names;
    for (fs::directory_iterator It(FFolder, fs::directory_options::skip_permission_denied, Error), End;
         !Error && It != End; It.increment(Error))
      if (It->is_directory(Error) && It->path().filename().string()[0] != '.') Names.push_back(It->path().filename().string());
    std::sort(Names.begin(), Names.end());
    FFolders->Items()->Clear();
    // ".." is offered only below a root.
    if (FFolder.has_parent_path() && FFolder != FFolder.root_path()) FFolders->Items()->Add("..");
    for (const auto& N : Names) FFolders->Items()->Add(N);
    FillFiles();
  }

  // A type index out of range falls back to "*". The preview is cleared because refilling drops
  // any file selection.
  void FillFiles() {
    const int Index = FTypes->ItemIndex();
    const std::string Masks = Index >= 0 && Index < int(FMasks.size()) ? FMasks[std::size_t(Index)] : "*";
    std::vector<std::string> Names;
    std::error_code Error;
    for (fs::directory_iterator It(FFolder, fs::directory_options::skip_permission_denied, Error), End;
         !Error && It != End; It.increment(Error)) {
      const std::string Name = It->path().filename().string();
      if (It->is_regular_file(Error) && MatchesMask(Name, Masks)) Names.push_back(Name);
    }
    std::sort(Names.begin(), Names.end());
    FFiles->Items()->Clear();
    for (const auto& N : Names) FFiles->Items()->Add(N);
    if (FPreview) FPreview->ShowFile({});
  }

  void OpenSelectedFolder() {
    const int I = FFolders->ItemIndex();
    if (I < 0) return;
    const std::string Name = FFolders->Items()->Strings(I);
    // Because of the weakly_canonical call in ChangeFolder, the path built with ".." or a
    // subfolder name becomes a clean folder path.
    ChangeFolder(Name == ".." ? FFolder.parent_path() : FFolder / Name);
  }

  void FileChosen() {
    const int I = FFiles->ItemIndex();
    if (I < 0) return;
    FName->SetText(FFiles->Items()->Strings(I));
    if (FPreview) FPreview->ShowFile((FFolder / FFiles->Items()->Strings(I)).string());
  }

  void Ok() {
    // With the folder list active, Enter or OK opens the selected folder instead of accepting a
    // file.
    if (ActiveControl() == FFolders) {
      OpenSelectedFolder();
      return;
    }
    const std::string Typed = Trim(FName->Text());
    if (Typed.empty()) {
      MessageBeep(0);
      return;
    }
    // A relative name is taken from the current folder. A name that is a directory navigates there
    // and clears the box instead of closing.
    fs::path Path = fs::path(Typed).is_absolute() ? fs::path(Typed) : FFolder / Typed;
    std::error_code Error;
    if (fs::is_directory(Path, Error)) {
      ChangeFolder(Path);
      FName->SetText("");
      return;
    }
    // DefaultExt is added only when the name has no extension and no file exists under that name.
    // Example: "photo" with DefaultExt "png" becomes "photo.png".
    if (!Path.has_extension() && !FDialog->DefaultExt().empty() && !fs::exists(Path, Error))
      Path += "." + FDialog->DefaultExt();
    // AcceptsFile is virtual: open dialogs need an existing regular file, while save dialogs
    // accept any non-directory in an existing folder.
    if (!FDialog->AcceptsFile(Path.string())) {
      MessageBeep(0);
      FName->SetFocus();
      return;
    }
    // FileName and the 1-based FilterIndex are stored before the form closes. Execute restores the
    // name when the result is not OK.
    FDialog->SetFileName(Path.string());
    FDialog->SetFilterIndex(FTypes->ItemIndex() + 1);
    SetModalResult(mrOk);
  }

  TOpenPictureDialog* FDialog;
  TLabel* FFolderLabel = nullptr;
  TListBox* FFolders = nullptr;
  TListBox* FFiles = nullptr;
  TEdit* FName = nullptr;
  TComboBox* FTypes = nullptr;
  TPicturePreview* FPreview = nullptr;
  std::vector<std::string> FMasks;
  fs::path FFolder;
};

}  // namespace

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TCommonDialog(AOwner) {
  // Starts with the filter GraphicFilter produces for TGraphic.
  FFilter = GraphicFilter(TGraphic::StaticClass());
}

TSavePictureDialog::TSavePictureDialog(TComponent* AOwner) : TOpenPictureDialog(AOwner) {}

void TOpenPictureDialog::Publish(TPropertyList& L) {
  L.Property("DefaultExt", &TOpenPictureDialog::DefaultExt, &TOpenPictureDialog::SetDefaultExt);
  L.Property("FileName", &TOpenPictureDialog::FileName, &TOpenPictureDialog::SetFileName);
  L.Property("Filter", &TOpenPictureDialog::Filter, &TOpenPictureDialog::SetFilter);
  L.Property("FilterIndex", &TOpenPictureDialog::FilterIndex, &TOpenPictureDialog::SetFilterIndex, 1);
  L.Property("InitialDir", &TOpenPictureDialog::InitialDir, &TOpenPictureDialog::SetInitialDir);
  L.Property("Title", &TOpenPictureDialog::Title, &TOpenPictureDialog::SetTitle);
}

bool TOpenPictureDialog::AcceptsFile(const std::string& Path) {
  std::error_code Error;
  return std::filesystem::is_regular_file(Path, Error);
}

bool TSavePictureDialog::AcceptsFile(const std::string& Path) {
  namespace fs = std::filesystem;
  std::error_code Error;
  const fs::path P(Path);
  // A bare name with no folder part is checked against ".", the current folder.
  return !fs::is_directory(P, Error) && fs::is_directory(P.has_parent_path() ? P.parent_path() : fs::path("."), Error);
}

bool TOpenPictureDialog::Execute() {
  // An explicit Title is used first. Otherwise the title depends on IsSaveDialog.
  const std::string Title = !FTitle.empty() ? FTitle : IsSaveDialog() ? "Save Picture As" : "Open Picture";
  auto* Form = New<TPictureDialogForm>(this, Title);
  TFormHolder Holder(Form);
  Form->Build();
  // FForm points at the live form only while it runs. TReset clears it on every exit, including by
  // exception, since the holder frees the form right after.
  FForm = Form;
  struct TReset {
    TCustomForm*& Form;
    ~TReset() { Form = nullptr; }
  } Reset{FForm};
  // If the dialog is not accepted, any change made to FileName while the form was up is undone.
  const std::string Before = FFileName;
  bool Responded = false;
  const bool Ok = RunModal(Form, Responded);
  if (!Ok) FFileName = Before;
  return Ok;
}
