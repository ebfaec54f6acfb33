#!/usr/bin/env python3
"""Films part of an X screen: one picture every few milliseconds for a while, each a
PPM file named by its time in milliseconds since the epoch. The file "filming"
appears in the folder once the first picture is about to be taken. One process does it all,
so a loaded machine still gives pictures close together (a new screenshot program
per picture takes a tenth of a second or more to start).
    film.py DISPLAY X Y WIDTH HEIGHT MILLISECONDS FOLDER
"""
import ctypes
import sys
import time

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage = None  # a macro in Xlib; the pictures are freed with XFree
x11.XFree.argtypes = [ctypes.c_void_p]

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


def main():
    display_name, x, y, w, h, ms, folder = sys.argv[1:8]
    x, y, w, h, ms = int(x), int(y), int(w), int(h), int(ms)
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        sys.exit("cannot open display " + display_name)
    root = x11.XDefaultRootWindow(display)
    open(folder + "/filming", "w").close()  # the caller waits for this
    end = time.time() + ms / 1000
    frames = []
    while time.time() < end:
        at = int(time.time() * 1000)
        image = x11.XGetImage(display, root, x, y, w, h, ALL_PLANES, Z_PIXMAP)
        img = image.contents
        raw = ctypes.string_at(img.data, img.bytes_per_line * h)
        frames.append((at, raw, img.bytes_per_line))
        x11.XFree(img.data)
        x11.XFree(image)
        time.sleep(0.01)
    for at, raw, stride in frames:
        rgb = bytearray(w * h * 3)
        for row in range(h):
            line = raw[row * stride: row * stride + w * 4]
            rgb[row * w * 3: (row + 1) * w * 3] = bytes(
                v for i in range(0, len(line), 4) for v in (line[i + 2], line[i + 1], line[i]))
        with open(f"{folder}/{at}.ppm", "wb") as out:
            out.write(b"P6 %d %d 255\n" % (w, h) + rgb)


main()
