// The Preload panel: one undo step of the preloads canvas (a snapshot of
// every place's properties) at 1,000 and 10,000 places against xmllint
// --stream parsing the same document (goal: at most 3 x), and one frame of
// the icons view at 1,000 places against as many plain ImGui child windows
// holding a button each (goal: at most 1.5 x), in headless ImGui frames.
//
// Run under Xvfb: the preloads' controls measure themselves against the
// main frame; xmllint (package libxml2-utils) must be on the path.
#include <GL/glew.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "app/composition/kvn_app_editor_shell.h"
#include "app/composition/kvn_context_config_install.h"
#include "app/composition/kvn_preload_wiring.h"
#include "app/composition/kvn_track_wiring.h"
#include "editor/kvn_editor.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "kvn_bench_built_registry.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_headless_frames.h"
#include "kvn_bench_home.h"
#include "preload/kvn_preloadbank.h"
#include "preload/kvn_preloadscanvas.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_fake_track_services.h"
#include "support/kvn_scoped_install.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

constexpr int panel_icon_places = 1000;

// The registry, an editor and its preload bank.
struct panel_rig {
    // config.xml of the benchmark's throw-away home, never saved.
    kvn_config config{kvn_config::user_file_path()};
    // In the context's slot, as the composition puts the program's store:
    // widgets read their settings (the undo depth, say) through it.
    kvn_context_config_install installed_config{config};
    kvn_bench_built_registry built{config};
    kvn_widgetregistry& registry = built.registry();
    kvn_undo_history history;
    kvn_scoped_install<kvn_undo_history> installed_history{history};
    kvn_test::default_clip_services clip_services;
    kvn_test::default_track_services track_services;
    kvn_track_wiring tracks{track_services, built.built()};
    // The settings store of the bench's home.
    kvn_app_editor_shell shell{kvn_app_context::current().modal_dialogs(), history};
    kvn_layout_memory layout_memory;
    std::unique_ptr<kvn_editor> editor;
    kvn_preload_wiring preloads{
        config, kvn_app_context::current().modal_dialogs(), tracks, track_services, clip_services, built.built()};

    panel_rig() {
        config.set(kvn_settings::io_translate_active_to_fixture_mode, false);
        editor = std::make_unique<kvn_editor>(clip_services, shell, layout_memory);
        preloads.make_editor_bank(*editor);
    }
    ~panel_rig() {
        preloads.destroy_editor_bank(*editor);
        editor.reset();
    }
    kvn_preloadscanvas& canvas() { return *preloads.canvas(); }
};

double panel_seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of runs undo steps against the median of runs xmllint passes
// over the same document, at count places.
void panel_report_undo(panel_rig& rig, int count, int runs, const std::string& folder) {
    rig.preloads.bank()->rebuild_places(count);
    const std::string file = folder + "/undo_state.xml";
    {
        TiXmlDocument state = rig.canvas().get_undo_state();
        if (!state.SaveFile(file.c_str())) {
            std::fprintf(stderr, "kvn_bench_preload_panel: cannot write %s\n", file.c_str());
            return;
        }
    }
    const std::string command = "xmllint --stream --noout '" + file + "'";
    std::vector<double> ours;
    std::vector<double> reference;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        rig.canvas().push_undo_step();
        rig.history.commit_pending();
        ours.push_back(panel_seconds_since(start));
        start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "kvn_bench_preload_panel: xmllint failed\n");
            return;
        }
        reference.push_back(panel_seconds_since(start));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(reference.begin(), reference.end());
    const double our_time = ours[ours.size() / 2];
    const double reference_time = reference[reference.size() / 2];
    std::printf("one canvas undo step at %d places: %.1f ms, xmllint --stream: %.1f ms, ratio %.2f (goal: at most 3)\n",
                count, our_time * 1e3, reference_time * 1e3, our_time / reference_time);
}

}  // namespace

int main(int argc, char** argv) {
    throwaway_home home("kvn_bench_preload_panel");
    if (!home.ok() || !start_bench_toolkit(argc, argv, "kvn_bench_preload_panel")) return 1;
    bench_gl_window window;
    if (!window.open("preload panel")) {
        std::fprintf(stderr, "kvn_bench_preload_panel: no GL context\n");
        return 1;
    }
    kvn_shell::set_main_windows(window.frame, nullptr);
    if (!wxSetWorkingDirectory(KVN_BENCH_PROGRAM_FOLDER)) return 1;
    {
        kvn_bench_headless_frames frames("preload panel", 1920.0f, 1080.0f);
        panel_rig rig;
        rig.preloads.bank()->rebuild_places(panel_icon_places);
        frames.report_ratio(
            "icons view, 1,000 places", [&rig] { rig.canvas().draw_contents(); }, "1,000 child windows",
            [] {
                for (int i = 0; i < panel_icon_places; ++i) {
                    ImGui::PushID(i);
                    ImGui::BeginChild("place", ImVec2(72.0f, 72.0f), true);
                    ImGui::Button("1", ImVec2(72.0f, 72.0f));
                    ImGui::EndChild();
                    if ((i + 1) % 24 != 0) ImGui::SameLine();
                    ImGui::PopID();
                }
            },
            1.5);
        const std::string folder = std::getenv("HOME");
        panel_report_undo(rig, 1000, 3, folder);
        panel_report_undo(rig, 10000, 1, folder);
    }
    kvn_shell::set_main_windows(nullptr, nullptr);
    window.close();
    wxEntryCleanup();
    return 0;
}
