// Throw-away stand-in for the media base until its own file lands.
#include "media/kvn_cached_media.h"

// The frame record is not built yet either.
class kvn_cachedmediaframe {};

kvn_cached_media::kvn_cached_media() = default;
kvn_cached_media::~kvn_cached_media() = default;
// The element is left as it was passed in.
void kvn_cached_media::write_settings_xml(TiXmlElement*) {}
// Adds nothing to users; mark_user does that.
void kvn_cached_media::register_user(clip_ref) {}
void kvn_cached_media::read_settings_xml(TiXmlElement*) {}
// The result is null, so callers must test it before use.
kvn_cached_media* kvn_cached_media::export_settings_element() { return nullptr; }
bool kvn_cached_media::process_osc_message(const kvn_osc_received_message&, const std::string&) { return false; }
void kvn_cached_media::prepare_frame(int, int) {}
// The argument is not written, so a caller that reads it afterwards sees its own earlier value.
void kvn_cached_media::get_placeholder_texture(unsigned&) {}
void kvn_cached_media::on_user_count_changed(int) {}
void kvn_cached_media::set_user_active(bool active, clip_ref clip) {
    // Guards active_users against get_active_user_count on another thread. Erasing a clip that is
    // not active changes nothing.
    std::lock_guard lock(user_lock);
    if (active)
        active_users.insert(clip);
    else
        active_users.erase(clip);
}
void kvn_cached_media::release_unused_frames() {}
// Neither bound is written; callers must set both before the call.
void kvn_cached_media::get_speed_range(float&, float&) {}
// The speed passes through without a limit: 12.0 stays 12.0.
void kvn_cached_media::set_speed(clip_ref, double&) {}
void kvn_cached_media::seek(clip_ref, std::int32_t, double&) {}
// The empty braces give a pair of zeros.
std::pair<std::int64_t, std::int64_t> kvn_cached_media::get_reserved_pair(clip_ref) { return {}; }
bool kvn_cached_media::supports_play_mode(const wxString&) { return false; }
bool kvn_cached_media::is_frame_ready(clip_ref) { return false; }
// This is a scale of 0 by 0, not the neutral 1 by 1, so multiplying by it gives an empty size.
std::pair<double, double> kvn_cached_media::get_output_scale(float, float) { return {}; }
wxString kvn_cached_media::get_info_text(clip_ref) { return {}; }
// The flag is not stored: has_alpha() stays false even after set_alpha(true). The two setters
// below drop their flags too.
std::int32_t kvn_cached_media::set_alpha(bool) { return 0; }
void kvn_cached_media::set_mt_compressed(bool) {}
void kvn_cached_media::set_stored_without_dxt(bool) {}
bool kvn_cached_media::has_alpha() const { return false; }
bool kvn_cached_media::is_mt_compressed() const { return false; }
bool kvn_cached_media::is_stored_without_dxt() const { return false; }
bool kvn_cached_media::is_synchronizable() const { return false; }
bool kvn_cached_media::has_embedded_document() const { return false; }
bool kvn_cached_media::has_audio() const { return false; }
void kvn_cached_media::set_audio_mapping(clip_ref, const std::vector<int>&) {}
bool kvn_cached_media::ptz_is_supported() const { return false; }
bool kvn_cached_media::ptz_command(const wxString&, const std::vector<float>&) { return false; }
bool kvn_cached_media::shows_layer_widgets() const { return false; }
bool kvn_cached_media::supports_slow_motion_shader() const { return false; }
bool kvn_cached_media::uses_yuv420_shader() const { return false; }
bool kvn_cached_media::needs_conversion_shader() const { return false; }
wxString kvn_cached_media::get_shader_name() const { return {}; }
wxString kvn_cached_media::get_slow_motion_shader_name() const { return {}; }
// Null for every index, so callers must test before they dereference.
kvn_cachedmediaframe* kvn_cached_media::get_cached_frame(unsigned) { return nullptr; }
void kvn_cached_media::on_pointer_event(float, float, int) {}
// Leaves both user sets alone; a clip goes out through mark_user(false, clip) and
// set_user_active(false, clip).
void kvn_cached_media::unregister_user(clip_ref) {}
void kvn_cached_media::create_preloaded_decoders() {}
// Stays 0 after create_preloaded_decoders(), which makes none.
int kvn_cached_media::get_preloaded_decoder_count() { return 0; }
bool kvn_cached_media::supports_preloaded_decoders() const { return false; }
bool kvn_cached_media::supports_reload() const { return false; }
wxString kvn_cached_media::get_display_name() const { return {}; }
wxString kvn_cached_media::get_name() const { return {}; }
// A default wxDateTime is not a valid date, so check IsValid() before formatting or comparing it.
wxDateTime kvn_cached_media::get_cache_chunk(unsigned) { return {}; }
// Reports failure and stores none of its arguments, so frame_width() and frame_height() keep their
// earlier values.
bool kvn_cached_media::setup_frames(int, int, unsigned, float, bool) { return false; }
bool kvn_cached_media::setup_frames_packed(std::uint64_t, unsigned, float, bool) { return false; }
int kvn_cached_media::frame_width() const { return width; }
int kvn_cached_media::frame_height() const { return height; }
// users is separate from active_users: adding a clip here does not make it active, and removing it
// does not make it inactive.
void kvn_cached_media::mark_user(bool add, clip_ref clip) {
    if (add)
        users.insert(clip);
    else
        users.erase(clip);
}
int kvn_cached_media::get_active_user_count() const {
    // The count is a snapshot; it may change as soon as the lock is released.
    std::lock_guard lock(user_lock);
    return static_cast<int>(active_users.size());
}
