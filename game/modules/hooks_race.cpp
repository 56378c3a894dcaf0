// Registration of the racing modules; see hooks_race.h.
#include "modules/hooks_race.h"

#include "host/modules.h"
#include "modules/race_phys.h"
#include "modules/race_road.h"

void race_register_hooks() {
    modules.race_step = race_phys_step;
    road_register();
}
