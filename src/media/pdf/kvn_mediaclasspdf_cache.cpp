// kvn_mediaclasspdf: the page cache file, built at opening or verified and
// reused. Layout (little-endian): a 588-byte header, a zero byte, then one
// record per page: the uint32 offset of the next record (the file's length
// after the last) and the page's LZ4 slice stream.
#include <wx/filename.h>

#include <array>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

#include "foundation/report/kvn_report.h"
#include "kvn_mt_utils.h"
#include "media/pdf/kvn_mediaclasspdf.h"
#include "media/pdf/kvn_pdf_document.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t pdfcache_format_version = 7;
constexpr std::int32_t pdfcache_software_version = 5014;
// The tag follows the path field directly (52 + 512 = 564); the int32 fields come after it, and
// the last one ends at 588, the header's size.
constexpr int pdfcache_tag_offset = 564;
constexpr int pdfcache_first_record_offset = 568;
constexpr int pdfcache_count_offset = 572;
constexpr int pdfcache_width_offset = 576;
constexpr int pdfcache_height_offset = 580;
constexpr int pdfcache_dpi_offset = 584;
constexpr std::uint64_t pdfcache_smallest_file = 592;

// Pages rendered into cache files since the start.
std::atomic<int> pdfcache_pages_rendered{0};

using pdfcache_header = std::array<char, kvn_mediaclasspdf::header_bytes>;

// Stores the low byte first whatever the machine's byte order: 589 becomes the bytes 77, 2, 0, 0.
// The caller keeps offset + 4 within the header.
void pdfcache_put(pdfcache_header& header, int offset, std::int32_t value) {
    const auto raw = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) header[offset + i] = static_cast<char>((raw >> (8 * i)) & 0xffu);
}

std::uint32_t pdfcache_get(const char* bytes) {
    std::uint32_t value = 0;
    // Going through unsigned char stops a byte of 128 or more from being sign-extended over the
    // higher bytes where char is signed.
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

// The PDF's full path as kept in the header's unused bytes (NUL-terminated,
// cut to fit).
std::string pdfcache_path_field(const wxString& pdf_path) {
    // At most 511 bytes remain, so the zero-filled header always leaves a terminator. Writing and
    // verifying both cut here, which lets an overlong path still match itself.
    std::string path = pdf_path.utf8_string();
    path.resize(std::min<std::size_t>(path.size(), kvn_mediaclasspdf::path_field_bytes - 1));
    return path;
}

fs::path pdfcache_fs_path(const wxString& path) { return fs::path(path.utf8_string()); }

bool pdfcache_write_u32(std::ofstream& out, std::uint32_t value) {
    std::array<char, 4> bytes{};
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xffu);
    return static_cast<bool>(out.write(bytes.data(), 4));
}

}  // namespace

int kvn_mediaclasspdf::pages_rendered() { return pdfcache_pages_rendered.load(); }

void kvn_mediaclasspdf::render_page_cached(kvn_pdf_document& document) {
    const wxString path = cache_file_name();
    const fs::path file = pdfcache_fs_path(path);
    std::error_code error;
    // The first pass reuses a fitting file or deletes a misfit; the second normally finds nothing
    // and breaks out to the build. A file that reappears in between is verified like the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!fs::exists(file, error)) break;
        if (verify_cache_file(path, document.page_count())) {
            document.close();
            return;
        }
        // The failed walk may have advanced the progress page by page, so it starts again from
        // zero.
        cache_progress = 0.0f;
        if (!fs::remove(file, error) || error) {
            KVN_INFO("ME012: PDF media : cannot delete cache file. Please delete manually");
            cache_failed = true;
            document.close();
            return;
        }
    }
    if (!build_cache_file(path, document)) cache_failed = true;
    document.close();
}

// Goes from cheap checks to costly ones: file times and size, then header fields, then the chain
// of page links. A false answer makes the caller delete the file and build a new one.
bool kvn_mediaclasspdf::verify_cache_file(const wxString& path, int page_count) {
    std::error_code error;
    const fs::path file = pdfcache_fs_path(path);
    const fs::path pdf = pdfcache_fs_path(get_filename().GetFullPath());
    if (!fs::is_regular_file(file, error)) return false;
    const auto cache_time = fs::last_write_time(file, error);
    if (error) return false;
    const auto pdf_time = fs::last_write_time(pdf, error);
    // A PDF saved after its cache was made makes the cache stale; equal times still count as
    // fresh.
    if (error || cache_time < pdf_time) return false;
    const std::uint64_t length = fs::file_size(file, error);
    if (error || length < pdfcache_smallest_file) return false;
    std::ifstream in(file, std::ios::binary);
    pdfcache_header header{};
    if (!in || !in.read(header.data(), header_bytes)) return false;
    if (std::memcmp(header.data() + pdfcache_tag_offset, "kvn5", 4) != 0) return false;
    if (static_cast<int>(pdfcache_get(header.data() + pdfcache_width_offset)) != frame_width()) return false;
    if (static_cast<int>(pdfcache_get(header.data() + pdfcache_height_offset)) != frame_height()) return false;
    const std::uint32_t pages = pdfcache_get(header.data() + pdfcache_count_offset);
    if (pages == 0 || static_cast<int>(pages) != page_count) return false;
    // strnlen stops at the end of the field, so a damaged header without a terminator cannot make
    // the read run on.
    const std::string stored(header.data() + path_field_offset,
                             strnlen(header.data() + path_field_offset, path_field_bytes));
    if (stored != pdfcache_path_field(get_filename().GetFullPath())) return false;

    // Filled aside and handed to page_offsets after the last link has passed, so a broken file
    // never leaves a partial table behind.
    auto table = std::make_shared<page_table>();
    // Each link leads to the next record. With the first record at 589, page 0's stream starts at
    // 593; if it takes 1000 bytes, its link reads 1593, where page 1's record begins.
    std::uint64_t record = pdfcache_get(header.data() + pdfcache_first_record_offset);
    for (std::uint32_t i = 0; i < pages; ++i) {
        std::array<char, 4> link{};
        // A link equal to the file's length is accepted, as the last record needs it; if pages are
        // still due, this test then rejects the file because no link fits there. The sums are
        // 64-bit and cannot wrap.
        if (record + 4 > length || !in.seekg(static_cast<std::streamoff>(record)) || !in.read(link.data(), 4)) {
            return false;
        }
        const std::uint64_t next = pdfcache_get(link.data());
        // Links ascend and stay inside the file.
        if (next <= record + 4 || next > length) return false;
        (*table)[static_cast<int>(i)] = static_cast<std::int64_t>(record + 4);
        cache_progress = static_cast<float>(i + 1) / static_cast<float>(pages);
        record = next;
    }
    (*table)[static_cast<int>(pages)] = static_cast<std::int64_t>(length);
    page_offsets = std::move(table);
    cache_progress = 1.0f;
    return true;
}

