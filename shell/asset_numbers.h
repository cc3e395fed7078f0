// The picture and sound numbers the game's code names. Written by tools/assetgen
// together with data/CATALOG.md (tools/regenerate-data); do not edit by hand.
#pragma once

namespace picture {
constexpr int menu_bar = 1;  // main menu bar, drawn at the top and at the bottom
constexpr int menu_background = 2;  // main menu background
constexpr int mouse_pointer = 3;  // mouse pointer, tip at its top-left pixel
constexpr int menu_button = 4;  // main menu button
constexpr int menu_button_lit = 5;  // main menu button under the pointer
constexpr int pause_overlay = 6;  // pause overlay (alpha sprite)
constexpr int maker_logo = 7;  // maker's logo of the logo intro (alpha sprite, drawn at up to 61 x 61)
constexpr int diary_page = 8;  // diary page; 18 lines of text at x 200, y 100..440
constexpr int loading_first = 10;  // loading animation frame 1 of 24, drawn at (600, 400)
constexpr int loading_last = 33;  // loading animation frame 24 of 24, drawn at (600, 400)
constexpr int fade_overlay = 34;  // fade overlay and the darkness of the levels (alpha sprite)
constexpr int alarm_flash_overlay = 35;  // alarm flash overlay (alpha sprite)
constexpr int title_logo = 36;  // title logo of the main menu (alpha sprite), key RGB(255,100,255)
constexpr int credits_first = 37;  // credit card 1 of 20
constexpr int credits_last = 56;  // credit card 20 of 20
constexpr int ball_first = 101;  // deadly ball, frame 1 of 19, key RGB(248,177,248)
constexpr int ball_last = 119;  // deadly ball, frame 19 of 19, key RGB(248,177,248)
constexpr int barrier_column = 123;  // barrier column, tested for hits (alpha sprite, additive)
constexpr int barrier_filaments = 124;  // barrier filaments, not tested (alpha sprite, additive)
constexpr int death_right_first = 210;  // death frame 1 of 18, facing right
constexpr int death_right_last = 227;  // death frame 18 of 18, facing right
constexpr int death_left_first = 228;  // death frame 1 of 18, facing left
constexpr int death_left_last = 245;  // death frame 18 of 18, facing left
constexpr int save_lever_pulled_right = 197;  // save lever pulled facing right
constexpr int save_lever_pulled_left = 198;  // save lever pulled facing left
constexpr int save_lever_rest = 199;  // save lever at rest
constexpr int lever_pulled_right = 206;  // lever pulled facing right
constexpr int lever_pulled_left = 207;  // lever pulled facing left
constexpr int lever_rest = 403;  // lever at rest, keyed, at stand + (375, 275)
constexpr int light_cone = 376;  // light cone under a lamp (alpha sprite, additive)
constexpr int clock_digits_first = 136;  // clock digits "00" (level 4)
constexpr int clock_digits_last = 195;  // clock digits "59" (level 4)
constexpr int stand_right = 421;  // standing, first walk frame, facing right
constexpr int walk_right_last = 438;  // walk frame 18 of 18, facing right
constexpr int stand_left = 439;  // standing, first walk frame, facing left
constexpr int walk_left_last = 456;  // walk frame 18 of 18, facing left
constexpr int run_right_first = 457;  // run frame 1 of 12, facing right
constexpr int jump_shift_right = 460;  // run frame 4 of 12, also the running-jump pose, facing right
constexpr int run_right_last = 468;  // run frame 12 of 12, facing right
constexpr int run_left_first = 469;  // run frame 1 of 12, facing left
constexpr int jump_shift_left = 472;  // run frame 4 of 12, also the running-jump pose, facing left
constexpr int run_left_last = 480;  // run frame 12 of 12, facing left
constexpr int crouch_right_first = 481;  // crouch frame 1 of 7, facing right
constexpr int crouch_right_last = 487;  // crouched (lowest), facing right
constexpr int crouch_left_first = 488;  // crouch frame 1 of 7, facing left
constexpr int crouch_left_last = 494;  // crouched (lowest), facing left
constexpr int grab_right_first = 495;  // ladder grab frame 1 of 8, facing right
constexpr int grab_right_last = 502;  // on the ladder, facing right
constexpr int grab_left_first = 503;  // ladder grab frame 1 of 8, facing left
constexpr int grab_left_last = 510;  // on the ladder, facing left
constexpr int pull_right_first = 511;  // lever pull frame 1 of 5, facing right
constexpr int pull_lever_right = 513;  // lever pull frame 3 of 5, facing right
constexpr int pull_right_last = 515;  // lever pull frame 5 of 5, facing right
constexpr int pull_left_first = 516;  // lever pull frame 1 of 5, facing left
constexpr int pull_lever_left = 518;  // lever pull frame 3 of 5, facing left
constexpr int pull_left_last = 520;  // lever pull frame 5 of 5, facing left
constexpr int door_rise_right_first = 525;  // stepping into a door, frame 1 of 6, facing right
constexpr int door_rise_right_last = 530;  // stepping into a door, frame 6 of 6, facing right
constexpr int door_rise_left_first = 531;  // stepping into a door, frame 1 of 6, facing left
constexpr int door_rise_left_last = 536;  // stepping into a door, frame 6 of 6, facing left
constexpr int door_sink_right_first = 537;  // stepping out of a door, frame 1 of 6, facing right
constexpr int door_sink_right_last = 542;  // stepping out of a door, frame 6 of 6, facing right
constexpr int door_sink_left_first = 543;  // stepping out of a door, frame 1 of 6, facing left
constexpr int door_sink_left_last = 548;  // stepping out of a door, frame 6 of 6, facing left
constexpr int fall_right_first = 559;  // falling frame 1 of 10, facing right
constexpr int fall_right_last = 568;  // falling frame 10 of 10, facing right
constexpr int fall_left_first = 569;  // falling frame 1 of 10, facing left
constexpr int fall_left_last = 578;  // falling frame 10 of 10, facing left
constexpr int door_open_before = 579;  // door passage start (set and advanced in one frame)
constexpr int door_open_last = 593;  // going through a door, frame 14 of 14
constexpr int door_close_before = 594;  // door passage end (set and advanced in one frame)
constexpr int door_close_last = 608;  // coming out of a door, frame 14 of 14
}  // namespace picture

namespace sound {
constexpr int menu_music = 1;  // main menu music, calm (loop)
constexpr int credits_music = 2;  // credits music, warm (loop)
constexpr int menu_click = 3;  // menu click
constexpr int logo_jingle = 4;  // logo jingle
constexpr int diary_music = 5;  // diary music, soft (loop)
constexpr int death = 101;  // death
constexpr int level_1_music = 102;  // level 1 music, eerie (loop)
constexpr int tension_music = 103;  // tension music, also level 4's music, urgent (loop)
constexpr int lever = 104;  // lever
constexpr int save_lever = 105;  // save lever
constexpr int alarm = 106;  // alarm, urgent (loop)
constexpr int level_2_music = 107;  // level 2 music, eerie and industrial (loop)
constexpr int level_3_music = 108;  // level 3 music, eerie and deep (loop)
}  // namespace sound
