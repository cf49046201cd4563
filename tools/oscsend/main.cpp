// oscsend: sends one OSC message over UDP and ends.
//   oscsend [host port] path types [value ...]
// The destination comes from data.cfg in the working directory ("server" and
// "port", both strings) or else from the first two arguments. Ends with 0
// once the message was handed to the network, whatever the send gave (liblo
// reports its own warnings); ends with 1 and a message on standard error
// when the arguments cannot make a message.
#include <cstdio>

#include "osc_destination.h"
#include "osc_message_builder.h"
#include "osc_send_request.h"

namespace {

struct address_deleter {
    void operator()(lo_address address) const { lo_address_free(address); }
};

}  // namespace

int main(int argc, char** argv)
{
    try {
        const auto configured = oscsend::read_destination_file("data.cfg");
        const auto request = oscsend::parse_send_request(std::vector<std::string>(argv + 1, argv + argc), configured);
        const auto message = oscsend::build_osc_message(request.types, request.values);
        std::unique_ptr<std::remove_pointer_t<lo_address>, address_deleter> address(
            lo_address_new(request.destination.host.c_str(), request.destination.port.c_str()));
        if (!address) {
            std::fputs("oscsend: cannot make an address of that host and port\n", stderr);
            return 1;
        }
        lo_send_message(address.get(), request.path.c_str(), message.get());
        return 0;
    } catch (const oscsend::oscsend_error& error) {
        std::fprintf(stderr, "oscsend: %s\n%s", error.what(), oscsend::usage_text().c_str());
        return 1;
    }
}
