/*
 * Keeps a process-wide registry of memory DCs that owns each DC and its bitmap, and builds from it
 * the skin background behind a control. PaintControlBackground creates and registers a memory DC,
 * then walks up the window tree to find either a skinned window's back buffer or a container that
 * renders its own surface. It copies the matching part of that image in and tints it with a
 * panel's fill. Every DC handed out must come back through ReleaseMemoryDC, which erases its entry
 * and so frees the DC and bitmap. The rest are geometry and drawing helpers: rectangle offsets,
 * rounded and tab outlines, ARGB packing, glow strokes, a child-clipped DC and a background
 * pattern brush.
 */
#include "skin/controls/primitives.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "gfx/brush.h"
#include "gfx/image.h"
#include "gfx/pen.h"
#include "skin/records.h"

namespace skin {
namespace {

// Properties of containers that render their own surface (control theming).
constexpr char kPropIsSurface[] = "Wxk_Zpf";
// Holds the window whose surface DC a container shows; read as an HWND.
constexpr char kPropSurfaceOf[] = "Mb_zpf";
// Holds the HDC of a container's own rendered surface, read by SurfaceDc.
constexpr char kPropSurfaceDc[] = "Wxk_Cj";

// One memory DC of the registry: the DC and its bitmap are owned; the object
// the DC held before goes back in before either is freed.
class MemoryDcEntry {
  public:
    // Takes ownership of dc and bitmap; previous is what SelectObject returned when the bitmap
    // went in.
    MemoryDcEntry(win::Dc dc, win::Bitmap bitmap, HGDIOBJ previous)
        : dc_(std::move(dc)), bitmap_(std::move(bitmap)), previous_(previous) {}
    MemoryDcEntry(const MemoryDcEntry&) = delete;
    MemoryDcEntry& operator=(const MemoryDcEntry&) = delete;
    // The earlier object is selected back first so the bitmap is no longer in the DC when freed; a
    // null or HGDI_ERROR previous is not put back.
    ~MemoryDcEntry() {
        if (dc_ && previous_ && previous_ != HGDI_ERROR) SelectObject(dc_.get(), previous_);
        bitmap_.reset();
        dc_.reset();
    }
    HDC dc() const { return dc_.get(); }
    // Re-registering with a different bitmap frees the old one; the same bitmap is kept so it is
    // not freed while in use.
    void Replace(HBITMAP bitmap, HGDIOBJ previous) {
        if (bitmap != bitmap_.get()) bitmap_.reset(bitmap);
        previous_ = previous;
    }

