#pragma once
// The data-access error: raised for missing tables and fields, key violations, damaged files and
// edits a dataset or table refuses.

#include <string>

#include "platform/base/Exceptions.h"

ZV_EXCEPTION(EDatabaseError, Exception)

// Raises EDatabaseError with Message.
[[noreturn]] void DatabaseError(const std::string& Message);
