/*
 * Converts the remembered file name to its stored form and back through the project paths, or
 * passes it on unchanged when there are none. Names are UTF-8 in std::string and wxString in
 * between.
 */
#include "keystone/models/kvn_filebased_3D_object.h"

#include "keystone/models/kvn_3D_model_paths.h"

std::string kvn_filebased_3D_object::stored_filename() const {
    if (!paths_) return filename;
    const wxString relative = paths_->make_path_relative(wxString::FromUTF8(filename));
    const wxScopedCharBuffer narrow = relative.utf8_str();
    return narrow.data() ? std::string(narrow.data(), narrow.length()) : std::string();
}

std::string kvn_filebased_3D_object::resolved_filename(const std::string& stored) const {
    if (!paths_) return stored;
    return paths_->resolve_project_path(wxString::FromUTF8(stored)).utf8_string();
}
