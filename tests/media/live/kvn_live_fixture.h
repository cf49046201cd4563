// A media cache (over the fakes of the cache tests) with the live kind
// registered, and fake capture devices named through KVN_V4L2_FAKE for the
// life of the test, each fed by a frames file the test writes.
#pragma once
#include <cstdlib>
#include <fstream>

#include "foundation/report/kvn_translation.h"
#include "media/kvn_media_cache_fixture.h"
#include "media/live/kvn_livecapture.h"
#include "media/textures/kvn_texture_pool.h"
#include "platform/capture/kvn_capture_format.h"

namespace kvn_live_test {

// Sets KVN_V4L2_FAKE for its life and puts back what was there.
class fake_device_list {
public:
    fake_device_list() {
        if (const char* old = std::getenv("KVN_V4L2_FAKE")) saved_ = old;
    }
    ~fake_device_list() {
        if (saved_)
            ::setenv("KVN_V4L2_FAKE", saved_->c_str(), 1);
        else
            ::unsetenv("KVN_V4L2_FAKE");
    }
    void set(const std::string& list) { ::setenv("KVN_V4L2_FAKE", list.c_str(), 1); }

private:
    std::optional<std::string> saved_;
};

class live_test : public kvn_media_cache_test::media_cache_test {
protected:
    void SetUp() override {
        media_cache_test::SetUp();
        if (IsSkipped()) return;
        kvn_livecapture::register_kind(factory, **config, {});
        // The texture pool the rings take their textures from.
        make_cache();
    }

    // A frames file of count frames of the format, frame i filled with i + 1.
    std::string frames_file(const std::string& name, const kvn_capture_format& format, int count) {
        const std::string path = (home->root() / name).string();
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < count; ++i) out << std::string(format.frame_bytes(), static_cast<char>(i + 1));
        return path;
    }
    // One entry of the device list.
    std::string entry(const std::string& name, int width, int height, int fps, const std::string& code,
                      const std::string& file) {
        return name + "," + std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(fps) + "," +
               code + "," + file;
    }
    // A live media opened by itself (not through the cache).
    std::unique_ptr<kvn_livecapture> open_live(const wxString& name, bool& opened) {
        auto media = std::make_unique<kvn_livecapture>(**config);
        opened = media->openVerifyInit(name);
        return media;
    }

    fake_device_list devices;
};

}  // namespace kvn_live_test
