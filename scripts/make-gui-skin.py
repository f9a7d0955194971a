#!/usr/bin/env python3
"""Writes the built-in GUI skin into Assets/DefaultResources/GameSkin: its 26
images (small framed squares; toggles with a check square when on), each
with a fields file that keeps it without mips, and GameSkin.asset.json, the
skin's twenty styles over them."""
import json
import os
import struct
import sys
import zlib

EDGE = (0.05, 0.05, 0.05, 0.9)
TEXT = (0.9, 0.9, 0.9, 1.0)
BRIGHT = (1.0, 1.0, 1.0, 1.0)
CLEAR = (0.0, 0.0, 0.0, 0.0)


def grey(level, alpha):
    return (level, level, level, alpha)


def byte(value):
    return max(0, min(255, int(round(value * 255.0))))


def frame(size, fill, edge, check=False):
    """A size x size image: a one-pixel edge round the fill, corners clear."""
    last = size - 1
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            corner = x in (0, last) and y in (0, last)
            border = x in (0, last) or y in (0, last)
            colour = CLEAR if corner else edge if border else fill
            if check and 4 <= x < 10 and 4 <= y < 10:
                colour = BRIGHT
            row.append(colour)
        rows.append(row)
    return rows


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(byte(c) for pixel in row for c in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    size = len(rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


IMAGES = {
    "box": frame(12, grey(0.1, 0.7), EDGE),
    "button": frame(12, grey(0.3, 1), EDGE),
    "button hover": frame(12, grey(0.4, 1), EDGE),
    "button active": frame(12, grey(0.15, 1), EDGE),
    "button on": frame(12, (0.3, 0.4, 0.55, 1), EDGE),
    "button on hover": frame(12, (0.4, 0.5, 0.65, 1), EDGE),
    "toggle": frame(14, grey(0.3, 1), EDGE),
    "toggle hover": frame(14, grey(0.4, 1), EDGE),
    "toggle active": frame(14, grey(0.15, 1), EDGE),
    "toggle on": frame(14, grey(0.3, 1), EDGE, True),
    "toggle on hover": frame(14, grey(0.4, 1), EDGE, True),
    "toggle on active": frame(14, grey(0.15, 1), EDGE, True),
    "textfield": frame(8, grey(0.08, 1), grey(0.35, 1)),
    "textfield hover": frame(8, grey(0.12, 1), grey(0.45, 1)),
    "textfield on": frame(8, grey(0.12, 1), (0.5, 0.6, 0.8, 1)),
    "window": frame(24, grey(0.15, 0.9), EDGE),
    "window on": frame(24, grey(0.2, 0.95), (0.5, 0.6, 0.8, 1)),
    "slider thumb": frame(12, grey(0.6, 1), EDGE),
    "slidert humb hover": frame(12, grey(0.75, 1), EDGE),
    "slider thumb active": frame(12, grey(0.9, 1), EDGE),
    "horizontalslider": frame(12, grey(0.2, 1), EDGE),
    "verticalslider": frame(12, grey(0.2, 1), EDGE),
    "horizontal scrollbar": frame(16, grey(0.12, 1), EDGE),
    "horizontal scrollbar thumb": frame(16, grey(0.45, 1), EDGE),
    "vertical scrollbar": frame(16, grey(0.12, 1), EDGE),
    "vertical scrollbar thumb": frame(16, grey(0.45, 1), EDGE),
}


def image(name):
    return {"asset": "DefaultResources/GameSkin/%s.png" % name}


def state(name, colour=None):
    result = {"m_Background": image(name)}
    if colour is not None:
        result["m_TextColor"] = list(colour)
    return result


def offset(left, right, top, bottom):
    return {"m_Left": left, "m_Right": right, "m_Top": top, "m_Bottom": bottom}


def even(value):
    return offset(value, value, value, value)


def framed(name, border, padding, margin, alignment):
    return {"m_Normal": state(name, TEXT), "m_Border": even(border), "m_Padding": even(padding),
            "m_Margin": even(margin), "m_Alignment": alignment}


def bar(name, border, width, height):
    return {"m_Normal": state(name), "m_Border": border, "m_FixedWidth": width, "m_FixedHeight": height,
            "m_Margin": even(4)}


def thumb(style):
    style["m_Hover"] = state("slidert humb hover")
    style["m_Active"] = state("slider thumb active")
    style["m_Margin"] = even(0)
    return style


UPPER_LEFT, UPPER_CENTER, MIDDLE_CENTER = 0, 1, 4


def skin():
    button = framed("button", 6, 3, 4, MIDDLE_CENTER)
    button["m_Padding"] = offset(6, 6, 3, 3)
    button["m_Hover"] = state("button hover", BRIGHT)
    button["m_Active"] = state("button active", TEXT)
    button["m_OnNormal"] = state("button on", BRIGHT)
    button["m_OnHover"] = state("button on hover", BRIGHT)
    toggle = {"m_Normal": state("toggle", TEXT), "m_Hover": state("toggle hover", BRIGHT),
              "m_Active": state("toggle active", TEXT), "m_OnNormal": state("toggle on", TEXT),
              "m_OnHover": state("toggle on hover", BRIGHT), "m_OnActive": state("toggle on active", TEXT),
              "m_Border": offset(14, 0, 14, 0), "m_Padding": offset(17, 0, 0, 0), "m_Margin": even(4),
              "m_FixedHeight": 14}
    label = {"m_Normal": {"m_TextColor": list(TEXT)}, "m_Padding": offset(0, 0, 3, 3), "m_Margin": even(4),
             "m_WordWrap": True}
    text_field = framed("textfield", 3, 3, 4, UPPER_LEFT)
    text_field["m_Hover"] = state("textfield hover", BRIGHT)
    text_field["m_Focused"] = state("textfield on", BRIGHT)
    text_field["m_TextClipping"] = 1
    text_area = dict(text_field, m_WordWrap=True)
    window = framed("window", 8, 8, 0, UPPER_CENTER)
    window["m_OnNormal"] = state("window on", BRIGHT)
    window["m_Padding"] = offset(8, 8, 20, 8)
    window["m_ContentOffset"] = [0, -17]
    horizontal_thumb = dict(bar("horizontal scrollbar thumb", even(6), 0, 15), m_Padding=offset(6, 6, 0, 0),
                            m_Margin=even(0))
    vertical_thumb = dict(bar("vertical scrollbar thumb", even(6), 15, 0), m_Padding=offset(0, 0, 6, 6),
                          m_Margin=even(0))
    fields = {
        "m_Box": framed("box", 6, 4, 4, UPPER_CENTER),
        "m_Button": button,
        "m_Toggle": toggle,
        "m_Label": label,
        "m_TextField": text_field,
        "m_TextArea": text_area,
        "m_Window": window,
        "m_HorizontalSlider": bar("horizontalslider", offset(3, 3, 0, 0), 0, 12),
        "m_HorizontalSliderThumb": thumb(bar("slider thumb", even(4), 12, 12)),
        "m_VerticalSlider": bar("verticalslider", offset(0, 0, 3, 3), 12, 0),
        "m_VerticalSliderThumb": thumb(bar("slider thumb", even(4), 12, 12)),
        "m_HorizontalScrollbar": bar("horizontal scrollbar", offset(6, 6, 0, 0), 0, 15),
        "m_HorizontalScrollbarThumb": horizontal_thumb,
        "m_VerticalScrollbar": bar("vertical scrollbar", offset(0, 0, 6, 6), 15, 0),
        "m_VerticalScrollbarThumb": vertical_thumb,
    }
    return {"objects": [{"script": "OrvixEngine.GUISkin", "name": "GameSkin", "builtin": "GameSkin/GameSkin.guiskin",
                         "fields": fields}]}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "Assets", "DefaultResources", "GameSkin")
    if len(sys.argv) > 1:
        folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, rows in sorted(IMAGES.items()):
        write_png(os.path.join(folder, name + ".png"), rows)
        with open(os.path.join(folder, name + ".png.json"), "w") as out:
            out.write('{"fields": {"m_MipMap": false}}\n')
    with open(os.path.join(folder, "GameSkin.asset.json"), "w") as out:
        json.dump(skin(), out, indent=2)
        out.write("\n")


if __name__ == "__main__":
    main()
