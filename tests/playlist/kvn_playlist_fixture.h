// Playlist tests: a playlist on fake services (an engine clock and a
// rendered-frame counter the test sets, the simulated input events it
// received, the timer clock resets),
// with a widget registry, an undo history, a throw-away settings store and
// a log sink.
#pragma once
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "kvn_recording_launcher.h"
#include "playlist/cells/kvn_pjlink_workers.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/kvn_playlistitem.h"
#include "showfile/kvn_project_paths.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/undo/kvn_undo_history.h"

namespace kvn_playlist_test {

// The preload bank's places as a drop fills them: the free places handed
// out in turn, the patch clips and files they were given.
class fake_preload_places final : public kvn_preload_place_services {
public:
    // Hands out next_free and counts it up, so the places come in order and nothing here takes one
    // back. With place_limit at 2 the calls answer 0, 1, then -1 from there on.
    std::int32_t find_free_place() override { return next_free < place_limit ? next_free++ : -1; }
    // Reports success whatever it is given. The clip element is inspected during the call and not
    // kept, so the record tells whether transX was present at that moment, not what becomes of the
    // element later.
    bool load_patch_clip(std::int32_t place, const TiXmlElement& clip, const TiXmlElement& /*layer*/,
                         std::int32_t track, std::int32_t layer_number) override {
        patch_clips.push_back({place, track, layer_number, clip.Attribute("transX") != nullptr});
        return true;
    }
    // Draws from the same counter as find_free_place, so files and patch clips share one sequence
    // of places. Once the places run out the caller gets -1 and the file is left out of files.
    std::int32_t assign_file_to_free_place(const wxString& file) override {
        const std::int32_t place = find_free_place();
        if (place >= 0) files.emplace_back(std::string(file.utf8_str()), place);
        return place;
    }
    std::int32_t active_track_index() const override { return active_track; }
    std::int32_t patch_track_count() const override { return tracks; }

    // load_patch_clip fills this by position in a braced list, so the order of the members must
    // stay in step with that call. The three integers would swap without a compile error.
    struct patch_clip {
        std::int32_t place;
        std::int32_t track;
        std::int32_t layer;
        bool kept_translation;  // transX still on the clip element
    };
    std::int32_t next_free = 0;
    std::int32_t place_limit = 1000;
    std::int32_t active_track = 0;
    std::int32_t tracks = 2;
    std::vector<patch_clip> patch_clips;
    std::vector<std::pair<std::string, std::int32_t>> files;
};

// Stands in for the application around a playlist. The test sets public fields that the queries
// answer from, and the requests leave their traces in counters and vectors that it reads
// afterwards. Neither clock nor frame counter moves by itself, so elapsed time in a test is
// exactly what the test adds.
class fake_services final : public kvn_playlist_services {
public:
    std::int64_t engine_time_ms() const override { return now; }
    void simulate_events(const std::string& text) override { events.push_back(text); }
    void reset_timer_clock() override { ++clock_resets; }
    double warp_speed() const override { return warp; }
    std::int64_t timer_time_ms() const override { return timer_now; }
    bool is_playlist_tab_active() const override { return tab_active; }
    void show_playlist_tab() override { ++playlist_tab_shown; }
    int rendered_frame() const override { return frame; }
    void request_state_update() override { ++state_updates; }
    // A place without an entry in preload_sizes gives an empty optional, which is distinct from a
    // size of 0 by 0.
    std::optional<std::pair<int, int>> preload_media_size(std::int32_t place) override {
        const auto found = preload_sizes.find(place);
        if (found == preload_sizes.end()) return std::nullopt;
        return found->second;
    }
    // Keeps one entry per call with its whole list, so a test can tell two calls of one request
    // from one call of two.
    void prealloc_track_textures(const std::vector<kvn_texture_request>& requests) override {
        texture_requests.push_back(requests);
    }
    // Notes the layer whether or not a track holds it. The answer comes from held_layers, which is
    // left as it is, so asking twice for a held layer answers true twice.
    bool remove_layer(const kvn_wptr<kvn_layer>& layer) override {
        removed_layers.push_back(layer.target());
        return std::find(held_layers.begin(), held_layers.end(), layer.target()) != held_layers.end();
    }
    // The main frame commands the cell menu asked for.
    void run_clipboard_command(clipboard_command command) override { commands.push_back(command); }
    kvn_preload_place_services& preload_places() override { return places; }
    // The choice is made anew on each call, so a test can set or clear answering between two
    // steps.
    kvn_modal_dialogs& dialogs() override { return answering ? *answering : modal_dialogs; }
    // Dereferences store, which starts as null: it must be set before the playlist is constructed
    // or anything else asks for the settings.
    kvn_config& config() override { return *store; }  // set by the fixture
    kvn_widgetregistry* registry() override { return widgets; }
    kvn_cell_script_engine* cell_scripts() override { return scripts; }
    kvn_cell_script_engine* scripts = nullptr;  // the engine a test hands in

