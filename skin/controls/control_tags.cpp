#include "skin/controls/control_tags.h"

#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "skin/records.h"

namespace skin {
namespace {

constexpr std::array<const char*, 5> kMirrored = {kPropPreviousProc, kPropSlot, kPropOwnerSlot,
                                                  kPropTextColour, kPropSeeThroughBrush};

// A value not yet read is asked of the window once.
using Tags = std::array<std::optional<INT_PTR>, kMirrored.size()>;

std::unordered_map<HWND, Tags>& Mirror() {
    static std::unordered_map<HWND, Tags> mirror;
    return mirror;
}

// Where the tag's value is mirrored for this window; null when it is not.
std::optional<INT_PTR>* Mirrored(HWND window, const char* tag) {
    if (!window || !tag) return nullptr;
    auto found = Mirror().find(window);
    if (found == Mirror().end()) return nullptr;
    for (size_t i = 0; i < kMirrored.size(); ++i)
        if (std::strcmp(tag, kMirrored[i]) == 0) return &found->second[i];
    return nullptr;
}

INT_PTR Read(HWND window, const char* tag) {
    return window ? reinterpret_cast<INT_PTR>(GetPropA(window, tag)) : 0;
}

}  // namespace

INT_PTR PropValue(HWND window, const char* tag) {
    std::optional<INT_PTR>* kept = Mirrored(window, tag);
    if (!kept) return Read(window, tag);
    if (!*kept) *kept = Read(window, tag);
    return **kept;
}

void SetPropValue(HWND window, const char* tag, INT_PTR value) {
    if (!window) return;
    const bool set = SetPropA(window, tag, reinterpret_cast<HANDLE>(value)) != FALSE;
    // A value the window did not take is asked of it again next time.
    if (std::optional<INT_PTR>* kept = Mirrored(window, tag))
        *kept = set ? std::optional<INT_PTR>(value) : std::nullopt;
}

void RemovePropValue(HWND window, const char* tag) {
    if (!window) return;
    RemovePropA(window, tag);
    if (std::optional<INT_PTR>* kept = Mirrored(window, tag)) *kept = INT_PTR(0);
}

// A control taken again starts afresh: whatever was mirrored is asked again.
void MirrorTags(HWND control) {
    if (control) Mirror()[control] = Tags{};
}

void ForgetTags(HWND control) { Mirror().erase(control); }

int MirroredControlCount() { return int(Mirror().size()); }

}  // namespace skin
