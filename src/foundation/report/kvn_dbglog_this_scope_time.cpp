/*
 * Stores the steady clock's reading in nanoseconds, so that setting the wall clock does not shift
 * the recorded start.
 */
#include "foundation/report/kvn_dbglog_this_scope_time.h"

#include <chrono>

kvn_dbglog_this_scope_time::kvn_dbglog_this_scope_time(std::wstring label)
    : start_ns_(
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count()),
      label_(std::move(label)) {}
