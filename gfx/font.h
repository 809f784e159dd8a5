#pragma once
// Fonts, font families and font collections.
#include "gfx/object.h"

#include <string>
#include <vector>

namespace gfx {

class GfxGraphics;
class GfxFontCollection;

class GfxFontFamily : public GfxObject {
  public:
    GfxFontFamily() = default;
    GfxFontFamily(GfxFontFamily&&) noexcept = default;
    GfxFontFamily& operator=(GfxFontFamily&& other) noexcept;
    ~GfxFontFamily();

    gp::GpFontFamily* Native() const { return static_cast<gp::GpFontFamily*>(handle_); }
    // Takes ownership of family, deleting the family held before.
    void SetHandle(gp::GpFontFamily* family);

    bool DeleteFontFamily();
    // An empty or omitted collection means the installed fonts.
    bool CreateFromName(const char* name, const GfxFontCollection* collection = nullptr);
    bool CreateFromNameW(const wchar_t* name, const GfxFontCollection* collection = nullptr);
    bool CloneFontFamily(GfxFontFamily& target) const;
    std::string GetFamilyName();
    std::wstring GetFamilyNameW();
    bool IsStyleAvailable(int style);
    UINT GetEmHeight(int style);
    UINT GetCellAscent(int style);
    UINT GetCellDescent(int style);
    UINT GetLineSpacing(int style);
};

// Stands for a collection this layer does not own; never deleted here. Empty means the
// installed fonts.
class GfxFontCollection : public GfxObject {
  public:
    GfxFontCollection() = default;
    GfxFontCollection(GfxFontCollection&&) noexcept = default;
    GfxFontCollection& operator=(GfxFontCollection&& other) noexcept;

    gp::GpFontCollection* Native() const { return static_cast<gp::GpFontCollection*>(handle_); }
    void SetHandle(gp::GpFontCollection* collection) { handle_ = collection; }

    int GetFamilyCount();
    // Replaces `families` by up to `sought` families; returns how many GDI+ found.
    int GetFamilyList(int sought, std::vector<GfxFontFamily>& families);
};

class GfxFont : public GfxObject {
  public:
    GfxFont() = default;
    GfxFont(GfxFont&&) noexcept = default;
    GfxFont& operator=(GfxFont&& other) noexcept;
    ~GfxFont();

    gp::GpFont* Native() const { return static_cast<gp::GpFont*>(handle_); }
    // Takes ownership of font, deleting the font held before.
    void SetHandle(gp::GpFont* font);

    bool DeleteFont();
    bool Create(const GfxFontFamily& family, float emSize, int style = gp::FontStyleRegular,
                gp::Unit unit = gp::UnitWorld);
    // The stock DEFAULT_GUI_FONT.
    bool CreateDefault();
    // The family is looked up among the installed fonts and released before returning.
    bool CreateByName(const char* family, float emSize, int style = gp::FontStyleRegular,
                      gp::Unit unit = gp::UnitWorld);
    bool CreateByNameW(const wchar_t* family, float emSize, int style = gp::FontStyleRegular,
                       gp::Unit unit = gp::UnitWorld);
    bool CreateFromDC(HDC hdc);
    // The GDI font's face, size and style; the DC's font when `font` is 0 or unreadable.
    bool CreateFromHFONT(HDC hdc, HFONT font);
    bool CreateFromLogfontA(HDC hdc, const LOGFONTA* logfont);
    bool CreateFromLogfontW(HDC hdc, const LOGFONTW* logfont);
    bool CloneFont(GfxFont& target) const;
    bool GetLogFontA(const GfxGraphics& graphics, LOGFONTA& logfont);
    bool GetLogFontW(const GfxGraphics& graphics, LOGFONTW& logfont);
    bool GetFamily(GfxFontFamily& target);
    int GetStyle();
    float GetSize();
    gp::Unit GetUnit();
    float GetHeight(const GfxGraphics& graphics);
    float GetHeightGivenDPI(float dpi);
};

}  // namespace gfx
