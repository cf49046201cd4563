// kvn_mediaclasspdf: the page task, which maps one page's bytes of the cache
// file and hands them to a clip's ring texture.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>

#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "media/pdf/kvn_mediaclasspdf.h"
#include "media/textures/kvn_ringstreamtexture.h"

namespace {

// A read-only view of [start, start + length) of a file, mapped from start
// aligned down to the page size; empty when the range or the mapping fails.
class pdf_page_view {
public:
    pdf_page_view(const std::string& path, std::int64_t start, std::int64_t length) {
        if (start < 0 || length <= 0) return;
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor_ < 0) return;
        struct stat status {};
        if (::fstat(descriptor_, &status) != 0 || start + length > status.st_size) return;
        const std::int64_t granularity = ::sysconf(_SC_PAGESIZE);
        const std::int64_t aligned = start - start % granularity;
        mapped_bytes_ = static_cast<std::size_t>(start + length - aligned);
        void* view = ::mmap(nullptr, mapped_bytes_, PROT_READ, MAP_SHARED, descriptor_, aligned);
        if (view == MAP_FAILED) return;
        view_ = view;
        data_ = static_cast<const char*>(view) + (start - aligned);
        length_ = static_cast<std::size_t>(length);
    }
    ~pdf_page_view() {
        if (view_ != nullptr) ::munmap(view_, mapped_bytes_);
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    pdf_page_view(const pdf_page_view&) = delete;
    pdf_page_view& operator=(const pdf_page_view&) = delete;

    const char* data() const { return data_; }
    std::size_t length() const { return length_; }

private:
    int descriptor_ = -1;
    void* view_ = nullptr;
    std::size_t mapped_bytes_ = 0;
    const char* data_ = nullptr;
    std::size_t length_ = 0;
};

void pdf_upload_page(const std::string& cache_file, std::shared_ptr<const kvn_mediaclasspdf::page_table> pages,
                     int page, kvn_ringstreamtexture& ring) {
    const auto start = pages->find(page);
    const auto end = pages->find(page + 1);
    if (start == pages->end() || end == pages->end()) return;
    const pdf_page_view view(cache_file, start->second, end->second - start->second);
    if (view.data() == nullptr) return;
    ring.upload(view.data(), view.length(), page, true);
}

}  // namespace

void kvn_mediaclasspdf::wait_for_page_task() {
    if (page_task.joinable()) page_task.join();
    // The task's ring goes here, on the GUI thread: a ring texture that
    // dies releases GL textures, which no other thread may do.
    task_ring.reset();
}

void kvn_mediaclasspdf::start_page_task(int page, std::shared_ptr<kvn_ringstreamtexture> ring) {
    wait_for_page_task();  // the last task has ended: render_busy is clear
    render_busy = true;
    // The media holds the ring until the task has ended, so that the task
    // never drops the last reference.
    task_ring = std::move(ring);
    page_task = std::thread([this, cache_file = cache_file_name().utf8_string(), pages = page_offsets, page,
                             target = task_ring.get()]() mutable {
        install_se_translator();
        try {
            pdf_upload_page(cache_file, std::move(pages), page, *target);
        } catch (const std::exception&) {
            static kvn_caught_fault_report report("kvn_mediaclasspdf: a page task");
            report.report_current_exception();
        }
        render_busy = false;
    });
}
