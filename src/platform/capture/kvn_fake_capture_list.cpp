/*
 * Turns the fake device list into entries and refusals by splitting twice, first on ';' into
 * entries, then on ',' into fields. A part that fails any check adds one line to the refusals and
 * never stops the parts after it, so one bad entry costs only itself.
 */
#include "platform/capture/kvn_fake_capture_list.h"

#include <charconv>

#include "platform/capture/kvn_capture_card_name.h"

namespace {

// The whole text must be the number: "60" reads, while "60 " or "60fps" leaves characters over and
// fails. value may already be overwritten when the range check fails, so it counts only on true.
bool read_fake_int(const std::string& text, int lowest, int highest, int& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && value >= lowest && value <= highest;
}

// Keeps empty parts: "a,,b" gives three, and an empty text gives one empty part.
std::vector<std::string> split_fake_list(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// One entry, or the reason it does not read.
bool read_fake_entry(const std::string& text, kvn_fake_capture_entry& entry, std::string& reason) {
    std::vector<std::string> fields = split_fake_list(text, ',');
    if (fields.size() < 6) {
        reason = "needs name,width,height,fps,fourcc,file";
        return false;
    }
    const std::size_t n = fields.size();
    std::string name = fields[0];
    // Joins the leading fields back into the name. "A,B,1920,1080,60,NV12,f" has n = 7, so only i
    // = 1 is added, giving "A,B", and the width is fields[2].
    for (std::size_t i = 1; i + 5 < n; ++i) name += "," + fields[i];
    entry.name = kvn_capture_card_name(name.c_str(), name.size());
    entry.file = fields[n - 1];
    entry.format.fourcc = kvn_fourcc_from_name(fields[n - 2]);
    if (entry.name.empty() || entry.file.empty()) {
        reason = "empty name or file";
        return false;
    }
    if (!read_fake_int(fields[n - 5], 1, 16384, entry.format.width) ||
        !read_fake_int(fields[n - 4], 1, 16384, entry.format.height)) {
        reason = "size outside 1..16384";
        return false;
    }
    if (!read_fake_int(fields[n - 3], 1, 1000, entry.format.fps)) {
        reason = "rate outside 1..1000";
        return false;
    }
    if (entry.format.fourcc == 0) {
        reason = "unknown pixel code " + fields[n - 2];
        return false;
    }
    return true;
}

}  // namespace

kvn_fake_capture_list kvn_read_fake_capture_list(const std::string& text) {
    kvn_fake_capture_list list;
    for (const std::string& part : split_fake_list(text, ';')) {
        // A trailing or doubled ';' leaves an empty part, which is skipped and not refused.
        if (part.empty()) continue;
        kvn_fake_capture_entry entry;
        std::string reason;
        if (read_fake_entry(part, entry, reason))
            list.entries.push_back(std::move(entry));
        else
            list.refused.push_back(kvn_capture_card_name(part.c_str(), part.size()) + ": " + reason);
    }
    return list;
}
