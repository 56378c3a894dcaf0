// A new game: the name prompt, the starting cash, the reset of cars, parts,
// opponents and the calendar, the first race course; and the newspaper's
// front page that the player reads before the classifieds.
#pragma once

#include <cstdint>

constexpr int32_t START_CASH = 750, DEMO_START_CASH = 10000;
constexpr int16_t START_RATING = 10;
constexpr int16_t NAME_DIALOG = 2, NAME_CHARS = 15, NAME_PICTURE = 1016;
constexpr int16_t NAME_PIC_X = 16, NAME_PIC_Y = 6;
constexpr int16_t NEWS_DIALOG = 7, NEWS_PICTURE = 1021, NEWS_PHOTO_Y = 136, NEWS_DATE_Y = 121;
constexpr int16_t NEWS_PHOTO_COUNT = 5;
constexpr uint16_t NEWS_PHOTOS = 0x4F4E;      // 5 words: picture numbers of the photos
constexpr uint16_t NEWS_PHOTO_SHOWN = 0x4F58; // the photo of the remembered day
constexpr uint16_t NEWS_PHOTO_DAY = 0x4F5A;   // the day the photo was chosen, -1 none yet
// the dialogs' results that confirm the name
constexpr int16_t NAME_CONFIRMED = 0, NAME_ENTER = -3;
// the newspaper's codes that open the classifieds (cars, parts)
constexpr int16_t NEWS_CARS = 1, NEWS_PARTS = 2;

// Resets everything to a fresh game (also after a failed load).
void new_game();
// The name prompt; 0 when a new game was set up, else the code of the
// dialog's other button.
int16_t new_game_prompt();
// The newspaper's photo for today (0..4), drawn once a day and never the
// same two days running.
int16_t newspaper_photo();
// The front page; returns the code chosen (NEWS_CARS, NEWS_PARTS, ...).
int16_t newspaper_front();
