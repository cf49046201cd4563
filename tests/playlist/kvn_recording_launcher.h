// What the system cells asked of the program: the programs they started
// (each started for real, or answered with a set outcome), the show loads
// they recorded and the closes they posted.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "platform/kvn_detached_process.h"

namespace kvn_playlist_test {

class recording_launcher {
public:
    kvn_detached_process::outcome start(const kvn_detached_process::request& asked) {
        starts.push_back(asked);
        return answer ? *answer : kvn_detached_process::start(asked);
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
};

}  // namespace kvn_playlist_test
