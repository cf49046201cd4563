// Small text functions that several panels share: the version comparison
// of the update check, the first lines of a text and the order in which
// names are sorted.
#pragma once
#include <wx/string.h>

// Versions of three dot-separated whole numbers ("2.0.14"): -1 when a is
// the higher version, 1 when b is, 0 when they are equal or cannot be
// compared. A pair of fields that are not both numbers is skipped. A text
// without exactly three fields is reported ("Ill formatted tokens") and
// gives 0.
int compare_versions(const wxString& a, const wxString& b);

// The text up to (not including) its count-th line break; the first line
// for a count below 2; the whole text when it has fewer line breaks.
wxString first_lines(const wxString& text, int count);

// Sort order of names without regard to case: -1, 0 or 1. Names that
// differ only in case are ordered by their exact comparison, so the order
// is strict and weak (0 only for identical names). Usable as the
// comparison function of wxArrayString::Sort.
int compare_nocase(const wxString& a, const wxString& b);
