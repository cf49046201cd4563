/*
 * Deletes a record's GL fence, which needs a current GL context.
 */
#include "media/hap/kvn_hap_decoded_frame.h"

t_hap_decoded_frame::~t_hap_decoded_frame() {
    if (fence != nullptr) glDeleteSync(fence);
}
