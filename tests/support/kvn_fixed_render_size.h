// A render size the test sets (0 x 0 until it does).
#pragma once
#include <utility>

#include "clips/kvn_render_size_source.h"

namespace kvn_test {

struct fixed_render_size : kvn_render_size_source {
    std::pair<int, int> render_size() override { return size; }
    std::pair<int, int> size{0, 0};
};

}  // namespace kvn_test
