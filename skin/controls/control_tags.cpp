/*
 * Keeps two maps from window handle to ControlTag, one per TagLayer, held in function-local
 * statics. Tag overwrites owner, index and previous procedure but leaves the text colour,
 * TagForColour makes a tag only when none exists, ForgetTags drops both layers' tags of one
 * window, and DetachTags cuts the tags of one owner loose without losing the procedure to chain
 * to.
 */
#include "skin/controls/control_tags.h"

#include <unordered_map>

namespace skin {
namespace {

using Tags = std::unordered_map<HWND, ControlTag>;

Tags& TagsOf(TagLayer layer) {
    // Any layer other than Fill maps to the skin layer's map.
    static Tags skin, fill;
    return layer == TagLayer::Fill ? fill : skin;
}

}  // namespace

ControlTag* TagOf(HWND window, TagLayer layer) {
    if (!window) return nullptr;
    Tags& tags = TagsOf(layer);
    auto found = tags.find(window);
    return found == tags.end() ? nullptr : &found->second;
}

ControlTag& Tag(HWND window, WindowSkinRecord* owner, int index, WNDPROC previous, TagLayer layer) {
    // operator[] makes the tag when the window has none; a tag already there keeps its textColour,
    // since only the other three fields are written.
    ControlTag& tag = TagsOf(layer)[window];
    tag.owner = owner;
    tag.index = index;
    tag.previous = previous;
    return tag;
}

ControlTag& TagForColour(HWND window, WindowSkinRecord* owner) {
    Tags& tags = TagsOf(TagLayer::Skin);
    auto found = tags.find(window);
    // An existing tag comes back unchanged, even when its owner differs from `owner`.
    if (found != tags.end()) return found->second;
    ControlTag& tag = tags[window];
    tag.owner = owner;
    return tag;
}

void ForgetTags(HWND window) {
    TagsOf(TagLayer::Skin).erase(window);
    TagsOf(TagLayer::Fill).erase(window);
}

void DetachTags(const WindowSkinRecord* owner) {
    if (!owner) return;
    for (TagLayer layer : {TagLayer::Skin, TagLayer::Fill}) {
        Tags& tags = TagsOf(layer);
        for (auto it = tags.begin(); it != tags.end();) {
            if (it->second.owner != owner) {
                ++it;
            } else if (!it->second.previous) {
                // Nothing to chain to: the tag only held a colour.
                it = tags.erase(it);
            } else {
                // The tag stays so that the window can still chain to its previous procedure;
                // index 0 marks it as no longer in any list.
                it->second.owner = nullptr;
                it->second.index = 0;
                ++it;
            }
        }
    }
}

int TaggedWindowCount() {
    Tags& skin = TagsOf(TagLayer::Skin);
    int count = int(skin.size());
    // A window in both layers counts once: skin {A, B} and fill {B, C} give 2 + 1 = 3.
    for (const auto& [window, tag] : TagsOf(TagLayer::Fill))
        if (!skin.count(window)) ++count;
    return count;
}

void SetPropValue(HWND window, const char* tag, INT_PTR value) {
    // A null window is skipped; the value travels in the property as a HANDLE.
    if (window) SetPropA(window, tag, reinterpret_cast<HANDLE>(value));
}

void RemovePropValue(HWND window, const char* tag) {
    if (window) RemovePropA(window, tag);
}

}  // namespace skin
