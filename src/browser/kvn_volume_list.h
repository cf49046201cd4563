// kvn_volume_list: the places the file browser's drive view ("This PC")
// lists: "/" first, then the user's mount points as the mount table names
// them, those of removable media below /media and /run/media included, in
// the table's order and each once. Pseudo and system file systems (proc,
// sysfs, tmpfs, ...) and mounts below /proc, /sys, /dev, /run (apart from
// /run/media) and /boot are left out.
//
// The table is outside input: lines that do not have the fields of a mount
// line are skipped; the octal escapes of the mount point (\040 for a blank)
// are decoded, other backslashes kept.
//
// Threads: any thread; no state.
#pragma once
#include <string>
#include <vector>

class kvn_volume_list {
public:
    // The places read from /proc/self/mounts; "/" alone when it cannot be read.
    static std::vector<std::string> read();
    // The places of a mount table's text.
    static std::vector<std::string> parse(const std::string& mounts);
};
