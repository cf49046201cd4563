// Clip and layer element tests: the layer tests' world (registry, main
// frame, configuration, render size, a track that records), and, in
// clip_xml_world for other fixtures too, a media opener over the files of a
// throw-away project folder, an effect library with two effects, the
// project path rules of the editor over that folder; and the
// helpers that write clips and layers into a container element, read them
// back as a track would, and compare written texts with their six-digit
// ids renamed in order of appearance.
#pragma once
#include <gtest/gtest.h>

#include <tinyxml.h>
#include <wx/filename.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clips/kvn_effect_library.h"
#include "clips/layers/kvn_layer_fixture.h"
#include "foundation/desktop/kvn_render_blocking.h"
#include "foundation/files/kvn_loading_file_version.h"
#include "foundation/gldraw/kvn_media_opener.h"
#include "foundation/report/kvn_report.h"
#include "media/kvn_live_source_names.h"
#include "showfile/kvn_project_paths.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_locale.h"

namespace kvn_clipxml_test {

namespace fs = std::filesystem;

// A media that keeps a settings tag and writes it back.
class tagged_media : public kvn_layer_test::sized_media {
public:
    // A name with "stereo" in it plays two audio channels.
    explicit tagged_media(const wxString& name) : sized_media(640, 360) {
        set_filename(wxFileName(name));
        if (name.Contains("stereo")) audio_channels = 2;
    }
    void write_settings_xml(TiXmlElement* parent) override {
        if (!tag.empty()) parent->SetAttribute("tag", tag.c_str());
    }
    void read_settings_xml(TiXmlElement* parent) override {
        const char* stored = parent ? parent->Attribute("tag") : nullptr;
        tag = stored ? stored : "";
    }
    std::string tag;
};

// Opens the files that exist, and the live names marked as on the network;
// one media per name. Records every name it is asked for.
class file_media_opener : public kvn_media_opener {
public:
    kvn_media_frames* open_media(const wxString& name, bool /*internal*/, bool /*replace*/) override {
        asked.push_back(name);
        const bool live = is_live_source_name(name);
        if (live ? !on_network.contains(name) : !wxFileName::FileExists(name)) return nullptr;
        std::unique_ptr<tagged_media>& held = media[name];
        if (!held) held = std::make_unique<tagged_media>(name);
        return held.get();
    }
    std::map<wxString, std::unique_ptr<tagged_media>> media;
    std::set<wxString> on_network;
    std::vector<wxString> asked;
};

// "Blur" and "Glow" exist; parameters are kept per owner and effect as the
// "value" texts of "Param" children.
class fake_effect_library : public kvn_effect_library {
public:
    bool ensure_effect(const wxString& name) override {
        if (name == "Blur" || name == "Glow" || name == "0-No-Effect") return true;
        KVN_ERROR("FX002: Shader does not exist");
        return false;
    }
    bool ask_replacement(wxString& name) override {
        ++questions;
        rendering_held_while_asking = render_block_depth() > 0;
        const auto found = replacements.find(name);
        if (found == replacements.end()) return false;
        name = found->second;
        return true;
    }
    void store_parameters_xml(const wxString& name, const kvn_wptr<kvn_widget>& owner, TiXmlElement& fx) override {
        for (const std::string& value : parameters[{owner.target(), name}]) {
            TiXmlElement param("Param");
            param.SetAttribute("value", value.c_str());
            fx.InsertEndChild(param);
        }
    }
    void load_parameters_xml(const wxString& name, int position, const kvn_wptr<kvn_widget>& owner,
                             const TiXmlElement& parameter, std::int32_t /*load_mode*/) override {
        std::vector<std::string>& values = parameters[{owner.target(), name}];
        if (position == 0) values.clear();
        const char* value = parameter.Attribute("value");
        values.emplace_back(value ? value : "");
    }
    std::map<wxString, wxString> replacements;
    std::map<std::pair<kvn_widget*, wxString>, std::vector<std::string>> parameters;
    int questions = 0;
    bool rendering_held_while_asking = false;
};

// The clips and layers read from one container element.
struct loaded_set {
    explicit loaded_set(kvn_layer_services& services) : track(services) {}
    std::vector<std::unique_ptr<kvn_clip>> clips;
    kvn_layer_test::fake_track track;
    std::vector<kvn_layer*> layers() const {
        std::vector<kvn_layer*> all;
        for (const auto& layer : track.layers) all.push_back(layer.get());
        return all;
    }
    ~loaded_set() {
        track.layers.clear();
        track.bury();
        clips.clear();
    }
};

inline std::string print_xml(const TiXmlNode& node) {
    TiXmlPrinter printer;
    printer.SetIndent("  ");
    node.Accept(&printer);
    return printer.CStr();
}

// Every six-digit id ("id", "clipid", route ends) renamed 000001, 000002,
// ... in order of first appearance.
inline std::string renamed_ids(const std::string& text) {
    static const std::regex stored_id(R"re(((?:^|\s)(?:id|clipid|from_id|to_id)=")(\d{6})")re");
    std::map<std::string, std::string> names;
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), stored_id), end; it != end; ++it) {
        const std::smatch& match = *it;
        auto [entry, added] = names.try_emplace(match[2].str(), "");
        if (added) {
            char renamed[16];
            std::snprintf(renamed, sizeof renamed, "%.6zu", names.size());
            entry->second = renamed;
        }
        out.append(last, match[0].first);
        out += match[1].str() + entry->second + "\"";
        last = match[0].second;
    }
    out.append(last, text.cend());
    return out;
}

