#!/usr/bin/python3
"""Draws the skin's pictures into assets/pictures/, each at 100 %, 150 % and 200 %.

Run by hand after changing a picture (Debian's python3 with python3-pil):
    /usr/bin/python3 assets/make_pictures.py [--sheet out.png]
The build embeds the committed files; it never runs this script.

Every picture is described once, in the pixels of its 100 % size, and drawn at
each scale k: sizes and coordinates are multiplied by k and anti-aliased shapes
are supersampled at the target size, so a 150 % picture is drawn, not stretched.
The 100 % files are name.png / background.jpg, the others name_150.png,
name_200.png and so on.
"""
import math
import os
import random
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageCms

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "pictures")
SS = 8  # supersampling factor for anti-aliased shapes
# Scale factor and the suffix of its files; the DPI each is drawn for is 96 x k.
SCALES = ((1, ""), (1.5, "_150"), (2, "_200"))

# sRGB primaries and white point, as the cHRM chunk stores them (x 100000).
CHRM = struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)
SRGB_ICC = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
# LittleCMS stamps the profile's header with the time of the run; a fixed stamp (the one
# the committed pictures carry) lets a rerun write the same bytes.
SRGB_ICC = SRGB_ICC[:24] + struct.pack(">6H", 2026, 12, 12, 22, 34, 36) + SRGB_ICC[36:]


def px(length, k):
    """A length of the 100 % description in whole pixels at scale k, halves rounded up."""
    return math.floor(length * k + 0.5)


def scaled(size, k):
    return tuple(px(v, k) for v in size)


def file_name(name, k):
    stem, ext = os.path.splitext(name)
    return stem + dict(SCALES)[k] + ext


def save_png(img, name, k, icc=True):
    from PIL.PngImagePlugin import PngInfo

    assert img.mode == "RGBA"
    info = PngInfo()
    info.add(b"cHRM", CHRM)
    # The DPI the picture is drawn for, so that a draw at its physical size keeps its look.
    dpi = round(96 * k)
    kw = {"pnginfo": info, "dpi": (dpi, dpi), "optimize": True}
    if icc:
        kw["icc_profile"] = SRGB_ICC
    img.save(os.path.join(OUT, file_name(name, k)), "PNG", **kw)


def coverage(size, draw_fn, k=1):
    """Anti-aliased 8-bit coverage mask: draw_fn paints white on a supersampled L image,
    its coordinates multiplied by s (the supersampling times the scale)."""
    w, h = size
    big = Image.new("L", (w * SS, h * SS), 0)
    s = SS * k
    draw_fn(ImageDraw.Draw(big), int(s) if s == int(s) else s)
    return big.resize((w, h), Image.BOX)


def solid(size, rgb, mask):
    layer = Image.new("RGBA", size, rgb + (0,))
    layer.putalpha(mask)
    return layer


def scale_mask(mask, factor):
    return mask.point(lambda v: min(255, int(round(v * factor))))


# ---------------------------------------------------------------- background


def lerp(a, b, t):
    return a + (b - a) * t


def lerp3(c1, c2, t):
    return tuple(int(round(lerp(x, y, t))) for x, y in zip(c1, c2))


# The sky's colours by day (the light look) and by night (the dark look): gradient top,
# middle and low; the clouds' lit tops, their shaded bases, the wisps and the horizon.
DAY = dict(sky=((22, 104, 214), (92, 164, 238), (178, 218, 248)), cloud=(255, 255, 255),
           base=(196, 214, 232), wisp=(255, 255, 255), horizon=(120, 172, 226))
NIGHT = dict(sky=((10, 16, 32), (18, 30, 56), (30, 44, 72)), cloud=(58, 70, 94),
             base=(34, 42, 60), wisp=(52, 64, 92), horizon=(22, 34, 60))


