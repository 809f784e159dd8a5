#pragma once
// Shared by the drawing-layer tests: a GDI+ session for the whole test program.
#include "gfx/gfx.h"

#include <gtest/gtest.h>

namespace gfx_test {

class GdiplusSession : public ::testing::Environment {
  public:
    void SetUp() override { token_ = gfx::StartGdiplus(); }
    void TearDown() override { gfx::StopGdiplus(token_, true); }

  private:
    ULONG_PTR token_ = 0;
};

// Distinct from every status GDI+ returns, so a test can see whether a call touched it.
inline constexpr auto kUntouched = static_cast<Gdiplus::Status>(0x5A5A);

inline unsigned Alpha(Gdiplus::ARGB c) { return c >> 24; }

}  // namespace gfx_test
