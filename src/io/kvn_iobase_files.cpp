// Mapping files: a receiver's mapping section as an XML document of its own.
#include <tinyxml.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include <algorithm>
#include <exception>

#include "foundation/files/kvn_app_folders.h"
#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_document_reader.h"
#include "io/kvn_iobase.h"

namespace {

// The largest mapping file read.
constexpr std::size_t max_mapping_file_bytes = std::size_t{16} << 20;

constexpr const char* malformed_mapping_file = "IO011: Could not open mappings - file, possibly malformed xml";

// The 8-bit encodings older mapping files declare; UTF-8 otherwise.
const char* legacy_encoding(const TiXmlDocument& document) {
    // The declaration counts only as the document's first node. Null means the text is taken as
    // UTF-8 and nothing is converted.
    const TiXmlNode* first = document.FirstChild();
    const TiXmlDeclaration* declaration = first ? first->ToDeclaration() : nullptr;
    if (!declaration || !declaration->Encoding()) return nullptr;
    const wxString name = wxString::FromUTF8(declaration->Encoding()).Lower();
    if (name == "windows-1252" || name == "cp1252") return "windows-1252";
    if (name == "iso-8859-1" || name == "latin1") return "iso-8859-1";
    return nullptr;
}

// Re-encodes the attribute values of the element and, by recursion, of everything below it; text
// nodes and names stay as they are. The byte E4 of windows-1252 becomes the two bytes C3 A4. It
// must run once per document, as a second run would encode those two bytes again.
void convert_attributes_to_utf8(TiXmlElement& element, const char* encoding) {
    const wxCSConv conversion(encoding);
    for (TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next()) {
        const wxString text(attribute->Value(), conversion);
        attribute->SetValue(std::string(text.utf8_str()));
    }
    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        convert_attributes_to_utf8(*child, encoding);
}

}  // namespace

bool kvn_iobase::save_file(wxFileName file) {
    TiXmlDocument document;
    // Declares UTF-8, so legacy_encoding finds nothing to convert when the file is loaded again.
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", "no"));
    const std::unique_ptr<TiXmlElement> section = export_config_section();
    document.InsertEndChild(*section);
    // Written beside the target and moved over it: a failed write leaves
    // the old file as it was.
    const wxString target = file.GetFullPath();
    // The temporary name only adds a suffix, so both files lie in the same folder and the move
    // does not cross volumes.
    const wxString temporary = target + ".kvn_writing";
    if (!document.SaveFile(temporary.utf8_str().data())) {
        wxRemoveFile(temporary);
        return false;
    }
    // The last argument allows overwriting; without it, saving over an existing mapping file would
    // fail.
    return wxRenameFile(temporary, target, true);
}

bool kvn_iobase::read_mapping_document(const wxFileName& file, TiXmlDocument& document) {
    const std::string why = kvn_xml_document_reader::load_file(std::string(file.GetFullPath().utf8_str()),
                                                               max_mapping_file_bytes, document);
    // An empty reason means the text was read, but a document may still lack a root element, which
    // load_file dereferences without a further test.
    if (why.empty() && document.RootElement()) return true;
    KVN_ERROR(std::string(malformed_mapping_file) + " (" + (why.empty() ? "it has no root element" : why) + ")");
    return false;
}

bool kvn_iobase::check_file(const wxFileName& file) {
    TiXmlDocument document;
    return read_mapping_document(file, document);
}

bool kvn_iobase::load_file(wxFileName file) {
    try {
        TiXmlDocument document;
        // Reading comes before any change to the store, so a file that cannot be parsed leaves the
        // present lines in place.
        if (!read_mapping_document(file, document)) return false;
        TiXmlElement& root = *document.RootElement();
        // The values must be UTF-8 before they enter the store, because save_file writes them out
        // under a UTF-8 declaration.
        if (const char* encoding = legacy_encoding(document)) convert_attributes_to_utf8(root, encoding);
        set_config_section(root);
        // The section is first stored as read, then exported as a copy and passed through
        // build_mapping_ui, which drops repeated lines, stores the rest and loads them. The copy
        // matters because build_mapping_ui replaces the stored section while its argument is still
        // in use.
        build_mapping_ui(*export_config_section());
        return true;
    } catch (const std::exception& error) {
        KVN_ERROR(std::string(malformed_mapping_file) + " (" + error.what() + ")");
        return false;
    }
}

std::vector<std::string> kvn_iobase::choose_mapping_file() const {
    std::vector<std::string> names;
    const wxString folder = working_dir_path(wxString::FromUTF8("./skin/io/" + name_ + "/"));
    if (!wxDirExists(folder)) return names;
    // Keeps wxWidgets from logging while the folder is opened and listed; a folder that cannot be
    // opened just gives an empty list.
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened()) return names;
    wxString file_name;
    for (bool more = dir.GetFirst(&file_name, "*.xml", wxDIR_FILES); more; more = dir.GetNext(&file_name)) {
        // Only the base name is offered, so "stage.xml" becomes "stage". The order is the one the
        // directory gives, not sorted.
        const std::string name(wxFileName(file_name).GetName().utf8_str());
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}
