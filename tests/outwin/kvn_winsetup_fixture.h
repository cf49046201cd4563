// The window set-up with fake services: a recording output window host, a
// desktop of two monitors side by side (DP-0 primary at the origin, DP-1 to
// its right, each 1920 x 1080), a display library fake and scripted
// dialogs. The keystone editor's rebuild and the set-up render size, which
// the set-up reaches process-wide, are put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "outwin/kvn_adl_access.h"
#include "outwin/kvn_window_setup.h"
#include "outwin/kvn_winsetup_fakes.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace kvn_test {

class window_setup_fixture : public ::testing::Test {
protected:
    temp_home home;
    kvn_test::scratch_config config;  // one store for the whole test
    log_recorder log;
    fake_modal_dialogs dialogs;
    kvn_scoped_install<kvn_modal_dialogs> dialogs_installed{dialogs};
    fake_output_window_host host;
    fake_desktop desktop;
    fake_adl_library library;
    kvn_adl_access adl{library, [](const std::string&) { return kvn_adl_display_settings{}; }};
    kvn_window_setup window_setup{host, desktop, adl, *config, dialogs};

    void SetUp() override {
        ASSERT_TRUE(require_gui());
        reset_error_session();
        desktop.add("DP-0", wxRect(0, 0, 1920, 1080), true);
        desktop.add("DP-1", wxRect(1920, 0, 1920, 1080));
    }

    std::vector<std::string> errors() const { return log.texts(wxLOG_Error); }
    std::vector<std::string> infos() const { return log.texts(wxLOG_Message); }

    // The render size the set-up left, as a size.
    wxSize render_size() const {
        const kvn_render_size_value size = host.setup_render_size;
        return wxSize(static_cast<int>(size.width), static_cast<int>(size.height));
    }

    // The first child element of the stored section, or null.
    const TiXmlElement* stored_setup() {
        stored_ = config->get_section_copy("/windows/tessarowindowsetup2");
        return stored_->FirstChildElement();
    }

private:
    std::unique_ptr<TiXmlElement> stored_;
};

// A set-up document from its text.
inline TiXmlDocument parse_setup(const std::string& text) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.Error()) << text;
    return document;
}

// TSOGeneralInfo with render size 640 x 360 around the children.
inline std::string setup_text(const std::string& children) {
    return "<TSOGeneralInfo tessaroversion=\"5014\" wincount=\"1\" res_x=\"0\" res_y=\"0\" rendersize_x=\"640\" "
           "rendersize_y=\"360\" tex_max_x=\"1\" tex_max_y=\"1\">" +
           children + "</TSOGeneralInfo>";
}

inline std::string window_text(int px, int py, int sx, int sy, int mode, const char* sec_x1 = "0") {
    return "<TSOWindow px=\"" + std::to_string(px) + "\" py=\"" + std::to_string(py) + "\" sx=\"" + std::to_string(sx) +
           "\" sy=\"" + std::to_string(sy) + "\" sec_x1=\"" + sec_x1 +
           "\" sec_y1=\"0\" sec_x2=\"1\" sec_y2=\"1\" mode=\"" + std::to_string(mode) + "\" />";
}

inline std::string monitor_text(const char* name, int px, int py, int sx, int sy) {
    return std::string("<TSOMonitor name=\"") + name + "\" px=\"" + std::to_string(px) + "\" py=\"" +
           std::to_string(py) + "\" sx=\"" + std::to_string(sx) + "\" sy=\"" + std::to_string(sy) + "\" />";
}

// True when some text contains part.
inline bool any_contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace kvn_test
