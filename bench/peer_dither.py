#!/usr/bin/python3
# peer_dither.py PALETTE.bmp IN.bmp OUT.bmp
# Pillow's Floyd-Steinberg quantize to the palette colours (the pixels of
# PALETTE.bmp, the first row), written as a 24-bit BMP: the peer of
# `bmp2pik --dither`, for its time and the quality of its result.
import sys

from PIL import Image

palette_bmp, source, target = sys.argv[1:4]
colours = list(dict.fromkeys(Image.open(palette_bmp).convert("RGB").getdata()))[:256]
flat = [v for c in colours for v in c]
flat += flat[:3] * (256 - len(colours))  # unused entries: a repeat never changes the choice
palette = Image.new("P", (1, 1))
palette.putpalette(flat)
picture = Image.open(source).convert("RGB")
picture.quantize(palette=palette, dither=Image.Dither.FLOYDSTEINBERG).convert("RGB").save(target)
