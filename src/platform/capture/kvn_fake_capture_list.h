// kvn_fake_capture_list: the reader of the fake device list of the variable
// KVN_V4L2_FAKE: entries separated by ';', each
// "name,width,height,fps,fourcc,file" (the name may itself hold commas: the
// last five fields are counted from the end). An entry that does not read
// (a field missing, a size outside 1..16384, a rate outside 1..1000, a code
// that is none of YUYV, YUY2, NV12, RGB32, XR24, BGR4, an empty name or
// file) is left out and named in the reasons. Names are made safe as card
// names are.
#pragma once
#include <string>
#include <vector>

#include "platform/capture/kvn_capture_format.h"

struct kvn_fake_capture_entry {
    std::string name;
    kvn_capture_format format;
    std::string file;
};

struct kvn_fake_capture_list {
    std::vector<kvn_fake_capture_entry> entries;
    std::vector<std::string> refused;  // one line per entry left out
};

kvn_fake_capture_list kvn_read_fake_capture_list(const std::string& text);
