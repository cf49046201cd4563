/*
 * Keeps a mask picture in memory, 4 bytes a pixel, mirrors it in a rectangle texture and makes an
 * element for it in the editor. set_size and reset do no texture work themselves: they set
 * texture_stale_ and upload_pending_, and prepare_texture, called with a GL context current, makes
 * the texture and copies the pixels. load_bitmask goes through set_size too, then puts the stored
 * pixels and element settings over the fresh ones.
 */
#include "keystone/kvn_bitmask.h"

#include <tinyxml.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_blob.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone2element_bitmask.h"

namespace {

constexpr const char* bitmask_load_failure = "M008: Cannot load keystone2 bitmask";

}  // namespace

kvn_bitmask::kvn_bitmask(kvn_keystone2& editor) : editor_(editor) {}

kvn_bitmask::~kvn_bitmask() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

// known_max_side stays 0 until prepare_texture has asked GL, so a file loaded before the first
// pass is checked against the fallback.
std::int64_t kvn_bitmask::max_side() { return known_max_side > 0 ? known_max_side : fallback_max_side; }

bool kvn_bitmask::is_valid_size(std::int64_t width, std::int64_t height, std::int64_t max_side) {
    return width >= 1 && height >= 1 && width <= max_side && height <= max_side;
}

void kvn_bitmask::fit_to_render_size() {
    const auto [width, height] = editor_.render_size();
    set_size(width, height);
}

void kvn_bitmask::set_size(std::int32_t width, std::int32_t height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.clear();
    pixels_.shrink_to_fit();
    if (width_ == 0 || height_ == 0) return;
    // Widened before multiplying, as the product can pass 32 bits: 1920 x 1080 x 4 is 8,294,400
    // bytes, but 40000 x 40000 x 4 is 6,400,000,000.
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u);
    reset();
}

void kvn_bitmask::reset() {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{255});
    // A new texture, made at the next pass (a GL context may not be current
    // here).
    texture_stale_ = true;
    auto& made = editor_.make_element<kvn_keystone2element_bitmask>(
        editor_, t_kvn_keystone2element_base::rect4{-0.5f, -0.5f, 0.5f, 0.5f},
        t_kvn_keystone2element_base::rect4{0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)}, 2, 32);
    made.move_to(0.5f, 0.5f);
    made.set_edit_mode(2);
    made.fopacity = 1.0f;
    made.keystone_element_name = translate("Bitmask");
    // This link can come back null later, so save and load_bitmask test target() before they use
    // the element.
    element_ = kvn_wptr<kvn_keystone2element>(&made);
    upload_all();
}

void kvn_bitmask::upload_all() { upload_pending_ = true; }

GLuint kvn_bitmask::prepare_texture() {
    if (known_max_side == 0) {
        GLint side = 0;
        glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &side);
        known_max_side = side;
    }
    if (texture_stale_) {
        if (texture_ != 0) glDeleteTextures(1, &texture_);
        texture_ = 0;
        texture_stale_ = false;
        if (!pixels_.empty()) {
            glGenTextures(1, &texture_);
            glBindTexture(GL_TEXTURE_RECTANGLE, texture_);
            // Only allocates; the contents are undefined until the upload below. reset sets both
            // flags, so the two steps happen in the same call.
            glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        }
    }
    if (upload_pending_ && texture_ != 0 && !pixels_.empty()) {
        glBindTexture(GL_TEXTURE_RECTANGLE, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
        glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, pixels_.data());
        // Unpack state belongs to the GL context, so the row length goes back to its default 0;
        // left at width_, it would skew later uploads of other widths.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    }
    upload_pending_ = false;
    return texture_;
}

void kvn_bitmask::save(TiXmlNode* parent) const {
    kvn_keystone2element* element = element_.target();
    if (!element || !parent) throw std::runtime_error("Null pointer");
    TiXmlElement bitmask("Bitmask");
    bitmask.SetAttribute("width", width_);
    bitmask.SetAttribute("height", height_);
    if (!pixels_.empty()) {
        xml_put_compressed_blob(pixels_.size(), pixels_.data(), "data", bitmask);
    } else {
        bitmask.SetAttribute("data", "");
    }
    element->store_xml(&bitmask);
    // InsertEndChild stores a copy, so the local element may end with this method.
    parent->InsertEndChild(bitmask);
}

void kvn_bitmask::load(const TiXmlElement* node, std::int32_t load_mode) {
    if (!node) return;
    const TiXmlElement* bitmask = node->FirstChildElement("Bitmask");
    if (!bitmask) return;
    try {
        load_bitmask(*bitmask, load_mode);
    } catch (const std::exception& failure) {
        KVN_ERROR(wxString::FromUTF8(failure.what()));
    }
}

void kvn_bitmask::load_bitmask(const TiXmlElement& bitmask, std::int32_t load_mode) {
    // Read as 64-bit numbers: a side beyond the texture limit (or one whose
    // W x H x 4 would wrap) is refused and the mask stays as it is.
    double width = 0.0;
    double height = 0.0;
    bitmask.QueryDoubleAttribute("width", &width);
    bitmask.QueryDoubleAttribute("height", &height);
    const bool zero = width == 0.0 || height == 0.0;
    // The 9.0e15 bound is tested before the casts to 64 bits, as a double beyond that range has no
    // defined conversion. NaN fails the comparisons and is refused, as is 0.5; 1920.7 is taken as
    // 1920.
    if (!zero && !(width >= 1.0 && height >= 1.0 && width <= 9.0e15 && height <= 9.0e15 &&
                   is_valid_size(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height), max_side()))) {
        KVN_ERROR(bitmask_load_failure);
        return;
    }
    // Must come before the pixels and the element are read: it sizes pixels_ for the blob, and for
    // a non-zero size reset points element_ at a new element.
    set_size(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    if (!pixels_.empty()) {
        if (!xml_get_compressed_blob(pixels_.size(), pixels_.data(), "data", bitmask) &&
            bitmask.Attribute("data") != nullptr && *bitmask.Attribute("data") != '\0') {
            KVN_ERROR(bitmask_load_failure);
        }
        upload_all();
    }
    const TiXmlElement* child = bitmask.FirstChildElement("Keystone2Element");
    kvn_keystone2element* element = element_.target();
    if (child && element) {
        element->load_xml(child, load_mode);
        // Set after load_xml so that the mask has full opacity whatever the file holds.
        element->fopacity = 1.0f;
    }
}
