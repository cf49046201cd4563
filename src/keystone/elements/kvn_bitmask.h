// kvn_bitmask: the keystone editor's output mask, widget kind 37: width x
// height pixels of four bytes (B, G, R, A; the first byte is the mask
// value, 255 shows the picture, 0 hides it; rows from the bottom up), the
// rectangle texture they are uploaded to, and the bitmask element
// (kvn_keystone2element_bitmask) that places the mask over the output. It
// has no pixels, texture or element until it is sized (set_size,
// fit_to_render_size) or loaded from a "Bitmask" element.
//
// Stored as the "Bitmask" element: attributes "width", "height", "data"
// (the pixels, compressed) and the element's own XML as the child
// "Keystone2Element". A size outside 1..GL_MAX_RECTANGLE_TEXTURE_SIZE
// (taken in 64 bits, so a huge width x height x 4 cannot wrap) is refused
// with "M008: Cannot load keystone2 bitmask" and leaves the mask as it was.
//
// Uploads wait for the next prepare_texture (a GL context may not be
// current when the pixels change): a whole upload when asked for, else one
// sub-image upload for each region painted since, each with the mask width
// as its row length. They go through the GL dispatch table (kvn_gl).
//
// Its own undo history keeps the pixels of each state LZF-compressed; a
// state that does not compress below the mask size keeps a raw copy.
// The painting tools are kvn_bitmask_painter's. As a file-saveable object
// (settings name "keystone2bitmap", "*.png") it imports and exports the
// mask as an image file (kvn_bitmask_image.h); an import records an undo
// state.
//
// GUI thread only; the texture calls need a current GL context.
#pragma once
#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/files/kvn_filesaveable.h"
#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_keystone2;
class kvn_keystone2element;
class TiXmlElement;
class TiXmlNode;

// One state of the mask's undo history.
struct t_bitmask_undo {
    // The pixels, LZF-compressed (or raw); empty when no snapshot could be
    // made, and such a state restores nothing.
    std::shared_ptr<std::uint8_t[]> data;
    std::uint64_t size = 0;
    // data holds the pixels uncompressed.
    bool raw = false;
};

// A rectangle of mask pixels: lower left corner and size.
struct kvn_bitmask_region {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

class kvn_bitmask : public kvn_widget, public kvn_filesaveable, public kvn_undoable<t_bitmask_undo> {
public:
    static constexpr int kind = 37;
    // The side limit until a GL context told GL_MAX_RECTANGLE_TEXTURE_SIZE
    // (at the first prepare_texture).
    static constexpr std::int64_t fallback_max_side = 16384;

    // The editor outlives the painter.
    explicit kvn_bitmask(kvn_keystone2& editor);
    ~kvn_bitmask() override;
    kvn_bitmask(const kvn_bitmask&) = delete;
    kvn_bitmask& operator=(const kvn_bitmask&) = delete;

    int get_type_id() const override { return kind; }
    void undo() override { kvn_undoable<t_bitmask_undo>::undo(); }
    void redo() override { kvn_undoable<t_bitmask_undo>::redo(); }

    // Sizes the mask to the editor's render size (and resets it).
    void fit_to_render_size();
    // New pixels of width x height, reset; 0 on either side leaves the
    // painter without pixels.
    void set_size(std::int32_t width, std::int32_t height);
    // Every byte 255, a new texture and a new bitmask element; records an
    // undo state.
    void reset();
    // Every pixel goes into the texture at the next prepare_texture.
    void upload_all();
    // The region (clipped to the mask) goes into the texture at the next
    // prepare_texture, as one sub-image upload.
    void upload_region(const kvn_bitmask_region& region);
    // Makes the texture a reset asked for and uploads pending pixels; the
    // texture, 0 without pixels. Needs a current GL context.
    GLuint prepare_texture();

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::size_t byte_size() const { return pixels_.size(); }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    // The mask's rectangle texture; 0 until the first prepare_texture
    // after a reset.
    GLuint texture() const { return texture_; }
    // The bitmask element; empty until the first reset.
    const kvn_wptr<kvn_keystone2element>& element() const { return element_; }
    // The keystone editor the mask belongs to.
    kvn_keystone2& editor() const { return editor_; }
    // The regions waiting for prepare_texture.
    const std::vector<kvn_bitmask_region>& pending_regions() const { return pending_regions_; }

    // Appends the "Bitmask" element; throws std::runtime_error "Null
    // pointer" without a bitmask element.
    void save(TiXmlNode* parent) const;
    // Reads the first "Bitmask" child of node; none: nothing changes.
    // Failures are reported (KVN_ERROR), never thrown; what was read before
    // them stays.
    void load(const TiXmlElement* node, std::int32_t load_mode = 0);
    // Whether a side pair is a size the mask can take.
    static bool is_valid_size(std::int64_t width, std::int64_t height, std::int64_t max_side);
    // GL_MAX_RECTANGLE_TEXTURE_SIZE once a context told it, else the
    // fallback.
    static std::int64_t max_side();

    // ---- image files ----------------------------------------------------------
    // The mask as an image file at file (kvn_bitmask_image.h).
    bool save_file(wxFileName file) override;
    // The image file at file into the mask, then an undo state.
    bool load_file(wxFileName file) override;

    // ---- undo -------------------------------------------------------------
    // Records the pixels in the mask's history (force: kvn_undo_mode).
    // Nothing while the mask has no strong owner (no widget registry).
    void store_undo_state(std::int32_t force);
    t_bitmask_undo get_undo_state() override;
    void set_undo_state(t_bitmask_undo state) override;

private:
    void load_bitmask(const TiXmlElement& bitmask, std::int32_t load_mode);
    void upload(const kvn_bitmask_region& region);

    // GL_MAX_RECTANGLE_TEXTURE_SIZE once a context told it; 0 before.
    inline static std::int64_t known_max_side = 0;

    kvn_keystone2& editor_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<std::uint8_t> pixels_;
    GLuint texture_ = 0;
    bool texture_stale_ = false;
    bool upload_pending_ = false;
    std::vector<kvn_bitmask_region> pending_regions_;
    kvn_wptr<kvn_keystone2element> element_;
};
