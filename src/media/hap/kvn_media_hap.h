// kvn_media_hap: the media kind of HAP movies (kind 8): movie files whose
// video stream holds block-compressed frames ("Hap1", "Hap5", "HapY",
// "HapM", and "Hap7" where the driver has BPTC). Frames are never turned
// into pixels on the processor: a decode thread with a GL context of its
// own unpacks the frames a clip will need soon into pixel buffers, and the
// GUI thread uploads them into the clip's compressed texture; the clip's
// conversion pass turns YCoCg into RGB. Hap Q Alpha frames are composed into
// RGBA pictures on the decode thread. The media has no sound.
//
// Ownership: the media owns its decode thread, the records between the two
// threads and their pixel buffers, and one texture per clip and frame
// offset. The decode pool and the clip speeds are the composition's and
// outlive every media.
//
// Threads: every operation on the GUI thread with the program's GL context
// current; the decode thread only through the frame queues.
#pragma once
#include <GL/glew.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "media/cache/kvn_cached_media.h"
#include "media/hap/kvn_hap_codec.h"
#include "media/hap/kvn_hap_frame_queues.h"

class kvn_clip_speeds;
class kvn_glslproxy;
class kvn_config;
class kvn_hap_decode_pool;
class kvn_hap_decode_thread;
class kvn_media_factory;

class kvn_media_hap : public kvn_cached_media {
public:
    using gl_support_source = std::function<kvn_hap_gl_support()>;

    // How long a draw waits for a frame being decoded before the clip's
    // last picture shows.
    static constexpr int frame_wait_ms = 4;

    kvn_media_hap(kvn_hap_decode_pool& pool, kvn_clip_speeds& speeds, kvn_config& config, gl_support_source gl);
    ~kvn_media_hap() override;

    // Registers kind 8 and the factory's HAP probe (the pool, the speeds and
    // the settings store outlive the factory); `gl` answers which
    // block formats the driver takes (read at every probe and open).
    static void register_kind(kvn_media_factory& factory, kvn_hap_decode_pool& pool, kvn_clip_speeds& speeds,
                              kvn_config& config, gl_support_source gl);

    int get_media_kind() const override;
    bool openVerifyInit(const wxString& name) override;
    void loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) override;
    void set_user_active(bool active, clip_ref clip) override;
    void release_unused_frames() override;
    void get_speed_range(float& lowest, float& highest) override;
    void set_speed(clip_ref clip, double& speed) override;
    bool is_frame_ready(clip_ref clip) override;
    bool is_synchronizable() const override;
    bool supports_slow_motion_shader() const override;
    bool needs_conversion_shader() const override;
    wxString get_shader_name() const override;
    wxString get_slow_motion_shader_name() const override;

    // The frames a clip at `frame` playing at `speed` needs soon.
    std::vector<unsigned> prefetch_window(float frame, double speed);
    const kvn_hap_codec& codec() const { return codec_; }
    // Pixel buffers made so far (each record has one, reused with it).
    std::size_t pixel_buffers_made() const { return pixel_buffers.size(); }

private:
    // One clip's texture for one frame offset.
    struct clip_texture {
        GLuint texture = 0;
        bool has_picture = false;
    };
    using offset_textures = std::map<int, clip_texture>;

    bool read_container(const std::string& path);
    bool start_decoding();
    kvn_hap_frame_queues::record make_record();
    clip_texture& texture_for(const clip_ref& clip, int offset);
    GLuint create_clip_texture() const;
    void upload(kvn_hap_frame_queues::record record, GLuint texture) const;
    static void delete_clip_textures(offset_textures& table);

    kvn_hap_decode_pool& pool;
    kvn_clip_speeds& speeds;
    gl_support_source gl;
    kvn_hap_codec codec_{""};
    std::size_t frame_bytes = 0;
    int prefetch_count = 3;
    std::unique_ptr<kvn_glslproxy> hapq_alpha_program;
    std::unique_ptr<kvn_hap_frame_queues> queues;
    std::unique_ptr<kvn_hap_decode_thread> decode_thread;
    std::string decode_path;
    std::vector<GLuint> pixel_buffers;
    std::set<unsigned> wanted_frames;
    std::map<const void*, offset_textures> clip_textures;
};
