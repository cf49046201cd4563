// compression_work: what the compression thread has to do for one media:
// the chunks still to write, frames queued and written, and whether the
// user suspended the media. The editor's progress widget gets copies.
#pragma once
#include <cstdint>
#include <map>
#include <set>

class kvn_cached_media;

struct compression_work {
    bool suspended = false;
    std::int32_t total = 0;
    std::int32_t done = 0;
    std::set<std::int32_t> pending;
};

using compression_work_map = std::map<kvn_cached_media*, compression_work>;
