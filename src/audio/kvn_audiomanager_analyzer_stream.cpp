/*
 * Forwards the analyzer's questions to the manager, whose direction numbers are the reverse of the
 * analyzer's side numbers.
 */
#include "audio/kvn_audiomanager_analyzer_stream.h"

#include <vector>

#include "audio/kvn_audiomanager.h"

bool kvn_audiomanager_analyzer_stream::is_open() const { return manager_.is_open(); }

double kvn_audiomanager_analyzer_stream::stream_samplerate() const { return manager_.stream_samplerate(); }

std::size_t kvn_audiomanager_analyzer_stream::output_channel_count() const { return manager_.device_count(); }

std::string kvn_audiomanager_analyzer_stream::selected_device_name(int side) const {
    // The manager's directions: 1 the input, otherwise the output.
    const int direction = side == 1 ? 0 : 1;
    const int position = manager_.selected_device_index(direction);
    const std::vector<std::string> names = manager_.device_names(direction);
    // Position and names are read separately, so both bounds are checked: -1 and -33 mean no
    // selection, and without a stream the list is empty.
    if (position < 0 || static_cast<std::size_t>(position) >= names.size()) return {};
    return names[static_cast<std::size_t>(position)];
}
