// The media base: construction, destruction and the base behaviour of the
// virtual operations that a kind leaves alone. Frames, users and file names
// have files of their own (kvn_cached_media_frames.cpp, _users.cpp,
// _files.cpp).
#include "media/cache/kvn_cached_media.h"

#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_cache_files.h"
#include "media/cache/kvn_cachedmediaframe.h"

kvn_cached_media::kvn_cached_media(kvn_config& config) : config_(config) {}

// The kind's destructor has run. The frame records go from the last to the
// first; the members then die in the reverse order of their declaration:
// the user sets (their references unregister from the clips), the names,
// the frame vector's storage, media_lock and the texts.
kvn_cached_media::~kvn_cached_media() {
    if (cache_files) {
        cache_files->registry.delete_media_files(this);
        cache_files->loaded_chunks.clear_media(this);
    }
    while (!frames.empty()) frames.pop_back();
}

void kvn_cached_media::write_settings_xml(TiXmlElement* /*parent*/) {}

void kvn_cached_media::register_user(clip_ref /*clip*/) {}

void kvn_cached_media::read_settings_xml(TiXmlElement* /*parent*/) {}

kvn_cached_media* kvn_cached_media::export_settings_element() { return nullptr; }

bool kvn_cached_media::process_osc_message(const kvn_osc_received_message& /*message*/, const std::string& /*osc_id*/) {
    return false;
}

void kvn_cached_media::prepare_frame(int /*frame*/, int /*frames_ahead*/) {}

void kvn_cached_media::get_placeholder_texture(unsigned& /*texture*/) {}

void kvn_cached_media::on_user_count_changed(int /*active_users*/) {}

void kvn_cached_media::release_unused_frames() {}

void kvn_cached_media::get_speed_range(float& lowest, float& highest) {
    lowest = -5.0f;
    highest = 5.0f;
}

void kvn_cached_media::set_speed(clip_ref /*clip*/, double& /*speed*/) {}

void kvn_cached_media::seek(clip_ref /*clip*/, std::int32_t /*frame*/, double& /*fraction*/) {}

std::pair<std::int64_t, std::int64_t> kvn_cached_media::get_reserved_pair(clip_ref /*clip*/) { return {0, 0}; }

bool kvn_cached_media::supports_play_mode(const wxString& /*mode*/) { return true; }

bool kvn_cached_media::is_frame_ready(clip_ref /*clip*/) { return true; }

std::pair<double, double> kvn_cached_media::get_output_scale(float /*x_factor*/, float /*y_factor*/) {
    return {1.0, 1.0};
}

wxString kvn_cached_media::get_info_text(clip_ref /*clip*/) { return wxString(); }

void kvn_cached_media::set_mt_compressed(bool flag) { mt_compressed = flag; }

void kvn_cached_media::set_stored_without_dxt(bool flag) { stored_without_dxt = flag; }

bool kvn_cached_media::has_alpha() const { return alpha; }

bool kvn_cached_media::is_mt_compressed() const { return mt_compressed; }

bool kvn_cached_media::is_stored_without_dxt() const { return stored_without_dxt; }

bool kvn_cached_media::is_synchronizable() const { return false; }

bool kvn_cached_media::has_embedded_document() const { return false; }

bool kvn_cached_media::has_audio() const { return false; }

void kvn_cached_media::set_audio_mapping(clip_ref /*clip*/, const std::vector<int>& /*routing*/) {}

bool kvn_cached_media::ptz_is_supported() const { return false; }

bool kvn_cached_media::ptz_command(const wxString& /*command*/, const std::vector<float>& /*arguments*/) {
    KVN_INFO("ME020: Live device does not support PTZ");
    return false;
}

bool kvn_cached_media::shows_layer_widgets() const { return true; }

bool kvn_cached_media::supports_slow_motion_shader() const { return false; }

bool kvn_cached_media::uses_yuv420_shader() const { return false; }

bool kvn_cached_media::needs_conversion_shader() const { return false; }

wxString kvn_cached_media::get_shader_name() const { return "0-No-Effect"; }

wxString kvn_cached_media::get_slow_motion_shader_name() const { return "sys_SlowMotion"; }

void kvn_cached_media::on_pointer_event(float /*x*/, float /*y*/, int /*action*/) {}

void kvn_cached_media::unregister_user(clip_ref /*clip*/) {}

void kvn_cached_media::create_preloaded_decoders() {}

int kvn_cached_media::get_preloaded_decoder_count() { return 0; }

bool kvn_cached_media::supports_preloaded_decoders() const { return false; }

bool kvn_cached_media::supports_reload() const { return false; }

wxDateTime kvn_cached_media::get_cache_chunk(unsigned /*frame*/) { return wxDateTime(static_cast<time_t>(0)); }
