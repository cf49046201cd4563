/*
 * Keeps the mask's pixels in main memory as the master copy and brings the GL texture up to date
 * from them on demand. Whatever changes the pixels only notes what has to be uploaded;
 * prepare_texture, called by the render pass, later makes the texture and sends the data. Sizing
 * always goes through reset, which whitens the pixels, asks for a new texture, makes a new element
 * and records an undo state. Loading from XML therefore sizes first and then fills in pixels and
 * element. Undo states hold pixels only, so they restore nothing into a mask of another byte size.
 */
#include "keystone/elements/kvn_bitmask.h"

#include <lzf.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_heapmanager.h"
#include "foundation/xml/kvn_xml_blob.h"
#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/elements/kvn_bitmask_image.h"
#include "keystone/elements/kvn_keystone2element_bitmask.h"
#include "keystone/kvn_keystone2.h"

namespace {

constexpr const char* bitmask_load_failure = "M008: Cannot load keystone2 bitmask";
constexpr const char* bitmask_undo_no_memory = "M009: Cannot store keystone2 bitmask undo: no memory left";

// The heap cache's temporary block, given back at the end of the scope.
class bitmask_cache_block {
public:
    // The block may be null when the cache has no memory to give, so users test get() before
    // writing to it.
    explicit bitmask_cache_block(std::size_t size) : block_(static_cast<std::uint8_t*>(heap_cachemalloc(size))) {}
    ~bitmask_cache_block() {
        if (block_) heap_cachefree(block_);
    }
    bitmask_cache_block(const bitmask_cache_block&) = delete;
    bitmask_cache_block& operator=(const bitmask_cache_block&) = delete;
    std::uint8_t* get() const { return block_; }

private:
    std::uint8_t* block_;
};

// A block of size bytes copied from source; null when memory is short.
std::shared_ptr<std::uint8_t[]> bitmask_copy_block(const std::uint8_t* source, std::size_t size) {
    // A size of 0 still asks for one byte, so a null result can only mean that the allocation
    // failed.
    std::shared_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]);
    if (copy && size > 0) std::memcpy(copy.get(), source, size);
    return copy;
}

}  // namespace

kvn_bitmask::kvn_bitmask(kvn_keystone2& editor)
    : kvn_filesaveable(editor.services().config(), editor.services().dialogs(), "keystone2bitmap", "*.png",
                       translate("Select a PNG File")),
      editor_(editor) {}

bool kvn_bitmask::save_file(wxFileName file) { return bitmask_export_image(*this, file.GetFullPath()); }

// The undo state is recorded only after a successful import, so a refused file adds no step to the
// history.
bool kvn_bitmask::load_file(wxFileName file) {
    if (!bitmask_import_image(*this, file.GetFullPath())) return false;
    store_undo_state(0);
    return true;
}

kvn_bitmask::~kvn_bitmask() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

void kvn_bitmask::store_undo_state(std::int32_t force) {
    // Without a registry the mask has no strong owner and no history to
    // record into.
    if (strong_count() == 0) return;
    store_state(kvn_wptr<kvn_widget>(this), static_cast<kvn_undo_mode>(force));
}

// Without pixels or without memory the state comes back with null data, which set_undo_state
// ignores.
t_bitmask_undo kvn_bitmask::get_undo_state() {
    t_bitmask_undo state;
    if (pixels_.empty()) return state;
    const bitmask_cache_block scratch(pixels_.size());
    if (!scratch.get()) {
        KVN_INFO(bitmask_undo_no_memory);
        return state;
    }
    // LZF reports 0 when its output would not fit below the mask size: the
    // state then keeps the pixels as they are, so it still restores them.
    const unsigned int packed = lzf_compress(pixels_.data(), static_cast<unsigned int>(pixels_.size()), scratch.get(),
                                             static_cast<unsigned int>(pixels_.size()));
    state.raw = packed == 0;
    // The size is that of the stored block, not of the mask. A 1920 x 1080 mask has 8,294,400
    // bytes; if it packs to 40,000, only those are copied and size is 40,000. When raw is set,
    // size is the full 8,294,400.
    state.size = state.raw ? pixels_.size() : packed;
    state.data = bitmask_copy_block(state.raw ? pixels_.data() : scratch.get(), static_cast<std::size_t>(state.size));
    if (!state.data) KVN_INFO(bitmask_undo_no_memory);
    return state;
}

