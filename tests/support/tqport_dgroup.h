// Readers of the data segment a tqport run leaves (tqport_run::dgroup), for
// the end-to-end tests that aim their clicks at the game's own hotspots and
// check the game's state where a run stopped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "modules/ui_menu.h"
#include "platform/input.h"
#include "platform/timer.h"

namespace test {

inline int16_t dg_word(const std::vector<uint8_t>& dg, uint16_t at) {
    return int16_t(dg[at] | dg[uint16_t(at + 1)] << 8);
}
inline int32_t dg_dword(const std::vector<uint8_t>& dg, uint16_t at) {
    return int32_t(uint32_t(uint16_t(dg_word(dg, at))) | uint32_t(uint16_t(dg_word(dg, uint16_t(at + 2)))) << 16);
}

// The dialog on top of the toolkit's stack, 0 when none.
inline int16_t dg_top_dialog(const std::vector<uint8_t>& dg) {
    const int16_t depth = dg_word(dg, UI_DEPTH);
    return depth >= 1 && depth <= UI_STACK_MAX ? dg_word(dg, uint16_t(UI_STACK + 2 * (depth - 1))) : 0;
}

// "cX.Y": a click at the middle of the live hotspot or button of a dialog
// that answers with `code`; "" when the dialog has none.
inline std::string dg_click_on(const std::vector<uint8_t>& dg, int16_t dialog, int16_t code) {
    const uint16_t root = uint16_t(dg_word(dg, uint16_t(UI_ROOTS + 2 * dialog)));
    for (uint16_t i = uint16_t(root + 1); i < root + 48 && i < UI_RECORD_COUNT; i++) {
        const uint16_t rec = ui_record(i);
        const int16_t kind = dg_word(dg, rec);
        if ((kind != UK_HOTSPOT && kind != UK_BUTTON) || dg_word(dg, uint16_t(rec + R_CODE)) != code) continue;
        const int x = (dg_word(dg, uint16_t(rec + R_X0)) + dg_word(dg, uint16_t(rec + R_X1))) / 2;
        const int y = (dg_word(dg, uint16_t(rec + R_Y0)) + dg_word(dg, uint16_t(rec + R_Y1))) / 2;
        return "c" + std::to_string(x) + "." + std::to_string(y);
    }
    return "";
}

// Emulated seconds the game's timer had run when the run ended.
inline double dg_seconds_run(const std::vector<uint8_t>& dg) {
    return double(uint32_t(dg_dword(dg, TICK_COUNT))) * GAME_PIT_DIVISOR / PIT_HZ;
}

// The run ended through the game's own exit (platform_exit restores the
// timer and clears the platform flag before the data segment is written),
// not at the end of its virtual clock, which leaves the platform running.
inline bool dg_ended_by_the_game(const std::vector<uint8_t>& dg) { return dg_word(dg, PLATFORM_ON) == 0; }

}  // namespace test
