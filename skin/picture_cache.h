#pragma once
// Pictures decoded once and kept by content. Decoding a small PNG through
// GDI+ costs milliseconds, and the same few pictures are drawn at every
// render, fade tick and control paint.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gfx/image.h"

namespace skin {

// The decoded picture of `bytes`; null when they are empty or do not decode.
// The caller may keep the image while it draws: a picture pushed out of the
// cache lives on until its last holder lets go.
std::shared_ptr<gfx::GfxImage> DecodedPicture(std::span<const unsigned char> bytes);
// The same picture at width x height: the decoded one where it has that
// size, else resampled once (a picture for another scale drawn down or up)
// and kept, so that every pass draws it pixel for pixel alike.
std::shared_ptr<gfx::GfxImageBase> PictureAt(std::span<const unsigned char> bytes, int width,
                                             int height);
// How many decoded pictures are kept now.
std::size_t DecodedPictureCount();

// A cheap key for a picture's bytes (where they are, how many, and samples
// spread over them), so that a kept layer sees a new picture without hashing
// it whole at every paint.
std::uint64_t PictureKey(std::span<const unsigned char> bytes);

// A background picture made ready for one layout: its mean colour and the
// bytes stored for the layout (edges faded in, re-encoded). Either is missing
// when the picture cannot be used.
struct PreparedPicture {
    std::optional<COLORREF> colour;
    std::optional<std::vector<unsigned char>> bytes;
};

// The preparation of `bytes` for `layout`: made by `prepare` the first time,
// then kept by the picture's content and the layout. The settings window is
// skinned anew at every opening with the same picture, and fading and
// re-encoding it costs more than the rest of its set-up. A few are kept, the
// least recently used going first.
std::shared_ptr<const PreparedPicture> PreparedFor(std::span<const unsigned char> bytes, int layout,
                                                   const std::function<PreparedPicture()>& prepare);
inline constexpr std::size_t kPreparedPicturesKept = 4;
// How many preparations are kept now, the bytes they hold, and how many were
// made since the program started (tests see whether a skinning prepared anew).
std::size_t PreparedPictureCount();
std::size_t PreparedPictureBytes();
long PreparedPictureMakes();

// Lets go of every cached picture and preparation; called before the GDI+
// session ends, when the skin goes.
void ClearPictureCache();

}  // namespace skin