def background(k, sky=DAY, name="background.jpg"):
    # The clouds are placed in 100 % coordinates, so every scale makes the same random
    # draws in the same order; only the drawing multiplies by k.
    w0, h0 = 539, 262
    w, h = scaled((w0, h0), k)
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    top, mid, low = sky["sky"]
    for y in range(h):
        t = y / (h - 1)
        if t < 0.55:
            c = lerp3(top, mid, (t / 0.55) ** 0.9)
        else:
            c = lerp3(mid, low, (t - 0.55) / 0.45)
        d.line([(0, y), (w, y)], fill=c)

    def box(x0, y0, x1, y1):
        return [x0 * k, y0 * k, x1 * k, y1 * k]

    # Clouds: many soft puffs along the lower third, tops lit, bases a little grey-blue.
    rnd = random.Random(20240611)
    puffs = Image.new("L", (w, h), 0)
    shade = Image.new("L", (w, h), 0)
    pd, sd = ImageDraw.Draw(puffs), ImageDraw.Draw(shade)
    x = -30
    while x < w0 + 30:
        cy = rnd.uniform(190, 214)
        for _ in range(rnd.randint(3, 6)):
            rx = rnd.uniform(18, 46)
            ry = rx * rnd.uniform(0.45, 0.7)
            ex = x + rnd.uniform(-20, 20)
            ey = cy + rnd.uniform(-14, 10)
            a = rnd.randint(150, 235)
            pd.ellipse(box(ex - rx, ey - ry, ex + rx, ey + ry), fill=a)
            sd.ellipse(box(ex - rx * 0.9, ey, ex + rx * 0.9, ey + ry * 1.1), fill=int(a * 0.5))
        x += rnd.uniform(28, 52)
    # A lower, flatter bank so the band reads as a horizon of clouds.
    for i in range(40):
        ex = rnd.uniform(-20, w0 + 20)
        rx = rnd.uniform(30, 70)
        ey = rnd.uniform(226, 246)
        pd.ellipse(box(ex - rx, ey - rx * 0.3, ex + rx, ey + rx * 0.3), fill=rnd.randint(110, 190))
    puffs = puffs.filter(ImageFilter.GaussianBlur(6 * k))
    shade = shade.filter(ImageFilter.GaussianBlur(9 * k))
    img = Image.composite(Image.new("RGB", (w, h), sky["cloud"]), img, puffs)
    img = Image.composite(Image.new("RGB", (w, h), sky["base"]), img, scale_mask(shade, 0.55))

    # A few thin wisps higher up keep the upper sky from looking empty.
    wisp = Image.new("L", (w, h), 0)
    wd = ImageDraw.Draw(wisp)
    for i in range(7):
        ex = rnd.uniform(0, w0)
        ey = rnd.uniform(120, 165)
        rx = rnd.uniform(40, 90)
        wd.ellipse(box(ex - rx, ey - 4, ex + rx, ey + 4), fill=rnd.randint(40, 80))
    wisp = wisp.filter(ImageFilter.GaussianBlur(5 * k))
    img = Image.composite(Image.new("RGB", (w, h), sky["wisp"]), img, wisp)

    # Faint blue horizon along the bottom edge.
    band = px(14, k)
    hz = Image.new("L", (w, h), 0)
    hd = ImageDraw.Draw(hz)
    for y in range(h - band, h):
        hd.line([(0, y), (w, y)], fill=int(150 * ((y - (h - band)) / (band - 1)) ** 1.6))
    img = Image.composite(Image.new("RGB", (w, h), sky["horizon"]), img, hz)

    dpi = round(96 * k)
    img.save(
        os.path.join(OUT, file_name(name, k)),
        "JPEG",
        quality=80,
        optimize=True,
        progressive=False,
        subsampling="4:2:0",
        dpi=(dpi, dpi),
    )


# ----------------------------------------------------------- caption buttons


def glass(size):
    """White base whose alpha fades from the top row (57 at the ends, 80 mid) to 1."""
    w, h = size
    img = Image.new("RGBA", size, (255, 255, 255, 0))
    px = img.load()
    for y in range(h):
        t = y / (h - 1)
        # Bright upper half, then a quick fall: the look of a lit glass bead.
        fall = (1 - t) ** 1.7
        for x in range(w):
            u = abs((x + 0.5) / w - 0.5) * 2
            top = lerp(80, 57, u * u)
            a = max(1, int(round(1 + (top - 1) * fall)))
            px[x, y] = (255, 255, 255, a)
    return img


