#pragma once
// Whether a file is a HAP movie this program can play: a container whose
// first video stream carries a supported HAP tag and whose first frame
// decodes to the format the tag promises. The reasons for a refusal go to the
// log.

#include <string>

#include "media/hap/kvn_hap_codec.h"

class kvn_hap_decode_pool;

class kvn_hap_probe {
public:
    kvn_hap_probe(kvn_hap_decode_pool& pool, kvn_hap_gl_support gl);

    // The container's video codec is a supported HAP tag; `codec` gets the tag.
    bool basic_check(const std::string& path, std::string& codec) const;
    // basic_check, then the first video frame decodes as its tag says.
    bool probe_file(const std::string& path) const;

private:
    bool probe_first_frame(const std::string& path, const kvn_hap_codec& codec) const;

    kvn_hap_decode_pool& pool;
    kvn_hap_gl_support gl;
};
