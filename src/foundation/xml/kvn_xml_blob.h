// A block of bytes stored as one XML attribute: compressed as a raw LZF
// stream (no header, no stored length), then Base64-encoded (standard
// alphabet, "=" padding, no line breaks). The owner of the blob keeps its
// uncompressed size and passes it back to the reader.
#pragma once
#include <cstddef>

#include <tinyxml.h>
#include <wx/string.h>

// Writes the attribute, replacing an existing one in place. Any block up to
// about 3.7 GiB fits, compressible or not; a larger one throws
// std::length_error, and should the compressor ever find no room it throws
// std::runtime_error (both with a coded message): the attribute is then left
// as it was, never stored empty.
void xml_put_compressed_blob(std::size_t byte_count, const void* bytes, wxString attribute_name, TiXmlElement& element);

// Decodes the attribute into the buffer of byte_count bytes. True only when
// the attribute exists, is strict Base64 and decompresses to exactly
// byte_count bytes; otherwise the buffer is left unchanged and the result is
// false. Nothing is reported: the caller decides what a damaged blob means.
bool xml_get_compressed_blob(std::size_t byte_count, void* buffer, wxString attribute_name,
                             const TiXmlElement& element);
