// stb_truetype compiled into the font target from the same Debian header the game uses (its symbols
// take the place of the shared library's), so that the fuzzer sees its branches and the sanitizers its
// memory: the font checks exist to keep its reads inside the file.
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
