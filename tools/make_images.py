#!/usr/bin/python3
"""Draws the window's pictures: the two backgrounds, the button faces and the desktop icon.

Run from anywhere: python3 tools/make_images.py
Writes src/ui/images/*.jpg at 1x and, named "<name>@2x.jpg", at 2x for screens at 150 % and
more; and the icon in the hicolor sizes, share/linux/icons/<size>/qelv-login.png, and share/windows/qelv-login.ico. Needs Pillow
and a CJK font (fonts-noto-cjk or fonts-wqy-microhei).
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMAGES = os.path.join(ROOT, "src", "ui", "images")
ICONS = os.path.join(ROOT, "share", "linux", "icons")
WINDOWS = os.path.join(ROOT, "share", "windows")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)

OVERSAMPLE = 4  # drawn large and scaled down, for smooth edges
RATIO = 1  # the picture's device pixel ratio: 1, or 2 for the "@2x" pictures
SCALE = OVERSAMPLE * RATIO  # drawing pixels per logical pixel

WIDTH = 540
COMPACT_HEIGHT = 346
EXPANDED_HEIGHT = 502

FRAME = (196, 198, 204)
OUTSIDE = (236, 237, 240)
WHITE = (255, 255, 255)
BLUE = (85, 91, 165)  # the radio buttons' own colour, so they sit on it without a seam
BLUE_DARK = (62, 67, 138)
RED = (214, 38, 38)
RED_DARK = (160, 20, 24)
INK = (38, 52, 112)
GRAY_TEXT = (120, 124, 134)

BANNER_BOTTOM = 100

CJK_FONTS = [
    ("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 2),
    ("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0),
]
CJK_REGULAR = [
    ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2),
    ("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0),
]


def font(size, bold=True):
    for path, index in CJK_FONTS if bold else CJK_REGULAR:
        if os.path.exists(path):
            return ImageFont.truetype(path, size * SCALE, index=index)
    sys.exit("make_images.py: no CJK font found (install fonts-noto-cjk or fonts-wqy-microhei)")


def s(v):
    return int(round(v * SCALE))


def box(x0, y0, x1, y1):
    """Pixel box (inclusive corners) in big coordinates."""
    return [s(x0), s(y0), s(x1 + 1) - 1, s(y1 + 1) - 1]


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def banner_color(y):
    """The banner's vertical gradient; the small faces repeat it so they sit without a seam."""
    t = max(0.0, min(1.0, (y - 1) / (BANNER_BOTTOM - 1)))
    return mix((255, 255, 255), (218, 229, 248), t)


def finish(big, size):
    """Scales down to the logical size times the picture's ratio."""
    return big.resize((size[0] * RATIO, size[1] * RATIO), Image.LANCZOS)


def text_center(draw, cx, cy, text, fnt, fill):
    l, t, r, b = draw.textbbox((0, 0), text, font=fnt)
    draw.text((cx - (r - l) / 2 - l, cy - (b - t) / 2 - t), text, font=fnt, fill=fill)


def draw_logo(draw, x, y, size):
    """Our emblem: a blue rounded square with a white bag and a red clasp."""
    draw.rounded_rectangle([x, y, x + size, y + size], radius=size * 0.22, fill=BLUE)
    draw.rounded_rectangle([x + size * 0.06, y + size * 0.06, x + size * 0.94, y + size * 0.5],
                           radius=size * 0.18, fill=(104, 112, 190))
    # handle
    draw.arc([x + size * 0.33, y + size * 0.16, x + size * 0.67, y + size * 0.5], 180, 360,
             fill=WHITE, width=max(1, int(size * 0.07)))
    # body
    draw.rounded_rectangle([x + size * 0.2, y + size * 0.34, x + size * 0.8, y + size * 0.82],
                           radius=size * 0.08, fill=WHITE)
    # clasp
    draw.rounded_rectangle([x + size * 0.43, y + size * 0.44, x + size * 0.57, y + size * 0.56],
                           radius=size * 0.03, fill=RED)


def background(height, expanded):
    big = Image.new("RGB", (s(WIDTH), s(height)), OUTSIDE)
    d = ImageDraw.Draw(big)
    # white panel with a light gray frame, fitted to the window's rounded shape
    d.rounded_rectangle(box(1, 1, WIDTH - 1, height - 1), radius=s(10), fill=FRAME)
    d.rounded_rectangle(box(2, 2, WIDTH - 2, height - 2), radius=s(9), fill=WHITE)

    # banner
    banner = Image.new("RGB", (s(WIDTH), s(BANNER_BOTTOM)))
    bd = ImageDraw.Draw(banner)
    for y in range(s(BANNER_BOTTOM)):
        bd.line([(0, y), (s(WIDTH), y)], fill=banner_color(y / SCALE))
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(box(2, 2, WIDTH - 2, BANNER_BOTTOM + 20), radius=s(9),
                                           fill=255)
    mask = mask.crop((0, 0, s(WIDTH), s(BANNER_BOTTOM)))
    big.paste(banner, (0, 0), mask)
    d.line([(s(2), s(BANNER_BOTTOM)), (s(WIDTH - 2), s(BANNER_BOTTOM))], fill=(200, 210, 232),
           width=SCALE)
    # thin red accent along the banner's foot
    d.rectangle(box(2, BANNER_BOTTOM - 3, 140, BANNER_BOTTOM - 1), fill=RED)

    draw_logo(d, s(24), s(18), s(56))
    d.text((s(92), s(18)), "柯澜网", font=font(30), fill=INK)
    d.text((s(94), s(60)), "箱包网 · 客户端登录", font=font(14, bold=False), fill=GRAY_TEXT)
    d.text((s(300), s(34)), "安全 · 快捷 · 稳定", font=font(12, bold=False), fill=(150, 160, 190))

    # the pane's white area, with a hairline around it
    d.rectangle(box(17, 107, 521, 253), outline=(214, 220, 232), width=SCALE)

    # blue strip behind the login controls
    d.rounded_rectangle(box(14, 262, WIDTH - 14, 324), radius=s(6), fill=BLUE)
    d.rectangle(box(14, 262, WIDTH - 14, 264), fill=BLUE_DARK)
    # light wells behind the two edit boxes
    for x in (62, 210):
        d.rectangle(box(x, 275, x + 101, 291), fill=WHITE)
    d.line([(s(420), s(268)), (s(420), s(318))], fill=(120, 126, 196), width=SCALE)

    if expanded:
        d.rounded_rectangle(box(14, 334, WIDTH - 14, 486), radius=s(6), fill=BLUE)
        d.rectangle(box(14, 334, WIDTH - 14, 336), fill=BLUE_DARK)
        foot = 494
    else:
        foot = 335
    text_center(d, s(WIDTH / 2), s(foot), "柯澜箱包网  ·  箱包鞋业一站式服务",
                font(9, bold=False), GRAY_TEXT)
    return finish(big, (WIDTH, height))


