// kvn_scoped_install<Part>: puts a part (usually a test's own or a fake)
// into its slot of the application context (kvn_app_context.h) and puts the
// part it replaced back when it goes out of scope.
//
//     kvn_undo_history history;
//     kvn_scoped_install<kvn_undo_history> installed(history);
//
// Installs nest: they must end in the reverse order of their beginning.
#pragma once
#include "widgets/kvn_app_context.h"

template <typename Part>
class kvn_scoped_install {
public:
    explicit kvn_scoped_install(Part& part) : part_(&part), replaced_(kvn_app_context::current().install(&part)) {}
    ~kvn_scoped_install() { kvn_app_context::current().install(replaced_); }
    kvn_scoped_install(const kvn_scoped_install&) = delete;
    kvn_scoped_install& operator=(const kvn_scoped_install&) = delete;

    Part& part() const { return *part_; }

private:
    Part* part_;
    Part* replaced_;
};
