// The version number of the file being loaded (a show, a patch, a preload
// file), held by whoever reads the file for the time of the load; 0 when
// unknown. Loaders of old elements convert what older versions stored.
//
// GUI thread only.
#pragma once

int loading_file_version();
void set_loading_file_version(int version);

// Sets the version for its lifetime and puts back the one before.
class kvn_loading_file_version_scope {
public:
    explicit kvn_loading_file_version_scope(int version) : previous(loading_file_version()) {
        set_loading_file_version(version);
    }
    ~kvn_loading_file_version_scope() { set_loading_file_version(previous); }
    kvn_loading_file_version_scope(const kvn_loading_file_version_scope&) = delete;
    kvn_loading_file_version_scope& operator=(const kvn_loading_file_version_scope&) = delete;

private:
    int previous;
};