def face(width, words, pressed):
    h = 19
    big = Image.new("RGB", (s(width), s(h)), BLUE)
    d = ImageDraw.Draw(big)
    top, bottom = ((176, 24, 28), (214, 46, 46)) if pressed else ((236, 72, 66), (190, 28, 30))
    for y in range(s(h)):
        d.line([(0, y), (s(width), y)], fill=mix(top, bottom, y / (s(h) - 1)))
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(box(0, 0, width - 1, h - 1), radius=s(4), fill=255)
    base = Image.new("RGB", big.size, BLUE)
    base.paste(big, (0, 0), mask)
    d = ImageDraw.Draw(base)
    d.rounded_rectangle(box(0, 0, width - 1, h - 1), radius=s(4),
                        outline=(120, 14, 18) if pressed else (150, 20, 24), width=SCALE)
    if not pressed:
        d.line([(s(4), s(1.5)), (s(width - 5), s(1.5))], fill=(248, 140, 130), width=SCALE)
    off = 1 if pressed else 0
    fnt = font(12)
    text_center(d, s(width / 2 + off), s(h / 2 + off) + s(0.5), words, fnt, (120, 10, 10))
    text_center(d, s(width / 2 + off), s(h / 2 + off), words, fnt, WHITE)
    return finish(base, (width, h))


def small_face(kind):
    size, x0, y0 = 17, 464 if kind == "help" else 488, 24
    big = Image.new("RGB", (s(size), s(size)))
    d = ImageDraw.Draw(big)
    for y in range(s(size)):
        d.line([(0, y), (s(size), y)], fill=banner_color(y0 + y / SCALE))
    if kind == "close":
        d.ellipse(box(0.5, 0.5, 15.5, 15.5), fill=RED)
        w = int(SCALE * 2)
        d.line([(s(5), s(5)), (s(12), s(12))], fill=WHITE, width=w)
        d.line([(s(12), s(5)), (s(5), s(12))], fill=WHITE, width=w)
    else:
        d.ellipse(box(0.5, 0.5, 15.5, 15.5), fill=BLUE)
        text_center(d, s(8.5), s(8.2), "?", ImageFont.truetype(
            "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", s(12)), WHITE)
    return finish(big, (size, size))


def icon(size):
    # Drawn on a 256 grid; small sizes from a larger drawing so that they stay smooth.
    big_size = max(size, 256) * OVERSAMPLE
    big = Image.new("RGBA", (big_size, big_size), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    unit = big_size / 256
    draw_logo(d, 8 * unit, 8 * unit, 240 * unit)
    return big.resize((size, size), Image.LANCZOS)


def save_jpeg(img, name):
    suffix = "" if RATIO == 1 else f"@{RATIO}x"
    img.save(os.path.join(IMAGES, name + suffix + ".jpg"), "JPEG", quality=92, subsampling=0)


def window_pictures():
    save_jpeg(background(COMPACT_HEIGHT, False), "J01")
    save_jpeg(background(EXPANDED_HEIGHT, True), "J02")
    for name, width, words in (("imglogin", 74, "登  录"), ("imgset", 74, "高级设置"),
                               ("imgclear", 59, "删 除"), ("imgspeed", 59, "测 速")):
        save_jpeg(face(width, words, False), name)
        save_jpeg(face(width, words, True), name + "2")
    save_jpeg(small_face("close"), "imgclose")
    save_jpeg(small_face("help"), "imghelp")


def main():
    global RATIO, SCALE
    os.makedirs(IMAGES, exist_ok=True)
    for RATIO in (1, 2):
        SCALE = OVERSAMPLE * RATIO
        window_pictures()
    for size in ICON_SIZES:
        folder = os.path.join(ICONS, f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        icon(size).save(os.path.join(folder, "qelv-login.png"), "PNG", optimize=True)
    # One .ico for the Windows program, its shortcut and the list of installed programs.
    os.makedirs(WINDOWS, exist_ok=True)
    icon(256).save(os.path.join(WINDOWS, "qelv-login.ico"), "ICO",
                   sizes=[(n, n) for n in (16, 20, 24, 32, 40, 48, 64, 256)])


if __name__ == "__main__":
    main()
