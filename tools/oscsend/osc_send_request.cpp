/*
 * Splits the arguments by position into a request, then checks only how many values there are
 * against the type string, leaving their texts unconverted.
 */
#include "osc_send_request.h"

#include "osc_message_builder.h"

namespace oscsend {

std::string usage_text()
{
    return "usage: oscsend [host port] path types [value ...]\n"
           "  host and port are left out when data.cfg in the working directory holds\n"
           "  both \"server\" and \"port\" as strings.\n"
           "  types: i h f d s S c take one value each; T F N I take none.\n";
}

osc_send_request parse_send_request(const std::vector<std::string>& arguments,
                                    const std::optional<osc_destination>& configured)
{
    // Index of the path: without a configured destination, "localhost 9000 /a i 5" gives 2, so the
    // values start at 4.
    const size_t k = configured ? 0 : 2;
    // Keeps the indexing below in bounds; exactly k + 2 arguments leave an empty value list.
    if (arguments.size() < k + 2)
        throw oscsend_error("too few arguments");
    osc_send_request request;
    request.destination = configured ? *configured : osc_destination{arguments[0], arguments[1]};
    request.path = arguments[k];
    request.types = arguments[k + 1];
    request.values.assign(arguments.begin() + static_cast<std::ptrdiff_t>(k + 2), arguments.end());

    // Throws on an unknown letter before any count is compared; "iTs" wants 2 values.
    const size_t wanted = values_for_types(request.types);
    if (request.values.size() < wanted)
        throw oscsend_error("too few values for the type string \"" + request.types + "\"");
    if (request.values.size() > wanted)
        throw oscsend_error("more values than the type string \"" + request.types + "\" takes");
    return request;
}

}  // namespace oscsend
