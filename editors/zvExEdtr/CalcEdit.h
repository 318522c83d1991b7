#pragma once
// The calc editor and its popup calculator (unit zvExEdtr; editors/zvExEdtr.h gathers this header): a
// number as text with a drop-down calculator whose display is the editor's own text.

#include <cstdint>
#include <string>

#include "editors/zvCalc.h"
#include "editors/zvExEdtr.h"

class TzvPopupCalculator;

class TzvInplaceCalcEdit : public TzvInplaceDropDownEdit {
  ZV_CLASS(TzvInplaceCalcEdit, TzvInplaceDropDownEdit)
  explicit TzvInplaceCalcEdit(TComponent* AOwner);
  ~TzvInplaceCalcEdit() override;

  // Made at the first drop-down and kept.
  TzvPopupCalculator* Calculator() const noexcept { return FCalculator; }
  // The unmasked text when editing began.
  const std::string& StartText() const noexcept { return FStartText; }

  // The calc editor's slots, in order.
  virtual TzvButtonStyle GetButtonStyle() { return bsStandard; }
  virtual bool GetShowButtonFrame() { return false; }
  virtual std::uint8_t GetPrecision() { return 13; }
  virtual bool GetQuickClose() { return false; }

  void InitFromContainer() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  // The calculator closes itself.
  void CloseUp(bool Accept) override { (void)Accept; }
  void DropDown() override;

 private:
  friend class TzvPopupCalculator;
  // After the popup closed with Esc: Esc in the editor brings back the text editing began with.
  void RestoreStartOnEscape();

  TzvPopupCalculator* FCalculator = nullptr;
  std::string FStartText;
  std::string FStartWindowText;  // the same under the mask, as the window shows it
};

class TzvPopupCalculator : public TCustomzvCalculator {
  ZV_CLASS(TzvPopupCalculator, TCustomzvCalculator)
  explicit TzvPopupCalculator(TComponent* AOwner);

  // A single border; else a dialog frame with a sunken edge. A change makes the window again.
  bool Flat() const noexcept { return FFlat; }
  void SetFlat(bool Value);
  // The = key closes the popup after computing.
  bool QuickClose() const noexcept { return FQuickClose; }
  void SetQuickClose(bool Value) noexcept { FQuickClose = Value; }
  TzvInplaceCalcEdit* Editor() const noexcept { return FEditor; }
  void SetEditor(TzvInplaceCalcEdit* Value) noexcept { FEditor = Value; }

  void GetDisplayText(std::string& Text) override;
  // A text the editor refuses (it raises) closes the popup; the exception passes on.
  void SetDisplayText(const std::string& Text) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  bool FFlat = true;
  bool FQuickClose = false;
  TzvInplaceCalcEdit* FEditor = nullptr;
};
