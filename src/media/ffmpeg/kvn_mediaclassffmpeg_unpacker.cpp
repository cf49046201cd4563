#include "media/ffmpeg/kvn_mediaclassffmpeg_unpacker.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <utility>

extern "C" {
#include <libavutil/frame.h>
}

#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_heapmanager.h"
#include "media/ffmpeg/kvn_ffmpeg_audio_output_rate.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "platform/kvn_profiler_scope.h"

namespace {

std::atomic<int> unpacker_live_count{0};
std::atomic<int> unpacked_frame_init_failures{0};

void unpacker_log_debug(const char* function, const wxString& text) {
    if (!wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT)) return;
    wxLogger(wxLOG_Debug, __FILE__, __LINE__, function, wxLOG_COMPONENT).Log("%s", text);
}

// How long the thread sleeps between checks while it waits or idles.
constexpr std::chrono::milliseconds unpacker_wait_step{100};
constexpr std::chrono::milliseconds unpacker_idle_step{10};
// Decodes that produce no sound in a row before the pass goes on (the
// decode lock is not held forever by a stream that yields nothing).
constexpr int unpacker_empty_decode_limit = 64;
// The breath taken before a decode that failed is tried again.
constexpr std::chrono::milliseconds unpacker_retry_pause{2};

}  // namespace

t_unpacked_frame::~t_unpacked_frame() { release(); }

t_unpacked_frame::t_unpacked_frame(t_unpacked_frame&& other) noexcept
    : size(std::exchange(other.size, 0)),
      picture(std::exchange(other.picture, nullptr)),
      frame_number(other.frame_number),
      data(std::exchange(other.data, nullptr)) {}

t_unpacked_frame& t_unpacked_frame::operator=(t_unpacked_frame&& other) noexcept {
    if (this != &other) {
        release();
        size = std::exchange(other.size, 0);
        picture = std::exchange(other.picture, nullptr);
        frame_number = other.frame_number;
        data = std::exchange(other.data, nullptr);
    }
    return *this;
}

bool t_unpacked_frame::init(std::uint64_t new_size) {
    release();
    size = new_size;
    if (size > 0) {
        data = static_cast<std::uint8_t*>(size < cached_size ? std::malloc(size) : heap_cachemalloc(size));
    }
    if (data && size > 0) return true;
    const int failure = ++unpacked_frame_init_failures;
    unpacker_log_debug("t_unpacked_frame::init", wxString::Format("t_unpacked_frame::init fail %d", failure));
    return false;
}

void t_unpacked_frame::release() {
    if (data) {
        if (size < cached_size)
            std::free(data);
        else
            heap_cachefree(data);
        data = nullptr;
    }
    if (picture) av_frame_free(&picture);
}

// The unpacker keeps the shared heap manager while it lives: a block it
// gave out is known to it when the record goes back.
t_unpacker::t_unpacker(kvn_ffmpeg_decoder_core* decoding_core) : core(decoding_core) {
    kvn_heapmanager_acquire();
    ++unpacker_live_count;
}

t_unpacker::~t_unpacker() {
    end_and_join();
    flush();
    kvn_heapmanager_release();
    --unpacker_live_count;
}

int t_unpacker::live_count() { return unpacker_live_count.load(); }

