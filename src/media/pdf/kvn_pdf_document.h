// kvn_pdf_document: one open PDF document behind the few operations the PDF
// media needs: open, count pages, a page's size in points, and render a page
// at a scale into BGRA pixels (rows bottom first) over a white page. Every
// call into the renderer is guarded: a failure or an exception from it
// counts as a failed call (false, zero size).
//
// Threads: one thread at a time per document (the GUI thread builds the
// page cache with it).
#pragma once
#include <wx/string.h>

#include <memory>
#include <utility>

namespace poppler {
class document;
}

class kvn_pdf_document {
public:
    kvn_pdf_document();
    ~kvn_pdf_document();
    kvn_pdf_document(const kvn_pdf_document&) = delete;
    kvn_pdf_document& operator=(const kvn_pdf_document&) = delete;

    // Opens the document at path (false when it cannot be read or is locked).
    bool open(const wxString& path);
    void close();
    bool is_open() const { return document_ != nullptr; }
    int page_count() const;
    // True when page index can be loaded.
    bool page_loads(int index) const;
    // The page's media box in points (1/72 inch); (0, 0) when unknown.
    std::pair<double, double> page_size_points(int index) const;
    // Renders page index at dpi into width x height BGRA pixels at out (rows
    // bottom first): the page's top-left corner at the top-left pixel, a
    // larger page cropped, a smaller one on white margins. The x byte is 255.
    // Answers false (out left white) when the page cannot be rendered.
    bool render_page_bgra(int index, int dpi, int width, int height, unsigned char* out) const;

private:
    std::unique_ptr<poppler::document> document_;
};
