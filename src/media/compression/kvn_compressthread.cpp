/*
 * Packs the frames of queued chunks into cache files on a worker thread. queue_chunk fills a work
 * map under one lock; run takes a chunk per round through pop_work and gives it to work_chunk,
 * which tries the existing file first and otherwise writes a new one frame by frame through
 * compress_frame. The two work buffers belong to the chunk being written. Frame results keep
 * failure, thread stop and an abandoned media apart, because each is cleaned up differently.
 */
#include "media/compression/kvn_compressthread.h"

#include <wx/filename.h>
#include <wx/strconv.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>

#include "foundation/report/kvn_report.h"
#include "kvn_mt_utils.h"
#include "media/cache/kvn_cache_files.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_cachedmediaframe.h"
#include "media/cache/kvn_medialoader.h"
#include "platform/kvn_file_mapping.h"

namespace {

namespace cfmt = kvn_cache_file_format;

// Stores the value low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
// The unsigned copy keeps negative values free of signed shifts.
void cthread_put_int32(char* at, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFFu);
}

std::int32_t cthread_local_seconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<std::int32_t>(now + local.tm_gmtoff);
}

// Counts the frames of the chunk that starts at first; the last chunk may be shorter. The 64-bit
// subtraction keeps a first beyond the end from wrapping: 120 frames with first 130 leave -10,
// clamped to 0.
std::int32_t cthread_chunk_frames(const kvn_cached_media& media, std::int32_t first) {
    const std::int64_t left = static_cast<std::int64_t>(media.get_frame_count()) - first;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, cfmt::chunk_frames));
}

bool cthread_sleep_unless(const std::atomic<bool>& stop, int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return !stop.load();
}

}  // namespace

kvn_compressthread::kvn_compressthread(kvn_compressthread_links given) : links(std::move(given)) {
    if (!links.files) throw std::invalid_argument("kvn_compressthread needs the cache files");
}

kvn_compressthread::~kvn_compressthread() { stop_and_wait(); }

// Fills a zeroed header, so bytes without a value stay zero, and returns the offset where the
// first frame record is to start. frame may lie anywhere in its chunk.
std::int32_t kvn_compressthread::write_chunk_file(std::ostream& stream, const kvn_cached_media& media,
                                                  std::int32_t frame) {
    char header[cfmt::header_size] = {};
    std::memcpy(header, cfmt::magic, std::strlen(cfmt::magic));
    cthread_put_int32(header + 32, cfmt::format_version);
    cthread_put_int32(header + 36, cfmt::software_version);
    cthread_put_int32(header + 40, cthread_local_seconds());
    cthread_put_int32(header + 44, cthread_chunk_frames(media, cache_chunk_first_frame(frame)));
    cthread_put_int32(header + 48, cfmt::first_record_offset);
    std::memcpy(header + 52, media.is_stored_without_dxt() ? "kvn5" : "kvn6", 4);
    cthread_put_int32(header + 56, media.get_width());
    cthread_put_int32(header + 60, media.get_height());
    cthread_put_int32(header + 64, static_cast<std::int32_t>(media.get_frame_duration() * 1000.0f));
    const wxString name = media.get_filename().GetFullName().Left(255);
    const wxCharBuffer local = name.mb_str(wxConvLibc);
    // Left counts characters, which can take several bytes each, so the byte length is capped
    // again. The name fills at most bytes 68 to 322 (68 + 255 = 323), which leaves byte 323 as its
    // terminating zero before the field at 324.
    const std::size_t length = std::min<std::size_t>(local.data() ? std::strlen(local.data()) : 0, 255);
    if (length) std::memcpy(header + 68, local.data(), length);
    std::memcpy(header + 324, "win32", 5);
    stream.write(header, cfmt::header_size);
    return cfmt::first_record_offset;
}

void kvn_compressthread::queue_chunk(kvn_cached_media& media, std::int32_t frame) {
    if (media.get_media_kind() > kvn_media_kind::reserved_frame_cached) return;
    if (frame < 0 || media.get_frame_count() == 0) return;
    const std::int32_t first = cache_chunk_first_frame(frame);
    if (first >= static_cast<std::int64_t>(media.get_frame_count())) return;
    {
        std::lock_guard<std::mutex> hold(lock);
        compression_work& entry = work[&media];
        // Only a chunk not yet pending adds to total, so asking for two frames of one chunk counts
        // its frames once.
        if (entry.pending.insert(first).second) entry.total += cthread_chunk_frames(media, first);
    }
    publish_work();
}

