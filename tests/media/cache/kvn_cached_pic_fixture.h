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
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "media/cache/kvn_cached_pic.h"
#include "media/kvn_ffmpeg_fixtures.h"
#include "media/kvn_media_cache_fixture.h"
#include "media/textures/kvn_texture_pool.h"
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

// Pictures of every kind of sample the picture library reads: grey of 1,
// 2, 4, 16 and 32 bits, 16-bit grey with alpha, a 4-bit palette, 16-bit
// colour with and without alpha, and floating-point grey. Gradients, so
// every level between black and white shows up.
inline void make_sample_kind_pictures(const fs::path& folder) {
    const auto at = [&](const char* name) { return (folder / name).string(); };
    const std::vector<std::string> grey = {"-size", "40x30", "gradient:black-white"};
    const std::vector<std::string> fading = {"(",       "-size",    "30x40",       "gradient:white-black",
                                             "-rotate", "90",       ")",           "-alpha",
                                             "off",     "-compose", "CopyOpacity", "-composite"};
    const auto make = [](std::vector<std::string> source, std::vector<std::string> more, const std::string& file) {
        source.insert(source.end(), more.begin(), more.end());
        source.push_back(file);
        magick(source);
    };
    make(grey, {"-depth", "16", "-type", "Grayscale"}, at("grey16.png"));
    std::vector<std::string> grey_alpha = grey;
    grey_alpha.insert(grey_alpha.end(), fading.begin(), fading.end());
    make(grey_alpha, {"-depth", "16", "-type", "GrayscaleAlpha"}, at("grey16_alpha.png"));
    make(grey, {"-depth", "32", "-type", "Grayscale", "-compress", "none"}, at("grey32.tiff"));
    // (ImageMagick writes floating point TIFF only compressed.)
    make(grey, {"-depth", "32", "-define", "quantum:format=floating-point", "-type", "Grayscale", "-compress", "lzw"},
         at("grey_float.tiff"));
    make(grey, {"-depth", "1", "-type", "Bilevel"}, at("grey1.png"));
    make(grey, {"-depth", "2", "-type", "Grayscale"}, at("grey2.png"));
    make(grey, {"-depth", "4", "-type", "Grayscale"}, at("grey4.png"));
    make({"-size", "40x30", "gradient:red-blue"}, {"-colors", "12", "-define", "png:bit-depth=4"},
         "png8:" + at("palette4.png"));
    make({"-size", "40x30", "gradient:orange-navy"}, {"-depth", "16"}, at("colour16.png"));
    std::vector<std::string> colour_alpha = {"-size", "40x30", "gradient:orange-navy"};
    colour_alpha.insert(colour_alpha.end(), fading.begin(), fading.end());
    make(colour_alpha, {"-depth", "16"}, at("colour16_alpha.png"));
}

inline const fs::path& sample_kind_pictures() {
    static const fs::path folder = kvn_ffmpeg_test::shared_media_folder(
        "kvn_picture_sample_kinds_v1", "colour16_alpha.png", make_sample_kind_pictures);
    return folder;
}

inline bool pillow_installed() {
    try {
        run_program({"/usr/bin/python3", "-c", "import numpy, PIL"});
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Pillow's decoding as top-down rows of RGBA bytes; empty when Pillow is
// not installed. Pillow keeps grey samples wider than a byte as integers
// (32-bit ones as signed: their bits are taken as unsigned here) or
// floats: integers of sample_bits bits span 0..255 from 0 to their largest
// value, floats from 0 to 1, rounded to the nearest level.
inline std::vector<unsigned char> pillow_rgba(const fs::path& file, int sample_bits) {
    static const char* const script =
        "import sys\n"
        "import numpy as np\n"
        "from PIL import Image\n"
        "picture = Image.open(sys.argv[1])\n"
        "bits = int(sys.argv[2])\n"
        "if picture.mode in ('I', 'I;16', 'I;16B', 'I;16L', 'F'):\n"
        "    samples = np.asarray(picture)\n"
        "    if picture.mode == 'F':\n"
        "        level = np.clip(samples.astype(np.float64), 0.0, 1.0) * 255.0\n"
        "    else:\n"
        "        top = (1 << bits) - 1\n"
        "        level = (samples.astype(np.int64) & top).astype(np.float64) * 255.0 / top\n"
        "    grey = np.floor(level + 0.5).astype(np.uint8)\n"
        "    rgba = np.stack([grey, grey, grey, np.full_like(grey, 255)], axis=-1)\n"
        "else:\n"
        "    rgba = np.asarray(picture.convert('RGBA'))\n"
        "sys.stdout.buffer.write(np.ascontiguousarray(rgba, dtype=np.uint8).tobytes())\n";
    try {
        const std::string out =
            run_program({"/usr/bin/python3", "-c", script, file.string(), std::to_string(sample_bits)}, true);
        return {out.begin(), out.end()};
    } catch (const std::runtime_error&) {
        return {};
    }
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
        kvn_cached_pic::register_kind(factory, **config);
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
