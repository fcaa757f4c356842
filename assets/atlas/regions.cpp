#include "assets/atlas/regions.h"

// A lamp turns in the dark, its beams run through folded halls, cut spheres into slices
// and light a lattice; the first line comes back at the end. The writer shows A1 first and
// last, A2 to A6 in order, the title and credits in the middle, B1 and B2 late in the run,
// and A6 once more on its own, so A6 reads whole without A5.
const std::vector<Region> atlas_regions = {
    {"A1", 0, {31, 110}, {108, 933}, {14, 137}, Style::script_halo, 0,
     {{"Far in the dark, a lamp turns", false}}},
    {"A2", 0, {152, 385}, {87, 952}, {139, 405}, Style::script_halo, 1.0,
     {{"Its six beams sweep the halls", false},
      {"that fold into the smaller halls", false},
      {"and never stop.", true}}},
    {"A3", 0, {417, 496}, {86, 946}, {407, 528}, Style::script_halo, 0,
     {{"Behind a wall, a deeper wall", false}}},
    {"A4", 0, {548, 629}, {114, 910}, {530, 656}, Style::script_halo, 0,
     {{"Then the light learns to cut", false}}},
    {"A5", 0, {673, 752}, {116, 944}, {658, 779}, Style::script_halo, 0,
     {{"Slice by slice they drift apart,", false}}},
    {"A6", 0, {794, 875}, {65, 979}, {781, 907}, Style::script_halo, 0,
     {{"each slice keeping a little light", false}}},
    {"B0", 1, {28, 55}, {276, 752}, {17, 69}, Style::small_caps_halo, 0,
     {{"Kestrane \xC2\xB7 Vantorel", false}}},
    {"B1", 1, {221, 379}, {176, 828}, {206, 404}, Style::script_halo, 1.0,
     {{"A lattice of small suns", false},
      {"keeps time to the drum", false}}},
    {"B2", 1, {417, 575}, {185, 815}, {406, 603}, Style::script_halo, 1.0,
     {{"Count them all again:", false},
      {"the counts never agree", false}}},
    {"B3", 1, {635, 718}, {148, 863}, {605, 760}, Style::bold_glow, 0,
     {{"Vantorel", false}}},
    {"B4", 1, {791, 846}, {126, 906}, {762, 891}, Style::bold_glow, 0,
     {{"Made by Kestrane", false}}},
    {"B5", 1, {925, 980}, {235, 760}, {893, 1023}, Style::bold_glow, 0,
     {{"Orvane 31", false}}},
};

const std::vector<Span> clear_rows[2] = {
    {{0, 13}, {908, 1023}},
    {{0, 16}, {70, 205}},
};
