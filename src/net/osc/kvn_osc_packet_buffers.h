// The OSC packet buffers: every packet the program builds and sends at once
// is built in its thread's buffer of osc_packet_capacity bytes, so building
// allocates nothing and threads never share one. Also the frame clock that
// time-tags every bundle the program sends.
//
// Threads: any.
#pragma once
#include <cstddef>
#include <cstdint>

class kvn_config;

// /osc/sending/ mtu_size (default 8192), read from the store at the first
// call and kept for the life of the process.
std::size_t osc_packet_capacity(kvn_config& config);
// The calling thread's buffer of osc_packet_capacity bytes, made at its
// first use.
char* osc_thread_packet_buffer(kvn_config& config);

// The engine time in milliseconds, and its low 32 bits.
std::int64_t kvn_frame_clock_ms();
std::int32_t kvn_frame_clock_ms32();
