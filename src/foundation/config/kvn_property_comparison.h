// kvn_property_comparison: the settings that differ between the running
// configuration and the configuration packed into a loaded show.
//
// The settings to compare are listed in a property database that ships with
// the program (config/config_vs_system_compare.txt in the working folder):
// records of five words separated by white space, "path key default type
// restart", type one of "long", "double", "string", restart "x" when a
// changed setting takes effect only after a restart. A trailing incomplete
// record is ignored; a record whose type is none of the three, or whose
// default does not read as a number of its type, reports C004 and is left
// out. Reading a setting that a tree lacks writes the default there.
//
// GUI thread (reads the database and the store).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <wx/string.h>

class kvn_config;

struct kvn_property_row {
    std::string path, key, default_text, type, restart_mark;
    std::string system_text, project_text;  // as the dialog shows them ("%g" for "double")
    bool take_project = false;
    double project_value = 0.0;  // a "double" row's project value, whole
};

class kvn_property_comparison {
public:
    // Reads the database (five words per record) and compares every record
    // between the running configuration and the show's copy in config; a bad
    // record reports "C004: Cannot read project and system property database
    // file" and the rest is compared.
    static kvn_property_comparison compare(kvn_config& config, const std::filesystem::path& database);

    // The differing settings, in file order.
    const std::vector<kvn_property_row>& rows() const { return rows_; }
    std::vector<kvn_property_row>& rows() { return rows_; }
    bool empty() const { return rows_.empty(); }

    // "C003: Mismatch between project and system property detected" and one
    // block per row.
    wxString log_text() const;

    // Writes every row with take_project; true when one of them has the
    // restart mark exactly "x".
    bool apply(kvn_config& config) const;

    // working directory / "config" / "config_vs_system_compare.txt"
    static std::filesystem::path database_path();

private:
    // Fills the values of a record's row; true when they differ.
    bool compare_record(kvn_config& config, kvn_property_row& row);

    std::vector<kvn_property_row> rows_;
};
