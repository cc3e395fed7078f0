// The scripted driver: drawing lands on the right pixels, scripts, traces, frame limits,
// device failures and worker threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "helpers.h"
#include "platform/driver.h"
#include "platform/platform.h"
#include "platform/trace.h"

namespace {

// Packs three 0–255 channels as 0xRRGGBB, the layout the scripted pixel buffer uses: rgb(200, 0,
// 0) is 0xC80000. Channels above 255 would spill into the next channel's bits.
uint32_t rgb(int r, int g, int b) { return static_cast<uint32_t>(r << 16 | g << 8 | b); }

// ---- Drawing ------------------------------------------------------------------------
void drawing_entry() {
  // Frame 0 (the first present_frame) only loads resources. Every draw after it lands in frame 1,
  // the frame the test captures.
  load_font_face(3, "", 12, 1, 0);
  test::put_solid(10, 20, 10, rgb(200, 0, 0));                       // opaque block
  // A 4 x 3 picture whose 'g' cells land at its four corners. Drawn keyed at (100, 100), they
  // cover (100,100), (103,100), (100,102) and (103,102).
  test::put_picture(11, {"g..g", "....", "g..g"});                    // keyed corners
  // An 8 x 8 block of rgb(0, 100, 0). At (300, 300) it covers 300–307; at (302, 302) it covers
  // 302–309. The overlap is 302–307 on both axes.
  test::put_solid(12, 8, 8, rgb(0, 100, 0), true);                    // alpha light
  test::put_picture(13, {"bb", "b."}, true);                          // alpha, keyed corner
  make_alpha_sprite(12);
  make_alpha_sprite(13);
  present_frame();   // frame 0
  fill_screen(pack_rgb(10, 20, 30));
  blit_sprite(10, 100, 100);
  // The 20 x 10 block spans x 790–809 and y 595–604, so only up to (799, 599) stays on the 800 x
  // 600 screen.
  blit_sprite(10, 790, 595);        // clipped at the right and bottom edges
  // Spans x −15..4 and y −5..4. Only the pixels from 0 to 4 remain, which is why (4, 4) is red and
  // (5, 5) is background.
  blit_sprite(10, -15, -5);         // clipped at the left and top edges
  blit_sprite_keyed(11, 100, 100);  // over the red block: key pixels leave it red
  begin_alpha_pass();
  set_alpha_blend_factors(blend_source_alpha, blend_one);
  draw_sprite_alpha(12, 300, 300, 255);
  draw_sprite_alpha(12, 302, 302, 128);   // overlaps the first: adds again
  end_alpha_pass();
  begin_alpha_pass();               // normal again
  draw_sprite_alpha(13, 400, 400, 255);
  draw_sprite_alpha(12, 500, 500, 0);     // opacity 0: nothing
  // Sprite 12 at 16 x 4 placed at (600, 100) covers x 600–615 and y 100–103. The test probes just
  // inside and just outside both edges.
  resize_alpha_sprite(12, 16, 4);
  draw_sprite_alpha(12, 600, 100, 255);   // drawn at its new size
  resize_alpha_sprite(13, 0, 0);
  draw_sprite_alpha(13, 420, 420, 255);   // 0 x 0 draws nothing
  end_alpha_pass();
  begin_text_drawing();
  use_font(3);
  draw_text_with_background(50, 500, "MMMM", pack_rgb(255, 255, 255), pack_rgb(0, 0, 255));
  end_text_drawing();
  present_frame();   // frame 1
}

TEST(ScriptedDrawing, EveryKindOfDrawLandsOnTheRightPixels) {
  test::TempDir dir;
  std::vector<uint32_t> shot;
  driver::ScriptedConfig config;
  config.shots = {{1, dir.file("frame1.png")}};
  config.on_frame = [&](int64_t frame) {
    // Copies the whole 800 x 600 buffer while frame 1 is being presented. The pointer is read only
    // inside this callback.
    if (frame == 1) shot.assign(driver::scripted_pixels(), driver::scripted_pixels() + 800 * 600);
    return true;
  };
  driver::run_scripted(config, drawing_entry);
  ASSERT_EQ(shot.size(), 800u * 600u);
  auto at = [&](int x, int y) { return shot[y * 800 + x]; };
  const uint32_t bg = rgb(10, 20, 30), red = rgb(200, 0, 0), green = rgb(0, 255, 0);
  // opaque and keyed
  EXPECT_EQ(at(99, 100), bg);
  EXPECT_EQ(at(100, 100), green);        // keyed corner pixel drawn
  EXPECT_EQ(at(101, 100), red);          // keyed transparent pixel: red beneath
  EXPECT_EQ(at(103, 102), green);
  EXPECT_EQ(at(119, 109), red);
  EXPECT_EQ(at(120, 109), bg);
  EXPECT_EQ(at(799, 599), red);          // clipped draws
  EXPECT_EQ(at(0, 0), red);
  EXPECT_EQ(at(4, 4), red);
  EXPECT_EQ(at(5, 5), bg);
  // additive: background + 100 green, then + about 50 more where both lie
  EXPECT_EQ(at(300, 300), rgb(10, 120, 30));
  // In the overlap the second draw adds about 128/255 of 100, roughly 50, giving 170.
  EXPECT_EQ(at(305, 305), rgb(10, 170, 30));
  // (308, 308) lies only under the second draw, so 20 + 50 = 70.
  EXPECT_EQ(at(308, 308), rgb(10, 70, 30));
  // normal alpha with a key-colour pixel
  EXPECT_EQ(at(400, 400), rgb(0, 0, 255));
  EXPECT_EQ(at(401, 401), bg);
  EXPECT_EQ(at(500, 500), bg);
  // resized
  EXPECT_EQ(at(615, 103), rgb(0, 100, 0));
  EXPECT_EQ(at(616, 103), bg);
  EXPECT_EQ(at(615, 104), bg);
  EXPECT_EQ(at(420, 420), bg);
  // text: the background box is blue and some pixels carry the white glyphs
  EXPECT_EQ(at(50, 500), rgb(0, 0, 255));
  int white = 0;
  for (int y = 500; y < 520; ++y)
    for (int x = 50; x < 90; ++x) white += at(x, y) == rgb(255, 255, 255);
  // Counts pixels that exactly match the glyph colour inside a 40 x 20 box. This proves that
  // glyphs were drawn without depending on exact glyph shapes.
  EXPECT_GT(white, 20);
  EXPECT_EQ(at(49, 500), bg);

  // The screenshot holds the same picture.
  std::ifstream in(dir.file("frame1.png"), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  // Decodes the saved screenshot and checks it pixel for pixel against the buffer captured in
  // on_frame for the same frame.
  ASSERT_TRUE(plat::decode_png(bytes, w, h, px));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(px, shot);
}

// Draws wholly off the screen, in every direction, touch no pixel.
std::vector<uint32_t> after_offscreen;
void offscreen_entry() {
  load_font_face(3, "", 12, 1, 0);
  // The 20 x 10 sprite is made alpha and scaled to 40 x 40. Every draw kind below then has a
  // sizeable footprint to clip.
  test::put_solid(10, 20, 10, rgb(200, 0, 0), true);
  make_alpha_sprite(10);
  resize_alpha_sprite(10, 40, 40);
  present_frame();
  fill_screen(pack_rgb(1, 2, 3));
  // Each place puts the sprite entirely past one edge or corner. The 2000000000 entries sit near
  // the int limit, where adding the sprite's size would pass INT_MAX.
  const std::pair<int, int> places[] = {{800, 0},   {0, 600},     {-200, 0}, {0, -100},
                                        {5000, 5000}, {-5000, -300}, {2000000000, 5}, {-2000000000, -2000000000}};
  for (const auto& [x, y] : places) {
    blit_sprite(10, x, y);
    blit_sprite_keyed(10, x, y);
    begin_alpha_pass();
    draw_sprite_alpha(10, x, y, 255);
    set_alpha_blend_factors(blend_source_alpha, blend_one);
    draw_sprite_alpha(10, x, y, 255);
    end_alpha_pass();
    begin_text_drawing();
    use_font(3);
    draw_text_with_background(x, y, "Neues Spiel", pack_rgb(255, 255, 255), pack_rgb(0, 0, 255));
    end_text_drawing();
  }
  present_frame();
}

TEST(ScriptedDrawing, DrawsWhollyOffTheScreenTouchNothing) {
  driver::ScriptedConfig config;
  config.on_frame = [](int64_t frame) {
    if (frame == 1) after_offscreen.assign(driver::scripted_pixels(), driver::scripted_pixels() + 800 * 600);
    return true;
  };
  driver::run_scripted(config, offscreen_entry);
  ASSERT_EQ(after_offscreen.size(), 800u * 600u);
  // Every pixel must still hold the fill colour, so even a single stray pixel from any draw fails
  // the test.
  EXPECT_EQ(std::count(after_offscreen.begin(), after_offscreen.end(), rgb(1, 2, 3)), 800 * 600);
}

// ---- Text ---------------------------------------------------------------------------
int64_t renders_frame[4] = {};
void text_entry() {
  load_font_face(7, "", 8, 0, 1);
  load_font_face(10, "Courier New", 8, 0, 0);
  for (int f = 0; f < 4; ++f) {
    present_frame();
    fill_screen(0);
    begin_text_drawing();
    set_text_drawing_mode(1);
    use_font(7);
    // The escaped bytes are Latin-1 characters, as the program passes them, not UTF-8.
    draw_text_plain(10, 10, "Tagebuch: Gr\xFC\xDF" "e", pack_rgb(255, 255, 255));
    use_font(10);
    draw_text_with_background(10, 40, f < 2 ? "0123456789" : "9876543210", pack_rgb(0, 255, 0), 0);
    end_text_drawing();
    // scripted_glyph_renders is cumulative over the run, so each entry is a running total, not a
    // per-frame count.
    renders_frame[f] = driver::scripted_glyph_renders();
  }
}

TEST(ScriptedText, UnchangedTextsRenderNoGlyphsAgain) {
  driver::run_scripted({}, text_entry);
  EXPECT_GT(renders_frame[0], 0);
  EXPECT_EQ(renders_frame[1], renders_frame[0]);       // same texts: all from the cache
  // Only the second text differs from frame 1, and it adds exactly one render. The counter
  // therefore counts whole texts rendered, not single glyphs.
  EXPECT_EQ(renders_frame[2], renders_frame[1] + 1);   // one text changed
  EXPECT_EQ(renders_frame[3], renders_frame[2]);
}

// Texts that pass (a ticker's slices, a diary line as it is typed) keep a bounded cache,
// and a text drawn in every frame among them stays rendered.
constexpr int kPassingTexts = 3000;
int64_t passing_renders = 0;
size_t most_cached = 0;
void passing_texts() {
  load_font_face(10, "Courier New", 8, 0, 0);
  const int64_t before = driver::scripted_glyph_renders();
  for (int k = 0; k < kPassingTexts; ++k) {
    begin_text_drawing();
    use_font(10);
    draw_text_plain(10, 10, "Tagebuch", pack_rgb(255, 255, 255));
    // Every iteration draws a text never seen before, so each one must be rendered once.
    draw_text_plain(10, 40, "Tipp " + std::to_string(k) + ": Hebel ziehen", pack_rgb(0, 255, 0));
    end_text_drawing();
    // Records the largest cache size seen at any point, not only the size at the end.
    most_cached = std::max(most_cached, plat::text_cache_bytes());
  }
  passing_renders = driver::scripted_glyph_renders() - before;
}

TEST(ScriptedText, PassingTextsKeepABoundedCacheAndTheStayingOnesRendered) {
  driver::run_scripted({}, passing_texts);
  // Each of the 3000 passing texts is rendered once, and "Tagebuch" once in total. Eviction of old
  // passing texts must never drop the text that is drawn in every iteration.
  EXPECT_EQ(passing_renders, kPassingTexts + 1);
  EXPECT_LE(most_cached, 2 * plat::kTextCacheBytes);
}

int font_results[4] = {};
void font_entry() {
  font_results[0] = load_font_face(1, "", 8, 1, 0);
  font_results[1] = load_font_face(10, "Courier New", 8, 0, 0);
  // Size 0 is the only call expected to fail, returning 0; the other calls return 1.
  font_results[2] = load_font_face(2, "", 0, 0, 0);   // no size
  font_results[3] = load_font_face(3, "", 10, 1, 1);
}

TEST(ScriptedText, FontsByFaceName) {
  driver::run_scripted({}, font_entry);
  EXPECT_EQ(font_results[0], 1);
  EXPECT_EQ(font_results[1], 1);
  EXPECT_EQ(font_results[2], 0);
  EXPECT_EQ(font_results[3], 1);
}

// The width of a text's background box drawn in blue on black from (0, y): the right
// end of the blue over the box's first rows.
int box_width(int y) {
  // Scans only eight rows from y, taking one past the rightmost blue pixel. The glyphs are drawn
  // black, so only the blue box counts.
  int w = 0;
  for (int row = y; row < y + 8; ++row)
    for (int x = 0; x < 800; ++x)
      if (driver::scripted_pixel(x, row) == rgb(0, 0, 255)) w = std::max(w, x + 1);
  return w;
}
int narrow_width = 0, wide_width = 0, sans_narrow = 0, sans_wide = 0;
void metrics_entry() {
  load_font_face(10, "Courier New", 8, 0, 0);
  load_font_face(1, "", 8, 0, 0);
  present_frame();
  fill_screen(0);
  begin_text_drawing();
  use_font(10);
  draw_text_with_background(0, 10, "iiiiiiiiii", 0, pack_rgb(0, 0, 255));
  draw_text_with_background(0, 40, "MMMMMMMMMM", 0, pack_rgb(0, 0, 255));
  use_font(1);
  draw_text_with_background(0, 70, "iiiiiiiiii", 0, pack_rgb(0, 0, 255));
  draw_text_with_background(0, 100, "MMMMMMMMMM", 0, pack_rgb(0, 0, 255));
  end_text_drawing();
  narrow_width = box_width(10);
  wide_width = box_width(40);
  sans_narrow = box_width(70);
  sans_wide = box_width(100);
}

TEST(ScriptedText, CourierNewIsMonospacedTheDefaultFaceIsNot) {
  driver::run_scripted({}, metrics_entry);
  // Ten characters of an 8-point face at 96 dpi: about 6.4 pixels each.
  EXPECT_EQ(narrow_width, wide_width);
  EXPECT_NEAR(narrow_width, 64, 8);
  // The default face counts as proportional if ten "M" are more than twice as wide as ten "i".
  EXPECT_LT(sans_narrow * 2, sans_wide);
}

TEST(Latin1, ConvertedToUtf8) {
  // Each byte of 0x80 or above becomes a two-byte UTF-8 sequence: 0xFC becomes C3 BC. ASCII bytes
  // pass through unchanged.
  EXPECT_EQ(plat::latin1_to_utf8("F\xFC" "r"), "F\xC3\xBC" "r");
  EXPECT_EQ(plat::latin1_to_utf8("\xDF\xC4"), "\xC3\x9F\xC3\x84");
  EXPECT_EQ(plat::latin1_to_utf8("abc"), "abc");
}

// ---- Scripts ------------------------------------------------------------------------
TEST(ParseScript, EventsAndErrors) {
  std::vector<driver::ScriptEvent> ev;
  // Comments, blank lines, leading spaces, trailing comments and a CRLF ending are all accepted.
  // Only the five event lines produce events.
  ASSERT_TRUE(driver::parse_script("# a comment\n"
                                   "0 down Space\n"
                                   "\n"
                                   "  3 up Space   # trailing comment\n"
                                   "5 mouse 400 -20\r\n"
                                   "7 press\n"
                                   "8 release\n",
                                   ev));
  ASSERT_EQ(ev.size(), 5u);
  EXPECT_EQ(ev[0].kind, driver::ScriptEvent::KeyDown);
  EXPECT_EQ(ev[0].key, KEY_SPACE);
  EXPECT_EQ(ev[1].frame, 3);
  EXPECT_EQ(ev[1].kind, driver::ScriptEvent::KeyUp);
  EXPECT_EQ(ev[2].kind, driver::ScriptEvent::MouseMove);
  EXPECT_EQ(ev[2].x, 400);
  // Coordinates are kept as written, including the negative y. Clamping happens later, when the
  // event is applied.
  EXPECT_EQ(ev[2].y, -20);
  EXPECT_EQ(ev[3].kind, driver::ScriptEvent::Press);
  EXPECT_EQ(ev[4].kind, driver::ScriptEvent::Release);

  // In order, the lines fail on: a non-numeric frame, a negative frame, an unknown key name, an
  // unknown verb, a mouse event with one coordinate, press with an extra word, a frame with no
  // verb, and down with no key.
  const char* bad[] = {"x down Space", "-1 down Space", "1 down Shift", "1 jump",
                       "1 mouse 3",    "1 press now",   "1",            "1 down"};
  for (const char* line : bad) {
    std::string error;
    EXPECT_FALSE(driver::parse_script(line, ev, &error)) << line;
    EXPECT_NE(error, "") << line;
    // ev still holds the five events from the successful parse above. This checks that a failed
    // parse leaves the output empty rather than partly filled.
    EXPECT_TRUE(ev.empty());
  }
}

// The input of frame N is seen by frame N's polls.
std::vector<std::string> seen_input;
void input_entry() {
  for (int f = 0; f < 6; ++f) {
    // present_frame comes before the polls, so the polls of loop pass f see the events the script
    // names for frame f.
    present_frame();
    poll_keyboard();
    poll_mouse();
    seen_input.push_back(std::to_string(key_down(KEY_LEFT)) + std::to_string(key_released(KEY_LEFT)) +
                         " " + std::to_string(mouse_pos_x()) + "," + std::to_string(mouse_pos_y()) +
                         " " + std::to_string(mouse_button_down(1)));
  }
}

TEST(ScriptedInput, AppliedAtTheFrameNamed) {
  driver::ScriptedConfig config;
  ASSERT_TRUE(driver::parse_script("1 down Left\n2 mouse 900 -5\n3 up Left\n3 press\n"
                                   "4 mouse 12 34\n5 release\n",
                                   config.events));
  seen_input.clear();
  driver::run_scripted(config, input_entry);
  // In each entry the first two digits are key_down and key_released for Left. Frame 2's mouse
  // move to (900, −5) shows up clamped to (799, 0). key_released is 1 only in the frame of the up
  // event.
  const std::vector<std::string> want = {"00 0,0 0",   "10 0,0 0",  "10 799,0 0",
                                         "01 799,0 1", "00 12,34 1", "00 12,34 0"};
  EXPECT_EQ(seen_input, want);
}

// ---- Trace, frame limit, ends -------------------------------------------------------
int32_t traced_counter = 0;
int32_t traced_array[3] = {1, 2, 3};
float traced_angle = 0.5f;
std::string traced_text = "Gr\xFC\xDF";
void trace_entry() {
  // The fields are registered by address, so the trace reads their current values each time it
  // writes a line.
  trace_int("counter", &traced_counter);
  trace_int_array("items", traced_array, 3);
  trace_float("angle", &traced_angle);
  trace_text("line", &traced_text);
  traced_counter = 0;
  trace_screen("main_menu", 0);
  for (;;) {
    present_frame();
    ++traced_counter;
    if (traced_counter == 2) {
      trace_screen("play", 1);
      start_sound(102, 1);
    }
    // The line for a frame is written at the next present_frame. Frame 2's line therefore already
    // shows "play" and the sound started after the second present_frame. Ending at counter 4
    // yields the exit line for frame 4.
    if (traced_counter == 4) end_process();
  }
}

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(ScriptedTrace, LinePerFrameThenTheExit) {
  test::TempDir dir;
  driver::ScriptedConfig config;
  config.trace_path = dir.file("trace.jsonl");
  driver::RunResult r = driver::run_scripted(config, trace_entry);
  // An empty prefix matches every name. This clears the fields trace_entry registered, so later
  // tests build lines without them.
  driver::forget_trace_fields("");
  EXPECT_TRUE(r.ended_by_program);
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> want = {
      R"({"frame":0,"screen":"main_menu","level":0,"counter":0,"items":[1,2,3],"angle":0.5,"line":"Gr\u00fc\u00df","sounds":[]})",
      R"({"frame":1,"screen":"main_menu","level":0,"counter":1,"items":[1,2,3],"angle":0.5,"line":"Gr\u00fc\u00df","sounds":[]})",
      R"({"frame":2,"screen":"play","level":1,"counter":2,"items":[1,2,3],"angle":0.5,"line":"Gr\u00fc\u00df","sounds":["start 102 loop"]})",
      R"({"frame":3,"screen":"play","level":1,"counter":3,"items":[1,2,3],"angle":0.5,"line":"Gr\u00fc\u00df","sounds":[]})",
      R"({"exit":0,"frame":4})",
  };
  std::vector<std::string> got = read_lines(dir.file("trace.jsonl"));
  // The trace writes UTF-8; compare with the escapes spelled out.
  for (std::string& l : got) {
    for (auto [from, to] : {std::pair<std::string, std::string>{"\xC3\xBC", "\\u00fc"}, {"\xC3\x9F", "\\u00df"}}) {
      for (size_t p; (p = l.find(from)) != std::string::npos;) l.replace(p, from.size(), to);
    }
  }
  EXPECT_EQ(got, want);
}

TEST(ScriptedTrace, FieldsLimitTheLineAndFramesStopTheRun) {
  test::TempDir dir;
  driver::ScriptedConfig config;
  config.trace_path = dir.file("trace.jsonl");
  // Only the listed fields appear in each line; level, items, angle and line are dropped. frame
  // and screen stay in every line.
  config.trace_fields = {"counter", "sounds"};
  config.max_frames = 2;
  // The run stops after two frames, so the shot for frame 2 is written but the one for frame 9
  // never is.
  config.shots = {{2, dir.file("last.png")}, {9, dir.file("never.png")}};
  driver::RunResult r = driver::run_scripted(config, trace_entry);
  driver::forget_trace_fields("");
  EXPECT_FALSE(r.ended_by_program);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.frames, 2);
  const std::vector<std::string> want = {
      R"({"frame":0,"screen":"main_menu","counter":0,"sounds":[]})",
      R"({"frame":1,"screen":"main_menu","counter":1,"sounds":[]})",
      R"({"exit":0,"frame":2})",
  };
  EXPECT_EQ(read_lines(dir.file("trace.jsonl")), want);
  EXPECT_GT(query_file_size(dir.file("last.png")), 0);
  // query_file_size returns −1 for a file that does not exist.
  EXPECT_EQ(query_file_size(dir.file("never.png")), -1);
}

TEST(TraceRegistry, ReplaceAndForget) {
  int32_t a = 1, b = 2, c = 3;
  trace_int("lvl_a", &a);
  trace_int("lvl_b", &b);
  trace_int("other", &c);
  // Registering an existing name again changes the address it reads but keeps its original
  // position in the line.
  trace_int("lvl_a", &c);   // replaces, keeps its place
  EXPECT_EQ(plat::trace_line(0, {}, {}),
            R"({"frame":0,"screen":"startup","level":0,"lvl_a":3,"lvl_b":2,"other":3,"sounds":[]})");
  driver::forget_trace_fields("lvl_");
  EXPECT_EQ(plat::trace_line(5, {}, {"halt 3"}),
            R"({"frame":5,"screen":"startup","level":0,"other":3,"sounds":["halt 3"]})");
  driver::forget_trace_fields("");
}

// The device chain fails where the configuration says, and message boxes are kept.
std::vector<int> device_results;
void device_entry() {
  // The six init calls are devices 1 to 6 in this order; failing_device 0 makes none of them fail.
  // Every call runs even after a failure, so every result is recorded.
  device_results = {init_graphics(),       init_mouse_input(), init_keyboard_input(), init_audio(),
                    init_alpha_sprites(), open_fullscreen(800, 600, 32, "Morvask 1.0.1")};
  show_error_box("DirectX-Fehler", "Sound-Initialisierung fehlgeschlagen.");
  end_process();
}

TEST(ScriptedDevices, FailingDevice) {
  for (int failing = 0; failing <= 6; ++failing) {
    driver::ScriptedConfig config;
    config.failing_device = failing;
    driver::RunResult r = driver::run_scripted(config, device_entry);
    EXPECT_TRUE(r.ended_by_program);
    EXPECT_EQ(r.frames, 0);
    ASSERT_EQ(device_results.size(), 6u);
    for (int d = 1; d <= 6; ++d) EXPECT_EQ(device_results[d - 1], d == failing ? 0 : 1) << failing << " " << d;
    // The title is set only when open_fullscreen (device 6) succeeds.
    EXPECT_EQ(driver::scripted_window_title(), failing == 6 ? "" : "Morvask 1.0.1");
    ASSERT_EQ(driver::scripted_error_boxes().size(), 1u);
    // The error box is recorded even though the program then ends at once, with zero frames
    // presented.
    EXPECT_EQ(driver::scripted_error_boxes()[0].second, "Sound-Initialisierung fehlgeschlagen.");
  }
}

// ---- Worker threads -----------------------------------------------------------------
std::atomic<int> worker_done{0};
int done_when_started = -1;
void loader(int argument) {
  // Loads a 2 x 2 sprite under the id passed as the argument. It then publishes completion with a
  // release store, paired with the acquire load in the wait loop.
  test::put_solid(argument, 2, 2, 0xFFFFFF);
  worker_done.store(1, std::memory_order_release);
}
void worker_entry() {
  worker_done = 0;
  start_worker_thread(loader, 150);
  // In synchronous mode the loader has already finished here, so the wait loop never runs. Only
  // the final present_frame counts, giving one frame.
  done_when_started = worker_done.load();
  while (!worker_done.load(std::memory_order_acquire)) present_frame();
  present_frame();
}

TEST(ScriptedWorkers, SynchronousUnlessRealThreads) {
  driver::RunResult r = driver::run_scripted({}, worker_entry);
  EXPECT_EQ(done_when_started, 1);   // ran to its end before start_worker_thread returned
  EXPECT_EQ(r.frames, 1);

  driver::ScriptedConfig config;
  config.real_threads = true;
  // With real threads, the main thread presents frames until the worker signals completion. The
  // entry then returns normally, so the run is not ended by the program.
  r = driver::run_scripted(config, worker_entry);
  EXPECT_FALSE(r.ended_by_program);
  EXPECT_GE(r.frames, 1);
}

// Calls end_process from the worker rather than from the entry function.
void ending_loader(int) { end_process(); }
void ending_entry() {
  start_worker_thread(ending_loader, 0);
  for (;;) present_frame();
}

TEST(ScriptedWorkers, EndFromAWorkerEndsTheRunAtTheNextFrame) {
  for (bool real : {false, true}) {
    // No frame limit: only the worker's end stops the main thread's endless loop.
    driver::ScriptedConfig config;
    config.real_threads = real;
    driver::RunResult r = driver::run_scripted(config, ending_entry);
    EXPECT_TRUE(r.ended_by_program) << real;
    EXPECT_EQ(r.exit_code, 0);
    if (!real) {
      // The synchronous worker ends the program before any present_frame, so no frame is counted.
      // With real threads the count depends on timing and is not checked.
      EXPECT_EQ(r.frames, 0);   // ended inside start_worker_thread
    }
  }
}

// ---- Runs follow each other ---------------------------------------------------------
int loaded_at_start = -1;
void fresh_entry() {
  // Sprite 40 is loaded only after this check. A 0 on the second run proves the previous run's
  // sprites were cleared.
  loaded_at_start = sprite_loaded(40);
  test::put_solid(40, 1, 1, 0);
  present_frame();
  poll_keyboard();
}

TEST(ScriptedRuns, EachRunStartsFresh) {
  driver::run_scripted({}, fresh_entry);
  EXPECT_EQ(loaded_at_start, 0);
  driver::run_scripted({}, fresh_entry);
  EXPECT_EQ(loaded_at_start, 0);
}

}  // namespace
