// kvn_clip_sync_reference: the weak reference through which clips
// synchronise to one master clip. It starts empty; the clips point it at
// their master later. The program makes one when its engine starts and
// keeps it until the shut-down.
//
// GUI thread only.
#pragma once
#include "foundation/refs/kvn_wptr.h"

class kvn_widget;

class kvn_clip_sync_reference {
public:
    // The master clip; empty while there is none.
    kvn_wptr<kvn_widget>& master() { return master_; }
    const kvn_wptr<kvn_widget>& master() const { return master_; }

private:
    kvn_wptr<kvn_widget> master_;
};
