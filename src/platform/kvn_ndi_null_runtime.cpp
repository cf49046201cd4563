/*
 * Refuses every request for NDI by throwing before any object is made, so a caller never gets a
 * null finder or sender to check.
 */
#include "platform/kvn_ndi_null_runtime.h"

#include "platform/kvn_platform_unavailable.h"

void kvn_ndi_null_runtime::initialize() { throw kvn_platform_unavailable("NDI"); }

std::unique_ptr<kvn_ndi_finder> kvn_ndi_null_runtime::create_finder(const kvn_ndi_finder_settings&) {
    throw kvn_platform_unavailable("NDI");
}

std::unique_ptr<kvn_ndi_sender> kvn_ndi_null_runtime::create_sender(const kvn_ndi_sender_settings&) {
    throw kvn_platform_unavailable("NDI");
}
