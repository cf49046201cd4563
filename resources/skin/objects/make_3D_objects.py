#!/usr/bin/env python3
"""Writes KVN's 3D skin models as OBJ files below an output folder.

- handle_x.obj, handle_y.obj, handle_z.obj: the translation handle's arrows,
  a thin square shaft with a cone tip along +x, +y or +z, one unit long.
- handle_scale.obj: the scale knob, a small cube around the origin.
- handle_xrot.obj, handle_yrot.obj, handle_zrot.obj: the rotation rings,
  thin tori around the x, y or z axis.
- mapping_objects/uv_plane.obj: the texture projector's plane, the unit
  square from (0, 0, 0) to (1, 1, 0) in the x-y plane with texture
  coordinates.
- examples/sphere.obj: a UV sphere of radius 1 around the origin with
  normals and texture coordinates.

The handle's parts sit around the origin, where the handle draws them at a
constant size on screen. Each file is one shape. The output is the same
bytes on every run.

Usage: make_3D_objects.py OUTPUT_FOLDER
"""
import math
import os
import sys

SHAFT_START = 0.12
SHAFT_END = 0.8
SHAFT_HALF = 0.018
TIP_END = 1.0
TIP_RADIUS = 0.06
TIP_SIDES = 16
KNOB_HALF = 0.07
RING_RADIUS = 0.65
RING_TUBE = 0.015
RING_SEGMENTS = 64
RING_SIDES = 8
SPHERE_STACKS = 12
SPHERE_SLICES = 16


def number(value):
    text = "%.6f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


class Mesh:
    def __init__(self):
        self.positions = []
        self.texcoords = []
        self.normals = []
        self.faces = []  # lists of (position, texcoord or None, normal or None), 0-based

    def vertex(self, p):
        self.positions.append(p)
        return len(self.positions) - 1

    def face(self, *corners):
        self.faces.append([(c, None, None) for c in corners])

    def text(self, comment):
        lines = ["# " + comment]
        lines += ["v %s %s %s" % tuple(number(c) for c in p) for p in self.positions]
        lines += ["vt %s %s" % tuple(number(c) for c in t) for t in self.texcoords]
        lines += ["vn %s %s %s" % tuple(number(c) for c in n) for n in self.normals]
        for face in self.faces:
            corners = []
            for p, t, n in face:
                if t is None and n is None:
                    corners.append("%d" % (p + 1))
                elif n is None:
                    corners.append("%d/%d" % (p + 1, t + 1))
                else:
                    corners.append("%d/%d/%d" % (p + 1, t + 1, n + 1))
            lines.append("f " + " ".join(corners))
        return "\n".join(lines) + "\n"


def add_box(mesh, low, high):
    """An axis-aligned box, outward faces counter-clockwise."""
    corner = {}
    for i in (0, 1):
        for j in (0, 1):
            for k in (0, 1):
                corner[i, j, k] = mesh.vertex((high[0] if i else low[0], high[1] if j else low[1],
                                               high[2] if k else low[2]))
    c = corner
    mesh.face(c[0, 0, 0], c[0, 1, 0], c[1, 1, 0], c[1, 0, 0])  # -z
    mesh.face(c[0, 0, 1], c[1, 0, 1], c[1, 1, 1], c[0, 1, 1])  # +z
    mesh.face(c[0, 0, 0], c[1, 0, 0], c[1, 0, 1], c[0, 0, 1])  # -y
    mesh.face(c[0, 1, 0], c[0, 1, 1], c[1, 1, 1], c[1, 1, 0])  # +y
    mesh.face(c[0, 0, 0], c[0, 0, 1], c[0, 1, 1], c[0, 1, 0])  # -x
    mesh.face(c[1, 0, 0], c[1, 1, 0], c[1, 1, 1], c[1, 0, 1])  # +x


def x_arrow():
    """The arrow along +x; the y and z arrows are this one with its axes turned."""
    mesh = Mesh()
    add_box(mesh, (SHAFT_START, -SHAFT_HALF, -SHAFT_HALF), (SHAFT_END, SHAFT_HALF, SHAFT_HALF))
    apex = mesh.vertex((TIP_END, 0.0, 0.0))
    centre = mesh.vertex((SHAFT_END, 0.0, 0.0))
    rim = []
    for i in range(TIP_SIDES):
        a = 2 * math.pi * i / TIP_SIDES
        rim.append(mesh.vertex((SHAFT_END, TIP_RADIUS * math.cos(a), TIP_RADIUS * math.sin(a))))
    for i in range(TIP_SIDES):
        a, b = rim[i], rim[(i + 1) % TIP_SIDES]
        mesh.face(a, b, apex)
        mesh.face(b, a, centre)
    return mesh


