// kvn_patch_place: a preload place that can take a dropped patch. The
// preload clip implements it: it hands the patch to the preload bank at the
// place the clip occupies.
//
// GUI thread only.
#pragma once

class TiXmlElement;

class kvn_patch_place {
public:
    virtual ~kvn_patch_place() = default;

    // Unpacks the patch's clips and layers into the preload places from
    // this one on; false when the element is no patch. Required.
    virtual bool store_patch_at_place(const TiXmlElement& patch) = 0;
};
