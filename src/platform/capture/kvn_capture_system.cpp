/*
 * Lists capture devices and opens one by position, through one interface with two implementations.
 * The V4L2 one scans /dev on every call and numbers the usable nodes from 0. Naming and opening
 * share that scan, so a position from device_names fits open as long as the devices have not
 * changed in between. The fake one works from a list parsed once at construction, and the factory
 * picks between them from the environment.
 */
#include "platform/capture/kvn_capture_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/capture/kvn_capture_card_name.h"
#include "platform/capture/kvn_fake_capture_device.h"
#include "platform/capture/kvn_fake_capture_list.h"
#include "platform/capture/kvn_v4l2_capture_device.h"

namespace {

// The capture nodes of /dev (videoN, in N order) that are video capture
// devices, each with its card name.
struct capture_node {
    std::string path;
    std::string card;
};

// Gives -1 for a name that is not a node: "video10" gives 10, while "video" and "video1x" give -1.
// The upper bound keeps the cast to int in range and also rejects the huge value strtol returns on
// overflow.
int v4l2_node_number(const char* name) {
    if (std::strncmp(name, "video", 5) != 0 || name[5] == '\0') return -1;
    char* end = nullptr;
    const long number = std::strtol(name + 5, &end, 10);
    return *end == '\0' && number >= 0 && number < 100000 ? static_cast<int>(number) : -1;
}

bool query_capture_node(int fd, std::string& card) {
    v4l2_capability capability{};
    if (::ioctl(fd, VIDIOC_QUERYCAP, &capability) != 0) return false;
    // One physical device can own several nodes. capabilities covers the whole device, device_caps
    // just this node, so the latter decides when the driver fills it in; otherwise a metadata node
    // could pass for a capture node.
    const std::uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return false;
    card = kvn_capture_card_name(reinterpret_cast<const char*>(capability.card), sizeof(capability.card));
    return !card.empty();
}

std::vector<capture_node> capture_nodes() {
    std::vector<std::pair<int, std::string>> numbered;
    if (DIR* folder = ::opendir("/dev")) {
        while (const dirent* entry = ::readdir(folder))
            if (const int number = v4l2_node_number(entry->d_name); number >= 0)
                numbered.emplace_back(number, std::string("/dev/") + entry->d_name);
        ::closedir(folder);
    }
    // readdir gives no useful order. Sorting on the number puts video2 before video10, which
    // sorting on the path would not.
    std::sort(numbered.begin(), numbered.end());
    std::vector<capture_node> nodes;
    for (const auto& [number, path] : numbered) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // A node that cannot be opened is left out and takes up no position.
        if (fd < 0) continue;
        std::string card;
        if (query_capture_node(fd, card)) nodes.push_back({path, card});
        ::close(fd);
    }
    return nodes;
}

class v4l2_capture_system final : public kvn_capture_system {
public:
    std::vector<std::string> device_names() const override {
        std::vector<std::string> names;
        for (const capture_node& node : capture_nodes()) names.push_back(node.card);
        return names;
    }
    std::unique_ptr<kvn_capture_device> open(std::size_t index, int& reason) const override {
        reason = 0;
        const std::vector<capture_node> nodes = capture_nodes();
        // Null with reason still 0 means that there is no device at this position, as opposed to
        // one that failed to open.
        if (index >= nodes.size()) return nullptr;
        const int fd = ::open(nodes[index].path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            reason = errno;
            return nullptr;
        }
        // The descriptor stays open and goes to the device object along with the name.
        return std::make_unique<kvn_v4l2_capture_device>(fd, nodes[index].card);
    }
};

class fake_capture_system final : public kvn_capture_system {
public:
    explicit fake_capture_system(const std::string& list) : list_(kvn_read_fake_capture_list(list)) {}
    std::vector<std::string> device_names() const override {
        std::vector<std::string> names;
        // Entries are listed even when their frames file is unreadable, so the positions match
        // those open uses.
        for (const kvn_fake_capture_entry& entry : list_.entries) names.push_back(entry.name);
        return names;
    }
    std::unique_ptr<kvn_capture_device> open(std::size_t index, int& reason) const override {
        reason = 0;
        if (index >= list_.entries.size()) return nullptr;
        // A device whose frames file is gone is not connected.
        if (::access(list_.entries[index].file.c_str(), R_OK) != 0) {
            reason = errno;
            return nullptr;
        }
        return std::make_unique<kvn_fake_capture_device>(list_.entries[index]);
    }

private:
    kvn_fake_capture_list list_;
};

}  // namespace

std::shared_ptr<kvn_capture_system> kvn_make_capture_system() {
    // The presence of the variable decides, not its content. It is read when the system is made,
    // so a later change does not affect an existing one.
    if (const char* fake = std::getenv("KVN_V4L2_FAKE")) return std::make_shared<fake_capture_system>(fake);
    return std::make_shared<v4l2_capture_system>();
}
