// kvn_widget: the base of every user-interface and show object. It carries
// the owner record through which weak references reach it. Only the undo
// operations are here so far.
#pragma once
#include "widgets/kvn_ptrbase.h"

class kvn_widget : public kvn_ptrbase {
public:
    kvn_widget() = default;
    virtual ~kvn_widget();

    // One step back and forth in the widget's own undo history. Widgets that
    // keep one (kvn_undoable<T>) override these; the base does nothing.
    // Called by the global undo history on the GUI thread.
    virtual void undo();
    virtual void redo();
};
