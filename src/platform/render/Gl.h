// GL entry points for the render library's own sources (libepoxy); never included by public headers.
#pragma once

#include <epoxy/gl.h>
