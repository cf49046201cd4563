/*
 * Puts a whole PDF together in memory and writes it to the path at the end. The object bodies are
 * gathered first, and their place in the vector fixes their object numbers. They are then joined
 * into one string while the byte offset of each is noted, because the cross-reference table behind
 * them lists those offsets.
 */
#include "support/kvn_test_pdf.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kvn_test {

void write_flat_pdf(const std::filesystem::path& path, const std::vector<pdf_page>& pages) {
    // Objects: 1 catalog, 2 page tree, then per page its page and contents.
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::ostringstream kids;
    // Page i is object 3 + 2i and its contents are object 4 + 2i, so two pages give "3 0 R 5 0 R
    // ". The loop below must push page and contents in that order.
    for (std::size_t i = 0; i < pages.size(); ++i) kids << (3 + 2 * i) << " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids.str() + "] /Count " + std::to_string(pages.size()) + " >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const pdf_page& page = pages[i];
        char box[128];
        std::snprintf(box, sizeof box, "[0 0 %.3f %.3f]", page.width_points, page.height_points);
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) + " /Contents " +
                          std::to_string(4 + 2 * i) + " 0 R /Resources << >> >>");
        char content[256];
        std::snprintf(content, sizeof content, "%.4f %.4f %.4f rg 0 0 %.3f %.3f re f", page.red, page.green, page.blue,
                      page.width_points, page.height_points);
        const std::string stream(content);
        // The length covers the drawing commands alone, not the line breaks around them.
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    std::string file = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended; the first offset is 9, the length of the header
        // line.
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = file.size();
    file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[24];
        // An entry must be exactly 20 bytes long, so the space before the line break has to stay.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        file += line;
    }
    file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << file;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace kvn_test
