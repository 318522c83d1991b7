// The designing state: a form tells its designer of changes made to the components it holds.

#include "VclFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace {

class TRecordingDesigner : public TFormDesigner {
 public:
  int ModifiedCount = 0;
  std::vector<TPersistent*> Selected;
  void Modified() override { ++ModifiedCount; }
  void SelectComponent(TPersistent* Instance) override { Selected.push_back(Instance); }
};

class FormDesigner : public VclTest {};

}  // namespace

TEST_F(FormDesigner, ModifiedReachesTheDesignerOfTheComponentsForm) {
  TRecordingDesigner Designer;
  TForm* Form = NewForm();
  Form->SetDesigner(&Designer);
  EXPECT_EQ(Form->Designer(), &Designer);
  auto* Panel = New<TPanel>(Form);
  Panel->SetParent(Form);
  // A control made by another owner still belongs to the form it sits on.
  TOwned<TButton> Button = MakeOwned<TButton>(nullptr);
  Button->SetParent(Panel);
  auto* NonVisual = New<TComponent>(Panel);  // a form among its owners, further up
  TOwned<TComponent> Loose = MakeOwned<TComponent>(nullptr);

  struct TCase {
    const char* Name;
    TComponent* Component;
    bool Designing;
    int Expected;
  };
  const TCase Cases[] = {
      {"form not designing", Form, false, 0},     {"control on a panel", Button.get(), true, 1},
      {"non-visual component", NonVisual, true, 1}, {"the form itself", Form, true, 1},
      {"no form at all", Loose.get(), true, 0},        {"nullptr", nullptr, true, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Form->SetDesigning(C.Designing);
    Designer.ModifiedCount = 0;
    NotifyDesignerModified(C.Component);
    EXPECT_EQ(Designer.ModifiedCount, C.Expected);
  }
  // Designing spreads to what the form owns; without a designer nothing is told.
  EXPECT_TRUE(NonVisual->ComponentState().Contains(csDesigning));
  Form->SetDesigner(nullptr);
  NotifyDesignerModified(Panel);
  EXPECT_EQ(Designer.ModifiedCount, 0);
  Button->SetParent(nullptr);
  Form->Free();
}
