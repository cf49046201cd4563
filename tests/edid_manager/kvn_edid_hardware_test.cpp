// The connector back-end over the fake display library: loading, the scan
// of GPUs, hubs and connectors, applying and removing emulated EDIDs.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvn_edid_adl_calls.h"
#include "kvn_edid_mgr_hardware_amd.h"
#include "support/kvn_fake_adl_library.h"

using kvn_test::fake_adl_library;

namespace {

// Each node becomes one line, indented two spaces per level, followed by its children one level
// deeper. A connector directly under a GPU gives "  Connector 0 [4]". The number is the item type:
// in the expected trees GPUs show 2, hubs 3 and connectors 4.
std::string tree_text(const kvn_edid_scan_result& nodes, int depth = 0) {
    std::string text;
    for (const kvn_edid_scan_node& node : nodes) {
        text += std::string(static_cast<std::size_t>(2 * depth), ' ') + node.item->name + " [" +
                std::to_string(node.item->edid_type) + "]\n";
        text += tree_text(node.children, depth + 1);
    }
    return text;
}

// rfind with position 0 can match just at the start of the string, which makes it a prefix test.
// The prefix is cut off, so "Display_Modes_Get 0 5" comes back as "0 5", in call order.
std::vector<std::string> calls_starting(const fake_adl_library& library, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& call : library.calls)
        if (call.rfind(prefix, 0) == 0) found.push_back(call.substr(prefix.size()));
    return found;
}

// A connector (or hub when ports > 0) fixture.
void add_port(fake_adl_library& library, const std::string& key, int downstream_ports = 0, int mask = 0) {
    // Indexing creates the port if the key is new. A key is the adapter index, a colon, the
    // connector index and then one ".port" for each hub passed, as in "0:1.1".
    fake_adl_library::port_fixture& port = library.ports[key];
    port.data.connection_type = downstream_ports > 0 ? kvn_adl_connection_type_mst : 10;
    port.data.downstream_ports = downstream_ports;
    // Bit n of the mask stands for downstream port n + 1, so 0x03 means ports 1 and 2.
    port.data.active_connections = mask;
}

// A GPU under adapter index with connectors plain connectors.
void add_gpu(fake_adl_library& library, int index, int bus, const std::string& name, int connectors) {
    library.adapters.push_back({index, bus, "", name});
    // These capabilities let the scan go on to the connectors, and the connector count is given
    // twice. A case can then spoil a single field, as failing_capabilities_leave_gpus_childless
    // does.
    library.caps[index] = {0, 1, 0, connectors, connectors};
}

// name becomes part of the test's name, so it may hold just letters, digits and underscores.
// arrange fills an empty fake library before the scan runs.
struct scan_case {
    const char* name;
    std::function<void(fake_adl_library&)> arrange;
    std::string tree;
    std::vector<std::string> probed;  // ports asked for connection data, in order
};

class EdidScan : public testing::TestWithParam<scan_case> {};