bool kvn_mediaclasspdf::build_cache_file(const wxString& path, kvn_pdf_document& document) {
    const int width = frame_width();
    const int height = frame_height();
    const int pages = document.page_count();
    // Multiplied in 64 bits, then limited to INT32_MAX because the compressor takes its sizes as
    // int32. A page of 816 x 1056 needs 3,446,784 bytes.
    const std::uint64_t page_bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    if (width <= 0 || height <= 0 || pages <= 0 || page_bytes > static_cast<std::uint64_t>(INT32_MAX)) return false;

    const fs::path file = pdfcache_fs_path(path);
    // The pages go to a side file that takes the final name once complete, so an interrupted run
    // leaves no half-written file where verify_cache_file looks.
    fs::path part = file;
    part += ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const int dpi = get_render_dpi();
    pdfcache_header header{};
    std::memcpy(header.data(), "kovanta", 7);
    pdfcache_put(header, 40, pdfcache_format_version);
    pdfcache_put(header, 44, pdfcache_software_version);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Adding the zone's offset turns UTC seconds into local wall-clock seconds: one hour east of
    // UTC adds 3600.
    pdfcache_put(header, 48, static_cast<std::int32_t>(now + local.tm_gmtoff));
    const std::string stored = pdfcache_path_field(get_filename().GetFullPath());
    std::memcpy(header.data() + path_field_offset, stored.data(), stored.size());
    std::memcpy(header.data() + pdfcache_tag_offset, "kvn5", 4);
    pdfcache_put(header, pdfcache_first_record_offset, first_record);
    pdfcache_put(header, pdfcache_count_offset, pages);
    pdfcache_put(header, pdfcache_width_offset, width);
    pdfcache_put(header, pdfcache_height_offset, height);
    pdfcache_put(header, pdfcache_dpi_offset, dpi);
    out.write(header.data(), header_bytes);
    // The header fills bytes 0 to 587 and this byte is number 588, which puts the first record at
    // 589 as the header states.
    out.put('\0');

    // One pixel buffer and one packed buffer serve all pages, so their memory does not grow with
    // the page count.
    std::vector<char> pixels(page_bytes);
    std::vector<char> packed(mt_compress_bound(static_cast<std::int32_t>(page_bytes)));
    auto table = std::make_shared<page_table>();
    std::uint64_t record = first_record;
    bool written = static_cast<bool>(out);
    for (int i = 0; i < pages && written; ++i) {
        // The result is not needed: a page that cannot be rendered leaves the buffer white and is
        // stored like that, which keeps page numbers and records in step.
        document.render_page_bgra(i, dpi, width, height, reinterpret_cast<unsigned char*>(pixels.data()));
        ++pdfcache_pages_rendered;
        const std::size_t n = mt_compress(pixels.data(), static_cast<std::int32_t>(page_bytes), packed.data(),
                                          static_cast<std::int32_t>(packed.size()), MT_COMP_LZ4);
        // The link stands in front of the stream but points past it, so the page must be
        // compressed before its link can be written.
        const std::uint64_t next = record + 4 + n;
        // Links are 32-bit: a cache past 4 GiB cannot be made.
        if (n == 0 || next > std::numeric_limits<std::uint32_t>::max()) {
            written = false;
            break;
        }
        (*table)[i] = static_cast<std::int64_t>(record + 4);
        written = pdfcache_write_u32(out, static_cast<std::uint32_t>(next)) &&
                  static_cast<bool>(out.write(packed.data(), static_cast<std::streamsize>(n)));
        record = next;
        cache_progress = static_cast<float>(i + 1) / static_cast<float>(pages);
    }
    // Closing flushes the last buffered bytes, so the stream is tested after it; a disk that fills
    // up at this point still counts as a failure.
    out.close();
    std::error_code error;
    if (!written || !out) {
        fs::remove(part, error);
        cache_progress = 0.0f;
        return false;
    }
    // On this platform a rename within one folder replaces the target in a single step.
    fs::rename(part, file, error);
    if (error) {
        fs::remove(part, error);
        cache_progress = 0.0f;
        return false;
    }
    (*table)[pages] = static_cast<std::int64_t>(record);
    // Published after the rename, since page tasks open the file by its final name. The entry
    // under the page count gives the last page its end: a stream's length is the next entry minus
    // its own.
    page_offsets = std::move(table);
    cache_progress = 1.0f;
    return true;
}
