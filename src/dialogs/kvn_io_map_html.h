// kvn_io_map_html: an IO map as the HTML table that the External IO dialog
// exports: a head row "Action", "Receiver", "Type", "Comment", then one row
// per mapping line with the line's keys as the receiver shows them, its
// target address and the name of its type; the comment column stays empty.
// The text has no document head. Every text put into a cell has & < > "
// escaped, so keys, addresses or names holding markup stay text.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

class kvn_io_map_html {
public:
    struct row {
        std::string keys;     // UTF-8
        std::string address;  // UTF-8
        std::string type_name;
    };

    explicit kvn_io_map_html(std::vector<row> rows) : rows_(std::move(rows)) {}

    // The whole table, lines ending in "\n".
    std::string text() const;
    // Writes text() to path in one step (UTF-8, no byte-order mark). False
    // when the file cannot be written; the old file then stays.
    bool write(const std::filesystem::path& path) const;

    static std::string escaped(const std::string& text);

private:
    std::vector<row> rows_;
};
