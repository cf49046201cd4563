// A media kind for the media base tests: reports a chosen kind number,
// "opens" by taking the name and a given geometry, and records what the
// base tells it. The fixture gives each test its own per-user folders, one
// configuration store and a log recorder.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/filename.h>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_cached_media.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace kvn_test {

class media_base_fake : public kvn_cached_media {
public:
    explicit media_base_fake(kvn_config& config, int kind = kvn_media_kind::movie)
        : kvn_cached_media(config), kind_(kind) {}

    int get_media_kind() const override { return kind_; }
    bool openVerifyInit(const wxString& name) override {
        set_filename(wxFileName(name));
        return setup_frames(open_width, open_height, open_frames, open_duration, false);
    }
    void loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int /*offset*/) override { frame = 0; }
    void on_user_count_changed(int count) override { reported_counts.push_back(count); }
    bool setup_frames(int w, int h, unsigned count, float duration, bool with_alpha) override {
        ++setup_calls;
        return kvn_cached_media::setup_frames(w, h, count, duration, with_alpha);
    }

    wxFileName cache_folder_now() const { return get_source_filename(); }

    int open_width = 64;
    int open_height = 32;
    unsigned open_frames = 1;
    float open_duration = 40.0f;
    int setup_calls = 0;
    std::vector<int> reported_counts;

private:
    int kind_;
};

class media_base_test : public ::testing::Test {
protected:
    void SetUp() override {
        forget_logged_once_texts();
        cfg = std::make_unique<scratch_config>();
    }
    void TearDown() override { cfg.reset(); }

    // Log lines of KVN_INFO that contain part.
    std::vector<std::string> info_lines_with(const std::string& part) const {
        std::vector<std::string> found;
        for (const auto& text : log.texts(wxLOG_Message)) {
            if (text.find(part) != std::string::npos) found.push_back(text);
        }
        return found;
    }

    temp_home home;
    std::unique_ptr<scratch_config> cfg;  // one store for the whole test
    log_recorder log;
};

}  // namespace kvn_test
