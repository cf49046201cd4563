// A folder of the system's temporary folder that only this user can enter
// (mode 0700), made with a fresh unguessable name for the life of the
// object and removed with everything in it when the object goes, also when
// an exception passes. Files a show save or load unpacks live there, never
// under fixed names in the shared temporary folder.
//
// Any thread; one object per use.
#pragma once
#include <filesystem>
#include <string>

#include <wx/string.h>

class kvn_private_temp_folder {
public:
    // prefix begins the folder's name. Throws std::system_error when the
    // folder cannot be made.
    explicit kvn_private_temp_folder(const std::string& prefix);
    ~kvn_private_temp_folder();
    kvn_private_temp_folder(const kvn_private_temp_folder&) = delete;
    kvn_private_temp_folder& operator=(const kvn_private_temp_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of a file named name inside the folder.
    wxString file(const wxString& name) const;

private:
    std::filesystem::path path_;
};
