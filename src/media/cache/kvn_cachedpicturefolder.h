// kvn_cachedpicturefolder: a numbered sequence of pictures in one folder
// played as the frames of one media (media kind 0). Its name is the path of
// one picture of the sequence; it finds the others by the same pattern
// (kvn_image_sequence.h), sorts them by plain string order, and decodes a
// picture into the frame store when its frame is first drawn, scaled to the
// first picture's size (float and 16-bit pictures clipped to 8 bits a
// channel). The frames reach clips through the pooled upload.
//
// Threads: opened on the GUI thread; prepare_frame runs on the GUI thread
// and on the compression thread, one decode at a time in the whole process.
// picture_files and chunk_source_times are written only while opening.
#pragma once
#include <wx/arrstr.h>
#include <wx/datetime.h>

#include <map>
#include <vector>

#include "media/cache/kvn_pooledmedia.h"
#include "media/compression/kvn_compression_settings_question.h"

class kvn_config;
class kvn_media_factory;
class kvn_modal_dialogs;

class kvn_cachedpicturefolder : public kvn_pooledmedia {
public:
    kvn_cachedpicturefolder(kvn_config& config, kvn_compression_settings_question question);
    ~kvn_cachedpicturefolder() override;

    // Registers the kind's constructor and the factory's sequence probe,
    // which asks its question through dialogs and keeps the answers in the
    // store (both must outlive the factory; the folders read the store too). question: asked by every folder
    // that opens.
    static void register_kind(kvn_media_factory& factory, kvn_modal_dialogs& dialogs, kvn_config& config,
                              kvn_compression_settings_question question);

    int get_media_kind() const override;
    bool openVerifyInit(const wxString& name) override;
    // Decodes picture frame into its empty record; frames_ahead plays no part.
    void prepare_frame(int frame, int frames_ahead) override;
    void loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) override;
    bool supports_slow_motion_shader() const override;
    // A reload opens the folder afresh: pictures added or removed since count,
    // and the compression question is asked again.
    bool supports_reload() const override;
    // The newest picture time of the 50-frame chunk holding frame (time 0
    // when the chunk has none).
    wxDateTime get_cache_chunk(unsigned frame) override;

    // The sorted pictures: entry i is frame i.
    const wxArrayString& get_picture_files() const { return picture_files; }

    static constexpr int chunk_frames = 50;

private:
    bool collect_pictures();
    void collect_chunk_times();
    bool read_first_picture_size(int& picture_width, int& picture_height);
    bool apply_frame_rate();

    wxArrayString picture_files;
    std::map<int, wxDateTime> chunk_source_times;
    // The last decoded frame, reused by the next (under the load lock).
    std::vector<unsigned char> decoded_pixels;
    kvn_compression_settings_question compression_question;
};
