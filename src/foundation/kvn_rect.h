// kvn_rect: an axis-aligned rectangle of four floats, two corners (x1, y1)
// and (x2, y2). Nothing forces x1 <= x2 or y1 <= y2; the operations say
// where either order is accepted. A new rectangle is all zeros.
#pragma once

class kvn_rect {
public:
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;

    kvn_rect() = default;
    kvn_rect(float x1_, float y1_, float x2_, float y2_) : x1(x1_), y1(y1_), x2(x2_), y2(y2_) {}

    // True when the point lies within the rectangle, edges included, with
    // the corners in either order on each axis.
    bool contains(int x, int y) const;

    // Grows the rectangle to include o: smaller x1/y1, larger x2/y2.
    kvn_rect& unite(const kvn_rect& o);

    // All four coordinates equal within float_equals.
    bool equals(const kvn_rect& o) const;

    // The overlap of both (largest x1/y1, smallest x2/y2). Rectangles that
    // only touch give the degenerate rectangle on the shared edge; apart by
    // any gap, the result is all zeros.
    kvn_rect intersection(const kvn_rect& o) const;

    // Keeps x1, y1 and the rectangle's aspect ratio and takes the largest
    // size that fits o's width and height. A rectangle without width or
    // height has no aspect ratio and stays as it is.
    void fit_aspect(const kvn_rect& o);

    // Draws the outline as a closed line loop through the client vertex
    // array (which the caller has enabled), in the current colour.
    void draw_outline() const;
};