void kvn_bitmask::set_undo_state(t_bitmask_undo state) {
    if (!state.data || pixels_.empty()) return;
    if (state.raw) {
        // A state of another size (recorded before a resize) restores nothing.
        if (state.size != pixels_.size()) return;
        std::memcpy(pixels_.data(), state.data.get(), pixels_.size());
    } else {
        // Unpacks into a separate block first, so a state that turns out not to fit leaves the
        // current pixels untouched.
        const bitmask_cache_block unpacked(pixels_.size());
        if (!unpacked.get()) return;
        // The output limit is the present mask size. A state from a larger mask does not fit and
        // yields 0, one from a smaller mask yields too few bytes, and the comparison below turns
        // both away.
        const unsigned int produced = lzf_decompress(state.data.get(), static_cast<unsigned int>(state.size),
                                                     unpacked.get(), static_cast<unsigned int>(pixels_.size()));
        if (produced != pixels_.size()) return;
        std::memcpy(pixels_.data(), unpacked.get(), pixels_.size());
    }
    upload_all();
}

std::int64_t kvn_bitmask::max_side() { return known_max_side > 0 ? known_max_side : fallback_max_side; }

bool kvn_bitmask::is_valid_size(std::int64_t width, std::int64_t height, std::int64_t max_side) {
    return width >= 1 && height >= 1 && width <= max_side && height <= max_side;
}

void kvn_bitmask::fit_to_render_size() {
    const auto [width, height] = editor_.render_size();
    set_size(width, height);
}

// Negative sides count as 0. The old pixels are given up before the new ones are allocated, so
// both need not be held at once.
void kvn_bitmask::set_size(std::int32_t width, std::int32_t height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.clear();
    pixels_.shrink_to_fit();
    pending_regions_.clear();
    if (width_ == 0 || height_ == 0) return;
    // The sides are widened before multiplying: 32768 x 32768 x 4 is 4,294,967,296, one more than
    // 32 bits can hold.
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u);
    reset();
}

void kvn_bitmask::reset() {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{255});
    // A new texture, made at the next pass (a GL context may not be current
    // here).
    texture_stale_ = true;
    // The second rectangle is in pixels, not 0 to 1, because rectangle textures are addressed by
    // pixel. It carries the mask's size, which is why each resize needs a new element.
    auto& made = editor_.make_element<kvn_keystone2element_bitmask>(
        editor_, t_kvn_keystone2element_base::rect4{-0.5f, -0.5f, 0.5f, 0.5f},
        t_kvn_keystone2element_base::rect4{0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)}, 2, 32);
    made.move_to(0.5f, 0.5f);
    // Mode 2 is one of the modes in which keystone_accepts_mouse_kind refuses everything but right
    // button, double click and hover.
    made.set_edit_mode(2);
    made.fopacity = 1.0f;
    made.keystone_element_name = translate("Bitmask");
    // From here on the mask points to the new element only, and that is the one
    // release_unlisted_elements spares on the mask's behalf.
    element_ = kvn_wptr<kvn_keystone2element>(&made);
    upload_all();
    store_undo_state(0);
}

// Waiting regions are dropped because the whole upload covers them.
void kvn_bitmask::upload_all() {
    upload_pending_ = true;
    pending_regions_.clear();
}

// Clips by corners. On a mask 100 wide, x = -5 with width 20 becomes x = 0 with width 15. A region
// at x = 120 ends up with a negative width, counts as empty and is dropped. Nothing is queued
// while a whole upload is already due.
void kvn_bitmask::upload_region(const kvn_bitmask_region& region) {
    if (upload_pending_) return;
    const std::int32_t x1 = std::max(region.x, 0);
    const std::int32_t y1 = std::max(region.y, 0);
    const std::int32_t x2 = std::min(region.x + region.width, width_);
    const std::int32_t y2 = std::min(region.y + region.height, height_);
    const kvn_bitmask_region clipped{x1, y1, x2 - x1, y2 - y1};
    if (!clipped.empty()) pending_regions_.push_back(clipped);
}

