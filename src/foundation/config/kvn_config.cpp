// The configuration store: its tree, the config.xml file and the sections.
#include "foundation/config/kvn_config.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_precheck.h"
#include "platform/kvn_atomic_file_writer.h"
#include "platform/kvn_user_folders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRootName = "KovantaConfiguration20";
constexpr const char* kSectionName = "Configuration0";
constexpr const char* kFileName = "config.xml";

bool only_white_space(const std::string& bytes) { return bytes.find_first_not_of(" \t\r\n") == std::string::npos; }

TiXmlElement* first_or_new_child(TiXmlNode* parent, const char* name) {
    if (TiXmlElement* found = parent->FirstChildElement(name)) return found;
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

}  // namespace

std::string get_user_data_subfolder(std::string_view name) {
    fs::path folder = kvn_user_folders::user_data_folder() / std::string(name);
    if (!kvn_user_folders::create_private(folder))
        KVN_INFO("S001:Thumbnail directory does not exist ( cannot create? )");
    std::string text = folder.string();
    text.push_back('/');
    return text;
}

std::string get_user_config_folder() { return get_user_data_subfolder("config"); }

std::filesystem::path kvn_config::user_file_path() { return fs::path(get_user_config_folder()) / kFileName; }

kvn_config::kvn_config(std::filesystem::path file) : file_path_(std::move(file)) {
    key_buffer_.reserve(512);
    load_file();
    set_declaration();
    TiXmlElement* root = first_or_new_child(&document_, kRootName);
    main_section_ = first_or_new_child(root, kSectionName);
    selected_section_ = main_section_;
}

kvn_config::~kvn_config() {
    for (auto& [cache, bindings] : int_bindings_)
        for (auto& b : bindings) b.variable->store(b.fallback, std::memory_order_relaxed);
    for (auto& [cache, bindings] : bool_bindings_)
        for (auto& b : bindings) b.variable->store(b.fallback != 0, std::memory_order_relaxed);
}

// Reads the file. A missing or empty file starts an empty tree. Elements
// whose names XML cannot hold ("<1bad />", which the parser keeps as unknown
// text) get the stored form of their names, so the next save writes valid
// XML. A file that cannot be read or parsed, or holds such text that is no
// element, is moved aside as config.xml.bad, so that the next save cannot
// overwrite the user's settings, and the store starts from the defaults.
void kvn_config::load_file() {
    document_.SetValue(file_path_.string());
    std::error_code ec;
    if (!fs::exists(file_path_, ec)) return;

    const std::uintmax_t size = fs::file_size(file_path_, ec);
    if (!ec && size > max_configuration_bytes) {
        set_aside_unreadable("larger than " + std::to_string(max_configuration_bytes) + " bytes");
        return;
    }
    std::ifstream in(file_path_, std::ios::binary);
    if (!in) {
        set_aside_unreadable("cannot be opened");
        return;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        set_aside_unreadable("cannot be read");
        return;
    }
    if (only_white_space(text)) return;
    // The parser must never see text that would exhaust the stack or memory.
    if (const std::string refusal = kvn_xml_precheck::refusal(text, max_configuration_bytes); !refusal.empty()) {
        set_aside_unreadable(refusal);
        return;
    }

    document_.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    std::ostringstream reason;
    if (document_.Error()) {
        reason << "line " << document_.ErrorRow() << ": " << document_.ErrorDesc();
    } else if (const TiXmlNode* unreadable = escape_unreadable_names(document_)) {
        reason << "line " << unreadable->Row() << ": unreadable element <" << unreadable->Value() << ">";
    } else {
        return;
    }
    document_.Clear();
    document_.ClearError();
    set_aside_unreadable(reason.str());
}

void kvn_config::set_aside_unreadable(const std::string& reason) {
    fs::path bad = file_path_;
    bad += ".bad";
    std::error_code ec;
    fs::rename(file_path_, bad, ec);
    if (ec) {
        // The user's file stays where it is; never overwrite it.
        file_writable_ = false;
        load_problem_ = "C005: Cannot read the configuration file " + file_path_.string() + " (" + reason +
                        "); running on defaults, settings will not be saved";
    } else {
        load_problem_ = "C005: Cannot read the configuration file " + file_path_.string() + " (" + reason +
                        "); kept as " + bad.string() + ", starting from defaults";
    }
}

void kvn_config::set_declaration() {
    TiXmlDeclaration declaration("1.0", "UTF-8", "no");
    TiXmlNode* first = document_.FirstChild();
    if (first && first->ToDeclaration()) {
        document_.ReplaceChild(first, declaration);
    } else if (first) {
        document_.InsertBeforeChild(first, declaration);
    } else {
        document_.InsertEndChild(declaration);
    }
}

TiXmlElement* kvn_config::find_or_create_section(std::string_view path) {
    TiXmlElement* element = selected_section_;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            const std::string name = kvn_config_encode_name(path.substr(start, end - start));
            element = first_or_new_child(element, name.c_str());
        }
        start = end + 1;
    }
    return element;
}

const char* kvn_config::read_attribute(TiXmlElement* section, std::string_view key) {
    return section->Attribute(kvn_config_encode_name(key).c_str());
}

void kvn_config::write_attribute(TiXmlElement* section, std::string_view key, std::string_view value) {
    section->SetAttribute(kvn_config_encode_name(key).c_str(), std::string(value).c_str());
}

std::unique_ptr<TiXmlElement> kvn_config::get_section_copy(std::string_view path) {
    std::lock_guard guard(lock_);
    return std::unique_ptr<TiXmlElement>(find_or_create_section(path)->Clone()->ToElement());
}

void kvn_config::replace_section(std::string_view path, const TiXmlElement& element) {
    std::lock_guard guard(lock_);
    TiXmlElement* section = find_or_create_section(path);
    section->Clear();
    section->InsertEndChild(element);
    forget_section(path);
}

void kvn_config::replace_section_children(std::string_view path, const TiXmlElement& element) {
    std::lock_guard guard(lock_);
    TiXmlElement* section = find_or_create_section(path);
    section->Clear();
    for (const TiXmlNode* child = element.FirstChild(); child; child = child->NextSibling())
        section->InsertEndChild(*child);
    forget_section(path);
}

void kvn_config::remove_section(std::string_view path) {
    std::lock_guard guard(lock_);
    TiXmlElement* section = find_or_create_section(path);
    if (section == selected_section_) return;  // no path piece: nothing to remove
    section->Parent()->RemoveChild(section);
    forget_section(path);
}

// Writes to a temporary file beside config.xml, then renames it over the old
// file, so a failed save never leaves a half-written file.
bool kvn_config::save() {
    std::lock_guard guard(lock_);
    if (!file_writable_) return false;
    kvn_atomic_file_writer writer(file_path_);
    if (!writer.stream() || !document_.SaveFile(writer.stream())) return false;
    return writer.commit();
}
