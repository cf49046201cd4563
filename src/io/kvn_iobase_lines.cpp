// The mapping lines of a receiver: the section of the configuration store
// that holds them, loading them into the key table, and editing them.
#include <tinyxml.h>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_values.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_script_engine.h"
#include "io/kvn_io_script_packing.h"
#include "io/kvn_io_services.h"
#include "io/kvn_iobase.h"

namespace {

constexpr const char* mapline_element = "iomapline";

// What makes two mapping lines the same line: both keys and the target. Type, delta, time and
// script are left out, so a line that differs only in those replaces the earlier one. The keys
// start as no_key, and an element without "receiver" has an empty target.
struct line_identity {
    int keyA = kvn_iomapline::no_key;
    int keyB = kvn_iomapline::no_key;
    std::string receiver;

    explicit line_identity(const TiXmlElement& element) {
        auto* e = const_cast<TiXmlElement*>(&element);
        xml_get_int(xml_get_int(e, {"keyA", &keyA}), {"keyB", &keyB});
        if (const char* text = element.Attribute("receiver")) receiver = text;
    }
    bool operator==(const line_identity& other) const = default;
};

// The types that pass a value through, for which add_line discards delta and time.
bool passes_value(std::int32_t type) {
    return type == kvn_iomapline::type_pass_value || type == kvn_iomapline::type_pass_opposite ||
           type == kvn_iomapline::type_pass_double_precision;
}

}  // namespace

std::string kvn_iobase::config_section_path() const {
    const std::string base = "/" + section_name_ + "/";
    // Read afresh on each call, so a changed "currentconfig" takes effect with the next load or
    // save. For "midi" and the value 2 the path is "/midimappings/config2/".
    const int current = config_.get_int(base, "currentconfig", 0);
    return base + "config" + std::to_string(current) + "/";
}

std::unique_ptr<TiXmlElement> kvn_iobase::export_config_section() const {
    const std::string path = config_section_path();
    return config_.get_section_copy(path);
}

void kvn_iobase::set_config_section(const TiXmlElement& element) {
    const std::string path = config_section_path();
    config_.replace_section_children(path, element);
}

// Empties the key entries but keeps them, so last values, facets and the pointers to entries
// survive a reload.
void kvn_iobase::clear_mapping_lines() {
    for (auto& [keyA, row] : keys_) {
        for (auto& [keyB, key] : row) {
            // Must come before the lines are cleared, because only the lines hold the context
            // numbers to give back to the engine.
            forget_line_scripts(key);
            key.lines.clear();
            key.previews.clear();
        }
    }
    std::lock_guard lock(receiver_lock_);
    sixteen_bit_.clear();
}

void kvn_iobase::forget_line_scripts(kvn_iokeyentry& key) {
    for (auto line = key.lines.rbegin(); line != key.lines.rend(); ++line) {
        // Context 0 means the line has no script. Setting it back to 0 below keeps a second call
        // from forgetting the same context twice.
        if (line->context == 0) continue;
        receivers_.services().script_engine().forget(line->context);
        script_contexts_.erase(line->context);
        line->context = 0;
    }
}

void kvn_iobase::load_mapping_lines() {
    clear_mapping_lines();
    const std::unique_ptr<TiXmlElement> section = export_config_section();
    // Collected apart and moved in under the lock at the end, so transport threads see the old
    // set, an empty one or the complete new one, but never one half filled. Scripts are compiled
    // without the lock held.
    std::set<key_pair> sixteen_bit;
    for (const TiXmlElement* child = section->FirstChildElement(mapline_element); child;
         child = child->NextSiblingElement(mapline_element)) {
        add_line(*child, sixteen_bit);
    }
    std::lock_guard lock(receiver_lock_);
    sixteen_bit_ = std::move(sixteen_bit);
}

void kvn_iobase::add_line(const TiXmlElement& element, std::set<key_pair>& sixteen_bit) {
    kvn_iomapline line;
    auto* e = const_cast<TiXmlElement*>(&element);
    xml_get_int(xml_get_int(xml_get_int(e, {"keyA", &line.keyA}), {"keyB", &line.keyB}), {"type", &line.type});
    xml_get_double(xml_get_double(e, {"delta", &line.delta}), {"time", &line.time});
    // These types ignore whatever delta and time the element carries. Both are zeroed after
    // reading, so the type must be known by then.
    if (passes_value(line.type)) {
        line.delta = 0.0;
        line.time = 0.0;
    }
    if (const char* address = element.Attribute("receiver")) line.address = address;
    if (const char* packed = element.Attribute("script")) {
        // A script that cannot be unpacked costs only the script: the line still drives its
        // target.
        if (const std::optional<std::string> script = unpack_io_script(packed)) {
            line.script = *script;
        } else {
            KVN_INFO("IO028: The script of a " + name_ + " mapping line to " + line.address +
                     " cannot be read; the line loads without script");
        }
        if (!line.script.empty()) compile_script(line);
    }
    if (line.type == kvn_iomapline::type_pass_double_precision) sixteen_bit.insert({line.keyA, line.keyB});
    kvn_iokeyentry& key = entry(line.keyA, line.keyB);
    // Of several lines with one address the last loaded wins, which is the key pair
    // send_to_address uses. This must stand before the move below, which empties line.address.
    addresses_[line.address] = {line.keyA, line.keyB};
    key.lines.push_back(std::move(line));
}

