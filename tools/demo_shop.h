// The classifieds' and the engine bay's data in the demo image: the
// formats money and prices are printed with, the car information's
// labels, and the engine bay's tables (bolts per part, part kinds per
// stage, carburettor layouts of the intakes, which parts take which).
#pragma once

#include "load_image.h"

namespace demo {

void put_shop_tables(load_image& img);

}  // namespace demo
