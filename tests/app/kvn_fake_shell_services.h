// fake_shell_services: the shell services of the main frame's tests: the
// test's editor, set and playlist (none unless a test sets them), loads by
// name recorded ("local <name>", "remote <name>") and answered with a
// chosen outcome; every per-frame step does nothing.
#pragma once
#include <string>
#include <vector>

#include "app/kvn_engine_objects.h"
#include "app/kvn_shell_services.h"
#include "foundation/refs/kvn_wptr.h"
#include "imgui/docking/kvn_layout_memory.h"

namespace kvn_test {

// Stands in for the shell behind a main frame, so that a test can see which requests reach it. The
// getters hand back what the public fields hold, and the requests that tests look at leave a count
// or an entry in them. Nothing is reset between commands, so a test running several compares with
// the earlier value.
class fake_shell_services : public kvn_shell_services {
public:
    kvn_engine_objects& engine_objects() override { return objects_; }
    void install_engine_objects() override {}
    kvn_widgetregistry* widget_registry() const override { return nullptr; }
    kvn_editor* editor() const override { return show_object; }
    kvn_set* set() const override { return the_set; }
    kvn_wptr<kvn_widget> playlist() const override { return list; }
    kvn_show_load_outcome load_show(const wxString& name, kvn_show_load_origin origin) override {
        // An origin other than remote is recorded as local; a remote load of "a" becomes "remote
        // a".
        loads.push_back((origin == kvn_show_load_origin::remote ? "remote " : "local ") + name.utf8_string());
        return outcome;
    }
    void add_media_files(const wxArrayString&, const wxPoint&) override {}
    void draw_kiosk_overlay() override {}
    void process_osc() override {}
    void process_io_receivers() override {}
    void update_media_cache() override {}
    void store_editor_settings() override {}
    void rescan_effects() override { ++rescans; }
    void run_io_settings(wxWindow*, kvn_modal_dialogs&) override { ++io_settings_runs; }
    // Keeps the argument instead of a count, so a test can tell showing from hiding.
    void show_js_console(bool show) override { js_console_shows.push_back(show); }
    void run_windows_settings(wxWindow*, kvn_modal_dialogs&, const wxRect&) override { ++windows_settings_runs; }
    void run_shader_settings(wxWindow*, kvn_modal_dialogs&) override { ++shader_settings_runs; }
    // The fake's own object, not the one a fixture gives the frame through attach_layout_memory().
    kvn_layout_memory& layout_memory() override { return layout_memory_; }
    wxString screenshot_directory() const override { return shot_directory; }
    void set_screenshot_directory(const wxString& directory) override { shot_directory = directory; }
    void request_screenshot() override { ++screenshots; }

    // Plain pointers, not owned: what a test puts here must outlive the frame's use of it.
    kvn_editor* show_object = nullptr;
    kvn_set* the_set = nullptr;
    kvn_wptr<kvn_widget> list;
    // Returned for each load until the test changes it.
    kvn_show_load_outcome outcome = kvn_show_load_outcome::nothing;
    std::vector<std::string> loads;
    int rescans = 0;
    int io_settings_runs = 0;
    std::vector<bool> js_console_shows;
    int windows_settings_runs = 0;
    int shader_settings_runs = 0;
    wxString shot_directory;
    int screenshots = 0;

private:
    kvn_engine_objects objects_;
    kvn_layout_memory layout_memory_;
};

}  // namespace kvn_test