    // ---- the device-command cells: the project folder, the keystone files
    // loaded, the receivers and the OSC sender a test hands in ----
    wxString make_path_relative(const wxString& path) override { return kvn_make_path_relative(path, project); }
    wxString resolve_project_path(const wxString& path) override { return kvn_resolve_project_path(path, project); }
    void load_keystone_file(const wxString& path) override { keystone_loads.push_back(std::string(path.utf8_str())); }
    kvn_io_receivers* io_receivers() override { return receivers; }
    kvn_osc_sender* osc_sender() override { return sender; }
    kvn_pjlink_workers& pjlink_workers() override { return *workers; }
    wxFileName project;  // folder-only; empty: the working directory
    std::vector<std::string> keystone_loads;
    kvn_io_receivers* receivers = nullptr;
    kvn_osc_sender* sender = nullptr;
    std::unique_ptr<kvn_pjlink_workers> workers = std::make_unique<kvn_pjlink_workers>();

    // ---- Clip Trigger cells: preloads by 0-based place, and what they asked ----
    kvn_wptr<kvn_clip> find_preload_clip(std::int32_t place) override {
        // The place is noted before the lookup, so places that hold no clip show up in
        // looked_up_places too.
        looked_up_places.push_back(place);
        const auto found = preloads.find(place);
        return found == preloads.end() ? kvn_wptr<kvn_clip>() : found->second;
    }
    // Answers next_layer for whatever place is asked, even one missing from preloads. A test that
    // needs a refusal leaves next_layer empty.
    kvn_wptr<kvn_layer> play_preload(std::int32_t place) override {
        played_places.push_back(place);
        return next_layer;
    }
    double preload_layer_opacity(std::int32_t /*place*/) override { return layer_opacity; }
    // The keys of preloads decide which places exist. For another place nothing is stored and the
    // answer is false.
    bool set_preload_layer_placement(std::int32_t place, std::int32_t choice) override {
        if (!preloads.contains(place)) return false;
        layer_placements[place] = choice;
        return true;
    }
    void deselect_preloads() override { ++deselections; }
    kvn_wptr<kvn_clip> open_text_clip(const wxString& text) override {
        text_clips_asked.push_back(std::string(text.utf8_str()));
        return text_clip;
    }
    // Notes where the clip was put but not which clip it was, and answers the same next_layer as
    // play_preload.
    kvn_wptr<kvn_layer> place_clip(const kvn_wptr<kvn_clip>& /*clip*/, std::int32_t track,
                                   std::int32_t layer) override {
        placements.emplace_back(track, layer);
        return next_layer;
    }
    std::int32_t layer_count() const override { return 3; }
    std::int32_t track_count() const override { return 2; }
    // ---- Reset Counter and Frame Step cells ----
    void restart_runtime_counter() override { ++counter_restarts; }
    wxArrayString transition_effect_names() override { return transitions; }
    int counter_restarts = 0;
    wxArrayString transitions;
    // ---- System Command, Shutdown and Load Show cells ----
    kvn_detached_process::outcome start_program(const kvn_detached_process::request& asked) override {
        return launcher.start(asked);
    }
    void request_show_load(const wxString& path, std::int32_t delay_ms) override { launcher.show_load(path, delay_ms); }
    void post_program_close() override { launcher.close(); }
    recording_launcher launcher;

