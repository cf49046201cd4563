/*
 * Turns the kernel's mount table into a short list of folders a user would look for. read fetches
 * the text and parse filters it, so the rules can be applied to any text without the system's own
 * table. For each line the mount point is decoded first, then judged by is_user_place, then
 * compared with the places already taken.
 */
#include "browser/kvn_volume_list.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 22> system_kinds = {
    "proc",   "sysfs",       "devtmpfs", "devpts",  "tmpfs",  "cgroup",    "cgroup2",  "securityfs",
    "pstore", "bpf",         "debugfs",  "tracefs", "mqueue", "hugetlbfs", "configfs", "fusectl",
    "autofs", "binfmt_misc", "efivarfs", "overlay", "nsfs",   "ramfs"};
constexpr std::array<std::string_view, 5> system_places = {"/proc", "/sys", "/dev", "/run", "/boot"};
constexpr std::array<std::string_view, 2> removable_places = {"/media", "/run/media"};
// A mount table's text is small; a longer one is not read past this.
constexpr std::size_t longest_table = 1024 * 1024;

// Compares whole path components: "/dev/sda" is below "/dev", "/devices" is not.
bool below(std::string_view path, std::string_view folder) {
    return path == folder ||
           (path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/');
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

std::string decode_escapes(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) && is_octal(field[i + 2]) &&
            is_octal(field[i + 3])) {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. The result is not scanned again, so
            // "\134040" becomes the text "\040" and not a blank.
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // "\000" would put a NUL into the path and "\400" is 256, too large for a byte; both
            // stay as written.
            if (value > 0 && value < 256) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

bool is_user_place(const std::string& place, const std::string& kind) {
    if (place.empty() || place[0] != '/' || place == "/") return false;
    // Must come before the other tests: "/run/media/disk" would otherwise fall under "/run". The
    // folder "/run/media" itself gets no exception and is left out as part of "/run".
    for (std::string_view removable : removable_places)
        if (below(place, removable) && place != removable) return true;
    if (std::find(system_kinds.begin(), system_kinds.end(), kind) != system_kinds.end()) return false;
    for (std::string_view system : system_places)
        if (below(place, system)) return false;
    return true;
}

}  // namespace

std::vector<std::string> kvn_volume_list::parse(const std::string& mounts) {
    // is_user_place refuses "/", so the table's own root line does not add it again.
    std::vector<std::string> places = {"/"};
    std::istringstream lines(mounts);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device;
        std::string place;
        std::string kind;
        // Splitting at blanks works because the table writes a blank inside a mount point as an
        // escape; decoding has to wait until after it.
        if (!(fields >> device >> place >> kind)) continue;
        place = decode_escapes(place);
        if (!is_user_place(place, kind)) continue;
        if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
    }
    return places;
}

std::vector<std::string> kvn_volume_list::read() {
    std::ifstream in("/proc/self/mounts");
    if (!in) return {"/"};
    std::string text;
    std::array<char, 4096> chunk{};
    // The last, partly filled chunk makes read fail, but gcount still reports its bytes; testing
    // the stream instead would lose the end of the table.
    while (text.size() < longest_table && in.read(chunk.data(), chunk.size()).gcount() > 0)
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    return parse(text);
}
