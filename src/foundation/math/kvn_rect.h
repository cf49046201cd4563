// kvn_rect: an axis-aligned rectangle of four floats, two corners (x1, y1)
// and (x2, y2). Nothing forces x1 <= x2 or y1 <= y2; the operations say
// where either order is accepted. A new rectangle is all zeros. Width is
// x2 - x1, height y2 - y1; in window pixels y grows upwards.
#pragma once
#include <utility>

class kvn_rect {
public:
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;

    kvn_rect() = default;
    kvn_rect(float x1_, float y1_, float x2_, float y2_) : x1(x1_), y1(y1_), x2(x2_), y2(y2_) {}

    void clear() { *this = kvn_rect(); }
    void assign(const kvn_rect& o) { *this = o; }

    float width() const { return x2 - x1; }
    float height() const { return y2 - y1; }
    std::pair<double, double> center() const;

    // Multiplies each coordinate by the same coordinate of o.
    void multiply(const kvn_rect& o);

    // True when the point lies within the rectangle, edges included, with
    // the corners in either order on each axis.
    bool contains(int x, int y) const;
    bool contains_point(float x, float y) const;

    // True when both corners lie within o (o's corners in either order).
    bool is_inside(const kvn_rect& o) const;

    // Grows the rectangle to include o: smaller x1/y1, larger x2/y2.
    kvn_rect& unite(const kvn_rect& o);
    kvn_rect united(const kvn_rect& o) const;
    // Grows the rectangle to include the point (rounded to float first).
    void include_point(double x, double y);

    // All four coordinates equal within float_equals.
    bool equals(const kvn_rect& o) const;
    bool not_equals(const kvn_rect& o) const { return !equals(o); }

    // The overlap of both (largest x1/y1, smallest x2/y2). Rectangles that
    // only touch give the degenerate rectangle on the shared edge; apart by
    // any gap, the result is all zeros.
    kvn_rect intersection(const kvn_rect& o) const;
    // True unless apart by a gap; touching counts as overlapping.
    bool overlaps(const kvn_rect& o) const;

    void grow(float d);                 // x1, y1 -= d; x2, y2 += d
    void inset(float d);                // x1, y1 += d; x2, y2 -= d
    void inset_xy(float dx, float dy);  // x by dx, y by dy on both sides

    // Keeps x1, y1 and the rectangle's aspect ratio and takes the largest
    // size that fits o's width and height. A rectangle without width or
    // height has no aspect ratio and stays as it is.
    void fit_aspect(const kvn_rect& o);

    // Width and height both 0 within float_equals, wherever the rectangle is.
    bool is_empty() const;
    bool is_inverted() const { return x1 > x2 || y1 > y2; }

    // Moves the smaller corner coordinates to 0, keeping the size.
    void move_to_origin();
    // (x1, y1, width, height): the form scissor and viewport calls take.
    kvn_rect to_origin_size() const;
    // A negative width (height) collapses x (y) onto its middle.
    void collapse_inverted();
    // Moves by minus half the size: a rectangle at the origin becomes
    // centred on it (or, with the point, centred on the point).
    void shift_by_half_size();
    void shift_by_half_size_to(float x, float y);

    // Draw the four corners (x1, y1), (x1, y2), (x2, y2), (x2, y1) as a
    // client vertex array of two floats each in one draw call: a triangle
    // fan, a line loop, or the given primitive. The caller has enabled the
    // vertex array; colour, texture and blending are left as they are.
    void draw_filled() const;
    void draw_outline() const;
    void draw(unsigned int gl_primitive_mode) const;
};
