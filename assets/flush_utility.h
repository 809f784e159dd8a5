#pragma once
// The working-set flush utility's executable file (built from assets/flush/),
// written out byte for byte by the self-trim launcher.
#include <span>

namespace assets {
extern const std::span<const unsigned char> FlushUtilityImage;
}  // namespace assets
