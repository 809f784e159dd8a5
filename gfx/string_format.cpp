/*
 * Implements the string-format wrapper by forwarding each property to its GDI+ flat call on the
 * held handle. Ownership works as for the other drawing objects: move assignment takes the other's
 * handle, and SetHandle deletes any different format held before. Vector setters pass the vector's
 * size through Count along with its data pointer. The tab-stop getter first sizes its output from
 * a separate count query, then fetches the stops.
 */
#include "gfx/string_format.h"

#include "gfx/flat.h"

namespace gfx {

using namespace detail;

// The exchange leaves other holding null, so its destructor deletes nothing, and a self-move
// changes nothing.
GfxStringFormat& GfxStringFormat::operator=(GfxStringFormat&& other) noexcept {
    if (this != &other)
        SetHandle(static_cast<gp::GpStringFormat*>(std::exchange(other.handle_, nullptr)));
    return *this;
}
GfxStringFormat::~GfxStringFormat() { DeleteStringFormat(); }
// Passing the handle already held keeps it. Passing null deletes the held format and leaves the
// object empty.
void GfxStringFormat::SetHandle(gp::GpStringFormat* format) {
    if (handle_ != nullptr && handle_ != format) DeleteStringFormat();
    handle_ = format;
}
bool GfxStringFormat::DeleteStringFormat() {
    return DeleteWith(*this, handle_, GdipDeleteStringFormat);
}
// With the defaults, flags of 0 set no format flags and language 0 is the neutral language.
bool GfxStringFormat::Create(int flags, LANGID language) {
    return CreateInto<gp::GpStringFormat>(*this, GdipCreateStringFormat, flags, language);
}
bool GfxStringFormat::CloneStringFormat(GfxStringFormat& target) const {
    return CreateInto<gp::GpStringFormat>(target, GdipCloneStringFormat, Native());
}
bool GfxStringFormat::SetFlags(int flags) {
    return Record(GdipSetStringFormatFlags(Native(), flags));
}
int GfxStringFormat::GetFlags() { return Get<INT>(GdipGetStringFormatFlags, Native()); }
bool GfxStringFormat::SetAlign(gp::StringAlignment align) {
    return Record(GdipSetStringFormatAlign(Native(), align));
}
gp::StringAlignment GfxStringFormat::GetAlign() {
    return Get<gp::StringAlignment>(GdipGetStringFormatAlign, Native());
}
bool GfxStringFormat::SetLineAlign(gp::StringAlignment align) {
    return Record(GdipSetStringFormatLineAlign(Native(), align));
}
gp::StringAlignment GfxStringFormat::GetLineAlign() {
    return Get<gp::StringAlignment>(GdipGetStringFormatLineAlign, Native());
}
bool GfxStringFormat::SetTrimming(gp::StringTrimming trimming) {
    return Record(GdipSetStringFormatTrimming(Native(), trimming));
}
gp::StringTrimming GfxStringFormat::GetTrimming() {
    return Get<gp::StringTrimming>(GdipGetStringFormatTrimming, Native());
}
bool GfxStringFormat::SetHotkeyPrefix(int prefix) {
    return Record(GdipSetStringFormatHotkeyPrefix(Native(), prefix));
}
int GfxStringFormat::GetHotkeyPrefix() {
    return Get<INT>(GdipGetStringFormatHotkeyPrefix, Native());
}
// An empty vector passes a count of 0 with the vector's data() pointer.
bool GfxStringFormat::SetTabStops(float firstOffset, const std::vector<float>& stops) {
    return Record(
        GdipSetStringFormatTabStops(Native(), firstOffset, Count(stops.size()), stops.data()));
}
// Outputs are reset first, so a failure leaves 0 and zeros. A count of 3 gives three zeros that
// the second call overwrites. A count of 0 or below leaves stops empty and returns whether the
// count query succeeded, read back from lastGdiplusStatus.
bool GfxStringFormat::GetTabStops(float& firstOffset, std::vector<float>& stops) {
    firstOffset = 0;
    INT n = Get<INT>(GdipGetStringFormatTabStopCount, Native());
    stops.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    if (n <= 0) return lastGdiplusStatus == gp::Ok;
    return Record(GdipGetStringFormatTabStops(Native(), n, &firstOffset, stops.data()));
}
bool GfxStringFormat::SetDigitSubstitution(LANGID language, gp::StringDigitSubstitute substitute) {
    return Record(GdipSetStringFormatDigitSubstitution(Native(), language, substitute));
}
// Both outputs get values before the call, so they are defined even when the call fails.
bool GfxStringFormat::GetDigitSubstitution(LANGID& language,
                                           gp::StringDigitSubstitute& substitute) {
    language = 0;
    substitute = gp::StringDigitSubstituteUser;
    return Record(GdipGetStringFormatDigitSubstitution(Native(), &language, &substitute));
}
bool GfxStringFormat::SetMeasurableCharacterRanges(const std::vector<gp::CharacterRange>& ranges) {
    return Record(GdipSetStringFormatMeasurableCharacterRanges(Native(), Count(ranges.size()),
                                                               ranges.data()));
}
int GfxStringFormat::GetMeasurableCharacterRangeCount() {
    return Get<INT>(GdipGetStringFormatMeasurableCharacterRangeCount, Native());
}

}  // namespace gfx
