// The web build's stand-ins for the embedded text atlases. The page downloads the atlases
// compressed beside the program (atlases.rgba.gz), unpacks them and hands them over
// (main_web.cpp sets atlas_a_pixels and atlas_b_pixels) before any target is made, so
// these bytes are never uploaded; they only give the symbols a definition.
extern "C" const unsigned char text_atlas_a[1] = {0};
extern "C" const unsigned char text_atlas_b[1] = {0};
