// The emulated projector's values. Both the console's main thread and the
// server thread read and write them; each change is one atomic exchange and
// readers take one value at a time.
#pragma once
#include <atomic>
#include <cstdint>

namespace lampcheck {

struct projector_state {
    std::atomic<int32_t> power{1};       // 0 off, 1 on, 2 cooling, 3 warming
    std::atomic<int32_t> input{11};      // 11-19 RGB, 21-29 video, 31-39 digital, 41-49 storage, 51-59 network
    std::atomic<int32_t> mute{30};       // 11 video, 21 audio, 30 unmuted, 31 audio and video
    std::atomic<int32_t> error{0};       // error status shown by the console
    std::atomic<int32_t> lamp_hours{0};  // hours of lamp use
};

}  // namespace lampcheck
