"""What a user's script would do instead of the picture route: decode the picture with
Pillow and zlib-compress its pixels at level 6.  python3 pillow_store.py PICTURE"""
import sys
import zlib

from PIL import Image

with Image.open(sys.argv[1]) as picture:
    pixels = picture.tobytes()
compressed = zlib.compress(pixels, 6)
