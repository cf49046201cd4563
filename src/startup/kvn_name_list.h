// A constant list of names built before the entry point. In most lists the
// position of an entry is a number that the program stores in files and
// objects (a mode, a type); the others are plain lists of choices.
//
// A translated list shows its entries in the user-interface language: every
// read looks the English text up in the message catalogue, so the texts
// follow the catalogue installed at start-up and any later change of
// language, and each shown text can be turned back with untranslate.
// Lists that hold technical names and numbers show them as written.
//
// Read on the GUI thread (translated lists use the translation memory,
// which has no lock).
#pragma once
#include <cstddef>
#include <optional>
#include <span>

#include <wx/arrstr.h>
#include <wx/string.h>

class kvn_name_list {
public:
    enum class shown { as_written, translated };

    // english: 7-bit texts with static storage, in index order.
    constexpr kvn_name_list(std::span<const char* const> english, shown how) : english_(english), how_(how) {}

    constexpr std::size_t size() const { return english_.size(); }

    // True when the stored number has an entry of its own.
    constexpr bool has_entry(int number) const {
        return number >= 0 && static_cast<std::size_t>(number) < english_.size();
    }

    // The entry shown for a stored number. A number without an entry (a
    // damaged file, or one from a newer version) shows entry 0, so that a
    // display or export never reads past the list.
    wxString operator[](int number) const;

    // Every entry in index order, as a choice control takes them.
    wxArrayString all() const;

    // The position of the shown text, by exact case-sensitive comparison.
    std::optional<int> index_of(const wxString& text) const;

private:
    wxString shown_text(std::size_t index) const;

    std::span<const char* const> english_;
    shown how_;
};
