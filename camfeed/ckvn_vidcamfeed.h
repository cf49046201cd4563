// Ckvn_VidCamfeed: the camera filter: a source with the one pin
// "Kovanta_01". Stream configuration and property queries to the filter are
// answered by its pin.
// Threads: the host's threads.
#pragma once
#include "csource.h"

class Ckvn_Stream;

class Ckvn_VidCamfeed : public CSource {
public:
    static constexpr const char* pin_name = "Kovanta_01";

    // The class factory's creation function: a new filter (not yet
    // referenced), or null when memory runs out.
    static CUnknown* CreateInstance(CUnknown* outer, HRESULT* result);

    HRESULT NonDelegatingQueryInterface(const GUID& iid, void** out) override;
    Ckvn_Stream* Stream() const;

private:
    Ckvn_VidCamfeed(CUnknown* outer, HRESULT* result);
};
