#pragma once
// UIImage is declared with the other interface elements and their layout in UIElement.h.
#include "platform/render/UIElement.h"
