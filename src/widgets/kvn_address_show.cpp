/*
 * Hands out one shared kvn_address_show, built on the first call.
 */
#include "widgets/kvn_address_show.h"

kvn_address_show& address_show() {
    static kvn_address_show show;
    return show;
}
