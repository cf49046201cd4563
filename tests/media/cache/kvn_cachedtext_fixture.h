// Text media tests: a GL window, the texture pool, a fresh configuration and
// a fixed render size; the program folder is the working folder so that the
// outline program loads.
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/kvn_osc_received_message.h"
#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cachedtext.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pixels.h"
#include "support/kvn_test_working_folder.h"

namespace kvn_cachedtext_test {

using bytes = std::vector<unsigned char>;

// An OSC message of string arguments only.
class string_message : public kvn_osc_received_message {
public:
    explicit string_message(std::vector<std::string> strings) : strings_(std::move(strings)) {}
    std::string address() const override { return "/kvn/track/1/layer/1/clip/media"; }
    std::size_t argument_count() const override { return strings_.size(); }
    char type_tag(std::size_t index) const override { return index < strings_.size() ? 's' : 'i'; }
    double number_value(std::size_t) const override { throw std::runtime_error("wrong argument type"); }
    std::string string_value(std::size_t index) const override { return strings_.at(index); }

private:
    std::vector<std::string> strings_;
};

class text_test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        window = std::make_unique<kvn_test::gl_window>(64, 64);
        ASSERT_TRUE(window->ok()) << "no GL 3.2 compatibility context";
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_shutting_down(false);
        pool_registration.emplace(store);
        home = std::make_unique<kvn_test::temp_home>();
        config = std::make_unique<kvn_test::scratch_config>();
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        // A font small enough for the plain path, white text, no outline.
        kvn_cachedtext::set_default_font(**config, "DejaVu Sans 12px");
        kvn_cachedtext::set_default_foreground(**config, wxColour(255, 255, 255));
        set("outline_width", 0);
        set("line_spacing", 100);
    }
    void TearDown() override {
        texts.clear();
        clear_texture_pool();
        release_texture_pool_framebuffer();
        FramebufferObject::bind_default();
        pool_registration.reset();
        program_folder.reset();
        config.reset();
    }

    void set(const char* key, int value) { (*config)->set_int("/media/text/", key, value); }
    void set_flag(const char* key, bool value) { (*config)->set_bool("/media/text/", key, value); }

    kvn_cachedtext& make_text(const wxString& text, kvn_cachedtext::byte_allocator allocate = {}) {
        texts.push_back(std::make_unique<kvn_cachedtext>(
            **config, [this] { return render_size; }, std::move(allocate)));
        kvn_cachedtext& media = *texts.back();
        media.openVerifyInit("New Subtitle");
        if (!text.empty()) media.set_text(text);
        return media;
    }

    // The output texture after the media's frame, rows bottom-up, RGBA.
    bytes draw(kvn_cachedtext& media) {
        media.prepare_frame(0, 0);
        unsigned texture = 0;
        media.loadFrameIntoTexture(texture, {}, 0);
        return kvn_test::read_texture(texture, render_size.GetWidth(), render_size.GetHeight());
    }

    // The toolkit's own multi-line extent of text in font.
    static wxSize extent(const wxFont& font, const wxString& text) {
        wxBitmap canvas(1, 1, 24);
        wxMemoryDC dc(canvas);
        dc.SetFont(font);
        wxCoord w = 0;
        wxCoord h = 0;
        dc.GetMultiLineTextExtent(text, &w, &h);
        return {w, h};
    }

    wxSize render_size{200, 100};
    std::unique_ptr<kvn_test::gl_window> window;
    kvn_texture_pool_store store;
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::unique_ptr<kvn_test::temp_home> home;
    std::unique_ptr<kvn_test::scratch_config> config;
    std::optional<kvn_test::scoped_cwd> program_folder;
    std::vector<std::unique_ptr<kvn_cachedtext>> texts;
};

// The box of pixels whose alpha is at least min_alpha: x0, y0, x1, y1
// (exclusive), or all -1 when there is none.
struct box {
    int x0 = -1;
    int y0 = -1;
    int x1 = -1;
    int y1 = -1;
    bool operator==(const box&) const = default;
};

inline box opaque_box(const bytes& rgba, int width, int height, int min_alpha = 255) {
    box found;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] < min_alpha) continue;
            if (found.x0 < 0) found = {x, y, x + 1, y + 1};
            found.x0 = std::min(found.x0, x);
            found.y0 = std::min(found.y0, y);
            found.x1 = std::max(found.x1, x + 1);
            found.y1 = std::max(found.y1, y + 1);
        }
    }
    return found;
}

// Pixels whose colour satisfies test, among those with alpha at least min_alpha.
template <typename Test>
int count_pixels(const unsigned char* rgba, std::size_t pixels, int min_alpha, Test test) {
    int count = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned char* p = rgba + i * 4;
        if (p[3] >= min_alpha && test(p[0], p[1], p[2])) ++count;
    }
    return count;
}

}  // namespace kvn_cachedtext_test
