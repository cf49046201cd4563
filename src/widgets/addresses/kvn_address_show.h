// kvn_address_show: the show objects that the remote-control address grammar
// reaches, as weak references held by the widget registry that resolves
// the addresses. Each object is entered into the registry its owner hands
// it when it is created (the editor, the master output, the set and the
// preload bank enter themselves through their services; the composition's
// wirings enter the track and layer managers, the keystone editor and the
// playlist) and the reference goes empty by itself when the
// object goes; an empty entry makes its addresses name nothing.
//
// Threads: GUI thread only, like the objects it refers to.
#pragma once
#include "foundation/refs/kvn_wptr.h"
#include "widgets/addresses/kvn_address_layermanager.h"
#include "widgets/addresses/kvn_address_preloadbank.h"
#include "widgets/addresses/kvn_address_set.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/addresses/kvn_address_trackmanager.h"

struct kvn_address_show {
    kvn_wptr<kvn_address_subresolver> editor;  // "/kvn/editor"; resolves "/kvn/preload/..."
    kvn_wptr<kvn_address_trackmanager> trackmanager;
    kvn_wptr<kvn_address_layermanager> layermanager;
    kvn_wptr<kvn_address_subresolver> render;  // "/kvn/render", "/kvn/render/..."
    kvn_wptr<kvn_address_subresolver> keystone;
    kvn_wptr<kvn_address_subresolver> playlist;
    kvn_wptr<kvn_address_set> set;
    kvn_wptr<kvn_address_preloadbank> preloads;  // the current bank
};
