#pragma once
// A published column-based tree list on a form, with helpers to lay out bands and columns.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TreeListFixture.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Filer.h"
#include "treelist/zvTLControl.h"

class TTestTLControl : public TCustomzvTreeListControl {
  ZV_CLASS(TTestTLControl, TCustomzvTreeListControl)
  using TCustomzvTreeListControl::TCustomzvTreeListControl;
  static void Publish(TPropertyList& L) {
    L.Property("OptionsEx", &TCustomzvTreeList::TLOptionsEx, &TCustomzvTreeList::SetTLOptionsEx);
  }
  // Sort keys per node; without an entry the control's answer.
  std::function<Variant(TzvTreeListNode*, int)> SortValue;
  int SortValueReads = 0;
  Variant GetNodeSortValue(TzvTreeListNode* Node, int Column) override {
    ++SortValueReads;
    return SortValue ? SortValue(Node, Column) : TCustomzvTreeListControl::GetNodeSortValue(Node, Column);
  }
  using TCustomzvTreeListControl::Loaded;
  // Answers as a control with a customizing window open would.
  bool Customizing = false;
  bool IsCustomizing() override { return Customizing; }
};

class TTestTLForm : public TForm {
  ZV_CLASS(TTestTLForm, TForm)
  explicit TTestTLForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

class TreeListControlTest : public TreeListTest {
 protected:
  void SetUp() override {
    TreeListTest::SetUp();
    RegisterClasses({TTestTLControl::StaticClass(), TTestTLForm::StaticClass()});
    Form = New<TTestTLForm>(Application);
    Form->SetName("Form1");
    Form->SetBounds(50, 50, 500, 300);
    Form->Show();
    Grid = NewGrid(Form);
  }
  TTestTLControl* NewGrid(TTestTLForm* On) {
    auto* G = New<TTestTLControl>(On);
    G->SetName("Grid1");
    G->SetBounds(0, 0, 400, 200);
    G->SetParent(On);
    return G;
  }
  // Columns named by caption, owned by the form, in band 0 row 0 unless placed otherwise.
  TzvTreeListColumn* AddColumn(const std::string& Caption, int Band = 0, int Row = 0,
                               TClass Class = TzvTreeListColumn::StaticClass()) {
    auto* C = Grid->CreateColumn(Class, Form);
    C->SetCaption(Caption);
    C->SetBandIndex(Band);
    C->SetRowIndex(Row);
    return C;
  }
  void AddBands(int Count) {
    while (Grid->Bands()->Count() < Count) Grid->Bands()->Add();
  }
  // Captions of the columns of each band, "|" between bands, in column-list order.
  std::string BandsOfColumns() {
    std::string S;
    for (int B = 0; B < Grid->Bands()->Count(); ++B) {
      if (B) S += '|';
      for (int I = 0; I < Grid->ColumnCount(); ++I)
        if (Grid->Columns(I)->BandIndex() == B) S += Grid->Columns(I)->Caption();
    }
    return S;
  }
  std::string ColumnTexts(TzvTreeListNode* Node) {
    std::string S;
    for (int I = 0; I < Grid->ColumnCount(); ++I) S += (I ? "," : "") + Grid->GetNodeText(Node, I);
    return S;
  }
  TTestTLForm* Form = nullptr;
  TTestTLControl* Grid = nullptr;
};
