// A JACK server of its own (the dummy backend: no sound card) at 44100 Hz
// with 1024-frame periods (and the backend's playback ports, or as many as
// asked), made the default server of this process while it
// lives; PortAudio's JACK host reaches it. Stopped (and waited for) when it
// goes, so that it takes its shared memory with it.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

class kvn_jack_dummy_server {
public:
    explicit kvn_jack_dummy_server(const std::string& prefix = "kvn_audio_test", int playback_ports = 0)
        : name_(prefix + "_" + std::to_string(::getpid())) {
        const std::string ports = std::to_string(playback_ports);
        ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (playback_ports > 0)
                execlp("jackd", "jackd", "--no-realtime", "-n", name_.c_str(), "-d", "dummy", "-r", "44100", "-p",
                       "1024", "-P", ports.c_str(), static_cast<char*>(nullptr));
            else
                execlp("jackd", "jackd", "--no-realtime", "-n", name_.c_str(), "-d", "dummy", "-r", "44100", "-p",
                       "1024", static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string probe = "jack_lsp -s " + name_ + " > /dev/null 2>&1";
        for (int i = 0; i < 100 && !ready_; ++i) {
            ready_ = std::system(probe.c_str()) == 0;
            if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~kvn_jack_dummy_server() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        ::unsetenv("JACK_DEFAULT_SERVER");
        ::unsetenv("JACK_NO_AUDIO_RESERVATION");
    }
    bool ready() const { return ready_; }

private:
    std::string name_;
    pid_t pid_ = -1;
    bool ready_ = false;
};