TEST_P(EdidScan, BuildsTheTreeAndProbesThePorts) {
    // The library is declared before the hardware object that is built on it, so it is destroyed
    // after it.
    fake_adl_library library;
    GetParam().arrange(library);
    kvn_edid_mgr_hardware_amd hardware(library);
    const kvn_edid_scan_result result = hardware.scan();
    EXPECT_EQ(tree_text(result), GetParam().tree);
    std::vector<std::string> probed;
    // The log is compared in full and in order, so a port probed twice, skipped or visited out of
    // turn fails the case even if the tree is right.
    for (const std::string& call : calls_starting(library, "ConnectionData_Get ")) probed.push_back(call);
    EXPECT_EQ(probed, GetParam().probed);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, EdidScan,
    testing::Values(
        scan_case{"six_indices_one_gpu",
                  [](fake_adl_library& l) {
                      // Indices 3 to 8 all share bus 7 and must collapse into one GPU.
                      // Capabilities and ports exist for index 3 alone, so the scan has to work
                      // through the first index on the bus.
                      for (int i = 3; i < 9; ++i) l.adapters.push_back({i, 7, "", "Board"});
                      l.caps[3] = {0, 1, 0, 2, 2};
                      add_port(l, "3:0");
                      add_port(l, "3:1");
                  },
                  "Board [2]\n  Connector 0 [4]\n  Connector 1 [4]\n",
                  {"3:0 2", "3:1 2"}},
        scan_case{"nested_hubs",
                  [](fake_adl_library& l) {
                      add_gpu(l, 0, 1, "GPU", 3);
                      add_port(l, "0:0");
                      // Mask 0x03 leads to ports 1 and 2. Port 1 is itself a hub, so the walk goes
                      // depth first: 0:1.1 and 0:1.1.1 are probed before 0:1.2.
                      add_port(l, "0:1", 2, 0x03);
                      add_port(l, "0:1.1", 1, 0x01);
                      add_port(l, "0:1.1.1");
                      add_port(l, "0:1.2");
                      add_port(l, "0:2");
                  },
                  "GPU [2]\n  Connector 0 [4]\n  MST 1 [3]\n    MST 1.1 [3]\n      Connector 1.1.1 [4]\n"
                  "    Connector 1.2 [4]\n  Connector 2 [4]\n",
                  {"0:0 2", "0:1 2", "0:1.1 2", "0:1.1.1 2", "0:1.2 2", "0:2 2"}},
        scan_case{"mask_0x83_probes_1_2_8",
                  [](fake_adl_library& l) {
                      add_gpu(l, 0, 1, "GPU", 1);
                      // 0x83 is binary 1000 0011, so bits 0, 1 and 7 select ports 1, 2 and 8. The
                      // hub reports three ports, yet port 8 is probed: the mask picks the port
                      // numbers, and the count is no upper bound for them.
                      add_port(l, "0:0", 3, 0x83);
                  },
                  "GPU [2]\n  MST 0 [3]\n    Connector 0.1 [4]\n    Connector 0.2 [4]\n    Connector 0.8 [4]\n",
                  {"0:0 2", "0:0.1 2", "0:0.2 2", "0:0.8 2"}},
        scan_case{"mask_0x07_probes_1_2_3",
                  [](fake_adl_library& l) {
                      add_gpu(l, 0, 1, "GPU", 1);
                      // The same count of three with adjacent bits: 0x07 sets bits 0 to 2 and
                      // selects ports 1, 2 and 3.
                      add_port(l, "0:0", 3, 0x07);
                  },
                  "GPU [2]\n  MST 0 [3]\n    Connector 0.1 [4]\n    Connector 0.2 [4]\n    Connector 0.3 [4]\n",
                  {"0:0 2", "0:0.1 2", "0:0.2 2", "0:0.3 2"}},
        scan_case{"failing_capabilities_leave_gpus_childless",
                  [](fake_adl_library& l) {
                      // Each of the five GPUs fails one different check. A GPU that fails still
                      // appears in the tree, but without children, and none of its ports is
                      // probed, hence the empty list.
                      add_gpu(l, 0, 1, "no edid flag", 1);
                      l.caps[0].edid_supported = 0;
                      add_gpu(l, 1, 2, "edid caps fail", 1);
                      l.caps[1].edid_result = -1;
                      add_gpu(l, 2, 3, "x2 caps fail", 1);
                      l.caps[2].x2_result = -1;
                      add_gpu(l, 3, 4, "no x2 connectors", 1);
                      l.caps[3].x2_connectors = 0;
                      add_gpu(l, 4, 5, "no board connectors", 1);
                      l.caps[4].layout_connectors = 0;
                  },
                  "no edid flag [2]\nedid caps fail [2]\nx2 caps fail [2]\nno x2 connectors [2]\n"
                  "no board connectors [2]\n",
                  {}},
        scan_case{"five_gpus",
                  [](fake_adl_library& l) {
                      for (int i = 0; i < 5; ++i) add_gpu(l, 2 * i, 10 + i, "GPU " + std::to_string(i), 1);
                      // Index 11 sits on bus 12, which index 4 already uses, so it adds no sixth
                      // GPU even though its name is new.
                      l.adapters.push_back({11, 12, "", "GPU 1 again"});
                  },
                  "GPU 0 [2]\n  Connector 0 [4]\nGPU 1 [2]\n  Connector 0 [4]\nGPU 2 [2]\n  Connector 0 [4]\n"
                  "GPU 3 [2]\n  Connector 0 [4]\nGPU 4 [2]\n  Connector 0 [4]\n",
                  {"0:0 2", "2:0 2", "4:0 2", "6:0 2", "8:0 2"}},
        scan_case{"hub_chain_stops_at_fifteen_links",
                  [](fake_adl_library& l) {
                      add_gpu(l, 0, 1, "GPU", 1);
                      std::string key = "0:0";
                      // Twenty hubs are chained, each with its port 1 in use, so the fixture
                      // itself never ends the walk early. The scan has to stop by its own limit
                      // after 15 links.
                      for (int depth = 0; depth < 20; ++depth) {
                          add_port(l, key, 1, 0x01);
                          key += ".1";
                      }
                  },
                  [] {
                      std::string tree = "GPU [2]\n";
                      std::string name = "0";
                      // The expected tree has 15 hubs. The first is "MST 0" with two spaces of
                      // indent, and the last has fourteen ".1" parts and 30 spaces. No connector
                      // follows, because the last hub isn't opened.
                      for (int depth = 0; depth < 15; ++depth) {
                          tree += std::string(static_cast<std::size_t>(2 * depth + 2), ' ') + "MST " + name + " [3]\n";
                          name += ".1";
                      }
                      return tree;
                  }(),
                  [] {
                      std::vector<std::string> probed;
                      std::string key = "0:0";
                      // The probe list is built with the same bound, so the sixteenth port must
                      // not even be asked for its data.
                      for (int depth = 0; depth < 15; ++depth) {
                          probed.push_back(key + " 2");
                          key += ".1";
                      }
                      return probed;
                  }()}),
    [](const testing::TestParamInfo<scan_case>& info) { return std::string(info.param.name); });

