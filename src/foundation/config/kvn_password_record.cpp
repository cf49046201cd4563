/*
 * Checks a typed password against a salted PBKDF2 key kept in a one-line file, and takes over an
 * older clear-text file on the way. The object holds just the two paths. accepts judges the record
 * file first, then lets a clear-text file decide if there is one, and only then derives a key from
 * the typed text and compares. store writes the records for both the take-over and replace, so a
 * change of format must touch store and parse_record together.
 */
#include "foundation/config/kvn_password_record.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/kvn_file_head.h"
#include "foundation/report/kvn_report.h"
#include "foundation/text/kvn_number_text.h"
#include "platform/kvn_atomic_file_writer.h"
#include "platform/kvn_user_folders.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view record_scheme = "pbkdf2-sha256";
constexpr std::size_t salt_bytes = 16;
constexpr std::size_t key_bytes = 32;
// Bounds the work a damaged record can demand of one check, and keeps the count within int for the
// cast in derived_key.
constexpr unsigned max_record_iterations = 10'000'000;
// A record is one short line; a longer file is no record.
constexpr std::size_t max_record_file_bytes = 512;
// The old password file: a first line longer than this is not read.
constexpr std::size_t max_clear_text_bytes = 64 * 1024;

struct key_record {
    unsigned iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> key;
};

std::string hex_of(const std::vector<unsigned char>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text;
}

std::optional<std::vector<unsigned char>> bytes_of_hex(std::string_view text, std::size_t expected) {
    // Must come first: the loop reads two characters for each expected byte without looking for
    // the end of text.
    if (text.size() != expected * 2) return std::nullopt;
    std::vector<unsigned char> bytes(expected);
    for (std::size_t i = 0; i < expected; ++i) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, value, 16);
        // from_chars stops at the first character that is no hex digit, so "7g" would pass as 7
        // without the test of end.
        if (error != std::errc{} || end != text.data() + 2 * i + 2) return std::nullopt;
        bytes[i] = static_cast<unsigned char>(value);
    }
    return bytes;
}

std::optional<std::vector<unsigned char>> derived_key(const wxString& password, const key_record& record) {
    // The key is derived from UTF-8 bytes, so the same characters give the same key whatever the
    // locale.
    const wxScopedCharBuffer utf8 = password.utf8_str();
    std::vector<unsigned char> key(key_bytes);
    if (PKCS5_PBKDF2_HMAC(utf8.data(), static_cast<int>(utf8.length()), record.salt.data(),
                          static_cast<int>(record.salt.size()), static_cast<int>(record.iterations), EVP_sha256(),
                          static_cast<int>(key.size()), key.data()) != 1)
        return std::nullopt;
    return key;
}

// The record's fields, or why the text is none.
std::optional<key_record> parse_record(std::string_view text, std::string& problem) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::vector<std::string_view> fields;
    // Splits at each '$': "a$b" gives "a" from start 0 and "b" from start 2. Empty fields are
    // kept, so a trailing '$' makes a fifth field and the record is refused.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('$', start);
        fields.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (fields.size() != 4 || fields[0] != record_scheme) {
        problem = "not a key record";
        return std::nullopt;
    }
    key_record record;
    const auto [end, error] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), record.iterations);
    if (error != std::errc{} || end != fields[1].data() + fields[1].size() || record.iterations == 0 ||
        record.iterations > max_record_iterations) {
        problem = "bad iteration count";
        return std::nullopt;
    }
    auto salt = bytes_of_hex(fields[2], salt_bytes);
    auto key = bytes_of_hex(fields[3], key_bytes);
    if (!salt || !key) {
        problem = "bad salt or key";
        return std::nullopt;
    }
    record.salt = std::move(*salt);
    record.key = std::move(*key);
    return record;
}

// Up to limit + 1 bytes of the file; nothing when it cannot be read.
std::optional<std::string> read_bytes(const fs::path& file, std::size_t limit) {
    std::string bytes;
    // The extra byte lets callers tell a longer file from one that just fits: 513 bytes mean more
    // than 512.
    if (!read_file_head(file.string(), limit, bytes)) return std::nullopt;
    return bytes;
}

// The first line of the old password file as text; nothing when the file
// cannot be read or its first line is too long.
std::optional<wxString> clear_text_first_line(const fs::path& file) {
    std::optional<std::string> bytes = read_bytes(file, max_clear_text_bytes);
    if (!bytes) return std::nullopt;
    std::string_view text = *bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte-order mark
    const std::size_t line_end = text.find_first_of("\r\n");
    // Without a line end, more bytes than the limit mean that the line was cut off, and a part
    // must not be taken for the password. A long file with a short first line still passes.
    if (line_end == std::string_view::npos && bytes->size() > max_clear_text_bytes) return std::nullopt;
    const std::string_view line = text.substr(0, line_end);
    // FromUTF8 gives an empty string for invalid bytes, hence the test before it; ISO-8859-1 has a
    // character for every byte value.
    if (kvn_number_text::is_valid_utf8(line)) return wxString::FromUTF8(line.data(), line.size());
    return wxString(line.data(), wxConvISO8859_1, line.size());
}

