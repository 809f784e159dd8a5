/*
 * Builds the piece of skin background behind a control in a memory DC, and keeps a registry that
 * owns each such DC with its bitmap. NewMemoryDc makes a transparent 32-bit bitmap, selects it
 * into a new DC and registers the pair. ReleaseMemoryDC erases the entry, and the entry's
 * destructor selects the earlier object back before it frees both handles.
 * PaintControlBackgroundInto picks where the pixels come from: the skinned owner's back buffer, a
 * container's surface found through window properties, or the root's back buffer. It then tints
 * the result with a panel colour. ControlCanvas wraps one registered DC and a graphics that draws
 * on it, and MakeBackgroundBrush turns such a canvas into a pattern brush.
 */
#include "skin/controls/control_background.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "skin/colours.h"
#include "skin/controls/control_look.h"
#include "skin/controls/control_scale.h"
#include "skin/controls/gdiplus_helpers.h"
#include "skin/controls/geometry.h"
#include "skin/records.h"
#include "win/dpi.h"

namespace skin {
namespace {

// Properties of containers that render their own surface.
constexpr char kPropSurfaceOf[] = "Mb_zpf";
// The second property holds the surface's HDC, which SurfaceDc reads. The first property, read in
// FromSurface, names the window whose surface a control copies from.
constexpr char kPropSurfaceDc[] = "Wxk_Cj";
// A group box's tint starts under its caption line.
constexpr int kGroupBoxCaptionDrop = 5;
// Corner radius before it is scaled by the panel window's DPI.
constexpr int kGroupBoxCorner = 5;

// One memory DC of the registry: the DC and its bitmap are owned; the object
// the DC held before goes back in before either is freed.
class MemoryDcEntry {
  public:
    MemoryDcEntry(win::Dc dc, win::Bitmap bitmap, HGDIOBJ previous)
        : dc_(std::move(dc)), bitmap_(std::move(bitmap)), previous_(previous) {}
    MemoryDcEntry(const MemoryDcEntry&) = delete;
    MemoryDcEntry& operator=(const MemoryDcEntry&) = delete;
    // Selecting the earlier object back first takes the bitmap out of the DC, so it can be
    // deleted. A previous object of HGDI_ERROR means the original select failed, so nothing is
    // restored.
    ~MemoryDcEntry() {
        if (dc_ && previous_ && previous_ != HGDI_ERROR) SelectObject(dc_.get(), previous_);
        bitmap_.reset();
        dc_.reset();
    }
    HDC dc() const { return dc_.get(); }
    void Replace(HBITMAP bitmap, HGDIOBJ previous) {
        // Takes ownership of a new bitmap and frees the old one. Passing the handle already held
        // keeps it, so it is not freed while still in use.
        if (bitmap != bitmap_.get()) bitmap_.reset(bitmap);
        previous_ = previous;
    }