bool t_unpacker::start() {
    try {
        thread = std::thread([this] { entry(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void t_unpacker::request_end() {
    end_requested.store(true);
    wake.post();
}

void t_unpacker::end_and_join() {
    request_end();
    if (thread.joinable()) thread.join();
}

void t_unpacker::request_seek(std::int64_t target_ms) {
    seek_target.store(target_ms);
    wake.post();
}

void t_unpacker::flush() {
    t_unpacked_queue dropped_pictures;
    t_unpacked_queue dropped_sounds;
    {
        std::scoped_lock lock(picture_lock);
        dropped_pictures.swap(pictures);
    }
    {
        std::scoped_lock lock(sound_lock);
        dropped_sounds.swap(sounds);
    }
}

std::size_t t_unpacker::picture_count() {
    std::scoped_lock lock(picture_lock);
    return pictures.size();
}

void t_unpacker::entry() {
    install_se_translator();
    set_thread_name("ffunpacker_" + wxFileName(wxString::FromUTF8(core->get_file_name())).GetFullName());
    while (!should_end() && !wake.wait_for(unpacker_wait_step)) {
    }
    last_result.store(kvn_ffmpeg_code::ok);
    try {
        queue_picture_decoded_before();
        while (!should_end()) run_pass();
    } catch (const std::exception& error) {
        KVN_INFO(std::string("t_unpacker: unpack ex (") + error.what() + ") ");
        idle_until_end();
    } catch (...) {
        static kvn_caught_fault_report report("t_unpacker: unpacking");
        report.report_current_exception();
        idle_until_end();
    }
}

// A core that was opened to verify the file has decoded its first
// picture already: it is the first one queued, not lost.
void t_unpacker::queue_picture_decoded_before() {
    std::scoped_lock lock(decode_lock);
    if (!core->has_video()) return;
    AVFrame* frame = nullptr;
    core->take_decoded_frame(&frame);
    if (!frame) return;
    t_unpacked_frame record;
    record.set_picture(frame);
    record.frame_number = static_cast<std::int32_t>(core->frames_from_ms(core->current_ms()));
    append_picture(std::move(record));
}

void t_unpacker::idle_until_end() {
    while (!should_end()) std::this_thread::sleep_for(unpacker_idle_step);
}

// Waits until the decoder asks for work, a seek is asked for or the
// thread is to end.
void t_unpacker::wait_for_work() {
    while (!should_end()) {
        if (wake.wait_for(unpacker_wait_step)) return;
        if (seek_pending()) return;
    }
}

void t_unpacker::run_pass() {
    if ((picture_count() >= picture_queue_limit || at_end()) && !seek_pending()) wait_for_work();
    if (should_end()) return;
    {
        std::scoped_lock lock(decode_lock);
        if (const std::int64_t target = seek_target.exchange(-1); target >= 0 && seek_handler) seek_handler(target);
        if (core->has_audio()) {
            unpack_sound();
            if (!core->has_video() && at_end()) return;
        }
        unpack_pictures();
    }
    const kvn_ffmpeg_result result = last_result.load();
    if (result != kvn_ffmpeg_code::ok && result != kvn_ffmpeg_code::video_end)
        std::this_thread::sleep_for(unpacker_retry_pause);
}

// Fills the sound queue to about half a second; a failed decode is covered
// with silence.
void t_unpacker::unpack_sound() {
    const std::int64_t target =
        static_cast<std::int64_t>(core->audio_channels()) * (kvn_audio_output_rate() / 1000) * 1000;
    std::int64_t sum = 0;
    {
        std::scoped_lock lock(sound_lock);
        for (const t_unpacked_frame& chunk : sounds) sum += static_cast<std::int64_t>(chunk.size);
    }
    last_result.store(kvn_ffmpeg_code::ok);
    int empty_decodes = 0;
    while (sum < target && !should_yield() && empty_decodes < unpacker_empty_decode_limit) {
        const kvn_ffmpeg_result result = core->decode_next_audio();
        last_result.store(result);
        if (result != kvn_ffmpeg_code::ok) {
            append_sound(nullptr, target - sum);
            return;
        }
        const std::int32_t produced = core->get_audio_bytes();
        empty_decodes = produced > 0 ? 0 : empty_decodes + 1;
        append_sound(core->get_audio_data(), produced);
        sum += produced;
    }
}

// Queues count bytes (silence for null) in chunks of at most
// sound_chunk_bytes; a chunk that gets no memory is dropped.
void t_unpacker::append_sound(const std::uint8_t* bytes, std::int64_t count) {
    for (std::int64_t offset = 0; offset < count; offset += sound_chunk_bytes) {
        const std::int64_t length = std::min<std::int64_t>(sound_chunk_bytes, count - offset);
        t_unpacked_frame chunk;
        if (!chunk.init(static_cast<std::uint64_t>(length))) continue;
        if (bytes)
            std::memcpy(chunk.data, bytes + offset, static_cast<std::size_t>(length));
        else
            std::memset(chunk.data, 0, static_cast<std::size_t>(length));
        std::scoped_lock lock(sound_lock);
        sounds.push_back(std::move(chunk));
    }
}

void t_unpacker::take_wanted_picture(t_unpacked_frame record) {
    if (first_wanted_frame < 0) {
        append_picture(std::move(record));
        return;
    }
    if (record.frame_number < first_wanted_frame) {
        held_back = std::move(record);
        return;
    }
    if (record.frame_number > first_wanted_frame && held_back.picture) append_picture(std::move(held_back));
    held_back = t_unpacked_frame{};
    first_wanted_frame = -1;
    append_picture(std::move(record));
}

void t_unpacker::append_picture(t_unpacked_frame record) {
    std::scoped_lock lock(picture_lock);
    pictures.push_back(std::move(record));
}

// Fills the picture queue to four records: decoded pictures, or
// placeholders for a file without video. A failed decode ends the step (it
// is tried again in the next pass). Pictures before the first wanted frame
// are dropped unseen; a seek asked for ends the step.
void t_unpacker::unpack_pictures() {
    while (picture_count() < picture_queue_limit && !should_yield()) {
        t_unpacked_frame record;
        if (core->has_video()) {
            const kvn_profiler_scope scope("unpack_one_frame");
            const kvn_ffmpeg_result result = core->decode_next_video();
            last_result.store(result);
            if (result == kvn_ffmpeg_code::ok) {
                AVFrame* frame = nullptr;
                core->take_decoded_frame(&frame);
                record.set_picture(frame);
                record.frame_number = static_cast<std::int32_t>(core->frames_from_ms(core->current_ms()));
                if (frame) take_wanted_picture(std::move(record));
                if (first_wanted_frame >= 0) continue;
            }
            frame_ready.post();
            if (result != kvn_ffmpeg_code::ok) {
                // The wanted frame lies beyond the last: the last shows.
                if (held_back.picture) append_picture(std::move(held_back));
                first_wanted_frame = -1;
                return;
            }
        } else {
            last_result.store(kvn_ffmpeg_code::ok);
            if (!record.init(4)) return;
            std::memset(record.data, 0, 4);
            record.frame_number = placeholder_counter.fetch_add(1);
            append_picture(std::move(record));
            frame_ready.post();
        }
    }
}
