// The grid's record nodes: filling a node from the current record, node values and texts, the cell records
// that follow their columns, the preview text, the layout pass that binds columns to fields, and the node
// references the grid forgets when a node goes.

#include <algorithm>
#include <exception>

#include "grid/zvDBGrid.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"

// ---- nodes ----

TzvTreeListNode* TCustomzvDBGrid::CreateNode() {
  // New<> as it would, with the grid's pool.
  auto* Node = new (*FNodePool) TzvDBGridNode(this);
  try {
    Node->AfterConstruction();
  } catch (...) {
    Node->Free();
    throw;
  }
  return Node;
}

void TCustomzvDBGrid::ForgetNode(TzvTreeListNode* Node) {
  std::erase(FFocusGuard, Node);
  KeyChanged();
  if (Node == FPendingNode) {
    FPendingNode = nullptr;
    FPendingKey = Variant();
  }
  for (int I = 0; I < FSelection->Count(); ++I)
    if (FSelection->Objects(I) == Node) FSelection->SetObjects(I, nullptr);
}

void TCustomzvDBGrid::NodeDeleted(TzvTreeListNode* Node, TzvTreeListNode* PrevNode, TzvTreeListNode* NextNode,
                                  bool WasLast, bool WasVisible) {
  TCustomzvDBTreeListControl::NodeDeleted(Node, PrevNode, NextNode, WasLast, WasVisible);
  ForgetNode(Node);
}

bool TCustomzvDBGrid::TryFocusNode(TzvTreeListNode* Node) {
  FFocusGuard.push_back(Node);
  Node->SetFocused(true);
  // Only a node still being focused stays in the list.
  auto It = std::find(FFocusGuard.rbegin(), FFocusGuard.rend(), Node);
  if (It == FFocusGuard.rend()) return false;
  FFocusGuard.erase(std::next(It).base());
  return true;
}

bool TCustomzvDBGrid::InFocusGuard(const TzvTreeListNode* Node) const {
  return std::find(FFocusGuard.begin(), FFocusGuard.end(), Node) != FFocusGuard.end();
}

void TCustomzvDBGrid::AddSelectionEntry(const std::string& Bookmark, TzvTreeListNode* Node) {
  FSelection->AddObject(Bookmark, Node);
}

void TCustomzvDBGrid::DeleteColumnData(TzvTreeListNode* Node, int ColumnIndex) {
  if (auto* N = dynamic_cast<TzvDBGridNode*>(Node)) N->DeleteNodeData(ColumnIndex);
  // The texts, and the children's, go with the tree list's own step.
  TCustomzvDBTreeListControl::DeleteColumnData(Node, ColumnIndex);
}

// The texts and the typed values in one walk, each node's class asked once: a moved column walks every node.
void TCustomzvDBGrid::MoveNodeTexts(int FromIndex, int ToIndex) {
  if (FromIndex < 0 || ToIndex < 0 || FromIndex == ToIndex) return;
  for (TzvTreeListNode* Node = GetFirstNode(); Node; Node = Node->GetNext()) {
    if (auto* N = dynamic_cast<TzvDBGridNode*>(Node)) {
      N->MoveCellText(FromIndex, ToIndex);
      if (N->NodeDataCount() > std::min(FromIndex, ToIndex)) N->MoveNodeData(FromIndex, ToIndex);
    } else if (auto* T = dynamic_cast<TzvTreeListTextNode*>(Node)) {
      T->MoveCellText(FromIndex, ToIndex);
    }
  }
}

bool TCustomzvDBGrid::IsGroupNode(TzvTreeListNode* Node) {
  return Node ? Node->Count() != 0 : TCustomzvDBTreeListControl::IsGroupNode(Node);
}

TAlignment TCustomzvDBGrid::GetCellAlignment(TzvTreeListNode* Node, int ColumnIndex) {
  return IsGroupNode(Node) ? taLeftJustify : TCustomzvDBTreeListControl::GetCellAlignment(Node, ColumnIndex);
}

// ---- filling from the current record ----

void TCustomzvDBGrid::BindKeyField() {
  FKeyField = nullptr;
  if (FKeyFieldName.empty() || !FDataLink->Active()) return;
  FKeyField = FDataLink->DataSet()->FindField(FKeyFieldName);
  if (FKeyField) FKeyField->FreeNotification(this);
}

