// A small show for the address tests: tracks of layers holding clips with
// effect slots (each with parameter and colour widgets and audio output
// channels), a preload bank, a set with patches, and the resolvers of the
// keystone editor, master output, playlist and editor. Every object is
// entered in the registry by its keyword or fixed address while the show
// lives (the registry must exist first); the tracks, layers, fixtures and
// the set bring the grammar of their folders (src/clips/addresses,
// src/preload).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <wx/tokenzr.h>

#include "clips/addresses/kvn_address_clip.h"
#include "clips/addresses/kvn_address_layer.h"
#include "clips/addresses/kvn_address_layermanager.h"
#include "clips/addresses/kvn_address_preload.h"
#include "clips/addresses/kvn_address_preloadbank.h"
#include "clips/addresses/kvn_address_trackmanager.h"
#include "clips/addresses/kvn_layer_address.h"
#include "control/kvn_parse_address_index.h"
#include "kvn_widget_test_support.h"
#include "preload/kvn_address_set.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace kvn_test {

using widget_ptr = std::unique_ptr<probe_widget>;

// Adds a probe child under the name and keeps it alive in owned.
inline probe_widget& add_probe_child(kvn_widget& parent, const wxString& name, std::vector<widget_ptr>& owned) {
    owned.push_back(std::make_unique<probe_widget>(2));
    parent.add_child(name, owned.back().get());
    return *owned.back();
}

class fake_clip final : public kvn_address_clip {
public:
    struct slot {
        widget_ptr effect;  // null: an empty slot
        std::vector<widget_ptr> params;
        std::vector<widget_ptr> colors;  // each with children "red", "green", "blue"
        std::vector<widget_ptr> color_parts;
    };

    // slots[i] = number of parameters of the effect in slot i (-1: empty).
    explicit fake_clip(const std::vector<int>& slots) {
        for (const std::string name : {"speed", "position", "effectbank"}) add_probe_child(*this, name, children_owned);
        for (int params : slots) {
            auto& s = effect_slots.emplace_back();
            if (params < 0) continue;
            // Effects and their parameter widgets for this clip are the clip's
            // children.
            s.effect = std::make_unique<probe_widget>(30);
            add_child(wxString::Format("fx%zu", effect_slots.size()), s.effect.get());
            for (int i = 0; i < params; ++i) {
                s.params.push_back(std::make_unique<probe_widget>(2));
                add_child(wxString::Format("param%d", i), s.params.back().get());
            }
            s.colors.push_back(std::make_unique<probe_widget>(24));
            for (const char* part : {"red", "green", "blue"}) add_probe_child(*s.colors.back(), part, s.color_parts);
        }
        channels.push_back(std::make_unique<probe_widget>(2));
    }

    int get_type_id() const override { return 8; }
    std::int32_t get_effect_slot_count() override { return static_cast<std::int32_t>(effect_slots.size()); }
    std::int32_t get_selected_effect_slot() override { return selected_slot; }
    kvn_wptr<kvn_widget> get_effect(std::int32_t slot) override {
        if (slot < 0 || slot >= get_effect_slot_count() || !effect_slots[slot].effect) return {};
        return effect_slots[slot].effect->self();
    }
    kvn_wptr<kvn_widget> get_effect_param_widget(std::int32_t slot, std::int32_t index) override {
        return pick(slot, index, &slot::params);
    }
    kvn_wptr<kvn_widget> get_effect_color_widget(std::int32_t slot, std::int32_t index) override {
        return pick(slot, index, &slot::colors);
    }
    kvn_wptr<kvn_widget> get_output_channel(std::int32_t index) const override {
        if (index < 0 || index >= static_cast<std::int32_t>(channels.size())) return {};
        return channels[index]->self();
    }

    probe_widget& param(int slot, int index) { return *effect_slots.at(slot).params.at(index); }
    probe_widget& effect(int slot) { return *effect_slots.at(slot).effect; }

    std::vector<slot> effect_slots;
    std::vector<widget_ptr> channels;
    std::vector<widget_ptr> children_owned;
    std::int32_t selected_slot = 0;

private:
    kvn_wptr<kvn_widget> pick(std::int32_t s, std::int32_t index, std::vector<widget_ptr> slot::*list) {
        if (s < 0 || s >= get_effect_slot_count()) return {};
        const auto& items = effect_slots[s].*list;
        if (index < 0 || index >= static_cast<std::int32_t>(items.size())) return {};
        return items[index]->self();
    }
};

