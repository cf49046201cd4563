// Set-up files ("*.tsowindows"): an XML document whose only top-level node
// is one TSOGeneralInfo element, without an XML declaration, each element
// on its own line and indented by four spaces per level.
//
// Writing goes through a temporary file that replaces the target only when
// the whole document is on disk. Reading takes at most
// kvn_window_setup_file_max_bytes, detects the encoding as the XML parser
// does and accepts only a document that holds a TSOGeneralInfo element.
// A failed write or read is reported with S030 naming the file and what
// went wrong; nothing else changes.
//
// Threads: any (each call works on its own document and file); reports go
// through the program's log.
#pragma once
#include <cstdint>
#include <filesystem>

#include <tinyxml.h>

inline constexpr std::uintmax_t kvn_window_setup_file_max_bytes = 1024 * 1024;

// Writes the document; false (reported) when the file could not be written.
bool kvn_write_window_setup_file(const TiXmlDocument& document, const std::filesystem::path& path);

// Reads the file into document; false (reported) when it cannot be read,
// is too large, does not parse as XML or holds no TSOGeneralInfo. The
// document is only changed on success.
bool kvn_read_window_setup_file(const std::filesystem::path& path, TiXmlDocument& document);