TEST(EdidScan, ReadsTheFirstModeOfTheMappedDisplay) {
    fake_adl_library library;
    add_gpu(library, 0, 1, "GPU", 2);
    add_port(library, "0:0");
    // The port state carries emulation mode 3 and display index 5. That index links the connector
    // to the display records and modes set up below.
    library.ports["0:0"].state = {kvn_adl_status_real_display, 3, 5};
    add_port(library, "0:1");
    // Display 5 is listed twice, first as merely connected and then as mapped. Just the second
    // record may lead to a mode query, so exactly one call is expected.
    library.displays[0] = {{5, 0, kvn_adl_display_connected}, {5, 0, kvn_adl_display_mapped}};
    library.modes[{0, 5}] = {{10, 20, 1920, 1080, 32, 59.94f}, {0, 0, 1280, 720, 32, 60.0f}};
    kvn_edid_mgr_hardware_amd hardware(library);
    const kvn_edid_scan_result result = hardware.scan();
    // These two checks are assertions because the lines below index into the vectors, which would
    // be out of bounds if the scan came back short.
    ASSERT_EQ(result.size(), 1u);
    ASSERT_EQ(result[0].children.size(), 2u);
    const kvn_edid_item& mapped = *result[0].children[0].item;
    EXPECT_EQ(mapped.display_mode_count, 2);
    EXPECT_EQ(mapped.display_mode.x_resolution, 1920);
    EXPECT_EQ(mapped.display_mode.x_position, 10);
    EXPECT_EQ(mapped.connection_state.emulation_mode, 3);
    // Only the mapped record of the display is asked for modes, with the
    // display list read without forced detection.
    EXPECT_EQ(calls_starting(library, "Display_Modes_Get "), std::vector<std::string>{"0 5"});
    EXPECT_EQ(calls_starting(library, "DisplayInfo_Get "), std::vector<std::string>{"0 0"});
    // The second connector has no display, shown by index -1. Its mode stays zero, but its adapter
    // and port address must still be filled in, since applying an EDID needs them.
    const kvn_edid_item& empty = *result[0].children[1].item;
    EXPECT_EQ(empty.connection_state.display_index, -1);
    EXPECT_EQ(empty.display_mode_count, 0);
    EXPECT_EQ(empty.display_mode.x_resolution, 0);
    EXPECT_EQ(empty.adapter_index, 0);
    EXPECT_EQ(empty.device_port.connector_index, 1);
    EXPECT_EQ(empty.device_port.link_count, 1);
}

// loaded is 1 when creation should give an object and 0 when it should give a null pointer. output
// is the exact text expected on standard output, empty on success.
struct load_case {
    const char* name;
    std::function<void(fake_adl_library&)> arrange;
    int loaded;
    std::string output;
};

class EdidLoad : public testing::TestWithParam<load_case> {};

TEST_P(EdidLoad, PrintsTheLibraryLineOnFailure) {
    fake_adl_library library;
    GetParam().arrange(library);
    // Capturing has to start before the creation call, as that is what prints. Fetching the text
    // also ends the capture.
    testing::internal::CaptureStdout();
    const std::unique_ptr<kvn_edid_mgr_hardware> hardware = create_edid_mgr_hardware(library);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().output);
    EXPECT_EQ(hardware != nullptr, GetParam().loaded == 1);
}

