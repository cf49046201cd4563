/*
 * Runs a python3 HTTPS server as a child process for as long as the object lives. The constructor
 * makes a temporary folder, has a bash script fill it with certificates, spawns the server on them
 * and polls for the port file. That folder links the two sides: certificate and key go to the
 * server, the port and requests.log are read back from it. A failed script, a failed spawn or a
 * timeout throws nothing but leaves port_ at 0, so a test must ask started() before it uses an
 * address.
 */
#include "support/kvn_https_test_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/kvn_test_env.h"

extern char** environ;

namespace kvn_test {

namespace {

std::filesystem::path https_fixtures() {
    // Without the variable the path is relative, so it holds only when the working directory
    // contains tests/fixtures.
    const char* fixtures = std::getenv("KVN_TEST_FIXTURES");
    return std::filesystem::path(fixtures ? fixtures : "tests/fixtures") / "https";
}

}  // namespace

https_test_server::https_test_server(const std::filesystem::path& folder) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvn_https_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    work_ = pattern;
    const std::string make_ca =
        "bash '" + (https_fixtures() / "kvn_make_test_ca.sh").string() + "' '" + work_.string() + "'";
    if (std::system(make_ca.c_str()) != 0) return;
    const std::string script = (https_fixtures() / "kvn_pack_repository.py").string();
    const std::string served = folder.string();
    const std::string certificate = (work_ / "server.pem").string();
    const std::string key = (work_ / "server.key").string();
    const std::string port_file = (work_ / "port").string();
    // These pointers borrow from the local strings above, which must therefore live until the
    // spawn call has returned.
    std::vector<char*> argv{const_cast<char*>("python3"),
                            const_cast<char*>(script.c_str()),
                            const_cast<char*>(served.c_str()),
                            const_cast<char*>(certificate.c_str()),
                            const_cast<char*>(key.c_str()),
                            const_cast<char*>(port_file.c_str()),
                            nullptr};
    if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
        // After a failed spawn the value of pid_ is unspecified; -1 keeps the destructor from
        // signalling some other process.
        pid_ = -1;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // read_file gives "" for a missing file too, so "not there yet" and "still empty" both
        // mean another round.
        const std::string text = read_file(port_file);
        if (!text.empty()) {
            port_ = std::atoi(text.c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

https_test_server::~https_test_server() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Reaping waits for the server's end, so it no longer writes into the folder removed
        // below.
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(work_, ignored);
}

std::string https_test_server::host_source() const { return "127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<std::string> https_test_server::requests() const {
    std::vector<std::string> paths;
    std::ifstream log(work_ / "requests.log");
    for (std::string line; std::getline(log, line);) paths.push_back(line);
    return paths;
}

}  // namespace kvn_test