  private:
    win::Dc dc_;
    win::Bitmap bitmap_;
    HGDIOBJ previous_;
};

// A function-local static exists from first use. Entries are held by unique_ptr, so the pointers
// FindEntry returns stay valid when the vector grows.
std::vector<std::unique_ptr<MemoryDcEntry>>& Registry() {
    static std::vector<std::unique_ptr<MemoryDcEntry>> registry;
    return registry;
}

// Linear search. Null when the DC was never registered or was already released.
MemoryDcEntry* FindEntry(HDC dc) {
    for (auto& e : Registry()) {
        if (e->dc() == dc) return e.get();
    }
    return nullptr;
}

HDC SurfaceDc(HWND window) {
    return window ? static_cast<HDC>(GetPropA(window, kPropSurfaceDc)) : nullptr;
}

HDC BackBufferOf(const WindowSkinRecord* r) { return r ? r->BackgroundDC.get() : nullptr; }

// Copies w x h pixels to the target's origin, reading from the control's offset `at` plus the
// rectangle's own offset. E.g. at = (10, 20) and rect's left/top = (2, 3) read from (12, 23). A
// null source leaves the target as it was.
void CopyFrom(HDC target, int w, int h, HDC source, const RECT& at, const RECT& rect) {
    if (source) BitBlt(target, 0, 0, w, h, source, at.left + rect.left, at.top + rect.top, SRCCOPY);
}

// A fully transparent memory DC of w x h, registered.
HDC NewMemoryDc(int w, int h) {
    win::Bitmap bitmap;
    {
        // The GDI+ bitmap exists only inside this block, and only its HBITMAP is kept past it.
        gfx::GfxBitmap transparent;
        if (!transparent.Create(w, h, PixelFormat32bppARGB)) return nullptr;
        bitmap = transparent.GetHBITMAP(0);
    }
    win::Dc dc(CreateCompatibleDC(nullptr));
    if (!bitmap || !dc) return nullptr;
    HGDIOBJ previous = SelectObject(dc.get(), bitmap.get());
    HDC result = dc.get();
    // The registry now owns both handles. The raw DC returned stays valid until ReleaseMemoryDC.
    Registry().push_back(
        std::make_unique<MemoryDcEntry>(std::move(dc), std::move(bitmap), previous));
    return result;
}

// The panel's colour at its alpha over the whole rectangle, or, for a group
// box, inside the rounded rectangle under its caption line.
void PanelFill(HDC dc, const PanelRecord& panel, const RECT& rect, bool shaped) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    gfx::GfxPath path;
    gfx::GfxGraphics g;
    gfx::GfxSolidBrush brush;
    // High contrast tints nothing: the panel shows the flat window.
    const Gdiplus::ARGB fill =
        FlatLook() ? ToArgb(CurrentLook().window, 255) : ToArgb(panel.fillColour, panel.fillAlpha);
    // If any GDI+ object fails, the DC is left untouched.
    if (!path.Create(Gdiplus::FillModeAlternate) || !g.CreateFromHDC(dc) ||
        !brush.CreateSolidFill(fill))
        return;
    // Only a shaped group box is rounded. It starts `drop` pixels down and stops one scaled pixel
    // short of the bottom, and drop and corner both scale with the panel window's DPI.
    if (shaped && panel.groupBox) {
        const int dpi = ControlScale::Of(panel.window).dpi();
        const float drop = float(win::Scale(kGroupBoxCaptionDrop, dpi));
        AddRoundRect(path, 0, drop, float(rect.right),
                     float(rect.bottom) - drop - float(win::Scale(1, dpi)),
                     win::Scale(kGroupBoxCorner, dpi));
    } else {
        path.AddRectangle(0, 0, float(w), float(h));
    }
    g.FillPath(brush, path);
    // A synchronous flush, so that GDI readers such as a later BitBlt see the filled pixels.
    g.Flush(Gdiplus::FlushIntentionSync);
}

// Fills when the panel exists and has a colour; true when it did.
bool FillWithPanel(HDC dc, const WindowSkinRecord* r, int index, const RECT& rect, bool shaped) {
    const PanelRecord* panel = r ? r->Panels.At(index) : nullptr;
    // A fillColour of 0 counts as no tint, so such a panel is never filled.
    if (!panel || panel->fillColour == 0) return false;
    PanelFill(dc, *panel, rect, shaped);
    return true;
}

// The background of a control inside a container that renders its own
// surface (`surface`, possibly the control itself).
void FromSurface(HDC dc, HWND control, HWND surface, const RECT& rect, int w, int h) {
    // A control that is itself the surface does not read its own surface DC. It copies from the
    // window its surface-of property names, or else from its owner's back buffer at its place in
    // the root.
    if (surface == control) {
        if (HWND of = static_cast<HWND>(GetPropA(control, kPropSurfaceOf)))
            CopyFrom(dc, w, h, SurfaceDc(of), RectRelativeTo(of, control), rect);
        else
            CopyFrom(dc, w, h, BackBufferOf(OwnerOf(control)), RectInRoot(control), rect);
        return;
    }
    // Otherwise copies from the container's surface DC at the control's offset inside it. It then
    // tints with the control's own panel, shaped; failing that, with the nearest filled panel
    // toward the surface, as a plain rectangle.
    CopyFrom(dc, w, h, SurfaceDc(surface), RectRelativeTo(surface, control), rect);
    const WindowSkinRecord* owner = OwnerOf(control);
    if (!FillWithPanel(dc, owner, PanelIndexOf(owner, control), rect, true)) {
        if (const int p = NearestFilledPanel(owner, control, surface))
            FillWithPanel(dc, owner, p, rect, false);
    }
}

}  // namespace

// Takes ownership of a DC and bitmap made elsewhere. A DC already registered only swaps its bitmap
// and remembered object, so it is never listed twice.
void RegisterMemoryDC(HDC dc, HBITMAP bitmap, HGDIOBJ previous) {
    if (!dc) return;
    if (MemoryDcEntry* e = FindEntry(dc)) {
        e->Replace(bitmap, previous);
        return;
    }
    Registry().push_back(
        std::make_unique<MemoryDcEntry>(win::Dc(dc), win::Bitmap(bitmap), previous));
}

// Erasing destroys the entry, which restores the DC and then deletes the bitmap and the DC. A null
// or unknown DC returns 0 and changes nothing.
int ReleaseMemoryDC(HDC dc) {
    if (!dc) return 0;
    auto& registry = Registry();
    auto it = std::find_if(registry.begin(), registry.end(),
                           [dc](const auto& e) { return e->dc() == dc; });
    if (it == registry.end()) return 0;
    registry.erase(it);
    return 1;
}

int MemoryDcCount() { return int(Registry().size()); }

void FreeMemoryDcRegistry() { Registry().clear(); }

