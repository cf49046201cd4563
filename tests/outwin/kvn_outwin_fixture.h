// What the output window tests share: a main frame with the main canvas
// (the shared context is made against it), output windows made as their
// creators make them, a texture of four coloured quadrants that a fake
// master output binds, pixel reads from a window's canvas and a look at
// the window through the X server's own tools.
#pragma once
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include <GL/glx.h>

#include "app/kvnGLCanvas.h"
#include "app/kvn_main_canvas_current.h"
#include "app/kvn_shared_gl_context.h"
#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "keystone/outputs/kvn_output_proxies.h"
#include "outwin/kvn_GLCanvas.h"
#include "outwin/kvn_adl_access.h"
#include "outwin/kvn_output_window_services.h"
#include "outwin/kvn_output_windows.h"
#include "outwin/kvn_outputwindow.h"
#include "outwin/kvn_window_setup_desktop.h"
#include "platform/display/kvn_adl_null_library.h"
#include "render/kvn_render.h"
#include "startup/kvn_startup_flag.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_pixels.h"
#include "widgets/kvn_app_context.h"

namespace kvn_outwin_test {

using kvn_test::picture;
using kvn_test::rgba;

inline constexpr rgba red{255, 0, 0, 255};
inline constexpr rgba green{0, 255, 0, 255};
inline constexpr rgba blue{0, 0, 255, 255};
inline constexpr rgba yellow{255, 255, 0, 255};

// Lets the toolkit's main loop run its events and timers (the X server's
// answers to moves and resizes come through them).
inline void pump(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The pixels of a picture whose red, green and blue all exceed 200.
inline int white_pixels(const picture& p) {
    int count = 0;
    for (std::size_t i = 0; i + 3 < p.bytes.size(); i += 4) {
        if (p.bytes[i] > 200 && p.bytes[i + 1] > 200 && p.bytes[i + 2] > 200) ++count;
    }
    return count;
}

// Colour channels within tolerance (alpha is not compared: the canvases
// may have no alpha channel).
inline bool near(const rgba& a, const rgba& b, int tolerance = 2) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    }
    return true;
}

