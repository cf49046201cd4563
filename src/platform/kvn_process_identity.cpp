/*
 * Puts each question to the system anew and keeps no copy, so the answers follow a fork or a
 * change of user.
 */
#include "platform/kvn_process_identity.h"

#include <unistd.h>

long kvn_process_identity::process_id() { return static_cast<long>(::getpid()); }

long kvn_process_identity::thread_id() { return static_cast<long>(::gettid()); }

bool kvn_process_identity::on_main_thread() { return ::gettid() == ::getpid(); }

bool kvn_process_identity::is_superuser() { return ::geteuid() == 0; }