void kvn_iobase::compile_script(kvn_iomapline& line) {
    const kvn_io_script_compiled compiled = receivers_.services().script_engine().compile(line.script);
    // A compile error is printed but does not end the function: the context and handler flags the
    // engine returned are stored all the same, so forget_line_scripts can release the context
    // later.
    if (compiled.error)
        receivers_.services().print_to_script_console("javascript compile error: " + *compiled.error + "\n");
    line.context = compiled.context;
    line.has_on_trigger = compiled.handlers.on_trigger;
    line.has_on_repeat = compiled.handlers.on_repeat;
    line.has_on_always = compiled.handlers.on_always;
    // Starts as not repeating; run_frame_scripts passes the flag to the engine each frame.
    script_contexts_[line.context] = false;
}

void kvn_iobase::build_mapping_ui(const TiXmlElement& element) {
    // Pending learn requests are dropped with the old lines. remove_key_lines, which reloads
    // without coming through here, leaves them waiting.
    learn_list_.clear();
    std::vector<const TiXmlElement*> lines;
    for (const TiXmlElement* child = element.FirstChildElement(mapline_element); child;
         child = child->NextSiblingElement(mapline_element)) {
        lines.push_back(child);
    }
    TiXmlElement container("copycontainer");
    // A line is dropped when an equal one follows it, so the survivors keep their order. With
    // lines P, Q, P the first P goes and Q, P remain. Only "iomapline" children are gathered, so
    // anything else in the section is not stored again.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const line_identity identity(*lines[i]);
        bool repeated = false;
        for (std::size_t later = i + 1; later < lines.size() && !repeated; ++later)
            repeated = line_identity(*lines[later]) == identity;
        if (!repeated) container.InsertEndChild(*lines[i]);
    }
    // The container holds copies, so the store can be replaced even though the gathered pointers
    // lead into the caller's element. The store goes first because load_mapping_lines reads from
    // it.
    set_config_section(container);
    load_mapping_lines();
}

void kvn_iobase::add_mapping_line(const TiXmlElement& line) {
    const std::unique_ptr<TiXmlElement> section = export_config_section();
    // Appended at the end, so the new line is the last of its equals and is the one
    // build_mapping_ui keeps.
    section->InsertEndChild(line);
    build_mapping_ui(*section);
}

void kvn_iobase::remove_key_lines(std::int32_t keyA, std::int32_t keyB) {
    if (kvn_iokeyentry* key = find_entry(keyA, keyB)) {
        forget_line_scripts(*key);
        key->lines.clear();
    }
    const std::unique_ptr<TiXmlElement> section = export_config_section();
    TiXmlElement container("copycontainer");
    for (const TiXmlElement* child = section->FirstChildElement(mapline_element); child;
         child = child->NextSiblingElement(mapline_element)) {
        const line_identity identity(*child);
        // Only the keys are compared here, so all lines of the key pair go, whatever their
        // targets.
        if (identity.keyA != keyA || identity.keyB != keyB) container.InsertEndChild(*child);
    }
    set_config_section(container);
    // The whole table is loaded again, so the scripts of the remaining lines are compiled anew and
    // get new contexts.
    load_mapping_lines();
}

void kvn_iobase::resend_last_values() {
    // The events are copied out first, so the key table is not being walked while post_event runs
    // and forwards them.
    std::vector<std::pair<key_pair, kvn_io_event>> posts;
    for (const auto& [keyA, row] : keys_) {
        for (const auto& [keyB, key] : row) {
            for (const kvn_iomapline& line : key.lines) {
                // A key pair with two such lines is posted twice, and its second event waits for
                // the next frame.
                if (line.type == kvn_iomapline::type_pass_value ||
                    line.type == kvn_iomapline::type_pass_double_precision)
                    posts.push_back({{keyA, keyB}, key.last_event});
            }
        }
    }
    for (const auto& [keys, event] : posts) post_event(keys.first, keys.second, event);
}