// Passes xmllint --noout.
inline bool xmllint_accepts(const fs::path& file) {
    const std::string command = "xmllint --noout '" + file.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// What reading and writing clips needs around them: a throw-away home with
// a project folder, its path rules, the media opener over its files, the
// effect library, the "NDI:" live names, version 0 of the loading file and
// every error logged. Fixtures set it up after their own world and tear it
// down before it.
class clip_xml_world {
protected:
    // The clips that services makes ask the test's effect library and
    // project paths.
    void set_up_clip_xml_world(kvn_test::default_clip_services& services) {
        project = home.root() / "project";
        fs::create_directories(project / "media");
        const wxFileName base = wxFileName::DirName(wxString::FromUTF8(project.string()));
        opener_installed.emplace(opener);
        effect_services = &services;
        services.make_relative = [base](const wxString& path) { return kvn_make_path_relative(path, base); };
        services.resolve = [base](const wxString& path) { return kvn_resolve_project_path(path, base); };
        services.library = &effects;
        register_live_source_prefix("NDI:");
        set_loading_file_version(0);
        // As while a show loads: every error is logged, repeats too.
        suppress_error_popups();
    }
    void tear_down_clip_xml_world() {
        allow_error_popups();
        set_loading_file_version(0);
        forget_live_source_prefixes();
        if (effect_services) {
            effect_services->library = nullptr;
            effect_services->make_relative = nullptr;
            effect_services->resolve = nullptr;
        }
        opener_installed.reset();
    }

    // Makes an empty file (the opener only asks whether it exists).
    fs::path touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        kvn_test::write_file(file, "");
        return file;
    }

    // A logged line holds the text.
    bool logged(const std::string& text) const {
        for (const kvn_test::log_record& record : log.records())
            if (record.text.find(text) != std::string::npos) return true;
        return false;
    }

    kvn_test::temp_home home;
    kvn_test::log_recorder log;
    fs::path project;
    file_media_opener opener;
    std::optional<kvn_scoped_install<kvn_media_opener>> opener_installed;
    fake_effect_library effects;
    kvn_test::default_clip_services* effect_services = nullptr;
};

class clipxml_test : public kvn_layer_test::layer_test, protected clip_xml_world {
protected:
    void SetUp() override {
        layer_test::SetUp();
        if (HasFatalFailure()) return;
        set_up_clip_xml_world(services);
    }
    void TearDown() override {
        sets.clear();
        tear_down_clip_xml_world();
        layer_test::TearDown();
    }

    // Reads the "Clip" elements (the first of each stored id) and then the
    // "Layer" elements of the container with one load number, as the
    // track's patch form does.
    loaded_set& load_container(const TiXmlElement& container, std::int32_t load_number) {
        sets.push_back(std::make_unique<loaded_set>(layer_services));
        loaded_set& loaded = *sets.back();
        std::set<std::string> seen;
        for (const TiXmlElement* e = container.FirstChildElement("Clip"); e; e = e->NextSiblingElement("Clip")) {
            const TiXmlElement* inner = e->FirstChildElement("InnerWidget");
            const char* id = inner ? inner->Attribute("id") : nullptr;
            if (!seen.insert(id ? id : "-33").second) continue;
            loaded.clips.push_back(std::make_unique<kvn_clip>(services));
            loaded.clips.back()->load_xml(e, load_number);
        }
        for (const TiXmlElement* e = container.FirstChildElement("Layer"); e; e = e->NextSiblingElement("Layer"))
            loaded.track.add_layer().load_xml(e, load_number);
        return loaded;
    }

    // The layers written into a "Track" container, in order.
    static std::string store_layers(const std::vector<kvn_layer*>& layers) {
        TiXmlElement container("Track");
        for (kvn_layer* layer : layers) layer->store_xml(&container);
        return print_xml(container);
    }

    // Parses text (which must be well-formed) and loads its root.
    loaded_set& load_text(const std::string& text, std::int32_t load_number) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        EXPECT_FALSE(document.Error()) << document.ErrorDesc() << "\n" << text;
        return load_container(*document.RootElement(), load_number);
    }

    std::vector<std::unique_ptr<loaded_set>> sets;
};

}  // namespace kvn_clipxml_test
