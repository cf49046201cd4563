// MD5 message digests (RFC 1321), used for the projector-link
// authentication: the digest of the projector's random text followed by the
// shared secret.
//
// A digest is 16 bytes (the four state words little-endian); its text form
// is 32 lower-case hexadecimal digits, high nibble first, and a terminating
// zero byte (md5_hex_size bytes in all).
//
// Threads: the functions keep no shared state; a context belongs to one
// thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t md5_digest_size = 16;
inline constexpr std::size_t md5_hex_size = 33;

// The state of one digest computation.
struct md5_context {
    std::uint32_t state[4];    // A, B, C, D
    std::uint64_t count;       // message length so far, in bits
    unsigned char buffer[64];  // the bytes that do not yet fill a block
};

// A..D set to the initial values of the standard, count 0.
void md5_init(md5_context& context);
void md5_update(md5_context& context, const void* data, std::uint32_t length);
// Pads, writes the 16 digest bytes and wipes the context.
void md5_final(md5_context& context, unsigned char* digest);
// md5_final as text (md5_hex_size bytes, zero terminated).
void md5_final_hex(md5_context& context, char* hex);
// Sets every byte of the context to zero (not optimised away).
void md5_wipe(md5_context& context);

// The digest of length bytes at data, written to output. Without an output
// a new array of md5_digest_size bytes is returned, which the caller
// releases with delete[].
unsigned char* md5_digest(const void* data, std::uint32_t length, unsigned char* output = nullptr);
// The same as text; allocates md5_hex_size bytes when no output is given.
char* md5_hex_digest(const void* data, std::uint32_t length, char* output = nullptr);