    // ---- the trigger texts and settings panel -----------------------------
    std::vector<wxString> preload_names() override { return names; }
    std::int32_t preload_place_count() override { return place_count; }
    wxString preload_display_name(std::int32_t place) override {
        const auto found = display_names.find(place);
        return found == display_names.end() ? wxString() : found->second;
    }
    kvn_wptr<kvn_layer> preload_layer(std::int32_t place) override {
        const auto found = preload_layers.find(place);
        return found == preload_layers.end() ? kvn_wptr<kvn_layer>() : found->second;
    }
    // Existence is judged by preloads, not by track_placements. For a known place without a stored
    // choice the subscript inserts 0 and answers that, so a read can add an entry; an unknown
    // place gives an empty optional.
    std::optional<std::int32_t> preload_track_placement(std::int32_t place) override {
        if (!preloads.contains(place)) return std::nullopt;
        return track_placements[place];
    }
    // Reads what set_preload_layer_placement stored, with the same rule as for the track: a known
    // place that was not set yet answers 0.
    std::optional<std::int32_t> preload_layer_placement(std::int32_t place) override {
        if (!preloads.contains(place)) return std::nullopt;
        return layer_placements[place];
    }
    bool set_preload_track_placement(std::int32_t place, std::int32_t choice) override {
        if (!preloads.contains(place)) return false;
        track_placements[place] = choice;
        return true;
    }
    std::int32_t edited_preload_place() override { return edited_place; }
    void edit_preload_place(std::int32_t place) override { edited_place = place; }
    void draw_edited_preload() override { ++editor_draws; }
    std::optional<bool> preload_preview_layer() override { return preview_layer; }
    void set_preload_preview_layer(bool on) override { preview_layer = on; }
    int main_canvas_width() override { return 1600; }

    std::vector<wxString> names;
    std::int32_t place_count = 0;
    std::map<std::int32_t, wxString> display_names;
    std::map<std::int32_t, kvn_wptr<kvn_layer>> preload_layers;
    std::map<std::int32_t, std::int32_t> track_placements;
    std::int32_t edited_place = -33;
    int editor_draws = 0;
    std::optional<bool> preview_layer;

    // The keys are the places that exist for the clip lookup and the placement calls. Names,
    // layers and sizes have maps of their own, which a test fills separately.
    std::map<std::int32_t, kvn_wptr<kvn_clip>> preloads;
    std::map<std::int32_t, std::int32_t> layer_placements;
    std::vector<std::int32_t> looked_up_places;
    std::vector<std::int32_t> played_places;
    kvn_wptr<kvn_layer> next_layer;  // what play_preload and place_clip answer
    double layer_opacity = 1.0;
    int deselections = 0;
    kvn_wptr<kvn_clip> text_clip;
    std::vector<std::string> text_clips_asked;
    std::vector<std::pair<std::int32_t, std::int32_t>> placements;

