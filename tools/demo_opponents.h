// The demo town's racers as the drive-in shows them: their faces (the
// driver seen in each car), the challenge's two dialogs, the result box,
// the repair dialogs, and every message of a challenge and its aftermath:
// the king's answers, refusals and acceptances, wins and losses, crashes,
// breakdowns and the police ticket's texts.
//
// Places this area owns: colour scheme 9, UI records 300-331, the texts and key lists of
// its dialogs in DGROUP:0x2700-0x27FF, the messages it names, and the
// tables at DGROUP:0x51F2-0x521D, 0x53C8-0x53E5, 0x53E8-0x54B1 and the
// pay-button words at 0x57D1/0x57D3.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo_canvas.h"
#include "demo_pictures.h"
#include "load_image.h"

namespace demo {

// The face of racer n (0..20) and of the king (21): a picture number.
int16_t demo_portrait(int n);
constexpr int DEMO_FACE_W = 24, DEMO_FACE_H = 18;

// Size of a face picture; false for a number that is not a face.
bool opponent_picture_size(int16_t n, int* w, int* h, uint8_t* mask_mode);
bool draw_opponent_picture(int16_t n, canvas& c);

// "" when the dialogs' texts and the messages fit their places.
std::string check_opponent_tables();

void put_opponent_tables(load_image& img);
// HOT_DATA: the strength, bias and acceptance tables of the challenge (the
// last in front of the modification block when the list has it).
void add_opponent_hot_blocks(std::vector<hot_block>& blocks);

}  // namespace demo