class fake_layer final : public kvn_address_layer {
public:
    fake_layer() {
        for (const char* name : {"opacity", "aspectmode", "trigger"}) add_probe_child(*this, name, children_owned);
    }
    int get_type_id() const override { return 9; }
    kvn_wptr<kvn_address_clip> get_current_clip() const override {
        return clip ? kvn_wptr<kvn_address_clip>(clip.get()) : kvn_wptr<kvn_address_clip>();
    }

    std::unique_ptr<fake_clip> clip;
    std::vector<widget_ptr> children_owned;
};

class fake_trackmanager final : public kvn_address_trackmanager {
public:
    struct track {
        widget_ptr widget;
        std::vector<std::unique_ptr<fake_layer>> layers;
        std::int32_t selected = 0;
        std::vector<widget_ptr> children_owned;
    };

    int get_type_id() const override { return 40; }
    std::int32_t get_track_count() const override { return static_cast<std::int32_t>(tracks.size()); }
    std::int32_t get_active_track_index() const override { return active; }
    kvn_wptr<kvn_widget> get_track_widget(std::int32_t index) const override {
        if (index < 0 || index >= get_track_count()) return {};
        return tracks[index].widget->self();
    }
    std::int32_t get_layer_count_of(const kvn_wptr<kvn_widget>& t) const override {
        return static_cast<std::int32_t>(find(t).layers.size());
    }
    std::int32_t get_selected_layer_index_of(const kvn_wptr<kvn_widget>& t) const override { return find(t).selected; }
    kvn_wptr<kvn_address_layer> get_layer_of(const kvn_wptr<kvn_widget>& t, std::int32_t index) const override {
        const track& found = find(t);
        // A slot whose layer a test took away is free.
        if (index < 0 || index >= static_cast<std::int32_t>(found.layers.size()) || !found.layers[index]) return {};
        return kvn_wptr<kvn_address_layer>(found.layers[index].get());
    }

    track& add_track(int layer_count) {
        auto& t = tracks.emplace_back();
        t.widget = std::make_unique<probe_widget>(41);
        for (const char* name : {"crossfade", "fader"}) add_probe_child(*t.widget, name, t.children_owned);
        for (int i = 0; i < layer_count; ++i) t.layers.push_back(std::make_unique<fake_layer>());
        return t;
    }

    std::vector<track> tracks;
    std::int32_t active = 0;

private:
    const track& find(const kvn_wptr<kvn_widget>& t) const {
        kvn_widget* wanted = t.get();  // "Null pointer" for an empty reference
        for (const auto& candidate : tracks) {
            if (candidate.widget.get() == wanted) return candidate;
        }
        throw std::runtime_error("not a track of this show");
    }
};

class fake_layermanager final : public kvn_address_layermanager {
public:
    explicit fake_layermanager(const fake_trackmanager& tracks) : tracks_(tracks) {}
    int get_type_id() const override { return 42; }
    std::int32_t get_layers_per_track() const override { return layers_per_track; }
    const kvn_address_trackmanager& get_address_tracks() const override { return tracks_; }
    std::int32_t layers_per_track = 8;

private:
    const fake_trackmanager& tracks_;
};

class fake_preload final : public kvn_address_preload {
public:
    fake_preload() {
        for (const char* name : {"trigger", "layernumber"}) add_probe_child(*this, name, children_owned);
    }
    int get_type_id() const override { return 15; }
    kvn_wptr<kvn_address_layer> get_layer() const override {
        return kvn_wptr<kvn_address_layer>(received_layer ? received_layer : &own_layer);
    }
    kvn_wptr<kvn_address_layer> get_own_layer() const override { return kvn_wptr<kvn_address_layer>(&own_layer); }

    mutable fake_layer own_layer;
    fake_layer* received_layer = nullptr;
    std::vector<widget_ptr> children_owned;
};

class fake_preloadbank final : public kvn_address_preloadbank {
public:
    int get_type_id() const override { return 16; }
    std::int32_t get_place_count() const override { return static_cast<std::int32_t>(places.size()); }
    kvn_wptr<kvn_address_preload> find_preload(std::int32_t place) const override {
        if (place < 0 || place >= get_place_count()) return {};
        return kvn_wptr<kvn_address_preload>(places[place].get());
    }
    std::vector<std::unique_ptr<fake_preload>> places;
};

