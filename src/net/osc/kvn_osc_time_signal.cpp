/*
 * Writes the time signal into a packet and takes a received one apart again. Writing first tries
 * all clips and, if the packet overflows, searches for the largest number that fits. Reading walks
 * the arguments in the order build_time_signal writes them, so a change to that order or to an
 * argument's type has to be made in both places.
 */
#include "net/osc/kvn_osc_time_signal.h"

#include <osc/OscException.h>
#include <osc/OscOutboundPacketStream.h>

#include "control/kvn_osc_received_message.h"

namespace {

std::size_t build_time_signal(const kvn_osc_time_signal& signal, std::size_t clip_count, char* buffer,
                              std::size_t capacity, std::uint64_t time_tag) {
    osc::OutboundPacketStream stream(buffer, capacity);
    stream << osc::BeginBundle(static_cast<osc::uint64>(time_tag)) << osc::BeginMessage("/kvn/broadcast")
           << "time_signal" << static_cast<osc::int64>(signal.next_frame_ms) << signal.node_id.c_str()
           << signal.frame_rate << static_cast<osc::int64>(signal.frame_counter) << signal.master_address.c_str();
    // The four arrays run over the same first clip_count clips, so equal indexes belong to the
    // same clip; read relies on this to put the records together again.
    stream << osc::BeginArray;
    for (std::size_t i = 0; i < clip_count; ++i) stream << signal.clips[i].address.c_str();
    stream << osc::EndArray << osc::BeginArray;
    for (std::size_t i = 0; i < clip_count; ++i) stream << signal.clips[i].position;
    stream << osc::EndArray << osc::BeginArray;
    for (std::size_t i = 0; i < clip_count; ++i) stream << signal.clips[i].speed;
    stream << osc::EndArray << osc::BeginArray;
    for (std::size_t i = 0; i < clip_count; ++i) stream << signal.clips[i].step;
    stream << osc::EndArray << osc::EndMessage << osc::EndBundle;
    return stream.Size();
}

// Turns the packet builder's overflow exception into an empty result, which write uses as its
// "does not fit" answer. Other exceptions pass through.
std::optional<std::size_t> try_time_signal(const kvn_osc_time_signal& signal, std::size_t clip_count, char* buffer,
                                           std::size_t capacity, std::uint64_t time_tag) {
    try {
        return build_time_signal(signal, clip_count, buffer, capacity, time_tag);
    } catch (const osc::OutOfBufferMemoryException&) {
        return std::nullopt;
    }
}

// Reads the array opening at position: each element that matches tag goes
// to take; position ends past the closing bracket. Nothing when no array
// opens there.
template <typename take_element>
void read_time_signal_array(const kvn_osc_received_message& message, std::size_t& position, char tag,
                            take_element take) {
    // Without an opening bracket position stays put, so the caller's next read looks at the same
    // argument.
    if (position >= message.argument_count() || message.type_tag(position) != '[') return;
    ++position;
    while (position < message.argument_count() && message.type_tag(position) != ']') {
        // An element of another type is skipped, which leaves the list shorter than the array; the
        // length comparison in read can then notice it.
        if (message.type_tag(position) == tag) take(position);
        ++position;
    }
    if (position < message.argument_count()) ++position;
}

}  // namespace

kvn_osc_time_signal::written kvn_osc_time_signal::write(char* buffer, std::size_t capacity,
                                                        std::uint64_t time_tag) const {
    if (auto size = try_time_signal(*this, clips.size(), buffer, capacity, time_tag)) return {*size, 0};
    // The most clips that fit: fitting only shrinks as clips are added.
    std::size_t fits = 0;
    // The full count has just failed, so it is the first upper bound. With 10 clips of which 6
    // fit, the search tries 5 (fits), 7 (too many) and 6 (fits), and ends with 6 written and 4
    // left out.
    std::size_t too_many = clips.size();
    while (too_many - fits > 1) {
        const std::size_t middle = fits + (too_many - fits) / 2;
        if (try_time_signal(*this, middle, buffer, capacity, time_tag))
            fits = middle;
        else
            too_many = middle;
    }
    // Builds once more because the buffer holds the last attempt, which may have been one that
    // overflowed. This is also the first test of zero clips, as the loop never tries that count.
    const std::optional<std::size_t> size = try_time_signal(*this, fits, buffer, capacity, time_tag);
    if (!size) return {0, clips.size()};
    return {*size, clips.size() - fits};
}

kvn_osc_time_signal::reading kvn_osc_time_signal::read(const kvn_osc_received_message& message, std::size_t position,
                                                       kvn_osc_time_signal& into) {
    reading result;
    const std::size_t count = message.argument_count();
    // Checks the bounds before the type, so a message that ends early just fails the test. Each
    // field below advances position only when its type matches; otherwise into keeps its value and
    // the same argument is tried as the next field.
    const auto is = [&](char tag) { return position < count && message.type_tag(position) == tag; };
    if (!is('s') || message.string_value(position) != "time_signal") return result;
    result.is_time_signal = true;
    ++position;
    if (is('h')) into.next_frame_ms = static_cast<std::int64_t>(message.number_value(position++));
    if (is('s')) into.node_id = message.string_value(position++);
    if (is('f')) {
        into.frame_rate = static_cast<float>(message.number_value(position++));
        result.frame_rate = into.frame_rate;
    }
    if (is('h')) into.frame_counter = static_cast<std::int64_t>(message.number_value(position++));
    if (is('s')) into.master_address = message.string_value(position++);
    std::vector<std::string> addresses;
    std::vector<double> positions;
    std::vector<double> speeds;
    std::vector<double> steps;
    read_time_signal_array(message, position, 's',
                           [&](std::size_t at) { addresses.push_back(message.string_value(at)); });
    for (std::vector<double>* list : {&positions, &speeds, &steps})
        read_time_signal_array(message, position, 'd',
                               [&](std::size_t at) { list->push_back(message.number_value(at)); });
    into.clips.clear();
    // A message without any arrays gives four empty lists, which agree, and so reads as a signal
    // with no clips.
    result.arrays_agree =
        addresses.size() == positions.size() && addresses.size() == speeds.size() && addresses.size() == steps.size();
    if (!result.arrays_agree) return result;
    for (std::size_t i = 0; i < addresses.size(); ++i)
        into.clips.push_back({addresses[i], positions[i], speeds[i], steps[i]});
    return result;
}
