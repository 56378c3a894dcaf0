// Registration of the game flow; see hooks_flow.h.
#include "modules/hooks_flow.h"

#include "host/modules.h"
#include "modules/flow_demo.h"

void flow_register_hooks() { modules.demo_step = demo_step; }
