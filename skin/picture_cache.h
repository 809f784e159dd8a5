#pragma once
// Pictures decoded once and kept by content. Decoding a small PNG through
// GDI+ costs milliseconds, and the same few pictures are drawn at every
// render, fade tick and control paint.
#include <cstdint>
#include <memory>
#include <span>

#include "gfx/image.h"

namespace skin {

// The decoded picture of `bytes`; null when they are empty or do not decode.
// The caller may keep the image while it draws: a picture pushed out of the
// cache lives on until its last holder lets go.
std::shared_ptr<gfx::GfxImage> DecodedPicture(std::span<const unsigned char> bytes);

// A cheap key for a picture's bytes (where they are, how many, and samples
// spread over them), so that a kept layer sees a new picture without hashing
// it whole at every paint.
std::uint64_t PictureKey(std::span<const unsigned char> bytes);

// Lets go of every cached picture; called before the GDI+ session ends.
void ClearPictureCache();

}  // namespace skin
