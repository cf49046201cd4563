// The identity number of a file: changes when the file is modified or
// moved, so that caches keyed by it (thumbnails) never serve stale data.
//
//   s = last modification time in whole seconds since 1970 (UTC), or -1 when
//       it cannot be read or lies outside 0 <= s < 2^31 - 1;
//   h = murmur_hash2 (seed 0) of the full path in the narrow encoding the
//       system uses for file names (the empty text when it cannot be
//       converted);
//   number = s XOR h on 64 bits, s sign-extended. An unreadable time thus
//       gives a number whose upper 32 bits are all ones.
//
// Any thread.
#pragma once
#include <cstdint>

class wxFileName;

std::uint64_t file_identity_number(const wxFileName& file);
