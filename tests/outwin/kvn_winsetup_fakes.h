// Fakes of the window set-up's services: an output window host that only
// records and a desktop with monitors of the test's choice; the display
// library's fake is shared (tests/support/kvn_fake_adl_library.h).
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "outwin/kvn_output_window_host.h"
#include "outwin/kvn_window_setup_desktop.h"
#include "support/kvn_fake_adl_library.h"

namespace kvn_test {

// The list of output windows as records; every call is noted in calls.
class fake_output_window_host : public kvn_output_window_host {
public:
    struct window {
        kvn_output_window_geometry geometry;
        wxString title;
        int id = 0;
    };

    std::vector<window> list;
    std::vector<window> aside;
    std::vector<int> destroyed;      // ids
    std::vector<std::string> calls;  // "create <id>", "aside", "destroy", "main current", "rebuild"
    wxSize render{480, 270};
    kvn_render_size_value setup_render_size;  // 0 x 0 until a set-up gives one

    std::size_t window_count() const override { return list.size(); }
    std::vector<kvn_output_window_geometry> windows() const override {
        std::vector<kvn_output_window_geometry> result;
        for (const window& w : list) result.push_back(w.geometry);
        return result;
    }
    void create_window(int x, int y, int width, int height, const wxString& title) override {
        window w{{wxPoint(x, y), wxSize(width, height), {0.0f, 0.0f, 1.0f, 1.0f}}, title, next_id_++};
        list.push_back(w);
        calls.push_back("create " + std::to_string(w.id));
    }
    void set_windows_aside() override {
        aside.insert(aside.end(), list.begin(), list.end());
        list.clear();
        calls.push_back("aside");
    }
    void destroy_windows_set_aside() override {
        for (const window& w : aside) destroyed.push_back(w.id);
        aside.clear();
        calls.push_back("destroy");
    }
    void make_main_canvas_current() override { calls.push_back("main current"); }
    wxSize render_size() const override { return render; }
    void rebuild_output_proxies() override { calls.push_back("rebuild"); }
    void set_setup_render_size(const kvn_render_size_value& size) override { setup_render_size = size; }

    // Window rectangles (position, client size) in list order.
    std::vector<wxRect> rects() const {
        std::vector<wxRect> result;
        for (const window& w : list) result.emplace_back(w.geometry.position, w.geometry.client_size);
        return result;
    }

private:
    int next_id_ = 1;
};

// Monitors of the test's choice; display changes are recorded and succeed
// only when change_succeeds is set.
class fake_desktop : public kvn_window_setup_desktop {
public:
    struct change {
        std::string device;
        wxRect settings;
    };

    std::vector<kvn_monitor_info> list;
    std::vector<change> changes;
    bool change_succeeds = false;

    void add(const std::string& device, wxRect geometry, bool primary = false) {
        kvn_monitor_info info;
        info.geometry = geometry;
        info.device_name = wxString::FromUTF8(device).ToStdWstring();
        info.primary = primary;
        info.mode_width = geometry.width;
        info.mode_height = geometry.height;
        list.push_back(info);
    }

    std::vector<kvn_monitor_info> monitors() override { return list; }
    wxRect bounds() override {
        wxRect all(0, 0, 0, 0);
        for (const kvn_monitor_info& m : list) all = all.Union(m.geometry);
        return all;
    }
    bool change_display_settings(const kvn_monitor_info& monitor, int x, int y, int width, int height) override {
        changes.push_back({wxString(monitor.device_name).utf8_string(), wxRect(x, y, width, height)});
        return change_succeeds;
    }
};

}  // namespace kvn_test
