/*
 * Describes the camera filter in constant tables linked by address, from class template to filter
 * to pin to media type. DllGetClassObject searches them to create objects, and the registration
 * code walks the same tables to write the registry.
 */
#include "camfeed_factory_table.h"

#include "ckvn_vidcamfeed.h"

namespace {

const AMOVIESETUP_MEDIATYPE factory_pin_types[] = {{&MEDIATYPE_Video, &GUID_NULL}};

// The 1 before factory_pin_types is that array's length, set by hand; the registration loops by
// it.
const AMOVIESETUP_PIN factory_pins[] = {
    {"Output", false, true, false, false, &GUID_NULL, nullptr, 1, factory_pin_types},
};

const AMOVIESETUP_FILTER factory_filter = {&CLSID_Camfeed, "Kovanta_01", MERIT_NORMAL, 1, factory_pins};

const CFactoryTemplate factory_templates[] = {
    {"Kovanta_01", &CLSID_Camfeed, &Ckvn_VidCamfeed::CreateInstance, nullptr, &factory_filter},
};

}  // namespace

std::span<const CFactoryTemplate> camfeed_factory_templates() { return factory_templates; }

HRESULT DllGetClassObject(const GUID& class_id, CUnknown** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const CFactoryTemplate& entry : camfeed_factory_templates()) {
        if (*entry.m_ClsID != class_id) continue;
        HRESULT result = S_OK;
        CUnknown* made = entry.m_lpfnNew(nullptr, &result);
        if (!made) return kvn_succeeded(result) ? E_OUTOFMEMORY : result;
        // Referenced before the result is checked, so a failed creation is let go by the matching
        // release.
        made->NonDelegatingAddRef();
        if (!kvn_succeeded(result)) {
            made->NonDelegatingRelease();
            return result;
        }
        *object = made;
        return S_OK;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow() { return CUnknown::ObjectCount() == 0 ? S_OK : S_FALSE; }
