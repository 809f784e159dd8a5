#pragma once
// The GDI+ session and the status of the last flat call made by a drawing object.
#include <windows.h>
// WIN32_LEAN_AND_MEAN leaves out the COM declarations that gdiplus.h needs.
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>

namespace gfx {

namespace gp = Gdiplus;

// Status of the most recent flat call made by any drawing-object method.
extern gp::Status lastGdiplusStatus;

// Opens a session (version 1 unless given) and keeps its token; 0 when GDI+ refused.
ULONG_PTR StartGdiplus(std::optional<std::uint32_t> version = std::nullopt);

// Closes a session: the kept token (which is then cleared) when useGivenToken is false,
// else the given one. A zero token, or one whose session is already closed, does nothing,
// so the two shutdown paths of the skin engine cannot close one session twice.
void StopGdiplus(ULONG_PTR token, bool useGivenToken);

// The token StartGdiplus kept (0 after StopGdiplus with the kept token).
ULONG_PTR SessionToken();

// Seam for tests: the two flat calls of the session, replaceable to observe them.
struct SessionCalls {
    gp::Status(WINGDIPAPI* startup)(ULONG_PTR*, const gp::GdiplusStartupInput*,
                                    gp::GdiplusStartupOutput*) = gp::GdiplusStartup;
    void(WINGDIPAPI* shutdown)(ULONG_PTR) = gp::GdiplusShutdown;
};
SessionCalls& sessionCalls();

}  // namespace gfx
