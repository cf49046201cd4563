// Modal dialogs that answer from a script instead of waiting for a user:
// handed to the code under test (or installed in the application context
// with kvn_scoped_install), they record every request and give
// the queued answers in order (a cancel once the queue is empty). Message
// boxes (the toolkit's and the program's own) have their own queue of toolkit answer ids, text entry dialogs one
// of entered texts (a cancel once it is empty).
#pragma once
#include <deque>
#include <optional>
#include <vector>

#include <wx/defs.h>

#include "foundation/desktop/kvn_messagebox_dialog.h"
#include "foundation/desktop/kvn_modal_dialogs.h"

namespace kvn_test {

class fake_modal_dialogs : public kvn_modal_dialogs {
public:
    fake_modal_dialogs() = default;
    fake_modal_dialogs(const fake_modal_dialogs&) = delete;
    fake_modal_dialogs& operator=(const fake_modal_dialogs&) = delete;

    // The next file dialog is confirmed with path, left at position.
    void choose(const wxString& path, wxPoint position = wxPoint(10, 10)) {
        kvn_file_dialog_answer answer;
        answer.confirmed = true;
        answer.path = path;
        answer.paths.Add(path);
        answer.position = position;
        answers_.push_back(answer);
    }
    // The next file dialog is cancelled.
    void cancel() { answers_.push_back(kvn_file_dialog_answer{}); }

    // The next message box is answered with the toolkit id (wxID_YES ...).
    void answer_box(int id) { box_answers_.push_back(id); }

    // One message box as it was asked.
    struct box_request {
        wxWindow* parent;
        wxString message;
        wxString caption;
        long style;
    };
    const std::vector<box_request>& boxes() const { return boxes_; }

    // The next text entry dialog is confirmed with text.
    void enter_text(const wxString& text) { entries_.push_back(text); }
    // The next text entry dialog is cancelled.
    void cancel_text_entry() { entries_.push_back(std::nullopt); }

    // One text entry dialog as it was asked.
    struct text_entry_request {
        wxWindow* parent;
        wxString message;
        wxString caption;
        wxString value;
        long style;
    };
    const std::vector<text_entry_request>& text_entries() const { return text_entries_; }

    const std::vector<kvn_file_dialog_request>& requests() const { return requests_; }
    const std::vector<wxWindow*>& parents() const { return parents_; }

    kvn_file_dialog_answer show_file_dialog(wxWindow* parent, const kvn_file_dialog_request& request) override {
        requests_.push_back(request);
        parents_.push_back(parent);
        if (answers_.empty()) return {};
        const kvn_file_dialog_answer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    int show_message_box(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                         const wxPoint&) override {
        boxes_.push_back({parent, message, caption, style});
        if (box_answers_.empty()) return wxID_CANCEL;
        const int id = box_answers_.front();
        box_answers_.pop_front();
        return id;
    }

    std::optional<wxString> show_text_entry(wxWindow* parent, const wxString& message, const wxString& caption,
                                            const wxString& value, long style) override {
        text_entries_.push_back({parent, message, caption, value, style});
        if (entries_.empty()) return std::nullopt;
        const std::optional<wxString> entry = entries_.front();
        entries_.pop_front();
        return entry;
    }

    // The program's message box is answered from the message box queue and
    // recorded with the caller's texts; the program's other dialogs are
    // cancelled, and counted.
    int show_modal_dialog(wxDialog& dialog) override {
        if (auto* box = dynamic_cast<kvn_messagebox_dialog*>(&dialog)) return answer_message_box(*box);
        ++dialogs_shown;
        return wxID_CANCEL;
    }
    int dialogs_shown = 0;

    // The next colour chooser is confirmed with colour; with none queued it
    // is cancelled. Each chooser is recorded with its start and caption.
    void choose_colour(const wxColour& colour) { colours_.push_back(colour); }
    struct colour_request {
        wxWindow* parent;
        wxColour initial;
        wxString caption;
    };
    const std::vector<colour_request>& colour_requests() const { return colour_requests_; }
    std::optional<wxColour> show_colour_dialog(wxWindow* parent, const wxColour& initial,
                                               const wxString& caption) override {
        colour_requests_.push_back({parent, initial, caption});
        if (colours_.empty()) return std::nullopt;
        const wxColour colour = colours_.front();
        colours_.pop_front();
        return colour;
    }

    // A message box answered as the toolkit's box would be.
    int answer_message_box(const kvn_messagebox_dialog& box) {
        return show_message_box(box.GetParent(), box.message(), box.caption(), box.style(), box.GetPosition());
    }

private:
    std::deque<wxColour> colours_;
    std::vector<colour_request> colour_requests_;
    std::deque<std::optional<wxString>> entries_;
    std::vector<text_entry_request> text_entries_;
    std::deque<int> box_answers_;
    std::vector<box_request> boxes_;
    std::deque<kvn_file_dialog_answer> answers_;
    std::vector<kvn_file_dialog_request> requests_;
    std::vector<wxWindow*> parents_;
};

}  // namespace kvn_test
