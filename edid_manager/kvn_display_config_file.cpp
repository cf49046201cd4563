/*
 * Turns display layouts into file bytes and back, and carries them between a file and the
 * display-configuration functions. Saving queries the active layout, encodes it and writes it
 * through an atomic writer. Applying decodes the file, queries the current paths, gives the stored
 * records today's adapter ids and only then sets the layout. A query must therefore succeed before
 * either direction takes effect.
 */
#include "kvn_display_config_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/kvn_atomic_file_writer.h"

namespace {

constexpr std::size_t layout_count_size = 4;
constexpr std::size_t layout_path_size = sizeof(kvn_display_config_path);
constexpr std::size_t layout_mode_size = sizeof(kvn_display_config_mode);

// Lowest byte first, whatever the host's byte order: 0x00000102 is appended as 02 01 00 00.
void put_u32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t get_u32(const std::string& in, std::size_t at) {
    std::uint32_t value = 0;
    // The cast to unsigned char keeps a byte of 0x80 or above from being sign-extended over the
    // higher bits.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]))
                 << (8 * i);
    return value;
}

// A record as its 32-bit words, in field order.
template <typename Record>
void put_record(std::string& out, const Record& record) {
    // The copy goes through words, so each one passes put_u32 and the file stays little-endian; a
    // record's size has to be a multiple of 4.
    std::uint32_t words[sizeof(Record) / 4];
    std::memcpy(words, &record, sizeof(Record));
    for (std::uint32_t word : words) put_u32(out, word);
}

template <typename Record>
Record get_record(const std::string& in, std::size_t at) {
    std::uint32_t words[sizeof(Record) / 4];
    for (std::size_t i = 0; i < sizeof(Record) / 4; ++i) words[i] = get_u32(in, at + 4 * i);
    Record record;
    std::memcpy(&record, words, sizeof(Record));
    return record;
}

// Reads count records at offset; false when they would run past the end.
template <typename Record>
bool read_records(const std::string& bytes, std::size_t& offset, std::vector<Record>& records) {
    if (bytes.size() < offset + layout_count_size) {
        // Moving to the end makes the next call find no count either: a 2-byte file decodes to no
        // paths and no modes.
        offset = bytes.size();
        return true;  // no count stored: none
    }
    const std::uint64_t count = get_u32(bytes, offset);
    offset += layout_count_size;
    // The product is taken in 64 bits, so a huge 32-bit count cannot wrap round to a small size.
    // With 100 bytes left, one 72-byte path passes, while a count of 2 needs 144 and is refused
    // before reserve().
    if (count * sizeof(Record) > bytes.size() - offset) return false;
    records.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        records.push_back(get_record<Record>(bytes, offset));
        offset += sizeof(Record);
    }
    return true;
}

}  // namespace

std::string encode_display_layout(const kvn_display_layout& layout) {
    std::string out;
    out.reserve(2 * layout_count_size + layout.paths.size() * layout_path_size +
                layout.modes.size() * layout_mode_size);
    put_u32(out, static_cast<std::uint32_t>(layout.paths.size()));
    for (const kvn_display_config_path& path : layout.paths) put_record(out, path);
    put_u32(out, static_cast<std::uint32_t>(layout.modes.size()));
    for (const kvn_display_config_mode& mode : layout.modes) put_record(out, mode);
    return out;
}

std::optional<kvn_display_layout> decode_display_layout(const std::string& bytes) {
    kvn_display_layout layout;
    std::size_t offset = 0;
    if (!read_records(bytes, offset, layout.paths)) return std::nullopt;
    if (!read_records(bytes, offset, layout.modes)) return std::nullopt;
    return layout;
}

// Runs in two passes, because the modes take their new ids from paths that the first pass has
// already updated. A path with no match among the current ones keeps its stored ids.
void remap_display_layout(kvn_display_layout& stored, const std::vector<kvn_display_config_path>& current) {
    for (kvn_display_config_path& path : stored.paths) {
        for (const kvn_display_config_path& now : current) {
            if (now.source_id != path.source_id || now.target_id != path.target_id) continue;
            path.source_adapter_low = now.source_adapter_low;
            path.target_adapter_low = now.target_adapter_low;
            break;
        }
    }
    for (kvn_display_config_mode& mode : stored.modes) {
        if (mode.info_type != kvn_display_mode_target) continue;
        // A target mode is tied to its path by target id alone; the path then tells which source
        // mode belongs with it.
        const kvn_display_config_path* owner = nullptr;
        for (const kvn_display_config_path& path : stored.paths) {
            if (path.target_id == mode.id) {
                owner = &path;
                break;
            }
        }
        if (!owner) continue;
        // The source mode is looked up by the adapter id the target mode still has from the file,
        // so this loop must run before that id is replaced below. With stored id 7 and current id
        // 9, the source is found under 7 and set to 9, then the target follows.
        for (kvn_display_config_mode& source : stored.modes) {
            if (source.info_type == kvn_display_mode_source && source.id == owner->source_id &&
                source.adapter_low == mode.adapter_low) {
                source.adapter_low = owner->source_adapter_low;
                break;
            }
        }
        mode.adapter_low = owner->target_adapter_low;
    }
}

namespace {

// The paths and modes the query with flags reports: 0, or its error code.
long query_layout(kvn_display_config_api& api, std::uint32_t flags, kvn_display_layout& layout) {
    std::uint32_t path_count = 0;
    std::uint32_t mode_count = 0;
    api.buffer_sizes(flags, path_count, mode_count);
    layout.paths.assign(path_count, kvn_display_config_path{});
    layout.modes.assign(mode_count, kvn_display_config_mode{});
    const long result = api.query(flags, path_count, layout.paths, mode_count, layout.modes);
    if (result != 0) return result;
    // Cuts the vectors to the counts as they stand after the query; the minimum keeps resize()
    // from adding blank records.
    layout.paths.resize(std::min<std::size_t>(path_count, layout.paths.size()));
    layout.modes.resize(std::min<std::size_t>(mode_count, layout.modes.size()));
    return 0;
}

}  // namespace

int LoadDisplayConfigApi(kvn_display_config_api& api) { return api.load() ? 1 : 0; }

long SaveDisplayConfigFile(kvn_display_config_api& api, const std::filesystem::path& path) {
    kvn_display_layout layout;
    if (const long result = query_layout(api, kvn_query_only_active_paths, layout); result != 0) return result;
    kvn_atomic_file_writer writer(path);
    if (!writer.stream()) return -1;
    const std::string bytes = encode_display_layout(layout);
    // A short write returns before commit() is reached.
    if (std::fwrite(bytes.data(), 1, bytes.size(), writer.stream()) != bytes.size()) return -1;
    return writer.commit() ? 0 : -1;
}

long ApplyDisplayConfigFile(kvn_display_config_api& api, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return -1;
    std::optional<kvn_display_layout> stored = decode_display_layout(bytes);
    if (!stored) {
        std::fprintf(stderr, "Display configuration %s: a count runs past the end of the file\n", path.c_str());
        return -1;
    }
    kvn_display_layout current;
    // Asks for all paths, not just the active ones, so a stored path whose display is switched off
    // now can still find its adapter ids.
    if (const long result = query_layout(api, kvn_query_all_paths, current); result != 0) return result;
    remap_display_layout(*stored, current.paths);
    return api.set(stored->paths, stored->modes, kvn_set_supplied_config_flags);
}
