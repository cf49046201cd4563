// A real editor over the fake show of the address tests. The bank has five
// places: preloads 1 to 4, each with the controls "Add" and "Flipflop"
// (named as a preload names them) besides those of the fake, and an empty place 5; place 6 and beyond lie
// past the bank.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/composition/kvn_app_editor_shell.h"
#include "editor/kvn_editor.h"
#include "foundation/report/kvn_report.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "support/kvn_fake_clip_services.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_fake_show.h"
#include "widgets/kvn_main_frame_scope.h"

namespace kvn_test {

class editor_test : public address_test {
protected:
    static constexpr int filled_places = 4;

    void SetUp() override {
        // The editor's buttons measure themselves against the main frame.
        ASSERT_TRUE(require_gui()) << "needs a display (run under xvfb-run)";
        address_test::SetUp();
        reset_error_session();
        auto& places = show->preloads.places;
        while (static_cast<int>(places.size()) < filled_places) places.push_back(std::make_unique<fake_preload>());
        places.push_back(nullptr);
        for (int p = 0; p < filled_places; ++p) {
            for (const char* name : {"Add", "Flipflop"}) add_probe_child(*places[p], name, places[p]->children_owned);
        }
        main_frame.emplace();
        editor = std::make_unique<kvn_editor>(clip_services, editor_shell, layout_memory);
    }
    void TearDown() override {
        editor.reset();
        main_frame.reset();
        address_test::TearDown();
    }

    fake_preload& preload(int number) { return *show->preloads.places.at(static_cast<std::size_t>(number - 1)); }
    probe_widget& control(int number, const char* name) {
        return static_cast<probe_widget&>(*preload(number).get_child(name));
    }
    // The preload numbers whose control was set, once each, and nothing else.
    std::vector<int> pressed(const char* name) {
        std::vector<int> numbers;
        for (int p = 1; p <= filled_places; ++p) {
            const std::vector<float>& values = control(p, name).set_values;
            if (values == std::vector<float>{0.0f})
                numbers.push_back(p);
            else if (!values.empty())
                numbers.push_back(-p);  // pressed wrongly
        }
        return numbers;
    }
    void forget_presses() {
        for (int p = 1; p <= filled_places; ++p) {
            for (const char* name : {"Add", "Flipflop", "trigger", "layernumber"}) control(p, name).set_values.clear();
        }
    }
    std::size_t errors(const std::string& text) const {
        std::size_t count = 0;
        for (const std::string& line : log.texts(wxLOG_Error)) count += line == text ? 1 : 0;
        return count;
    }

    log_recorder log;
    std::optional<main_frame_scope> main_frame;
    kvn_test::default_clip_services clip_services;
    kvn_app_editor_shell editor_shell{kvn_app_context::current().modal_dialogs(),
                                      kvn_app_context::current().undo_history()};
    kvn_layout_memory layout_memory;
    std::unique_ptr<kvn_editor> editor;
};

}  // namespace kvn_test
