// The dialogs and messages of the demo image: the UI records, the text
// pool, the dialog roots, the dialogs' key lists, the colour schemes they
// draw with, the message pool and the message box styles.
#pragma once

#include <cstdint>

#include "load_image.h"

namespace demo {

// Where the counter-offer's price lies: message 4087's one line, which
// the classifieds write over (the next message leaves it 17 bytes).
constexpr uint16_t DEMO_MSG_OFFER = 4087;
extern const uint16_t DEMO_MSG_OFFER_LINE;
constexpr uint16_t DEMO_MSG_OFFER_LINE_BYTES = 17;
// The ticks a timed message stays up.
constexpr uint16_t DEMO_MSG_WAIT_TICKS = 150;

void put_ui_tables(load_image& img);

}  // namespace demo