void TCustomzvDBGrid::ColumnCellText(TzvDBTreeListColumn* Column, std::string& Text) {
  // The display text passes into the Variant and back without a copy of its own.
  Column->GetFieldDisplayText(Text);
  Variant Display(std::move(Text));
  Column->ValueToTextTaking(std::move(Display), Text);
}

void TCustomzvDBGrid::FillNodeColumnData(TzvDBGridNode* Node, TzvDBTreeListColumn* Column, int Index) {
  static const Variant NullValue = Null(), NoValue;
  TField* Field = Column->Field();
  TFieldType Type = Field->DataType();
  bool Scalar = (Type >= ftSmallint && Type <= ftDateTime) || Type == ftAutoInc;
  auto Formatted = [&] {
    return (Field->OnGetText || !Field->EditMask().empty()) && Field->InheritsFrom(TStringField::StaticClass());
  };
  uint8_t Flags = 0;
  // Read where the record holds it: a million rows are filled, and a copy per cell shows.
  const Variant* Value = &NoValue;
  if (Scalar || Column->NeedsFieldValue() || Formatted()) {
    Flags |= NodeDataValue;
    Value = Field->ValueInPlace();
    if (!Value) Value = &NullValue;
  }
  // A lookup field keeps its key; several key fields, or one the dataset lacks, give none.
  if (Field->FieldKind() == fkLookup) {
    const std::string& Keys = Field->KeyFields();
    TField* Key = Keys.find(';') == std::string::npos ? Field->DataSet()->FindField(Keys) : nullptr;
    if (Key) {
      TNodeVariantData Data;
      Data.Flags = Flags | NodeDataLookupKey;
      Data.Value = *Value;
      Data.LookupKey = Key->Value();
      Node->SetNodeData(Index, Data);
      return;
    }
  }
  Node->SetNodeValue(Index, Flags, *Value);
}

void TCustomzvDBGrid::FillNodeColumn(TzvDBGridNode* Node, TzvDBTreeListColumn* Column) {
  int Index = Column->GetIndex();
  if (!Column->Field() || Index < 0) return;
  std::string Text;
  ColumnCellText(Column, Text);
  Node->SetCellText(Index, Text);
  FillNodeColumnData(Node, Column, Index);
}

void TCustomzvDBGrid::FillNodeFromRecord(TzvDBGridNode* Node) {
  {
    // A field's text event could fill another node: that fill takes scratch of its own.
    TFillScratch Nested;
    TFillScratch& Fill = FFillBusy ? Nested : FFill;
    TFlagScope Busy(FFillBusy, true);
    // Each column's class asked once while the columns stay the same: a load fills a million nodes.
    const std::vector<TzvTreeListColumn*>& Listed = ColumnList();
    const size_t Count = Listed.size();
    if (Fill.Removals != FColumnRemovals || Fill.Listed != Listed) {
      Fill.Removals = FColumnRemovals;
      Fill.Listed = Listed;
      Fill.Bound.resize(Count);
      for (size_t I = 0; I < Count; ++I) Fill.Bound[I] = DBColumnOf(Fill.Listed[I]);
    }
    Fill.Columns.clear();
    int Last = -1;
    for (size_t I = 0; I < Count; ++I) {
      TzvDBTreeListColumn* C = Fill.Bound[I];
      if (C && !C->Field()) C = nullptr;
      Fill.Columns.push_back(C);
      if (C) Last = int(I);
    }
    Node->ReserveNodeData(Last + 1);
    // The texts first, in one block, then the cell records (which would otherwise add texts of their own).
    Fill.Texts.resize(size_t(Last + 1));
    for (int I = 0; I <= Last; ++I) {
      if (Fill.Columns[size_t(I)])
        ColumnCellText(Fill.Columns[size_t(I)], Fill.Texts[size_t(I)]);
      else
        Fill.Texts[size_t(I)] = Node->CellText(I);
    }
    Node->SetCellTexts(Fill.Texts.data(), Last + 1);
    for (int I = 0; I <= Last; ++I)
      if (TzvDBTreeListColumn* C = Fill.Columns[size_t(I)]) FillNodeColumnData(Node, C, I);
  }
  static const Variant NullKey = Null(), NoKey;
  const Variant* InPlace = FKeyField ? FKeyField->ValueInPlace() : nullptr;
  const Variant& Key = InPlace ? *InPlace : FKeyField ? NullKey : NoKey;
  if (Key.VarType() != Node->Key().VarType() || VarCompareValue(Key, Node->Key()) != vrEqual) {
    Node->SetKey(Key);
    KeyChanged();
  }
  if (!FPreviewField) return;
  try {
    std::string Text;
    if (FPreviewField->OnGetText)
      FPreviewField->OnGetText(FPreviewField, Text, true);
    else
      Text = CutPreviewText(FPreviewField->AsString());
    Node->SetPreviewText(Text);
  } catch (const std::exception&) {
    // A field that cannot give its text leaves the preview as it was.
  }
}

