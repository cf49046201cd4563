// The decoders of a movie media: one per clip that shows it, and a pool of
// decoders prepared ahead of use (a stack: appended and taken at the end).
#include <exception>
#include <memory>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder.h"
#include "media/kvn_clip_syncmasters.h"

// When no decoder can be made, the clip stays out of the map and decoder_for gives null for it; a
// later activation tries again.
void kvn_ffmpegmedia::add_decoder(const clip_ref& clip) {
    if (!clip) return;
    // A clip never has two decoders: a second activation keeps the first.
    if (decoder_for(clip)) return;
    decoder_ptr decoder = get_or_create_decoder();
    if (!decoder) return;
    decoder->set_sync_master(syncmasters.syncmaster_of(clip));
    decoders.emplace(clip, std::move(decoder));
}

// Walks the whole map and compares owner records instead of looking the key up, so one call with
// an empty reference clears the entries of every clip that is gone.
void kvn_ffmpegmedia::remove_decoder(const clip_ref& clip) {
    bool removed = false;
    for (auto entry = decoders.begin(); entry != decoders.end();) {
        // An empty reference stands for clips that have gone already.
        const bool matches = clip ? entry->first.owner_record() == clip.owner_record() : !entry->first;
        if (!matches) {
            ++entry;
            continue;
        }
        stop_decoder(entry->second);
        entry = decoders.erase(entry);
        removed = true;
    }
    // The prepared decoders go too once a clip has lost its own; the next add_decoder then builds
    // one from the file.
    if (removed) trim_pool(0);
}

void kvn_ffmpegmedia::trim_pool(std::size_t count) {
    while (pool.size() > count) {
        stop_decoder(pool.back());
        pool.pop_back();
    }
}

kvn_ffmpegmedia::decoder_ptr kvn_ffmpegmedia::get_or_create_decoder() {
    if (!pool.empty()) {
        decoder_ptr decoder = std::move(pool.back());
        pool.pop_back();
        return decoder;
    }
    return create_decoder(make_core());
}

// Null stands for a failure: add_decoder, create_preloaded_decoders and open_and_verify each test
// for it. The core is used up either way.
kvn_ffmpegmedia::decoder_ptr kvn_ffmpegmedia::create_decoder(std::unique_ptr<kvn_ffmpeg_decoder_core> core) {
    try {
        return t_decoder::create(std::move(core), planar, audio_output);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<kvn_ffmpeg_decoder_core> kvn_ffmpegmedia::make_core() const {
    return std::make_unique<kvn_ffmpeg_decoder_core>(filename.GetFullPath().utf8_string());
}

void kvn_ffmpegmedia::create_preloaded_decoders() {
    const int target = config_.get_int("/media/ffmpeg/", "preloaded_decoders", 1);
    // Decoders already in the pool count: with a target of 3 and one left there by
    // open_and_verify, two are made. The size is cast to int so that a negative setting makes
    // none; compared as unsigned it would be huge.
    while (static_cast<int>(pool.size()) < target) {
        decoder_ptr decoder = create_decoder(make_core());
        // A failure does not grow the pool, so going on could repeat the attempt without end.
        if (!decoder) {
            KVN_INFO(
                "P003: Performance error: memory pressure while creating preloaded decoders, please use less "
                "preloaded decoders");
            return;
        }
        pool.push_back(std::move(decoder));
    }
}

t_decoder* kvn_ffmpegmedia::decoder_for(const clip_ref& clip) const {
    if (!clip) return nullptr;
    const auto found = decoders.find(clip);
    return found == decoders.end() ? nullptr : found->second.get();
}

void kvn_ffmpegmedia::stop_decoder(const decoder_ptr& decoder) {
    if (decoder) decoder->stop();
}
