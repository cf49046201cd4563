// Monitor list and desktop bounds on a desktop of two monitors side by
// side. The test starts its own X server (one wide screen split into two
// RandR monitors, the right one primary so that the system lists it first)
// and runs the checks in a child process of this binary on that display.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/desktop/kvn_monitor_info.h"
#include "support/kvn_test_env.h"

namespace {

const char* const child_flag = "KVN_TEST_TWO_MONITORS";

// An Xvfb server on a free display number, stopped when the object ends.
class own_x_server {
public:
    explicit own_x_server(const char* screen) {
        int numbers[2];
        if (pipe(numbers) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(numbers[0]);
            const std::string fd = std::to_string(numbers[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(numbers[1]);
        // Xvfb writes the display number and a newline once it is ready.
        std::string text;
        char c = 0;
        while (pid_ > 0 && text.size() < 16) {
            const ssize_t got = read(numbers[0], &c, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0 || c == '\n') break;
            text += c;
        }
        close(numbers[0]);
        if (!text.empty()) display_ = ":" + text;
    }
    ~own_x_server() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    own_x_server(const own_x_server&) = delete;
    own_x_server& operator=(const own_x_server&) = delete;

    const std::string& display() const { return display_; }  // empty when it did not start

private:
    pid_t pid_ = -1;
    std::string display_;
};

bool xvfb_installed() {
    for (const char* folder : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (std::filesystem::exists(folder)) return true;
    return false;
}

// Splits the screen into the monitors; they live while the connection does.
void add_monitor(Display* display, const char* name, int x, int width, int height, bool primary, bool take_output) {
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, take_output ? 1 : 0);
    monitor->name = XInternAtom(display, name, False);
    monitor->x = x;
    monitor->y = 0;
    monitor->width = width;
    monitor->height = height;
    monitor->mwidth = width / 4;
    monitor->mheight = height / 4;
    monitor->primary = primary;
    if (take_output) monitor->outputs[0] = resources->outputs[0];
    XRRSetMonitor(display, root, monitor);
    XFree(monitor);
    XRRFreeScreenResources(resources);
    XSync(display, False);
}

// Runs the child test of this binary on the display; its exit status.
// The child names a file that it writes when all its checks passed.
int run_child(const std::string& display, const std::filesystem::path& passed_marker) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv(child_flag, passed_marker.c_str(), 1);
        execl("/proc/self/exe", "kvn_foundation_tests", "--gtest_filter=TwoMonitorDesktop.*",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(MonitorLayout, TwoMonitorsSideBySide) {
    ASSERT_TRUE(xvfb_installed()) << "Xvfb is not installed (scripts/setup.sh installs it)";
    own_x_server server("2304x768x24");
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    add_monitor(display, "LEFT", 0, 1280, 720, false, true);
    add_monitor(display, "RIGHT", 1280, 1024, 768, true, false);
    kvn_test::temp_home home;
    const std::filesystem::path marker = home.root() / "two_monitors_passed";
    EXPECT_EQ(run_child(server.display(), marker), 0) << "the checks on the two-monitor desktop failed (output above)";
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the checks did not run";
    XCloseDisplay(display);
}

namespace {

// The checks on the two-monitor desktop. They exist as a test only in the
// child process that MonitorLayout.TwoMonitorsSideBySide starts: no other
// run lists them.
class TwoMonitorDesktop : public ::testing::Test {
    void TestBody() override;
};

[[maybe_unused]] const bool two_monitor_checks_registered =
    std::getenv(child_flag) &&
    ::testing::RegisterTest("TwoMonitorDesktop", "ListedInLeftEdgeOrderWithSizes", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new TwoMonitorDesktop; });

void TwoMonitorDesktop::TestBody() {
    ASSERT_TRUE(kvn_test::require_gui());

    const std::vector<kvn_monitor_info> monitors = enumerate_monitors();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].geometry, wxRect(0, 0, 1280, 720));
    EXPECT_EQ(monitors[0].friendly_name, L"LEFT");
    EXPECT_EQ(monitors[0].device_name, L"screen");  // the output it shows
    EXPECT_FALSE(monitors[0].primary);
    EXPECT_EQ(monitors[1].geometry, wxRect(1280, 0, 1024, 768));
    EXPECT_EQ(monitors[1].friendly_name, L"RIGHT");
    EXPECT_EQ(monitors[1].device_name, L"RIGHT");  // no output: its own name
    EXPECT_TRUE(monitors[1].primary);
    for (const kvn_monitor_info& monitor : monitors) {
        EXPECT_EQ(monitor.monitor_width, monitor.geometry.width);
        EXPECT_EQ(monitor.mode_width, monitor.geometry.width);  // part of a wider output keeps its own size
        EXPECT_FLOAT_EQ(monitor.scale_x, 1.0f);
        EXPECT_FLOAT_EQ(monitor.scale_y, 1.0f);
        EXPECT_TRUE(monitor.display_settings.valid);
        EXPECT_GE(monitor.index, 0);
    }

    EXPECT_EQ(get_monitor_geometry(wxPoint(1300, 10)).friendly_name, L"RIGHT");
    EXPECT_EQ(get_monitor_geometry(wxPoint(10, 10)).friendly_name, L"LEFT");
    EXPECT_EQ(get_monitor_geometry(wxPoint(5000, 5000)).friendly_name, L"RIGHT");  // on none: the right-most
    EXPECT_EQ(get_desktop_bounds(), wxRect(0, 0, 2304, 768));
    EXPECT_EQ(get_desktop_size(), wxRealPoint(2304, 768));

    if (!HasFailure()) kvn_test::write_file(std::getenv(child_flag), "passed");
}

}  // namespace
