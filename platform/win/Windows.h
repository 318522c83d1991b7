#pragma once
// The window server's whole interface (and the drawing layer's), for the layers above.

#include "platform/gdi/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Queue.h"
#include "platform/win/Styles.h"
#include "platform/win/System.h"
#include "platform/win/Types.h"
#include "platform/win/Window.h"
