// kvn_folder_chooser: how the media cache asks the operator for a folder
// (where a missing file's folder has gone). The composition answers with
// the toolkit's directory dialog over the main frame.
//
// Called on the GUI thread only.
#pragma once
#include <optional>

#include <wx/string.h>

class kvn_folder_chooser {
public:
    virtual ~kvn_folder_chooser() = default;

    // The folder the operator chose (title, starting folder), or nothing
    // when the operator cancelled.
    virtual std::optional<wxString> choose_folder(const wxString& title, const wxString& start) = 0;
};
