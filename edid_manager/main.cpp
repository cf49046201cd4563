/*
 * Starts the wxWidgets program with kvn_edid_app as its application class.
 */
#include "kvn_edid_app.h"

wxIMPLEMENT_APP(kvn_edid_app);
