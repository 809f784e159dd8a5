#pragma once
// Pictures of the toolkit's own controls: PNG bytes decoded once, at
// creation, into a premultiplied 32-bit DIB for AlphaBlend.
#include <windows.h>

#include <span>

#include "win/handles.h"

namespace tk {

struct Picture {
    win::Bitmap bitmap;  // empty when the bytes were no picture
    int width = 0, height = 0;
};

Picture DecodePicture(std::span<const unsigned char> png);

}  // namespace tk
