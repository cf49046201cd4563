// kvn_cached_media: the base of every media kind (movies, pictures, picture
// folders, PDF documents, Flash movies, texts, live inputs). It holds what
// the kinds share: size, frame count and duration, flags, the file name and
// its frame-cache folder, the frame store, the clips that use the media,
// descriptive texts and the last error text. Clips, the effect renderer,
// preloads, remote control and the media cache drive any kind through its
// virtual operations without knowing it.
//
// Only the global media cache creates media (kvn_globalmediacache::open_media)
// and owns them; clips keep plain pointers and register as users.
//
// Threads: the GUI thread creates, opens, draws and destroys media and calls
// the virtual operations. Other threads read the geometry through
// get_frame_bytes_bgr / get_frame_bytes_bgra / frame_width / frame_height,
// which hold media_lock. active_users changes only under user_lock; users is
// GUI-thread only.
#pragma once
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/gldraw/kvn_media_frames.h"
#include "foundation/refs/kvn_wptr.h"

class kvn_cachedmediaframe;
class kvn_clip;
class kvn_config;
class kvn_heap_frame_set;
struct kvn_cache_files;
class TiXmlElement;
class kvn_osc_received_message;

// Media kind numbers, as get_media_kind and the factory answer them.
namespace kvn_media_kind {
inline constexpr int picture_folder = 0;
inline constexpr int reserved_frame_cached = 1;  // no kind reports it; kinds up to 1 are frame-cached
inline constexpr int picture = 2;
inline constexpr int flash = 3;
inline constexpr int live = 4;
inline constexpr int movie = 5;
inline constexpr int text = 6;
inline constexpr int richtext = 7;
inline constexpr int hap = 8;
inline constexpr int pdf = 9;
inline constexpr int not_a_media = 10;
}  // namespace kvn_media_kind

class kvn_cached_media : public kvn_media_frames {
public:
    using clip_ref = kvn_wptr<kvn_clip>;
    using clip_set = std::set<clip_ref>;

    // config: the settings store (outlives the media), read by the kinds
    // and the base's frame-cache folder and frame-rate warning.
    explicit kvn_cached_media(kvn_config& config);
    ~kvn_cached_media() override;
    kvn_cached_media(const kvn_cached_media&) = delete;
    kvn_cached_media& operator=(const kvn_cached_media&) = delete;

