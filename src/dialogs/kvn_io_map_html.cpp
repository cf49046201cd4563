/*
 * Renders the rows as one HTML table and writes it to a file. text builds the whole table in
 * memory and passes each row field through escaped; write hands the finished text to an atomic
 * writer and commits only when all of it was taken.
 */
#include "dialogs/kvn_io_map_html.h"

#include <cstdio>

#include "platform/kvn_atomic_file_writer.h"

std::string kvn_io_map_html::escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // One pass per character keeps the result from being escaped twice: "<" gives "&lt;", not
    // "&amp;lt;". The bytes of multi-byte UTF-8 characters fall to the default case unchanged.
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string kvn_io_map_html::text() const {
    std::string html =
        "<table border=\"1\" width=\"100%\" style=\"border-collapse: collapse; border: solid;\"><colgroup><col "
        "width=\"1*\"><col width=\"1*\"><col width=\"1*\"><col width=\"4*\"></colgroup>\n";
    html += "<tr> <th>Action</th> <th>Receiver</th> <th>Type</th> <th>Comment</th></tr>";
    for (const row& line : rows_) {
        html += "<tr>\n";
        // The keys go under the heading "Action" and the address under "Receiver"; the cell order
        // must match the head row.
        html += "<td>" + escaped(line.keys) + "</td>";
        html += "<td>" + escaped(line.address) + "</td>";
        html += "<td>" + escaped(line.type_name) + "</td>";
        html += "<td>  </td>";
        html += "</tr>\n";
    }
    html += "</table>\n";
    return html;
}

bool kvn_io_map_html::write(const std::filesystem::path& path) const {
    kvn_atomic_file_writer writer(path);
    if (!writer.stream()) return false;
    const std::string html = text();
    // With an item size of 1 the result counts bytes, so a short write is noticed and the function
    // returns before the commit.
    if (std::fwrite(html.data(), 1, html.size(), writer.stream()) != html.size()) return false;
    return writer.commit();
}
