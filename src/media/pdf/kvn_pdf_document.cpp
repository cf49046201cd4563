/*
 * Wraps poppler so that its callers get plain answers: a standard exception thrown inside a call
 * is reported and becomes false or zero. open() comes first; without a document the page calls
 * find no page and answer the same way. Pages are loaded anew for each call and freed at its end,
 * so the document is the one thing held between calls.
 */
#include "media/pdf/kvn_pdf_document.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "foundation/report/kvn_report.h"

namespace {

std::unique_ptr<poppler::page> pdf_load_page(poppler::document* document, int index) {
    if (document == nullptr || index < 0 || index >= document->pages()) return nullptr;
    // create_page hands over ownership, so the pointer is wrapped at once; null means the page
    // could not be loaded.
    return std::unique_ptr<poppler::page>(document->create_page(index));
}

void pdf_report_exception(const char* place, const std::exception& error) {
    KVN_INFO(wxString::Format("PDF renderer failed in %s: %s", place, error.what()));
}

}  // namespace

kvn_pdf_document::kvn_pdf_document() = default;

kvn_pdf_document::~kvn_pdf_document() = default;

bool kvn_pdf_document::open(const wxString& path) {
    close();
    try {
        const std::string file = std::string(path.mb_str());
        document_.reset(poppler::document::load_from_file(file));
        // Dropping a document that still needs a password means a non-null document_ is one whose
        // pages can be asked for.
        if (document_ && document_->is_locked()) document_.reset();
    } catch (const std::exception& error) {
        pdf_report_exception("open", error);
        document_.reset();
    }
    return document_ != nullptr;
}

void kvn_pdf_document::close() { document_.reset(); }

int kvn_pdf_document::page_count() const {
    if (!document_) return 0;
    try {
        return std::max(0, document_->pages());
    } catch (const std::exception& error) {
        pdf_report_exception("page count", error);
        return 0;
    }
}

bool kvn_pdf_document::page_loads(int index) const {
    try {
        return pdf_load_page(document_.get(), index) != nullptr;
    } catch (const std::exception& error) {
        pdf_report_exception("page", error);
        return false;
    }
}

std::pair<double, double> kvn_pdf_document::page_size_points(int index) const {
    try {
        const auto page = pdf_load_page(document_.get(), index);
        if (!page) return {0.0, 0.0};
        const poppler::rectf box = page->page_rect(poppler::media_box);
        return {std::max(0.0, box.width()), std::max(0.0, box.height())};
    } catch (const std::exception& error) {
        pdf_report_exception("page size", error);
        return {0.0, 0.0};
    }
}

bool kvn_pdf_document::render_page_bgra(int index, int dpi, int width, int height, unsigned char* out) const {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    // Painted white before anything can fail, which gives failed pages their content and smaller
    // pages their margins.
    std::memset(out, 255, row_bytes * static_cast<std::size_t>(height));
    try {
        const auto page = pdf_load_page(document_.get(), index);
        if (!page) return false;
        poppler::page_renderer renderer;
        renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing |
                                  poppler::page_renderer::text_hinting);
        renderer.set_paper_color(0xffffffff);
        renderer.set_image_format(poppler::image::format_argb32);
        const poppler::image image = renderer.render_page(page.get(), dpi, dpi, 0, 0, width, height);
        if (!image.is_valid() || image.format() != poppler::image::format_argb32) return false;
        const int rows = std::min(height, image.height());
        // Copies no more than either side holds: a wider image is cropped, a narrower one leaves
        // the row's end white.
        const std::size_t copy = std::min<std::size_t>(row_bytes, static_cast<std::size_t>(image.width()) * 4);
        const char* source = image.const_data();
        for (int y = 0; y < rows; ++y) {
            // Turns the picture upside down for the bottom-first layout: at height 1056, source
            // row 0 lands in row 1055. An image of 1000 rows ends in row 56, so the white rows 0
            // to 55 form the lower margin.
            unsigned char* target = out + static_cast<std::size_t>(height - 1 - y) * row_bytes;
            // Source rows are stepped by bytes_per_row, which may include padding beyond the
            // pixels.
            std::memcpy(target, source + static_cast<std::size_t>(y) * image.bytes_per_row(), copy);
            // Sets each pixel's fourth byte, the alpha in ARGB32 on a little-endian machine, to
            // opaque.
            for (std::size_t x = 3; x < copy; x += 4) target[x] = 255;
        }
        return true;
    } catch (const std::exception& error) {
        pdf_report_exception("render", error);
        return false;
    }
}