std::vector<load_case> edid_load_cases() {
    std::vector<load_case> cases = {
        {"loads", [](fake_adl_library&) {}, 1, ""},
        {"second_file", [](fake_adl_library& l) { l.loadable = {"atiadlxy.dll"}; }, 1, ""},
        {"no_library", [](fake_adl_library& l) { l.loadable.clear(); }, 0, "Failed to load ADL library\n"},
        {"creation_fails", [](fake_adl_library& l) { l.context_result = -5; }, 0, "ADL_Main_Control_Create() failed\n"},
    };
    // load_case keeps a bare character pointer, so the generated names have to outlive this
    // function; static storage does that. Another call clears the list and so invalidates the
    // pointers handed out before.
    static std::vector<std::string> names;
    names.clear();
    // All names are added before the first c_str() is taken. Growing the vector may move the
    // strings, and a pointer taken earlier could then dangle.
    for (const std::string& entry : edid_mgr_entry_points()) names.push_back("missing_" + entry);
    for (std::size_t i = 0; i < edid_mgr_entry_points().size(); ++i) {
        // The name is copied and captured by value, because the lambda runs later, when this loop
        // has ended. Each case removes one entry point, and a single missing one must make the
        // load fail.
        const std::string entry = edid_mgr_entry_points()[i];
        cases.push_back({names[i].c_str(), [entry](fake_adl_library& l) { l.missing_entry_points = {entry}; }, 0,
                         "Failed to get ADL function pointers\n"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, EdidLoad, testing::ValuesIn(edid_load_cases()),
                         [](const testing::TestParamInfo<load_case>& info) { return std::string(info.param.name); });

// The count is pinned, so adding or dropping an entry point needs a change here too. With no
// loadable file, both names are tried in the order given before the load returns 0, and no context
// is created.
TEST(EdidLoad, NeedsTheToolsOwnTwentyOneEntryPoints) {
    EXPECT_EQ(edid_mgr_entry_points().size(), 21u);
    fake_adl_library library;
    library.loadable.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadAdlLibrary(library), 0);
    // This call is made to end the capture; the printed text is dropped here, as the no_library
    // case checks it.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(library.load_attempts, (std::vector<std::string>{"atiadlxx.dll", "atiadlxy.dll"}));
    EXPECT_EQ(library.contexts_created, 0);
}

TEST(EdidScan, AFailingAdapterCountGivesAnEmptyScan) {
    fake_adl_library library;
    add_gpu(library, 0, 1, "GPU", 1);
    // A GPU is present, so the empty result can come just from the failing count. The scan reports
    // it on standard output and returns no nodes.
    library.adapter_count_result = -1;
    kvn_edid_mgr_hardware_amd hardware(library);
    testing::internal::CaptureStdout();
    const kvn_edid_scan_result result = hardware.scan();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot get the number of adapters!\n");
    EXPECT_TRUE(result.empty());
}

// The two results are what the fake library returns for setting the data and for setting the
// emulation mode. Zero means success.
struct apply_case {
    int set_result;
    int mode_result;
    int expected;
};

class EdidApply : public testing::TestWithParam<apply_case> {};

TEST_P(EdidApply, SetsDataThenAlwaysEmulationAndReturnsTheFirstFailure) {
    fake_adl_library library;
    library.connection_data_set_result = GetParam().set_result;
    library.emulation_mode_set_result = GetParam().mode_result;
    kvn_edid_mgr_hardware_amd hardware(library);
    kvn_edid_item source;
    source.connection_data.edid_size = 128;
    kvn_edid_item target;
    target.adapter_index = 4;
    // The port has connector 2 and two links, the second with address 3, which the log shows as
    // "4:2.3" behind adapter 4. The first address slot isn't part of the key.
    target.device_port = {2, 2, {0, 3}};
    EXPECT_EQ(hardware.apply_edid_to_item(source, target), GetParam().expected);
    // The same two calls are expected for every parameter set, so the emulation mode is set even
    // after the data call has failed.
    EXPECT_EQ(library.calls, (std::vector<std::string>{"ConnectionData_Set 4:2.3 128", "EmulationMode_Set 4:2.3 3"}));
}

// The pair 5 and 7 decides which failure wins: 5, from the earlier call. With 0 and 7, the later
// failure must not be lost.
INSTANTIATE_TEST_SUITE_P(Results, EdidApply,
                         testing::Values(apply_case{0, 0, 0}, apply_case{5, 0, 5}, apply_case{0, 7, 7},
                                         apply_case{5, 7, 5}));

TEST(EdidApply, AppliesToEachTargetAndResetsThePort) {
    fake_adl_library library;
    // Every data call fails with 9, yet the log must show both calls for both targets: a failure
    // on one target doesn't stop the next.
    library.connection_data_set_result = 9;
    kvn_edid_mgr_hardware_amd hardware(library);
    kvn_edid_item source;
    source.connection_data.edid_size = 256;
    kvn_edid_item first;
    first.device_port = {0, 1, {}};
    kvn_edid_item second;
    second.adapter_index = 1;
    second.device_port = {3, 1, {}};
    hardware.apply_edid_to_items(source, {&first, &second});
    // A reset makes one call, which removes the data from the port; the emulation mode isn't
    // touched.
    hardware.reset_edid(second);
    EXPECT_EQ(library.calls, (std::vector<std::string>{"ConnectionData_Set 0:0 256", "EmulationMode_Set 0:0 3",
                                                       "ConnectionData_Set 1:3 256", "EmulationMode_Set 1:3 3",
                                                       "ConnectionData_Remove 1:3"}));
    EXPECT_EQ(hardware.probe(), "AMD Adapter found");
}

}  // namespace
