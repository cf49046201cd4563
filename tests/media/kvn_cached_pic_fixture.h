// Still picture tests: the global media cache with the picture kind, over
// pictures that ImageMagick makes at test time, compared with ImageMagick's
// own decoding of the same files.
#pragma once
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "media/kvn_cached_pic.h"
#include "media/kvn_ffmpeg_fixtures.h"
#include "media/kvn_media_cache_fixture.h"
#include "media/kvn_texture_pool.h"
#include "support/kvn_test_pixels.h"

namespace kvn_cached_pic_test {

namespace fs = std::filesystem;
using kvn_ffmpeg_test::run_program;

inline void magick(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "convert");
    run_program(arguments);
}

// The small pictures of the format table.
inline void make_small_pictures(const fs::path& folder) {
    const auto at = [&](const char* name) { return (folder / name).string(); };
    // Colours across, transparency down.
    magick({"-size", "48x64", "gradient:yellow-blue", "-rotate", "90", "(", "-size", "64x48", "gradient:white-black",
            ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite", "-depth", "8", at("alpha.png")});
    magick({"-size", "48x64", "gradient:red-cyan", "-rotate", "90", "-fill", "white", "-draw", "rectangle 4,4 20,16",
            "-depth", "8", at("opaque.ppm")});
    magick({at("opaque.ppm"), "-quality", "95", at("photo.jpg")});
    magick({at("opaque.ppm"), "-compress", "none", at("photo.tiff")});
    magick({at("opaque.ppm"), "-type", "TrueColor", "bmp3:" + at("photo.bmp")});
    magick({"-size", "16x16", "xc:red", "xc:lime", "xc:blue", "+append", at("primaries.exr")});
    magick({"-size", "16x16", "xc:red", "xc:lime", "xc:blue", "+append", at("primaries.hdr")});
    magick({at("alpha.png"), "png:" + at("png_named.jpg")});
    fs::copy_file(folder / "alpha.png", folder / "gr\u00fc\u00dfe_\u65e5\u672c.png");
    // Wider than any texture GL gives (ImageMagick's own limits refuse to
    // write it): a grey PNG of 16385 x 2 written here.
    run_program({"python3", "-c",
                 "import struct, sys, zlib\n"
                 "w, h = 16385, 2\n"
                 "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
                 "rows = b''.join(b'\\0' + b'\\x80' * w for _ in range(h))\n"
                 "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, "
                 "h, 8, 0, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))\n",
                 at("too_wide.png")});
    std::ofstream(at("text.png")) << "this is no picture\n";
    magick({"-size", "1024x768", "plasma:", "-depth", "8", at("mid.png")});
}

inline const fs::path& small_pictures() {
    static const fs::path folder =
        kvn_ffmpeg_test::shared_media_folder("kvn_picture_media_v4", "mid.png", make_small_pictures);
    return folder;
}

// The large pictures of the block-compression cases: smooth colours with
// a few sharp edges.
inline void make_large_pictures(const fs::path& folder) {
    const auto large = [&](const std::string& size, const char* name) {
        magick({"-size", size, "gradient:orange-navy", "-fill", "white", "-draw", "rectangle 100,100 900,700", "-fill",
                "green", "-draw", "circle 2000,1500 2000,2500", "-depth", "8", "-define", "png:compression-level=1",
                (folder / name).string()});
    };
    large("4000x3000", "plain_4000x3000.png");
    large("4097x4099", "odd_4097x4099.png");
    large("5000x4000", "large_5000x4000.png");
}

inline const fs::path& large_pictures() {
    static const fs::path folder =
        kvn_ffmpeg_test::shared_media_folder("kvn_picture_large_v1", "large_5000x4000.png", make_large_pictures);
    return folder;
}

// ImageMagick's decoding: top-down rows of RGBA bytes.
inline std::vector<unsigned char> magick_rgba(const fs::path& file, const std::vector<std::string>& operations = {}) {
    std::vector<std::string> arguments = {"convert", file.string()};
    arguments.insert(arguments.end(), operations.begin(), operations.end());
    arguments.insert(arguments.end(), {"-depth", "8", "rgba:-"});
    const std::string out = run_program(arguments, true);
    return {out.begin(), out.end()};
}

// The largest difference of any channel between the texture's read-back
// (bottom-up rows) and ImageMagick's rows, over the width x height corner.
inline int largest_difference(const kvn_test::picture& got, const std::vector<unsigned char>& magick, int width,
                              int height) {
    int largest = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t mine = (static_cast<std::size_t>(y) * got.width + x) * 4;
            const std::size_t theirs = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
            for (int c = 0; c < 4; ++c)
                largest = std::max(largest, std::abs(int{got.bytes[mine + c]} - int{magick[theirs + c]}));
        }
    }
    return largest;
}

// Peak signal-to-noise ratio of the colour channels over the corner.
inline double psnr(const kvn_test::picture& got, const std::vector<unsigned char>& magick, int width, int height) {
    double squares = 0.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t mine = (static_cast<std::size_t>(y) * got.width + x) * 4;
            const std::size_t theirs = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
            for (int c = 0; c < 3; ++c) {
                const double d = static_cast<double>(got.bytes[mine + c]) - static_cast<double>(magick[theirs + c]);
                squares += d * d;
            }
        }
    }
    const double mean = squares / (3.0 * width * height);
    return mean == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

inline GLint texture_internal_format(GLuint texture) {
    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    return format;
}

class cached_pic_test : public kvn_media_cache_test::media_cache_test {
protected:
    void SetUp() override {
        media_cache_test::SetUp();
        if (IsSkipped()) return;
        kvn_cached_pic::register_kind(factory);
        make_cache();
    }

    kvn_cached_media* open(const fs::path& file, bool internal = false) {
        return cache->open_media(wxString::FromUTF8(file.string()), internal, false);
    }

    static unsigned draw(kvn_cached_media& media) {
        unsigned texture = 0;
        media.loadFrameIntoTexture(texture, kvn_wptr<kvn_clip>(), 0);
        return texture;
    }

    // Draws the picture every 10 ms, as frames would, until it shows
    // something other than black or its loader failed (about 60 s at most).
    static unsigned draw_until_loaded(kvn_cached_media& media) {
        for (int poll = 0; poll < 6000; ++poll) {
            const unsigned texture = draw(media);
            if (texture != blacktex() || !media.error_text.empty()) return texture;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return draw(media);
    }
};

}  // namespace kvn_cached_pic_test
