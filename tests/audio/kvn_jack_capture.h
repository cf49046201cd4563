// A JACK client with one input port, connected to the first output port of
// another client (the program's stream): it notes the frame of the first
// sample that is not silent once armed, and can record a stretch of sound
// from that sample on. Used by the audio tests and the latency bench.
//
// Threads: JACK's process thread writes; the owner's thread arms and reads
// (atomics; the recording is read once it is complete).
#pragma once
#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class kvn_jack_capture {
public:
    explicit kvn_jack_capture(const std::string& name) : name_(name) {
        client_ = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (!client_) return;
        port_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!port_ || jack_set_process_callback(client_, &kvn_jack_capture::process, this) != 0 ||
            jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~kvn_jack_capture() {
        if (client_) jack_client_close(client_);
    }
    kvn_jack_capture(const kvn_jack_capture&) = delete;
    kvn_jack_capture& operator=(const kvn_jack_capture&) = delete;

    bool ok() const { return client_ != nullptr; }
    // Connects the first output port of another client to the capture;
    // false when there is none.
    bool connect_first_output() {
        const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        if (!ports) return false;
        std::string found;
        for (int i = 0; ports[i] && found.empty(); ++i) {
            const std::string port = ports[i];
            if (port.rfind("system:", 0) != 0 && port.rfind(name_ + ":", 0) != 0) found = port;
        }
        jack_free(ports);
        return !found.empty() && jack_connect(client_, found.c_str(), jack_port_name(port_)) == 0;
    }
    // Waits for the next sound; record_frames: how many frames to keep
    // from its first sample on (0: none). Only while no recording is under
    // way (none was asked for, or the last one is complete).
    void arm(std::size_t record_frames = 0) {
        armed_.store(false);
        recording_.assign(record_frames, 0.0f);
        recorded_.store(0);
        first_frame_.store(-1);
        armed_.store(true);
    }
    // Microseconds on jack_get_time's clock of the first sound since arm,
    // or -1 while none came.
    std::int64_t first_sound_time() const {
        const std::int64_t frame = first_frame_.load();
        if (frame < 0) return -1;
        return static_cast<std::int64_t>(jack_frames_to_time(client_, static_cast<jack_nframes_t>(frame)));
    }
    // The recording, once every frame arm asked for came (else empty).
    std::vector<float> recording() const {
        return recorded_.load() == recording_.size() ? recording_ : std::vector<float>{};
    }

private:
    static int process(jack_nframes_t frames, void* self) {
        auto* capture = static_cast<kvn_jack_capture*>(self);
        if (!capture->armed_.load()) return 0;
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(capture->port_, frames));
        jack_nframes_t k = 0;
        if (capture->first_frame_.load() < 0) {
            while (k < frames && samples[k] == 0.0f) ++k;
            if (k == frames) return 0;
            capture->first_frame_.store(static_cast<std::int64_t>(jack_last_frame_time(capture->client_)) + k);
        }
        std::size_t done = capture->recorded_.load();
        for (; k < frames && done < capture->recording_.size(); ++k) capture->recording_[done++] = samples[k];
        capture->recorded_.store(done);
        if (done == capture->recording_.size()) capture->armed_.store(false);
        return 0;
    }

    std::string name_;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::atomic<bool> armed_{false};
    std::atomic<std::int64_t> first_frame_{-1};
    std::vector<float> recording_;
    std::atomic<std::size_t> recorded_{0};
};
