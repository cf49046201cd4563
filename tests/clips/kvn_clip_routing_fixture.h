// Pieces of the audio routing tests: an audio output of a chosen channel
// count, a clip stand-in whose media plays a chosen number of channels and
// that answers the address grammar's questions, and a layer holding it.
// Each test gets a fresh widget registry, a main frame (the integer
// controls read the DPI scale from it) and a throw-away home.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "clips/addresses/kvn_address_layer.h"
#include "clips/audio/kvn_clip_audiochannels.h"
#include "clips/audio/kvn_clip_audiochannels_outchannel.h"
#include "clips/audio/kvn_clip_audiochannels_source.h"
#include "control/kvn_osc_received_message.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_test {

// Owns its routing as the child "Channels", built for an audio output of
// outputs channels.
class routing_test_clip final : public kvn_address_clip, public kvn_clip_audio_source {
public:
    routing_test_clip(int media, int outputs) : media_channels(media) {
        channels = std::make_unique<kvn_clip_audiochannels>(get_id(), outputs);
        add_child("Channels", channels.get());
        channels->rebuild();
    }

    int get_type_id() const override { return kvn_widget_kind::clip; }
    int get_audio_source_channel_count() const override { return media_channels; }
    std::int32_t get_effect_slot_count() override { return 0; }
    std::int32_t get_selected_effect_slot() override { return -1; }
    kvn_wptr<kvn_widget> get_effect(std::int32_t) override { return {}; }
    kvn_wptr<kvn_widget> get_effect_param_widget(std::int32_t, std::int32_t) override { return {}; }
    kvn_wptr<kvn_widget> get_effect_color_widget(std::int32_t, std::int32_t) override { return {}; }
    kvn_wptr<kvn_widget> get_output_channel(std::int32_t index) const override { return channels->get_channel(index); }

    // The media changes to one with that many channels.
    void change_media(int media) {
        media_channels = media;
        channels->rebuild();
    }

    int media_channels;
    std::unique_ptr<kvn_clip_audiochannels> channels;
};

// A layer showing any clip that answers the address grammar.
class routing_test_layer final : public kvn_address_layer {
public:
    int get_type_id() const override { return kvn_widget_kind::layer; }
    kvn_wptr<kvn_address_clip> get_current_clip() const override {
        return clip ? kvn_wptr<kvn_address_clip>(clip) : kvn_wptr<kvn_address_clip>();
    }
    kvn_address_clip* clip = nullptr;
};

// An OSC message to an output channel with one numeric argument.
class routing_test_osc_message final : public kvn_osc_received_message {
public:
    explicit routing_test_osc_message(double number) : number_(number) {}
    std::string address() const override { return "/kvn/track/1/layer/1/clip/channel/1"; }
    std::size_t argument_count() const override { return 1; }
    char type_tag(std::size_t) const override { return 'f'; }
    double number_value(std::size_t) const override { return number_; }
    std::string string_value(std::size_t) const override { throw std::runtime_error("wrong argument type"); }

private:
    double number_;
};

class clip_routing_test : public with_main_frame<registry_test> {
protected:
    // A clip made while the audio output has outputs channels.
    std::unique_ptr<routing_test_clip> make_clip(int outputs, int media) {
        return std::make_unique<routing_test_clip>(media, outputs);
    }

    temp_home home;
};

}  // namespace kvn_test
