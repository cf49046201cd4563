// kvn_IOdialog: the modal "External IO" settings dialog. Its notebook holds
// the IO map editor ("DMX/MIDI/Keyboard Events"), "DMX/Art-Net", "OSC",
// "Barco e2" (the TCP text input), "MIDI/Generators", "Audio Devices" and
// "Wii".
//
// IO map editor: one control-input receiver at a time (DMX, Midi, Keyboard,
// Wii, Timer, Tuio; a receiver the program does not have leaves none
// chosen). The dialog edits copies of the receiver's mapping lines; the
// receiver gets them back (check_changes_and_update_iobase) on "Apply",
// "Save", a change of receiver or page and when the dialog goes, whether
// it was left with OK or Cancel. "Learn" puts the learn field and button in
// the receiver's learn list: its next event shows its keys there.
//
// OSC page: its controls are filled and stored by the External IO settings
// command (kvn_io_settings_command); the dialog itself stores nothing of it.
//
// Receiver pages ("DMX/Art-Net", "Barco e2", "MIDI/Generators", "Audio
// Devices", "Wii"): the command fills and stores their controls too; the
// immediate ones act at once and keep what they wrote after Cancel: "Open
// sACN" and the universe spins (sACN reopened), "Connect" (Art-Net
// reopened with the page's values), "..." (the library folder), "Reopen"
// (the audio stream) and the visible channel count.
//
// While it exists the dialog takes the program's key events first
// (exclusive key receiver) and hands them to the keyboard receiver when
// the program has one, so no widget shortcut fires while it is open.
//
// The settings store, the receivers and the modal dialogs are its
// caller's and outlive it. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "dialogs/kvn_io_dialog_devices.h"
#include "dialogs/kvn_sacn_spin_values.h"
#include "io/kvn_iomapline.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"

class kvn_config;
class kvn_iobase;
class kvn_iodmx;
class kvn_io_receivers;
class kvn_modal_dialogs;
class wxBookCtrlEvent;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxListCtrl;
class wxListEvent;
class wxListBox;
class wxNotebook;
class wxRadioBox;
class wxSlider;
class wxSpinEvent;
class wxSpinCtrl;
class wxStaticBoxSizer;
class wxStaticText;
class wxStyledTextCtrl;
class wxStyledTextEvent;
class wxTextCtrl;

class kvn_IOdialog : public wxDialog, public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent> {
public:
    // The current line index that names no line.
    static constexpr int no_line = -33;
    // The entries of the receiver choice and the names of their receivers.
    static constexpr int receiver_count = 6;
    static const char* const receiver_labels[receiver_count];
    static const char* const receiver_names[receiver_count];

    enum ids : int {
        id_notebook = 6999,
        id_receiver = 7000,
        id_event_list = 7001,
        id_move_up = 7002,
        id_move_down = 7003,
        id_add = 7004,
        id_remove = 7005,
        id_copy = 7006,
        id_reindex = 7007,
        id_clear_all = 7008,
        id_load = 7009,
        id_insert = 7010,
        id_save = 7011,
        id_save_html = 7012,
        id_learn = 7013,
        id_event_suggestion = 7014,
        id_io_map = 7015,
        id_target = 7016,
        id_type = 7017,
        id_time = 7018,
        id_value = 7019,
        id_script = 7020,
        id_apply = 7021,
        id_show_js_console = 7022,
        id_sacn_open = 7023,
        id_open_artnet = 7024,
        id_artnet_connect = 7025,
        id_open_citp = 7026,
        id_citp_library_dir = 7027,
        id_universe_showcontrol = 7028,
        id_tcp_open = 7029,
        id_tcp_port = 7030,
        id_audio_device = 7031,
        id_audio_in_device = 7032,
        id_audio_reopen = 7033,
        id_visible_channels = 7034,
        id_osc_page = 20004,
        id_dmx_page = 20005,
    };

