// The texts of a name list in index order, checking that the list's size
// agrees with them.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "startup/kvn_name_list.h"

namespace kvn_test {

inline std::vector<wxString> entries(const kvn_name_list& list) {
    const wxArrayString all = list.all();
    EXPECT_EQ(all.size(), list.size());
    return {all.begin(), all.end()};
}

}  // namespace kvn_test
