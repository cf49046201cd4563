// Every test starts a new error session, as every run of the program does:
// the error reporter's repeat record and session count live for the process,
// so without it an error that earlier tests reported five times would be
// silenced in the next one.
#pragma once
#include <gtest/gtest.h>

#include "foundation/report/kvn_report.h"

namespace kvn_test {

class error_session_reset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { reset_error_session(); }
};

}  // namespace kvn_test
