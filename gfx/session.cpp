/*
 * Tracks GDI+ sessions in one function-local static state. StartGdiplus calls the replaceable
 * startup, keeps the newest token and records each nonzero token as open. StopGdiplus shuts down
 * only a token still listed as open, removing it first.
 */
#include "gfx/session.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace gfx {

gp::Status lastGdiplusStatus = gp::Ok;

namespace {
struct SessionState {
    ULONG_PTR kept = 0;
    std::vector<ULONG_PTR> open;  // sessions started here and not yet shut down
    SessionCalls calls;
};
SessionState& state() {
    static SessionState s;
    return s;
}
}  // namespace

SessionCalls& sessionCalls() { return state().calls; }

ULONG_PTR StartGdiplus(std::optional<std::uint32_t> version) {
    gp::GdiplusStartupInput input;
    input.GdiplusVersion = version.value_or(1);
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = FALSE;
    input.SuppressExternalCodecs = FALSE;
    ULONG_PTR token = 0;
    state().calls.startup(&token, &input, nullptr);
    // kept is overwritten even when the token is 0, so a failed start loses the earlier kept token
    // while that session stays open.
    state().kept = token;
    if (token != 0) state().open.push_back(token);
    return token;
}

void StopGdiplus(ULONG_PTR token, bool useGivenToken) {
    auto& s = state();
    if (!useGivenToken) token = std::exchange(s.kept, 0);
    if (token == 0) return;
    auto it = std::find(s.open.begin(), s.open.end(), token);
    if (it == s.open.end()) return;
    s.open.erase(it);
    s.calls.shutdown(token);
}

ULONG_PTR SessionToken() { return state().kept; }

}  // namespace gfx
