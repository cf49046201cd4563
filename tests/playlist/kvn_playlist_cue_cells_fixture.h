// Playlist tests of the cells that act on running clips: a playlist on the
// fake services with an engine clock the test drives, real clips (fake
// media of 40 ms frames) on real layers, and Clip Trigger cells that put
// them there; a layer "held by a track" is one the fake's remove_layer
// finds.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "clips/kvn_clip_fixture.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_playlist_fixture.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "support/kvn_fake_track_services.h"
#include "widgets/kvn_widget_conditions.h"

namespace kvn_playlist_test {

// The texts of the conditions waiting on a widget.
struct waiting_conditions : kvn_widget {
    static std::vector<std::string> texts(kvn_widget& widget) {
        const auto& held = widget.*(&waiting_conditions::conditions);
        std::vector<std::string> out;
        if (!held) return out;
        for (const t_widget_condition& condition : held->list()) out.push_back(condition.text);
        return out;
    }
};

class cue_cells_fixture : public playlist_fixture {
protected:
    void SetUp() override {
        playlist_fixture::SetUp();
        set_now(120000);
    }
    void TearDown() override {
        for (kvn_wptr<kvn_layer>& layer : layers) layer.destroy_target();
        for (kvn_wptr<kvn_clip>& clip : clips) clip.destroy_target();
        playlist_fixture::TearDown();
    }

    void set_now(std::int64_t ms) {
        services.now = ms;
        kvn_shell::set_engine_time(static_cast<double>(ms));
    }
    kvn_clip& make_clip(unsigned frames = 100) {
        medias.push_back(std::make_unique<kvn_test::clip_fake_media>(frames, 40.0f));
        auto* clip = new kvn_clip(clip_services);
        clip->set_media(medias.back().get(), true);
        clips.emplace_back(clip);
        return *clip;
    }
    // A layer held by a track, at the opacity, with a clip of its own
    // (none when with_clip is false).
    kvn_layer& make_layer(double opacity = 1.0, bool with_clip = true) {
        auto* layer = new kvn_layer(layer_services);
        layers.emplace_back(layer);
        if (with_clip) layer->set_clip(kvn_wptr<kvn_clip>(&make_clip()));
        layer->Opacity.setValue(static_cast<float>(opacity));
        services.held_layers.push_back(layer);
        return *layer;
    }
    // A Clip Trigger cell at the place that runs in its column on the layer.
    kvn_playlistitem_trigger& running_trigger(std::uint32_t column, std::uint32_t cue, kvn_layer& layer) {
        grid().set_new_item(kvn_pack_position(column, cue), kvn_playlistitem_trigger::type_code);
        auto ref = grid().get_item(kvn_pack_position(column, cue));
        auto& cell = dynamic_cast<kvn_playlistitem_trigger&>(*ref);
        cell.set_layer(kvn_wptr<kvn_layer>(&layer));
        grid().set_running(ref, kvn_wptr<kvn_layer>(&layer));
        return cell;
    }
    template <class Cell>
    Cell& cell_at(std::uint32_t column, std::uint32_t cue, std::int32_t code) {
        grid().set_new_item(kvn_pack_position(column, cue), code);
        return dynamic_cast<Cell&>(*grid().get_item(kvn_pack_position(column, cue)));
    }
    // One frame later: the layers' Opacity controls and the clips update.
    void advance(std::int64_t ms) {
        set_now(services.now + ms);
        for (kvn_wptr<kvn_layer>& layer : layers) {
            if (layer) layer->Opacity.update();
        }
        for (kvn_wptr<kvn_clip>& clip : clips) {
            if (clip) clip->update();
        }
    }
    bool removed(const kvn_layer& layer) const {
        return std::count(services.removed_layers.begin(), services.removed_layers.end(), &layer) > 0;
    }

    kvn_test::clip_fake_services clip_services;
    kvn_test::default_track_services layer_services;
    std::vector<std::unique_ptr<kvn_test::clip_fake_media>> medias;
    std::vector<kvn_wptr<kvn_clip>> clips;
    std::vector<kvn_wptr<kvn_layer>> layers;
};

}  // namespace kvn_playlist_test
