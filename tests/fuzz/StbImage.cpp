// stb_image compiled into the PNG target from the same Debian header the game uses (its symbols take
// the place of the shared library's), so that the fuzzer sees its branches and the sanitizers its memory.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
