// kvn_traverser: collects the files of one folder whose names follow a
// numbered picture's pattern. The pattern is the lower-cased path up to the
// number, a count of number places and the lower-cased rest after it; a
// path matches when, lower-cased, it has the same head and rest around
// exactly that many characters. Only the number places match any character;
// every other character, wildcard characters among them, matches only
// itself. Sub-folders are passed over.
//
// Threads: whichever thread traverses; it owns the output list meanwhile.
#pragma once
#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/string.h>

struct kvn_sequence_pattern {
    wxString head;   // lower-cased folder with separator and name before the number
    int places = 0;  // characters that stand for the number
    wxString tail;   // lower-cased "." and extension

    bool matches(const wxString& path) const;
};

class kvn_traverser : public wxDirTraverser {
public:
    // output: the list the matching paths are appended to (not owned).
    kvn_traverser(wxArrayString* output, kvn_sequence_pattern pattern);
    ~kvn_traverser() override;

    wxDirTraverseResult OnFile(const wxString& filename) override;
    wxDirTraverseResult OnDir(const wxString& dirname) override;

private:
    wxArrayString* output_;
    kvn_sequence_pattern pattern_;
};
