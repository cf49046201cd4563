// kvn_keystone_file_part: the keystone file as a file of its own of the
// keystone editor: the file dialog "Select a Keystone File" over
// "*.kvnkeystone2", the last file and folder remembered under "keystone2",
// the packing into show files and the show's check of the file before any
// part changes.
//
// GUI thread only.
#pragma once
#include "foundation/files/kvn_filesaveable.h"

class kvn_keystone_file;

class kvn_keystone_file_part : public kvn_filesaveable {
public:
    // The file outlives the part; the dialogs are the application
    // context's.
    explicit kvn_keystone_file_part(kvn_keystone_file& file);

    bool check_file(const wxFileName& file) override;

protected:
    bool save_file(wxFileName file) override;
    bool load_file(wxFileName file) override;

private:
    kvn_keystone_file& file_;
};
