// Effect packs and the effect manager under Xvfb: a GL window with the
// texture pool and its shared textures, packs written by the test into an
// effects folder of a throw-away home (pictures made by ImageMagick), a
// media opener that opens the pictures that exist, an environment with a
// fixed render size, dialogs that answer the replacement question as the
// test says, owners of each kind, and a log recorder.
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <wx/choicdlg.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clips/kvn_clip_fixture.h"
#include "foundation/desktop/kvn_messagebox_dialog.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/gldraw/kvn_media_opener.h"
#include "foundation/glsl/kvn_shader_program_cache.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_fixture.h"
#include "render/kvn_effect_environment.h"
#include "render/kvn_effectmanager.h"
#include "render/kvn_fxpack.h"
#include "support/kvn_fake_shift_key.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_solid_pool_texture.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_button.h"

namespace kvn_effectmanager_test {

using kvn_test::rgba;
using kvn_texture_pool_test::bytes;
using pack_entries = std::vector<std::pair<std::string, std::string>>;

inline const char* const pass_vertex =
    "#version 130\n"
    "void main() {\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "}\n";

// Inverts the input (or the clip's frame).
inline const char* const invert_fragment =
    "#version 130\n"
    "uniform sampler2D kvn_tex_plus_0_kvn;\n"
    "void main() {\n"
    "    vec4 c = texture2D(kvn_tex_plus_0_kvn, gl_TexCoord[0].st);\n"
    "    gl_FragColor = vec4(1.0 - c.rgb, 1.0);\n"
    "}\n";

// Writes a zip archive of the entries (name, bytes) in their order.
inline void write_pack(const std::filesystem::path& path, const pack_entries& entries) {
    std::filesystem::create_directories(path.parent_path());
    wxFFileOutputStream file(wxString::FromUTF8(path.string()));
    wxZipOutputStream zip(file);
    for (const auto& [name, text] : entries) {
        zip.PutNextEntry(wxString::FromUTF8(name));
        zip.Write(text.data(), text.size());
    }
    zip.Close();
}

// A 2 x 2 PNG picture of one colour (an ImageMagick colour name), made by
// ImageMagick in folder.
inline std::string magick_png(const std::filesystem::path& folder, const std::string& colour) {
    const std::filesystem::path path = folder / ("magick_" + colour + ".png");
    const std::string command = "convert -size 2x2 xc:" + colour + " png:'" + path.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    return kvn_test::read_file(path);
}

// A picture whose one frame is the texture the test gives.
class pack_picture : public kvn_test::clip_fake_media {
public:
    explicit pack_picture(GLuint frame_texture)
        : clip_fake_media(1, 40.0f, kvn_media_kind::picture), texture(frame_texture) {
        width = 2;
        height = 2;
    }
    void loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int /*offset*/) override { frame = texture; }
    GLuint texture;
};

// Opens the files that exist as pictures of picture_texture; keeps the
// paths it was asked for.
class pack_opener : public kvn_media_opener {
public:
    kvn_media_frames* open_media(const wxString& file_name, bool /*internal*/, bool /*replace*/) override {
        asked.push_back(file_name.utf8_string());
        if (!wxFileName::FileExists(file_name)) return nullptr;
        pictures.push_back(std::make_unique<pack_picture>(picture_texture));
        return pictures.back().get();
    }
    GLuint picture_texture = 0;
    std::vector<std::string> asked;
    std::vector<std::unique_ptr<pack_picture>> pictures;
};

class pack_environment : public kvn_effect_environment {
public:
    std::pair<int, int> render_size() override { return size; }
    GLuint output_texture_delayed(int /*delay*/) override { return 0; }
    float output_luminance_average() override { return 0.0f; }
    std::pair<int, int> size{8, 4};
};

