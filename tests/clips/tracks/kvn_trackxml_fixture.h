// Track element tests: real tracks of a track manager (the track tests'
// world, with wipe modes named "Fade" and "Wipe") beside the clip element
// tests' world (project folder, media opener, effect library); a Live
// Editor that makes the live clips a patch asks for, patches that remember
// what they filled, and helpers that play a patch's text onto the tracks and
// write the tracks back.
#pragma once
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "clips/kvn_clipxml_fixture.h"
#include "clips/tracks/kvn_track_fixture.h"
#include "startup/kvn_startup_flag.h"

namespace kvn_trackxml_test {

namespace fs = std::filesystem;
using kvn_clipxml_test::print_xml;
using kvn_clipxml_test::renamed_ids;
using kvn_clipxml_test::xmllint_accepts;

inline const char* const named_wipe_modes =
    "//--Fade\n"
    "vec2 coord_Fade(float opacity, vec2 coordinate) { return coordinate; }\n"
    "vec4 color_Fade(float opacity, vec2 coordinate, vec4 colour) { return vec4(opacity); }\n"
    "//--Wipe\n"
    "vec2 coord_Wipe(float opacity, vec2 coordinate) { return coordinate; }\n"
    "vec4 color_Wipe(float opacity, vec2 coordinate, vec4 colour) { return vec4(1.0); }\n";

// The Live Editor: every live clip asked for is made and kept here.
struct editor_services : kvn_track_test::recording_services {
    explicit editor_services(kvn_clip_services& services) : clip_services(services) {}
    kvn_wptr<kvn_clip> add_live_clip(kvn_cached_media* media) override {
        made.push_back(std::make_unique<kvn_clip>(clip_services));
        if (media) made.back()->set_media(media, true);
        return kvn_wptr<kvn_clip>(made.back().get());
    }
    kvn_clip_services& clip_services;
    std::vector<std::unique_ptr<kvn_clip>> made;
};

// A patch that remembers the layers and clips it filled.
class remembering_patch : public kvn_track_test::fake_patch {
public:
    void add_layer(const kvn_wptr<kvn_layer>& layer) override { layers.push_back(layer.target()); }
    void add_clip(const kvn_wptr<kvn_clip>& clip) override { clips.push_back(clip.target()); }
    std::vector<kvn_layer*> layers;
    std::vector<kvn_clip*> clips;
};

class trackxml_test : public kvn_track_test::track_test, protected kvn_clipxml_test::clip_xml_world {
protected:
    void SetUp() override {
        track_test::SetUp();
        if (HasFatalFailure()) return;
        set_up_clip_xml_world(clip_services);
        relay.to = &editor;
        default_fadein = (*cfg)->get(kvn_settings::windows_misc_layer_default_fadein);
        write_snippets(named_wipe_modes, kvn_track_test::test_layer_modes);
        configure(2, 4, false);
        make_manager();
        end_startup();
    }
    void TearDown() override {
        restart_startup();
        manager.reset();
        patches.clear();
        editor.made.clear();
        (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein, default_fadein);
        tear_down_clip_xml_world();
        track_test::TearDown();
    }

    // A patch holding the root element of text (which must be well-formed).
    remembering_patch& patch_of(const std::string& text) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        EXPECT_FALSE(document.Error()) << document.ErrorDesc() << "\n" << text;
        patches.push_back(std::make_unique<remembering_patch>());
        if (document.RootElement()) patches.back()->element = *document.RootElement();
        return *patches.back();
    }
    // Plays the patch from the active track on.
    void play(remembering_patch& patch) {
        manager->load_patch(kvn_wptr<kvn_track_patch>(&patch), kvn_wptr<kvn_track>(manager->get_active_track()));
    }
    remembering_patch& play_text(const std::string& text) {
        remembering_patch& patch = patch_of(text);
        play(patch);
        return patch;
    }
    // The tracks written into a fresh patch, active track first.
    std::string stored_patch() {
        remembering_patch patch;
        manager->store_tracks_into_patch(kvn_wptr<kvn_track_patch>(&patch), manager->track_count());
        return print_xml(patch.element);
    }
    // Every track's widget form inside one "Tracks" element.
    std::string stored_widget_forms() {
        TiXmlElement tracks("Tracks");
        for (int i = 0; i < manager->track_count(); ++i) track(static_cast<unsigned>(i)).store_xml(&tracks);
        return print_xml(tracks);
    }
    // The engine clock moves on by ms, one registry pass per 10 ms.
    void run_for(double ms) {
        for (double done = 0.0; done < ms; done += 10.0) {
            kvn_shell::set_engine_time(kvn_shell::engine_time() + 10.0);
            next_frame();
        }
    }
    // The occupied slots of a track, as the clip each layer shows.
    std::vector<kvn_clip*> clips_on(unsigned t) {
        std::vector<kvn_clip*> shown;
        for (int i = 0; i < track(t).slot_count(); ++i) {
            const kvn_wptr<kvn_layer> layer = track(t).get_layer(static_cast<unsigned>(i));
            shown.push_back(layer ? layer->get_clip().target() : nullptr);
        }
        return shown;
    }

    editor_services editor{clip_services};
    std::vector<std::unique_ptr<remembering_patch>> patches;
    int default_fadein = 500;
};

}  // namespace kvn_trackxml_test
