/*
 * Builds the short texts shown for a file or a drag from plain numbers and a record's fields,
 * leaving out parts whose values are missing.
 */
#include "browser/kvn_fileinfo_text.h"

#include <cstdint>
#include <cstdio>

#include "browser/kvn_fileinfo.h"

// Part seconds are dropped. 65000 ms gives "01:05"; from one hour on the hours are added, so
// 3725000 ms gives "01:02:05".
std::string kvn_fileinfo_text::duration(std::uint64_t milliseconds) {
    const std::uint64_t seconds = milliseconds / 1000;
    char text[64];
    if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%02llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60),
                      static_cast<unsigned long long>(seconds % 60));
    }
    return text;
}

std::string kvn_fileinfo_text::details(const kvn_fileinfo& record) {
    std::string text;
    if (record.width != 0 && record.height != 0)
        text = std::to_string(record.width) + "x" + std::to_string(record.height);
    if (record.frame_rate > 1) {
        text += " / " + std::to_string(record.frame_rate) + " fps";
        // The division is safe from zero because the rate is above 1 here. It works in whole
        // seconds: 299 frames at 29 fps give 10, shown as "00:10".
        if (record.frame_count > 1) text += " / " + duration(record.frame_count / record.frame_rate * 1000);
    }
    if (!record.video_codec.empty()) text += " / " + record.video_codec;
    if (!record.audio_codec.empty()) text += "/" + record.audio_codec;
    return text;
}

std::string kvn_fileinfo_text::drag_count(std::size_t selected) {
    // Zero counts as one, so the text is " 1 File" for 0 and 1, and " 3 Files" for 3.
    const std::size_t count = selected == 0 ? 1 : selected;
    return " " + std::to_string(count) + " File" + (count > 1 ? "s" : "");
}
