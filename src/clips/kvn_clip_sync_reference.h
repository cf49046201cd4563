// The shared weak reference through which clips synchronise to one master
// clip. It starts empty; the clips point it at their master later. Counted:
// the first acquire creates it, the last release deletes it.
//
// Threads: any thread may acquire and release; the reference itself is used
// on the GUI thread.
#pragma once
#include "widgets/kvn_wptr.h"

class kvn_widget;

kvn_wptr<kvn_widget>* kvn_shared_wptr_acquire();
void kvn_shared_wptr_release();
// The reference while one exists, else null.
kvn_wptr<kvn_widget>* kvn_shared_wptr();
