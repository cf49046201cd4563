// kvn_password_record: the settings password, kept as a salted key record
// ("pbkdf2-sha256$<iterations>$<salt hex>$<key hex>", one line) in a file
// beside config.xml. The password itself is never stored, logged or shown.
//
// The password was once kept in clear text as the first line of
// "password.txt" in the local data folder. Such a file is taken over at the
// first check: its first line (up to CR, LF or CR LF, nothing trimmed; UTF-8
// when valid, else ISO-8859-1) becomes the record and the file is deleted. A
// password.txt whose first line is empty, or that cannot be read, is left
// where it is and refuses every check while it lies there.
//
// Without either file there is no password and every check passes. A record
// that is corrupt or cut short reports C006, refuses every check and is left
// as it is.
//
// GUI thread (each check reads the files anew).
#pragma once
#include <filesystem>

#include <wx/string.h>

class kvn_password_record {
public:
    // Key derivations per check: about a tenth of a second on a desktop.
    static constexpr unsigned iterations = 150000;

    // record: the key record file; clear_text: the old password.txt.
    kvn_password_record(std::filesystem::path record, std::filesystem::path clear_text);
    // The files of the running user: the record beside config.xml, the old
    // file in the local data folder.
    static kvn_password_record of_user();

    // True when typed is the password, or no password is stored.
    bool accepts(const wxString& typed) const;
    // Replaces the record with one of password (a new random salt), written
    // atomically with permissions 0600. False (reported) when it could not be
    // written.
    bool store(const wxString& password) const;
    // Sets a new password: stores it and removes an old password file, which
    // would otherwise decide the next check. False (reported) when the record
    // could not be written; the old password then stays.
    bool replace(const wxString& password) const;
    // Removes the password: the record and an old password file. False
    // (reported) when one of them could not be removed.
    bool remove() const;

    const std::filesystem::path& record_path() const { return record_; }
    const std::filesystem::path& clear_text_path() const { return clear_text_; }

private:
    bool take_over_clear_text(const wxString& typed, bool& accepted) const;

    std::filesystem::path record_;
    std::filesystem::path clear_text_;
};
