// The column class the grid gives each field type, and the grid's mask column.
#pragma once

#include <functional>
#include <string>

#include "grid/zvDBTreeListControl.h"
#include "treelist/zvTLControl.h"

// Texts the grid unit loads at start-up.
inline constexpr int SzvGridConfirmCaption = 38803, SzvGridDeleteRecord = 38804, SzvGridDeleteSelected = 38805,
                     SzvGridRecordGone = 38806, SzvGridGroupPanelHint = 38807;

struct TzvColumnClassEntry {
  TClass ColumnClass = nullptr;
  int Priority = 0;
};

// One entry per data type from ftUnknown to ftTypedBinary.
inline constexpr int ColumnClassTypeCount = 22;

using TzvColumnClassProposal =
    std::function<void(TFieldType FieldType, TFieldKind FieldKind, TzvColumnClassEntry& Entry)>;

// Keeps a proposed entry only where its priority is above the stored one's.
void RegisterDefaultColumnClasses(const TzvColumnClassProposal& Proposal);
void ResetDefaultColumnClasses();
TzvColumnClassEntry DefaultColumnClassEntry(TFieldType FieldType);
TzvColumnClassEntry LookupColumnClassEntry();
// The class the grid makes for Field; nil only for an ftUnknown data field while its entry holds none.
TClass ColumnClassForField(TField* Field);

// The texts loaded at the unit's start-up; empty outside its life.
const std::string& GridConfirmCaptionText();
const std::string& GridDeleteRecordText();
const std::string& GridDeleteSelectedText();
const std::string& GridRecordGoneText();
const std::string& GridGroupPanelHintText();
void LoadGridTexts();
void ClearGridTexts();

class TzvDBTreeListMaskColumn : public TzvDBTreeListColumn {
  ZV_CLASS(TzvDBTreeListMaskColumn, TzvDBTreeListColumn)
  using TzvDBTreeListColumn::TzvDBTreeListColumn;
  static void Publish(TPropertyList& L);

  // Follows the bound field's mask until one is set.
  std::string EditMask() const;
  void SetEditMask(const std::string& Value);
  bool EditMaskAssigned() const noexcept { return FEditMaskAssigned; }
  bool IsEditMaskStored() const;
  void Assign(TPersistent* Source) override;
  TClass GetEditorClass() override;
  void RestoreDefaults() override;

 private:
  std::string FEditMask;
  bool FEditMaskAssigned = false;
};

class TzvDBGridMaskColumn : public TzvDBTreeListMaskColumn {
  ZV_CLASS(TzvDBGridMaskColumn, TzvDBTreeListMaskColumn)
  using TzvDBTreeListMaskColumn::TzvDBTreeListMaskColumn;
  static void Publish(TPropertyList& L);
};

class TzvInplaceDBTreeListMaskEdit : public TzvInplaceMaskEdit {
  ZV_CLASS(TzvInplaceDBTreeListMaskEdit, TzvInplaceMaskEdit)
  using TzvInplaceMaskEdit::TzvInplaceMaskEdit;
  void GetEditMask(std::string& Mask) override;
};
