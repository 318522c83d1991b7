#pragma once
// The whole drawing API in one include.

#include "platform/gdi/Colors.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/Types.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/Classic.h"
#include "platform/gdi/Bmp.h"
#include "platform/gdi/ImageList.h"
