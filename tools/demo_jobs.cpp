// The demo game's garage-job dialogs and game-over menu; see demo_jobs.h.
// The codes are the ones the garage jobs (garage_main.h) and the game-over
// menu (flow_end.h) act on; each dialog's hotspots follow its root, sorted
// by left edge, and end at a record of kind 9.
#include "demo_jobs.h"
#include "demo_ui.h"

#include <string>
#include <vector>

#include "modules/flow_end.h"
#include "modules/garage_main.h"
#include "modules/ui_menu.h"
#include "platform/gfx.h"
#include "platform/kbd.h"

namespace demo {

namespace {

// The toolkit's schemes (tools/demo_ui.cpp), and one of ours: the paint
// sample, filled with colour 12, the register the paint shop previews in.
constexpr int16_t S_PANEL = 2, S_BUTTON = 3, S_SAMPLE = 8;
constexpr uint8_t SAMPLE_SCHEME[5] = {0, 12, 12, 0, 1};

constexpr uint8_t K_ESC = 0x01, K_ENTER = 0x1C, K_Y = 0x15, K_N = 0x31, K_L = 0x26, K_Q = 0x10,
                  K_LEFT = 0x4B, K_RIGHT = 0x4D, K_1 = 0x02;
// The paint shop's answer for leaving: any code but its three.
constexpr int16_t PAINT_LEAVE = -23;
// The game-over menu's answers: a new game, the saved games.
constexpr int16_t OVER_NEW = -1, OVER_LOAD = -2;

struct rec {
    uint16_t index;
    int16_t kind, scheme;
    const char* text;  // a text of ours, or nullptr
    uint16_t label;    // or a text the game names by its pool offset (0: none)
    int16_t code, x0, y0, x1, y1;
    uint16_t next;
};
struct dialog {
    int16_t number;
    std::vector<rec> records;
    std::vector<std::pair<uint8_t, int16_t>> keys;  // make code -> answer
};

// The sticker board's cells, as picture 1200 draws them at (24, 11): cell k
// at (12 + 62 * (k % 4), 19 + 25 * (k / 4)), 60 by 23, answering -31 - k.
rec sticker_cell(uint16_t index, int k) {
    const int16_t x = int16_t(24 + 12 + 62 * (k % 4)), y = int16_t(11 + 19 + 25 * (k / 4));
    return {index, UK_HOTSPOT, 0, nullptr, 0, int16_t(CODE_STICKER_FIRST - k), x, y, int16_t(x + 60),
            int16_t(y + 23), 0};
}

std::vector<dialog> dialogs() {
    std::vector<dialog> d;
    // 14: the paint shop: the sample between the arrows, Buy and Cancel
    d.push_back({DIALOG_PAINT,
                 {{350, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 356},
                  {351, UK_BUTTON, S_BUTTON, "<", 0, CODE_PREV, 104, 36, 128, 56, 352},
                  {352, UK_BUTTON, S_BUTTON, "Buy", 0, CODE_BUY, 104, 64, 156, 78, 353},
                  {353, UK_BUTTON, S_BUTTON, "Cancel", 0, PAINT_LEAVE, 164, 64, 216, 78, 354},
                  {354, UK_BUTTON, S_BUTTON, ">", 0, CODE_NEXT, 192, 36, 216, 56, 0},
                  {355, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 0},
                  {356, UK_BOX, S_PANEL, "Paint job: $20", 0, 0, 96, 20, 224, 86, 357},
                  {357, UK_BOX, S_SAMPLE, nullptr, 0, 0, 136, 36, 184, 56, 351}},
                 {{K_LEFT, CODE_PREV}, {K_RIGHT, CODE_NEXT}, {K_ENTER, CODE_BUY}, {K_ESC, PAINT_LEAVE}}});
    // 34: the body shop's question; the game writes record 288's text
    d.push_back({DIALOG_CUSTOMIZE,
                 {{283, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 287},
                  {284, UK_BUTTON, S_BUTTON, "Yes", 0, CODE_YES, 100, 92, 150, 106, 285},
                  {285, UK_BUTTON, S_BUTTON, "No", 0, CODE_NO, 170, 92, 220, 106, 0},
                  {286, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 0},
                  {287, UK_BOX, S_PANEL, "Body shop", 0, 0, 80, 60, 240, 114, 288},
                  {uint16_t(CUSTOMIZE_QUESTION_RECORD), UK_TEXT_CENTRED, S_PANEL, nullptr, BODY_MODS[0].text_not_done,
                   0, 80, 72, 240, 88, 284}},
                 {{K_Y, CODE_YES}, {K_ENTER, CODE_YES}, {K_N, CODE_NO}, {K_ESC, CODE_NO}}});
    // 35: the sticker board's eight cells and Cancel on the board's top
    // right, beside its title: the game puts back only what the board
    // covered, so a button outside it stayed standing over the garage
    dialog st{DIALOG_STICKERS, {{235, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 240}}, {{K_ESC, CODE_NO}}};
    const int by_x[8] = {0, 4, 1, 5, 2, 6, 3, 7};
    uint16_t i = 236;
    for (int j = 0; j < 8; j++) {
        if (j == 6) st.records.push_back({i++, UK_BUTTON, S_BUTTON, "Cancel", 0, CODE_NO, 220, 14, 276, 25, 0});
        st.records.push_back(sticker_cell(i++, by_x[j]));
    }
    st.records.push_back({i, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 0});
    for (int k = 0; k < 8; k++) st.keys.push_back({uint8_t(K_1 + k), int16_t(CODE_STICKER_FIRST - k)});
    d.push_back(st);
    // 41: the game-over menu, inside the frame the game draws at (100, 50)
    d.push_back({DLG_GAME_OVER,
                 {{332, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 337},
                  {333, UK_BUTTON, S_BUTTON, "New game", 0, OVER_NEW, 110, 72, 210, 86, 334},
                  {334, UK_BUTTON, S_BUTTON, "Load a game", 0, OVER_LOAD, 110, 94, 210, 108, 335},
                  {335, UK_BUTTON, S_BUTTON, "Quit", 0, GAME_OVER_QUIT, 110, 116, 210, 130, 0},
                  {336, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 0},
                  {337, UK_TEXT_CENTRED, S_PANEL, "GAME OVER", 0, 0, 100, 54, 220, 68, 333}},
                 {{K_N, OVER_NEW}, {K_L, OVER_LOAD}, {K_Q, GAME_OVER_QUIT}}});
    return d;
}

// The body shop's questions, at the pool offsets the game names: the
// first modification (the chopped top, $70) has its own, the other two
// share a pair. Each ends before the next one's offset.
struct question {
    uint16_t offset;
    const char* text;
};
const question QUESTIONS[] = {
    {BODY_MODS[0].text_not_done, "Chop the top?"},
    {BODY_MODS[0].text_done, "Put the top back?"},
    {BODY_MODS[1].text_not_done, "Fit it for $15?"},
    {BODY_MODS[1].text_done, "Take it off?"},
};

}  // namespace

void put_job_tables(load_image& img) {
    put_bytes(img, uint16_t(DRIVER_COLOURS + SCHEME_BYTES * S_SAMPLE), SAMPLE_SCHEME, sizeof SAMPLE_SCHEME);
    for (const question& q : QUESTIONS) put_text(img, uint16_t(UI_TEXT_POOL + q.offset), q.text);

    uint16_t at = DEMO_ROOM_JOBS;
    const std::vector<dialog> all = dialogs();
    for (const dialog& d : all) {
        put_word(img, uint16_t(UI_ROOTS + 2 * d.number), d.records.front().index);
        for (const rec& r : d.records) {
            uint16_t text = r.label;
            if (r.text) {
                text = uint16_t(at - UI_TEXT_POOL);
                put_text(img, at, r.text);
                at = uint16_t(at + std::string(r.text).size() + 1);
            }
            put_ui_record(img, r.index, r.kind, r.scheme, text, r.code, r.x0, r.y0, r.x1, r.y1, r.next);
        }
    }
    for (const dialog& d : all) at = put_key_list(img, at, d.number, d.keys);
}

}  // namespace demo
