#pragma once
// The registry of classes that form definitions may name. Names are matched case-insensitively.

#include <initializer_list>
#include <string_view>

#include "platform/base/Object.h"

// Registering a class twice is harmless; another class under a registered name raises EFilerError.
void RegisterClass(TClass AClass);
void RegisterClasses(std::initializer_list<TClass> Classes);
void UnRegisterClass(TClass AClass);
// Raises EClassNotFound "Class X not found" for a name nobody registered.
TClass FindClass(std::string_view ClassName);
// nullptr for a name nobody registered.
TClass GetClass(std::string_view ClassName);
