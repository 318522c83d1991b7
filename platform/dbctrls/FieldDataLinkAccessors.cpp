/*
 * Points the link at Value; a non-null Value then tells Control when it is freed.
 */
#include "platform/dbctrls/FieldDataLinkAccessors.h"

void SetFieldDataLinkSource(TComponent* Control, TFieldDataLink* Link, TDataSource* Value) {
  Link->SetDataSource(Value);
  if (Value) Value->FreeNotification(Control);
}
