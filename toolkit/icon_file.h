#pragma once
// Icons out of the bytes of an .ico file: the image Windows picks for a size.
#include <windows.h>

#include <span>

#include "win/handles.h"

namespace tk {

// The image of `ico` that Windows picks for `cx` x `cy` pixels, as an icon of
// that size; null when the bytes are no icon file or the image does not load.
win::Icon IconFromIcoFile(std::span<const unsigned char> ico, int cx, int cy);

}  // namespace tk
