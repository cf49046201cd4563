// kvn_filebrowseritem_owner: what a file browser entry needs of its panel:
// the file information, the selection's size, and the drops (the entry's
// selection dropped on a widget; paths dropped on a folder entry). The
// panel implements it.
//
// Threads: the GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "foundation/refs/kvn_wptr.h"

class kvn_fileinfo;
class kvn_widget;

class kvn_filebrowseritem_owner {
public:
    virtual ~kvn_filebrowseritem_owner() = default;
    // A copy of the record of the path; an empty one (queued) while there is
    // none yet.
    virtual kvn_fileinfo get_fileinfo(const std::string& path) = 0;
    virtual std::size_t selection_count() = 0;
    // The selection dragged with an entry was dropped on target; true when
    // the target took it.
    virtual bool drop_selection_on(const kvn_wptr<kvn_widget>& target) = 0;
    // Paths dropped on the folder entry of folder; always true.
    virtual bool drop_paths_on_folder(const std::string& folder, const std::set<std::string>& paths) = 0;
};