// Returns once the worker has let go of the media. The entry is erased first so that pop_work
// cannot choose it again, and the wake makes a worker held by a pause look at its leave condition.
// It must not be called on the worker while that works on this media, as it would wait for itself.
void kvn_compressthread::remove_media(const kvn_cached_media& media) {
    {
        std::unique_lock<std::mutex> hold(lock);
        work.erase(const_cast<kvn_cached_media*>(&media));
        if (current == &media) {
            abandoning.store(true);
            pause.wake();
            left_media.wait(hold, [this, &media] { return current != &media; });
        }
    }
    publish_work();
}

// The flag is cleared under the same lock as current, so an abandon meant for this media cannot
// reach the next one.
void kvn_compressthread::finish_current() {
    std::lock_guard<std::mutex> hold(lock);
    current = nullptr;
    abandoning.store(false);
    left_media.notify_all();
}

void kvn_compressthread::toggle_suspended(kvn_cached_media& media) {
    // The progress rows show the click themselves; a republished work map
    // would rebuild them.
    std::lock_guard<std::mutex> hold(lock);
    // A media without work gets an entry here. It keeps the flag for chunks queued later, because
    // pop_work passes over suspended entries before it erases empty ones.
    compression_work& entry = work[&media];
    entry.suspended = !entry.suspended;
}

compression_work_map kvn_compressthread::work_copy() const {
    std::lock_guard<std::mutex> hold(lock);
    return work;
}

void kvn_compressthread::publish_work() {
    if (links.set_work) links.set_work(work_copy());
}

bool kvn_compressthread::pop_work(kvn_cached_media*& media, std::int32_t& first) {
    std::lock_guard<std::mutex> hold(lock);
    for (auto entry = work.begin(); entry != work.end(); ++entry) {
        if (entry->second.suspended) continue;
        if (entry->second.pending.empty()) {
            work.erase(entry);
            return false;
        }
        media = entry->first;
        first = *entry->second.pending.begin();
        // Set under the lock that guards the choice: remove_media either erases the entry before
        // this or finds current set and waits.
        current = media;
        // A media still opening keeps its chunk queued, so a later round can take it up again.
        if (!media->is_opening()) entry->second.pending.erase(entry->second.pending.begin());
        return true;
    }
    return false;
}

// Buffer a holds the packer's input; b is scratch space in fill_input and then takes the packed
// stream. With cs 2000 and us 8000, a needs 8000 bytes and b the larger of 8000 and the bound for
// 8000.
bool kvn_compressthread::allocate_buffers(std::size_t cs, std::size_t us) {
    // The packed stream of the largest input must fit in buffer b as well.
    const std::size_t input = std::max(cs, us);
    const std::size_t b_size = std::max(us, mt_compress_bound(static_cast<std::int32_t>(input)));
    try {
        if (work_buffer_a.size() < input) work_buffer_a.assign(input, 0);
        if (work_buffer_b.size() < b_size) work_buffer_b.assign(b_size, 0);
    } catch (const std::bad_alloc&) {
        release_buffers();
        KVN_ERROR(std::string("compressor: no memory allocable"));
        return false;
    }
    return true;
}

void kvn_compressthread::release_buffers() {
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<char>().swap(work_buffer_a);
    std::vector<char>().swap(work_buffer_b);
}

void kvn_compressthread::mark_chunk_frames(bool flag, kvn_cached_media& media, std::int32_t first) {
    const std::int32_t count = cthread_chunk_frames(media, first);
    for (std::int32_t i = 0; i < count; ++i) {
        if (kvn_cachedmediaframe* record = media.get_cached_frame(static_cast<unsigned>(first + i)))
            record->pinned.store(flag);
    }
}

void kvn_compressthread::report_status(kvn_cached_media& media) {
    std::int32_t total = 0;
    std::int32_t done = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto entry = work.find(&media);
        if (entry != work.end()) {
            done = ++entry->second.done;
            total = entry->second.total;
            // The callback runs with the lock held, so it must not call anything here that takes
            // it, such as work_copy.
            if (links.update_progress) links.update_progress(&media, total, done);
        }
    }
    if (!links.send_status) return;
    const float fraction = total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
    links.send_status(media.get_filename().GetFullPath().ToStdString(), fraction);
}

