// A small PDF writer for the tests: pages of one flat colour each, of any
// size in points.
#pragma once
#include <filesystem>
#include <vector>

namespace kvn_test {

struct pdf_page {
    double width_points = 595.0;
    double height_points = 842.0;
    // The page's colour, 0..1 each.
    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
};

// Writes a PDF of the pages to path.
void write_flat_pdf(const std::filesystem::path& path, const std::vector<pdf_page>& pages);

}  // namespace kvn_test
