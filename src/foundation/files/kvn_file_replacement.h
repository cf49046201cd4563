// Replaces a file only once its new content is complete: the writer writes
// temporary() (beside the target, same folder and extension), commit()
// renames it over the target in one step. A replacement that is not
// committed removes its temporary file, so a failed or interrupted write
// leaves the target as it was and no partial file behind.
#pragma once
#include <wx/filename.h>

class kvn_file_replacement {
public:
    explicit kvn_file_replacement(const wxFileName& target);
    ~kvn_file_replacement();
    kvn_file_replacement(const kvn_file_replacement&) = delete;
    kvn_file_replacement& operator=(const kvn_file_replacement&) = delete;

    const wxFileName& temporary() const { return temporary_; }

    // Renames the temporary file over the target. True also when nothing
    // was written (the target is then untouched); false, with the reason
    // logged, when the rename fails.
    bool commit();

private:
    void remove_temporary() const;

    wxFileName target_;
    wxFileName temporary_;
    bool committed_ = false;
};
