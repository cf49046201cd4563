/*
 * Copies raw EDID bytes between a connection record and a file. Reading collects the bytes in a
 * buffer first and touches the record last; writing goes through an atomic writer that must be
 * committed.
 */
#include "kvn_edid_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/kvn_atomic_file_writer.h"

int ReadEdidFile(kvn_adl_connection_data& data, const std::string& path) {
    if (path.empty()) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::vector<char> bytes;
    bytes.reserve(kvn_adl_edid_capacity);
    char c = 0;
    while (in.get(c)) {
        // Tested before the byte is stored: a file of exactly 1024 bytes passes, and byte 1025
        // rejects it.
        if (bytes.size() == static_cast<std::size_t>(kvn_adl_edid_capacity)) {
            std::fprintf(stderr, "EDID file %s holds more than %d bytes: not read\n", path.c_str(),
                         kvn_adl_edid_capacity);
            return 0;
        }
        bytes.push_back(c);
    }
    // The loop ends alike at end of file and on a read error; bad() tells them apart. An empty
    // file succeeds with size 0.
    if (in.bad()) return 0;
    data.edid_size = static_cast<int>(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) data.edid[i] = static_cast<std::uint8_t>(bytes[i]);
    return 1;
}

int WriteEdidFile(const kvn_adl_connection_data& data, const std::string& path) {
    if (path.empty() || data.edid_size < 0 || data.edid_size > kvn_adl_edid_capacity) return 0;
    kvn_atomic_file_writer writer(path);
    if (!writer.stream()) return 0;
    const std::size_t size = static_cast<std::size_t>(data.edid_size);
    if (size > 0 && std::fwrite(data.edid.data(), 1, size, writer.stream()) != size) return 0;
    return writer.commit() ? 1 : 0;
}
