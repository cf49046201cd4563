// MD5 message digests (RFC 1321), used for the projector-link
// authentication: the digest of the projector's random text followed by the
// shared secret.
//
// The digest is computed by OpenSSL's EVP interface; these functions keep
// the program's own calling form over it.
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
#include <memory>

struct evp_md_ctx_st;

// Frees an OpenSSL digest state (which OpenSSL clears first).
struct md5_evp_free {
    void operator()(evp_md_ctx_st* state) const;
};

inline constexpr std::size_t md5_digest_size = 16;
inline constexpr std::size_t md5_hex_size = 33;

// The state of one digest computation; empty (all bytes zero) before
// md5_init and after md5_final or md5_wipe.
struct md5_context {
    std::unique_ptr<evp_md_ctx_st, md5_evp_free> state;
};

// Starts a digest computation. Throws std::runtime_error when OpenSSL
// cannot make an MD5 state.
void md5_init(md5_context& context);
void md5_update(md5_context& context, const void* data, std::uint32_t length);
// Writes the 16 digest bytes and wipes the context.
void md5_final(md5_context& context, unsigned char* digest);
// md5_final as text (md5_hex_size bytes, zero terminated).
void md5_final_hex(md5_context& context, char* hex);
// Ends the computation: its state is cleared and freed, the context is
// empty again.
void md5_wipe(md5_context& context);

// The digest of length bytes at data, written to output. Without an output
// a new array of md5_digest_size bytes is returned, which the caller
// releases with delete[].
unsigned char* md5_digest(const void* data, std::uint32_t length, unsigned char* output = nullptr);
// The same as text; allocates md5_hex_size bytes when no output is given.
char* md5_hex_digest(const void* data, std::uint32_t length, char* output = nullptr);
