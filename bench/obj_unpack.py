"""Unpacks an object package with Python's zlib: every member decompressed to its declared
size, each header found after a zero byte.  python3 obj_unpack.py PACKAGE"""
import struct
import sys
import zlib

package = open(sys.argv[1], "rb").read()
n = package.index(b".")
name, k = package[:n], n + 8
sizes = [struct.unpack_from("<i", package, len(package) - 2 * k - 4 + i * k)[0] for i in range(3)]
position, members = n + 4, []
for index, extension in enumerate((None, b".msk", b".txt")):
    if extension is not None:
        header = b"\0" + name + extension
        position = package.index(header, position) + len(header)
    members.append(zlib.decompressobj().decompress(package[position:], sizes[index]))
