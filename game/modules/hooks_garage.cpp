// Registration of the workshop's and the toolkit's modules; see
// hooks_garage.h.
#include "modules/hooks_garage.h"
#include "modules/garage_shop.h"

#include "host/modules.h"
#include "modules/ui_anim.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/input.h"

void garage_register_hooks() {
    modules.anim_step = anim_tick;  // slot 2: a queued animation step came due
    modules.hotspot_query = hotspot_at;
    modules.fatal_message = fatal_message;
    input_set_pointer_help(ui_pointer_help);
    garage_shop_ui_wire();
}