def turned(mesh, axis):
    """The mesh with +x moved onto axis 1 (y) or 2 (z), keeping handedness."""
    if axis == 0:
        return mesh
    out = Mesh()
    for x, y, z in mesh.positions:
        out.positions.append((z, x, y) if axis == 1 else (y, z, x))
    out.faces = mesh.faces
    return out


def knob():
    mesh = Mesh()
    add_box(mesh, (-KNOB_HALF,) * 3, (KNOB_HALF,) * 3)
    return mesh


def ring(axis):
    """A torus around the given axis (0 x, 1 y, 2 z)."""
    mesh = Mesh()
    index = {}
    for i in range(RING_SEGMENTS):
        u = 2 * math.pi * i / RING_SEGMENTS
        for j in range(RING_SIDES):
            v = 2 * math.pi * j / RING_SIDES
            r = RING_RADIUS + RING_TUBE * math.cos(v)
            # Around z: (r cos u, r sin u, tube sin v); then axes turned.
            p = (r * math.cos(u), r * math.sin(u), RING_TUBE * math.sin(v))
            if axis == 0:
                p = (p[2], p[0], p[1])
            elif axis == 1:
                p = (p[1], p[2], p[0])
            index[i, j] = mesh.vertex(p)
    for i in range(RING_SEGMENTS):
        for j in range(RING_SIDES):
            a = index[i, j]
            b = index[(i + 1) % RING_SEGMENTS, j]
            c = index[(i + 1) % RING_SEGMENTS, (j + 1) % RING_SIDES]
            d = index[i, (j + 1) % RING_SIDES]
            mesh.face(a, b, c, d)
    return mesh


def uv_plane():
    mesh = Mesh()
    corners = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    for x, y in corners:
        mesh.positions.append((x, y, 0.0))
        mesh.texcoords.append((x, y))
    mesh.normals.append((0.0, 0.0, 1.0))
    mesh.faces.append([(i, i, 0) for i in range(4)])
    return mesh


def sphere():
    """Rows of vertices from the south pole (v = 0) to the north pole (v = 1);
    the seam column is doubled so that u runs from 0 to 1."""
    mesh = Mesh()
    index = {}
    for stack in range(SPHERE_STACKS + 1):
        v = stack / SPHERE_STACKS
        polar = math.pi * (1.0 - v)
        for slice_ in range(SPHERE_SLICES + 1):
            u = slice_ / SPHERE_SLICES
            azimuth = 2 * math.pi * u
            p = (math.sin(polar) * math.cos(azimuth), math.cos(polar), -math.sin(polar) * math.sin(azimuth))
            mesh.positions.append(p)
            mesh.normals.append(p)
            mesh.texcoords.append((u, v))
            index[stack, slice_] = len(mesh.positions) - 1

    def corner(stack, slice_):
        i = index[stack, slice_]
        return (i, i, i)

    for stack in range(SPHERE_STACKS):
        for slice_ in range(SPHERE_SLICES):
            a = corner(stack, slice_)
            b = corner(stack, slice_ + 1)
            c = corner(stack + 1, slice_ + 1)
            d = corner(stack + 1, slice_)
            if stack != 0:
                mesh.faces.append([a, b, c])
            if stack != SPHERE_STACKS - 1:
                mesh.faces.append([a, c, d])
    return mesh


def models():
    arrow = x_arrow()
    return {
        "handle_x.obj": (turned(arrow, 0), "translation handle: x arrow"),
        "handle_y.obj": (turned(arrow, 1), "translation handle: y arrow"),
        "handle_z.obj": (turned(arrow, 2), "translation handle: z arrow"),
        "handle_scale.obj": (knob(), "translation handle: scale knob"),
        "handle_xrot.obj": (ring(0), "translation handle: ring about x"),
        "handle_yrot.obj": (ring(1), "translation handle: ring about y"),
        "handle_zrot.obj": (ring(2), "translation handle: ring about z"),
        os.path.join("mapping_objects", "uv_plane.obj"): (uv_plane(), "texture projector plane"),
        os.path.join("examples", "sphere.obj"): (sphere(), "unit sphere"),
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    for name, (mesh, comment) in models().items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        temporary = path + ".tmp"
        with open(temporary, "w", encoding="ascii", newline="\n") as out:
            out.write(mesh.text(comment))
        os.replace(temporary, path)


if __name__ == "__main__":
    main()
