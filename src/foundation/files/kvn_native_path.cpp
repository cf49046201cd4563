/*
 * Converts toolkit names to std::filesystem paths; the wxFileName overload passes its full path to
 * the other.
 */
#include "foundation/files/kvn_native_path.h"

std::filesystem::path kvn_native_path(const wxString& text) {
    const wxCharBuffer narrow = text.fn_str();
    return std::filesystem::path(narrow.data() ? narrow.data() : "");
}

std::filesystem::path kvn_native_path(const wxFileName& file) { return kvn_native_path(file.GetFullPath()); }
