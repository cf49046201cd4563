// kvn_bitmask: the keystone editor's output mask: width x height pixels of
// four bytes (B, G, R, A; the first byte is the mask value, 255 shows the
// picture, 0 hides it), the rectangle texture they are uploaded to, and the
// bitmask element (kvn_keystone2element_bitmask) that places the mask over
// the output. It has no pixels, texture or element until it is sized
// (set_size, fit_to_render_size) or loaded from a "Bitmask" element.
//
// Stored as the "Bitmask" element: attributes "width", "height", "data"
// (the pixels, compressed) and the element's own XML as the child
// "Keystone2Element". A size outside 1..GL_MAX_RECTANGLE_TEXTURE_SIZE
// (taken in 64 bits, so a huge width x height x 4 cannot wrap) is refused
// with "M008: Cannot load keystone2 bitmask" and leaves the mask as it was.
//
// Painting tools, the PNG import and export and its own undo history are
// not built yet.
//
// GUI thread only; the texture calls need a current GL context.
#pragma once
#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "widgets/kvn_wptr.h"

class kvn_keystone2;
class kvn_keystone2element;
class TiXmlElement;
class TiXmlNode;

class kvn_bitmask {
public:
    // The side limit until a GL context told GL_MAX_RECTANGLE_TEXTURE_SIZE
    // (at the first prepare_texture).
    static constexpr std::int64_t fallback_max_side = 16384;

    // The editor outlives the painter.
    explicit kvn_bitmask(kvn_keystone2& editor);
    ~kvn_bitmask();
    kvn_bitmask(const kvn_bitmask&) = delete;
    kvn_bitmask& operator=(const kvn_bitmask&) = delete;

    // Sizes the mask to the editor's render size (and resets it).
    void fit_to_render_size();
    // New pixels of width x height, reset; 0 on either side leaves the
    // painter without pixels.
    void set_size(std::int32_t width, std::int32_t height);
    // Every byte 255, a new texture and a new bitmask element.
    void reset();
    // Every pixel goes into the texture at the next prepare_texture.
    void upload_all();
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

    // Appends the "Bitmask" element; throws std::runtime_error "Null
    // pointer" without a bitmask element.
    void save(TiXmlNode* parent) const;
    // Reads the first "Bitmask" child of node; none: nothing changes.
    // Failures are reported (KVN_ERROR), never thrown; what was read before
    // them stays.
    void load(const TiXmlElement* node, std::int32_t load_mode = 0);
    // Whether a side pair is a size the mask can take.
    static bool is_valid_size(std::int64_t width, std::int64_t height, std::int64_t max_side);

private:
    void load_bitmask(const TiXmlElement& bitmask, std::int32_t load_mode);
    static std::int64_t max_side();

    // GL_MAX_RECTANGLE_TEXTURE_SIZE once a context told it; 0 before.
    inline static std::int64_t known_max_side = 0;

    kvn_keystone2& editor_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<std::uint8_t> pixels_;
    GLuint texture_ = 0;
    bool texture_stale_ = false;
    bool upload_pending_ = false;
    kvn_wptr<kvn_keystone2element> element_;
};