def caption(size, glyph_mask, k):
    """glass, then a soft grey shadow one pixel down-right, then the white glyph."""
    base = glass(size)
    shifted = Image.new("L", size, 0)
    step = px(1, k)
    shifted.paste(glyph_mask, (step, step))  # unlike ImageChops.offset, nothing wraps around
    shadow_mask = shifted.filter(ImageFilter.GaussianBlur(0.7 * k))
    shadow_mask = scale_mask(shadow_mask, 0.75)
    base = Image.alpha_composite(base, solid(size, (40, 40, 40), shadow_mask))
    return Image.alpha_composite(base, solid(size, (255, 255, 255), glyph_mask))


class PixelPen:
    """Draws a glyph given in whole 100 % pixels at scale k. Edges land on whole pixels and
    a one-pixel stroke is px(1, k) pixels wide everywhere, so the glyph stays sharp; at
    k = 1 the calls are the description's own."""

    def __init__(self, d, k):
        self.d, self.k = d, k

    def span(self, first, last):
        start = px(first, self.k)
        return start, start + max(1, px(last - first + 1, self.k)) - 1

    def box(self, x0, y0, x1, y1, fill=255):
        (a, b), (c, e) = self.span(x0, x1), self.span(y0, y1)
        self.d.rectangle([a, c, b, e], fill=fill)

    def frame(self, x0, y0, x1, y1):
        (a, b), (c, e) = self.span(x0, x1), self.span(y0, y1)
        self.d.rectangle([a, c, b, e], outline=255, width=px(1, self.k))

    def polygon(self, points):
        # Pixel centres map to pixel centres.
        k = self.k
        if k != 1:
            points = [((x + 0.5) * k - 0.5, (y + 0.5) * k - 0.5) for x, y in points]
        self.d.polygon(points, fill=255)


def pixel_mask(size, draw_fn, k):
    m = Image.new("L", size, 0)
    draw_fn(PixelPen(ImageDraw.Draw(m), k))
    return m


def glyph_minimize(p):
    p.box(8, 11, 16, 12)


def glyph_maximize(p):
    p.frame(8, 4, 17, 12)
    p.box(8, 5, 17, 5)


def glyph_restore(p):
    # Back window, then the front one, whose face hides the back window's corner.
    p.frame(10, 3, 17, 9)
    p.box(10, 4, 17, 4)
    p.box(7, 6, 14, 12, fill=0)
    p.frame(7, 6, 14, 12)
    p.box(7, 7, 14, 7)


def glyph_menu(p):
    p.frame(6, 3, 16, 12)
    p.box(6, 4, 16, 4)
    for y in (7, 9):
        p.box(8, y, 13, y)
    # Pointer arrow at the lower right, overlapping the window's corner.
    p.polygon([(15, 9), (15, 16), (17, 14), (19, 17), (20, 16), (18, 13), (21, 13)])


def glyph_bubble(size, k):
    def draw(d, s):
        # Rounded balloon with a tail at the lower left.
        x0, y0, x1, y1 = 5.5 * s, 2.5 * s, 20.5 * s, 12.5 * s
        r = 3.5 * s
        lw = int(1.25 * s)
        d.rounded_rectangle([x0, y0, x1, y1], radius=r, outline=255, width=lw)
        d.polygon([(8 * s, 11.5 * s), (8 * s, 16.2 * s), (12.5 * s, 11.5 * s)], fill=255)
        d.polygon(
            [(9.3 * s, 11.4 * s), (9.3 * s, 13.3 * s), (11.2 * s, 11.4 * s)],
            fill=0,
        )
        # Small arrow inside: a chevron pointing right.
        d.polygon([(11 * s, 5 * s), (15 * s, 7.5 * s), (11 * s, 10 * s)], fill=255)

    return coverage(size, draw, k)


def glyph_close(size, k):
    w, h = size

    def draw(d, s):
        cx, cy = w / 2 * SS, h / 2 * SS
        half = 4.2 * s
        lw = int(2.4 * s)
        d.line([(cx - half, cy - half), (cx + half, cy + half)], fill=255, width=lw)
        d.line([(cx - half, cy + half), (cx + half, cy - half)], fill=255, width=lw)

    return coverage(size, draw, k)


