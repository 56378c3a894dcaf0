// Platform start-up data of the demo image; see demo_platform.h.
#include "demo_platform.h"

namespace demo {

namespace {
constexpr uint16_t BRK_TABLE = 0x62A2, BRK_LAST = 0x62F2, NHEAP_HDR = 0x6496, FHEAP_WORDS = 0x64A0;
constexpr uint16_t CRT_ERRMAP = 0x6352;
constexpr uint16_t TQ_FIRST = 0x0566, TQ_LAST = 0x0568, TQ_FREE = 0x056A, TQ_FIRST_DUE = 0x056C,
                   TQ_RECORDS = 0x0572;
constexpr uint16_t VRAM_POOL_BASE = 0x4C14, VRAM_POOL_SEG = 0x4C16, VRAM_POOL_USED = 0x4C18;
constexpr uint16_t CURSOR_STEPS = 0x474A;
constexpr uint16_t MSG_OUT_OF_MEMORY = 0x4BEE, DEMO_END_TEXT = 0x0614;
}  // namespace

void put_platform_tables(load_image& img) {
    // break table: entry 0 is the data segment itself (relocated at load);
    // its break is set at start-up
    put_far(img, BRK_TABLE, DGROUP_REL_SEG, 0);
    put_word(img, BRK_LAST, BRK_TABLE);
    for (int i = 0; i < 5; i++) put_word(img, uint16_t(NHEAP_HDR + 2 * i), 0);  // no near heap yet
    for (int i = 0; i < 5; i++) put_word(img, uint16_t(FHEAP_WORDS + 2 * i), 0);  // no far heap yet

    // DOS error code -> errno, as a C run time of the time mapped them
    const uint8_t errmap[36] = {0,  22, 2,  2,  24, 13, 9,  12, 12, 12, 7,  8,
                                22, 22, 22, 13, 13, 18, 2,  13, 13, 13, 13, 13,
                                13, 22, 13, 13, 28, 13, 13, 13, 13, 13, 13, 13};
    put_bytes(img, CRT_ERRMAP, errmap, sizeof errmap);

    // timer queue: empty, every record on the free list in index order
    put_word(img, TQ_FIRST, 0xFFFF);
    put_word(img, TQ_LAST, 0xFFFF);
    put_word(img, TQ_FREE, 0);
    put_word(img, TQ_FIRST_DUE, 0xFFFF);
    put_word(img, uint16_t(TQ_FIRST_DUE + 2), 0x7FFF);
    for (int i = 0; i < DEMO_TQ_RECORDS; i++)
        put_word(img, uint16_t(TQ_RECORDS + 18 * i), i + 1 < DEMO_TQ_RECORDS ? uint16_t(i + 1) : 0xFFFF);

    // pictures parked in video memory above the four screen pages: pool
    // addresses start at 32000 plus the base, and page 3 (0x6000, 8000
    // bytes) ends at 0x7F40
    put_word(img, VRAM_POOL_BASE, 0x7F40 - 32000);
    put_word(img, VRAM_POOL_SEG, 0xA000);
    for (int i = 0; i < 4; i++) put_word(img, uint16_t(VRAM_POOL_USED + 2 * i), 0);

    // pointer steps: left, none, right, up, none, down
    const int16_t steps[6] = {-4, 0, 4, -3, 0, 3};
    for (int i = 0; i < 6; i++) put_word(img, uint16_t(CURSOR_STEPS + 2 * i), uint16_t(steps[i]));

    put_text(img, MSG_OUT_OF_MEMORY, "Not enough memory to go on.");
    put_text(img, DEMO_END_TEXT, "The demo is over.");
}

}  // namespace demo