std::string TCustomzvDBGrid::CutPreviewText(const std::string& Text) const {
  if (FPreviewMaxLength == 0 || Utf8Length(Text) <= size_t(FPreviewMaxLength)) return Text;
  return Utf8Truncate(Text, size_t(FPreviewMaxLength)) + "...";
}

void TCustomzvDBGrid::BindPreviewField() {
  FPreviewField = nullptr;
  if (FPreviewFieldName.empty() || !FDataLink->Active()) return;
  TField* Field = FDataLink->DataSet()->FindField(FPreviewFieldName);
  if (auto* Blob = dynamic_cast<TBlobField*>(Field)) {
    TBlobType Type = Blob->BlobType();
    if (Type != ftBlob && Type != ftMemo && Type != ftFmtMemo) Field = nullptr;
  }
  FPreviewField = Field;
  if (Field) Field->FreeNotification(this);
}

// ---- node values and texts ----

Variant TCustomzvDBGrid::GetNodeValue(TzvTreeListNode* Node, int ColumnIndex) {
  if (ColumnIndex < 0 || ColumnIndex >= ColumnCount() || !FDataLink->Active()) return Variant();
  auto* Column = DBColumnOf(Columns(ColumnIndex));
  if (!Column || !Column->Field()) return Variant();
  if (IsBufferMode()) {
    int Row = 0;
    for (; Row < Count() && Items(Row) != Node; ++Row) {
    }
    if (Row >= FDataLink->RecordCount()) return Variant();
    int Saved = FDataLink->ActiveRecord();
    FDataLink->SetActiveRecord(Row);
    TScopeExit Restore([&] { FDataLink->SetActiveRecord(Saved); });
    return Column->Field()->Value();
  }
  auto* N = dynamic_cast<TzvDBGridNode*>(Node);
  if (!N) return Variant();
  if (IsGroupNode(Node)) return N->GroupValue();
  TNodeVariantData Data;
  N->GetNodeData(ColumnIndex, Data);
  if (Data.Flags & NodeDataValue) return Data.Value;
  return Variant(N->CellText(ColumnIndex));
}

std::string TCustomzvDBGrid::GetNodeText(TzvTreeListNode* Node, int ColumnIndex) {
  if (Node && !FGroupColumns.empty() && IsGroupNode(Node)) return GetGroupRowText(Node);
  std::string Text;
  auto* Bound = ColumnIndex >= 0 && ColumnIndex < ColumnCount() ? DBColumnOf(Columns(ColumnIndex))
                                                                 : nullptr;
  if (IsBufferMode() && Node && !Node->Parent() && FDataLink->Active() && Bound && Bound->Field()) {
    // Record-buffer rows keep no text: the cell reads the node's row of the link's buffer.
    int Row = BufferRow(Node);
    if (Row >= 0 && Row < FDataLink->RecordCount()) {
      int Saved = FDataLink->ActiveRecord();
      FDataLink->SetActiveRecord(Row);
      TScopeExit Restore([&] { FDataLink->SetActiveRecord(Saved); });
      std::string Display;
      Bound->GetFieldDisplayText(Display);
      Bound->ValueToText(Variant(Display), Text);
    }
  } else {
    Text = TCustomzvDBTreeListControl::GetNodeText(Node, ColumnIndex);
  }
  if (ColumnIndex < 0 || ColumnIndex >= ColumnCount() || (Node && IsGroupNode(Node))) return Text;
  // A record row's text passes through its column's handler.
  auto* Column = DBColumnOf(Columns(ColumnIndex));
  if (Column && Column->OnGetText) Column->OnGetText(Column, Node, Text);
  return Text;
}

// ---- custom drawing ----

