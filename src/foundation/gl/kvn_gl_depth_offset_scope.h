// gl_depth_offset_scope: draws the scope's content a little in front of (or
// behind) what is drawn at the current matrix. A non-zero offset translates
// the current matrix by (0, 0, offset) when the scope begins and by
// (0, 0, -offset) when it ends, also when an exception leaves it; an offset
// of 0 (within float_equals) touches no matrix. Drawing on top of a widget
// adds 0.0001 per layer. Through the GL state layer; GUI thread only.
#pragma once

class gl_depth_offset_scope {
public:
    static constexpr float layer_step = 0.0001f;

    explicit gl_depth_offset_scope(float offset);
    ~gl_depth_offset_scope();
    gl_depth_offset_scope(const gl_depth_offset_scope&) = delete;
    gl_depth_offset_scope& operator=(const gl_depth_offset_scope&) = delete;

private:
    float applied_ = 0.0f;  // 0 when nothing was applied
};
