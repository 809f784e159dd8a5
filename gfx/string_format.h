/*
 * Declares a move-only owner of one GDI+ string format. It exposes the flags, horizontal and line
 * alignment, trimming, hotkey prefix, tab stops, digit substitution and measurable character
 * ranges. Setters report success as bool, and plain getters return the value itself.
 */
#pragma once
// String formats: alignment, trimming and measuring ranges of drawn text.
#include "gfx/object.h"

#include <vector>

namespace gfx {

class GfxStringFormat : public GfxObject {
  public:
    GfxStringFormat() = default;
    GfxStringFormat(GfxStringFormat&&) noexcept = default;
    GfxStringFormat& operator=(GfxStringFormat&& other) noexcept;
    ~GfxStringFormat();

    gp::GpStringFormat* Native() const { return static_cast<gp::GpStringFormat*>(handle_); }
    // Takes ownership of format, deleting the format held before.
    void SetHandle(gp::GpStringFormat* format);

    bool DeleteStringFormat();
    bool Create(int flags = 0, LANGID language = 0);
    bool CloneStringFormat(GfxStringFormat& target) const;
    bool SetFlags(int flags);
    int GetFlags();
    bool SetAlign(gp::StringAlignment align);
    gp::StringAlignment GetAlign();
    bool SetLineAlign(gp::StringAlignment align);
    gp::StringAlignment GetLineAlign();
    bool SetTrimming(gp::StringTrimming trimming);
    gp::StringTrimming GetTrimming();
    bool SetHotkeyPrefix(int prefix);
    int GetHotkeyPrefix();
    bool SetTabStops(float firstOffset, const std::vector<float>& stops);
    // Both outputs are always written: firstOffset is reset, and stops is resized to the format's
    // tab-stop count.
    bool GetTabStops(float& firstOffset, std::vector<float>& stops);
    bool SetDigitSubstitution(LANGID language, gp::StringDigitSubstitute substitute);
    bool GetDigitSubstitution(LANGID& language, gp::StringDigitSubstitute& substitute);
    bool SetMeasurableCharacterRanges(const std::vector<gp::CharacterRange>& ranges);
    int GetMeasurableCharacterRangeCount();
};

}  // namespace gfx
