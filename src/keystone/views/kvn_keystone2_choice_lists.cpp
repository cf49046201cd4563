/*
 * Scans the keystone skin folder and turns what it finds, together with the track and layer
 * counts, into ready-made label lists. build does the work from its arguments; load_skin_images
 * runs it once and keeps the result in a function-local static, which forget_skin_images empties.
 * Labels are translated while building, so the kept lists stay in the language of that moment.
 */
#include "keystone/views/kvn_keystone2_choice_lists.h"

#include <algorithm>
#include <optional>

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "foundation/files/kvn_app_folders.h"

namespace {

// Code-unit order, duplicates removed.
void keystone_lists_sort_unique(std::vector<wxString>& list) {
    // std::unique drops only equal neighbours, so the sort must come first. Comparing code units
    // puts "Zebra" before "apple".
    std::sort(list.begin(), list.end(), [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// The PNG files under folder and its subfolders, hidden ones left out; none
// when the folder is missing.
wxArrayString keystone_lists_skin_files(const wxString& folder) {
    wxArrayString files;
    // wxDIR_DIRS makes the search descend into subfolders; leaving out wxDIR_HIDDEN skips hidden
    // entries.
    if (wxDir::Exists(folder)) wxDir::GetAllFiles(folder, &files, "*.png", wxDIR_FILES | wxDIR_DIRS);
    return files;
}

// Index 0 stands for all and index i for number i: a count of 2 gives "All Tracks", "Track 1",
// "Track 2"; zero or less gives the first entry alone.
std::vector<wxString> keystone_lists_numbered(const wxString& all, const wxString& each, std::int32_t count) {
    std::vector<wxString> list{wxGetTranslation(all)};
    for (std::int32_t i = 1; i <= count; ++i) list.push_back(wxGetTranslation(each) + wxString::Format(" %i", i));
    return list;
}

// The lists of the run, built by the first load_skin_images.
std::optional<kvn_keystone2_choice_lists>& keystone_lists_of_the_run() {
    static std::optional<kvn_keystone2_choice_lists> lists;
    return lists;
}

}  // namespace

kvn_keystone2_choice_lists kvn_keystone2_choice_lists::build(const wxString& keystone_skin_folder,
                                                             std::int32_t track_count, std::int32_t layer_count) {
    kvn_keystone2_choice_lists lists;
    lists.helper_images.emplace_back("Video");
    for (const wxString& file : keystone_lists_skin_files(keystone_skin_folder)) {
        const wxFileName name(file);
        lists.helper_images.push_back(name.GetFullName());
        const wxArrayString& folders = name.GetDirs();
        // A file in skin/keystone/1920x1080 adds "1920x1080"; one directly in skin/keystone adds
        // "keystone".
        if (!folders.IsEmpty()) lists.helper_resolutions.push_back(folders.Last());
    }
    keystone_lists_sort_unique(lists.helper_images);
    // Cut after the sort, so the order is that of the full file names, extension included.
    for (wxString& image : lists.helper_images) image = image.BeforeFirst('.');
    keystone_lists_sort_unique(lists.helper_resolutions);
    lists.tracks = keystone_lists_numbered("All Tracks", "Track", track_count);
    lists.layers = keystone_lists_numbered("All Layers", "Layer", layer_count);
    lists.fade_modes = {wxGetTranslation("Fade to black"), wxGetTranslation("Fade to transparent")};
    return lists;
}

const kvn_keystone2_choice_lists& kvn_keystone2_choice_lists::load_skin_images(std::int32_t track_count,
                                                                               std::int32_t layer_count) {
    std::optional<kvn_keystone2_choice_lists>& lists = keystone_lists_of_the_run();
    if (!lists) lists = build(working_dir_path("skin/keystone"), track_count, layer_count);
    return *lists;
}

// References handed out earlier by load_skin_images dangle after this call.
void kvn_keystone2_choice_lists::forget_skin_images() { keystone_lists_of_the_run().reset(); }