    std::int64_t now = 5000;
    double warp = 1.0;
    std::int64_t timer_now = 1700000000000;  // the timer receiver's clock
    int state_updates = 0;
    // Media frame sizes by 0-based preload place.
    std::map<std::int32_t, std::pair<int, int>> preload_sizes;
    // The outer vector has one element per prealloc_track_textures call, the inner one that call's
    // requests.
    std::vector<std::vector<kvn_texture_request>> texture_requests;
    // Layers that a track holds (remove_layer answers true for them).
    std::vector<const kvn_layer*> held_layers;
    std::vector<const kvn_layer*> removed_layers;
    std::vector<std::string> events;
    int clock_resets = 0;
    bool tab_active = true;
    int playlist_tab_shown = 0;
    // The rendered-frame counter a test advances.
    int frame = 100;
    std::vector<clipboard_command> commands;
    fake_preload_places places;
    kvn_test::fake_modal_dialogs modal_dialogs;
    // The dialogs a test answers with, in place of modal_dialogs.
    kvn_modal_dialogs* answering = nullptr;
    kvn_config* store = nullptr;
    kvn_widgetregistry* widgets = nullptr;
};

// A cell that writes what it is asked to do into a shared journal.
class recording_cell final : public kvn_playlistitem {
public:
    // The journal is held by reference, so it must outlive the cell. Type is a member of the base
    // class, so it is assigned in the body and cannot stand in the initialiser list.
    recording_cell(kvn_playlistcontainer& grid, std::uint64_t position, std::vector<std::string>& journal)
        : kvn_playlistitem(grid, position), journal_(journal) {
        Type = 99;
    }
    void draw_settings() override {}
    wxString get_description() override { return {}; }
    // Several cells can share one journal, so the order of its lines is the order in which the
    // playlist ran them. A cell at column 1, cue 2 writes "enter 1/2" here and "exit 1/2" in
    // post_action.
    void action() override { journal_.push_back("enter " + where()); }
    void post_action() override { journal_.push_back("exit " + where()); }

private:
    std::string where() const {
        return std::to_string(kvn_position_column(get_position())) + "/" +
               std::to_string(kvn_position_cue(get_position()));
    }
    std::vector<std::string>& journal_;
};

class playlist_fixture : public ::testing::Test {
protected:
    // The order counts: the display check comes first, because a failed ASSERT_TRUE returns from
    // SetUp before the main frame is made. The store, the registry and the grid size follow, and
    // the playlist comes last, as it is built on services that hand out those pointers.
    void SetUp() override {
        // Cell labels are text buttons, which read the main frame's DPI scale.
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        main_frame.emplace();
        reset_error_session();
        // Fresh grids of one cell unless a test sizes them.
        services.store = &*cfg;
        services.widgets = &registry;
        cfg->set_int("/windows/misc/playlistgrid", "cols", 1);
        cfg->set_int("/windows/misc/playlistgrid", "cues", 1);
        playlist = std::make_unique<kvn_playlist>(services);
    }
    // The playlist goes before the main frame it was made under. GoogleTest runs TearDown also
    // after SetUp stopped at its assertion; both resets then meet empty holders and do nothing.
    void TearDown() override {
        playlist.reset();
        main_frame.reset();
    }

    // The grid at index 0, whichever grid is active.
    kvn_playlistcontainer& grid() const { return playlist->grid(0); }
    std::vector<std::string> errors() const { return log.texts(wxLOG_Error); }
    // Looks for part anywhere in an error text, so a test can name just the telling words.
    // errors() returns by value, so one copy is kept: begin and end must come from the same
    // vector.
    bool logged(const std::string& part) const {
        const std::vector<std::string> texts = errors();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }
    // The element the cell writes, as text.
    static std::string xml_of(kvn_playlistitem& cell) {
        // The cell adds its element below this throw-away parent. The first child is printed and
        // dereferenced without a check, so the cell has to write at least one element.
        TiXmlElement parent("Parent");
        cell.store_xml(&parent);
        TiXmlPrinter printer;
        // Stream printing leaves out indents and line breaks, so the result is a single line that
        // is easy to compare.
        printer.SetStreamPrinting();
        parent.FirstChildElement()->Accept(&printer);
        return printer.CStr();
    }
    // Returns a copy of the root element, because the document that owns the original ends with
    // this function. The text must contain a root element, as the pointer is dereferenced.
    static std::unique_ptr<TiXmlElement> parse(const std::string& text) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        return std::make_unique<TiXmlElement>(*document.RootElement());
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    kvn_undo_history history;
    // Declared after history, so it is destroyed first and the installed history is still alive
    // while it is taken out.
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    kvn_widgetregistry registry;
    kvn_test::log_recorder log;
    fake_services services;
    std::optional<kvn_test::main_frame_scope> main_frame;
    // Declared last, so that even without TearDown it would be destroyed before the services, the
    // registry and the history it works with.
    std::unique_ptr<kvn_playlist> playlist;
};

}  // namespace kvn_playlist_test