    // --- virtual operations -------------------------------------------------
    virtual void write_settings_xml(TiXmlElement* parent);
    virtual void register_user(clip_ref clip);
    virtual void read_settings_xml(TiXmlElement* parent);
    // A new media duplicating this one (owned by the cache), or null.
    virtual kvn_cached_media* export_settings_element();
    // osc_id: the addressed widget's OSC id, empty when the message carries
    // none (when present it is the message's first argument).
    virtual bool process_osc_message(const kvn_osc_received_message& message, const std::string& osc_id);
    virtual int get_media_kind() const = 0;
    virtual bool openVerifyInit(const wxString& name) = 0;
    virtual void prepare_frame(int frame, int frames_ahead);
    // frame: the frame index in, the texture name out.
    void loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) override = 0;
    virtual void get_placeholder_texture(unsigned& texture);
    virtual void on_user_count_changed(int active_users);
    virtual void set_user_active(bool active, clip_ref clip);
    virtual void release_unused_frames();
    virtual void get_speed_range(float& lowest, float& highest);
    virtual void set_speed(clip_ref clip, double& speed);
    virtual void seek(clip_ref clip, std::int32_t frame, double& fraction);
    virtual std::pair<std::int64_t, std::int64_t> get_reserved_pair(clip_ref clip);
    virtual bool supports_play_mode(const wxString& mode);
    virtual bool is_frame_ready(clip_ref clip);
    virtual std::pair<double, double> get_output_scale(float x_factor, float y_factor);
    virtual wxString get_info_text(clip_ref clip);
    // Stores the flag and answers the new frame_size.
    virtual std::int32_t set_alpha(bool flag);
    virtual void set_mt_compressed(bool flag);
    virtual void set_stored_without_dxt(bool flag);
    virtual bool has_alpha() const;
    virtual bool is_mt_compressed() const;
    virtual bool is_stored_without_dxt() const;
    virtual bool is_synchronizable() const;
    virtual bool has_embedded_document() const;
    virtual bool has_audio() const;
    virtual void set_audio_mapping(clip_ref clip, const std::vector<int>& routing);
    virtual bool ptz_is_supported() const;
    virtual bool ptz_command(const wxString& command, const std::vector<float>& arguments);
    virtual bool shows_layer_widgets() const;
    virtual bool supports_slow_motion_shader() const;
    virtual bool uses_yuv420_shader() const;
    virtual bool needs_conversion_shader() const;
    virtual wxString get_shader_name() const;
    virtual wxString get_slow_motion_shader_name() const;
    // The record of frame index (the last frame past the end); the first
    // call creates frame_count records.
    virtual kvn_cachedmediaframe* get_cached_frame(unsigned index);
    virtual void on_pointer_event(float x, float y, int action);
    virtual void unregister_user(clip_ref clip);
    virtual void create_preloaded_decoders();
    virtual int get_preloaded_decoder_count();
    virtual bool supports_preloaded_decoders() const;
    virtual bool supports_reload() const;
    virtual wxString get_display_name() const;
    virtual wxString get_name() const;
    virtual wxDateTime get_cache_chunk(unsigned frame);
    virtual bool setup_frames(int width, int height, unsigned frame_count, float frame_duration, bool alpha);
    // width in the low 32 bits, height in the high 32 bits.
    virtual bool setup_frames_packed(std::uint64_t packed_size, unsigned frame_count, float frame_duration, bool alpha);

    // --- kvn_media_frames ---------------------------------------------------
    int frame_width() const override;
    int frame_height() const override;

    // --- non-virtual operations ---------------------------------------------
    void mark_user(bool add, clip_ref clip);
    int get_active_user_count() const;
    // 64-bit: a huge frame does not overflow.
    std::uint64_t get_frame_bytes_bgr() const;
    std::uint64_t get_frame_bytes_bgra() const;
    unsigned wrap_frame_index(float position) const;
    bool is_cache_complete() const;
    void set_filename(const wxFileName& name);
    static wxFileName get_cache_folder(kvn_config& config, const wxFileName& media_file, int kind);
    static void get_codec_preference(kvn_config& config, const wxFileName& file, wxString& preference, wxString& key);
    wxFileName copy_media_info() const;
    wxFileName get_source_filename() const;

    // Read access for the cache, the threads and the kinds.
    int get_width() const { return width; }
    int get_height() const { return height; }
    unsigned get_frame_count() const { return frame_count; }
    float get_frame_duration() const { return frame_duration; }
    std::int32_t get_frame_size() const { return frame_size; }
    bool is_internal() const { return internal; }
    bool is_opening() const { return opening; }
    const clip_set& get_users() const { return users; }
    const wxFileName& get_filename() const { return filename; }
    std::recursive_mutex& get_media_lock() const { return media_lock; }
    std::mutex& get_user_lock() const { return user_lock; }
    // Under user_lock only.
    clip_set& active_users_locked() { return active_users; }

    // The set that counts the frame store's memory (owned by the cache,
    // which attaches it before the first frame is made); null: uncounted.
    void attach_heap_frame_set(kvn_heap_frame_set* set) { heap_frame_set = set; }
    kvn_heap_frame_set* get_heap_frame_set() const { return heap_frame_set; }

    // Frame cache files carry the duration their frames were made with.
    void set_frame_duration(float milliseconds) { frame_duration = milliseconds; }
    // The loaded cache files (owned by the cache's owner, outliving the
    // media): the media's own go with it, before its frames.
    void attach_cache_files(kvn_cache_files* files) { cache_files = files; }

    // Set by the cache around openVerifyInit and from open_media's argument.
    void set_opening(bool value) { opening = value; }
    void set_internal(bool value) { internal = value; }

    wxString error_text;
    wxString video_info;
    wxString audio_info;
    wxString pixel_format_info;
    std::int32_t bit_rate = 0;
    // The sound of the media as the kind found it while opening (0: none).
    std::int32_t audio_channels = 0;
    std::int32_t audio_sample_rate = 0;
    std::int32_t audio_bit_rate = 0;
    bool cache_complete = false;

protected:
    kvn_config& config_;
    bool opening = false;
    mutable std::recursive_mutex media_lock;
    std::vector<std::unique_ptr<kvn_cachedmediaframe>> frames;
    kvn_heap_frame_set* heap_frame_set = nullptr;
    kvn_cache_files* cache_files = nullptr;
    bool internal = false;
    bool alpha = false;
    bool stored_without_dxt = false;
    bool mt_compressed = false;
    wxFileName filename;
    wxFileName cache_folder;
    std::int32_t width = 0;
    std::int32_t height = 0;
    unsigned frame_count = 0;
    float frame_duration = 0.0f;
    std::int32_t frame_size = 0;
    clip_set users;
    clip_set active_users;
    mutable std::mutex user_lock;

    // The frame store without taking a lock (the pooled kinds wrap it in
    // media_lock).
    kvn_cachedmediaframe* cached_frame_unlocked(unsigned index);

private:
    void compute_frame_size();
};
