// The .edid file: the raw EDID bytes of one display, no header, at most
// 1024 bytes (the EDID array of the connection data).
#pragma once
#include <string>

#include "platform/display/kvn_adl_library.h"

// Reads the file into the record's EDID bytes and count: 1 when the file
// was read, 0 when it could not be opened or read, or holds more bytes than
// the record takes; then the record is unchanged. No other field changes.
int ReadEdidFile(kvn_adl_connection_data& data, const std::string& path);

// Writes the record's first count EDID bytes as the file, replacing it in
// one step (private to the user): 1 when the file was written, else 0 and
// no file is left behind.
int WriteEdidFile(const kvn_adl_connection_data& data, const std::string& path);