// Answers the replacement question with the entry pick (nothing: cancel).
class pack_dialogs : public kvn_modal_dialogs {
public:
    kvn_file_dialog_answer show_file_dialog(wxWindow*, const kvn_file_dialog_request&) override { return {}; }
    int show_message_box(wxWindow*, const wxString&, const wxString&, long, const wxPoint&) override {
        return wxID_CANCEL;
    }
    std::optional<wxString> show_text_entry(wxWindow*, const wxString&, const wxString&, const wxString&,
                                            long) override {
        return std::nullopt;
    }
    int show_modal_dialog(wxDialog& dialog) override {
        if (auto* box = dynamic_cast<kvn_messagebox_dialog*>(&dialog))
            return show_message_box(box->GetParent(), box->message(), box->caption(), box->style(), box->GetPosition());
        ++asked;
        auto* choice = dynamic_cast<wxSingleChoiceDialog*>(&dialog);
        if (!choice) return wxID_CANCEL;
        caption = choice->GetTitle().utf8_string();
        if (!pick) return wxID_CANCEL;
        choice->SetSelection(*pick);
        return wxID_OK;
    }
    std::optional<int> pick;
    int asked = 0;
    std::string caption;
};

// Owners of the master output's and a preload clip's kinds.
class kind_owner : public kvn_button {
public:
    explicit kind_owner(int kind) : kind_(kind) {}
    int get_type_id() const override { return kind_; }

private:
    int kind_;
};

class manager_test : public kvn_texture_pool_test::pool_test {
protected:
    void SetUp() override {
        pool_test::SetUp();
        if (HasFatalFailure()) return;
        // This test's window has a context of its own: no program of an
        // earlier context may be handed out here.
        shader_program_cache().clear();
        create_shared_textures();
        glEnableClientState(GL_VERTEX_ARRAY);
        cfg = std::make_unique<kvn_test::scratch_config>();
        services.store = &**cfg;
        registry = std::make_unique<kvn_widgetregistry>();
        shift_installed.emplace(shift_key);
        opener_installed.emplace(opener);
        opener.picture_texture = solid_texture(2, 2, {0, 0, 255, 255});
        clip = new kvn_clip(services);
        master = new kind_owner(8);
        folder = home.root() / "effects";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        if (manager) {
            manager->drop_owner_parameters(kvn_wptr<kvn_widget>(clip));
            manager->drop_owner_parameters(kvn_wptr<kvn_widget>(master));
        }
        manager.reset();
        clip->set_media(nullptr, true);
        kvn_wptr<kvn_clip>(clip).destroy_target();
        kvn_wptr<kvn_widget>(master).destroy_target();
        registry.reset();
        opener_installed.reset();
        shift_installed.reset();
        pool_test::TearDown();
    }

    kvn_effectmanager& make_manager() {
        manager.reset();
        manager = std::make_unique<kvn_effectmanager>(wxString::FromUTF8(folder.string()) + "/", environment, dialogs,
                                                      **cfg, [this] { return now; });
        return *manager;
    }

    // The pack name.fxpack in the effects folder of a vertex stage and the
    // fragment text.
    void write_fragment_pack(const std::string& name, const std::string& fragment) {
        write_pack(folder / (name + ".fxpack"), {{"effects/pass.kvv", pass_vertex}, {"effects/pass.kvf", fragment}});
    }

    // How many log lines hold text.
    int logged(const std::string& text) const {
        int count = 0;
        for (const kvn_test::log_record& record : log.records())
            count += record.text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    static GLuint solid_texture(int width, int height, rgba colour) {
        return kvn_test::solid_pool_texture(width, height, colour);
    }

    static rgba colour_at(GLuint texture, int width, int height, int x, int y) {
        return kvn_test::pixel_at(kvn_test::read_texture(texture, width, height), width, x, y);
    }

    kvn_test::temp_home home;
    std::filesystem::path folder;
    kvn_test::log_recorder log;
    std::unique_ptr<kvn_test::scratch_config> cfg;
    std::unique_ptr<kvn_widgetregistry> registry;
    kvn_fake_shift_key shift_key;
    std::optional<kvn_scoped_install<kvn_shift_key_reader>> shift_installed;
    pack_opener opener;
    std::optional<kvn_scoped_install<kvn_media_opener>> opener_installed;
    kvn_test::clip_fake_services services;
    kvn_clip* clip = nullptr;
    kind_owner* master = nullptr;
    pack_environment environment;
    pack_dialogs dialogs;
    kvn_effect_failure_throttle::clock::time_point now{};
    std::unique_ptr<kvn_effectmanager> manager;
};

}  // namespace kvn_effectmanager_test
