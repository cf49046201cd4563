/*
 * Tests each visited file against a numbered name pattern, appends matches to the caller's list
 * and does not descend into folders.
 */
#include "media/kvn_traverser.h"

#include <utility>

bool kvn_sequence_pattern::matches(const wxString& path) const {
    const wxString lowered = path.Lower();
    // The exact length keeps head and tail from overlapping: "/a/pic", 4 places and ".png" match
    // only 14 characters.
    const size_t length = head.length() + static_cast<size_t>(places) + tail.length();
    if (lowered.length() != length) return false;
    if (!lowered.StartsWith(head)) return false;
    return lowered.EndsWith(tail);
}

kvn_traverser::kvn_traverser(wxArrayString* output, kvn_sequence_pattern pattern)
    : output_(output), pattern_(std::move(pattern)) {}

kvn_traverser::~kvn_traverser() = default;

wxDirTraverseResult kvn_traverser::OnFile(const wxString& filename) {
    if (pattern_.matches(filename)) output_->Add(filename);
    return wxDIR_CONTINUE;
}

wxDirTraverseResult kvn_traverser::OnDir(const wxString& /*dirname*/) { return wxDIR_IGNORE; }
