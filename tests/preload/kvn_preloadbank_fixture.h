// Preload bank tests: a bank on scripted places. Each place holds a media
// name and a settings text; a stored description carries both as
// attributes, so a round trip shows what the bank wrote and loaded. The
// places record the loads they were given, and the tracks, the tabs and
// the editor's reports are counted.
#pragma once
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "preload/kvn_preloadbank.h"
#include "preload/kvn_preloadbank_services.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace kvn_preloadbank_test {

namespace fs = std::filesystem;

// A preload reduced to what the bank tests look at. It has no layers, so both layer pointers are
// empty, and the places write to its open fields directly.
class scripted_preload final : public kvn_address_preload {
public:
    int get_type_id() const override { return 15; }
    kvn_wptr<kvn_address_layer> get_layer() const override { return {}; }
    kvn_wptr<kvn_address_layer> get_own_layer() const override { return {}; }

    std::string media;               // empty: no media
    std::string settings;            // what the preload was set to
    std::vector<std::string> loads;  // "file:<name>:<keep>", "description", "parts:<track>:<layer>:<movie>"
    bool fails_to_describe = false;
};

// Stands in for everything the bank asks of the editor. Calls that concern a place act on the
// scripted preloads, while most of the others just raise a counter that a test can read.
class scripted_places final : public kvn_preloadbank_services {
public:
    std::int32_t place_count() const override { return static_cast<std::int32_t>(places.size()); }
    // Adds places and does not remove any: a count at or below the present one changes nothing,
    // and the existing places keep their content.
    void grow_to(std::int32_t count) override {
        while (place_count() < count) places.push_back(std::make_unique<scripted_preload>());
    }
    // Counts the calls, which lets a test tell a bank that was rebuilt from one whose place
    // objects were kept.
    void destroy_places() override {
        places.clear();
        ++destroyed;
    }
    // An index outside the range gives a pointer made from null, since at() returns null there.
    kvn_wptr<kvn_address_preload> place_preload(std::int32_t place) const override {
        return kvn_wptr<kvn_address_preload>(at(place));
    }
    bool place_has_media(std::int32_t place) const override { return !at(place)->media.empty(); }
    void clear_place(std::int32_t place) override {
        at(place)->media.clear();
        at(place)->settings.clear();
    }
    void store_place(std::int32_t place, TiXmlElement& description) override {
        // Thrown before any attribute is set, as a preload would do that cannot be described at
        // all.
        if (at(place)->fails_to_describe) throw std::runtime_error("no description");
        description.SetAttribute("movie", at(place)->media);
        description.SetAttribute("settings", at(place)->settings);
    }
    // An attribute that is absent is read as empty text, so loading replaces both fields and
    // nothing of the earlier content remains.
    void load_place(std::int32_t place, const TiXmlElement& description, std::int32_t) override {
        const char* movie = description.Attribute("movie");
        const char* settings = description.Attribute("settings");
        at(place)->media = movie ? movie : "";
        at(place)->settings = settings ? settings : "";
        at(place)->loads.push_back("description");
    }
    void load_place_media(std::int32_t place, const wxString& file, int keep) override {
        const std::string name(file.utf8_str());
        // The attempt is noted before it can fail, so a file with "broken" in its name appears in
        // the loads while the old media and settings stay.
        at(place)->loads.push_back("file:" + name + ":" + std::to_string(keep));
        if (name.find("broken") != std::string::npos) throw std::runtime_error("cannot decode");
        at(place)->media = name;
        // With keep 0 the settings are dropped; any other value leaves them beside the new media.
        if (keep == 0) at(place)->settings.clear();
    }
    void load_place_parts(std::int32_t place, const TiXmlElement& clip, const TiXmlElement& layer, std::int32_t track,
                          std::int32_t layer_number, std::int32_t) override {
        const char* movie = clip.Attribute("movie");
        at(place)->media = movie ? movie : "";
        // Collects the names of those position attributes that the clip carries. Movie "m" with
        // transX and scale on track 1, layer 2 is noted as "parts:1:2:mtransXscale".
        std::string moved;
        for (const char* name : {"transX", "transY", "scale"})
            if (clip.Attribute(name)) moved += name;
        at(place)->loads.push_back("parts:" + std::to_string(track) + ":" + std::to_string(layer_number) + ":" +
                                   at(place)->media + moved);
        (void)layer;
    }
    void push_undo_step() override { ++undo_steps; }
    void keep_only_present_undo_states() override { ++undo_states_kept; }
    int undo_states_kept = 0;
    void add_places_with_dialog(kvn_modal_dialogs&) override { ++dialog_requests; }
    void clear_all_places() override { ++clears; }
    int dialog_requests = 0;
    int clears = 0;
    // The main tab shows every place in order; another tab shows just the places in its own list.
    std::vector<std::int32_t> current_tab_places() const override {
        if (!tab_is_main) return tab;
        std::vector<std::int32_t> all;
        for (std::int32_t i = 0; i < place_count(); ++i) all.push_back(i);
        return all;
    }
    // A place already in the tab is not added twice. The list is filled even while the main tab is
    // current, but current_tab_places does not use it then.
    void add_to_current_tab(std::int32_t place) override {
        if (std::find(tab.begin(), tab.end(), place) == tab.end()) tab.push_back(place);
    }
    void store_tabs(TiXmlElement& root) override {
        TiXmlElement tabs("tabs");
        // InsertEndChild stores a copy, so first_tab has to go into tabs before tabs goes into the
        // root; added later it would miss the file.
        tabs.InsertEndChild(TiXmlElement("first_tab"));
        root.InsertEndChild(tabs);
    }
    void load_tabs(const TiXmlElement&) override { ++tabs_loaded; }
    std::int32_t track_count() const override { return tracks; }
    std::int32_t layers_per_track() const override { return layers; }
    std::int32_t active_track_index() const override { return active_track; }
    bool fixture_mode() const override { return fixture; }
    void show_preload_tab() override { ++tab_shown; }
    void report_loading_issues() override { ++reports; }
    void post_project_loaded() override { ++project_loaded; }
    // The registry the test made (it enters the context for its life).
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }

    // The one place where an index is checked. Most callers above use the result at once, so they
    // have to be given a place that exists.
    scripted_preload* at(std::int32_t place) const {
        return place >= 0 && place < place_count() ? places[static_cast<std::size_t>(place)].get() : nullptr;
    }
    // The media of every place, "-" for none: "a,-,c".
    std::string media() const {
        // Every place adds at least "-", so an empty text means the first place and no comma is
        // needed. The number of items is the number of places.
        std::string text;
        for (const auto& place : places)
            text += (text.empty() ? "" : ",") + (place->media.empty() ? "-" : place->media);
        return text;
    }

    std::vector<std::unique_ptr<scripted_preload>> places;
    std::vector<std::int32_t> tab;
    bool tab_is_main = true;
    int destroyed = 0, undo_steps = 0, tabs_loaded = 0, tab_shown = 0, reports = 0, project_loaded = 0;
    // The default of 2 tracks with 4 layers gives 8 places in fixture mode; tests set other
    // numbers before they read a file.
    std::int32_t tracks = 2, layers = 4, active_track = 0;
    bool fixture = false;
};

