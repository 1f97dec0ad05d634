// The scenery of the eight countries, one row per object in the order they are added (within a
// layer, the order they are drawn in).
#include "game/world/CountryScene.h"

#include "game/shell/ResourceBinding.h"

#include <iterator>

namespace Quor {

namespace {

using Row = CountryScene::Row;
using Cue = CountryScene::Cue;
using Light = CountryScene::Light;
using Script = CountryScene::Script;
constexpr auto BACK = CountryScene::BACK;
constexpr auto FRONT = CountryScene::FRONT;
constexpr auto CYCLE = CountryScene::CYCLE;
constexpr auto FRAME_DELAY = CountryScene::FRAME_DELAY;
constexpr auto FLAP = CountryScene::FLAP;
constexpr auto OFFSET = CountryScene::OFFSET;
constexpr auto HALF_CYCLE = CountryScene::HALF_CYCLE;
constexpr auto RANDOM_OFFSET = CountryScene::RANDOM_OFFSET;
constexpr auto DATA_ENTRY = CountryScene::DATA_ENTRY;

constexpr uint32_t kDayLight = 0x80FFFFE6u;   // 255, 255, 230 at alpha 128
constexpr uint32_t kCityLight = 0x80FFE6D2u;  // 255, 230, 210 at alpha 128
constexpr uint32_t kDust = 0x80F0DCC8u;       // 240, 220, 200 at alpha 128
constexpr int kFlyingBird = 101;  // the effect definition of a bird crossing the sky

// The three birds that beat their wings in England and Germany.
#define FLAPPING_BIRDS                                                                                              \
    Row{.layer = FRONT, .image = &FX_C_BIRD2, .x = 200, .y = 100, .cels = FLAP, .scale = 0.6,                      \
        .tracks = "flap; x 0:-100 14:800 14:-100 22:-100; y 0:200 7:40 14:160 22:160"},                             \
        Row{.layer = FRONT, .image = &FX_C_BIRD2, .x = 200, .y = 100, .cels = FLAP, .mirrored = true,               \
            .tracks = "flap; x 0:-100 8:-100 8:800 18:-100; y 0:370 8:370 15:386 18:340"},                          \
        Row{.layer = FRONT, .image = &FX_C_BIRD2, .x = 200, .y = 100, .cels = FLAP, .scale = 0.7, .mirrored = true, \
            .tracks = "flap; x 0:1024 4:1024 16:350 16:1024 20:1024; y 0:300 4:300 9:260 16:310 20:310"}

// The two light beams sweeping over a scene in a tint.
#define LIGHT_BEAMS(tint)                                                                                  \
    Row{.image = &FX_C_LIGHT, .x = 1024, .y = 0, .colour = tint, .tracks = "x 0:0 4:-100 8:0"},           \
        Row{.image = &FX_C_LIGHT2, .x = 1024, .y = -50, .colour = tint, .tracks = "x 0:100 5:200 9:100"}

// The ambient sounds come now and then, under the music: each one every 10 s or more on average
// (a random wait adds half its spread), so that none becomes a refrain.
const Cue kBirdCues[] = {{&SE_ENV_BIRD, 10.0, true, 4.0}};

const Row kEngland[] = {
    LIGHT_BEAMS(kDayLight),
    {.image = &FX_C_BIRD, .x = 1024, .y = 45, .cels = OFFSET,
     .tracks = "x 0:1024 45:400 45:1024 60:1024; scale 0:0.8 30:0.8 35:0.5 45:0 60:0"},
    // The boat sails along the river, from the left edge to past the right one, and comes again.
    {.image = &GC0_BOAT, .x = 1024, .y = 0, .scale = 0.5,
     .tracks = "x 0:-200 11.9:170 20.6:440 29.6:720 40:1040 55:1040; y 0:443 11.9:465 20.6:495 29.6:523 40:534 55:534"},
    // The factory's chimney smokes.
    {.image = &FX_C_SMOKE, .x = 891, .y = 314, .cels = OFFSET},
    FLAPPING_BIRDS,
    {.image = &FX_C_PPL1, .cels = OFFSET,
     .tracks = "x 0:1024 8:1024 8:526 18:498 53:362 53:1024 55:1024; y 0:768 8:768 8:385 18:392 53:420 53:768 55:768"},
    {.image = &FX_C_PPL2, .cels = OFFSET, .tracks = "x 0:664 10:680 37:700 37:1024 45:1024; y 0:360 10:405 37:470 37:768 45:768"},
    {.image = &FX_C_PPL3, .cels = OFFSET, .mirrored = true,
     .tracks = "x 0:1024 11:1024 11:553 33:655 56:704 56:1024; y 0:768 11:768 11:336 33:375 56:435 56:768"},
    {.image = &FX_C_PPL1, .cels = OFFSET, .mirrored = true, .tracks = "x 0:671 4:728 8:740 14:678 22:671; y 0:391 4:402 8:443 14:413 22:391"},
    {.image = &FX_C_PPL2, .cels = OFFSET, .mirrored = true,
     .tracks = "x 0:682 2:720 5:730 8:750 10:740 19:660 22:682; y 0:392 2:383 5:407 8:430 10:440 19:398 22:392"},
    {.image = &FX_C_PPL3, .cels = OFFSET, .mirrored = true,
     .tracks = "x 0:655 5:698 12:790 16:780 21:726 25:706 30:655; y 0:423 5:396 12:373 16:408 21:411 25:430 30:423"},
    {.image = &FX_C_PPL2, .cels = OFFSET, .mirrored = true,
     .tracks = "x 0:738 2:698 8:762 14:688 18:689 25:738; y 0:386 2:383 8:427 14:405 18:381 25:386"},
    {.image = &FX_C_PPL3, .cels = OFFSET, .mirrored = true, .tracks = "x 0:663 3:655 5:664 9:687 11:663; y 0:381 3:393 5:384 9:383 11:381"},
};

const Row kGermany[] = {
    LIGHT_BEAMS(kDayLight),
    // The chimneys of two houses along the horizon.
    {.image = &FX_C_SMOKE, .x = 446, .y = 168, .cels = OFFSET},
    {.image = &FX_C_SMOKE, .x = 506, .y = 168, .cels = OFFSET},
    {.layer = FRONT, .image = &GC1_WATER, .x = 268, .y = 506, .cels = OFFSET},
    {.layer = FRONT, .image = &GC1_WATER, .x = 945, .y = 548, .cels = OFFSET},
    {.cels = DATA_ENTRY, .value = kFlyingBird},
    {.image = &FX_C_BIRD, .x = 0, .y = 50, .cels = OFFSET, .scale = 0.5, .tracks = "x 0:-100 10:-100 85:700; alpha 0:255 75:255 85:0"},
    {.image = &FX_C_BIRD, .x = 0, .y = 100, .cels = OFFSET, .scale = 0.5, .tracks = "x 0:800 75:100; alpha 0:255 50:255 67:0 75:0"},
    FLAPPING_BIRDS,
    // The car comes in on the road from the right, behind the travel office, into the village.
    {.image = &GC1_CAR, .scale = 0.8,
     .tracks = "x 0:1040 6:800 9:700 20:700; y 0:340 6:312 9:304 20:304; alpha 0:255 9:255 10:0 20:0"},
    // A villager walks off into the village, growing smaller, to the door of the third house.
    {.image = &FX_C_PPL2, .cels = OFFSET, .mirrored = true,
     .tracks = "x 0:388 10:440 18:448 23:448; y 0:277 10:268 18:266 23:266; scale 0:1 10:0.8 18:0.6 23:0.6; "
               "alpha 0:255 16:255 18:0 23:0"},
    {.image = &FX_C_PPL1, .cels = OFFSET, .mirrored = true, .tracks = "x 0:431 10:433 25:575 30:575; y 0:283 10:318 25:337 30:337"},
    {.image = &FX_C_PPL2, .cels = OFFSET,
     .tracks = "x 0:570 10:477 20:445 25:445; y 0:330 10:325 20:328 25:328; alpha 0:255 18:255 20:0 25:0"},
    {.image = &FX_C_PPL2, .cels = OFFSET,
     .tracks = "x 0:139 10:104 17:95 21:95; y 0:538 10:560 17:591 21:591; alpha 0:255 15:255 17:0 21:0"},
};

// A flower swaying in two copies half a cycle apart.
#define FLOWER_PAIR(layer_, image_, x_, y_, n)                                     \
    Row{.layer = layer_, .image = &image_, .x = x_, .y = y_, .cels = OFFSET, .value = n}, \
        Row{.layer = layer_, .image = &image_, .x = x_, .y = y_, .cels = HALF_CYCLE, .value = n}

const Row kJapan[] = {
    // The petals blow below the places' signs.
    {.image = &GC2_FLOWER, .x = -42, .y = 540, .cels = FRAME_DELAY, .tracks = "x 0:-42 3:500 5:500; alpha 0:255 2.5:255 3:0 5:0"},
    {.image = &GC2_FLOWER, .x = -42, .y = 495, .cels = FRAME_DELAY, .phase = 1,
     .tracks = "x 0:-42 3:500 5:500; alpha 0:255 2.5:255 3:0 5:0"},
    {.image = &FX_C_HORSE, .x = 267, .y = 186, .cels = FRAME_DELAY, .scale = 0.5},
    // The white horse grazes on the meadow left of the gate, clear of it.
    {.image = &FX_C_HORSE_L, .x = 462, .y = 199, .cels = FRAME_DELAY, .scale = 0.8},
    // The dog trots in on the grass below the factory's sign; the cyclist rides the lane up from under the
    // bar and stops short of the gate.
    {.image = &FX_C_DOG, .cels = OFFSET, .scale = 0.55,
     .tracks = "x 0:1024 7:900 9:880 18:880; y 0:540 9:540 18:540; alpha 0:255 8:255 9:0 18:0"},
    {.image = &GC2_BIC, .cels = OFFSET,
     .tracks = "x 0:786 5:740 9:707 13:668 15:648 19:648; y 0:633 5:513 9:433 13:353 15:315 19:315; alpha 0:255 15:255 16:0 19:0"},
    {.cels = DATA_ENTRY, .value = kFlyingBird},
    FLOWER_PAIR(FRONT, GC2_FLOWER, 0, 255, 0),
    FLOWER_PAIR(FRONT, GC2_FLOWER, 9, 484, 136),
    FLOWER_PAIR(FRONT, GC2_FLOWER, 234, 318, 218),
    FLOWER_PAIR(FRONT, GC2_FLOWER, 257, 466, 361),
    FLOWER_PAIR(FRONT, GC2_FLOWER, 0, 45, 426),
    FLOWER_PAIR(BACK, GC2_FLOWER, 907, 156, 533),
    FLOWER_PAIR(BACK, GC2_FLOWER, 687, 96, 533),
    FLOWER_PAIR(BACK, GC2_FLOWER, 832, 539, 644),
};

const Cue kIndiaCues[] = {{&SE_ENV_WIND, 10.0, true, 4.0}};

const Row kIndia[] = {
    {.image = &GC3_SNAKE, .x = 575, .y = 480, .cels = OFFSET},
    {.image = &GC3_SNAKE, .x = 190, .y = 470, .cels = OFFSET, .mirrored = true},
    {.layer = FRONT, .image = &GC3_CUP, .x = 344, .y = 500, .cels = CYCLE, .value = 1.5, .tracks = "sweep 0.06 8"},
    // The second cup steams on the rug, below the Cellar's sign.
    {.layer = FRONT, .image = &GC3_CUP, .x = 200, .y = 500, .cels = CYCLE, .value = 1.5, .scale = 0.7, .tracks = "sweep 0.06 8"},
    {.image = &GC3_CUP2, .x = 304, .y = 536, .cels = OFFSET, .tracks = "x 0:304 3:534 8:534; alpha 0:0 0.2:255 2.8:255 3:0 8:0"},
    // The leaves blow below the places' signs, the dust along the sky high over the palace and the
    // palms.
    {.layer = FRONT, .image = &GC3_LEAF2, .x = 322, .y = 480, .cels = CYCLE, .value = 1, .phase = 0.5, .celClock = 0.5,
     .tracks = "x 0:322 3:657 8:657; alpha 0:0 0.2:255 2.5:255 3:0 8:0"},
    {.layer = FRONT, .image = &GC3_LEAF2, .x = 252, .y = 397, .cels = CYCLE, .value = 1,
     .tracks = "x 0:252 3:587 8:587; alpha 0:0 0.2:255 2.5:255 3:0 8:0"},
    {.image = &GC3_LEAF, .x = 130, .y = 215, .tracks = "x 0:130 1.6:1024; y 0:215 0.4:180 1.2:250 1.6:215; rot 0:0 1.6:2"},
    {.image = &FX_C_BIRD, .x = 0, .y = 30, .cels = OFFSET, .scale = 0.4, .tracks = "x 0:-100 10:-100 85:700; alpha 0:255 75:255 85:0"},
    {.layer = FRONT, .image = &FX_C_CLOUD, .x = -277, .y = -80, .colour = kDust, .tracks = "x 0:-277 8:1024 10:1024; alpha 0:0 0.5:128 10:128"},
    {.layer = FRONT, .image = &FX_C_CLOUD, .x = -328, .y = -86, .colour = kDust, .phase = 3.5,
     .tracks = "x 0:-328 8:1024 10:1024; alpha 0:0 0.5:128 10:128"},
    {.layer = FRONT, .image = &FX_C_CLOUD, .x = 0, .y = -54, .scale = 0.6, .colour = kDust,
     .tracks = "x 0:0 4:1024 8:1024; alpha 0:0 0.5:128 8:128"},
};

const Cue kFranceCues[] = {{&SE_ENV_CAR, 12.0, false, 0.0}};

const Row kFrance[] = {
    {.x = 1024, .y = 50, .cels = DATA_ENTRY, .value = kFlyingBird},
    LIGHT_BEAMS(kDayLight),
    // The cottage's chimney by the supplier smokes.
    {.layer = FRONT, .image = &FX_C_SMOKE, .x = 206, .y = 148, .cels = OFFSET},
    {.image = &FX_C_DOG, .cels = OFFSET,
     .tracks = "x 0:1020 25:880 35:744 50:744; y 0:612 25:530 35:449 50:449; scale 0:0.55 25:0.5 35:0.45 50:0.45"},
    {.image = &GC4_CAR1, .tracks = "x 0:560 3.2:1024 9:1024; y 0:483 3.2:700 9:700; scale 0:0.58 2.2:0.68 9:0.68; alpha 0:0 0.4:255 9:255"},
    {.image = &GC4_CAR2, .phase = 4.5,
     .tracks = "x 0:560 3.2:1024 9:1024; y 0:483 3.2:700 9:700; scale 0:0.58 2.2:0.68 9:0.68; alpha 0:0 0.4:255 9:255"},
    {.layer = FRONT, .image = &GC4_TREE, .x = 290, .y = 445},
    FLOWER_PAIR(FRONT, GC4_FLOWER2, 868, 440, 0),
    FLOWER_PAIR(FRONT, GC4_FLOWER2, 668, 362, 25),
    FLOWER_PAIR(FRONT, GC4_FLOWER2, -43, 397, 75),
    FLOWER_PAIR(BACK, GC4_FLOWER2, 440, 395, 113),
    FLOWER_PAIR(BACK, GC4_FLOWER2, 690, 300, 213),
    FLOWER_PAIR(FRONT, GC4_FLOWER, 32, 486, 375),
    FLOWER_PAIR(FRONT, GC4_FLOWER, 803, 394, 464),
    FLOWER_PAIR(BACK, GC4_FLOWER, 232, 296, 555),
};

const Cue kChinaCues[] = {{&SE_ENV_COW, 11.0, true, 6.0}, {&SE_ENV_WATER, 12.0, false, 0.0}};

const Row kChina[] = {
    {.layer = FRONT, .image = &GC5_WAVE, .x = 500, .y = 360, .cels = CYCLE, .value = 0.6, .rotation = 2.7,
     .tracks = "scale 0:0 1:1 4:1 5:0 8:0"},
    {.layer = FRONT, .image = &GC5_WAVE, .x = 440, .y = 375, .cels = CYCLE, .value = 0.6, .phase = 2,
     .tracks = "scale 0:0 1:1 4:1 5:0 10:0"},
    {.layer = FRONT, .image = &GC5_WAVE, .x = 570, .y = 435, .cels = CYCLE, .value = 0.6, .phase = 5,
     .tracks = "scale 0:0 1:1 4:1 5:0 8.5:0"},
    {.layer = FRONT, .image = &GC5_WAVE, .x = 620, .y = 470, .cels = CYCLE, .value = 0.6, .phase = 7,
     .tracks = "scale 0:0 1:1 4:1 5:0 9:0"},
    {.layer = FRONT, .image = &FX_C_SMOKE, .x = 133, .y = 129, .cels = OFFSET},
    // The cow and the two near horses as big as the places' doors make them.
    {.layer = FRONT, .image = &GC5_COW, .x = 900, .y = 484, .cels = OFFSET, .scale = 0.75},
    {.layer = FRONT, .image = &FX_C_HORSE_L, .x = 388, .y = 265, .cels = OFFSET, .scale = 0.78},
    {.layer = FRONT, .image = &FX_C_HORSE, .x = 303, .y = 382, .cels = OFFSET, .value = 20, .scale = 0.54},
    {.layer = FRONT, .image = &FX_C_HORSE, .x = 250, .y = 240, .cels = OFFSET, .value = 34, .scale = 0.35},
    {.layer = FRONT, .image = &FX_C_HORSE, .x = 928, .y = 210, .cels = OFFSET, .value = 12, .scale = 0.25},
};

#define SNOW(i) Row{.image = &GC6_SNOW, .x = -50 + 100 * (i), .y = -20, .cels = RANDOM_OFFSET}
// The five cars driving one path one after the other.
#define FIVE_CARS(layer_, path, p1, p2, p3, p4, p5)                                                            \
    Row{.layer = layer_, .image = &FX_C_CAR1, .phase = p1, .tracks = path},                                    \
        Row{.layer = layer_, .image = &FX_C_CAR2, .phase = p2, .tracks = path},                                \
        Row{.layer = layer_, .image = &FX_C_CAR3, .phase = p3, .tracks = path},                                \
        Row{.layer = layer_, .image = &FX_C_CAR4, .phase = p4, .tracks = path},                                \
        Row{.layer = layer_, .image = &FX_C_CAR5, .phase = p5, .tracks = path}

// Out of the distance behind the birches, growing as they come, and off the left edge.
constexpr const char* kMoscowCarPath = "x 0:218 7:-72 10:-72; y 0:282 7:309 10:309; scale 0:0.35 7:0.85 10:0.85; alpha 0:0 0.5:255 10:255";
// A plane coming in from the right, shrinking and fading into the distance.
constexpr const char* kLandingPlanePath =
    "x 0:1024 35:470 44:470; alpha 0:255 28:255 35:0 44:0; scale 0:1 28:0.8 35:0.3 44:0.3";

const Row kRussia[] = {
    SNOW(0), SNOW(1), SNOW(2), SNOW(3), SNOW(4), SNOW(5), SNOW(6), SNOW(7), SNOW(8), SNOW(9), SNOW(10),
    {.image = &GC6_PLANE3, .x = 0, .y = 100, .tracks = kLandingPlanePath},
    FIVE_CARS(BACK, kMoscowCarPath, 0, 2, 4, 6, 8),
    // The chimneys of three wooden houses.
    {.image = &FX_C_SMOKE, .x = 174, .y = 166, .cels = OFFSET},
    {.image = &FX_C_SMOKE, .x = 699, .y = 160, .cels = OFFSET},
    {.image = &FX_C_SMOKE, .x = 919, .y = 172, .cels = OFFSET},
};

const Light kRussiaLights[] = {
    {0, -3, 288},  {0, 16, 257},  {0, 75, 543},  {0, 101, 507}, {0, 176, 527}, {0, 205, 485}, {0, 80, 152},
    {0, 121, 184}, {0, 170, 238}, {0, 231, 209}, {0, 314, 223}, {0, 298, 204}, {0, 463, 218}, {0, 643, 229},
    {0, 745, 223}, {0, 787, 254}, {0, 864, 241}, {0, 716, 422}, {0, 763, 454}, {0, 830, 490}, {0, 864, 491},
    {0, 912, 532}, {0, 287, 411}, {0, 333, 449}, {0, 425, 472}, {0, 509, 545},
};

constexpr const char* kStreetCarPath = "x 0:372 10:-47 15:-47; y 0:479 10:552 15:552";

const Row kUsa[] = {
    LIGHT_BEAMS(kCityLight),
    {.layer = FRONT, .image = &GC7_NEON, .x = 232, .y = 425, .cels = OFFSET, .rotation = 0.2},
    {.layer = FRONT, .image = &GC7_NEON1, .x = 892, .y = 275, .cels = OFFSET},
    {.layer = FRONT, .image = &GC7_NEON2, .x = 562, .y = 372, .cels = OFFSET, .value = 15},
    {.layer = FRONT, .image = &GC7_NEON3, .x = 218, .y = 377, .cels = OFFSET, .value = 30},
    {.layer = FRONT, .image = &GC7_NEON4, .x = 56, .y = 299, .cels = OFFSET, .value = 45},
    // The searchlight stands on the roof of the front the cellar's arrow hangs on.
    {.image = &GC7_LIGHT, .x = 66, .y = -14},
    {.image = &GC7_HELICOPTER, .x = 322, .y = 203, .cels = OFFSET, .tracks = "x 0:322 40:917 50:917; alpha 0:255 30:255 40:0 50:0"},
    {.image = &GC7_PLANE, .x = 0, .y = 170, .tracks = kLandingPlanePath},
    {.image = &GC7_PLANE, .x = 0, .y = 100, .mirrored = true, .phase = 25,
     .tracks = "x 0:0 35:670 44:670; alpha 0:255 28:255 35:0 44:0; scale 0:1 28:0.8 35:0.3 44:0.3"},
    FIVE_CARS(FRONT, kStreetCarPath, 0, 1.5, 6, 10, 12),
    {.image = &FX_C_PPL2, .cels = OFFSET, .tracks = "x 0:393 8:300 13:277 20:277; y 0:505 8:536 13:580 20:580"},
    {.image = &FX_C_PPL3, .cels = OFFSET, .mirrored = true, .tracks = "x 0:115 10:200 17:200; y 0:606 10:540 17:540"},
    {.image = &FX_C_PPL1, .cels = OFFSET, .mirrored = true,
     .tracks = "x 0:-30 18:170 40:369 42:369; y 0:576 18:526 40:490 42:490"},
    {.image = &FX_C_PPL2, .cels = OFFSET,
     .tracks = "x 0:321 18:207 32:92 37:64 40:64; y 0:537 18:537 32:564 37:592 40:592"},
};

const Light kUsaLights[] = {
    {1, 68, 350},   {1, 157, 268},  {1, 269, 296},  {1, 420, 316}, {1, 505, 379},  {1, 704, 438}, {1, 836, 498},
    {1, 981, 425},  {1, 114, 430},  {1, 213, 410},  {1, 385, 406}, {1, 471, 427},  {1, 637, 417}, {1, 802, 328},
    {1, 939, 360},  {2, 13, 304},   {2, 141, 378},  {2, 347, 386}, {2, 569, 436},  {2, 805, 440}, {2, 966, 523},
    {2, 40, 440},   {2, 221, 306},  {2, 479, 300},  {2, 839, 334}, {2, 899, 416},  {2, 994, 321}, {3, 1001, 274},
    {3, 944, 416},  {3, 758, 434},  {3, 549, 379},  {3, 412, 433}, {3, 328, 435},  {3, 234, 452}, {3, 92, 392},
    {3, 13, 377},   {3, 910, 289},  {3, 843, 383},  {3, 622, 479}, {3, 512, 341},  {3, 362, 269}, {3, 287, 334},
    {3, 157, 466},  {3, 72, 482},
};

// Drawn over the city lights.
const Row kUsaLast[] = {
    {.layer = FRONT, .image = &GC7_TREE, .x = -60, .y = 472},
};

#undef FLAPPING_BIRDS
#undef LIGHT_BEAMS
#undef FLOWER_PAIR
#undef SNOW
#undef FIVE_CARS

template <class T, size_t N>
constexpr int Count(const T (&)[N])
{
    return int(N);
}

const Script kScripts[] = {
    {kBirdCues, 1, kEngland, Count(kEngland), nullptr, 0, nullptr, 0},
    {kBirdCues, 1, kGermany, Count(kGermany), nullptr, 0, nullptr, 0},
    {nullptr, 0, kJapan, Count(kJapan), nullptr, 0, nullptr, 0},
    {kIndiaCues, Count(kIndiaCues), kIndia, Count(kIndia), nullptr, 0, nullptr, 0},
    {kFranceCues, Count(kFranceCues), kFrance, Count(kFrance), nullptr, 0, nullptr, 0},
    {kChinaCues, Count(kChinaCues), kChina, Count(kChina), nullptr, 0, nullptr, 0},
    {nullptr, 0, kRussia, Count(kRussia), kRussiaLights, Count(kRussiaLights), nullptr, 0},
    {nullptr, 0, kUsa, Count(kUsa), kUsaLights, Count(kUsaLights), kUsaLast, Count(kUsaLast)},
};

} // namespace

const CountryScene::Script* CountryScene::ScriptOf(int country)
{
    if (country < 0 || country >= Count(kScripts))
        return nullptr;
    return &kScripts[country];
}

} // namespace Quor
