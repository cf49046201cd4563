// Patch and set tests: the track element tests' world (real tracks on fake
// clocks, a Live Editor that makes live clips, a project folder with media
// files) with one set, whose patches the track manager reports back to it
// as the shell does; in-process OSC messages and replies; helpers that make
// patches from element text and read files back.
#pragma once
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "clips/tracks/kvn_trackxml_fixture.h"
#include "control/kvn_osc_received_message.h"
#include "control/kvn_osc_reply.h"
#include "preload/kvn_patch.h"
#include "preload/kvn_set.h"
#include "support/kvn_fake_set_services.h"

namespace kvn_patchset_test {

namespace fs = std::filesystem;
using kvn_clipxml_test::print_xml;
using kvn_clipxml_test::renamed_ids;

inline std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline fs::path fixture_path(const char* name) {
    const char* fixtures = std::getenv("KVN_TEST_FIXTURES");
    return fs::path(fixtures ? fixtures : "") / "patchset" / name;
}

// "<Clip ...>" and "<Layer ...>" of one movie in one slot, as a track writes
// them into a patch.
inline std::string stored_clip_on_slot(int id, const std::string& movie, int slot) {
    char stored[16];
    std::snprintf(stored, sizeof stored, "%.6d", id);
    return "<Clip movie=\"" + movie + "\"><InnerWidget id=\"" + stored + "\"/></Clip><Layer clipid=\"" + stored +
           "\" positioninstack=\"" + std::to_string(slot) + "\"/>";
}

// A message with number and string arguments.
class fake_osc_message : public kvn_osc_received_message {
public:
    using argument = std::variant<double, std::string>;
    fake_osc_message(std::string path, std::vector<argument> arguments)
        : path_(std::move(path)), arguments_(std::move(arguments)) {}
    std::string address() const override { return path_; }
    std::size_t argument_count() const override { return arguments_.size(); }
    char type_tag(std::size_t index) const override {
        return std::holds_alternative<double>(arguments_.at(index)) ? 'd' : 's';
    }
    double number_value(std::size_t index) const override {
        if (type_tag(index) != 'd') throw std::runtime_error("wrong argument type");
        return std::get<double>(arguments_[index]);
    }
    std::string string_value(std::size_t index) const override {
        if (type_tag(index) != 's') throw std::runtime_error("wrong argument type");
        return std::get<std::string>(arguments_[index]);
    }

private:
    std::string path_;
    std::vector<argument> arguments_;
};

// A reply that keeps its arguments as texts: "i:3", "s:name", "f:0.5".
class recorded_reply : public kvn_osc_reply {
public:
    void append_float(float value) override { arguments.push_back("f:" + std::to_string(value)); }
    void append_string(const std::string& text) override { arguments.push_back("s:" + text); }
    void append_int32(std::int32_t value) override { arguments.push_back("i:" + std::to_string(value)); }
    void append_bool(bool value) override { arguments.push_back(value ? "T" : "F"); }
    void append_rgba(std::uint32_t value) override { arguments.push_back("r:" + std::to_string(value)); }
    void begin_array() override { arguments.push_back("["); }
    void end_array() override { arguments.push_back("]"); }
    std::size_t packet_size() const override { return 0; }
    std::vector<std::string> arguments;
};

// The shell's answer to a played patch: it becomes the set's current one.
struct set_forwarding_services : kvn_trackxml_test::editor_services {
    using editor_services::editor_services;
    void set_current_patch(const kvn_wptr<kvn_track_patch>& patch) override {
        editor_services::set_current_patch(patch);
        played.push_back(dynamic_cast<kvn_patch*>(patch.target()));
        if (set_ref && *set_ref) (*set_ref)->set_current_patch(dynamic_cast<kvn_patch*>(patch.target()));
    }
    std::vector<kvn_patch*> played;
    // The set of the test.
    const kvn_wptr<kvn_set>* set_ref = nullptr;
};

class patchset_test : public kvn_trackxml_test::trackxml_test {
protected:
    void SetUp() override {
        trackxml_test::SetUp();
        if (HasFatalFailure()) return;
        relay.to = &services;
        services.set_ref = &set_ref;
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) touch(project / "media" / name);
        make_set();
    }
    void TearDown() override {
        set_ref.destroy_target();
        next_frame();
        services.made.clear();
        trackxml_test::TearDown();
    }

    // A fresh track manager of count tracks (4 layers each), then a fresh set.
    void use_tracks(int count) {
        set_ref.destroy_target();
        manager.reset();
        configure(count, 4, false);
        make_manager();
        make_set();
    }
    void make_set() {
        set_services.tracks = manager.get();
        set_ref = kvn_wptr<kvn_set>(new kvn_set(set_services));
    }
    kvn_set& set() { return *set_ref; }

    // A patch of the set made from element text, appended and numbered.
    kvn_patch& add_patch(const std::string& text) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        EXPECT_FALSE(document.Error()) << document.ErrorDesc() << "\n" << text;
        auto* patch = new kvn_patch(set());
        set().append_patch(patch);
        if (document.RootElement()) patch->load_xml(document.RootElement(), 0);
        set().renumber();
        return *patch;
    }
    // A patch with one stored track showing movie in slot 0.
    kvn_patch& add_movie_patch(const std::string& title, const std::string& movie, int id) {
        return add_patch("<KovantaPatch_V2_0 title=\"" + title + "\" fade_in_time=\"0\"><Track fade_mode=\"Fade\">" +
                         stored_clip_on_slot(id, "media/" + movie, 0) + "</Track></KovantaPatch_V2_0>");
    }
    // The movie the track's lowest slot shows ("" when none).
    std::string movie_on(unsigned t) {
        const kvn_wptr<kvn_layer> layer = track(t).get_layer(0);
        const kvn_clip* clip = layer ? layer->get_clip().target() : nullptr;
        if (!clip || !clip->get_media()) return "";
        return clip->get_media()->get_filename().GetName().ToStdString();
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (int i = 0; i < set().patch_count(); ++i) out.emplace_back(set().patch_at(i)->get_title().utf8_str());
        return out;
    }
    bool osc(const std::string& path, std::vector<fake_osc_message::argument> arguments) {
        return set().osc_message(fake_osc_message(path, std::move(arguments)), "");
    }
    std::vector<std::string> info() {
        recorded_reply reply;
        set().osc_append_reply(reply);
        return reply.arguments;
    }

    set_forwarding_services services{clip_services};
    kvn_test::default_set_services set_services;
    kvn_wptr<kvn_set> set_ref;
};

}  // namespace kvn_patchset_test
