#pragma once
// Forward declarations of the window server's types, for headers that only pass them along.

#include "platform/win/Types.h"

struct WNDCLASS;
struct WNDCLASSEX;
struct CREATESTRUCT;
struct WINDOWPOS;
struct NCCALCSIZE_PARAMS;
struct MINMAXINFO;
struct PAINTSTRUCT;
struct SCROLLINFO;
struct TRACKMOUSEEVENT;
struct NONCLIENTMETRICS;
struct MONITORINFO;
class THeadless;
