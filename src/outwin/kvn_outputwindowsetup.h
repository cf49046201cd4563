// kvn_outputwindowsetup: the file owner of window set-up files
// ("*.tsowindows"), and the step that turns a set-up document into output
// windows.
//
// GUI thread only.
#pragma once
#include <tinyxml.h>

#include "foundation/files/kvn_filesaveable.h"

class kvn_output_window_host;

class kvn_outputwindowsetup : public kvn_filesaveable {
public:
    kvn_outputwindowsetup();

    // Whether xml_to_outputwindows also applies the set-up's monitors.
    enum class monitors { apply, leave };

    // Creates the output window of the set-up (at most one: a window in the
    // host's list ends the walk over the window elements) and, when the
    // set-up holds monitors, with_monitors is apply and the operator agrees,
    // applies them. Sets the set-up render size. The callers start with an
    // empty list.
    static void xml_to_outputwindows(const TiXmlDocument& document, kvn_output_window_host& host,
                                     monitors with_monitors = monitors::apply);

    // When the set-up holds monitors and the operator agrees (a question
    // over the main frame), applies them.
    static void xml_to_monitors(const TiXmlDocument& document);

    // The number of DirectGMA windows asked for since the program started;
    // only a second such request is refused. For tests: back to 0.
    static void reset_directgma_window_count();

protected:
    // Writes the current set-up document; false (reported) on failure.
    bool save_file(wxFileName file) override;
    // Reads a set-up and accepts it (kvn_accept_window_setup) when it holds
    // one; a file that cannot be read is reported. Always false.
    bool load_file(wxFileName file) override;
};
