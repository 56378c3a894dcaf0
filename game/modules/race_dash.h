// The dashboard below the road view: speedometer, tachometer (a clock for
// an automatic), steering wheel and its knob, the shifter and its knob,
// and the gear label on the status line.
//
// Every moving part is cheap to redraw: needles are one line between two
// table points, and the pixels under every needle and knob are saved in a
// strip of a page nobody sees before drawing and put back before the next
// draw, so nothing leaves a trail.
//
// Coordinates are those of a single drawing page (the dashboard in rows
// 100..199); with two display pages the dashboard sits at the top of its
// own page and every y is 100 less.
#pragma once

#include <cstdint>
#include "modules/race_phys.h"  // DRIVE_AUTOMATIC

// --- places -----------------------------------------------------------------------------
constexpr int16_t SPEEDO_CX = 196, SPEEDO_CY = 142, TACH_CX = 145, TACH_CY = 142;
constexpr int16_t DASH_TOP = 100;       // the dashboard's first row on a single page
constexpr int16_t WHEEL_X = 104, WHEEL_Y = 152;
constexpr int16_t SHIFTER_X = 16, SHIFTER_Y = 112;
// the save strip: x 264, rows from these (plus 100 with two display pages)
constexpr int16_t SAVE_X = 264, SAVE_W = 56, SAVE_ROW_KNOB = 5, SAVE_ROW_SPEEDO = 12,
                  SAVE_ROW_TACH = 35, SAVE_ROWS_NEEDLE = 23, SAVE_ROWS_CLOCK = 40;
constexpr int16_t KNOB_SIZE = 5, KNOB_NOT_DRAWN = 100;

// --- data-segment words -------------------------------------------------------------------
constexpr uint16_t NEEDLE_SEG_VAR = 0x68E4;  // segment of the two needle tables
constexpr uint16_t NEEDLE_INNER = 0x0000, NEEDLE_OUTER = 0x0106;
constexpr int16_t NEEDLE_VALUES = 131, RPM_PER_STEP = 43;
constexpr uint16_t NEEDLE_COLOUR = 0x02D2;
constexpr uint16_t WHEEL_PIC_NUMBERS = 0x58E8, WHEEL_PICS = 0x6C28, WHEEL_SHOWN = 0x0350;
constexpr uint16_t KNOB_POSITIONS = 0x031E;  // (x, y) bytes for steering -24..24
constexpr int16_t STEER_MAX = 24;
constexpr uint16_t SHIFT_AUTO = 0x036E, SHIFT_THREE = 0x0378, SHIFT_FOUR = 0x0382;
constexpr uint16_t SHIFT_RECORD = 0x6C34, SHIFT_LAST = 0x6C36;
constexpr uint16_t SR_COUNT = 0, SR_PICTURE = 2, SR_KNOB = 4, SR_POSITIONS = 8;
constexpr int16_t SHIFT_POSITIONS_MAX = 8;
constexpr uint16_t CLOCK_DEG_NUM = 0x68EA, CLOCK_DEG_DEN = 0x68F2, CLOCK_TAIL = 0x68FA,
                   CLOCK_HOUR_LEN = 0x6902, CLOCK_HALF_W = 0x690A, CLOCK_MINUTE_LEN = 0x6912;
constexpr uint16_t GEAR_LABELS = 0x0482;
// gears 0 (neutral) to 4 of a manual, then positions 0..2 of an automatic at 4..6;
// the fatal dialog's second line follows the table at 0x0490
constexpr int16_t GEAR_LABEL_COUNT = 7, GEAR_FIELD = 8;
constexpr uint16_t AUTOMATIC_CAR = DRIVE_AUTOMATIC;  // set by the trip for a car with an automatic

// --- save areas ---------------------------------------------------------------------------
// The rectangle (x, y, w, h) of the dashboard widened to whole bytes (x
// down to a multiple of 8, w + 16), copied to / from the strip at row.
void dash_save_rect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t row);
void dash_restore_rect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t row);

// --- needles ------------------------------------------------------------------------------
void speedo_init(int16_t speed);
void tach_init(int16_t rpm);
// which: 0 the speedometer (value: speed), 1 the tachometer (value: rpm).
int16_t needle_update(int16_t value, int16_t shown, int16_t which);
// The table index a value shows at.
int16_t needle_index(int16_t value, int16_t which);

// --- the clock of an automatic ----------------------------------------------------------------
void clock_draw();
void clock_draw_at(int16_t hours, int16_t minutes);
void clock_hand(int16_t angle, int16_t spread, uint16_t length_offset);
// The time of day for the clock: the calendar's clock_hm (a pointer so a
// test can set the hour).
extern void (*dash_clock_hm)(int16_t* hours, int16_t* minutes);

// --- the steering wheel ---------------------------------------------------------------------
void wheel_load();
void wheel_draw(int16_t steer, int16_t old, uint32_t page);
void wheel_knob_crash(int16_t steer);

// --- the shifter ---------------------------------------------------------------------------
void shifter_draw(int16_t automatic, int16_t top_gear);
void shifter_knob(uint32_t page, uint16_t record);

// --- the gear label -----------------------------------------------------------------------
void gear_label(int16_t n);

// --- the drive loop's calls -------------------------------------------------------------------
// The drive screen: the dashboard picture (with the clock face over the
// tachometer for an automatic), the road's pictures, the shifter and its
// knob, the wheel at rest, the speedometer and the tachometer or clock.
void dash_screen_setup();
// At the end of a drive: the last road view and the dashboard copied to
// the page shown alone once the split is gone, so the picture stays.
void dash_screen_restore();
// After each frame: the shifter knob when the gear changed, the needles
// when their values moved by more than 1, the wheel when the steering moved.
void dash_frame();
// Installs these (and the gear label) as the drive loop's calls.
void dash_register();
