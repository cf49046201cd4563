// One oscsend run's command line: destination, OSC address path, type string
// and the values for the type letters that take one.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "osc_destination.h"

namespace oscsend {

// A command line or value that cannot be sent; main prints it and ends with 1.
class oscsend_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct osc_send_request {
    osc_destination destination;
    std::string path;
    std::string types;
    std::vector<std::string> values;
};

// The arguments after the program name. With a configured destination they
// are: path, types, values; otherwise host, port, path, types, values. Each
// type letter that takes a value takes the next argument in order. Throws
// oscsend_error when arguments are missing or left over.
osc_send_request parse_send_request(const std::vector<std::string>& arguments,
                                    const std::optional<osc_destination>& configured);

// "usage: ..." for standard error.
std::string usage_text();

}  // namespace oscsend
