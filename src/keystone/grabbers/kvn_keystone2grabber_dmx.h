// kvn_keystone2grabber_dmx: the DMX grabber (type 4). Every frame it reads
// its rectangle of the mapped output at its grab size, runs the pixels
// through its colour matrix (curves and damping), shows the result on the
// element and writes it through its DMX fixture into the program's first
// DMX output universe: the pixels, rows from the bottom, left to right, go
// one to each sub-fixture, whose channels take the channel numbers from
// dmx_start_value on. The fixture is edited with "Define Fixture" (the DMX
// grabber dialog), which also sets the first channel; the grab size is the
// fixture's matrix size.
//
// Stored as "Keystone2Grabber_DMX": the attribute "dmx_start_value", then
// the children "KVN_DMX_Fixture", "ColorMatrixControl" and
// "Keystone2Element". Files of version 5 and lower keep the base in the
// grabber's own element (M013 is logged).
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "control/kvn_dmx_fixture.h"
#include "keystone/grabbers/kvn_keystone2grabber.h"
#include "widgetkinds/kvn_colormatrix_control.h"

class kvn_keystone2grabber_dmx : public kvn_keystone2grabber {
public:
    static constexpr const char* xml_name = "Keystone2Grabber_DMX";
    // The largest matrix side a fixture may give the grab size.
    static constexpr int max_grab_side = 4096;

    // What "Define Fixture" asks of the user: the fixture and first channel
    // to edit in place; true on OK.
    using fixture_editor = std::function<bool(kvn_dmx_fixture& fixture, std::int32_t& start_channel)>;

    explicit kvn_keystone2grabber_dmx(kvn_keystone_editor_link& editor);
    ~kvn_keystone2grabber_dmx() override;

    // Changes nothing; true.
    bool setup_new() override { return true; }
    // Resizes the colour matrix's buffer, then the grab size.
    void set_grab_size(int width, int height) override;
    bool bind_grab_texture() override;

    // Grab, colour matrix, preview, the fixture's channels.
    void before_draw_and_render() override;

    // "Define Fixture": the editor edits a copy of the fixture and the first
    // channel; on OK both are taken and the grab size follows the fixture's
    // matrix size. Nothing without an editor.
    void define_fixture();
    void set_fixture_editor(fixture_editor editor) { fixture_editor_ = std::move(editor); }
    // The grab size from the fixture's matrix size; false, reported, for a
    // size outside 0..max_grab_side.
    bool apply_fixture_size();

    wxString get_type_label() const override { return "Grabber DMX"; }
    void draw_geometry_panel() override;
    void store_xml(TiXmlNode* parent) override;
    // Never throws: failures are reported, what was read is kept.
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;

    std::int32_t dmx_start_value = 0;
    kvn_colormatrix_control colour_matrix;
    bool show_colour_matrix = false;
    kvn_dmx_fixture fixture;

private:
    void draw_colour_matrix_window();

    fixture_editor fixture_editor_;
};