def captions(k):
    s26, s38 = scaled((26, 18), k), scaled((38, 18), k)
    save_png(caption(s26, glyph_bubble(s26, k), k), "caption_bubble.png", k)
    for glyph, name in (
        (glyph_menu, "caption_menu.png"),
        (glyph_minimize, "caption_minimize.png"),
        (glyph_maximize, "caption_maximize.png"),
        (glyph_restore, "caption_restore.png"),
    ):
        save_png(caption(s26, pixel_mask(s26, glyph, k), k), name, k)
    save_png(caption(s38, glyph_close(s38, k), k), "caption_close.png", k)


def dialog_close(k):
    size = scaled((38, 18), k)
    cross = glyph_close(size, k)
    # A one-pixel outline: the cross grown by a pixel, less the cross itself.
    ring = cross.filter(ImageFilter.MaxFilter(2 * px(1, k) + 1))
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    img = Image.alpha_composite(img, solid(size, (88, 88, 92), ring))
    img = Image.alpha_composite(img, solid(size, (255, 255, 255), cross))
    save_png(img, "dialog_close.png", k)


# ---------------------------------------------------------------- check box


def check_box(border_rgba, k):
    n = px(13, k)
    edge = px(1, k)
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for y in range(edge, n - edge):
        t = (y - edge) / (n - 2 * edge - 1)
        d.line([(edge, y), (n - 1 - edge, y)], fill=lerp3((248, 246, 242), (232, 228, 221), t) + (255,))
    d.rectangle([0, 0, n - 1, n - 1], outline=border_rgba, width=edge)
    return img


def check_boxes(k):
    save_png(check_box((0, 0, 0, 230), k), "check_off.png", k)
    img = check_box((24, 81, 132, 255), k)

    def draw(d, s):
        pts = [(3.0 * s, 6.6 * s), (5.3 * s, 9.0 * s), (10.0 * s, 3.6 * s)]
        d.line(pts, fill=255, width=int(1.9 * s), joint="curve")

    mark = coverage(img.size, draw, k)
    img = Image.alpha_composite(img, solid(img.size, (36, 110, 117), mark))
    save_png(img, "check_on.png", k)


# ------------------------------------------------------------------- arrows


def arrow_down(k):
    """A black triangle 7 x 4 at 100 %, its point down: every pixel whose centre lies in
    the scaled triangle is opaque, the rest clear, so each scale stays sharp."""
    w, h = scaled((7, 4), k)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    for y in range(h):
        half = w / 2 * (1 - (y + 0.5) / h)
        for x in range(w):
            if abs(x + 0.5 - w / 2) <= half:
                img.putpixel((x, y), (0, 0, 0, 255))
    return img


def arrows(k):
    down = arrow_down(k)
    left = down.transpose(Image.ROTATE_270)
    save_png(down, "arrow_down.png", k, icc=False)
    save_png(down.transpose(Image.FLIP_TOP_BOTTOM), "arrow_up.png", k, icc=False)
    save_png(left, "arrow_left.png", k, icc=False)
    save_png(left.transpose(Image.FLIP_LEFT_RIGHT), "arrow_right.png", k, icc=False)


# --------------------------------------------------------------------- gear


def lit_grey(size, k):
    """Grey lit from the top left: lighter above, darker below."""
    shade = Image.new("RGBA", size)
    sp = shade.load()
    for y in range(size[1]):
        for x in range(size[0]):
            t = min(1.0, max(0.0, (x + y) / (30 * k)))
            sp[x, y] = lerp3((168, 170, 174), (104, 106, 110), t) + (255,)
    return shade


