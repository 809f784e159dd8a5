/*
 * Implements families, collections and fonts as thin owners of GDI+ handles. Each owning wrapper
 * keeps one handle in handle_, and SetHandle deletes the old handle unless the same one is being
 * set again. The destructor deletes whatever is left, and move assignment takes the other side's
 * handle and leaves that side empty. Creators go through CreateInto, which clears the target
 * before the call, so a Create or Clone can be repeated on the same object. Every GDI+ status ends
 * up in lastGdiplusStatus.
 */
#include "gfx/font.h"

#include "gfx/flat.h"
#include "gfx/graphics.h"

#include <algorithm>

namespace gfx {

using namespace detail;

// ----------------------------------------------------------------- family

GfxFontFamily& GfxFontFamily::operator=(GfxFontFamily&& other) noexcept {
    // A self-move leaves the handle as it is; otherwise the handle this object held is deleted
    // inside SetHandle.
    if (this != &other)
        SetHandle(static_cast<gp::GpFontFamily*>(std::exchange(other.handle_, nullptr)));
    return *this;
}
GfxFontFamily::~GfxFontFamily() { DeleteFontFamily(); }
void GfxFontFamily::SetHandle(gp::GpFontFamily* family) {
    // Skipping the delete when the same handle comes back keeps it alive; deleting it here would
    // leave handle_ pointing at a freed family.
    if (handle_ != nullptr && handle_ != family) DeleteFontFamily();
    handle_ = family;
}
// DeleteWith clears handle_ even when GDI+ reports a failure, so the wrapper never deletes the
// same family twice.
bool GfxFontFamily::DeleteFontFamily() { return DeleteWith(*this, handle_, GdipDeleteFontFamily); }
bool GfxFontFamily::CreateFromName(const char* name, const GfxFontCollection* collection) {
    return CreateFromNameW(TextToWide(name).c_str(), collection);
}
bool GfxFontFamily::CreateFromNameW(const wchar_t* name, const GfxFontCollection* collection) {
    // A null name is sent as an empty string rather than as a null pointer.
    return CreateInto<gp::GpFontFamily>(*this, GdipCreateFontFamilyFromName, name ? name : L"",
                                        HandleOf<gp::GpFontCollection>(collection));
}
bool GfxFontFamily::CloneFontFamily(GfxFontFamily& target) const {
    return CreateInto<gp::GpFontFamily>(target, GdipCloneFontFamily, Native());
}
std::wstring GfxFontFamily::GetFamilyNameW() {
    // Zeroed so that a failed call yields an empty name.
    WCHAR name[LF_FACESIZE] = {};
    Record(GdipGetFamilyName(Native(), name, 0));
    // Forces a terminator into the last slot so that building the wstring cannot read past the
    // buffer.
    name[LF_FACESIZE - 1] = L'\0';
    return name;
}
std::string GfxFontFamily::GetFamilyName() { return WideToText(GetFamilyNameW().c_str()); }
bool GfxFontFamily::IsStyleAvailable(int style) {
    return GetBool(GdipIsStyleAvailable, Native(), style);
}
// GDI+ writes these metrics as 16-bit values, so Get reads a UINT16 that widens to UINT; the
// result is 0 on failure.
UINT GfxFontFamily::GetEmHeight(int style) { return Get<UINT16>(GdipGetEmHeight, Native(), style); }
UINT GfxFontFamily::GetCellAscent(int style) {
    return Get<UINT16>(GdipGetCellAscent, Native(), style);
}
UINT GfxFontFamily::GetCellDescent(int style) {
    return Get<UINT16>(GdipGetCellDescent, Native(), style);
}
UINT GfxFontFamily::GetLineSpacing(int style) {
    return Get<UINT16>(GdipGetLineSpacing, Native(), style);
}

// ------------------------------------------------------------- collection

GfxFontCollection& GfxFontCollection::operator=(GfxFontCollection&& other) noexcept {
    // Nothing is deleted, since the collection is not owned here; the other side is left empty.
    handle_ = std::exchange(other.handle_, nullptr);
    return *this;
}
int GfxFontCollection::GetFamilyCount() {
    return Get<INT>(GdipGetFontCollectionFamilyCount, Native());
}
int GfxFontCollection::GetFamilyList(int sought, std::vector<GfxFontFamily>& families) {
    // Rejected before families is touched, so a bad count leaves the caller's list as it was.
    if (sought < 1) {
        Record(gp::InvalidParameter);
        return 0;
    }
    // From here on, families holds sought empty wrappers, even if the GDI+ call below fails.
    families.clear();
    families.resize(static_cast<std::size_t>(sought));
    std::vector<gp::GpFontFamily*> raw(families.size(), nullptr);
    INT found = 0;
    if (!Record(GdipGetFontCollectionFamilyList(Native(), sought, raw.data(), &found))) return 0;
    // Keeps the count inside the raw array: a negative report becomes 0, and a report above sought
    // is cut to sought. With sought 5 and 3 found, families keeps 5 entries, the first 3 filled
    // and the last 2 empty, and the method returns 3.
    found = std::clamp(found, 0, sought);
    // The list lends the collection's families: each wrapper gets its own reference.
    for (INT i = 0; i < found; ++i) {
        gp::GpFontFamily* own = nullptr;
        // A null entry or a failed clone leaves that wrapper empty, but the entry still counts
        // toward found.
        if (raw[static_cast<std::size_t>(i)] &&
            GdipCloneFontFamily(raw[static_cast<std::size_t>(i)], &own) == gp::Ok)
            families[static_cast<std::size_t>(i)].SetHandle(own);
    }
    return found;
}

// ------------------------------------------------------------------- font

GfxFont& GfxFont::operator=(GfxFont&& other) noexcept {
    if (this != &other) SetHandle(static_cast<gp::GpFont*>(std::exchange(other.handle_, nullptr)));
    return *this;
}
GfxFont::~GfxFont() { DeleteFont(); }
void GfxFont::SetHandle(gp::GpFont* font) {
    if (handle_ != nullptr && handle_ != font) DeleteFont();
    handle_ = font;
}
bool GfxFont::DeleteFont() { return DeleteWith(*this, handle_, GdipDeleteFont); }
bool GfxFont::Create(const GfxFontFamily& family, float emSize, int style, gp::Unit unit) {
    return CreateInto<gp::GpFont>(*this, GdipCreateFont, family.Native(), emSize, style, unit);
}

namespace {
// A LOGFONTW read from a GDI font into a GDI+ block; null when unreadable.
// Wide, so that a Chinese face name survives any system code page.
struct GdiplusLogfont {
    // Allocates the block with GfxObject::Alloc and fills it with GetObjectW. A null font, or a
    // zero byte count from GetObjectW, frees the block again and leaves lf null.
    explicit GdiplusLogfont(HGDIOBJ font)
        : lf(static_cast<LOGFONTW*>(GfxObject::Alloc(sizeof(LOGFONTW)))) {
        if (lf && (font == nullptr || GetObjectW(font, sizeof(LOGFONTW), lf) == 0)) {
            GfxObject::Free(lf);
            lf = nullptr;
        }
    }
    ~GdiplusLogfont() { GfxObject::Free(lf); }
    // Not copyable, so the block has exactly one owner and is freed once.
    GdiplusLogfont(const GdiplusLogfont&) = delete;
    GdiplusLogfont& operator=(const GdiplusLogfont&) = delete;
    LOGFONTW* lf;
};
}  // namespace

bool GfxFont::CreateDefault() {
    GdiplusLogfont logfont(GetStockObject(DEFAULT_GUI_FONT));
    // Returns false without any GDI+ call, so lastGdiplusStatus keeps its earlier value.
    if (logfont.lf == nullptr) return false;
    // The screen DC is borrowed only for the conversion and is released whatever the outcome.
    HDC screen = ::GetDC(nullptr);
    bool ok = CreateInto<gp::GpFont>(*this, GdipCreateFontFromLogfontW, screen,
                                     static_cast<const LOGFONTW*>(logfont.lf));
    ::ReleaseDC(nullptr, screen);
    return ok;
}
bool GfxFont::CreateByName(const char* family, float emSize, int style, gp::Unit unit) {
    return CreateByNameW(TextToWide(family).c_str(), emSize, style, unit);
}
bool GfxFont::CreateByNameW(const wchar_t* family, float emSize, int style, gp::Unit unit) {
    GfxFontFamily temporary;
    temporary.CreateFromNameW(family);
    bool ok = Create(temporary, emSize, style, unit);
    // Deleting the temporary family records its own status, which would overwrite the font's
    // status. Saving and restoring it keeps the font creation's status for the caller.
    gp::Status created = lastGdiplusStatus;
    temporary.DeleteFontFamily();
    lastGdiplusStatus = created;
    return ok;
}
bool GfxFont::CreateFromDC(HDC hdc) {
    return CreateInto<gp::GpFont>(*this, GdipCreateFontFromDC, hdc);
}
bool GfxFont::CreateFromHFONT(HDC hdc, HFONT font) {
    GdiplusLogfont logfont(font);
    if (logfont.lf == nullptr) return CreateFromDC(hdc);
    return CreateInto<gp::GpFont>(*this, GdipCreateFontFromLogfontW, hdc,
                                  static_cast<const LOGFONTW*>(logfont.lf));
}
bool GfxFont::CreateFromLogfontA(HDC hdc, const LOGFONTA* logfont) {
    // A null LOGFONT pointer takes the same fallback to the font selected into hdc.
    if (logfont == nullptr) return CreateFromDC(hdc);
    return CreateInto<gp::GpFont>(*this, GdipCreateFontFromLogfontA, hdc, logfont);
}
bool GfxFont::CreateFromLogfontW(HDC hdc, const LOGFONTW* logfont) {
    if (logfont == nullptr) return CreateFromDC(hdc);
    return CreateInto<gp::GpFont>(*this, GdipCreateFontFromLogfontW, hdc, logfont);
}
bool GfxFont::CloneFont(GfxFont& target) const {
    return CreateInto<gp::GpFont>(target, GdipCloneFont, Native());
}
bool GfxFont::GetLogFontA(const GfxGraphics& graphics, LOGFONTA& logfont) {
    // Cleared first so that a failed call returns an all-zero LOGFONT rather than stale fields.
    logfont = LOGFONTA{};
    return Record(GdipGetLogFontA(Native(), graphics.Native(), &logfont));
}
bool GfxFont::GetLogFontW(const GfxGraphics& graphics, LOGFONTW& logfont) {
    logfont = LOGFONTW{};
    return Record(GdipGetLogFontW(Native(), graphics.Native(), &logfont));
}
// Whatever target held is released before GDI+ gives it this font's family.
bool GfxFont::GetFamily(GfxFontFamily& target) {
    return CreateInto<gp::GpFontFamily>(target, GdipGetFamily, Native());
}
// These getters return 0 when GDI+ fails; lastGdiplusStatus tells that case apart from a real 0.
int GfxFont::GetStyle() { return Get<INT>(GdipGetFontStyle, Native()); }
float GfxFont::GetSize() { return Get<float>(GdipGetFontSize, Native()); }
gp::Unit GfxFont::GetUnit() { return Get<gp::Unit>(GdipGetFontUnit, Native()); }
float GfxFont::GetHeight(const GfxGraphics& graphics) {
    return Get<float>(GdipGetFontHeight, Native(), graphics.Native());
}
float GfxFont::GetHeightGivenDPI(float dpi) {
    return Get<float>(GdipGetFontHeightGivenDPI, Native(), dpi);
}

}  // namespace gfx
