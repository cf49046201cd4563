// OLA as the lighting console of a benchmark, in the benchmark's own network
// namespace (kvn_bench_enter_private_network with keep_users, run as root).
// OLA's E1.31 skips loopback interfaces, so the namespace gets a veth link
// with loopback-range ends (OLA 127.0.1.1, the far end 127.0.1.2;
// route_localnet and accept_local on, a multicast route on OLA's end); its
// Art-Net runs on loopback (use_loopback). olad runs as user olad (it refuses
// root) with a private config folder: only Art-Net (always_broadcast, 4
// output ports) and E1.31 (4 output ports) on. Art-Net's output ports 0..3
// carry OLA universes 1..4 (Art-Net universes 1..4), E1.31's OLA universes
// 5..8 (sACN universes 5..8). The destructor ends olad and removes its
// folder.
#pragma once
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

class kvn_bench_olad {
public:
    kvn_bench_olad() {
        if (::geteuid() != 0) {
            error_ = "needs root (to start olad as user olad and to make its link)";
            return;
        }
        if (!make_link()) return;
        if (!write_config()) return;
        if (!start()) return;
        if (!wait_for_devices()) return;
        patch();
    }
    ~kvn_bench_olad() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    kvn_bench_olad(const kvn_bench_olad&) = delete;
    kvn_bench_olad& operator=(const kvn_bench_olad&) = delete;

    // Empty when olad runs with its universes patched; else what failed.
    const std::string& error() const { return error_; }

private:
    static constexpr const char* address = "127.0.1.1";

    bool fail(const std::string& what) {
        error_ = what;
        return false;
    }

    bool make_link() {
        const char* script =
            "set -e; ip link add kvnola0 type veth peer name kvnola1;"
            " sysctl -qw net.ipv4.conf.all.route_localnet=1 net.ipv4.conf.all.rp_filter=0"
            " net.ipv4.conf.kvnola0.route_localnet=1 net.ipv4.conf.kvnola1.route_localnet=1"
            " net.ipv4.conf.kvnola1.accept_local=1 net.ipv4.conf.kvnola1.rp_filter=0;"
            " ip addr add 127.0.1.1/24 broadcast 127.0.1.255 dev kvnola0;"
            " ip addr add 127.0.1.2/24 broadcast 127.0.1.255 dev kvnola1;"
            " ip link set kvnola0 up; ip link set kvnola1 up; ip route add 224.0.0.0/4 dev kvnola0";
        if (std::system(script) != 0) return fail("cannot make the veth link for OLA's E1.31");
        return true;
    }

    bool write_config() {
        char folder[] = "/tmp/kvn_bench_olad_XXXXXX";
        if (!::mkdtemp(folder)) return fail("cannot make olad's config folder");
        folder_ = folder;
        for (const char* plugin :
             {"dummy",   "espnet",           "ftdidmx", "gpio",     "karate",    "kinet",     "milinst",
              "opendmx", "openpixelcontrol", "osc",     "pathport", "renard",    "sandnet",   "shownet",
              "spi",     "stageprofi",       "uartdmx", "usbdmx",   "usbserial", "dmx4linux", "nanoleaf"})
            std::ofstream(folder_ + "/ola-" + plugin + ".conf") << "enabled = false\n";
        std::ofstream(folder_ + "/ola-artnet.conf")
            << "enabled = true\nip = 127.0.0.1\nuse_loopback = true\nalways_broadcast = true\n"
               "use_limited_broadcast = false\nnet = 0\nsubnet = 0\ninput_ports = 0\noutput_ports = 4\n"
               "short_name = OLA bench\n";
        std::ofstream(folder_ + "/ola-e131.conf")
            << "enabled = true\nip = " << address
            << "\ncid = 6b766e2d-6f6c-4100-8000-000000000002\ndraft_discovery = false\ndscp = 0\n"
               "ignore_preview = true\ninput_ports = 0\noutput_ports = 4\nprepend_hostname = false\n"
               "revision = 0.46\n";
        const std::string own = "chmod 755 " + folder_ + " && chown -R olad " + folder_;
        if (std::system(own.c_str()) != 0) return fail("cannot hand olad's config folder to user olad");
        return true;
    }

    bool start() {
        const passwd* user = ::getpwnam("olad");
        if (!user) return fail("no user olad: is the ola package installed (scripts/setup.sh)?");
        const std::string group = "--regid=" + std::to_string(user->pw_gid);
        const std::string log = folder_ + "/olad.log";
        const std::string home = "HOME=" + folder_;
        pid_ = ::fork();
        if (pid_ < 0) return fail("cannot fork for olad");
        if (pid_ == 0) {
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                ::dup2(out, STDOUT_FILENO);
                ::dup2(out, STDERR_FILENO);
            }
            ::execlp("setpriv", "setpriv", "--reuid=olad", group.c_str(), "--clear-groups", "env", home.c_str(), "olad",
                     "-c", folder_.c_str(), "--no-http", "--no-register-with-dns-sd", "-l", "3",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return true;
    }

    // Waits (up to 20 s) until olad lists both devices.
    bool wait_for_devices() {
        for (int tries = 0; tries < 200; ++tries) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return fail("olad ended at its start (see its log)");
            }
            if (device_number("ArtNet") > 0 && device_number("E1.31") > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return fail("olad's Art-Net and E1.31 devices did not come up within 20 s");
    }

    // The number ola_dev_info gives the device whose name starts with name.
    static int device_number(const std::string& name) {
        const std::string command = "ola_dev_info 2>/dev/null | awk '$1 == \"Device\" && $3 == \"" + name +
                                    "\" { sub(\":\", \"\", $2); print $2; exit }'";
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) return 0;
        int number = 0;
        if (std::fscanf(out, "%d", &number) != 1) number = 0;
        ::pclose(out);
        return number;
    }

    void patch() {
        const int artnet = device_number("ArtNet");
        const int e131 = device_number("E1.31");
        for (int port = 0; port < 4; ++port) {
            const std::string artnet_patch = "ola_patch -d " + std::to_string(artnet) + " -p " + std::to_string(port) +
                                             " -u " + std::to_string(port + 1) + " >/dev/null";
            const std::string e131_patch = "ola_patch -d " + std::to_string(e131) + " -p " + std::to_string(port) +
                                           " -u " + std::to_string(port + 5) + " >/dev/null";
            if (std::system(artnet_patch.c_str()) != 0 || std::system(e131_patch.c_str()) != 0) {
                fail("ola_patch failed");
                return;
            }
        }
    }

    std::string error_;
    std::string folder_;
    pid_t pid_ = -1;
};
