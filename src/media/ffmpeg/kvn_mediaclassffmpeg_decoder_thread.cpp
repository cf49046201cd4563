// The decoder thread: follows the clip's position and hands pictures to
// the ring texture at the movie's pace and at the pace at which the GUI
// thread takes textures.
#include <wx/filename.h>
#include <wx/log.h>

#include <cfloat>
#include <cmath>
#include <exception>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder_state.h"
#include "media/kvn_syncmaster.h"
#include "platform/kvn_profiler_scope.h"

namespace {

void decoder_thread_log_debug(const char* function, const wxString& text) {
    if (!wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT)) return;
    wxLogger(wxLOG_Debug, __FILE__, __LINE__, function, wxLOG_COMPONENT).Log("%s", text);
}

constexpr std::chrono::milliseconds decoder_master_poll{10};
constexpr std::chrono::milliseconds decoder_idle_pause{5};
constexpr std::chrono::milliseconds decoder_wait_step{20};

}  // namespace

void t_decoder::state::run() {
    install_se_translator();
    set_thread_name("ffdecoder_" + wxFileName(wxString::FromUTF8(core->get_file_name())).GetFullName());
    if (!unpacker->start()) {
        decoder_thread_log_debug("t_decoder::Entry", "t_decoder::Entry() --- error exit");
        return;
    }
    try {
        follow_clip(frame_period());
    } catch (...) {
        // A failing pass ends the thread; the clip keeps the last pictures
        // it received.
        static kvn_caught_fault_report report("t_decoder: following the clip");
        report.report_current_exception();
    }
}

double t_decoder::state::frame_period() const {
    const double rate = core->has_video() ? core->frame_rate() : 30.0;
    return rate > 0.0 ? 1.0 / rate : 1.0 / 30.0;
}

bool t_decoder::state::next_position(double& time_ms, double& jump_ms, double& frame) {
    std::scoped_lock lock(sync_lock);
    if (!master) return false;
    master->get_sync_position(time_ms, jump_ms, frame);
    return true;
}

void t_decoder::state::follow_clip(double frame_period_s) {
    while (!stopping()) {
        if (sound_reset_pending.exchange(false) && source) output->reset_source(source.get());
        // Nothing of the old position is uploaded while a seek waits to be
        // carried out.
        if (unpacker->seek_pending()) {
            unpacker->frame_ready.wait_for(decoder_wait_step);
            continue;
        }
        double time_ms = 0.0;
        double jump_ms = -1.0;
        double frame = 0.0;
        if (!next_position(time_ms, jump_ms, frame)) {
            std::this_thread::sleep_for(decoder_master_poll);
            continue;
        }
        const double current_speed = speed.load();
        if (jump_ms >= 0.0 && current_speed != 0.0) {
            unpacker->frame_ready.try_wait();
            unpacker->request_seek(static_cast<std::int64_t>(jump_ms));
            continue;
        }
        bool have_frames = false;
        if (std::fabs(current_speed - 1.0) <= DBL_EPSILON) {
            push_audio(frame_period_s, time_ms / 1000.0);
            have_frames = true;
        } else if (current_speed <= -1.0) {
            have_frames = true;
        } else {
            have_frames = unpacker->picture_count() > 0;
        }
        if (!waiting.load()) {
            if (!have_frames) {
                unpacker->wake.post();
                std::this_thread::sleep_for(decoder_idle_pause);
                continue;
            }
            if (!upload_due_picture(frame)) return;
        }
        if (stopping()) return;
        wait_for_consumer(frame_period_s);
    }
}

void t_decoder::state::wait_for_picture_attempt(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!stopping()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        if (unpacker->frame_ready.wait_for(std::min(left, decoder_wait_step))) return;
    }
}

bool t_decoder::state::upload_due_picture(double frame) {
    if (!unpacker->at_end() && core->has_video() && unpacker->picture_count() == 0) {
        unpacker->wake.post();
        unpacker->frame_ready.try_wait();
        wait_for_picture_attempt(picture_wait_limit);
    }
    std::scoped_lock lock(unpacker->picture_lock);
    if (!ring) return false;
    t_unpacked_queue& pictures = unpacker->pictures;
    if (pictures.empty()) return true;
    unpacker->wake.post();
    // The picture whose time span holds a frame: the last queued one that
    // starts at or before it (frames of a variable rate leave gaps in the
    // numbers); the ones before it are too old. Queued pictures have not
    // been shown: the clip's current one goes up first. While the clip
    // plays, the next one follows at once, so that it is there when the
    // GUI thread draws its next frame (the ring texture keeps the current
    // one for the frames between).
    const auto last_due = [&](int target) {
        std::size_t due = 0;
        while (due + 1 < pictures.size() && pictures[due + 1].frame_number <= target) ++due;
        return due;
    };
    int target = static_cast<int>(std::floor(frame + 0.5));
    std::size_t due = last_due(target);
    if (pictures[due].frame_number > target && speed.load() > 0.0) due = last_due(++target);
    // Every picture is later: they wait for their time, but the very first
    // shows at once.
    if (pictures[due].frame_number > target && ring->get_uploaded_count() > 0) return true;
    pictures.erase(pictures.begin(), pictures.begin() + static_cast<std::ptrdiff_t>(due));
    const kvn_profiler_scope scope("upload_one_frame");
    // A picture that finds no write buffer (the GUI thread has not taken
    // the previous one yet) stays queued for the next pass; it goes only
    // once a later one is due.
    if (upload_record(pictures.front())) pictures.pop_front();
    return true;
}

// Picture lock held. False when the ring had no write buffer for it:
// committing an unwritten buffer would show a stale or half-made frame
// under this key.
bool t_decoder::state::upload_record(const t_unpacked_frame& record) {
    if (record.picture) {
        auto* buffer = static_cast<std::uint8_t*>(ring->get_write_buffer());
        if (!buffer) return false;
        if (planar) {
            const int width = picture_width;
            const int height = picture_height;
            const std::size_t luma =
                static_cast<std::size_t>(width) * static_cast<std::size_t>(height - height % 16 + 16);
            copy_yuv420_planes(record.picture, width, height, buffer, buffer + luma * 5 / 4, buffer + luma);
        } else {
            core->copy_frame_bgra(record.picture, buffer);
        }
        ring->commit(record.frame_number);
        return true;
    }
    if (record.data)
        return ring->upload(record.data, static_cast<std::size_t>(record.size), record.frame_number, false);
    return true;
}

void t_decoder::state::wait_for_consumer(double frame_period_s) {
    waiting.store(true);
    texture_consumed.wait_for(std::chrono::milliseconds(static_cast<std::int64_t>(frame_period_s * 1000.0 * 1.5)));
}
