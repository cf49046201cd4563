/*
 * Looks the renderer up at each call, so none outlives its slot here.
 */
#include "widgets/kvn_label_text_renderer.h"

#include "widgets/kvn_app_context.h"

gltext_renderer& label_text_renderer() { return kvn_app_context::current().label_text_renderer(); }
