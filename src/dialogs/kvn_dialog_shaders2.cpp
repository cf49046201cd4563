/*
 * Lists and toggles the installed effect files and runs paced downloads of effect packs. A
 * download goes from the button through the pack list's answer to download_packs, which queues the
 * tokens; request_next_pack sends them, first directly and then from the timer, and store_pack
 * handles each answer. The queue, the counter of open requests and the pacing flag together say
 * whether a run is still going on. The paths that can finish a run all go through
 * end_run_when_done, which closes it only when nothing is left to send or to wait for.
 */
#include "dialogs/kvn_dialog_shaders2.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <vector>

#include "dialogs/kvn_dialog_downloading.h"
#include "dialogs/kvn_effect_files.h"
#include "dialogs/kvn_effect_pack_names.h"
#include "dialogs/kvn_fxpack_list.h"
#include "dialogs/kvn_fxpack_store.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"

namespace {

constexpr int shaders_pace_ms = 1000;  // at most one pack request a second
constexpr const char* shaders_build_text = "5004";
constexpr const char* shaders_repository_host = "fxpacks.kvn-media.net";

// Called once, while the dialog is constructed, so a changed ca_file takes effect with the next
// dialog.
kvn_https_fetch::options shaders_fetch_options(kvn_config& config) {
    kvn_https_fetch::options options;
    options.ca_file = config.get(kvn_settings::https_ca_file);
    return options;
}

void shaders_report_unreachable(const kvn_https_response& response) {
    KVN_ERROR(wxString::Format("Cannot not access fxpack repository: %s", wxString::FromUTF8(response.error)));
}

// Meant for failures only: the default branch would word a stored pack as a write error too, so
// the caller checks for that outcome first.
wxString shaders_store_failure(kvn_fxpack_store::outcome outcome, const std::string& token) {
    const wxString name = wxString::FromUTF8(token);
    switch (outcome) {
        case kvn_fxpack_store::outcome::refused_path: return "Refused effect pack path " + name;
        case kvn_fxpack_store::outcome::not_a_zip_archive:
            return "The effect pack " + name + " is no zip archive; it was not stored";
        default: return "Cannot write the effect pack " + name;
    }
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(kvn_dialog_shaders2, wxDialog)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, kvn_dialog_shaders2::OnToggleActivation)
    EVT_BUTTON(kvn_dialog_shaders2::download_id, kvn_dialog_shaders2::OnDownLoad)
    EVT_BUTTON(kvn_dialog_shaders2::update_sources_id, kvn_dialog_shaders2::OnUpdateSources)
    EVT_TEXT_ENTER(wxID_ANY, kvn_dialog_shaders2::on_text_enter)
wxEND_EVENT_TABLE()
// clang-format on

kvn_dialog_shaders2::kvn_dialog_shaders2(wxWindow* parent, kvn_config& config, kvn_modal_dialogs& dialogs,
                                         kvn_effect_files& effects, const wxString& repository, wxWindowID id,
                                         const wxString& title, const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style),
      config_(config),
      dialogs_(dialogs),
      effects_(effects),
      repository_(repository),
      pace_(this),
      requests_(*this, shaders_fetch_options(config)) {
    SetSize(900, 500);
    SetTitle(wxGetTranslation("Shader Management"));
    // Bound by the timer's own id, so that ticks of another timer reaching this dialog do not
    // advance the run.
    Bind(wxEVT_TIMER, &kvn_dialog_shaders2::on_pace, this, pace_.GetId());

    auto* box = new wxStaticBoxSizer(
        wxVERTICAL, this, wxGetTranslation("Installed Shaders (Effects). Doubleclick to toggle activation. (r)"));
    installed_ = new wxListCtrl(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    box->Add(installed_, 1, wxEXPAND);

    auto* source_row = new wxBoxSizer(wxHORIZONTAL);
    auto* download = new wxButton(box->GetStaticBox(), download_id, wxGetTranslation("Update Shaders From"));
    // wxTE_PROCESS_ENTER turns Enter in this field into a text event, which on_text_enter takes.
    sources_ = new wxComboBox(box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                              nullptr, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    auto* update = new wxButton(box->GetStaticBox(), update_sources_id, wxGetTranslation("Update Shader Sources"));
    source_row->Add(download, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    source_row->Add(sources_, 1, wxALL, 5);
    source_row->Add(update, 0, wxALL, 5);
    box->Add(source_row, 0, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(box->GetStaticBox(), wxID_OK), 0, wxALL, 5);
    buttons->Add(new wxButton(box->GetStaticBox(), wxID_CANCEL), 0, wxALL, 5);
    box->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizer(box);
    Layout();

    fill_sources();
    refresh_installed_list();
}

// A tick would use requests_, which is the first member to be destroyed, so the timer is stopped
// before any member goes.
kvn_dialog_shaders2::~kvn_dialog_shaders2() { pace_.Stop(); }

wxString kvn_dialog_shaders2::default_download_source() {
    // Only the first two characters of the build text count: "5004" gives the path "/50/", so
    // builds that share them share a repository folder.
    return wxString(shaders_repository_host) + "/" + wxString(shaders_build_text).Left(2) + "/";
}

void kvn_dialog_shaders2::fill_sources() {
    std::vector<std::string> sources = config_.get(kvn_settings::shader_shader_download_sources);
    // The fallback goes into the field only; the settings stay empty until load_download_sources
    // writes them.
    if (sources.empty()) sources.push_back(repository_.utf8_string());
    sources_->Clear();
    sources_->SetValue(wxEmptyString);
    for (const std::string& source : sources) sources_->Append(wxString::FromUTF8(source));
    const wxString selected = wxString::FromUTF8(config_.get(kvn_settings::shader_shader_download_source_selected));
    if (selected.empty()) return;
    // Case is ignored in the comparison. A remembered source that is no longer among the items
    // selects nothing and leaves the field's text empty.
    for (unsigned i = 0; i < sources_->GetCount(); ++i)
        if (sources_->GetString(i).IsSameAs(selected, false)) {
            sources_->SetSelection(static_cast<int>(i));
            return;
        }
}

// Despite its name this writes from the field to the settings. With no item selected it stores an
// empty string, which fill_sources reads as "nothing selected".
void kvn_dialog_shaders2::load_download_sources() {
    std::vector<std::string> sources;
    for (unsigned i = 0; i < sources_->GetCount(); ++i) sources.push_back(sources_->GetString(i).utf8_string());
    config_.set(kvn_settings::shader_shader_download_sources, sources);
    const int selected = sources_->GetSelection();
    config_.set(kvn_settings::shader_shader_download_source_selected,
                selected == wxNOT_FOUND ? std::string() : sources_->GetString(selected).utf8_string());
}

void kvn_dialog_shaders2::refresh_installed_list() {
    // ClearAll drops the columns as well as the rows, which is why both are inserted again on each
    // refresh.
    installed_->ClearAll();
    installed_->InsertColumn(0, wxGetTranslation("Shader name"));
    installed_->InsertColumn(1, wxGetTranslation("active/inactive/system"));
    wxArrayString files = effects_.list_effect_files();
    // Whole paths are compared without regard to case; the stable sort leaves paths that differ
    // only in case in the order they were listed.
    std::stable_sort(files.begin(), files.end(),
                     [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; });
    long row = 0;
    for (const wxString& path : files) {
        const wxString name = wxFileName(path).GetFullName();
        installed_->InsertItem(row, name);
        installed_->SetItem(row, 1, wxGetTranslation(kvn_effect_pack_names::state_of(name)));
        ++row;
    }
    installed_->SetColumnWidth(1, wxLIST_AUTOSIZE_USEHEADER);
    installed_->SetColumnWidth(0, wxLIST_AUTOSIZE);
}

void kvn_dialog_shaders2::OnToggleActivation(wxListEvent& event) {
    const long row = event.GetIndex();
    if (row < 0 || row >= installed_->GetItemCount()) return;
    // The shown name is the key, not the row number: the folder is listed afresh below, so its
    // order need not match the sorted rows.
    const wxString text = installed_->GetItemText(row, 0);
    if (kvn_effect_pack_names::is_protected(text)) {
        KVN_ERROR("Please do not delete or alter this system shader");
        return;
    }
    bool found = false;
    bool renamed = false;
    bool failed = false;
    // There is no break after a match, so each path with this file name is renamed, and one
    // failure does not stop the others. The three flags keep the mixed results apart.
    for (const wxString& path : effects_.list_effect_files()) {
        if (wxFileName(path).GetFullName() != text) continue;
        found = true;
        std::string error_text;
        if (kvn_effect_pack_names::rename_toggled(std::filesystem::path(path.utf8_string()), error_text)) {
            renamed = true;
        } else {
            failed = true;
            KVN_ERROR("Cannot rename the effect pack " + path + ": " + wxString::FromUTF8(error_text));
        }
    }
    if (!found) KVN_ERROR("The effect pack " + text + " is no longer in the effects folder");
    // Rescanned even when another rename failed, because at least one file name on disk has
    // changed.
    if (renamed) effects_.rescan_effects();
    // After a failure the row keeps its old name and state.
    if (!found || failed) return;
    const wxString toggled = kvn_effect_pack_names::toggle_inactive_prefix(text);
    // The row is changed in place rather than by a refresh, so it stays under the user's pointer
    // even where a leading "_" would sort it elsewhere.
    installed_->SetItem(row, 0, toggled);
    installed_->SetItem(row, 1, wxGetTranslation(kvn_effect_pack_names::state_of(toggled)));
}

bool kvn_dialog_shaders2::effects_folder_writable() {
    const wxString folder = effects_.effects_folder();
    // Creates missing parent folders too. Its result is not looked at, since the next line tests
    // the folder itself and so covers a failed creation and a read-only folder alike.
    if (!wxDirExists(folder)) wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    if (wxDirExists(folder) && wxFileName::IsDirWritable(folder)) return true;
    dialogs_.show_message_box(nullptr, wxGetTranslation("Please make the effects folder writable to update effects"),
                              wxGetTranslation("No Administrator rights"), wxOK, wxDefaultPosition);
    return false;
}

void kvn_dialog_shaders2::OnDownLoad(wxCommandEvent&) {
    if (progress_ || !effects_folder_writable()) return;
    // Until the list arrives there is no progress_ to hold off a second click, so the disabled
    // button does it. on_pack_list enables it again on failure, end_run_when_done after a run.
    FindWindow(download_id)->Disable();
    // The parts are joined without a separator, so the source has to end with "/": "host/50/"
    // leads to "host/50/fxpack.txt".
    const std::string url = "https://" + sources_->GetValue().utf8_string() + "fxpack.txt";
    requests_.start(url, [this](const kvn_https_response& response) {
        on_pack_list(response, sources_->GetValue().utf8_string());
    });
}

void kvn_dialog_shaders2::on_pack_list(const kvn_https_response& response, const std::string& source) {
    if (!response.completed) {
        shaders_report_unreachable(response);
        FindWindow(download_id)->Enable();
        return;
    }
    download_packs(response.body, source);
}

void kvn_dialog_shaders2::OnUpdateSources(wxCommandEvent&) {
    // Asks the repository given at construction, whatever the source field shows.
    const std::string url = "https://" + repository_.utf8_string() + "sources.txt";
    requests_.start(url, [this](const kvn_https_response& response) { on_sources_list(response); });
}

void kvn_dialog_shaders2::on_sources_list(const kvn_https_response& response) {
    if (!response.completed) {
        shaders_report_unreachable(response);
        return;
    }
    // The items are replaced only after a completed answer, so a failed request leaves the old
    // ones usable. An answer without tokens leaves the field empty.
    sources_->Clear();
    sources_->SetValue(wxEmptyString);
    for (const std::string& token : kvn_fxpack_list::tokens(response.body)) sources_->Append(wxString::FromUTF8(token));
    if (sources_->GetCount() > 0) sources_->SetSelection(0);
}

void kvn_dialog_shaders2::download_packs(const std::string& list_text, const std::string& source) {
    if (progress_) return;  // one run at a time
    // Repeated here because the method is public and can start a run without OnDownLoad.
    FindWindow(download_id)->Disable();
    ++run_;
    run_source_ = source;
    next_row_ = 0;
    pending_.clear();
    rows_.clear();
    // Tokens that are no pack names are dropped without a row; unsafe ones are queued with safe
    // false so that they show up as refused.
    for (const std::string& token : kvn_fxpack_list::tokens(list_text))
        if (kvn_fxpack_list::is_pack_name(token))
            pending_.push_back({token, kvn_fxpack_list::is_safe_pack_path(token)});
    progress_.reset(new kvn_dialog_downloading(nullptr, wxEmptyString));
    wxListCtrl* list = progress_->progress_list();
    list->ClearAll();
    list->InsertColumn(0, "Shader name");
    list->InsertColumn(1, "State");
    // The first request goes out at once and the rest follow the timer: three safe packs are asked
    // for at about 0, 1000 and 2000 ms. The progress list must have its columns by now, since rows
    // are written here.
    request_next_pack();
    pacing_ = !pending_.empty();
    if (pacing_) pace_.StartOnce(shaders_pace_ms);
    // Ends the run on the spot when no request was sent, for example for an empty list or one with
    // only unsafe tokens.
    end_run_when_done();
    // The progress runs modally over this (modal) dialog, so that its Cancel
    // takes clicks; the requests' answers and the pace go on meanwhile. The
    // end of the run ends it.
    const int run = run_;
    // Deferred so that download_packs returns to its caller before the modal loop blocks. By then
    // the run may be over, or a newer one may have begun; the null test and the run number catch
    // both.
    CallAfter([this, run] {
        if (!progress_ || run != run_) return;
        showing_progress_ = true;
        dialogs_.show_modal_dialog(*progress_);
        // If the modal loop returns while requests are still open, the cleared flag lets
        // end_run_when_done delete the dialog directly later on.
        showing_progress_ = false;
        ended_progress_.reset();  // a run that ended meanwhile left it here
    });
}

// Sends at most one request per call and needs progress_ to exist. With an unsafe token ahead of a
// safe one, a single call writes row 0 as "fail" and row 1 as "done".
void kvn_dialog_shaders2::request_next_pack() {
    wxListCtrl* list = progress_->progress_list();
    // An unsafe token gets its "fail" row and is never asked for; the next
    // one is, so that refusals do not slow the run down.
    while (!pending_.empty()) {
        const pack_request next = pending_.front();
        pending_.pop_front();
        // The row number is also the index into rows_, so the list item and the rows_ entry have
        // to be added together, once per token; set_progress_state relies on it.
        const int row = next_row_++;
        list->InsertItem(row, wxString::FromUTF8(next.token));
        rows_.push_back({next.token, ""});
        if (!next.safe) {
            KVN_ERROR("Refused effect pack path " + wxString::FromUTF8(next.token));
            set_progress_state(row, run_, "fail");
            continue;
        }
        const int run = run_;
        // Counted before the request starts, so that the decrement in store_pack always has its
        // counterpart.
        ++waiting_;
        requests_.start("https://" + run_source_ + next.token,
                        [this, row, run](const kvn_https_response& response) { store_pack(response, row, run); });
        // "done" means that the request was sent; store_pack replaces it once a completed answer
        // has been judged.
        set_progress_state(row, run, "done");
        list->EnsureVisible(row);
        return;
    }
}

void kvn_dialog_shaders2::on_pace(wxTimerEvent&) {
    // When the progress dialog no longer continues, the tokens still queued are never sent, and
    // the run only waits for answers already on their way.
    if (progress_ && progress_->continues() && !pending_.empty()) {
        request_next_pack();
        // The timer fires once per start, so it is armed again only while tokens remain. After the
        // last one the code falls through and ends the pacing without an idle tick.
        if (!pending_.empty()) {
            pace_.StartOnce(shaders_pace_ms);
            return;
        }
    }
    pacing_ = false;
    end_run_when_done();
}

void kvn_dialog_shaders2::store_pack(const kvn_https_response& response, int row, int run) {
    // Comes first and for failed answers too; a missed decrement would keep the run open for good.
    --waiting_;
    if (!response.completed) {
        shaders_report_unreachable(response);
    } else {
        const kvn_fxpack_store store(std::filesystem::path(effects_.effects_folder().utf8_string()));
        // The token is taken from the answer's URL, not from the row, and a URL that yields none
        // counts as a refused path. run_source_ still belongs to this request, because no new run
        // can begin while waiting_ is above 0.
        const std::optional<std::string> token = kvn_fxpack_store::token_of_response(response.url, run_source_);
        const kvn_fxpack_store::outcome outcome =
            token ? store.store(*token, response.body) : kvn_fxpack_store::outcome::refused_path;
        if (outcome != kvn_fxpack_store::outcome::stored)
            KVN_ERROR(shaders_store_failure(outcome, token ? *token : response.url));
        set_progress_state(row, run, outcome == kvn_fxpack_store::outcome::stored ? "success" : "fail");
    }
    end_run_when_done();
}

void kvn_dialog_shaders2::set_progress_state(int row, int run, const wxString& state) {
    if (!progress_ || run != run_) return;
    wxListCtrl* list = progress_->progress_list();
    list->SetItem(row, 1, state);
    list->SetColumnWidth(0, wxLIST_AUTOSIZE);
    list->SetColumnWidth(1, wxLIST_AUTOSIZE);
    rows_[static_cast<std::size_t>(row)].state = state.utf8_string();
}

void kvn_dialog_shaders2::end_run_when_done() {
    // Called after the start, after pacing ends and after each answer, so whichever comes last
    // closes the run. pacing_ covers packs not yet sent, waiting_ those sent but unanswered.
    if (!progress_ || pacing_ || waiting_ > 0) return;
    refresh_installed_list();
    if (showing_progress_) {
        // Deleted once its modal run has returned.
        progress_->EndModal(wxID_OK);
        ended_progress_ = std::move(progress_);
    } else {
        progress_.reset();
    }
    FindWindow(download_id)->Enable();
}

// Takes the event without Skip, so Enter in the source field is used up here and goes no further.
void kvn_dialog_shaders2::on_text_enter(wxCommandEvent&) {}
