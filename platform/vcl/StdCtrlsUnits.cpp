// The units of the standard controls and the classes they register for form text.

#include "platform/base/ClassRegistry.h"
#include "platform/base/Modules.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/StdCtrls.h"

void RegisterStdControlUnits() {
  RegisterUnit("StdCtrls", {"Controls"}, [] {
    RegisterClasses({TEdit::StaticClass(), TMemo::StaticClass(), TListBox::StaticClass(), TButton::StaticClass(),
                     TCheckBox::StaticClass(), TLabel::StaticClass(), TComboBox::StaticClass()});
  });
  RegisterUnit("ExtCtrls", {"Controls"}, [] { RegisterClasses({TPanel::StaticClass(), TBevel::StaticClass()}); });
  RegisterUnit("StatusBar", {"Controls"}, [] { RegisterClasses({TStatusBar::StaticClass()}); });
  RegisterUnit("Buttons", {"StdCtrls"}, [] { RegisterClasses({TSpeedButton::StaticClass(), TBitBtn::StaticClass()}); });
  RegisterUnit("Menus", {"Controls"}, [] { RegisterClasses({TPopupMenu::StaticClass(), TMenuItem::StaticClass()}); });
}
