// The side of each text atlas in pixels: the maker draws them at this size, and the show
// uploads them as RGBA textures of it.
#pragma once

constexpr int ATLAS_SIZE = 1024;