def gear(k):
    size = scaled((16, 16), k)
    teeth = 8

    def body(d, s):
        c = 8 * s
        r_out, r_in = 7.9 * s, 6.0 * s
        pts = []
        steps = teeth * 16
        for i in range(steps):
            a = 2 * math.pi * i / steps
            phase = (i % 16) / 16
            # Trapezoid teeth: flat top, sloped flanks.
            if phase < 0.36:
                r = r_out
            elif phase < 0.46:
                r = lerp(r_out, r_in, (phase - 0.36) / 0.1)
            elif phase < 0.9:
                r = r_in
            else:
                r = lerp(r_in, r_out, (phase - 0.9) / 0.1)
            pts.append((c + r * math.cos(a), c + r * math.sin(a)))
        d.polygon(pts, fill=255)
        h = 2.4 * s
        d.ellipse([c - h, c - h, c + h, c + h], fill=0)

    mask = coverage(size, body, k)
    shade = lit_grey(size, k)
    inner = ImageChops.subtract(mask, mask.filter(ImageFilter.MinFilter(2 * px(1, k) + 1)))
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    shade.putalpha(mask)
    img = Image.alpha_composite(img, shade)
    img = Image.alpha_composite(img, solid(size, (70, 72, 76), scale_mask(inner, 0.35)))
    save_png(img, "settings_gear.png", k)


# ------------------------------------------------------------ history chart


def history_chart(k):
    """The release history button: three bars under a rising line, grey like the gear."""
    size = scaled((16, 16), k)

    def body(d, s):
        # Bars of the megabytes freed, standing on a base line.
        for left, top in ((2.0, 9.0), (6.5, 6.0), (11.0, 3.0)):
            d.rectangle([left * s, top * s, (left + 3.2) * s, 14.2 * s], fill=255)
        d.rectangle([0.6 * s, 14.6 * s, 15.4 * s, 15.6 * s], fill=255)

    def line(d, s):
        pts = [(1.0 * s, 7.5 * s), (6.0 * s, 3.5 * s), (9.5 * s, 5.0 * s), (15.0 * s, 0.8 * s)]
        d.line(pts, fill=255, width=int(1.3 * s))

    mask = coverage(size, body, k)
    shade = lit_grey(size, k)
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    shade.putalpha(mask)
    img = Image.alpha_composite(img, shade)
    # The load line in the chart's blue, over the bars.
    img = Image.alpha_composite(img, solid(size, (30, 110, 210), coverage(size, line, k)))
    save_png(img, "history_chart.png", k)


# --------------------------------------------------------------------- sheet

SHEET_ORDER = [
    "background.jpg",
    "caption_bubble.png",
    "caption_menu.png",
    "caption_minimize.png",
    "caption_maximize.png",
    "caption_restore.png",
    "caption_close.png",
    "dialog_close.png",
    "check_off.png",
    "check_on.png",
    "arrow_down.png",
    "arrow_up.png",
    "arrow_left.png",
    "arrow_right.png",
    "settings_gear.png",
    "history_chart.png",
]


def sheet(path):
    """Preview: the caption row over a caption colour, the rest at 4x over grey."""
    z = 4
    bg = Image.open(os.path.join(OUT, "background.jpg")).convert("RGBA")
    w = max(bg.width, 700)
    out = Image.new("RGBA", (w, bg.height + 200), (128, 128, 128, 255))
    out.paste(bg, (0, 0))
    # The caption buttons in a row, at natural size over the skin's accent colour.
    strip = Image.new("RGBA", (bg.width, 24), (34, 202, 221, 255))
    x = bg.width
    for name in reversed(SHEET_ORDER[1:7]):
        im = Image.open(os.path.join(OUT, name)).convert("RGBA")
        x -= im.width
        strip.alpha_composite(im, (x, 3))
    out.alpha_composite(strip, (0, 0))
    x, y = 4, bg.height + 8
    for name in SHEET_ORDER[1:]:
        im = Image.open(os.path.join(OUT, name)).convert("RGBA")
        im = im.resize((im.width * z, im.height * z), Image.NEAREST)
        if x + im.width > w:
            x, y = 4, y + 80
        out.alpha_composite(im, (x, y))
        x += im.width + 8
    out.save(path)


def main():
    os.makedirs(OUT, exist_ok=True)
    for k, _ in SCALES:
        background(k)
        background(k, NIGHT, "background_dark.jpg")
        captions(k)
        dialog_close(k)
        check_boxes(k)
        arrows(k)
        gear(k)
        history_chart(k)
    if len(sys.argv) == 3 and sys.argv[1] == "--sheet":
        sheet(sys.argv[2])


if __name__ == "__main__":
    main()