    // The title passed is replaced by "Midi,Keyboard,DMX".
    kvn_IOdialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size,
                 kvn_config& config, kvn_io_receivers& receivers, kvn_modal_dialogs& dialogs,
                 const kvn_io_dialog_devices& devices = {});
    ~kvn_IOdialog() override;

    // The exclusive key receiver: every key goes to the keyboard receiver
    // (when there is one) and no further.
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;

    // ---- shell
    virtual void OnPageChanged(wxBookCtrlEvent& event);
    virtual void OnPageChanging(wxBookCtrlEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    // ---- script editor and console
    // "Show Javascript Console": shows or hides the program's console.
    virtual void OnShowJsConsole(wxCommandEvent& event);
    // A click in the fold margin folds or unfolds the block of its line.
    void OnScriptMarginClick(wxStyledTextEvent& event);
    // A typed character: Enter indents the new line like the one before; a
    // word of three characters or more opens the completion list.
    void OnScriptCharAdded(wxStyledTextEvent& event);
    // Escape edits while the editor has the focus; elsewhere it cancels.
    void OnScriptSetFocus(wxFocusEvent& event);
    void OnScriptKillFocus(wxFocusEvent& event);

    // ---- IO map editor
    virtual void OnReceiverChoice(wxCommandEvent& event);
    virtual void OnEndLabelEdit(wxListEvent& event);
    virtual void OnItemSelected(wxListEvent& event);
    virtual void OnItemDeselected(wxListEvent& event);
    virtual void OnItemFocused(wxListEvent& event);
    virtual void OnLearn(wxCommandEvent& event);
    virtual void OnEventSuggestion(wxCommandEvent& event);
    virtual void OnIoMapChanged(wxCommandEvent& event);
    virtual void OnTypeChoice(wxCommandEvent& event);
    virtual void OnApply(wxCommandEvent& event);
    void OnLearnKeyHook(wxKeyEvent& event);

    // ---- list operations
    virtual void OnMoveUp(wxCommandEvent& event);
    virtual void OnMoveDown(wxCommandEvent& event);
    virtual void OnAdd(wxCommandEvent& event);
    virtual void OnRemove(wxCommandEvent& event);
    virtual void OnCopy(wxCommandEvent& event);
    virtual void OnReIndex(wxCommandEvent& event);
    virtual void OnClearAll(wxCommandEvent& event);
    virtual void OnLoad(wxCommandEvent& event);
    virtual void OnInsert(wxCommandEvent& event);
    virtual void OnSave(wxCommandEvent& event);
    virtual void OnSaveHtml(wxCommandEvent& event);

    // ---- OSC page
    void OnUniverseShowControl(wxCommandEvent& event);

    // ---- DMX/Art-Net page
    virtual void OnSacnOpen(wxCommandEvent& event);
    virtual void OnSacnUniverseMapping(wxSpinEvent& event);
    virtual void OnArtnetNetworkInterface(wxCommandEvent& event);
    virtual void OnOpenCitp(wxCommandEvent& event);
    virtual void OnCitpFootageLibraryDir(wxCommandEvent& event);
    // Enables the eight universe spins and binds their changes while "Open
    // sACN" is ticked, disables and unbinds them otherwise; loads them from
    // the stored mapping list.
    void update_sacn_mapping_controls();

    // ---- Barco e2 page
    virtual void OnTcpGenericOpen(wxCommandEvent& event);
    // An arrow step or a value the toolkit reports as finished.
    virtual void OnTcpGenericPort(wxSpinEvent& event);
    // Enter in the port field and the field losing the focus finish an edit.
    void OnTcpPortEnter(wxCommandEvent& event);
    void OnTcpPortFocusLost(wxFocusEvent& event);
    // Typed text: nothing until the edit is finished.
    void OnTcpPortText(wxCommandEvent& event);

    // ---- Audio Devices page
    virtual void OnOpenAudioDevice(wxCommandEvent& event);
    void OnVisibleAudioChannelCount(wxSpinEvent& event);
    // Fills the device choices, rate, latency and visible channel count
    // from the open stream; without one, empties the device choices and
    // disables "Reopen".
    void update_audio_controls();

    // ---- operations of the IO map editor
    // Applies the lines to the current receiver when they changed.
    void check_changes_and_update_iobase();
    // Reads the receiver's mapping section: row no_line replaces all lines,
    // another row inserts the lines read before it. The number read.
    int load_lines_from_receiver(int row);
    // Rebuilds the list, the suggestions and the IO map choice.
    void refresh_event_list();
    void clear_lines();
    void start_learn();
    void move_selected_lines(int step);

    // ---- state, for the caller and tests
    kvn_iobase* receiver() const { return receiver_; }
    const std::vector<std::unique_ptr<kvn_iomapline>>& lines() const { return lines_; }
    int current_line() const { return current_line_; }
    const std::set<int>& selected_rows() const { return selected_rows_; }
    bool changed() const { return changed_; }
    void mark_changed() { changed_ = true; }
    // Hooks connected by "Learn" and not yet used by a key press.
    int learn_hooks() const { return learn_hooks_; }

    // ---- controls
    wxNotebook* notebook() const { return notebook_; }
    wxChoice* receiver_choice() const { return receiver_choice_; }
    wxListCtrl* event_list() const { return event_list_; }
    wxButton* reindex_button() const { return reindex_; }
    wxButton* learn_button() const { return learn_; }
    wxTextCtrl* learn_field() const { return learn_field_; }
    wxChoice* event_suggestions() const { return event_suggestions_; }
    wxStaticText* io_map_label() const { return io_map_label_; }
    wxChoice* io_map_choice() const { return io_map_choice_; }
    wxComboBox* target_combo() const { return target_; }
    wxComboBox* type_combo() const { return type_; }
    wxComboBox* time_combo() const { return time_; }
    wxComboBox* value_combo() const { return value_; }
    wxStyledTextCtrl* script_field() const { return script_; }
    wxCheckBox* show_js_console_box() const { return show_js_console_; }
    // The list the last typed character opened the completion popup with;
    // empty when it opened none.
    const std::string& last_completion_list() const { return last_completion_list_; }

    // The OSC page's stored controls.
    struct osc_controls {
        wxCheckBox* receive = nullptr;
        wxSpinCtrl* receive_port = nullptr;
        wxCheckBox* dump_received = nullptr;
        wxCheckBox* silent_resolver_error = nullptr;
        wxSpinCtrl* mtu_size = nullptr;
        wxCheckBox* timesync = nullptr;
        wxComboBox* broadcast_address = nullptr;
        wxCheckBox* distribute_io_events = nullptr;
        wxCheckBox* synchronize_clips = nullptr;
        wxCheckBox* sendingreply = nullptr;
        wxComboBox* reply_address = nullptr;
        wxSpinCtrl* reply_port = nullptr;
        wxCheckBox* sendlivesign = nullptr;
        wxCheckBox* rs232_connect = nullptr;
        wxSpinCtrl* rs232_comport = nullptr;
        wxCheckBox* rs232_translate_int = nullptr;
        wxCheckBox* universe_showcontrol = nullptr;
        wxCheckBox* send = nullptr;
        wxComboBox* send_address = nullptr;
        wxSpinCtrl* send_port = nullptr;
        wxTextCtrl* filter = nullptr;
    };
    const osc_controls& osc() const { return osc_; }

    // The "DMX/Art-Net" page's controls.
    struct dmx_controls {
        wxCheckBox* log_dmx_input = nullptr;
        wxCheckBox* enttec = nullptr;
        wxCheckBox* sacn_open = nullptr;
        // sACN universe 1, KVN universe 1, sACN universe 2, ...
        std::array<wxSpinCtrl*, kvn_sacn_spin_count> sacn_spins{};
        wxCheckBox* open_artnet = nullptr;
        wxCheckBox* receive_local = nullptr;
        wxChoice* network_card = nullptr;
        wxSpinCtrl* subnet = nullptr;
        wxSpinCtrl* first_universe = nullptr;
        wxSpinCtrl* universe_count = nullptr;
        wxTextCtrl* short_name = nullptr;
        wxTextCtrl* long_name = nullptr;
        wxCheckBox* open_citp = nullptr;
        wxCheckBox* fixture_mode = nullptr;
        wxSpinCtrl* citp_port = nullptr;
        wxTextCtrl* citp_name = nullptr;
        wxTextCtrl* library_folder = nullptr;
    };
    const dmx_controls& dmx() const { return dmx_; }

    // The "Barco e2" page's controls.
    struct tcp_controls {
        wxCheckBox* open = nullptr;
        wxSpinCtrl* port = nullptr;
        wxCheckBox* log_input = nullptr;
    };
    const tcp_controls& tcp() const { return tcp_; }

    // The "MIDI/Generators" page's controls.
    struct midi_controls {
        wxListBox* devices = nullptr;
        wxCheckBox* translate_note_on_off = nullptr;
        wxCheckBox* send_to_motorfader = nullptr;
        wxCheckBox* timesynctomtc = nullptr;
        wxCheckBox* sendtimecodetoplaylist = nullptr;
        wxCheckBox* showtimeloop = nullptr;
        wxCheckBox* show_bpm_in_statusline = nullptr;
        wxRadioBox* beatdetectiontype = nullptr;
    };
    const midi_controls& midi() const { return midi_; }

    // The "Audio Devices" and "Wii" pages' controls.
    struct audio_controls {
        wxCheckBox* open_audio = nullptr;
        wxChoice* device = nullptr;
        wxChoice* in_device = nullptr;
        wxChoice* samplerate = nullptr;
        wxSlider* latency = nullptr;
        wxButton* reopen = nullptr;
        wxSpinCtrl* visible_channels = nullptr;
        wxCheckBox* use_cascading_fade = nullptr;
        wxCheckBox* silent_if_no_layer = nullptr;
        wxCheckBox* open_wii = nullptr;
    };
    const audio_controls& audio() const { return audio_; }
    // Whether the universe spins' changes reach OnSacnUniverseMapping.
    bool sacn_spins_bound() const { return sacn_spins_bound_; }
    // The five OSC groups that Universe Show Control hides.
    const std::vector<wxStaticBoxSizer*>& osc_groups() const { return osc_groups_; }

private:
    wxWindow* build_map_page(wxWindow* parent);
    wxWindow* build_osc_page(wxWindow* parent);
    void build_osc_receive_groups(wxWindow* page, wxSizer* column);
    void build_osc_send_group(wxWindow* page, wxSizer* column);
    wxWindow* build_dmx_page(wxWindow* parent);
    void build_sacn_group(wxWindow* page, wxSizer* column);
    void build_artnet_group(wxWindow* page, wxSizer* column);
    void build_citp_group(wxWindow* page, wxSizer* column);
    // The network card list from the machine's IPv4 interfaces (at most 32)
    // and the library folder from the chooser's last folder.
    void fill_network_cards();
    wxWindow* build_tcp_page(wxWindow* parent);
    // Writes the port and restarts the TCP text input when the port differs
    // from the one written last.
    void apply_tcp_port(int port);
    wxWindow* build_midi_page(wxWindow* parent);
    wxWindow* build_audio_page(wxWindow* parent);
    void build_audio_output_group(wxWindow* page, wxSizer* column);
    wxWindow* build_wii_page(wxWindow* parent);
    // The DMX receiver, null while the program has none.
    kvn_iodmx* dmx_receiver() const;
    void fill_action_lists();
    void fill_io_map_choice();
    // Marks row selected and focused; the focus handling runs.
    void select_and_focus(int row);
    // The line a row of the list carries, null when it carries none.
    kvn_iomapline* row_line(int row) const;
    bool has_line(int index) const { return index >= 0 && index < static_cast<int>(lines_.size()); }
    // True with a receiver; reports "Select IO first" without one.
    bool require_receiver() const;
    // The mapping type named by the "Type" text, -1 for none.
    int type_of_text() const;
    void put_script(const std::string& script);
    // The editor's colours, margins, folding, handlers and keyword sets.
    void setup_script_editor();
    // Runs an operation of the script editor; a failure is logged as
    // "S022: Severe fault in wxstc" and the caller goes on. False then.
    bool guarded_editor_operation(const std::function<void()>& operation) const;

    kvn_config& config_;
    kvn_io_receivers& receivers_;
    kvn_modal_dialogs& dialogs_;
    kvn_io_dialog_devices devices_;

    // IO map editor state.
    kvn_iobase* receiver_ = nullptr;
    std::vector<std::unique_ptr<kvn_iomapline>> lines_;
    int current_line_ = no_line;
    std::set<int> selected_rows_;
    bool changed_ = false;
    int learn_hooks_ = 0;

    wxNotebook* notebook_ = nullptr;
    wxChoice* receiver_choice_ = nullptr;
    wxListCtrl* event_list_ = nullptr;
    wxButton* reindex_ = nullptr;
    wxButton* learn_ = nullptr;
    wxTextCtrl* learn_field_ = nullptr;
    wxChoice* event_suggestions_ = nullptr;
    wxStaticText* io_map_label_ = nullptr;
    wxChoice* io_map_choice_ = nullptr;
    wxComboBox* target_ = nullptr;
    wxComboBox* type_ = nullptr;
    wxComboBox* time_ = nullptr;
    wxComboBox* value_ = nullptr;
    wxStyledTextCtrl* script_ = nullptr;
    wxCheckBox* show_js_console_ = nullptr;
    std::string last_completion_list_;

    osc_controls osc_;
    std::vector<wxStaticBoxSizer*> osc_groups_;
    dmx_controls dmx_;
    bool sacn_spins_bound_ = false;
    tcp_controls tcp_;
    // The port the page wrote last (-1: none yet).
    int applied_tcp_port_ = -1;
    midi_controls midi_;
    audio_controls audio_;

    wxDECLARE_EVENT_TABLE();
};
