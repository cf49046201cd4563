// The texts a file browser entry shows of a record: the details
// ("1920x1080 / 25 fps / 02:29 / h264/aac": the picture size, the rate when
// above 1, the duration when there are also more than one frame, as %M:%S
// below an hour and %H:%M:%S from an hour, then the codecs) and the drag
// preview's count (" 1 File", " 3 Files").
//
// Threads: any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class kvn_fileinfo;

class kvn_fileinfo_text {
public:
    static std::string details(const kvn_fileinfo& record);
    static std::string drag_count(std::size_t selected);
    // A duration in milliseconds as %M:%S below one hour, else %H:%M:%S.
    static std::string duration(std::uint64_t milliseconds);
};
