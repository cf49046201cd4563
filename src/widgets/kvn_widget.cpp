#include "widgets/kvn_widget.h"

kvn_widget::~kvn_widget() = default;

void kvn_widget::undo() {}

void kvn_widget::redo() {}
