/*
 * Computes MD5 digests through OpenSSL, either step by step (init, any number of updates, then one
 * final) or in a single call over one block of data. The context owns the OpenSSL state, and
 * finishing a digest empties it, so md5_init must run again before the context is reused. OpenSSL
 * failures surface as std::runtime_error.
 */
#include "foundation/math/kvn_md5.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>
#include <string>

namespace {

void write_hex(const unsigned char* digest, char* hex) {
    constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < md5_digest_size; ++i) {
        // The high nibble comes first, so byte 0xa7 becomes "a7".
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 0x0f];
    }
    hex[2 * md5_digest_size] = '\0';
}

void fail_unless(int done, const char* step) {
    if (done != 1) throw std::runtime_error(std::string("MD5 digest: OpenSSL failed to ") + step);
}

// Ties a context to a scope, so the one-call functions release the OpenSSL state even when an
// update or the final step throws. After a successful final the destructor finds the context
// already empty and does nothing.
class wiped_context {
public:
    wiped_context() { md5_init(context_); }
    ~wiped_context() { md5_wipe(context_); }
    wiped_context(const wiped_context&) = delete;
    wiped_context& operator=(const wiped_context&) = delete;
    md5_context& get() { return context_; }

private:
    md5_context context_;
};

}  // namespace

void md5_evp_free::operator()(evp_md_ctx_st* state) const { EVP_MD_CTX_free(state); }

void md5_init(md5_context& context) {
    context.state.reset(EVP_MD_CTX_new());
    if (!context.state) throw std::runtime_error("MD5 digest: OpenSSL could not make a digest state");
    fail_unless(EVP_DigestInit_ex(context.state.get(), EVP_md5(), nullptr), "start an MD5 digest");
}

void md5_update(md5_context& context, const void* data, std::uint32_t length) {
    fail_unless(EVP_DigestUpdate(context.state.get(), data, length), "add to an MD5 digest");
}

void md5_final(md5_context& context, unsigned char* digest) {
    unsigned int written = 0;
    fail_unless(EVP_DigestFinal_ex(context.state.get(), digest, &written), "finish an MD5 digest");
    // The wipe comes before the size check, so the context is empty even if that check throws.
    md5_wipe(context);
    if (written != md5_digest_size) throw std::runtime_error("MD5 digest: OpenSSL wrote a digest of the wrong size");
}

void md5_final_hex(md5_context& context, char* hex) {
    unsigned char digest[md5_digest_size];
    md5_final(context, digest);
    write_hex(digest, hex);
    // The binary digest on the stack is cleared with OPENSSL_cleanse because a compiler may drop a
    // plain memset of a dying array.
    OPENSSL_cleanse(digest, sizeof digest);
}

void md5_wipe(md5_context& context) { context.state.reset(); }

unsigned char* md5_digest(const void* data, std::uint32_t length, unsigned char* output) {
    // Holds the new array while later steps can still throw; release() then hands it to the
    // caller. With an output given it stays null.
    std::unique_ptr<unsigned char[]> made(output ? nullptr : new unsigned char[md5_digest_size]);
    unsigned char* digest = output ? output : made.get();
    wiped_context context;
    md5_update(context.get(), data, length);
    md5_final(context.get(), digest);
    made.release();
    return digest;
}

char* md5_hex_digest(const void* data, std::uint32_t length, char* output) {
    std::unique_ptr<char[]> made(output ? nullptr : new char[md5_hex_size]);
    char* hex = output ? output : made.get();
    wiped_context context;
    md5_update(context.get(), data, length);
    md5_final_hex(context.get(), hex);
    made.release();
    return hex;
}
