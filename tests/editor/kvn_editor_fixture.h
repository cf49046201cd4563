// What the editor tests share: a registered main frame (the tab buttons'
// font size needs its DPI scale), a fresh widget registry and per-user
// configuration, and the editor made from the settings the test wrote.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/composition/kvn_app_editor_shell.h"
#include "editor/kvn_editor.h"
#include "foundation/config/kvn_config.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_editor_test {

inline constexpr const char* editor_section = "/windows/misc/editor";
inline constexpr const char* last_tab_key = "last_active_tab";

// The program's editor shell whose kiosk dialog a test may replace (empty:
// the real dialog).
class kiosk_test_shell : public kvn_app_editor_shell {
public:
    kiosk_test_shell()
        : kvn_app_editor_shell(kvn_app_context::current().modal_dialogs(), kvn_app_context::current().undo_history()) {}
    bool run_kiosk_dialog(wxWindow* parent) override {
        return kiosk_dialog ? kiosk_dialog(parent) : kvn_app_editor_shell::run_kiosk_dialog(parent);
    }

    std::function<bool(wxWindow* parent)> kiosk_dialog;
};

class editor_test : public kvn_test::with_main_frame<kvn_test::registry_test> {
protected:
    editor_test() { default_clip_services.store = &*config_held; }
    void TearDown() override {
        editor_.reset();
        with_main_frame::TearDown();
    }

    // Replaces the editor made before.
    kvn_editor& make_editor() {
        editor_.reset();
        editor_ = std::make_unique<kvn_editor>(*editor_clip_services, editor_shell, layout_memory);
        return *editor_;
    }
    void store_settings(int last_tab, bool kiosk) {
        kvn_config& config = *config_held;
        config.set_int(editor_section, last_tab_key, last_tab);
        config.set_bool("/windows/misc/", "kiosk_mode", kiosk);
    }
    int stored_last_tab() { return config_held->get_int(editor_section, last_tab_key, -100); }

    kvn_test::temp_home home;
    kvn_test::scratch_config config_held;  // the settings live as long as the test
    kvn_test::default_clip_services default_clip_services;
    // What the editor hands to the clips it makes.
    kvn_clip_services* editor_clip_services = &default_clip_services;
    // The program's editor shell, without an application.
    kiosk_test_shell editor_shell;
    kvn_layout_memory layout_memory;
    std::unique_ptr<kvn_editor> editor_;
};

}  // namespace kvn_editor_test