// An empty rectangle or null control gives null before any DC is made. A failed paint releases the
// new DC at once, so the registry does not keep it.
HDC PaintControlBackground(HWND control, const RECT& rect) {
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (!control || w <= 0 || h <= 0) return nullptr;
    HDC result = NewMemoryDc(w, h);
    if (!result) return nullptr;
    if (!PaintControlBackgroundInto(result, control, rect)) {
        ReleaseMemoryDC(result);
        return nullptr;
    }
    return result;
}

bool PaintControlBackgroundInto(HDC dc, HWND control, const RECT& rect, bool surfaces) {
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (!dc || !control || w <= 0 || h <= 0) return false;
    WindowSkinRecord* owner = nullptr;
    int panel = 0;
    HWND surface = nullptr;
    // FindSkinOwner fills owner, panel and surface. When it returns 1, the control's place is
    // measured inside the skin owner and its own panel is tinted, shaped.
    if (FindSkinOwner(control, owner, panel, surface, surfaces) == 1) {
        CopyFrom(dc, w, h, BackBufferOf(owner), RectInSkinOwner(control), rect);
        FillWithPanel(dc, owner, PanelIndexOf(owner, control), rect, true);
    } else if (surface) {
        FromSurface(dc, control, surface, rect, w, h);
    } else {
        // Fallback: the control's place in the root. It is tinted with its own panel, else with
        // the panel index FindSkinOwner reported, unshaped.
        if (!owner) owner = OwnerOf(control);
        if (!owner) return false;
        CopyFrom(dc, w, h, BackBufferOf(owner), RectInRoot(control), rect);
        const int own = PanelIndexOf(owner, control);
        FillWithPanel(dc, owner, own ? own : panel, rect, false);
    }
    return true;
}

// The new bitmap takes the screen's format. Selecting it into a scratch DC lets BitBlt convert the
// source pixels into it. `selected` is declared after `copy`, so it is destroyed first.
win::Bitmap DeviceDependentCopy(HDC source, int w, int h) {
    win::Bitmap bitmap;
    {
        win::WindowDc screen(nullptr);
        bitmap = win::Bitmap(CreateCompatibleBitmap(screen.get(), w, h));
    }
    if (!bitmap) return {};
    win::Dc copy(CreateCompatibleDC(nullptr));
    win::SelectedObject selected(copy.get(), bitmap.get());
    BitBlt(copy.get(), 0, 0, w, h, source, 0, 0, SRCCOPY);
    return bitmap;
}

// The canvas and its DC are released on return. The returned bitmap stays alive beside the brush
// made from it. Any failing step yields an empty ControlBrush.
ControlBrush MakeBackgroundBrush(HWND control, std::optional<int> washAlpha) {
    ControlCanvas canvas(control, ClientInWindow(control));
    if (!canvas) return {};
    if (washAlpha)
        FillArea(canvas.graphics(), 0, 0, float(canvas.width()), float(canvas.height()),
                 LookWash(*washAlpha));
    canvas.Flush();
    ControlBrush made;
    made.bitmap = DeviceDependentCopy(canvas.dc(), canvas.width(), canvas.height());
    if (!made.bitmap) return {};
    made.brush = win::Brush(CreatePatternBrush(made.bitmap.get()));
    if (!made.brush) return {};
    return made;
}

// The DC comes from PaintControlBackground, so it is registered. A null DC leaves graphics_
// uncreated and the canvas false.
ControlCanvas::ControlCanvas(HWND control, const RECT& rect)
    : dc_(PaintControlBackground(control, rect)),
      width_(rect.right - rect.left),
      height_(rect.bottom - rect.top) {
    if (dc_) graphics_.CreateFromHDC(dc_);
}

// The graphics goes before the DC it draws on. ReleaseMemoryDC ignores a null DC.
ControlCanvas::~ControlCanvas() {
    graphics_.DeleteGraphics();
    ReleaseMemoryDC(dc_);
}

// GDI+ drawing is finished before SnapToLook rewrites the pixels.
void ControlCanvas::Flush() {
    if (!dc_) return;
    graphics_.Flush(Gdiplus::FlushIntentionSync);
    SnapToLook(dc_);
}

void ControlCanvas::CopyTo(HDC target, int x, int y) {
    if (!dc_ || !target) return;
    Flush();
    BitBlt(target, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
}

// Pixels of kTransparentKey are skipped, so the target keeps what it had there.
void ControlCanvas::CopyKeyedTo(HDC target) {
    if (!dc_ || !target) return;
    Flush();
    TransparentBlt(target, 0, 0, width_, height_, dc_, 0, 0, width_, height_, kTransparentKey);
}

// Unlike MakeBackgroundBrush, the alpha here always comes from the settings' EditAlpha.
void ControlCanvas::Wash() {
    FillArea(graphics_, 0, 0, float(width_), float(height_), LookWash(ControlSettings().EditAlpha));
}

}  // namespace skin
