// Load images of our own making; see load_image.h.
#include "load_image.h"

#include <cstdio>
#include <cstring>

#include "demo_flow.h"
#include "demo_cars.h"
#include "demo_drivein.h"
#include "demo_jobs.h"
#include "demo_graphics.h"
#include "demo_pictures.h"
#include "demo_race.h"
#include "demo_road.h"
#include "demo_input.h"
#include "demo_opponents.h"
#include "demo_platform.h"
#include "demo_save.h"
#include "demo_screen_pointer.h"
#include "demo_screen.h"
#include "demo_shop.h"
#include "demo_sound.h"
#include "demo_town.h"
#include "demo_ui.h"
#include "demo_walkers.h"

namespace demo {

namespace {
// DOS switch texts and identity marks in the data segment
constexpr uint16_t SWITCH_ONE = 0x0264, SWITCH_NOMOUSE = 0x0266, SWITCH_DEMO = 0x026E,
                   SWITCH_AUTO = 0x0273, SWITCH_NOUEMEM = 0x0278, HOT_DATA_NAME = 0x4E0A;
}  // namespace

// The sum is taken in 32 bits, so an offset near 0xFFFF runs on past the segment's start instead
// of wrapping to a low image position.
uint32_t dgroup_offset(uint16_t dg_off) { return DGROUP_IMAGE_OFFSET + dg_off; }

// The full size is set and zeroed here, before any table is put. The put functions never grow the
// image, and a byte nobody writes stays 0.
load_image blank_image() {
    load_image img;
    img.bytes.assign(IMAGE_BYTES, 0);
    return img;
}

// The data segment runs past the end of the image; what lies beyond is
// zero at load time and cannot be set from the file.
static uint8_t* at(load_image& img, uint16_t dg_off) {
    // Null means the offset lies beyond the file's bytes, so callers must test it. The pointer
    // holds only until the byte vector is resized.
    uint32_t o = dgroup_offset(dg_off);
    return o < img.bytes.size() ? &img.bytes[o] : nullptr;
}

// Call this before an area's writes: put_byte credits each byte to the current area's index. The
// index is kept in a uint8_t, and put_byte reads 0 as unclaimed.
void begin_area(load_image& img, const std::string& name) {
    img.area_names.push_back(name);
    img.area = uint8_t(img.area_names.size() - 1);
}

// Every put function ends here, so this is where overlaps between areas are noticed. A byte beyond
// the image is dropped silently.
void put_byte(load_image& img, uint16_t dg_off, uint8_t v) {
    uint8_t* p = at(img, dg_off);
    if (!p) return;
    if (img.owner.size() != img.bytes.size()) img.owner.assign(img.bytes.size(), 0);
    uint8_t& who = img.owner[size_t(p - img.bytes.data())];
    // A clash needs another area's claim and a different value. If one area put 5, a second may
    // put 5 unreported, but 6 is noted. The list stops at 20 entries.
    if (who != 0 && who != img.area && *p != v && img.clashes.size() < 20) {
        char at_text[16];
        snprintf(at_text, sizeof at_text, "%04X", dg_off);
        img.clashes.push_back(img.area_names[img.area] + " overwrote " + img.area_names[who] +
                              " at DGROUP:" + at_text);
    }
    // The latest writer takes both the byte and its ownership, even after a clash, so a third area
    // is compared with the second.
    who = img.area;
    *p = v;
}

// Low byte first, as the 8086 reads words: 0x1234 is stored as 34 12.
void put_word(load_image& img, uint16_t dg_off, uint16_t v) {
    put_byte(img, dg_off, uint8_t(v));
    put_byte(img, uint16_t(dg_off + 1), uint8_t(v >> 8));
}

void put_bytes(load_image& img, uint16_t dg_off, const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; i++) put_byte(img, uint16_t(dg_off + i), b[i]);
}

// The extra byte is the terminating zero, so a text takes its length plus one.
void put_text(load_image& img, uint16_t dg_off, const std::string& s) {
    put_bytes(img, dg_off, s.c_str(), s.size() + 1);
}

void put_far_absolute(load_image& img, uint16_t dg_off, uint16_t seg, uint16_t off) {
    put_word(img, dg_off, off);
    put_word(img, uint16_t(dg_off + 2), seg);
}

// The segment is relative to the image's start. The fixup records where the segment word lies, two
// bytes after the offset word, for the loader to add the load segment there.
void put_far(load_image& img, uint16_t dg_off, uint16_t rel_seg, uint16_t off) {
    put_far_absolute(img, dg_off, rel_seg, off);
    img.fixups.push_back(dgroup_offset(uint16_t(dg_off + 2)));
}

void put_identity(load_image& img) {
    put_text(img, SWITCH_NOMOUSE, "nomouse");
    put_text(img, HOT_DATA_NAME, "hot_data");
}

// The texts lie end to end with their zeros: "nomouse" fills 0x0266-0x026D and "demo" starts at
// 0x026E. Lengthening one would overwrite the next.
void put_switch_texts(load_image& img) {
    put_text(img, SWITCH_ONE, "1");
    put_text(img, SWITCH_NOMOUSE, "nomouse");
    put_text(img, SWITCH_DEMO, "demo");
    put_text(img, SWITCH_AUTO, "auto");
    put_text(img, SWITCH_NOUEMEM, "nouemem");
}

load_image demo_image() {
    load_image img = blank_image();
    begin_area(img, "identity");
    put_identity(img);
    put_switch_texts(img);
    // A code segment ahead of the data with words of every kind, so the
    // packer meets literal runs as well as fills.
    for (uint32_t i = 0; i < 0x3000; i++) img.bytes[0x100 + i] = uint8_t((i * 37) ^ (i >> 5));
    // Each area of the game puts the tables its code reads.
    static const struct {
        const char* name;
        void (*put)(load_image&);
    } areas[] = {
        {"platform", put_platform_tables},
        {"sound", put_sound_data},
        {"graphics", put_graphics_tables},
        {"pictures", put_picture_tables},
        {"input", put_input_tables},
        {"pointer", put_pointer_tables},
        {"screen", put_screen_tables},
        {"cars", put_car_tables},
        {"race", put_race_tables},
        {"saves", put_save_tables},
        {"ui", put_ui_tables},
        {"road", put_road_tables},
        {"shop", put_shop_tables},
        {"flow", put_flow_tables},
        {"walkers", put_walker_tables},
        {"opponents", put_opponent_tables},
        {"town", put_town_tables},
        {"drive-in", put_drivein_tables},
        {"garage jobs", put_job_tables},
    };
    // Order matters where tables overlap, as the later area's value stays. Each area is opened
    // before its tables are put, so a clash names the right pair.
    for (const auto& a : areas) {
        begin_area(img, a.name);
        a.put(img);
    }
    return img;
}

}  // namespace demo