inline std::string text_of(const rgba& c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

// Reads a buffer of the window's canvas (rows bottom-up); the main canvas
// is current again afterwards.
inline picture read_window(kvn_outputwindow& window, GLenum buffer = GL_BACK) {
    const main_canvas_current_scope restore_main;
    window.canvas()->make_current();
    const wxSize size = window.canvas()->GetClientSize();
    glReadBuffer(buffer);
    return kvn_test::read_framebuffer(0, 0, size.x, size.y);
}

// The output of a shell command ("" when it could not run).
inline std::string command_output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        std::size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

// The X drawable current with the calling thread's context (None: none).
inline unsigned long current_drawable() { return glXGetCurrentDrawable(); }

// The program's canvas parts (pixel format, shared context, main canvas)
// with keys recorded in place of the main canvas's handlers, no icon, a
// cursor the test sets, a fixed render size and the output texture the test
// binds (none: texture 0), the test's settings store and the modal dialogs
// in the context's slot.
class fake_output_window_services : public kvn_output_window_services {
public:
    explicit fake_output_window_services(kvn_config& store) : store(store) {}
    wxGLAttributes pixel_format() override { return kvnGLCanvas::pixel_format(); }
    wxGLContext& shared_gl_context(wxGLCanvas& canvas) override { return kvn_shared_gl_context(canvas); }
    void make_main_canvas_current() override { kvn_make_main_canvas_current(); }
    void release_current_gl_context() override { ::release_current_gl_context(); }
    void key_down(wxKeyEvent& event) override { keys.emplace_back("down", event.GetKeyCode()); }
    void key_up(wxKeyEvent& event) override { keys.emplace_back("up", event.GetKeyCode()); }
    wxIcon icon() override { return wxIcon(); }
    wxCursor output_cursor() override { return cursor; }
    wxSize render_size() override { return {640, 360}; }
    void bind_output_texture(bool final_output) override {
        if (output_texture_binder)
            output_texture_binder(final_output);
        else
            glBindTexture(GL_TEXTURE_2D, 0);
    }

    kvn_config& config() override { return store; }
    kvn_modal_dialogs& modal_dialogs() override { return kvn_app_context::current().modal_dialogs(); }

    kvn_config& store;
    std::vector<std::pair<std::string, int>> keys;
    wxCursor cursor;
    std::function<void(bool final_output)> output_texture_binder;
};

// The keystone editor's output proxies, counting rebuilds.
class counting_output_proxies : public kvn_output_proxies {
public:
    void rebuild_output_proxies() override { ++rebuilds; }
    void set_setup_render_size(const kvn_render_size_value& /*size*/) override {}
    int rebuilds = 0;
};

class OutputWindowTest : public ::testing::Test {
protected:
    static constexpr int main_width = 200;
    static constexpr int main_height = 150;

    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        was_starting_up_ = is_starting_up();
        end_startup();
        kvn_shell::set_shutting_down(false);
        kvn_shell::reset_frame_counter();
        main_frame_ = new wxFrame(nullptr, wxID_ANY, "kvn outwin main", wxPoint(0, 0), wxDefaultSize);
        // The canvas sets ImGui up, which reads the main frame's DPI scale.
        kvn_shell::set_main_windows(main_frame_, nullptr);
        main_canvas_ = new kvnGLCanvas(*config_, kvn_app_context::current().undo_history(), main_frame_,
                                       kvnGLCanvas::pixel_format());
        main_frame_->SetClientSize(main_width, main_height);
        kvn_shell::set_main_windows(main_frame_, main_canvas_);
        main_frame_->Show();
        pump();
        kvn_make_main_canvas_current();
        glewExperimental = GL_TRUE;
        ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
        gl_shadow() = kvn_gl_shadow{};
        // The GL defaults the main canvas sets.
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        kvn_shell::set_canvas_size(main_width, main_height);
    }

    void TearDown() override {
        const std::vector<kvn_outputwindow*> left = windows_.list();
        for (kvn_outputwindow* window : left) window->Destroy();
        pump(4);
        EXPECT_TRUE(windows_.list().empty()) << "a destroyed window stayed in the list";
        services_.output_texture_binder = {};
        if (texture_ != 0 && main_canvas_) {
            kvn_make_main_canvas_current();
            glDeleteTextures(1, &texture_);
        }
        if (main_canvas_) {
            kvn_make_main_canvas_current();
            imgui_shutdown();
        }
        release_current_gl_context();
        if (main_frame_) main_frame_->Destroy();
        pump(4);
        kvn_shell::set_main_windows(nullptr, nullptr);
        kvn_shell::set_canvas_size(0, 0);
        kvn_shell::reset_frame_counter();
        kvn_shell::set_shutting_down(false);
        if (was_starting_up_) {
            restart_startup();
        } else {
            end_startup();
        }
    }

    // A window as its creators make one: titled and appended to the list.
    kvn_outputwindow* make_window(int x, int y, int width, int height, std::array<float, 4> section = {0, 0, 1, 1},
                                  const wxString& title = "kvn outwin test") {
        auto* window =
            new kvn_outputwindow(windows_, x, y, width, height, section[0], section[1], section[2], section[3], 0);
        window->SetTitle(title);
        windows_.add(window);
        pump();
        kvn_make_main_canvas_current();
        return window;
    }

    // A 4 x 4 texture, nearest filtering: red bottom-left, green bottom-right,
    // blue top-left, yellow top-right (t grows upwards). The fake master
    // output binds it as the mapped output.
    void bind_quadrants_as_output() {
        kvn_make_main_canvas_current();
        std::vector<unsigned char> texels(4 * 4 * 4);
        for (int t = 0; t < 4; ++t) {
            for (int s = 0; s < 4; ++s) {
                const rgba& c = t < 2 ? (s < 2 ? red : green) : (s < 2 ? blue : yellow);
                for (int k = 0; k < 4; ++k) texels[(t * 4 + s) * 4 + k] = static_cast<unsigned char>(c[k]);
            }
        }
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const GLuint texture = texture_;
        services_.output_texture_binder = [this, texture](bool final_output) {
            binds_.push_back(final_output);
            glBindTexture(GL_TEXTURE_2D, texture);
        };
    }

    kvn_test::temp_home home_;
    kvn_test::scratch_config config_;
    fake_output_window_services services_{*config_};
    kvn_system_desktop desktop_;
    kvn_adl_null_library adl_library_;
    kvn_adl_access adl_{adl_library_, [](const std::string&) { return kvn_adl_display_settings{}; }};
    counting_output_proxies proxies_;
    kvn_output_windows windows_{services_, desktop_, adl_, proxies_};
    wxFrame* main_frame_ = nullptr;
    kvnGLCanvas* main_canvas_ = nullptr;
    GLuint texture_ = 0;
    std::vector<bool> binds_;
    bool was_starting_up_ = true;
};

}  // namespace kvn_outwin_test