void kvn_compressthread::run() {
    while (!stop_requested()) {
        pause.stop_check([this] { return stop_requested(); });
        if (!cthread_sleep_unless(stopping, 10)) return;
        kvn_cached_media* media = nullptr;
        std::int32_t first = 0;
        if (!pop_work(media, first)) continue;
        const bool go_on = media->is_opening() || work_chunk(*media, first);
        // Comes before the return below as well, or a remove_media waiting for this media would
        // not wake.
        finish_current();
        if (!go_on) return;
    }
}

// Returns false only when the thread is to stop. A failed or abandoned chunk gives true, so run
// goes on with other work.
bool kvn_compressthread::work_chunk(kvn_cached_media& media, std::int32_t first) {
    if (kvn_readcache(media, first, *links.files)) return true;
    KVN_INFO("corrupt or missing cache, re-build");
    const std::string path = cache_chunk_file_name(media, first).GetFullPath().utf8_string();
    const std::string temporary = path + ".part";
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    if (!stream) {
        KVN_ERROR("Cannot create cache file " + temporary);
        fail_chunk(media, first);
        return true;
    }
    // Both returns after this point come after the name is set back to no_write_lock.
    links.files->lock_names.set_write_lock_name(path);
    std::int64_t record_offset = write_chunk_file(stream, media, first);
    stream.put('\0');
    const std::size_t cs = static_cast<std::size_t>(std::max(media.get_frame_size(), 0));
    const std::size_t us = static_cast<std::size_t>(media.get_frame_bytes_bgra());
    bool failed = !allocate_buffers(cs, us);
    bool stopped = false;
    bool abandoned = false;
    if (!failed) {
        mark_chunk_frames(true, media, first);
        const std::int32_t count = cthread_chunk_frames(media, first);
        for (std::int32_t i = 0; i < count && !failed && !stopped && !abandoned; ++i) {
            const frame_result result = compress_frame(media, first + i, stream, record_offset, path);
            failed = result == frame_result::failed;
            stopped = result == frame_result::stopped;
            abandoned = result == frame_result::abandoned;
        }
    }
    stream.close();
    // Checked after close, because closing flushes the last bytes and a full disk may show only
    // then.
    if (!failed && !stopped && !abandoned && stream.fail()) {
        KVN_ERROR("Cannot write cache file " + temporary);
        failed = true;
    }
    if (!failed && !stopped && !abandoned) {
        // Renamed over the old file: a reader's mapping of it stays intact.
        std::filesystem::rename(temporary, path, error);
        if (error) {
            KVN_ERROR("Cannot write cache file " + path);
            failed = true;
        }
    }
    links.files->lock_names.set_write_lock_name(cfmt::no_write_lock);
    if (stopped || abandoned) {
        // The media is going (or the thread ends): its frames are not
        // touched again and the unfinished file goes.
        std::filesystem::remove(temporary, error);
        release_buffers();
        return !stopped;
    }
    mark_chunk_frames(false, media, first);
    if (failed) {
        std::filesystem::remove(temporary, error);
        fail_chunk(media, first);
    }
    release_buffers();
    return true;
}

void kvn_compressthread::fail_chunk(const kvn_cached_media& media, std::int32_t first) {
    const wxString name = media.get_filename().GetName();
    KVN_ERROR(
        wxString::Format("Compression of %s frames %i-%i failed.\nBuilt in encoder failed. Please use the "
                         "standalone encoder.",
                         name, static_cast<int>(first), static_cast<int>(first + 49)));
    // A stale or broken file of the chunk goes, unless a reader holds it.
    const std::string path = cache_chunk_file_name(media, first).GetFullPath().utf8_string();
    std::error_code error;
    if (!file_mapping::is_held(path)) std::filesystem::remove(path, error);
}

