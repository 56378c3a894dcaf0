// Registration of the workshop's and the toolkit's modules; see
// hooks_garage.h.
#include "modules/hooks_garage.h"

#include "host/modules.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/input.h"

void garage_register_hooks() {
    // slot 2, the queued animation call, is the animation engine's:
    // modules.anim_step = anim_tick;  (wired when the animation engine lands)
    modules.hotspot_query = hotspot_at;
    modules.fatal_message = fatal_message;
    input_set_pointer_help(ui_pointer_help);
}
