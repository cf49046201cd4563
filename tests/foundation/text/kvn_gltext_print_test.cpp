// gltext_print: a text item in the current ImGui window, taken byte for
// byte as UTF-8 (never as a format), and drawn by the program's ImGui
// renderer.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/text/kvn_gltext_print.h"
#include "imgui/backend/kvn_imgui_font_texture.h"
#include "imgui/backend/kvn_imgui_render.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"

namespace {

// An ImGui context with a built font atlas, inside one frame's window.
class imgui_frame {
public:
    explicit imgui_frame(float width = 256, float height = 64) {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(width, height);
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~imgui_frame() { ImGui::DestroyContext(context_); }
    imgui_frame(const imgui_frame&) = delete;
    imgui_frame& operator=(const imgui_frame&) = delete;

    void begin() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("text", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    }
    void end() {
        ImGui::End();
        ImGui::Render();
    }

private:
    ImGuiContext* context_ = nullptr;
};

}  // namespace

TEST(GltextPrint, ShowsTheTextAsOneItemReadAsUtf8AndNeverAsAFormat) {
    struct text_case {
        const wchar_t* text;
        const char* utf8;
    };
    const text_case cases[] = {
        {L"Layer 1", "Layer 1"},
        {L"Gr\u00fc\u00dfe \u00e9t\u00e9",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xc3\xa9t\xc3\xa9"},
        {L"100%d %s %n", "100%d %s %n"},
    };
    imgui_frame frame;
    for (const text_case& c : cases) {
        frame.begin();
        // ImGui's own log captures the bytes of the text item exactly.
        ImGui::LogToBuffer();
        gltext_print(wxString(c.text));
        const std::string logged = ImGui::GetCurrentContext()->LogBuffer.c_str();
        ImGui::LogFinish();
        const ImVec2 item = ImGui::GetItemRectSize();
        const ImVec2 expected = ImGui::CalcTextSize(c.utf8);
        frame.end();
        EXPECT_EQ(logged, c.utf8);
        EXPECT_FLOAT_EQ(item.x, expected.x) << c.utf8;
        EXPECT_FLOAT_EQ(item.y, expected.y) << c.utf8;
    }
}

TEST(GltextPrint, ImGuiRendererDrawsThePrintedTextIntoTheCanvas) {
    ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
    kvn_test::gl_window window(256, 64);
    ASSERT_TRUE(window.ok());
    gl_shadow() = kvn_gl_shadow{};
    imgui_frame frame(256, 64);
    imgui_create_font_texture();

    auto ink_in = [&](int x0, int y0, int x1, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (window.read_pixel(x, y)[0] > 128) ++ink;
        return ink;
    };

    glViewport(0, 0, 256, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    frame.begin();
    gltext_print("MMMM");
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    frame.end();
    imgui_render_draw_data(ImGui::GetDrawData());
    glFinish();

    // ImGui's y runs down from the top, GL's up from the bottom.
    const int x0 = static_cast<int>(min.x), x1 = static_cast<int>(max.x);
    const int y0 = 64 - static_cast<int>(max.y), y1 = 64 - static_cast<int>(min.y);
    EXPECT_GT(ink_in(x0, y0, x1, y1), 10);
    EXPECT_EQ(ink_in(x1 + 2, 0, 256, 64), 0);
    // The window's placeholder goes before the next test.
    imgui_placeholder_widgets().clear();
    imgui_destroy_font_texture();
}
