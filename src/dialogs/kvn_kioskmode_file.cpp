/*
 * Turns a small XML file into a list of entries through a fixed chain of checks: regular file,
 * write permissions, a read bounded by max_file_bytes, a precheck of the bytes, and only then the
 * parser. A refusal at one step returns an empty list, and of these steps only the permission
 * check logs an error here.
 */
#include "dialogs/kvn_kioskmode_file.h"

#include <tinyxml.h>

#include <string>

#include "foundation/files/kvn_file_head.h"
#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_precheck.h"

namespace fs = std::filesystem;

namespace {

wxString attribute_text(const TiXmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value ? wxString::FromUTF8(value) : wxString();
}

bool others_may_write(const fs::path& file) {
    std::error_code error;
    const fs::perms perms = fs::status(file, error).permissions();
    // One of the two write bits is enough: mode 0664 is refused, 0644 passes.
    return !error && (perms & (fs::perms::group_write | fs::perms::others_write)) != fs::perms::none;
}

}  // namespace

std::vector<t_kvn_kioskmode_entry> kvn_kioskmode_file::read(const fs::path& file) {
    std::vector<t_kvn_kioskmode_entry> entries;
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return entries;
    if (others_may_write(file)) {
        KVN_ERROR("C007: Kiosk entries not read: other users may write " + wxString::FromUTF8(file.string()));
        return entries;
    }
    std::string bytes;
    if (!read_file_head(file.string(), max_file_bytes, bytes)) return entries;
    if (!kvn_xml_precheck::refusal(bytes, max_file_bytes).empty()) return entries;
    TiXmlDocument document;
    document.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
    // A parse error gives up the whole document, so entries ahead of a broken element are not
    // listed either.
    const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
    if (!root) return entries;
    for (const TiXmlElement* entry = root->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        // Attribute returns null when the attribute is missing, and a std::string must not be
        // built from null.
        const char* command = entry->Attribute("EntryCommand");
        entries.push_back({attribute_text(*entry, "EntryTitle"), command ? std::string(command) : std::string(),
                           attribute_text(*entry, "EntryDescription")});
    }
    return entries;
}