void report_record_problem(const fs::path& file, const std::string& problem) {
    KVN_ERROR("C006: Cannot read the password record " + file.string() + " (" + problem + ")");
}

bool is_present(const fs::path& file) {
    std::error_code error;
    // Looks at the link itself, so a link with a missing target counts as present: the check then
    // fails on reading instead of passing as if no password were set.
    return fs::exists(fs::symlink_status(file, error));
}

}  // namespace

kvn_password_record::kvn_password_record(fs::path record, fs::path clear_text)
    : record_(std::move(record)), clear_text_(std::move(clear_text)) {}

kvn_password_record kvn_password_record::of_user() {
    return kvn_password_record(kvn_user_folders::user_data_folder() / "config" / "password.key",
                               kvn_user_folders::local_data_folder() / "password.txt");
}

bool kvn_password_record::accepts(const wxString& typed) const {
    const bool has_record = is_present(record_);
    std::optional<key_record> record;
    if (has_record) {
        std::string problem = "cannot be read";
        if (const std::optional<std::string> bytes = read_bytes(record_, max_record_file_bytes)) {
            problem = "longer than a record";
            if (bytes->size() <= max_record_file_bytes) record = parse_record(*bytes, problem);
        }
        // Comes before the take-over, so a damaged record refuses the check and is not
        // overwritten, even with an old password file beside it.
        if (!record) {
            report_record_problem(record_, problem);
            return false;
        }
    }
    if (bool accepted = false; take_over_clear_text(typed, accepted)) return accepted;
    if (!record) return true;
    const std::optional<std::vector<unsigned char>> key = derived_key(typed, *record);
    // Both keys are key_bytes long, as bytes_of_hex and derived_key ensure. CRYPTO_memcmp takes
    // the same time wherever the first difference lies. A failed derivation refuses.
    return key && CRYPTO_memcmp(key->data(), record->key.data(), key_bytes) == 0;
}

// True when an old password file decided the check (accepted tells how).
bool kvn_password_record::take_over_clear_text(const wxString& typed, bool& accepted) const {
    if (!is_present(clear_text_)) return false;
    const std::optional<wxString> password = clear_text_first_line(clear_text_);
    accepted = password && !password->empty() && typed == *password;
    // True with accepted false makes accepts refuse; returning false would send it on to the
    // record, or let it pass without one.
    if (!password || password->empty()) return true;
    // Runs even when typed was wrong, as the take-over depends only on the file. The old file goes
    // after the record is written; if store fails, it stays and decides the next check too.
    if (store(*password)) {
        std::error_code error;
        if (!fs::remove(clear_text_, error))
            KVN_ERROR("C006: Cannot remove the old password file " + clear_text_.string() + " (" + error.message() +
                      ")");
    }
    return true;
}

bool kvn_password_record::store(const wxString& password) const {
    key_record record;
    record.iterations = iterations;
    record.salt.resize(salt_bytes);
    std::optional<std::vector<unsigned char>> key;
    if (RAND_bytes(record.salt.data(), static_cast<int>(record.salt.size())) == 1) key = derived_key(password, record);
    if (!key) {
        KVN_ERROR("C006: Cannot make the password record " + record_.string() + " (no random salt or key)");
        return false;
    }
    record.key = std::move(*key);
    // With the count 150000 the line has 13 + 1 + 6 + 1 + 32 + 1 + 64 + 1 = 119 bytes, within the
    // 512 that accepts allows.
    const std::string line = std::string(record_scheme) + "$" + std::to_string(record.iterations) + "$" +
                             hex_of(record.salt) + "$" + hex_of(record.key) + "\n";
    kvn_user_folders::create_private(record_.parent_path());
    kvn_atomic_file_writer writer(record_);
    bool written = writer.stream() && std::fwrite(line.data(), 1, line.size(), writer.stream()) == line.size();
    written = written && writer.commit();  // a writer not committed leaves the old record
    if (!written) KVN_ERROR("C006: Cannot write the password record " + record_.string());
    return written;
}

bool kvn_password_record::remove() const {
    bool removed = true;
    // A failure on the record does not end the loop, so the old file is still tried.
    for (const fs::path& file : {record_, clear_text_}) {
        std::error_code error;
        fs::remove(file, error);  // a missing file is no error
        if (error) {
            KVN_ERROR("C006: Cannot remove the password file " + file.string() + " (" + error.message() + ")");
            removed = false;
        }
    }
    return removed;
}

bool kvn_password_record::replace(const wxString& password) const {
    // Storing comes first, so a failed write leaves the old password file in place.
    if (!store(password)) return false;
    std::error_code error;
    fs::remove(clear_text_, error);
    if (error) {
        KVN_ERROR("C006: Cannot remove the old password file " + clear_text_.string() + " (" + error.message() + ")");
        return false;
    }
    return true;
}
