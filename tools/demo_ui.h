// The dialogs and messages of the demo image: the UI records, the text
// pool, the dialog roots, the dialogs' key lists, the colour schemes they
// draw with, the message pool and the message box styles.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "load_image.h"

namespace demo {

// Where the counter-offer's price lies: message 4087's one line, which
// the classifieds write over (the next message leaves it 17 bytes).
constexpr uint16_t DEMO_MSG_OFFER = 4087;
extern const uint16_t DEMO_MSG_OFFER_LINE;
constexpr uint16_t DEMO_MSG_OFFER_LINE_BYTES = 17;
// The ticks a timed message stays up.
constexpr uint16_t DEMO_MSG_WAIT_TICKS = 150;

// Where the areas put their dialogs' texts and key lists. The text pool's
// own stretch holds the toolkit's texts, then the shop's, and the toolkit's
// key lists; the body shop's questions, which the game names by their pool
// offsets (1283-1355), end it before the game's words at 0x290C. A record's
// text is an offset from the pool's base with 16-bit wrap and a key list is
// found through its dialog's word, so the rest go to a stretch past the
// heap's words that the game never uses: the challenge's, the drive-in's,
// the shop's key lists, then the garage jobs' and the game-over menu's.
constexpr uint16_t DEMO_ROOM_OPPONENTS = 0x64AC, DEMO_ROOM_DRIVEIN = 0x65AC, DEMO_ROOM_SHOP_KEYS = 0x6780,
                   DEMO_ROOM_JOBS = 0x6800, DEMO_ROOM_END = 0x68E4;
// The UI records each area takes: the toolkit 1-66, 115-135, 277-282 and
// 365-399; the shop 79-114, 169-185, 199-234 and 249-274; the drive-in
// 140-158; the garage jobs 235-245 (stickers), 283-288 (the body shop),
// 350-359 (paint) and 332-337 (the game-over menu); the town 345-349; the
// challenge 300-331.

void put_ui_tables(load_image& img);

// One UI record's nine words at record index.
void put_ui_record(load_image& img, uint16_t index, int16_t kind, int16_t scheme, uint16_t text, int16_t code,
                   int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint16_t next);
// Dialog d's key list at `at`, named by the dialog's word: (make code,
// answer) pairs and a 0. Returns the byte after it.
using demo_key = std::pair<uint8_t, int16_t>;
uint16_t put_key_list(load_image& img, uint16_t at, int16_t dialog, std::span<const demo_key> keys);

}  // namespace demo
