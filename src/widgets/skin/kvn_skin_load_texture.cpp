/*
 * Turns name parts into a picture path, opens the picture through the media cache and returns a
 * record with its texture. The parts are checked first, then the kept records are searched, and
 * only a miss opens the media and waits for its decoding. Hits and misses both end in
 * with_frame_texture, which fetches the texture anew for the returned copy.
 */
#include "widgets/skin/kvn_skin_load_texture.h"

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "foundation/gldraw/kvn_media_frames.h"
#include "foundation/report/kvn_report.h"
#include "widgets/kvn_app_media_opener.h"
#include "widgets/skin/kvn_skin_path.h"

namespace {

// How long a request waits for a picture that is still being decoded: the
// GUI thread must not stall for longer.
constexpr int skin_decode_polls = 20;
// With 20 polls this makes up to 21 draws with 20 sleeps between them.
constexpr auto skin_decode_poll_interval = std::chrono::milliseconds(10);

std::map<std::string, kvn_skin_texture>& skin_texture_map() {
    static std::map<std::string, kvn_skin_texture> map;
    return map;
}

// A part must name a single entry of its folder, so separators are refused. The test for two dots
// matches anywhere, so "a..b" is refused as well.
bool skin_name_part_is_safe(const std::string& part) {
    return !part.empty() && part.find('/') == std::string::npos && part.find('\\') == std::string::npos &&
           part.find("..") == std::string::npos;
}

// The record is taken by value: the texture number is updated in the returned copy, and the kept
// record stays as it was.
kvn_skin_texture with_frame_texture(kvn_skin_texture record) {
    unsigned frame = static_cast<unsigned>(record.texture);
    record.media->loadFrameIntoTexture(frame, kvn_wptr<kvn_clip>(), 0);
    record.texture = static_cast<int32_t>(frame);
    return record;
}

// A picture media takes its loader's result when it is drawn: each poll
// draws it once.
bool wait_for_decoded_picture(kvn_media_frames& media) {
    for (int poll = 0;; ++poll) {
        unsigned frame = 0;
        media.loadFrameIntoTexture(frame, kvn_wptr<kvn_clip>(), 0);
        // A width of 1 is taken to mean that only the placeholder is there so far.
        if (media.frame_width() != 1) return true;
        if (poll == skin_decode_polls) return false;
        std::this_thread::sleep_for(skin_decode_poll_interval);
    }
}

}  // namespace

kvn_skin_texture kvn_skin_load_texture(const char* part1, const char* part2, const char* part3, const char* part4,
                                       const char* part5, const char* part6, const char* part7, const char* part8) {
    // The parts "a" and "b" give "./skin/a/b.png". This relative form is the key of the map; the
    // full path is made only for opening.
    std::string path = "./skin";
    for (const char* part : {part1, part2, part3, part4, part5, part6, part7, part8}) {
        if (part == nullptr) continue;
        if (!skin_name_part_is_safe(part)) {
            KVN_ERROR("S041: Refused skin picture name part \"" + std::string(part) + "\"");
            return {};
        }
        path += "/" + std::string(part);
    }
    path += ".png";

    auto& map = skin_texture_map();
    if (const auto hit = map.find(path); hit != map.end()) return with_frame_texture(hit->second);

    kvn_media_opener* cache = media_opener();
    if (cache == nullptr) {
        KVN_ERROR("S042: No media cache to open the skin picture " + path);
        return {};
    }
    kvn_media_frames* media = cache->open_media(skin_full_path(wxString::FromUTF8(path)), true, false);
    if (media == nullptr) return {};

    const bool decoded = wait_for_decoded_picture(*media);
    kvn_skin_texture record;
    record.width = media->frame_width();
    record.height = media->frame_height();
    record.scale_x = 1.0;
    record.scale_y = 1.0;
    record.media = media;
    // A record made too early would keep the placeholder's size for every later request, so only
    // decoded pictures are entered.
    if (decoded) map[path] = record;
    return with_frame_texture(record);
}

void forget_skin_textures() { skin_texture_map().clear(); }
