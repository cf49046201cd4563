// kvn_outputwindowsetup: the file owner of window set-up files
// ("*.tsowindows") for a window set-up: saving writes its current set-up
// document, loading accepts the file's set-up.
//
// GUI thread only.
#pragma once
#include "foundation/files/kvn_filesaveable.h"

class kvn_window_setup;

class kvn_outputwindowsetup : public kvn_filesaveable {
public:
    // The set-up outlives the file owner.
    explicit kvn_outputwindowsetup(kvn_window_setup& setup);

protected:
    // Writes the current set-up document; false (reported) on failure.
    bool save_file(wxFileName file) override;
    // Reads a set-up and accepts it (kvn_window_setup::accept_window_setup)
    // when it holds one; a file that cannot be read is reported. Always
    // false.
    bool load_file(wxFileName file) override;

private:
    kvn_window_setup& setup_;
};
