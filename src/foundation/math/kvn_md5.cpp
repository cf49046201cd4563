#include "foundation/math/kvn_md5.h"

#include <string.h>  // explicit_bzero

#include <bit>
#include <cstring>

namespace {

// floor(|sin(i + 1)| * 2^32) for i = 0 .. 63.
constexpr std::uint32_t sine_constants[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left rotations of the four rounds, four per round.
constexpr int round_shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

std::uint32_t load_le32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void store_le32(std::uint32_t value, unsigned char* bytes) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The block transform: 64 steps in four rounds of sixteen.
void transform(std::uint32_t state[4], const unsigned char block[64]) {
    std::uint32_t words[16];
    for (int i = 0; i < 16; ++i) words[i] = load_le32(block + 4 * i);

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        std::uint32_t f;
        int word;
        switch (round) {
            case 0:
                f = (b & c) | (~b & d);
                word = step;
                break;
            case 1:
                f = (d & b) | (~d & c);
                word = (5 * step + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                word = (3 * step + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                word = (7 * step) % 16;
                break;
        }
        const std::uint32_t rotated =
            std::rotl(a + f + sine_constants[step] + words[word], round_shifts[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    explicit_bzero(words, sizeof words);
}

void write_hex(const unsigned char* digest, char* hex) {
    constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < md5_digest_size; ++i) {
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 0x0f];
    }
    hex[2 * md5_digest_size] = '\0';
}

// A context on the stack that is wiped however the scope is left.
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

void md5_init(md5_context& context) {
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
    context.count = 0;
    std::memset(context.buffer, 0, sizeof context.buffer);
}

void md5_update(md5_context& context, const void* data, std::uint32_t length) {
    const auto* input = static_cast<const unsigned char*>(data);
    std::size_t index = static_cast<std::size_t>((context.count / 8) % 64);
    context.count += static_cast<std::uint64_t>(length) * 8;

    std::size_t used = 0;
    const std::size_t room = 64 - index;
    if (length >= room) {
        std::memcpy(context.buffer + index, input, room);
        transform(context.state, context.buffer);
        for (used = room; used + 64 <= length; used += 64) transform(context.state, input + used);
        index = 0;
    }
    if (length > used) std::memcpy(context.buffer + index, input + used, length - used);
}

void md5_final(md5_context& context, unsigned char* digest) {
    static const unsigned char padding[64] = {0x80};
    unsigned char bit_count[8];
    for (int i = 0; i < 8; ++i) bit_count[i] = static_cast<unsigned char>(context.count >> (8 * i));

    const auto index = static_cast<std::uint32_t>((context.count / 8) % 64);
    md5_update(context, padding, index < 56 ? 56 - index : 120 - index);
    md5_update(context, bit_count, sizeof bit_count);

    for (int i = 0; i < 4; ++i) store_le32(context.state[i], digest + 4 * i);
    md5_wipe(context);
}

void md5_final_hex(md5_context& context, char* hex) {
    unsigned char digest[md5_digest_size];
    md5_final(context, digest);
    write_hex(digest, hex);
    explicit_bzero(digest, sizeof digest);
}

void md5_wipe(md5_context& context) { explicit_bzero(&context, sizeof context); }

unsigned char* md5_digest(const void* data, std::uint32_t length, unsigned char* output) {
    unsigned char* digest = output ? output : new unsigned char[md5_digest_size];
    wiped_context context;
    md5_update(context.get(), data, length);
    md5_final(context.get(), digest);
    return digest;
}

char* md5_hex_digest(const void* data, std::uint32_t length, char* output) {
    char* hex = output ? output : new char[md5_hex_size];
    wiped_context context;
    md5_update(context.get(), data, length);
    md5_final_hex(context.get(), hex);
    return hex;
}