  private:
    win::Dc dc_;
    win::Bitmap bitmap_;
    HGDIOBJ previous_;
};

std::vector<std::unique_ptr<MemoryDcEntry>>& Registry() {
    static std::vector<std::unique_ptr<MemoryDcEntry>> registry;
    return registry;
}

MemoryDcEntry* FindEntry(HDC dc) {
    for (auto& e : Registry()) {
        if (e->dc() == dc) return e.get();
    }
    return nullptr;
}

HDC SurfaceDc(HWND window) {
    return window ? static_cast<HDC>(GetPropA(window, kPropSurfaceDc)) : nullptr;
}

HDC BackBufferOf(int slot) {
    WindowSkinRecord* r = Record(slot);
    return r ? r->BackgroundDC.get() : nullptr;
}

RECT WindowRectOf(HWND window) {
    RECT r{};
    if (window) GetWindowRect(window, &r);
    return r;
}

// Subtracts the origin: {110,220,150,240} with dx 100, dy 200 gives {10,20,50,40}.
RECT Offset(const RECT& r, int dx, int dy) {
    return RECT{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
}

// at is where the control lies in the source image and rect the part wanted, so the source origin
// is their sum: at.left 30 and rect.left 2 read from column 32. A null source leaves the bitmap as
// created.
void CopyFrom(HDC target, int w, int h, HDC source, const RECT& at, const RECT& rect) {
    if (source) BitBlt(target, 0, 0, w, h, source, at.left + rect.left, at.top + rect.top, SRCCOPY);
}

const PanelRecord* PanelOf(int slot, int index) {
    WindowSkinRecord* r = Record(slot);
    return r ? r->Panels.At(index) : nullptr;
}

// The panel's colour at its alpha over the whole rectangle, or, for a group
// box, inside the rounded rectangle under its caption line.
void PanelFill(HDC dc, const PanelRecord& panel, const RECT& rect, bool shaped) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    gfx::GfxPath path;
    gfx::GfxGraphics g;
    gfx::GfxSolidBrush brush;
    if (!path.Create(Gdiplus::FillModeAlternate) || !g.CreateFromHDC(dc) ||
        !brush.CreateSolidFill(ToArgb(panel.fillColour, panel.fillAlpha)))
        return;
    // For rect {0,0,100,80} the group-box shape starts at (0,5) and is 100 by 74 with corner size
    // 5.
    if (shaped && panel.groupBox)
        AddRoundRect(path, 0, 5, float(rect.right), float(rect.bottom - 6), 5);
    else
        path.AddRectangle(0, 0, float(w), float(h));
    g.FillPath(brush, path);
    g.Flush(Gdiplus::FlushIntentionSync);
}

// Fills when the panel exists and has a colour; true when it did.
bool FillWithPanel(HDC dc, int slot, int index, const RECT& rect, bool shaped) {
    const PanelRecord* panel = PanelOf(slot, index);
    // A fill colour of 0 counts as no fill, so such a panel is not painted.
    if (!panel || panel->fillColour == 0) return false;
    PanelFill(dc, *panel, rect, shaped);
    return true;
}

}  // namespace

// Registering a DC already present only swaps its bitmap and previous object, so no second entry
// would free it twice.
void RegisterMemoryDC(HDC dc, HBITMAP bitmap, HGDIOBJ previous) {
    if (!dc) return;
    if (MemoryDcEntry* e = FindEntry(dc)) {
        e->Replace(bitmap, previous);
        return;
    }
    Registry().push_back(
        std::make_unique<MemoryDcEntry>(win::Dc(dc), win::Bitmap(bitmap), previous));
}

// Returns 1 when the DC was registered and is now freed with its bitmap, 0 for null or unknown
// DCs.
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

// Frees every registered DC and bitmap; any HDC handed out earlier becomes invalid.
void FreeMemoryDcRegistry() { Registry().clear(); }

HDC PaintControlBackground(HWND control, const RECT& rect) {
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // A null control or an empty or inverted rectangle returns null before anything is registered.
    if (!control || w <= 0 || h <= 0) return nullptr;

    win::Bitmap bitmap;
    {
        gfx::GfxBitmap transparent;
        if (!transparent.Create(w, h, PixelFormat32bppARGB)) return nullptr;
        bitmap = transparent.GetHBITMAP(0);
    }
    win::Dc dc(CreateCompatibleDC(nullptr));
    if (!bitmap || !dc) return nullptr;
    HGDIOBJ previous = SelectObject(dc.get(), bitmap.get());
    HDC result = dc.get();
    // Registered before copying so the no-owner return below can free it through ReleaseMemoryDC.
    Registry().push_back(
        std::make_unique<MemoryDcEntry>(std::move(dc), std::move(bitmap), previous));

    int slot = 0, panel = 0;
    HWND surface = nullptr;
    // Result 1 means the control or an ancestor is a skin window: its back buffer is copied at the
    // control's offset, then the control's own panel fill is laid on in the group-box shape.
    if (FindSkinOwner(control, slot, panel, surface, true) == 1) {
        CopyFrom(result, w, h, BackBufferOf(slot), RectInSkinOwner(control), rect);
        FillWithPanel(result, slot, PanelIndexOf(slot, control), rect, true);
    } else if (surface) {
        // The control renders a surface itself: it copies from the window in its surface-of
        // property if set, else from its owner's back buffer at its place in the root window.
        if (surface == control) {
            if (HWND of = static_cast<HWND>(GetPropA(control, kPropSurfaceOf))) {
                CopyFrom(result, w, h, SurfaceDc(of), RectRelativeTo(of, control), rect);
            } else {
                CopyFrom(result, w, h, BackBufferOf(OwnerSlotOf(control)), RectInRoot(control),
                         rect);
            }
        } else {
            // A child of a surface container copies that surface, then takes its own panel's fill,
            // or else the nearest filled panel below the container as a plain rectangle.
            CopyFrom(result, w, h, SurfaceDc(surface), RectRelativeTo(surface, control), rect);
            const int s = OwnerSlotOf(control);
            if (!FillWithPanel(result, s, PanelIndexOf(s, control), rect, true)) {
                if (const int p = NearestFilledPanel(s, control, surface))
                    FillWithPanel(result, s, p, rect, false);
            }
        }
    } else {
        // slot is already set when FindSkinOwner met a panel ancestor; otherwise the owner's slot
        // is looked up.
        if (slot == 0) slot = OwnerSlotOf(control);
        // No skinned owner: the entry is freed and null returned, which makes a ControlCanvas
        // false.
        if (slot == 0) {
            ReleaseMemoryDC(result);
            return nullptr;
        }
        CopyFrom(result, w, h, BackBufferOf(slot), RectInRoot(control), rect);
        const int own = PanelIndexOf(slot, control);
        // The control's own panel wins over the ancestor panel FindSkinOwner found.
        FillWithPanel(result, slot, own ? own : panel, rect, false);
    }
    return result;
}

// Returns 1 only when the window or an ancestor is a registered skin window, setting slot. With
// flag, a window whose surface property is 1 ends the search first and goes into surface. A parent
// that is a panel of some slot also ends it, setting surface from its surface-of property when
// flag is set and one exists, otherwise slot and panel. Every other outcome, including nothing
// found, returns 0.
int FindSkinOwner(HWND window, int& slot, int& panel, HWND& surface, bool flag) {
    if (!window) return 0;
    if (flag && GetPropA(window, kPropIsSurface) == reinterpret_cast<HANDLE>(1)) {
        surface = window;
        return 0;
    }
    if (int s = FindWindowSlot(window)) {
        slot = s;
        return 1;
    }
    for (HWND parent = GetParent(window); parent; parent = GetParent(parent)) {
        if (flag && GetPropA(parent, kPropIsSurface) == reinterpret_cast<HANDLE>(1)) {
            surface = parent;
            return 0;
        }
        if (int s = FindWindowSlot(parent)) {
            slot = s;
            return 1;
        }
        // Slots are tried from 1 to WindowCount; the first listing the parent as a panel is used.
        for (int j = 1; j <= WindowCount(); ++j) {
            if (int k = PanelIndexOf(j, parent)) {
                HANDLE of = flag ? GetPropA(parent, kPropSurfaceOf) : nullptr;
                if (of) {
                    surface = static_cast<HWND>(of);
                } else {
                    slot = j;
                    panel = k;
                }
                return 0;
            }
        }
    }
    return 0;
}

// A skin window lies at the origin of its own back buffer, so it gets an empty rectangle.
// Otherwise: owner at (100,200) and control at {130,250,230,280} give {30,50,130,80}; with no
// owner the result stays in screen coordinates.
RECT RectInSkinOwner(HWND window) {
    if (FindWindowSlot(window)) return RECT{};
    WindowSkinRecord* owner = Record(OwnerSlotOf(window));
    const RECT origin = WindowRectOf(owner ? owner->Window : nullptr);
    return Offset(WindowRectOf(window), origin.left, origin.top);
}

// Starts at the parent, so a skin window does not find its own slot; 0 when no ancestor is
// registered.
int OwnerSlotOf(HWND window) {
    for (HWND w = window ? GetParent(window) : nullptr; w; w = GetParent(w)) {
        if (int slot = FindWindowSlot(w)) return slot;
    }
    return 0;
}

int PanelIndexOf(int slot, HWND window) {
    WindowSkinRecord* r = Record(slot);
    if (!r || !window) return 0;
    return r->Panels.IndexOf(window);
}

// Stops before reaching stop; only panels with fillFlag count, and 0 means none.
int NearestFilledPanel(int slot, HWND window, HWND stop) {
    for (HWND w = window ? GetParent(window) : nullptr; w && w != stop; w = GetParent(w)) {
        const int k = PanelIndexOf(slot, w);
        const PanelRecord* panel = PanelOf(slot, k);
        if (panel && panel->fillFlag) return k;
    }
    return 0;
}

RECT RectRelativeTo(HWND reference, HWND window) {
    const RECT origin = WindowRectOf(reference);
    return Offset(WindowRectOf(window), origin.left, origin.top);
}

RECT RectInRoot(HWND window) {
    return RectRelativeTo(window ? GetAncestor(window, GA_ROOT) : nullptr, window);
}

// d is the corner diameter, held to 1..100. The arcs run clockwise from the top-right corner, and
// CloseFigure joins them with straight edges; the bottom-right arc is one pixel larger and starts
// one pixel up and left.
void AddRoundRect(gfx::GfxPath& path, float x, float y, float width, float height, int d) {
    d = std::clamp(d, 1, 100);
    const float f = float(d);
    path.AddArc(x + width - f, y, f, f, 270, 90);
    path.AddArc(x + width - f - 1, y + height - f - 1, f + 1, f + 1, 0, 90);
    path.AddArc(x, y + height - f, f, f, 90, 90);
    path.AddArc(x, y, f, f, 180, 90);
    path.CloseFigure();
}

// Runs up the left side, over both top corners of diameter r and down the right side; the bottom
// edge is not drawn and the figure is not closed.
void AddTabOutline(gfx::GfxPath& path, int x, int y, int width, int height, int r) {
    path.AddLineI(x, y + height, x, y + r);
    path.AddArcI(x, y, r, r, 180, 90);
    path.AddLineI(x + r, y, x + width - r, y);
    path.AddArcI(x + width - r, y, r, r, 270, 90);
    path.AddLineI(x + width, y + r, x + width, y + height);
}

// Moves red from the COLORREF's low byte to bits 16..23: RGB(255,0,0) at alpha 128 gives
// 0x80FF0000. Without useAlpha the result is opaque.
Gdiplus::ARGB ToArgb(COLORREF colour, int alpha, bool useAlpha) {
    const Gdiplus::ARGB a = useAlpha ? Gdiplus::ARGB(alpha & 0xFF) : 0xFFu;
    return a << 24 | Gdiplus::ARGB(GetRValue(colour)) << 16 |
           Gdiplus::ARGB(GetGValue(colour)) << 8 | Gdiplus::ARGB(GetBValue(colour));
}

// Strokes the path with widths 1 to count; overlapping translucent strokes build up toward the
// path line. A count below 1 draws nothing.
void DrawGlow(gfx::GfxGraphics& graphics, const gfx::GfxPath& path, int count, COLORREF colour,
              int alpha) {
    gfx::GfxPen pen;
    if (!pen.Create(ToArgb(colour, alpha), 1)) return;
    for (int i = 1; i <= count; ++i) {
        pen.SetWidth(float(i));
        graphics.DrawPath(pen, path);
    }
}

// A given DC has its state saved so the exclusions below are undone on destruction; otherwise a
// window DC is taken through win::WindowDc.
ClippedWindowDC::ClippedWindowDC(HWND window, HDC given) : given_(given) {
    if (given_) {
        savedState_ = SaveDC(given_);
    } else {
        own_ = win::WindowDc(window);
    }
    HDC dc = get();
    if (!dc || !window) return;
    // Visible children without WS_EX_TRANSPARENT are excluded so drawing through this DC does not
    // cover them.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        if (GetWindowLongPtrA(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT) continue;
        RECT r = WindowRectOf(child);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
}

ClippedWindowDC::~ClippedWindowDC() {
    if (given_ && savedState_) RestoreDC(given_, savedState_);
}

// Builds a pattern brush of the skin behind the client area, optionally lightened with white at
// washAlpha; any failure returns an empty ControlBrush.
ControlBrush MakeBackgroundBrush(HWND control, std::optional<int> washAlpha) {
    RECT client{}, window{};
    GetClientRect(control, &client);
    GetWindowRect(control, &window);
    POINT origin{0, 0};
    ClientToScreen(control, &origin);
    // Client rectangle moved into window coordinates, as PaintControlBackground expects: a 2-pixel
    // border gives {2,2,...}.
    OffsetRect(&client, origin.x - window.left, origin.y - window.top);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return {};
    HDC background = PaintControlBackground(control, client);
    if (!background) return {};
    if (washAlpha) {
        gfx::GfxGraphics g;
        if (g.CreateFromHDC(background)) {
            gfx::GfxSolidBrush wash;
            if (wash.CreateSolidFill(ToArgb(0xFFFFFF, *washAlpha)))
                g.FillRectangle(wash, 0, 0, float(w), float(h));
        }
    }
    // A device-dependent copy: pattern brushes of DIB sections are not
    // honoured by every control.
    ControlBrush made;
    {
        win::WindowDc screen(nullptr);
        made.bitmap = win::Bitmap(CreateCompatibleBitmap(screen.get(), w, h));
    }
    if (made.bitmap) {
        win::Dc copy(CreateCompatibleDC(nullptr));
        // The copy DC and its selection end with this block, before the bitmap goes into the
        // brush.
        win::SelectedObject selected(copy.get(), made.bitmap.get());
        BitBlt(copy.get(), 0, 0, w, h, background, 0, 0, SRCCOPY);
    }
    // The background DC goes back to the registry whether or not the copy succeeded.
    ReleaseMemoryDC(background);
    if (!made.bitmap) return {};
    made.brush = win::Brush(CreatePatternBrush(made.bitmap.get()));
    if (!made.brush) return {};
    return made;
}

}  // namespace skin
