/*
 * Looks up host and port in a libconfig file, using a handle that cleans up on every return.
 */
#include "osc_destination.h"

#include <libconfig.h>

#include <memory>

namespace oscsend {
namespace {

struct config_deleter {
    void operator()(config_t* config) const
    {
        // Frees only what the config_t holds; the struct itself needs the delete.
        config_destroy(config);
        delete config;
    }
};

}  // namespace

std::optional<osc_destination> read_destination_file(const std::string& path)
{
    std::unique_ptr<config_t, config_deleter> config(new config_t);
    config_init(config.get());
    if (config_read_file(config.get(), path.c_str()) != CONFIG_TRUE)
        return std::nullopt;
    const char* host = nullptr;
    const char* port = nullptr;
    if (config_lookup_string(config.get(), "server", &host) != CONFIG_TRUE
        || config_lookup_string(config.get(), "port", &port) != CONFIG_TRUE)
        return std::nullopt;
    // The strings belong to the config, so they are copied before it is destroyed.
    return osc_destination{host, port};
}

}  // namespace oscsend