bool TCustomzvDBGrid::IsCustomDrawCell(TzvTreeListNode* Node, int ColumnIndex) {
  return TCustomzvDBTreeListControl::IsCustomDrawCell(Node, ColumnIndex) || bool(OnCustomDraw);
}

void TCustomzvDBGrid::DoCustomDrawCell(TCanvas* Canvas, TRect& Rect, TzvTreeListNode* Node, int ColumnIndex,
                                       bool Selected, bool Focused, bool NewItemRow, bool FirstColumn,
                                       bool LastColumn, HBRUSH Brush, std::string& Text, TColor& Color, TFont* Font,
                                       TAlignment& Alignment, bool& Done) {
  int Index = ColumnIndex;
  // A group row draws as the group column of its level.
  if (Node && IsGroupNode(Node)) {
    int Level = Node->Level();
    if (Level < GroupColumnCount()) Index = GroupColumns(Level)->GetIndex();
  }
  auto* Column = Index >= 0 && Index < ColumnCount() ? DBColumnOf(Columns(Index)) : nullptr;
  if (OnCustomDraw) OnCustomDraw(this, Canvas, Rect, Node, Column, Text, Font, Color, Selected, Focused, Done);
  if (!Done)
    TCustomzvDBTreeListControl::DoCustomDrawCell(Canvas, Rect, Node, Index, Selected, Focused, NewItemRow,
                                                 FirstColumn, LastColumn, Brush, Text, Color, Font, Alignment, Done);
}

// ---- the layout pass ----

void TCustomzvDBGrid::PrepareLayout() {
  TCustomzvDBTreeListControl::PrepareLayout();
  HideEditor();
  FDataLink->ClearFields();
  bool Active = FDataLink->Active();
  if (Active) UpdateDataLinkFields();
  BindPreviewField();
  if (FDefaultFields) {
    if (Active) {
      for (int I = ColumnCount() - 1; I >= 0; --I) {
        auto* C = DBColumnOf(Columns(I));
        bool Listed = false;
        for (int F = 0; C && C->Field() && F < FDataLink->FieldCount() && !Listed; ++F)
          Listed = FDataLink->FieldByIndex(F) == C->Field();
        if (!Listed) Columns(I)->Free();
      }
    } else {
      TFlagScope Allowed(FColumnDestructionAllowed, true);
      DestroyColumns();
    }
    for (int F = 0; F < FDataLink->FieldCount(); ++F) {
      TField* Field = FDataLink->FieldByIndex(F);
      TzvDBTreeListColumn* Column = nullptr;
      for (int I = F; I < ColumnCount() && !Column; ++I)
        if (auto* C = DBColumnOf(Columns(I)); C && Field && C->Field() == Field) Column = C;
      if (!Column) {
        Column = CreateColumnObject(Field ? GetColumnClassForField(Field) : GetDefaultColumnClass());
        if (Field) Column->SetFieldName(Field->FieldName());
      }
      // The fields are already in this order: only the column moves.
      Column->TzvTreeListColumn::SetIndex(F);
    }
  } else {
    for (int I = 0; I < ColumnCount(); ++I)
      if (auto* C = DBColumnOf(Columns(I))) C->SetFieldName(C->FieldName());
  }
  ApplyDefaultWidths();
}

// ---- the dataset asks the grid to focus a field ----

void TCustomzvDBGrid::DataLinkFocusControl(TField*& Field) {
  if (!Field || !FOptions.Contains(egoCanNavigation)) return;
  if (!IsBufferMode() && FocusedNode()) {
    TzvTreeListNode* Node = FocusedNode();
    while (Node->Count() != 0) Node = Node->Items(0);
    Node->SetFocused(true);
    Node->MakeVisible();
  }
  if (FOptions.Contains(egoRowSelect)) return;
  if (IsNewItemRowVisible()) SetNewItemRowActive(true);
  for (int V = 0; V < GetVisibleColumnCount(); ++V) {
    auto* C = DBColumnOf(Columns(GetAbsoluteColumnIndex(V)));
    if (C && C->Field() == Field) {
      SetFocusedColumn(V);
      break;
    }
  }
  int Focused = GetFocusedAbsoluteIndex();
  auto* C = Focused >= 0 && Focused < ColumnCount() ? DBColumnOf(Columns(Focused)) : nullptr;
  if (C && C->Field() == Field && AcquireFocus()) {
    Field = nullptr;
    ShowEditor();
  }
}
