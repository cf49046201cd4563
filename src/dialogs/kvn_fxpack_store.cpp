/*
 * Turns a pack token and its bytes into a file below the effects folder. store asks destination
 * for the place, checks the bytes, writes them beside the place and renames the result over it.
 * destination relies on two separate checks: the token's spelling, and where the path really leads
 * once links are resolved. File system errors come back as error codes and end in a refusal or a
 * failed outcome.
 */
#include "dialogs/kvn_fxpack_store.h"

#include <fstream>
#include <system_error>

#include "dialogs/kvn_fxpack_list.h"

namespace fs = std::filesystem;

std::optional<std::string> kvn_fxpack_store::token_of_response(std::string_view url, std::string_view source) {
    const std::string base = "https://" + std::string(source);
    // An address equal to the base has no token left and is refused too. The source has to end
    // with '/': after "host/fx" the rest would be "/a.fxpack", which has an empty first part.
    if (url.size() <= base.size() || url.substr(0, base.size()) != base) return std::nullopt;
    const std::string_view token = url.substr(base.size());
    if (!kvn_fxpack_list::is_safe_pack_path(token)) return std::nullopt;
    return std::string(token);
}

bool kvn_fxpack_store::lies_in_folder(const fs::path& path) const {
    std::error_code error;
    // canonical needs an existing path, so every place is refused while the effects folder is
    // missing. The target may not exist yet, hence weakly_canonical for it.
    const fs::path root = fs::canonical(folder_, error);
    if (error) return false;
    const fs::path target = fs::weakly_canonical(path, error);
    if (error) return false;
    // Compares whole path components, not text: "/fx2/a" starts with the text "/fx" but differs
    // from it in its first folder name.
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end(); ++r, ++t)
        if (t == target.end() || *r != *t) return false;
    // Strictly below the folder.
    return t != target.end();
}

std::optional<fs::path> kvn_fxpack_store::destination(std::string_view token) const {
    if (!kvn_fxpack_list::is_safe_pack_path(token)) return std::nullopt;
    const fs::path place = folder_ / fs::path(std::string(token));
    // Checked before any folder is made, so that a link leading out of the effects folder does not
    // get new folders created behind it.
    if (!lies_in_folder(place)) return std::nullopt;
    std::error_code error;
    fs::create_directories(place.parent_path(), error);
    // A folder link made meanwhile is caught here.
    if (error || !lies_in_folder(place)) return std::nullopt;
    return place;
}

bool kvn_fxpack_store::is_zip_archive(std::string_view bytes) {
    // A local file header, or the end record of an empty archive.
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
           ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

kvn_fxpack_store::outcome kvn_fxpack_store::store(std::string_view token, std::string_view bytes) const {
    const std::optional<fs::path> place = destination(token);
    if (!place) return outcome::refused_path;
    if (!is_zip_archive(bytes)) return outcome::not_a_zip_archive;
    // The suffix is added to the full name, "a.fxpack" becoming "a.fxpack.download", so both files
    // share a folder and the rename stays within one file system.
    fs::path temporary = *place;
    temporary += ".download";
    std::error_code error;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so a full disk may show up only here. The test after
        // it covers a failed open, write and close together.
        out.close();
        if (!out) {
            fs::remove(temporary, error);
            return outcome::not_written;
        }
    }
    fs::rename(temporary, *place, error);
    if (error) {
        fs::remove(temporary, error);
        return outcome::not_written;
    }
    return outcome::stored;
}