class fake_set final : public kvn_address_set {
public:
    fake_set() {
        for (const char* name : {"play", "next"}) add_probe_child(*this, name, children_owned);
        for (int i = 0; i < 2; ++i) patches.push_back(std::make_unique<probe_widget>(17));
    }
    int get_type_id() const override { return 17; }
    kvn_wptr<kvn_widget> get_patch(std::int32_t index) const override {
        if (index < 0 || index >= static_cast<std::int32_t>(patches.size())) return {};
        return patches[index]->self();
    }
    std::vector<widget_ptr> patches;
    std::vector<widget_ptr> children_owned;
};

// Answers every address below its keyword with its own child "answer" and
// records what it was handed.
class fake_subresolver : public kvn_address_subresolver {
public:
    fake_subresolver() { add_probe_child(*this, "answer", children_owned); }
    int get_type_id() const override { return 50; }
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t token_count) override {
        seen_rest = tokens.GetString();
        seen_count = token_count;
        return get_child("answer");
    }
    wxString seen_rest;
    std::size_t seen_count = 0;
    std::vector<widget_ptr> children_owned;
};

// The editor's part: "p/layer/..." on preload p's own layer settings,
// "p/name" a child of preload p, "name" a child of the editor.
class fake_editor final : public fake_subresolver {
public:
    explicit fake_editor(const fake_preloadbank& bank) : bank_(bank) {}
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t) override {
        const wxString first = tokens.GetNextToken();
        const std::int32_t place = parse_address_index(first);
        if (place == no_address_index) return get_child(first);
        const kvn_wptr<kvn_address_preload> preload = bank_.find_preload(place);
        if (!preload) return {};
        const wxString next = tokens.GetNextToken();
        if (next == "layer") return kvn_layer_address::resolve_below(preload->get_own_layer(), tokens);
        return preload->get_child(next);
    }

private:
    const fake_preloadbank& bank_;
};

// Two tracks of three layers, track 2 active with its layer 3 selected.
// Every layer but track 1's layer 3 holds a clip whose effect slots have 2,
// 3 and no (an empty slot) parameters. Preload places 1 and 2: the first
// with a clip of one effect in its own layer settings, the second last
// received by track 1's layer 2. The set with two patches.
struct fake_show {
    fake_show() {
        for (int t = 0; t < 2; ++t) {
            for (auto& layer : tracks.add_track(3).layers) {
                layer->clip = std::make_unique<fake_clip>(std::vector<int>{2, 3, -1});
            }
        }
        tracks.tracks[1].selected = 2;
        tracks.active = 1;
        for (int p = 0; p < 2; ++p) preloads.places.push_back(std::make_unique<fake_preload>());
        preloads.places[0]->own_layer.clip = std::make_unique<fake_clip>(std::vector<int>{1});
        preloads.places[1]->received_layer = &layer(0, 1);
        layer(0, 2).clip.reset();

        kvn_widgetregistry* registry = kvn_app_context::current().registry();
        if (!registry) throw std::logic_error("the fake show enters itself into a registry: make one first");
        registry->enter_show_object("/kvn/editor", editor.self());
        registry->enter_address_resolver("preload", kvn_wptr<kvn_address_subresolver>(&editor));
        tracks.enter_addresses(*registry);
        layers.enter_addresses(*registry);
        registry->enter_show_object("/kvn/render", render.self());
        registry->enter_address_resolver("render", kvn_wptr<kvn_address_subresolver>(&render));
        registry->enter_address_resolver("keystone", kvn_wptr<kvn_address_subresolver>(&keystone));
        registry->enter_address_resolver("playlist", kvn_wptr<kvn_address_subresolver>(&playlist));
        set.enter_addresses(*registry);
        preloads.enter_addresses(*registry);
    }

    fake_layer& layer(int t, int l) { return *tracks.tracks.at(t).layers.at(l); }
    fake_clip& clip(int t, int l) { return *layer(t, l).clip; }

    fake_trackmanager tracks;
    fake_layermanager layers{tracks};
    fake_preloadbank preloads;
    fake_editor editor{preloads};
    fake_subresolver render;
    fake_subresolver keystone;
    fake_subresolver playlist;
    fake_set set;
};

// A registry, the show, a use of the address context and a temporary home
// for the configuration store, for one test.
class address_test : public registry_test {
protected:
    void SetUp() override {
        registry_test::SetUp();
        context.emplace();
        show = std::make_unique<fake_show>();
    }
    void TearDown() override {
        show.reset();
        context.reset();
        registry_test::TearDown();
    }

    kvn_widget* resolve(const wxString& address) { return registry->resolve_address(address).target(); }

    temp_home home;
    std::optional<kvn_addresscontext_ref> context;
    std::unique_ptr<fake_show> show;
};

}  // namespace kvn_test
