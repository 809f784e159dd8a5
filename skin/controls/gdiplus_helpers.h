#pragma once
// The GDI+ figures, colours, fills, pictures and texts every skin painter
// draws with.
#include <windows.h>

#include <optional>
#include <span>
#include <string>

#include "assets/pictures.h"
#include "gfx/gfx.h"

namespace skin {

// Four arcs of diameter `d` (clamped to 1..100), the bottom right one a
// pixel larger, closed.
void AddRoundRect(gfx::GfxPath& path, float x, float y, float width, float height, int d);
// An open outline with rounded top corners and no bottom edge.
void AddTabOutline(gfx::GfxPath& path, int x, int y, int width, int height, int r);
// COLORREF 0x00BBGGRR to ARGB; alpha 255 when useAlpha is false.
Gdiplus::ARGB ToArgb(COLORREF colour, int alpha, bool useAlpha = true);
// The path stroked `count` times, 1 to `count` pixels wide, in one
// translucent colour: a halo densest on the path.
void DrawGlow(gfx::GfxGraphics& graphics, const gfx::GfxPath& path, int count, COLORREF colour,
              int alpha);

// A closed rounded rectangle (AddRoundRect) or plain rectangle path.
gfx::GfxPath RoundPath(float x, float y, float w, float h, int d);
gfx::GfxPath RectPath(float x, float y, float w, float h);

void FillSolid(gfx::GfxGraphics& g, const gfx::GfxPath& path, Gdiplus::ARGB colour);
void FillGradient(gfx::GfxGraphics& g, const gfx::GfxPath& path, Gdiplus::PointF from,
                  Gdiplus::PointF to, Gdiplus::ARGB c1, Gdiplus::ARGB c2);
void Stroke(gfx::GfxGraphics& g, const gfx::GfxPath& path, Gdiplus::ARGB colour, float width = 1);
// The rectangle (x, y, w, h) in one colour.
void FillArea(gfx::GfxGraphics& g, float x, float y, float w, float h, Gdiplus::ARGB colour);

// The picture at its pixel size; false when it does not decode.
bool DrawPicture(gfx::GfxGraphics& g, std::span<const unsigned char> bytes, float x, float y);
// Width and height of a picture, 0 x 0 when it does not decode.
SIZE PictureSize(std::span<const unsigned char> bytes);
// The program's picture at `dpi`: its 96-DPI size scaled, and the drawing
// made for that scale drawn at it (at 96 the picture itself, pixel for pixel).
SIZE PictureSizeAt(assets::Picture picture, int dpi);
bool DrawPictureAt(gfx::GfxGraphics& g, assets::Picture picture, int dpi, float x, float y);

// The skin's face where a control or a text names none.
inline constexpr char kDefaultFontFamily[] = "宋体";
// The program's language may ask for one face for every text the skin draws;
// empty gives back the faces each place has always used.
void SetTextFace(std::string face);
std::string FaceOr(const std::string& usual);
inline constexpr int kDefaultFontSize = 12;  // pixels

struct TextStyle {
    std::string family = kDefaultFontFamily;
    float size = kDefaultFontSize;  // pixels
    int style = 0;
    COLORREF colour = 0;
    Gdiplus::StringAlignment align = Gdiplus::StringAlignmentNear;
    Gdiplus::StringAlignment lineAlign = Gdiplus::StringAlignmentNear;
    bool ellipsis = false;
    bool defaultFormat = false;  // GDI+'s default string format
};
void DrawLabel(gfx::GfxGraphics& g, const std::string& text, const TextStyle& style,
               const Gdiplus::RectF& layout);
// Where DrawLabel would draw the text; empty for no text or no face.
std::optional<Gdiplus::RectF> MeasureLabel(gfx::GfxGraphics& g, const std::string& text,
                                           const TextStyle& style, const Gdiplus::RectF& layout);

}  // namespace skin
