/*
 * Writes the factory table into the registry configuration and removes it again. Both directions
 * go through registration_open, which checks the rights and opens the store for the scope, then
 * change groups under class_path and filter_path and save. Because the two path functions serve
 * writing and deleting alike, a change to either leaves entries made under the old path behind.
 */
#include "camfeed_registry_registration.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

#include <wx/config.h>

#include "camfeed_factory_table.h"
#include "platform/kvn_registry_config.h"

namespace {

wxString registration_text(const std::string& value) { return wxString::FromUTF8(value.c_str()); }

// The link names the running executable, so that is the path registered as the module. An empty
// string means the link could not be read, and register_server gives up on it before writing.
std::string registration_module_path() {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

HRESULT registration_open(camfeed_registry_scope scope, std::unique_ptr<kvn_registry_config>& config) {
    // Checked before the configuration object is made, so a refused caller leaves the machine's
    // store untouched and config null.
    if (scope == camfeed_registry_scope::machine && geteuid() != 0) return E_ACCESSDENIED;
    config = std::make_unique<kvn_registry_config>(scope == camfeed_registry_scope::machine
                                                       ? kvn_registry_config::scope::machine
                                                       : kvn_registry_config::scope::user);
    return config->store() ? S_OK : E_FAIL;
}

// The class's old group is deleted first, so values from an earlier registration that are no
// longer written don't linger. The path comes from the entry's class id, which keeps one group per
// class.
void registration_write_class(wxConfigBase& store, const CFactoryTemplate& entry, const std::string& module) {
    const std::string path = camfeed_registry_registration::class_path(entry.m_ClsID->text());
    store.DeleteGroup(registration_text(path));
    store.Write(registration_text(path + "/Name"), wxString::FromUTF8(entry.m_Name));
    store.Write(registration_text(path + "/InprocServer32/Path"), registration_text(module));
    store.Write(registration_text(path + "/InprocServer32/ThreadingModel"), wxString("Both"));
}

// Lays the filter's nested tables out as nested groups, again after deleting the old ones. Pins
// are keyed by name and types by index, so the camera's single type lands under
// "/Pins/Output/Types/0". Two pins with the same name would share a group and overwrite each
// other's values.
void registration_write_filter(wxConfigBase& store, const AMOVIESETUP_FILTER& filter) {
    const std::string path = camfeed_registry_registration::filter_path(filter.clsID->text());
    store.DeleteGroup(registration_text(path));
    store.Write(registration_text(path + "/FriendlyName"), wxString::FromUTF8(filter.strName));
    store.Write(registration_text(path + "/CLSID"), registration_text(filter.clsID->text()));
    store.Write(registration_text(path + "/Merit"), static_cast<long>(filter.dwMerit));
    for (std::uint32_t p = 0; p < filter.nPins; ++p) {
        const AMOVIESETUP_PIN& pin = filter.lpPin[p];
        const std::string pin_path = path + "/Pins/" + pin.strName;
        store.Write(registration_text(pin_path + "/Output"), pin.bOutput);
        store.Write(registration_text(pin_path + "/Rendered"), pin.bRendered);
        for (std::uint32_t t = 0; t < pin.nMediaTypes; ++t) {
            const std::string type_path = pin_path + "/Types/" + std::to_string(t);
            store.Write(registration_text(type_path + "/MajorType"),
                        registration_text(pin.lpMediaType[t].clsMajorType->text()));
            store.Write(registration_text(type_path + "/SubType"),
                        registration_text(pin.lpMediaType[t].clsMinorType->text()));
        }
    }
}

}  // namespace

std::string camfeed_registry_registration::class_path(const std::string& class_id) {
    return "/Classes/CLSID/" + class_id;
}

std::string camfeed_registry_registration::filter_path(const std::string& class_id) {
    return "/Classes/CLSID/" + CLSID_LegacyAmFilterCategory.text() + "/Instance/" + class_id;
}

HRESULT camfeed_registry_registration::register_server(camfeed_registry_scope scope) {
    std::unique_ptr<kvn_registry_config> config;
    if (const HRESULT opened = registration_open(scope, config); opened != S_OK) return opened;
    const std::string module = registration_module_path();
    if (module.empty()) return E_FAIL;
    // The classes first, then the filter data: each step saved on its own,
    // as the registry takes them.
    for (const CFactoryTemplate& entry : camfeed_factory_templates())
        registration_write_class(*config->store(), entry, module);
    // If this save fails, no filter data is written. If the later one fails, the classes are
    // already saved; camfeed_install takes them back by unregistering.
    if (!config->save()) return E_FAIL;
    for (const CFactoryTemplate& entry : camfeed_factory_templates()) {
        if (entry.m_pAMovieSetup_Filter) registration_write_filter(*config->store(), *entry.m_pAMovieSetup_Filter);
    }
    return config->save() ? S_OK : E_FAIL;
}

// Deletes the groups of each table entry in one pass and saves once. The results of the deletions
// are not looked at, so removing a registration that isn't there still succeeds if the save does.
HRESULT camfeed_registry_registration::unregister_server(camfeed_registry_scope scope) {
    std::unique_ptr<kvn_registry_config> config;
    if (const HRESULT opened = registration_open(scope, config); opened != S_OK) return opened;
    for (const CFactoryTemplate& entry : camfeed_factory_templates()) {
        config->store()->DeleteGroup(registration_text(filter_path(entry.m_ClsID->text())));
        config->store()->DeleteGroup(registration_text(class_path(entry.m_ClsID->text())));
    }
    return config->save() ? S_OK : E_FAIL;
}
