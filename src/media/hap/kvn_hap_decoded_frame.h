#pragma once
// One HAP frame on its way from the decode thread to the GUI thread. The
// pixel buffer belongs to the media, which reuses it with the record and
// deletes it with a dropped one; the record deletes only its fence.

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <semaphore>

struct t_hap_decoded_frame {
    t_hap_decoded_frame() = default;
    ~t_hap_decoded_frame();
    t_hap_decoded_frame(const t_hap_decoded_frame&) = delete;
    t_hap_decoded_frame& operator=(const t_hap_decoded_frame&) = delete;

    std::int32_t frame = 0;
    GLuint pbo = 0;
    void* mapped = nullptr;
    GLsync fence = nullptr;
    bool taken = false;
    bool decoded = false;
    bool decoding = false;
    std::shared_ptr<std::counting_semaphore<>> ready;
};
