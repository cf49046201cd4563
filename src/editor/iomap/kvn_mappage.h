// kvn_mappage: one device picture of the IO programming map: a receiver,
// its skin picture (from the PNG, kept as BGRA bytes until the first draw
// uploads it into a pooled texture) and the facets laid over its keys (from
// the skin XML). The skin is "skin/io/<receiver>/<map>" + ".png" and ".xml"
// below the working directory, the map name being the setting "/io/<name>/"
// "io_map" (default: the receiver's own map name).
//
// A page without a picture makes no facets ("S027: Cannot load skin in
// programmable map" in the log): their places are fractions of the
// picture's size. An unreadable or untyped XML is reported and makes none
// either.
//
// GUI thread only.
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/refs/kvn_wptr.h"
#include "io/kvn_io_map_facet.h"
#include "io/kvn_io_skin.h"

class kvn_config;
class kvn_iobase;
class kvn_io_receivers;

class kvn_mappage {
public:
    struct picture {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<std::uint8_t> bgra;  // rows bottom-up
        bool loaded() const { return width > 0 && height > 0 && !bgra.empty(); }
    };

    // receiver may be null: the page then stays empty. The receiver list
    // outlives the page.
    kvn_mappage(kvn_iobase* receiver, picture skin_picture, const kvn_io_skin& skin);
    ~kvn_mappage();
    kvn_mappage(const kvn_mappage&) = delete;
    kvn_mappage& operator=(const kvn_mappage&) = delete;

    // The page of a receiver from its skin files.
    static std::unique_ptr<kvn_mappage> load(kvn_iobase* receiver, kvn_config& config);
    // The skin's path without extension for a receiver.
    static std::string skin_base(const kvn_iobase& receiver, kvn_config& config);
    // The picture of a PNG file, 32 bits a pixel; not loaded when the file
    // cannot be read.
    static picture load_picture(const std::string& utf8_path);

    // The receiver of the page's name while one exists, else null.
    kvn_iobase* receiver() const;
    std::int32_t width() const { return picture_.width; }
    std::int32_t height() const { return picture_.height; }
    const std::vector<kvn_wptr<kvn_io_map_facet>>& facets() const { return facets_; }
    // The picture's texture, uploaded at the first call; 0 without one.
    GLuint texture();

private:
    // Found again by name: a receiver may go and come while the page lives.
    kvn_io_receivers* receivers_ = nullptr;
    std::string name_;
    picture picture_;
    GLuint texture_ = 0;
    std::vector<kvn_wptr<kvn_io_map_facet>> facets_;
};
