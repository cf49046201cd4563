// A bundle the TCP text input forwards, as text the tests compare.
#pragma once
#include <osc/OscReceivedElements.h>

#include <cstddef>
#include <string>

namespace kvn_test {

// "address tag:value ..." of the one message of a bundle.
inline std::string osc_bundle_text(const char* data, std::size_t size) {
    const osc::ReceivedPacket packet(data, static_cast<osc::osc_bundle_element_size_t>(size));
    if (!packet.IsBundle()) return "not a bundle";
    const osc::ReceivedBundle bundle(packet);
    const osc::ReceivedMessage message(*bundle.ElementsBegin());
    std::string text = message.AddressPattern();
    for (auto a = message.ArgumentsBegin(); a != message.ArgumentsEnd(); ++a) {
        text += " ";
        text += a->TypeTag();
        text += ":";
        if (a->IsDouble())
            text += std::to_string(a->AsDouble());
        else if (a->IsInt64())
            text += std::to_string(a->AsInt64());
        else if (a->IsString())
            text += a->AsString();
    }
    return text;
}

}  // namespace kvn_test