// Expects the texture to be bound and the region to lie inside the mask, as upload_region ensures.
// The offset is that of the region's first pixel: in a mask 100 wide, x = 10 and y = 2 give (2 x
// 100 + 10) x 4 = 840.
void kvn_bitmask::upload(const kvn_bitmask_region& region) {
    const std::size_t first =
        (static_cast<std::size_t>(region.y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(region.x)) *
        4u;
    kvn_gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Makes GL step a full mask row from one line of the region to the next; otherwise it would
    // take the lines as packed to the region's width.
    kvn_gl.PixelStorei(GL_UNPACK_ROW_LENGTH, width_);
    kvn_gl.TexSubImage2D(GL_TEXTURE_RECTANGLE, 0, region.x, region.y, region.width, region.height, GL_BGRA,
                         GL_UNSIGNED_BYTE, pixels_.data() + first);
    // Back to the default, or later uploads elsewhere would be read with the mask's row length.
    kvn_gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Works in two steps: replace the texture if a reset asked for it, then send the pending pixels. A
// new texture is filled in the same call, since reset also requests a whole upload.
GLuint kvn_bitmask::prepare_texture() {
    // Asked once and kept for all masks, because the limit is static. Size checks made before this
    // point use the fallback.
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
            // Null data only reserves the storage; the contents are undefined until the upload
            // below.
            glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        }
    }
    if (texture_ != 0 && !pixels_.empty() && (upload_pending_ || !pending_regions_.empty())) {
        kvn_gl.BindTexture(GL_TEXTURE_RECTANGLE, texture_);
        if (upload_pending_) {
            upload({0, 0, width_, height_});
        } else {
            for (const kvn_bitmask_region& region : pending_regions_) upload(region);
        }
        kvn_gl.BindTexture(GL_TEXTURE_RECTANGLE, 0);
    }
    upload_pending_ = false;
    pending_regions_.clear();
    return texture_;
}

// The element is checked before anything is written, so a mask that was never sized throws and
// leaves parent unchanged.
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
    // TinyXML inserts a copy of the local element, so this has to be the last step: attributes or
    // children added afterwards would not reach the document.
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
    // The bound of 9.0e15 is tested before the casts because converting a double beyond the 64-bit
    // range is undefined. NaN fails the comparisons and is refused, as is a width of -5. A missing
    // attribute leaves its side at 0, which is accepted and empties the mask.
    if (!zero && !(width >= 1.0 && height >= 1.0 && width <= 9.0e15 && height <= 9.0e15 &&
                   is_valid_size(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height), max_side()))) {
        KVN_ERROR(bitmask_load_failure);
        return;
    }
    set_size(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    if (!pixels_.empty()) {
        // A missing or empty "data" is no error: the mask stays white from set_size. Only a
        // non-empty value that cannot be unpacked is reported, and loading still goes on to the
        // element.
        if (!xml_get_compressed_blob(pixels_.size(), pixels_.data(), "data", bitmask) &&
            bitmask.Attribute("data") != nullptr && *bitmask.Attribute("data") != '\0') {
            KVN_ERROR(bitmask_load_failure);
        }
        upload_all();
        // The sizing recorded the blank mask; the loaded pixels are the
        // state an undo after the next stroke returns to.
        store_undo_state(0);
    }
    // Read after set_size, because reset has just made a new element and settings loaded into the
    // former one would be lost.
    const TiXmlElement* child = bitmask.FirstChildElement("Keystone2Element");
    kvn_keystone2element* element = element_.target();
    if (child && element) {
        element->load_xml(child, load_mode);
        // Set again because the XML may have brought another opacity.
        element->fopacity = 1.0f;
    }
}
