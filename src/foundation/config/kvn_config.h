// kvn_config: the settings store, one XML tree read from its file when the
// store is made and written back only by save(). The program's store reads
// config.xml of the user's configuration folder; the composition owns it and
// hands it to what needs settings.
//
// Settings are addressed by a section path ("/windows/misc/"), a key (an
// attribute of the innermost section element) and, when reading, a default.
// Reading a missing setting writes its default. Texts are UTF-8.
//
// Threads: any thread may use the store; every member takes the store's own
// recursive lock for its whole run, and the XML tree is reached only through
// the members.
#pragma once
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <tinyxml.h>

#include "foundation/config/kvn_settings.h"

class kvn_config {
public:
    // Reads the file now; a missing one starts an empty tree, an unreadable
    // one is set aside (see load_problem).
    explicit kvn_config(std::filesystem::path file);
    kvn_config(const kvn_config&) = delete;
    kvn_config& operator=(const kvn_config&) = delete;
    ~kvn_config();

    // Typed settings.
    int get_int(std::string_view path, std::string_view key, int fallback);
    bool get_bool(std::string_view path, std::string_view key, bool fallback);
    double get_double(std::string_view path, std::string_view key, double fallback);
    std::string get_string(std::string_view path, std::string_view key, std::string_view fallback);
    std::vector<std::string> get_string_array(std::string_view path, std::string_view key);
    std::vector<int> get_int_list(std::string_view path, std::string_view key, const std::vector<int>& fallback);

    void set_int(std::string_view path, std::string_view key, int value);
    void set_bool(std::string_view path, std::string_view key, bool value);
    void set_double(std::string_view path, std::string_view key, double value);
    void set_string(std::string_view path, std::string_view key, std::string_view value);
    void set_string_array(std::string_view path, std::string_view key, const std::vector<std::string>& items);
    void set_int_list(std::string_view path, std::string_view key, const std::vector<int>& values);

    // Bound variables follow every later set_int / set_bool of their setting;
    // when the store goes, each takes its fallback again. The variable must
    // outlive the store (static storage).
    int bind_int(std::string_view path, std::string_view key, int fallback, std::atomic<int>* variable);
    bool bind_bool(std::string_view path, std::string_view key, bool fallback, std::atomic<bool>* variable);
    void refresh_bound_variables();

    // Catalogue descriptors (kvn_settings.h).
    int get(const kvn_int_setting& s) { return get_int(s.section, s.key, s.fallback); }
    bool get(const kvn_bool_setting& s) { return get_bool(s.section, s.key, s.fallback); }
    double get(const kvn_double_setting& s) { return get_double(s.section, s.key, s.fallback); }
    std::string get(const kvn_string_setting& s) { return get_string(s.section, s.key, s.fallback); }
    std::vector<std::string> get(const kvn_string_list_setting& s) { return get_string_array(s.section, s.key); }
    std::vector<int> get(const kvn_int_list_setting& s);
    void set(const kvn_int_setting& s, int v) { set_int(s.section, s.key, v); }
    void set(const kvn_bool_setting& s, bool v) { set_bool(s.section, s.key, v); }
    void set(const kvn_double_setting& s, double v) { set_double(s.section, s.key, v); }
    void set(const kvn_string_setting& s, std::string_view v) { set_string(s.section, s.key, v); }
    void set(const kvn_string_list_setting& s, const std::vector<std::string>& v) {
        set_string_array(s.section, s.key, v);
    }
    void set(const kvn_int_list_setting& s, const std::vector<int>& v) { set_int_list(s.section, s.key, v); }
    int bind(const kvn_int_setting& s, std::atomic<int>* v) { return bind_int(s.section, s.key, s.fallback, v); }
    bool bind(const kvn_bool_setting& s, std::atomic<bool>* v) { return bind_bool(s.section, s.key, s.fallback, v); }

    // Sections as XML. Element names inside the copies are stored names
    // (see kvn_config_decode_name).
    std::unique_ptr<TiXmlElement> get_section_copy(std::string_view path);
    void replace_section(std::string_view path, const TiXmlElement& element);
    void replace_section_children(std::string_view path, const TiXmlElement& element);
    void remove_section(std::string_view path);

    // The most bytes config.xml may hold; a larger file is set aside as an
    // unreadable one.
    static constexpr std::size_t max_configuration_bytes = 16 * 1024 * 1024;

    // Writes the program's tree to config.xml (temporary file, then rename).
    bool save();
    const std::filesystem::path& file_path() const { return file_path_; }
    // config.xml in the user's configuration folder (created when missing).
    static std::filesystem::path user_file_path();
    // Why the file was not read ("C005: ..."), or empty; for the owner to report.
    const std::string& load_problem() const { return load_problem_; }

    // The configuration packed into a show file, for comparison only. A
    // config.xml entry larger than max_show_configuration_bytes is refused
    // with a coded error naming the show.
    static constexpr std::size_t max_show_configuration_bytes = 16 * 1024 * 1024;
    bool load_show_configuration(const std::filesystem::path& show_file);
    bool has_show_configuration() const;
    bool compare_int_with_show(std::string_view path, std::string_view key, int fallback, int& system, int& show);
    bool compare_double_with_show(std::string_view path, std::string_view key, double fallback, double& system,
                                  double& show);
    bool compare_string_with_show(std::string_view path, std::string_view key, std::string_view fallback,
                                  std::string& system, std::string& show);

private:
    template <typename V>
    struct binding {
        V* variable;
        std::string key;
        std::string path;
        int fallback;
    };

    void load_file();
    void set_aside_unreadable(const std::string& reason);
    void set_declaration();
    TiXmlElement* find_or_create_section(std::string_view path);
    const char* read_attribute(TiXmlElement* section, std::string_view key);
    void write_attribute(TiXmlElement* section, std::string_view key, std::string_view value);
    void store_attribute(std::string_view path, std::string_view key, std::string_view value);
    static const TiXmlNode* escape_unreadable_names(TiXmlNode& node);
    const std::string& cache_path(std::string_view path);
    void forget_int(std::string_view path, std::string_view key);
    void forget_section(std::string_view path);
    template <typename T, typename Get>
    bool compare_with_show(T& system, T& show, Get get);

    std::recursive_mutex lock_;
    std::filesystem::path file_path_;
    bool file_writable_ = true;
    TiXmlDocument document_;
    TiXmlDocument show_document_;
    TiXmlElement* main_section_ = nullptr;
    TiXmlElement* show_section_ = nullptr;
    TiXmlElement* selected_section_ = nullptr;
    // Integers read so far: section path as cache_path spells it -> key -> value.
    std::map<std::string, std::map<std::string, int, std::less<>>, std::less<>> int_cache_;
    std::string key_buffer_;
    std::map<std::string, std::vector<binding<std::atomic<int>>>, std::less<>> int_bindings_;
    std::map<std::string, std::vector<binding<std::atomic<bool>>>, std::less<>> bool_bindings_;
    std::string load_problem_;  // reported once the store is built
};

// Every character outside A-Z, a-z and 0-9 becomes "_", then lower case.
std::string sanitize_config_key(std::string_view text);

// XML names cannot start with a digit and cannot hold most punctuation;
// such section and key names are stored with a reversible prefix.
std::string kvn_config_encode_name(std::string_view name);
std::string kvn_config_decode_name(std::string_view stored);

// Per-user data folder + name + "/", created (0700) when missing.
std::string get_user_data_subfolder(std::string_view name);
std::string get_user_config_folder();
