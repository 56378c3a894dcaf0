// The classifieds' screens as the garage menu enters them. Apart from
// garage_shop.h so that the game flow can reach them beside the garage's
// own headers.
#pragma once

#include <cstdint>

void classifieds(int16_t section);  // 1 cars, 2 parts
void sell_spare_parts();
int16_t your_cars();  // the garage mode to come back with
void car_info();
