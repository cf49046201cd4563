/*
 * Ties a row of volume sliders to the audio output's channels and to the settings store. sync
 * drives it: it reads the levels, lets set_count rebuild the row when the channel count changed,
 * then exchanges meter and factor per shown channel. set_count brackets each rebuild with
 * transfer_volumes, because the sliders alone hold the current values between rebuilds. draw
 * relies on the row that the last sync left.
 */
#include "render/kvn_render_audio_faders.h"

#include <imgui.h>

#include <algorithm>
#include <exception>
#include <string>

#include "clips/audio/kvn_audio_output_devices.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"

namespace {

std::string audio_fader_section(std::size_t index) { return "/render/audiocontrol_" + std::to_string(index); }

constexpr const char* audio_fader_key = "Volume";

// The shown count as a fader index bound (a negative count shows none).
std::size_t audio_faders_shown(int shown) { return shown > 0 ? static_cast<std::size_t>(shown) : 0u; }

}  // namespace

kvn_render_audio_faders::~kvn_render_audio_faders() {
    try {
        // Storing may throw, and an exception leaving a destructor would end the program, so it is
        // caught and logged here.
        set_count(0);
    } catch (const std::exception& error) {
        KVN_INFO(wxString::FromUTF8(error.what()));
    }
}

void kvn_render_audio_faders::sync(kvn_audio_output_devices* devices) {
    const std::vector<float> levels = devices ? devices->channel_levels() : std::vector<float>();
    const int visible = config_.get(kvn_settings::audiomanager_out_visible_audio_channel_count);
    // With 6 levels and a setting of 4 this asks for 4 faders; a setting of -1 becomes 0.
    set_count(std::min(levels.size(), static_cast<std::size_t>(std::max(visible, 0))));
    // Without devices the levels are empty, so n is 0 and the loop never touches the null pointer.
    const std::size_t n = std::min({faders.size(), levels.size(), audio_faders_shown(channels_shown)});
    for (std::size_t i = 0; i < n; ++i) {
        faders[i]->level = levels[i];
        devices->set_channel_level(i, faders[i]->get_value());
    }
}

void kvn_render_audio_faders::set_count(std::size_t n) {
    if (n == faders.size()) return;
    // Must come before clear. Going from 2 to 4 faders stores values 0 and 1, then loads all four.
    transfer_volumes(false);
    faders.clear();
    for (std::size_t i = 0; i < n; ++i) {
        auto fader = std::make_unique<kvn_audioslider>();
        fader->setValue(1.0f);
        fader->set_default_value(1.0f);
        fader->set_name(translate("Audio Channel") + wxString::Format(" %zu", i + 1));
        faders.push_back(std::move(fader));
    }
    transfer_volumes(true);
    for (std::size_t i = 0; i < faders.size(); ++i) faders[i]->set_channel(static_cast<int>(i));
}

void kvn_render_audio_faders::transfer_volumes(bool load) {
    for (std::size_t i = 0; i < faders.size(); ++i) {
        const std::string section = audio_fader_section(i);
        if (load)
            faders[i]->setValue(static_cast<float>(config_.get_double(section, audio_fader_key, 1.0)));
        else
            config_.set_double(section, audio_fader_key, static_cast<double>(faders[i]->get_value()));
    }
}

void kvn_render_audio_faders::draw(std::size_t channel_count, float dpi_scale) {
    const std::size_t n = std::min({faders.size(), channel_count, audio_faders_shown(channels_shown)});
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) ImGui::SameLine();
        faders[i]->draw_imgui(wxString::Format("Audio Fader %zu", i), {18.0 * dpi_scale, 100.0 * dpi_scale});
    }
    drawn = n;
}
