#!/usr/bin/python3
"""Makes the title screen's built-in logo and font records as C++ data.

    tools/make_art/make_art.py [--out DIR] [--preview DIR]

writes DIR/builtin_picture.cpp and DIR/builtin_font.cpp (DIR defaults to the repository's
assets/), and with --preview, PNG views of the logo, the font and a whole screen."""
import argparse
import os
import sys

sys.dont_write_bytecode = True      # keep the source tree clean when the tests run the tool

import glyphs
import logo
import palette
import preview
import records

HERE = os.path.dirname(os.path.abspath(__file__))
LICENCE_NOTE = (
    "Letter shapes rasterised from DejaVu Sans Bold (Debian package fonts-dejavu-core).\n"
    "Bitstream Vera fonts copyright (c) 2003 by Bitstream, Inc.; DejaVu changes are in the\n"
    "public domain. Used under the Bitstream Vera font licence; the full text is in\n"
    "tools/make_art/FONT_LICENCE.")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(HERE, "..", "..", "assets"))
    parser.add_argument("--preview", help="folder for PNG previews")
    arguments = parser.parse_args()

    colours = logo.logo_colours()
    screen_palette = palette.build_palette(colours)
    pixels = palette.reduce_to_palette(colours, screen_palette)
    font = glyphs.font_glyphs()

    outputs = {
        "builtin_picture.cpp": records.picture_source(
            "The built-in logo: \"zORV\", bevelled and lit from above, with the palette of the\n"
            "whole title screen.\n" + LICENCE_NOTE,
            records.picture_record(screen_palette, pixels)),
        "builtin_font.cpp": records.font_source(
            "The built-in font: 59 glyphs of 16 x 19 for the codes 32 to 90.\n" + LICENCE_NOTE,
            records.font_record(font)),
    }
    for name, text in outputs.items():
        with open(os.path.join(arguments.out, name), "w", encoding="ascii") as file:
            file.write(text)
    if arguments.preview:
        preview.write_previews(arguments.preview, screen_palette, pixels, font)


if __name__ == "__main__":
    main()
