/*
 * Turns a receiver's skin files into a page that can be drawn and operated. load finds the base
 * path, reads picture and XML and hands both to the constructor, which scales each face's pixel
 * corners to fractions and makes a facet from it. The pixels wait in memory until texture()
 * uploads them on first use; after that the size and the texture name remain. The destructor ends
 * the facets first and then gives the texture back.
 */
#include "editor/iomap/kvn_mappage.h"

#include "foundation/files/kvn_freeimage.h"

#include <cstring>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_app_folders.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_iobase.h"
#include "media/textures/kvn_texture_pool.h"

namespace {

constexpr const char* no_skin_picture = "S027: Cannot load skin in programmable map";

// Owns one FreeImage bitmap, null included, and unloads it at the end of the scope, so each early
// return in load_picture frees what was loaded. Copying is deleted because two owners would unload
// the same bitmap twice.
class freeimage_bitmap {
public:
    explicit freeimage_bitmap(FIBITMAP* bitmap) : bitmap_(bitmap) {}
    ~freeimage_bitmap() {
        if (bitmap_) FreeImage_Unload(bitmap_);
    }
    freeimage_bitmap(const freeimage_bitmap&) = delete;
    freeimage_bitmap& operator=(const freeimage_bitmap&) = delete;
    FIBITMAP* get() const { return bitmap_; }

private:
    FIBITMAP* bitmap_;
};

// The largest skin picture side taken.
constexpr unsigned max_picture_side = 16384;

}  // namespace

// Each failed check returns the picture still empty, so loaded() is false; the size is set only
// after the pixels are copied.
kvn_mappage::picture kvn_mappage::load_picture(const std::string& utf8_path) {
    picture made;
    // The file's content decides the format first; the name's extension is asked only when the
    // content is not recognised.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(utf8_path.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(utf8_path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return made;
    const freeimage_bitmap loaded(FreeImage_Load(format, utf8_path.c_str(), 0));
    if (!loaded.get()) return made;
    // The conversion makes a second bitmap beside the loaded one, so each has its own owner.
    const freeimage_bitmap converted(FreeImage_ConvertTo32Bits(loaded.get()));
    if (!converted.get() || !FreeImage_GetBits(converted.get())) return made;
    const unsigned width = FreeImage_GetWidth(converted.get());
    const unsigned height = FreeImage_GetHeight(converted.get());
    // The side limit also bounds the buffer below: 16384 * 16384 * 4 bytes is 1 GiB at most.
    if (width == 0 || height == 0 || width > max_picture_side || height > max_picture_side) return made;
    made.bgra.resize(std::size_t{width} * height * 4);
    // FreeImage numbers scan lines from the bottom, so row 0 is the picture's lowest. Whoever
    // draws the texture has to flip it, as draw_page does with its texture coordinates.
    for (unsigned row = 0; row < height; ++row)
        std::memcpy(made.bgra.data() + std::size_t{row} * width * 4, FreeImage_GetScanLine(converted.get(), row),
                    std::size_t{width} * 4);
    made.width = static_cast<std::int32_t>(width);
    made.height = static_cast<std::int32_t>(height);
    return made;
}

// A receiver named "pad" whose io_map is "small" gives ./skin/io/pad/small, resolved by
// working_dir_path; load appends the two extensions.
std::string kvn_mappage::skin_base(const kvn_iobase& receiver, kvn_config& config) {
    const std::string section = "/io/" + receiver.name() + "/";
    const std::string map = config.get_string(section, "io_map", receiver.default_map_name());
    return working_dir_path(wxString::FromUTF8("./skin/io/" + receiver.name() + "/" + map)).utf8_string();
}

std::unique_ptr<kvn_mappage> kvn_mappage::load(kvn_iobase* receiver, kvn_config& config) {
    if (!receiver) return std::make_unique<kvn_mappage>(nullptr, picture{}, kvn_io_skin{});
    const std::string base = skin_base(*receiver, config);
    picture skin_picture = load_picture(base + ".png");
    const kvn_io_skin skin = kvn_io_skin::read_file(base + ".xml");
    // The page is still made after an error: the constructor sees the same error text and keeps
    // the picture without facets.
    if (!skin.error.empty()) KVN_ERROR(skin.error);
    return std::make_unique<kvn_mappage>(receiver, std::move(skin_picture), skin);
}

kvn_mappage::kvn_mappage(kvn_iobase* receiver, picture skin_picture, const kvn_io_skin& skin)
    : picture_(std::move(skin_picture)) {
    // receivers_ stays null here, which is what makes receiver() answer null for an empty page.
    if (!receiver) return;
    receivers_ = &receiver->receivers();
    name_ = receiver->name();
    if (!picture_.loaded()) {
        KVN_INFO(no_skin_picture);
        return;  // no size to place the keys on
    }
    if (!skin.error.empty()) return;
    const auto width = static_cast<float>(picture_.width);
    const auto height = static_cast<float>(picture_.height);
    // Corners are pixels of the skin picture: x1 = 50 in a picture 200 wide becomes 0.25, so the
    // facets follow the picture at whatever size it is drawn. loaded() above has ruled out a zero
    // divisor.
    for (const kvn_io_skin::face& face : skin.faces) {
        const kvn_io_map_facet::fractions rectangle{
            static_cast<float>(face.x1) / width, static_cast<float>(face.y1) / height,
            static_cast<float>(face.x2) / width, static_cast<float>(face.y2) / height};
        auto* facet = new kvn_io_map_facet(skin.device, face.shape, *receiver, face.keyA, face.keyB, rectangle);
        facet->set_name(face.comment.empty() ? translate("Drag patch/slider/button here to connect")
                                             : wxString::FromUTF8(face.comment));
        facets_.emplace_back(facet);
    }
}

kvn_mappage::~kvn_mappage() {
    // Last first; each leaves its receiver's key entry as it goes.
    while (!facets_.empty()) {
        // The entry leaves the list before its facet is destroyed, so facets_ never holds one that
        // is being taken down.
        kvn_wptr<kvn_io_map_facet> last = facets_.back();
        facets_.pop_back();
        last.destroy_target();
    }
    // Without a registered pool there is nothing to give the texture back to, so the release is
    // skipped.
    if (texture_ != 0 && registered_texture_pool()) release_pooled_texture(texture_);
}

// Looked up anew at each call, so callers should test the result for null and not keep it beyond
// its use.
kvn_iobase* kvn_mappage::receiver() const { return receivers_ ? receivers_->find(name_) : nullptr; }

// Needs the GL context current on its first call for a loaded picture. The order of the test
// matters: once the pixels are dropped loaded() is false, but texture_ is then already set and is
// returned.
GLuint kvn_mappage::texture() {
    if (texture_ != 0 || !picture_.loaded()) return texture_;
    texture_ = acquire_pooled_texture(picture_.width, picture_.height, kvn_texture_usage::kept,
                                      kvn_texture_kind::uncompressed, GL_RGBA8);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture_.width, picture_.height, GL_BGRA, GL_UNSIGNED_BYTE,
                    picture_.bgra.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Only the bytes go; width and height stay, since the page's proportions are still computed
    // from them.
    picture_.bgra.clear();
    picture_.bgra.shrink_to_fit();
    return texture_;
}
