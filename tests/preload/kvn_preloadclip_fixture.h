// Preload clip tests: the track element tests' world (real tracks on a
// driven frame clock, a Live Editor that keeps the copies it makes) with
// preload clips in numbered places, fake media of a given length and name,
// and the program's services faked around them.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clips/tracks/kvn_trackxml_fixture.h"
#include "preload/kvn_preloadclip.h"
#include "support/kvn_fake_preloadclip_services.h"

namespace kvn_preloadclip_test {

// Fake media answering a display name of its own.
class named_media : public kvn_test::clip_fake_media {
public:
    named_media(wxString shown_name, unsigned frames, float duration, int kind)
        : clip_fake_media(frames, duration, kind), name(std::move(shown_name)) {}
    wxString get_display_name() const override { return name; }
    wxString name;
};

class preloadclip_test : public kvn_trackxml_test::trackxml_test {
protected:
    void SetUp() override {
        trackxml_test::SetUp();
        if (HasFatalFailure()) return;
        use_world(2, 4, false);
    }
    void TearDown() override {
        preloads.clear();
        next_frame();
        kvn_preloadclip::forget_choice_lists();
        trackxml_test::TearDown();
    }

    // Fresh tracks (tracks x layers, fixture mode on or off) and fresh
    // choice lists; the preloads made so far go first.
    void use_world(int tracks, int layers, bool fixture) {
        preloads.clear();
        next_frame();
        manager.reset();
        configure(tracks, layers, false, fixture);
        make_manager();
        kvn_preloadclip::forget_choice_lists();
        // The preloads read the settings the tracks read.
        preload_services.store = &**cfg;
        preload_services.tracks = manager.get();
        preload_services.layers = &relay;
        preload_services.copy_maker = [this](const kvn_wptr<kvn_clip>& source) {
            editor.made.push_back(std::make_unique<kvn_clip>(clip_services));
            if (kvn_clip* original = source.target()) editor.made.back()->copy_from(*original, true);
            return kvn_wptr<kvn_clip>(editor.made.back().get());
        };
    }

    kvn_cached_media* movie(const wxString& name = "movie", unsigned frames = 100, float duration = 40.0f,
                            int kind = kvn_media_kind::movie) {
        owned_media.push_back(std::make_unique<named_media>(name, frames, duration, kind));
        return owned_media.back().get();
    }

    // A preload in place index, holding media unless told otherwise.
    kvn_preloadclip& preload(unsigned index = 0, kvn_cached_media* media = nullptr) {
        preloads.push_back(std::make_unique<kvn_preloadclip>(clip_services, preload_services, index));
        if (media) preloads.back()->set_media(media, true);
        return *preloads.back();
    }
    kvn_preloadclip& filled(unsigned index = 0) { return preload(index, movie()); }

    // The slots of a track that hold a layer.
    int used_on(unsigned t) {
        int used = 0;
        for (kvn_clip* clip : clips_on(t)) used += clip ? 1 : 0;
        return used;
    }
    kvn_layer* slot(unsigned t, unsigned s) { return track(t).get_layer(s).target(); }

    static void press(kvn_preloadclip& p, std::int32_t id, float kind) {
        p.receive_notification({static_cast<float>(id), 0.0f, 0.0f, kind});
    }
    static void click(kvn_preloadclip& p, std::int32_t id) {
        press(p, id, 0.0f);
        press(p, id, 1.0f);
    }

    kvn_fake_preloadclip_services preload_services;
    std::vector<std::unique_ptr<named_media>> owned_media;
    std::vector<std::unique_ptr<kvn_preloadclip>> preloads;
};

}  // namespace kvn_preloadclip_test
