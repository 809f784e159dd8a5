#!/usr/bin/python3
"""Draws the skin's pictures into assets/pictures/.

Run by hand after changing a picture (Debian's python3 with python3-pil):
    /usr/bin/python3 assets/make_pictures.py [--sheet out.png]
The build embeds the committed files; it never runs this script.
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

# sRGB primaries and white point, as the cHRM chunk stores them (x 100000).
CHRM = struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)
SRGB_ICC = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()


def save_png(img, name, icc=True):
    from PIL.PngImagePlugin import PngInfo

    assert img.mode == "RGBA"
    info = PngInfo()
    info.add(b"cHRM", CHRM)
    kw = {"pnginfo": info, "dpi": (96, 96), "optimize": True}
    if icc:
        kw["icc_profile"] = SRGB_ICC
    img.save(os.path.join(OUT, name), "PNG", **kw)


def coverage(size, draw_fn):
    """Anti-aliased 8-bit coverage mask: draw_fn paints white on a supersampled L image."""
    w, h = size
    big = Image.new("L", (w * SS, h * SS), 0)
    draw_fn(ImageDraw.Draw(big), SS)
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


def background():
    w, h = 539, 262
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    top, mid, low = (22, 104, 214), (92, 164, 238), (178, 218, 248)
    for y in range(h):
        t = y / (h - 1)
        if t < 0.55:
            c = lerp3(top, mid, (t / 0.55) ** 0.9)
        else:
            c = lerp3(mid, low, (t - 0.55) / 0.45)
        d.line([(0, y), (w, y)], fill=c)

    # Clouds: many soft puffs along the lower third, tops lit, bases a little grey-blue.
    rnd = random.Random(20240611)
    puffs = Image.new("L", (w, h), 0)
    shade = Image.new("L", (w, h), 0)
    pd, sd = ImageDraw.Draw(puffs), ImageDraw.Draw(shade)
    x = -30
    while x < w + 30:
        cy = rnd.uniform(190, 214)
        for _ in range(rnd.randint(3, 6)):
            rx = rnd.uniform(18, 46)
            ry = rx * rnd.uniform(0.45, 0.7)
            px = x + rnd.uniform(-20, 20)
            py = cy + rnd.uniform(-14, 10)
            a = rnd.randint(150, 235)
            pd.ellipse([px - rx, py - ry, px + rx, py + ry], fill=a)
            sd.ellipse([px - rx * 0.9, py, px + rx * 0.9, py + ry * 1.1], fill=int(a * 0.5))
        x += rnd.uniform(28, 52)
    # A lower, flatter bank so the band reads as a horizon of clouds.
    for i in range(40):
        px = rnd.uniform(-20, w + 20)
        rx = rnd.uniform(30, 70)
        py = rnd.uniform(226, 246)
        pd.ellipse([px - rx, py - rx * 0.3, px + rx, py + rx * 0.3], fill=rnd.randint(110, 190))
    puffs = puffs.filter(ImageFilter.GaussianBlur(6))
    shade = shade.filter(ImageFilter.GaussianBlur(9))
    img = Image.composite(Image.new("RGB", (w, h), (255, 255, 255)), img, puffs)
    img = Image.composite(Image.new("RGB", (w, h), (196, 214, 232)), img, scale_mask(shade, 0.55))

    # A few thin wisps higher up keep the upper sky from looking empty.
    wisp = Image.new("L", (w, h), 0)
    wd = ImageDraw.Draw(wisp)
    for i in range(7):
        px = rnd.uniform(0, w)
        py = rnd.uniform(120, 165)
        rx = rnd.uniform(40, 90)
        wd.ellipse([px - rx, py - 4, px + rx, py + 4], fill=rnd.randint(40, 80))
    wisp = wisp.filter(ImageFilter.GaussianBlur(5))
    img = Image.composite(Image.new("RGB", (w, h), (255, 255, 255)), img, wisp)

    # Faint blue horizon along the bottom edge.
    hz = Image.new("L", (w, h), 0)
    hd = ImageDraw.Draw(hz)
    for y in range(h - 14, h):
        hd.line([(0, y), (w, y)], fill=int(150 * ((y - (h - 14)) / 13) ** 1.6))
    img = Image.composite(Image.new("RGB", (w, h), (120, 172, 226)), img, hz)

    img.save(
        os.path.join(OUT, "background.jpg"),
        "JPEG",
        quality=80,
        optimize=True,
        progressive=False,
        subsampling="4:2:0",
        dpi=(96, 96),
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


def caption(size, glyph_mask):
    """glass, then a soft grey shadow one pixel down-right, then the white glyph."""
    base = glass(size)
    shifted = Image.new("L", size, 0)
    shifted.paste(glyph_mask, (1, 1))  # unlike ImageChops.offset, nothing wraps around
    shadow_mask = shifted.filter(ImageFilter.GaussianBlur(0.7))
    shadow_mask = scale_mask(shadow_mask, 0.75)
    base = Image.alpha_composite(base, solid(size, (40, 40, 40), shadow_mask))
    return Image.alpha_composite(base, solid(size, (255, 255, 255), glyph_mask))


def pixel_mask(size, draw_fn):
    m = Image.new("L", size, 0)
    draw_fn(ImageDraw.Draw(m))
    return m


def glyph_minimize(d):
    d.rectangle([8, 11, 16, 12], fill=255)


def glyph_maximize(d):
    d.rectangle([8, 4, 17, 12], outline=255)
    d.line([(8, 5), (17, 5)], fill=255)


def glyph_restore(d):
    # Back window, then the front one, whose face hides the back window's corner.
    d.rectangle([10, 3, 17, 9], outline=255)
    d.line([(10, 4), (17, 4)], fill=255)
    d.rectangle([7, 6, 14, 12], fill=0)
    d.rectangle([7, 6, 14, 12], outline=255)
    d.line([(7, 7), (14, 7)], fill=255)


def glyph_menu(d):
    d.rectangle([6, 3, 16, 12], outline=255)
    d.line([(6, 4), (16, 4)], fill=255)
    for y in (7, 9):
        d.line([(8, y), (13, y)], fill=255)
    # Pointer arrow at the lower right, overlapping the window's corner.
    d.polygon([(15, 9), (15, 16), (17, 14), (19, 17), (20, 16), (18, 13), (21, 13)], fill=255)


def glyph_bubble(size):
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

    return coverage(size, draw)


def glyph_close(size):
    w, h = size

    def draw(d, s):
        cx, cy = w / 2 * s, h / 2 * s
        half = 4.2 * s
        lw = int(2.4 * s)
        d.line([(cx - half, cy - half), (cx + half, cy + half)], fill=255, width=lw)
        d.line([(cx - half, cy + half), (cx + half, cy - half)], fill=255, width=lw)

    return coverage(size, draw)


def captions():
    s26, s38 = (26, 18), (38, 18)
    save_png(caption(s26, glyph_bubble(s26)), "caption_bubble.png")
    save_png(caption(s26, pixel_mask(s26, glyph_menu)), "caption_menu.png")
    save_png(caption(s26, pixel_mask(s26, glyph_minimize)), "caption_minimize.png")
    save_png(caption(s26, pixel_mask(s26, glyph_maximize)), "caption_maximize.png")
    save_png(caption(s26, pixel_mask(s26, glyph_restore)), "caption_restore.png")
    save_png(caption(s38, glyph_close(s38)), "caption_close.png")


def dialog_close():
    size = (38, 18)
    cross = glyph_close(size)
    # One-pixel outline: the cross grown by a pixel, less the cross itself.
    ring = cross.filter(ImageFilter.MaxFilter(3))
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    img = Image.alpha_composite(img, solid(size, (88, 88, 92), ring))
    img = Image.alpha_composite(img, solid(size, (255, 255, 255), cross))
    save_png(img, "dialog_close.png")


# ---------------------------------------------------------------- check box


def check_box(border_rgba):
    img = Image.new("RGBA", (13, 13), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for y in range(1, 12):
        t = (y - 1) / 10
        d.line([(1, y), (11, y)], fill=lerp3((248, 246, 242), (232, 228, 221), t) + (255,))
    d.rectangle([0, 0, 12, 12], outline=border_rgba)
    return img


def check_boxes():
    save_png(check_box((0, 0, 0, 230)), "check_off.png")
    img = check_box((24, 81, 132, 255))

    def draw(d, s):
        pts = [(3.0 * s, 6.6 * s), (5.3 * s, 9.0 * s), (10.0 * s, 3.6 * s)]
        d.line(pts, fill=255, width=int(1.9 * s), joint="curve")

    mark = coverage((13, 13), draw)
    img = Image.alpha_composite(img, solid((13, 13), (36, 110, 117), mark))
    save_png(img, "check_on.png")


# ------------------------------------------------------------------- arrows


def arrows():
    down = Image.new("RGBA", (7, 4), (0, 0, 0, 0))
    for row, n in enumerate((7, 5, 3, 1)):
        for x in range(row, row + n):
            down.putpixel((x, row), (0, 0, 0, 255))
    left = Image.new("RGBA", (4, 7), (0, 0, 0, 0))
    for col, n in enumerate((1, 3, 5, 7)):
        for y in range(3 - col, 3 - col + n):
            left.putpixel((col, y), (0, 0, 0, 255))
    save_png(down, "arrow_down.png", icc=False)
    save_png(down.transpose(Image.FLIP_TOP_BOTTOM), "arrow_up.png", icc=False)
    save_png(left, "arrow_left.png", icc=False)
    save_png(left.transpose(Image.FLIP_LEFT_RIGHT), "arrow_right.png", icc=False)


# --------------------------------------------------------------------- gear


def gear():
    size = (16, 16)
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

    mask = coverage(size, body)
    # Lit from the top left: a lighter grey above, darker below.
    shade = Image.new("RGBA", size)
    sp = shade.load()
    for y in range(16):
        for x in range(16):
            t = min(1.0, max(0.0, (x + y) / 30))
            sp[x, y] = lerp3((168, 170, 174), (104, 106, 110), t) + (255,)
    inner = ImageChops.subtract(mask, mask.filter(ImageFilter.MinFilter(3)))
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    shade.putalpha(mask)
    img = Image.alpha_composite(img, shade)
    img = Image.alpha_composite(img, solid(size, (70, 72, 76), scale_mask(inner, 0.35)))
    save_png(img, "settings_gear.png")


# ------------------------------------------------------------ history chart


def history_chart():
    """The release history button: three bars under a rising line, grey like the gear."""
    size = (16, 16)

    def body(d, s):
        # Bars of the megabytes freed, standing on a base line.
        for left, top in ((2.0, 9.0), (6.5, 6.0), (11.0, 3.0)):
            d.rectangle([left * s, top * s, (left + 3.2) * s, 14.2 * s], fill=255)
        d.rectangle([0.6 * s, 14.6 * s, 15.4 * s, 15.6 * s], fill=255)

    def line(d, s):
        pts = [(1.0 * s, 7.5 * s), (6.0 * s, 3.5 * s), (9.5 * s, 5.0 * s), (15.0 * s, 0.8 * s)]
        d.line(pts, fill=255, width=int(1.3 * s))

    mask = coverage(size, body)
    shade = Image.new("RGBA", size)
    sp = shade.load()
    for y in range(16):
        for x in range(16):
            t = min(1.0, max(0.0, (x + y) / 30))
            sp[x, y] = lerp3((168, 170, 174), (104, 106, 110), t) + (255,)
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    shade.putalpha(mask)
    img = Image.alpha_composite(img, shade)
    # The load line in the chart's blue, over the bars.
    img = Image.alpha_composite(img, solid(size, (30, 110, 210), coverage(size, line)))
    save_png(img, "history_chart.png")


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
    background()
    captions()
    dialog_close()
    check_boxes()
    arrows()
    gear()
    history_chart()
    if len(sys.argv) == 3 and sys.argv[1] == "--sheet":
        sheet(sys.argv[2])


if __name__ == "__main__":
    main()
