// kvn_domeprojection_warp: the dome correction of the keystone editor's
// mapping pass. It draws this frame's element picture through the warp map
// into its dome texture, multiplied by the blend map, with the black-level
// map added as a screen: rgb = 1 - (1 - c * blend) * (1 - black).
//
// A warp map texel holds the source point of its output pixel as two
// 16-bit codes (red-green for u, blue-alpha for v): u = code / 32640 - 0.5
// in units of the output width, v likewise from the top, so 16320 is the
// left (top) edge and 48960 the right (bottom) edge. The warp map is read
// unfiltered at the pixel, so neighbouring codes never mix.
//
// The three maps ("warpmap.png", "blendmap.png", "blackadjustmap.png" in the
// folder given) are loaded at the first run; a missing or unreadable map is
// logged once and stays texture 0 (it reads as black) for the warp's
// lifetime. The dome texture follows the render size.
//
// GUI thread; every call but the constructor needs the GL context current,
// the destructor one whenever anything was made.
#pragma once
#include <GL/glew.h>

#include <array>
#include <filesystem>
#include <memory>

class kvn_glslproxy;

class kvn_domeprojection_warp {
public:
    explicit kvn_domeprojection_warp(std::filesystem::path folder);
    ~kvn_domeprojection_warp();
    kvn_domeprojection_warp(const kvn_domeprojection_warp&) = delete;
    kvn_domeprojection_warp& operator=(const kvn_domeprojection_warp&) = delete;

    // The dome texture (rectangle, RGBA) at width x height, made or resized.
    GLuint prepare(int width, int height);
    // Draws source (a rectangle texture of width x height) through the maps
    // over the unit square of the caller's projection into the bound
    // framebuffer. False when the program could not be made (reported
    // once); nothing is drawn then.
    bool apply(GLuint source, int width, int height);

    GLuint dome_texture() const { return dome_texture_; }
    // Texture of map kind 0 (warp), 1 (blend), 2 (black level); 0 when
    // missing.
    GLuint map_texture(std::size_t kind) const { return maps_.at(kind); }
    // The uploaded texture of an image file, or 0 (logged once).
    static GLuint load_domeprojection_texture(const std::filesystem::path& file);

private:
    void load_maps();
    bool make_program();

    std::filesystem::path folder_;
    std::array<GLuint, 3> maps_{0, 0, 0};
    bool maps_loaded_ = false;
    std::unique_ptr<kvn_glslproxy> program_;
    bool program_failed_ = false;
    GLuint dome_texture_ = 0;
    int width_ = 0;
    int height_ = 0;
};
