/*
 * Finds the settings whose value in a loaded show differs from the running configuration, and
 * writes the chosen ones back. compare cuts the database into records and keeps a row for each one
 * that compare_record finds different. The caller then marks rows through take_project, and apply
 * stores the show's values of the marked rows. The type word of a row steers both compare_record
 * and apply, so a new type needs a branch in each.
 */
#include "foundation/config/kvn_property_comparison.h"

#include <charconv>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_file_head.h"
#include "foundation/report/kvn_report.h"
#include "foundation/text/kvn_number_text.h"

namespace {

// The database is a short list that ships with the program; a larger file
// is none.
constexpr std::size_t max_database_bytes = 1024 * 1024;
constexpr std::size_t words_per_record = 5;

void report_unreadable_record() { KVN_ERROR("C004: Cannot read project and system property database file"); }

// The words of the database, or nothing when there is no such file or it
// cannot be read (reported).
std::optional<std::vector<std::string>> database_words(const std::filesystem::path& database) {
    std::error_code unknown;
    // A missing database is no error: nothing is reported and compare returns no rows.
    if (!std::filesystem::exists(database, unknown)) return std::nullopt;
    std::string bytes;
    if (!read_file_head(database.string(), max_database_bytes, bytes) || bytes.size() > max_database_bytes) {
        report_unreadable_record();
        return std::nullopt;
    }
    std::istringstream text(bytes);
    // Line breaks count as any other white space, so one missing word shifts every later record,
    // and a default cannot contain a blank.
    return std::vector<std::string>(std::istream_iterator<std::string>(text), std::istream_iterator<std::string>());
}

// The leading number of text, as a base-10 integer of the int range
// (a sign allowed, trailing characters ignored).
std::optional<int> leading_int(std::string_view text) {
    // from_chars takes a minus sign but no plus, so a plus is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number is read as long long and then held against the int range: 3000000000 parses but
    // is refused, while "12abc" gives 12.
    if (error != std::errc{} || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// The leading floating-point number of text, whatever the locale.
std::optional<double> leading_double(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    return value;
}

// The shortest text that reads back as exactly value.
std::string exact_text(double value) {
    // 64 characters are ample: the shortest form of a double takes at most 24, as in
    // -1.7976931348623157e+308.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

kvn_property_comparison kvn_property_comparison::compare(kvn_config& config, const std::filesystem::path& database) {
    kvn_property_comparison comparison;
    const std::optional<std::vector<std::string>> words = database_words(database);
    if (!words) return comparison;
    // A trailing incomplete record is ignored.
    for (std::size_t at = 0; at + words_per_record <= words->size(); at += words_per_record) {
        kvn_property_row row;
        row.path = (*words)[at];
        row.key = (*words)[at + 1];
        row.default_text = (*words)[at + 2];
        row.type = (*words)[at + 3];
        row.restart_mark = (*words)[at + 4];
        if (comparison.compare_record(config, row)) comparison.rows_.push_back(std::move(row));
    }
    return comparison;
}

// The value texts are filled in only when the values differ; on false, compare drops the row. The
// default must parse before the store is asked, because it is passed on as the fallback for both
// sides.
bool kvn_property_comparison::compare_record(kvn_config& config, kvn_property_row& row) {
    if (row.type == "long") {
        const std::optional<int> fallback = leading_int(row.default_text);
        int system = 0, project = 0;
        if (!fallback) {
            report_unreadable_record();
            return false;
        }
        if (!config.compare_int_with_show(row.path, row.key, *fallback, system, project) || system == project)
            return false;
        row.system_text = kvn_number_text::format_int(system);
        row.project_text = kvn_number_text::format_int(project);
        return true;
    }
    if (row.type == "double") {
        const std::optional<double> fallback = leading_double(row.default_text);
        double system = 0, project = 0;
        if (!fallback) {
            report_unreadable_record();
            return false;
        }
        if (!config.compare_double_with_show(row.path, row.key, *fallback, system, project) || system == project)
            return false;
        row.system_text = kvn_number_text::format_double(system);
        row.project_text = kvn_number_text::format_double(project);
        // Kept beside the text because project_text is rounded for display, and apply needs every
        // digit.
        row.project_value = project;
        return true;
    }
    if (row.type == "string") {
        std::string system, project;
        if (!config.compare_string_with_show(row.path, row.key, row.default_text, system, project) || system == project)
            return false;
        row.system_text = std::move(system);
        row.project_text = std::move(project);
        return true;
    }
    report_unreadable_record();
    return false;
}

// Without rows the result is the heading alone, so test empty() first if that is not wanted.
wxString kvn_property_comparison::log_text() const {
    std::string text = "C003: Mismatch between project and system property detected";
    for (const kvn_property_row& row : rows_)
        text += "\nSetting: " + row.path + row.key + "\nProject: " + row.project_text + "\nSystem: " + row.system_text +
                "\n";
    return wxString::FromUTF8(text);
}

bool kvn_property_comparison::apply(kvn_config& config) const {
    bool restart = false;
    for (const kvn_property_row& row : rows_) {
        // take_project starts as false, so a row nobody marked is neither written nor counted for
        // the restart.
        if (!row.take_project) continue;
        if (row.restart_mark == "x") restart = true;
        if (row.type == "long") {
            config.set_int(row.path, row.key, leading_int(row.project_text).value_or(0));
        } else if (row.type == "double") {
            // The store's set_double keeps six digits; the show's value is
            // taken whole.
            config.set_string(row.path, row.key, exact_text(row.project_value));
        } else if (row.type == "string") {
            config.set_string(row.path, row.key, row.project_text);
        }
    }
    return restart;
}

std::filesystem::path kvn_property_comparison::database_path() {
    // Follows the working folder at the time of the call, so a change of folder changes the
    // result.
    return std::filesystem::current_path() / "config" / "config_vs_system_compare.txt";
}
