// kvn_area_content_scope: the owner's content of a navigable area, clipped
// to the area less 15 x DPI pixels on every side, with the area's rubber
// band and navigator drawn in front of it when the scope ends.
//
//     kvn_area_content_scope content(area);  // saves and narrows the scissor
//     ... the content, with area.apply_view in its matrix ...
//     content.end();                         // band, navigator, scissor back
//
// The navigator fills a 6 x 4 unit box whose upper right corner lies
// 15 x DPI + 2 pixels left of and below the area's upper right corner (only
// while the area shows it). A scope left without end() restores the scissor
// and draws nothing more. GUI thread only, with the program's GL context
// current.
#pragma once
#include <optional>

#include "foundation/gl/kvn_gl_scissor_scope.h"

class kvn_draggeablearea_navigatable;

class kvn_area_content_scope {
public:
    explicit kvn_area_content_scope(kvn_draggeablearea_navigatable& area);
    ~kvn_area_content_scope() = default;
    kvn_area_content_scope(const kvn_area_content_scope&) = delete;
    kvn_area_content_scope& operator=(const kvn_area_content_scope&) = delete;

    // Draws the band and the navigator and restores the scissor; a second
    // call does nothing.
    void end();

private:
    void draw_navigator();

    kvn_draggeablearea_navigatable& area_;
    std::optional<gl_scissor_scope> scissor_;
};
