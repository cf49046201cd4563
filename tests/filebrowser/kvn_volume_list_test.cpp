// The drive view's places read from a mount table's text.
#include <gtest/gtest.h>

#include "browser/kvn_volume_list.h"

namespace {

// Feeds mount tables as text to the parser and compares the resulting paths in order. The root
// leads, then the accepted mount points follow in table order, with \040 decoded to a blank and a
// repeated mount point listed once. System mounts such as /proc, /tmp and /boot/efi are dropped.
TEST(VolumeList, TheRootThenUserMountsAndRemovableMediaEachOnce) {
    const std::string table =
        "sysfs /sys sysfs rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sda1 / ext4 rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/sdb1 /media/anna/USB\\040STICK vfat rw 0 0\n"
        "/dev/sdc1 /run/media/anna/CARD exfat rw 0 0\n"
        "/dev/sda2 /home ext4 rw 0 0\n"
        "/dev/sda2 /home ext4 rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "/dev/sda3 /boot/efi vfat rw 0 0\n";
    const std::vector<std::string> expected = {"/", "/media/anna/USB STICK", "/run/media/anna/CARD", "/home"};
    EXPECT_EQ(expected, kvn_volume_list::parse(table));
}

TEST(VolumeList, BrokenLinesAreSkipped) {
    const std::string table = std::string("garbage\n\n/dev/x relative ext4 rw\n\\\\\\ \n/dev/y /data\\0 ext4\n") +
                              std::string("\0\0\0", 3) + "\n/dev/z /srv\\999 ext4 rw 0 0\n";
    // The root is listed although no line names it. \0 and \999 are not three octal digits, so
    // they stay as written.
    const std::vector<std::string> expected = {"/", "/data\\0", "/srv\\999"};
    EXPECT_EQ(expected, kvn_volume_list::parse(table));
    EXPECT_EQ("/", kvn_volume_list::read().front());
}

}  // namespace
