#!/usr/bin/env python3
"""Writes a PDF of three pages of 480 x 270 points (640 x 360 pixels at 96
dpi), filled red, green and blue in turn, to the path given."""
import sys
colours = ["0.8 0.1 0.1", "0.1 0.7 0.2", "0.2 0.3 0.9"]
objects = ["<< /Type /Catalog /Pages 2 0 R >>",
           "<< /Type /Pages /Kids [%s] /Count 3 >>" % " ".join("%d 0 R" % (3 + 2 * i) for i in range(3))]
for i, colour in enumerate(colours):
    objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 480 270] /Contents %d 0 R /Resources << >> >>" % (4 + 2 * i))
    stream = "%s rg 0 0 480 270 re f" % colour
    objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream))
out = b"%PDF-1.4\n"
offsets = []
for n, body in enumerate(objects):
    offsets.append(len(out))
    out += ("%d 0 obj\n%s\nendobj\n" % (n + 1, body)).encode()
xref = len(out)
out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode()
out += "".join("%010d 00000 n \n" % o for o in offsets).encode()
out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)).encode()
open(sys.argv[1], "wb").write(out)