class preloadbank_test : public ::testing::Test {
protected:
    void SetUp() override {
        folder = home.root() / "banks";
        fs::create_directories(folder);
        // Errors of an earlier test must not count as repeats here, which could change what this
        // test finds in the log.
        reset_error_session();
        places.grow_to(15);
        // Made last, when the places it works on already exist. The bank is given the
        // configuration, the places and the dialogs, which all have to outlive it.
        bank = std::make_unique<kvn_preloadbank>(*cfg, places, dialogs);
    }
    void TearDown() override { bank.reset(); }

    // Gives the places media names: "a" at 0, "" skips one.
    void fill(const std::vector<std::string>& media) {
        places.grow_to(static_cast<std::int32_t>(media.size()));
        for (std::size_t i = 0; i < media.size(); ++i) places.places[i]->media = media[i];
    }
    fs::path write(const std::string& name, const std::string& text) const {
        const fs::path file = folder / name;
        // Binary mode keeps the bytes as given, zero bytes included. The stream is a temporary, so
        // the file is closed and complete before the path is returned.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    static wxString wx(const fs::path& path) { return wxString::FromUTF8(path.string()); }
    // Works off every pending load, one per frame; the frames it took.
    int run_frames(int limit = 100000) {
        int frames = 0;
        while (bank->pending_count() > 0 && frames < limit) {
            bank->load_next_pending();
            ++frames;
        }
        bank->load_next_pending();  // the end-of-loading step
        return frames;
    }
    std::vector<std::string> errors() const { return log.texts(wxLOG_Error); }
    // Looks for the text anywhere in a message and at error level alone; a warning with the same
    // words does not count.
    bool logged(const std::string& part) const {
        const std::vector<std::string> texts = errors();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    kvn_widgetregistry registry;
    kvn_test::fake_modal_dialogs dialogs;
    kvn_test::log_recorder log;
    scripted_places places;
    // Declared after the objects it was given, so it would also be destroyed before them if
    // TearDown had not already released it.
    std::unique_ptr<kvn_preloadbank> bank;
    fs::path folder;
};

}  // namespace kvn_preloadbank_test
