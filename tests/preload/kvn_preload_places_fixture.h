// Preload place tests: the track element tests' world (real tracks on a
// driven frame clock) with a preloads canvas whose places hold real preload
// clips, fake media of a given name, and the preload clip's services faked
// around them (kvn_fake_preloadclip_services). Remote addresses
// "/kvn/preload/<n>/<child>" resolve through the canvas as the editor
// resolves them.
#pragma once
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "clips/addresses/kvn_address_preloadbank.h"
#include "clips/addresses/kvn_layer_address.h"
#include "clips/layers/kvn_layer_services.h"
#include "clips/tracks/kvn_trackxml_fixture.h"
#include "preload/kvn_preload_maker.h"
#include "preload/kvn_preload_trigger_cells.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadclip_services.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadspacebase.h"
#include "support/kvn_fake_preloadclip_services.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace kvn_preload_places_test {

class places_maker : public kvn_preload_maker {
public:
    places_maker(kvn_clip_services& clips, kvn_preloadclip_services& preloads) : clips_(clips), preloads_(preloads) {}
    std::unique_ptr<kvn_preloadclip> make_preload(unsigned place_index) override {
        ++made;
        return std::make_unique<kvn_preloadclip>(clips_, preloads_, place_index);
    }
    int made = 0;

private:
    kvn_clip_services& clips_;
    kvn_preloadclip_services& preloads_;
};

// The canvas's places as the remote-control grammar sees them: the bank's
// look-up; nothing past the bank.
class places_address_bank : public kvn_address_preloadbank {
public:
    explicit places_address_bank(kvn_preloadscanvas& canvas) : canvas_(canvas) {}
    int get_type_id() const override { return 0; }
    std::int32_t get_place_count() const override { return canvas_.place_count(); }
    kvn_wptr<kvn_address_preload> find_preload(std::int32_t place) const override {
        const kvn_wptr<kvn_preloadspacebase> found = canvas_.find_place(place);
        if (!found) return {};
        return kvn_wptr<kvn_address_preload>(&found->get_preload());
    }

private:
    kvn_preloadscanvas& canvas_;
};

// "/kvn/preload/<n>/<child>" and "/kvn/preload/<n>/layer/..." over the
// bank's places, as the editor resolves them.
class places_address_editor : public kvn_address_subresolver {
public:
    explicit places_address_editor(const places_address_bank& bank) : bank_(bank) {}
    int get_type_id() const override { return 0; }
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t) override {
        long number = 0;
        if (!tokens.HasMoreTokens() || !tokens.GetNextToken().ToLong(&number)) return {};
        const kvn_wptr<kvn_address_preload> preload = bank_.find_preload(static_cast<std::int32_t>(number - 1));
        if (!preload || !tokens.HasMoreTokens()) return {};
        const wxString next = tokens.GetNextToken();
        if (next.Lower() == "layer") return kvn_layer_address::resolve_below(preload->get_layer(), tokens);
        return preload->get_child(next);
    }

private:
    const places_address_bank& bank_;
};

// The playlist's Clip Trigger cells: their 1-based place numbers, and the
// playlist's undo steps counted.
class places_trigger_cells : public kvn_preload_trigger_cells {
public:
    std::int32_t clip_trigger_cell_count() override { return static_cast<std::int32_t>(numbers.size()); }
    std::int32_t preload_number(std::int32_t cell) override { return numbers.at(static_cast<std::size_t>(cell)); }
    void set_preload_number(std::int32_t cell, std::int32_t number) override {
        numbers.at(static_cast<std::size_t>(cell)) = number;
    }
    void push_playlist_undo_state() override { ++playlist_steps; }
    std::vector<std::int32_t> numbers;
    int playlist_steps = 0;
};

class places_test : public kvn_trackxml_test::trackxml_test {
protected:
    void SetUp() override {
        trackxml_test::SetUp();
        if (HasFatalFailure()) return;
        kvn_preloadclip::forget_choice_lists();
        // The preloads read the settings the tracks read.
        services.store = &**cfg;
        services.tracks = manager.get();
        services.layers = &relay;
        canvas_ref = kvn_wptr<kvn_preloadscanvas>(new kvn_preloadscanvas(*services.store, maker, trigger_cells));
    }
    void TearDown() override {
        if (canvas_ref) canvas_ref->destroy_places();
        canvas_ref.destroy_target();
        next_frame();
        kvn_preloadclip::forget_choice_lists();
        trackxml_test::TearDown();
    }

    kvn_preloadscanvas& canvas() { return *canvas_ref; }
    kvn_preloadclip& preload_at(unsigned index) { return *canvas().get_preload_at(index); }
    kvn_wptr<kvn_preloadspacebase> place(int index) { return canvas().find_place(index); }

    kvn_cached_media* movie(const wxString& name = "movie") {
        owned_media.push_back(std::make_unique<places_named_media>(name));
        return owned_media.back().get();
    }

    // Fake media answering a display name of its own.
    class places_named_media : public kvn_test::clip_fake_media {
    public:
        explicit places_named_media(wxString shown) : clip_fake_media(100, 40.0f, 5), name(std::move(shown)) {}
        wxString get_display_name() const override { return name; }
        void set_frames(unsigned frames, float duration) {
            frame_count = frames;
            frame_duration = duration;
        }
        void set_size(int w, int h) {
            width = w;
            height = h;
        }
        wxString name;
    };

    kvn_fake_preloadclip_services services;
    places_maker maker{clip_services, services};
    places_trigger_cells trigger_cells;
    kvn_wptr<kvn_preloadscanvas> canvas_ref;
    std::vector<std::unique_ptr<places_named_media>> owned_media;
};

}  // namespace kvn_preload_places_test
