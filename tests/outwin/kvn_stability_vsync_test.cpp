// The vsync choice of the "Stability and Performance" dialog reaching the
// output windows: after OK the frame has the windows take the setting, and
// each window's drawable then swaps with that interval.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <GL/glx.h>
#include <wx/checkbox.h>

#include "dialogs/kvn_answering_dialogs.h"
#include "dialogs/kvn_dialogperfstab.h"
#include "dialogs/kvn_stability_settings_command.h"
#include "foundation/config/kvn_settings.h"
#include "kvn_outwin_fixture.h"

namespace kvn_outwin_test {
namespace {

using StabilityVsync = OutputWindowTest;

// The swap interval of the window's drawable (99: not readable).
unsigned swap_interval_of(kvn_outputwindow& window) {
    unsigned value = 99;
    glXQueryDrawable(glXGetCurrentDisplay(), window.canvas()->GetXWindow(), GLX_SWAP_INTERVAL_EXT, &value);
    return value;
}

// Whether the display lets the interval be set and read back (Xvfb's Mesa
// offers no swap control).
bool swap_interval_readable() {
    Display* display = glXGetCurrentDisplay();
    const char* extensions = display ? glXQueryExtensionsString(display, DefaultScreen(display)) : nullptr;
    return extensions && std::string(extensions).find("GLX_EXT_swap_control") != std::string::npos;
}

// An output window that notes the vsync setting each time it is asked to
// take it, then takes it.
class vsync_noting_window : public kvn_outputwindow {
public:
    vsync_noting_window(kvn_output_windows& owner, int x, std::vector<bool>& noted)
        : kvn_outputwindow(owner, x, 0, 64, 48, 0, 0, 1, 1, 0), noted_(noted) {}
    void apply_vsync() override {
        noted_.push_back(canvas()->services().config().get(kvn_settings::performance_vsync));
        kvn_outputwindow::apply_vsync();
    }

private:
    std::vector<bool>& noted_;
};

TEST_F(StabilityVsync, TheTickedBoxBecomesEveryOutputWindowsSwapInterval) {
    std::vector<bool> left_noted, right_noted;
    auto* left = new vsync_noting_window(windows_, 0, left_noted);
    auto* right = new vsync_noting_window(windows_, 80, right_noted);
    windows_.add(left);
    windows_.add(right);
    pump();
    kvn_make_main_canvas_current();
    const bool readable = swap_interval_readable();
    std::vector<bool> chosen;
    for (const bool vsync : {true, false, true}) {
        SCOPED_TRACE(vsync ? "vsync ticked" : "vsync cleared");
        kvn_test::answering_dialogs user([vsync](wxDialog& dialog) {
            dynamic_cast<kvn_dialogperfstab&>(dialog).vsync()->SetValue(vsync);
            return wxID_OK;
        });
        ASSERT_EQ(kvn_stability_settings_command(*config_, user).run(nullptr), wxID_OK);
        windows_.apply_vsync();  // what the frame does after OK
        chosen.push_back(vsync);
        EXPECT_EQ(current_drawable(), main_canvas_->GetXWindow()) << "the main canvas is current again";
        if (readable) {
            EXPECT_EQ(swap_interval_of(*left), vsync ? 1u : 0u);
            EXPECT_EQ(swap_interval_of(*right), vsync ? 1u : 0u);
        }
    }
    EXPECT_EQ(left_noted, chosen) << "each window takes the dialog's choice after each OK";
    EXPECT_EQ(right_noted, chosen);
}

}  // namespace
}  // namespace kvn_outwin_test
