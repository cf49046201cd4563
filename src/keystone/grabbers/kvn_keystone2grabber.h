// kvn_keystone2grabber: the base of the pixel grabbers, mapping elements
// that draw nothing into the mapped output. A grabber marks an axis-aligned
// rectangle of the mapped output (its four corner pivots: 0 lower left, 3
// upper right, 1 and 2 follow them) and reads it back every frame at a small
// pixel size of its own, the grab size. Its kinds turn the pixels into
// lighting data (Art-Net universes, DMX channels).
//
// The readback runs through a framebuffer grabber and lags one frame: the
// pixels copied in a frame are those of the grab before. Rows come bottom
// up (row 0 is the lower edge of the rectangle), four bytes R, G, B, A a
// pixel. The grabber cannot be duplicated (M011); its kinds store and load
// their own XML.
//
// GUI thread only, with the program's GL context current for grabbing.
#pragma once
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/gldraw/kvn_framebuffer_grabber.h"
#include "keystone/elements/kvn_keystone2element.h"

class kvn_colormatrix_control;

class kvn_keystone2grabber : public kvn_keystone2element {
public:
    // The corner pivots that define the rectangle.
    static constexpr std::size_t lower_left_pivot = 0;
    static constexpr std::size_t upper_right_pivot = 3;

    // type: type_dmx_grabber or type_artnet_grabber.
    kvn_keystone2grabber(kvn_keystone_editor_link& editor, std::int32_t type);
    ~kvn_keystone2grabber() override;

    // ---- the rectangle ----
    // (x1, y1, x2, y2) in the mapped output (0..1): the element offset plus
    // corner pivot 0 and corner pivot 3.
    std::array<double, 4> get_grab_rect() const;
    // Pivot 1 = (x of 0, y of 3), pivot 2 = (x of 3, y of 0).
    void keep_rectangular();
    // Folds the element offset into the corners and sets the rectangle to
    // (x1, y1)-(x2, y2), then keeps it rectangular.
    void set_grab_rect(double x1, double y1, double x2, double y2);

    // ---- the readback ----
    // Reads the rectangle of the mapped output of the last frame back at the
    // grab size (nothing while the editor has no content sources).
    void grab_mapped_output();
    // With the source texture bound to GL_TEXTURE_2D: one grab of the
    // rectangle. Nothing at a grab size with a 0.
    void grab_pixels();
    // Copies the pixels of the last grab (width x height x 4 bytes, R, G, B,
    // A, rows bottom up) and releases them; nothing without a grab.
    void get_grabbed_pixels(std::vector<std::uint8_t>& pixels) const override;
    std::pair<int, int> get_grab_size() const override;
    virtual void set_grab_size(int width, int height);

    // ---- the kinds' hooks ----
    // Binds the texture that shows the converted pixels; false: none.
    virtual bool bind_grab_texture() { return false; }
    // A new element of the create menu: the kind's default set-up; true
    // keeps the element.
    virtual bool setup_new() = 0;
    // One frame's pixels: grabs the mapped output, copies the last grab
    // (width x height x 4 bytes), runs it through the colour matrix
    // (damping, then bytes) and shows the result on the element. Empty at a
    // grab size with a 0.
    std::vector<std::uint8_t> grab_frame(kvn_colormatrix_control& colour_matrix);
    // Uploads the converted pixels (width x height x 4 bytes RGBA) into
    // grab_preview_texture, which the element shows in the editor.
    void upload_preview(const std::vector<std::uint8_t>& pixels);
    // The kinds' set_grab_size: sizes the colour matrix's buffer first and
    // keeps the old size where the matrix refuses the new one.
    void set_grab_size_with_matrix(kvn_colormatrix_control& colour_matrix, int width, int height);

    // ---- element operations ----
    void draw_output() override;
    void before_draw_and_render() override { grab_mapped_output(); }
    // Throws std::runtime_error "M011: Cannot duplicate this type of
    // keystone2 element".
    kvn_wptr<kvn_keystone2element> duplicate() override;
    bool is_plain_warp() const override { return false; }
    bool has_content() const override { return false; }
    // "Grabber Base" and the rectangle in output pixels.
    void draw_geometry_panel() override;
    void draw() override;
    // A moved corner pivot keeps the rectangle (with four pivots).
    void receive_notification(const t_widget_notification& notification) override;

protected:
    // The item width of the kinds' panels.
    static float panel_item_width();

private:
    void release_preview_texture();

    // mutable: copying the pixels out releases them.
    mutable kvn_framebuffer_grabber framebuffer_grabber;
    // The size grab_preview_texture was taken for.
    std::pair<int, int> preview_size_{0, 0};
};
