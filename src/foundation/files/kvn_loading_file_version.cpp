/*
 * Holds one process-wide version number, which kvn_loading_file_version_scope sets and restores
 * around a load.
 */
#include "foundation/files/kvn_loading_file_version.h"

namespace {
int current_loading_file_version = 0;
}  // namespace

int loading_file_version() { return current_loading_file_version; }

void set_loading_file_version(int version) { current_loading_file_version = version; }
