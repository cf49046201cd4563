// What the system cells asked of the program: the programs they started
// (each started for real and reaped by a reaper of its own, or answered
// with a set outcome), the show loads
// they recorded and the closes they posted.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "platform/kvn_child_reaper.h"
#include "platform/kvn_detached_process.h"

namespace kvn_playlist_test {

class recording_launcher {
public:
    kvn_detached_process::outcome start(const kvn_detached_process::request& asked) {
        starts.push_back(asked);
        if (answer) return *answer;
        kvn_detached_process::request reaped = asked;
        reaped.reaper = &reaper;
        return kvn_detached_process::start(reaped);
    }
    void show_load(const wxString& path, std::int32_t delay_ms) {
        if (refuse_show_load) throw std::runtime_error("the main frame is gone");
        show_loads.emplace_back(std::string(path.utf8_str()), delay_ms);
    }
    void close() { ++closes; }

    // Set: no program is started, every start answers this.
    std::optional<kvn_detached_process::outcome> answer = kvn_detached_process::outcome::started;
    bool refuse_show_load = false;
    std::vector<kvn_detached_process::request> starts;
    std::vector<std::pair<std::string, std::int32_t>> show_loads;
    int closes = 0;
    kvn_child_reaper reaper;  // reaps what is started for real
};

}  // namespace kvn_playlist_test
