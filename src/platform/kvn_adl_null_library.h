// The display library of a system that has none: no library file loads, so
// its caller sees "not available" and goes on without it.
#pragma once
#include "platform/kvn_adl_library.h"

class kvn_adl_null_library : public kvn_adl_library {
public:
    bool load(const std::string&) override { return false; }
    bool is_loaded() const override { return false; }
    bool has_entry_point(const std::string&) const override { return false; }
    int create_context() override { return -1; }
    int adapter_count() override { return 0; }
    std::vector<kvn_adl_adapter_record> adapter_records(int) override { return {}; }
    bool is_adapter_active(int) override { return false; }
    std::vector<kvn_adl_display_record> displays_of(int) override { return {}; }
};
