// The NDI runtime of a system without NDI: starting it, creating a finder
// and creating a sender throw kvn_platform_unavailable ("NDI: not available on this
// system"); shutting it down does nothing. Any thread.
#pragma once
#include "platform/kvn_ndi.h"

class kvn_ndi_null_runtime : public kvn_ndi_runtime {
public:
    void initialize() override;
    std::unique_ptr<kvn_ndi_finder> create_finder(const kvn_ndi_finder_settings& settings) override;
    std::unique_ptr<kvn_ndi_sender> create_sender(const kvn_ndi_sender_settings& settings) override;
    void shutdown() noexcept override {}
};