kvn_compressthread::frame_result kvn_compressthread::wait_for_frame_data(kvn_cached_media& /*media*/, std::int32_t n,
                                                                         kvn_cachedmediaframe& record,
                                                                         const std::string& path) {
    // Only the sleeps count, so time held by a pause does not use up the timeout. With a timeout
    // of 250, the format is looked at after 0, 100, 200 and 300, and the wait fails at 300 if it
    // is still 0.
    int waited = 0;
    while (record.get_format() == 0) {
        if (waited >= links.frame_data_timeout_ms) {
            KVN_INFO(wxString::Format("no frame data during compression of frame %i %s", static_cast<int>(n),
                                      wxString::FromUTF8(path)));
            return frame_result::failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pause.stop_check([this] { return must_leave(); });
        if (must_leave()) return leave_result();
        waited += 100;
    }
    // Here written says only that the record has data; compress_frame goes on with this value and
    // passes the others up.
    return frame_result::written;
}

// Leaves the packer's input in buffer a and returns its byte count: us for media stored without
// DXT, otherwise cs. Frames already in a DXT format are only unpacked; others go through buffer b
// and are encoded to DXT5. Quality 0 or a missing quality link picks fastdxtc, 2 picks squish, and
// other values pick stb.
std::size_t kvn_compressthread::fill_input(kvn_cached_media& media, kvn_cachedmediaframe& record) {
    const std::size_t cs = static_cast<std::size_t>(std::max(media.get_frame_size(), 0));
    const std::size_t us = static_cast<std::size_t>(media.get_frame_bytes_bgra());
    if (media.is_stored_without_dxt()) {
        record.decompress_into(work_buffer_a.data(), us);
        return us;
    }
    const std::int32_t format = record.get_format();
    if (format == kvn_frame_format::dxt1 || format == kvn_frame_format::dxt5 || format == kvn_frame_format::lz4_dxt5) {
        record.decompress_into(work_buffer_a.data(), cs);
        return cs;
    }
    record.decompress_into(work_buffer_b.data(), us);
    mt_flip_it_bgra(work_buffer_b.data(), static_cast<int>(us));
    const int quality = links.quality ? links.quality() : 0;
    const int w = media.get_width();
    const int h = media.get_height();
    if (quality == 0) {
        mt_compress_dxt5_fastdxtc(work_buffer_b.data(), work_buffer_a.data(), w, h);
    } else if (quality == 2) {
        mt_compress_dxt5_squish_fast(work_buffer_b.data(), work_buffer_a.data(), w, h);
    } else {
        mt_compress_dxt5_stb(work_buffer_b.data(), work_buffer_a.data(), w, h);
    }
    return cs;
}

kvn_compressthread::frame_result kvn_compressthread::compress_frame(kvn_cached_media& media, std::int32_t n,
                                                                    std::ostream& stream, std::int64_t& record_offset,
                                                                    const std::string& path) {
    // Checked per frame, so a pause or an abandon need not wait for the whole chunk.
    pause.stop_check([this] { return must_leave(); });
    if (must_leave()) return leave_result();
    try {
        media.prepare_frame(n, 4);
    } catch (const std::exception& fault) {
        KVN_ERROR(std::string("compressor: _crm->loadFrame crashed, restart recommended"));
        KVN_INFO(std::string("compressor: ") + fault.what());
        return frame_result::failed;
    }
    kvn_cachedmediaframe* record = media.get_cached_frame(static_cast<unsigned>(n));
    if (!record) return frame_result::failed;
    const frame_result waited = wait_for_frame_data(media, n, *record, path);
    if (waited != frame_result::written) return waited;
    const std::size_t input = fill_input(media, *record);
    const std::size_t packed = mt_compress(work_buffer_a.data(), static_cast<std::int32_t>(input), work_buffer_b.data(),
                                           static_cast<std::int32_t>(work_buffer_b.size()), MT_COMP_LZ4);
    // Offsets are stored as signed 32-bit values, so a record ending past 0x7fffffff fails before
    // it is written.
    if (packed == 0 || record_offset + 4 + static_cast<std::int64_t>(packed) > 0x7fffffff) return frame_result::failed;
    stream.seekp(record_offset);
    // Each record begins with the offset of the next one: at 1000 with 500 packed bytes, 1504 is
    // stored at 1000 and the data fills 1004 to 1503.
    record_offset += 4 + static_cast<std::int64_t>(packed);
    char next[4];
    cthread_put_int32(next, static_cast<std::int32_t>(record_offset));
    stream.write(next, 4);
    stream.write(work_buffer_b.data(), static_cast<std::streamsize>(packed));
    if (!stream) return frame_result::failed;
    // Comes after the write, since the frame's data is dropped here. A frame of exactly 2097152
    // bytes keeps its data.
    if (media.get_frame_bytes_bgra() > 2097152u) record->set_data(nullptr, 0, 0);
    report_status(media);
    return frame_result::written;
}
